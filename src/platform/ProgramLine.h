#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace platform {

// What one command line starts, read as the launcher runs it and as the programs on it read their
// own words; nothing of it is ever run. The words are an Exec line's (execArguments) or a unit's
// ExecStart (fromExecStart). Both the startup entries and the installed applications read their
// programs here.
//
// The line's program is its first word as the launcher reads it (no shell rules: "FOO=1 prog"
// names "FOO=1", which the launcher refuses), seen through the wrappers "env", "nice", "ionice",
// "nohup" and "setsid" with their options (and env's VAR=value settings, and the words of its
// split string "-S", read by env's own rules) to the program they start. A wrapper with nothing
// after it runs alone, and is the program. A line env refuses starts nothing: a split string it
// cannot read, and one that splits for ever (a variable naming itself, which env itself never
// gets past). A reading's work grows with the line's length: a split string that is still
// splitting past a bound set by that length counts as one that splits for ever.
class ProgramLine {
public:
    explicit ProgramLine(const QStringList& arguments);
    // A unit's ExecStart split as systemd quotes it (single and double quotes, backslash escapes),
    // without its "-@:+!" prefixes. Nothing when the quoting is broken.
    static std::optional<ProgramLine> fromExecStart(const QString& execStart);

    // The line's program. Nothing for no words or an empty first word, and for a line that starts
    // nothing.
    const std::optional<QString>& program() const { return m_program; }
    // What the line starts, most telling first: its program, or, for a shell, what the shell runs.
    // A shell's options and their values ("-o pipefail", "--rcfile file", up to a lone "-" or
    // "--") are neither its command nor its script. A shell given a command with "-c"
    // ("sh -c 'sleep 5; exec app'") starts that command's programs: of each simple command the
    // first word past "exec", VAR=value settings and the wrappers, with helpers (isHelper) put
    // last; a command of the shell's own built-ins alone ("sh -c 'umask 077'") starts no program.
    // A shell given a script starts the script, which runs under its own name. Empty: the line
    // starts no program. Nothing when nothing can be told (no words, a broken quote).
    const std::optional<QStringList>& programs() const { return m_programs; }
    // The script a shell on the line is given to run ("bash start.sh"), as written.
    const std::optional<QString>& script() const { return m_script; }

    // Whether `program` only waits, moves, tests or prints ("sleep", "cd", "echo", "pgrep", …),
    // by file name: another program of the session runs those all the time.
    static bool isHelper(const QString& program);
    // The words of a shell command line, split at ";", "&", "|" and new lines: each simple
    // command's words, with quotes and backslashes undone. Nothing when a quote is left open.
    static std::optional<std::vector<QStringList>> shellCommands(const QString& command);

private:
    std::optional<QString> m_program;
    std::optional<QStringList> m_programs;
    std::optional<QString> m_script;
};

} // namespace platform
