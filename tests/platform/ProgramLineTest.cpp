/*
 * Gives argument lists to ProgramLine and checks which programs it says they start. It looks past
 * wrappers such as env, nice and setsid, into the command text of a shell, and into the strings
 * that env splits with -S. The tests separate three answers: a list of programs, an empty list
 * when nothing is started, and no answer when the line cannot be read. The last test sets up
 * environment variables that refer to themselves and very long lines, to show that reading always
 * ends and stays quick.
 */
#include "platform/ProgramLine.h"

#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace programlinetest {
namespace {

// One command line as separate words, with the programs expected in order.
struct ProgramsCase {
    const char* name;
    QStringList arguments;
    QStringList programs;
    bool told = true;   // false: nothing can be told (no words, a broken quote)
};

class ProgramsTable : public ::testing::TestWithParam<ProgramsCase> {};

TEST_P(ProgramsTable, NameWhatTheCommandItselfStarts)
{
    const std::optional<QStringList> programs = platform::ProgramLine(GetParam().arguments).programs();
    // Checked apart from the list, because value_or below turns "no answer" into an empty list and
    // would hide the difference.
    EXPECT_EQ(programs.has_value(), GetParam().told);
    EXPECT_EQ(programs.value_or(QStringList()), GetParam().programs);
}

// Order matters: helpers go last, so "sleep 5 && exec nextcloud" gives nextcloud, then sleep. A
// broken quote in a shell command gives no answer, while one in env's split string gives an empty
// list. In EnvSplitStringEscapes, \_ separates words outside quotes but is a space inside double
// quotes, leaving the setting A=x y and the program "my app". In EnvSplitStringSplitAgain, the
// first split yields -S and the word "my app", which the second -S splits again, so the program is
// "my".
INSTANTIATE_TEST_SUITE_P(ProgramLine, ProgramsTable, ::testing::Values(
    ProgramsCase{"PlainProgram", {"/usr/bin/tool", "--x"}, {"/usr/bin/tool"}},
    ProgramsCase{"PastEnv", {"env", "-u", "X", "LANG=C", "tool"}, {"tool"}},
    ProgramsCase{"ShellWaitsThenStarts", {"sh", "-c", "sleep 5 && exec nextcloud --background"}, {"nextcloud", "sleep"}},
    ProgramsCase{"LoginShellWithPipeAndRedirect", {"/bin/bash", "-lc", "cd ~/x; FOO=1 ./run.sh 2>&1 | tee log"},
                 {"./run.sh", "tee", "cd"}},
    ProgramsCase{"QuotedProgram", {"sh", "-c", "'/opt/My App/app' --tray # started here"}, {"/opt/My App/app"}},
    ProgramsCase{"KeywordsAreNotPrograms", {"sh", "-c", "if ! pgrep -x tray; then exec nohup tray; fi"}, {"tray", "pgrep"}},
    ProgramsCase{"ShellThroughEnv", {"/usr/bin/env", "LANG=C", "sh", "-c", "exec foo"}, {"foo"}},
    ProgramsCase{"ShellScript", {"sh", "/home/u/start.sh"}, {"/home/u/start.sh"}},
    ProgramsCase{"OnlyHelpers", {"sh", "-c", "sleep 30"}, {"sleep"}},
    ProgramsCase{"BuiltinsAreNotPrograms", {"bash", "-c", "umask 077; ulimit -n 4096; trap '' HUP; exec app"}, {"app"}},
    ProgramsCase{"RedirectingExec", {"sh", "-c", "exec > \"$HOME/log\" 2>&1; exec 3<&0; 2>/dev/null app --x"}, {"app"}},
    ProgramsCase{"OnlyBuiltins", {"/bin/sh", "-c", "umask 022; alias x=y"}, QStringList()},
    ProgramsCase{"OnlyBuiltinHelpers", {"sh", "-c", "cd /tmp && echo ready; export A=1"}, QStringList()},
    ProgramsCase{"EmptyCommand", {"sh", "-c", ""}, QStringList()},
    // The launcher reads the first word as the program, with no shell rules.
    ProgramsCase{"SettingFirstIsTheProgram", {"FOO=1", "prog"}, QStringList{"FOO=1"}},
    ProgramsCase{"ShellWordFirstIsTheProgram", {"exec", "prog"}, QStringList{"exec"}},
    ProgramsCase{"PastIonice", {"ionice", "-c3", "/opt/gone/app"}, QStringList{"/opt/gone/app"}},
    ProgramsCase{"PastNiceAndIoniceWithValues", {"/usr/bin/nice", "-n", "19", "ionice", "-c", "3", "-n7", "-t", "app", "-n", "1"},
                 QStringList{"app"}},
    ProgramsCase{"PastNiceOldForm", {"nice", "-10", "app"}, QStringList{"app"}},
    ProgramsCase{"PastEnvOptions", {"env", "-i", "--chdir=/tmp", "-C", "/", "--unset", "Y", "--", "-", "A=1", "app"},
                 QStringList{"app"}},
    ProgramsCase{"PastEnvSplitString", {"env", "-S", "nice -n 5 'my app' --tray"}, QStringList{"my app"}},
    ProgramsCase{"PastNohupAndSetsid", {"setsid", "-f", "nohup", "app"}, QStringList{"app"}},
    ProgramsCase{"WrapperAlone", {"env", "A=1"}, QStringList{"env"}},
    ProgramsCase{"ShellPastWrappers", {"nice", "sh", "-c", "A=1 exec ionice -c 3 -n 7 nice -n 19 tool --x"},
                 QStringList{"tool"}},
    ProgramsCase{"ShellScriptPastWrappers", {"ionice", "-c3", "bash", "start.sh"}, QStringList{"start.sh"}},
    // The shell's options that take the next word as their value leave it neither command nor script.
    ProgramsCase{"ShellOptionsWithValues", {"bash", "--init-file", "/x/rc", "-eo", "pipefail", "+O", "extglob", "-c", "exec app"},
                 QStringList{"app"}},
    ProgramsCase{"ShellScriptPastAnOptionValue", {"sh", "-o", "errexit", "start.sh"}, QStringList{"start.sh"}},
    // A lone "-" ends the shell's options as "--" does: the script or the command follows.
    ProgramsCase{"ShellScriptPastALoneDash", {"bash", "-", "start.sh"}, QStringList{"start.sh"}},
    ProgramsCase{"ShellCommandPastALoneDash", {"sh", "-c", "-", "exec app"}, QStringList{"app"}},
    // env reads the words of its split string in the string's place: options, settings, the program.
    ProgramsCase{"EnvSplitStringOptionsAndSettings", {"env", "-S", "-i LANG=C app --x"}, QStringList{"app"}},
    ProgramsCase{"EnvSplitStringInACluster", {"env", "-iS-u HOME app"}, QStringList{"app"}},
    ProgramsCase{"EnvSplitStringShortenedLong", {"/usr/bin/env", "--split=A=1 app", "--x"}, QStringList{"app"}},
    ProgramsCase{"EnvSplitStringIntoAShell", {"env", "-S", "sh -o errexit -c 'exec app'"}, QStringList{"app"}},
    ProgramsCase{"EnvSplitStringEscapes", {"env", "-S", "A=\"x y\"\\_\"my\\_app\" # a comment"}, QStringList{"my app"}},
    ProgramsCase{"EnvSplitStringSingleQuotes", {"env", "-S", "'it\\'s' \\c ignored"}, QStringList{"it's"}},
    ProgramsCase{"EnvSplitStringVariable", {"env", "-S", "${FERNSBY_NEVER_SET_VARIABLE}app"}, QStringList{"app"}},
    // A split string's own "-S" splits its rest again, whether it is joined or the next word.
    ProgramsCase{"EnvSplitStringsInACluster", {"env", "-S-S-iS/opt/app", "--x"}, QStringList{"/opt/app"}},
    ProgramsCase{"EnvSplitStringSplitAgain", {"env", "-S", "-S 'my app' --x"}, QStringList{"my"}},
    // A string env refuses starts nothing.
    ProgramsCase{"EnvRefusesABareVariable", {"env", "-S", "$HOME/app"}, QStringList()},
    ProgramsCase{"EnvRefusesAnUnknownEscape", {"env", "-S", "app\\q"}, QStringList()},
    ProgramsCase{"EnvRefusesAnOpenQuote", {"env", "-S", "'app"}, QStringList()},
    ProgramsCase{"BrokenQuote", {"sh", "-c", "'unterminated"}, {}, false},
    ProgramsCase{"BareShell", {"bash"}, {"bash"}},
    ProgramsCase{"Nothing", {}, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProgramLine, TheProgramAndTheScriptOfALine)
{
    // Read from the left: nice and its value 5 are passed over, env splits its string into three
    // words, LANG=C is a setting, and the next word is the program.
    const platform::ProgramLine wrapped(QStringList{"nice", "-n", "5", "env", "-S", "LANG=C /opt/Tool.AppImage --x"});
    EXPECT_EQ(wrapped.program(), QStringLiteral("/opt/Tool.AppImage"));
    // There is no shell in this line, so there is no script either.
    EXPECT_EQ(wrapped.script(), std::nullopt);
    // Here program() names the shell and script() the file it runs, whereas programs() would list
    // only the script.
    const platform::ProgramLine shell(QStringList{"setsid", "nohup", "bash", "-", "start.sh"});
    EXPECT_EQ(shell.program(), QStringLiteral("bash"));
    EXPECT_EQ(shell.script(), QStringLiteral("start.sh"));
    // The same line gives programs() an empty list; a single program has no such middle value, so
    // it is simply absent.
    EXPECT_EQ(platform::ProgramLine(QStringList{"env", "-S", "'app"}).program(), std::nullopt);
}

// A split string that splits for ever starts nothing, since env itself never gets past it; one
// that splits 16,000 times over 32 KB is read in one pass. Every line here must be answered.
TEST(ProgramLine, SplitStringsEndWithAnAnswer)
{
    // Expanding this variable yields another -S with the same variable, so each split leads
    // straight to the next. All three variables must stay set until the end, because the shell
    // line further down uses this one again.
    const ScopedEnv self("FERNSBY_TEST_SELF", "-S${FERNSBY_TEST_SELF}");
    // These two lead to each other, so comparing a string only with the one just before it would
    // not notice the circle. One joins its value to -S and the other puts it in the next word,
    // which covers both forms.
    const ScopedEnv first("FERNSBY_TEST_FIRST", "-S${FERNSBY_TEST_SECOND}");
    const ScopedEnv second("FERNSBY_TEST_SECOND", "-S ${FERNSBY_TEST_FIRST}");
    // Enters the circles through a separate word, a joined one and the long option behind another
    // wrapper. The "app" in the second line is never reached.
    for (const QStringList& line : {QStringList{"env", "-S", "${FERNSBY_TEST_SELF}"},
                                    QStringList{"env", "-S${FERNSBY_TEST_FIRST}", "app"},
                                    QStringList{"nice", "env", "--split-string=${FERNSBY_TEST_SECOND}"}}) {
        // The same object is asked twice, and both answers must agree that nothing starts.
        const platform::ProgramLine read(line);
        EXPECT_EQ(read.programs(), QStringList()) << line.join(u' ').toStdString();
        EXPECT_EQ(read.program(), std::nullopt) << line.join(u' ').toStdString();
    }

    // A single word of 32,008 characters in which every -S takes all the rest as its string.
    // Copying or rescanning that rest each time would handle about 256 million characters.
    const QString cluster = QStringLiteral("-S").repeated(16'000) + QStringLiteral("/opt/app");
    // The same depth with separate words: each -S takes the next word as its string, and that
    // string is again -S.
    const QStringList words(16'000, QStringLiteral("-S"));
    // Long enough that a reader calling itself once per wrapper would go 16,000 calls deep.
    const QStringList wrappers(16'000, QStringLiteral("nice"));
    // Each of these 2,000 commands is an endless split that starts nothing, and giving up on one
    // must not end the reading of the line: the exec after them still counts.
    const QString loops = QStringLiteral("env -S '${FERNSBY_TEST_SELF}'; ").repeated(2'000);
    // Prints only the number of words on failure, since the lines themselves are huge.
    for (const QStringList& line : {QStringList{"env", cluster, "--x"},
                                    QStringList{"env", "-S", cluster + " --x"},
                                    QStringList{"env"} + words + QStringList{"/opt/app"},
                                    wrappers + QStringList{"/opt/app"},
                                    QStringList{"sh", "-c", loops + "exec /opt/app"}})
        EXPECT_EQ(platform::ProgramLine(line).programs(), QStringList{"/opt/app"}) << line.size();
}

} // namespace
} // namespace programlinetest
