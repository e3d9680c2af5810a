#include "platform/ProgramLine.h"

#include <QSet>
#include <QStringView>

#include <algorithm>

namespace platform {

namespace {

// The shell's own commands that only wait, move, test or print: a line of these and the
// built-ins below starts no program.
const QSet<QString>& builtinHelpers()
{
    static const QSet<QString> words{
        QStringLiteral("cd"), QStringLiteral("echo"), QStringLiteral("printf"), QStringLiteral("true"),
        QStringLiteral("false"), QStringLiteral(":"), QStringLiteral("test"), QStringLiteral("["),
        QStringLiteral("[["), QStringLiteral("export"), QStringLiteral("wait"), QStringLiteral("read"),
        QStringLiteral("set"), QStringLiteral("unset"), QStringLiteral("."), QStringLiteral("source"),
        QStringLiteral("exit"), QStringLiteral("return"), QStringLiteral("kill")};
    return words;
}

// Programs that only wait, move, test or print: a shell command's own program is another one.
// The shell's own helpers above, and programs of their own.
const QSet<QString>& commandHelpers()
{
    static const QSet<QString> words = builtinHelpers()
        + QSet<QString>{QStringLiteral("sleep"), QStringLiteral("pgrep"), QStringLiteral("pidof"),
                        QStringLiteral("killall")};
    return words;
}

// The shell's own words in front of a command that run it rather than being it, and its keywords.
const QSet<QString>& commandPrefixes()
{
    static const QSet<QString> words{
        QStringLiteral("exec"), QStringLiteral("command"), QStringLiteral("time"), QStringLiteral("if"),
        QStringLiteral("then"), QStringLiteral("else"), QStringLiteral("elif"), QStringLiteral("fi"),
        QStringLiteral("do"), QStringLiteral("done"), QStringLiteral("while"), QStringLiteral("until"),
        QStringLiteral("esac"), QStringLiteral("!"), QStringLiteral("{"), QStringLiteral("}")};
    return words;
}

// The shell's own commands that start no program of their own (those that only wait, move,
// test or print are helpers above; "exec" and "command" run the words after them).
const QSet<QString>& shellBuiltins()
{
    static const QSet<QString> words{
        QStringLiteral("umask"),   QStringLiteral("ulimit"),  QStringLiteral("eval"),    QStringLiteral("trap"),
        QStringLiteral("alias"),   QStringLiteral("unalias"), QStringLiteral("shift"),   QStringLiteral("hash"),
        QStringLiteral("type"),    QStringLiteral("getopts"), QStringLiteral("let"),     QStringLiteral("local"),
        QStringLiteral("declare"), QStringLiteral("typeset"), QStringLiteral("readonly"), QStringLiteral("builtin"),
        QStringLiteral("enable"),  QStringLiteral("shopt"),   QStringLiteral("pushd"),   QStringLiteral("popd"),
        QStringLiteral("dirs"),    QStringLiteral("jobs"),    QStringLiteral("fg"),      QStringLiteral("bg"),
        QStringLiteral("disown"),  QStringLiteral("times"),   QStringLiteral("break"),   QStringLiteral("continue"),
        QStringLiteral("bind"),    QStringLiteral("history"), QStringLiteral("logout"),  QStringLiteral("suspend")};
    return words;
}

bool isBuiltin(const QString& word)
{
    return shellBuiltins().contains(word) || builtinHelpers().contains(word);
}

const QSet<QString>& shells()
{
    static const QSet<QString> names{QStringLiteral("sh"), QStringLiteral("bash"), QStringLiteral("dash"),
                                     QStringLiteral("zsh"), QStringLiteral("ksh"), QStringLiteral("mksh"),
                                     QStringLiteral("fish")};
    return names;
}

QStringView fileName(QStringView path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Programs that start the rest of their line as another program, after their own options (and,
// for env, VAR=value settings): the program a line names is the one they start.
enum class Wrapper { none, env, nice, ionice, nohup, setsid };

Wrapper wrapperOf(QStringView word)
{
    const QStringView name = fileName(word);
    if (name == QLatin1String("env"))
        return Wrapper::env;
    if (name == QLatin1String("nice"))
        return Wrapper::nice;
    if (name == QLatin1String("ionice"))
        return Wrapper::ionice;
    if (name == QLatin1String("nohup"))
        return Wrapper::nohup;
    if (name == QLatin1String("setsid"))
        return Wrapper::setsid;
    return Wrapper::none;
}

// Whether a wrapper's option takes the next word as its value; a value joined to it ("-c3",
// "--class=3") takes none. env reads its own options (readEnv).
bool takesValue(Wrapper wrapper, QStringView option)
{
    const auto any = [&](std::initializer_list<const char*> options) {
        return std::any_of(options.begin(), options.end(), [&](const char* o) { return option == QLatin1String(o); });
    };
    switch (wrapper) {
    case Wrapper::nice:
        return any({"-n", "--adjustment"});
    case Wrapper::ionice:
        return any({"-c", "-n", "-p", "-P", "-u", "--class", "--classdata", "--pid", "--pgid", "--uid"});
    case Wrapper::env:
    case Wrapper::nohup:
    case Wrapper::setsid:
    case Wrapper::none:
        return false;
    }
    return false;
}

// A name env expands in "${NAME}": a letter or "_", then letters, digits and "_".
bool isVariableName(QStringView name)
{
    const auto ascii = [](QChar c, bool digits) {
        const char16_t u = c.unicode();
        return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' || (digits && u >= '0' && u <= '9');
    };
    if (name.isEmpty() || !ascii(name.front(), false))
        return false;
    return std::all_of(name.begin(), name.end(), [&](QChar c) { return ascii(c, true); });
}

// A reading may spend this much on env's split strings, in characters split and expanded, beyond
// a few times the line's own length: far more than any line that ends needs.
constexpr qsizetype kSplitAllowance = 64 * 1024;
constexpr qsizetype kSplitsPerCharacter = 4;

qsizetype budgetFor(const QStringList& arguments)
{
    qsizetype length = 0;
    for (const QString& argument : arguments)
        length += argument.size() + 1;
    return kSplitsPerCharacter * length + kSplitAllowance;
}

// The words of the string env is given with -S, split by env's own rules, which are not the
// shell's: blanks separate words; single quotes keep everything but \\ and \'; double quotes
// keep blanks and take the escapes and ${NAME}; \_ separates words (a blank inside double
// quotes); \c ends the string (never inside double quotes); a "#" that starts a word starts a
// comment; ${NAME} is the variable's value in the environment the session and this program
// share, and an empty value outside quotes makes no word. What it reads and expands is taken from
// `budget`. Nothing for a string env refuses, or once the budget is spent.
std::optional<QStringList> envSplitString(QStringView text, qsizetype& budget)
{
    budget -= text.size();
    if (budget < 0)
        return std::nullopt;
    QStringList words;
    QString word;
    bool inWord = false;
    bool inSingle = false;
    bool inDouble = false;
    const auto endWord = [&] {
        if (inWord)
            words.append(word);
        word.clear();
        inWord = false;
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (inSingle) {
            if (c == QLatin1Char('\''))
                inSingle = false;
            else if (c == QLatin1Char('\\') && i + 1 < n && (text[i + 1] == QLatin1Char('\\') || text[i + 1] == QLatin1Char('\'')))
                word += text[++i];
            else
                word += c;
        } else if (c == QLatin1Char('\'') && !inDouble) {
            inSingle = true;
            inWord = true;
        } else if (c == QLatin1Char('"')) {
            inDouble = !inDouble;
            inWord = true;
        } else if (!inDouble && QStringLiteral(" \t\n\v\f\r").contains(c)) {
            endWord();
        } else if (!inDouble && c == QLatin1Char('#') && !inWord) {
            break;
        } else if (c == QLatin1Char('$')) {
            const qsizetype close = text.indexOf(QLatin1Char('}'), i + 1);
            const QStringView name = close < 0 ? QStringView() : text.mid(i + 2, close - i - 2);
            if (i + 1 >= n || text[i + 1] != QLatin1Char('{') || !isVariableName(name))
                return std::nullopt;
            const QString value = qEnvironmentVariable(name.toUtf8().constData());
            budget -= value.size();
            if (budget < 0)
                return std::nullopt;
            word += value;
            inWord = inWord || !value.isEmpty();
            i = close;
        } else if (c == QLatin1Char('\\')) {
            if (i + 1 >= n)
                return std::nullopt;
            const QChar escaped = text[++i];
            static const QString kControls = QStringLiteral("f\fn\nr\rt\tv\v");
            if (QStringLiteral("\"#$'\\").contains(escaped)) {
                word += escaped;
                inWord = true;
            } else if (const qsizetype at = kControls.indexOf(escaped); at >= 0 && at % 2 == 0) {
                word += kControls[at + 1];
                inWord = true;
            } else if (escaped == QLatin1Char('_')) {
                if (inDouble)
                    word += QLatin1Char(' ');
                else
                    endWord();
            } else if (escaped == QLatin1Char('c') && !inDouble) {
                break;
            } else {
                return std::nullopt;
            }
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inSingle || inDouble)
        return std::nullopt;
    endWord();
    return words;
}

// Whether env's splitting reads `c` specially; a string with none of these is the one word it
// stands for.
bool splitReads(QChar c)
{
    switch (c.unicode()) {
    case ' ': case '\t': case '\n': case '\v': case '\f': case '\r':
    case '\'': case '"': case '\\': case '$': case '#':
        return true;
    default:
        return false;
    }
}

// A word still to be read, from `start` on. A word cut from another shares its text, so cutting
// is free and a text is searched for what env's splitting reads once, however often a part of it
// is split again ("-S-S-S…" reads its own rest as its split string at each "S").
struct Word {
    static constexpr qsizetype kUnsearched = -2;

    QString text;
    qsizetype start = 0;
    qsizetype lastSplitRead = kUnsearched;   // in `text`; -1: none

    QStringView view() const { return QStringView(text).mid(start); }
    QString string() const { return start == 0 ? text : text.mid(start); }
    Word from(qsizetype offset) const { return Word{text, start + offset, lastSplitRead}; }
    // Whether splitting the word gives back the word itself.
    bool splitsToItself()
    {
        if (lastSplitRead == kUnsearched) {
            lastSplitRead = text.size() - 1;
            while (lastSplitRead >= 0 && !splitReads(text[lastSplitRead]))
                --lastSplitRead;
        }
        return lastSplitRead < start;
    }
};

// The words still to be read, the next one last, so that the words a split string stands for go
// in front of the rest without moving it.
class Words {
public:
    explicit Words(const QStringList& words)
    {
        m_reversed.reserve(std::size_t(words.size()));
        for (auto word = words.rbegin(); word != words.rend(); ++word)
            m_reversed.push_back(Word{*word});
    }

    bool isEmpty() const { return m_reversed.empty(); }
    Word& next() { return m_reversed.back(); }
    Word take()
    {
        Word word = std::move(m_reversed.back());
        m_reversed.pop_back();
        return word;
    }
    void putFront(Word word) { m_reversed.push_back(std::move(word)); }
    void putFront(const QStringList& words)
    {
        for (auto word = words.rbegin(); word != words.rend(); ++word)
            m_reversed.push_back(Word{*word});
    }
    QStringList rest() const
    {
        QStringList words;
        words.reserve(qsizetype(m_reversed.size()));
        for (auto word = m_reversed.rbegin(); word != m_reversed.rend(); ++word)
            words.append(word->string());
        return words;
    }

private:
    std::vector<Word> m_reversed;
};

// Puts the words of env's split string `value` in front of `words`, where env reads them on as
// its own. False when env refuses the string or the reading has spent its budget.
bool splitInto(Words& words, Word value, qsizetype& budget)
{
    if (--budget < 0)
        return false;
    if (value.splitsToItself()) {
        if (!value.view().isEmpty())
            words.putFront(std::move(value));
        return true;
    }
    const std::optional<QStringList> split = envSplitString(value.view(), budget);
    if (!split)
        return false;
    words.putFront(*split);
    return true;
}

// Reads env's own words from the front of `words` (those after "env"), as env reads its
// arguments: its options, where the words of a split string (-S) stand in for it and are read on
// as options, then a lone "-", the VAR=value settings; the program is left in front. Long options
// may be shortened to any prefix; the three that take a value are each the only one their first
// letter begins. False when env refuses its line.
bool readEnv(Words& words, qsizetype& budget)
{
    while (!words.isEmpty()) {
        const QStringView next = words.next().view();
        if (next == QLatin1String("--")) {
            words.take();
            break;
        }
        if (!next.startsWith(QLatin1Char('-')) || next.size() == 1)
            break;
        const Word option = words.take();
        const QStringView text = option.view();
        // A value joined to its option, else the next word.
        const auto valueFrom = [&](qsizetype joined) -> std::optional<Word> {
            if (joined < text.size())
                return option.from(joined);
            if (words.isEmpty())
                return std::nullopt;
            return words.take();
        };
        if (text.startsWith(QLatin1String("--"))) {
            const qsizetype equals = text.indexOf(QLatin1Char('='));
            const QStringView name = text.mid(2, equals < 0 ? -1 : equals - 2);
            const auto names = [&](const char* full) { return !name.isEmpty() && QLatin1String(full).startsWith(name); };
            const bool split = names("split-string");
            if (!split && !names("unset") && !names("chdir"))
                continue;
            std::optional<Word> value = equals >= 0 ? std::optional<Word>(option.from(equals + 1)) : valueFrom(text.size());
            if (!value || (split && !splitInto(words, std::move(*value), budget)))
                return false;
            continue;
        }
        for (qsizetype at = 1; at < text.size(); ++at) {
            const QChar flag = text[at];
            if (flag != QLatin1Char('S') && flag != QLatin1Char('u') && flag != QLatin1Char('C'))
                continue;
            std::optional<Word> value = valueFrom(at + 1);
            if (!value || (flag == QLatin1Char('S') && !splitInto(words, std::move(*value), budget)))
                return false;
            break;
        }
    }
    if (!words.isEmpty() && words.next().view() == QLatin1String("-"))
        words.take();   // a lone "-" is -i
    while (!words.isEmpty() && words.next().view().contains(QLatin1Char('=')))
        words.take();
    return true;
}

// Reads the options of a wrapper other than env from the front of `words`.
void readOptions(Wrapper wrapper, Words& words)
{
    while (!words.isEmpty()) {
        const QStringView word = words.next().view();
        if (word == QLatin1String("--")) {
            words.take();
            break;
        }
        if (!word.startsWith(QLatin1Char('-')) || word.size() == 1)
            break;
        const bool valued = takesValue(wrapper, word);
        words.take();
        if (valued && !words.isEmpty())
            words.take();
    }
}

// Reads the wrappers in front of the program, leaving the program in front. A wrapper with nothing
// after it runs alone, and is the program. False when a wrapper starts nothing (env refuses its
// line).
bool readWrappers(Words& words, qsizetype& budget)
{
    while (!words.isEmpty()) {
        const Wrapper wrapper = wrapperOf(words.next().view());
        if (wrapper == Wrapper::none)
            break;
        Word self = words.take();
        if (wrapper == Wrapper::env) {
            if (!readEnv(words, budget))
                return false;
        } else {
            readOptions(wrapper, words);
        }
        if (words.isEmpty()) {
            words.putFront(std::move(self));
            break;
        }
    }
    return true;
}

// Splits text into commands of words. `shellOperators`: ";", "&", "|", new lines and
// parentheses end a command, and "#" starts a comment; otherwise only " ; " between words does,
// as in a unit's ExecStart. Quotes and backslashes are undone as a shell undoes them.
std::optional<std::vector<QStringList>> splitWords(const QString& text, bool shellOperators)
{
    std::vector<QStringList> commands;
    QStringList words;
    QString word;
    bool inWord = false;
    const auto endWord = [&] {
        if (inWord)
            words.append(word);
        word.clear();
        inWord = false;
    };
    const auto endCommand = [&] {
        endWord();
        if (!words.isEmpty())
            commands.push_back(words);
        words.clear();
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\'')) {
            const qsizetype close = text.indexOf(QLatin1Char('\''), i + 1);
            if (close < 0)
                return std::nullopt;
            word += QStringView(text).mid(i + 1, close - i - 1);
            inWord = true;
            i = close;
        } else if (c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            for (; j < n && text[j] != QLatin1Char('"'); ++j) {
                if (text[j] == QLatin1Char('\\') && j + 1 < n && QStringLiteral("$`\"\\\n").contains(text[j + 1]))
                    ++j;
                word += text[j];
            }
            if (j >= n)
                return std::nullopt;
            inWord = true;
            i = j;
        } else if (c == QLatin1Char('\\')) {
            if (i + 1 < n && text[i + 1] != QLatin1Char('\n'))
                word += text[i + 1];
            inWord = inWord || (i + 1 < n && text[i + 1] != QLatin1Char('\n'));
            ++i;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || (!shellOperators && c == QLatin1Char('\n'))) {
            endWord();
        } else if (shellOperators && c == QLatin1Char('#') && !inWord) {
            while (i + 1 < n && text[i + 1] != QLatin1Char('\n'))
                ++i;
        } else if (shellOperators && c == QLatin1Char('&')
                   && ((i > 0 && (text[i - 1] == QLatin1Char('>') || text[i - 1] == QLatin1Char('<')))
                       || (i + 1 < n && text[i + 1] == QLatin1Char('>')))) {
            word += c;   // a redirection ("2>&1", "&>log"), not a command's end
            inWord = true;
        } else if (shellOperators && QStringLiteral(";&|\n()").contains(c)) {
            endCommand();
        } else if (!shellOperators && c == QLatin1Char(';') && !inWord && (i + 1 == n || text[i + 1] == QLatin1Char(' '))) {
            endCommand();
        } else {
            word += c;
            inWord = true;
        }
    }
    endCommand();
    return commands;
}

// Whether a shell word is a redirection ("2>&1", ">>log", "<in", "&>out") and, when it is,
// whether it carries its file (false: the file is the next word, as in "> log").
std::optional<bool> redirection(const QString& word)
{
    qsizetype i = 0;
    while (i < word.size() && word[i].isDigit())
        ++i;
    if (i == 0 && word.startsWith(QLatin1Char('&')))
        ++i;
    if (i >= word.size() || (word[i] != QLatin1Char('>') && word[i] != QLatin1Char('<')))
        return std::nullopt;
    while (i < word.size() && QStringLiteral("<>&|-").contains(word[i]))
        ++i;
    return i < word.size();
}

// The program of one simple command as the shell runs it: past VAR=value settings,
// redirections and the shell's own words that run another command (with their options), then
// past the wrappers, the first word left.
std::optional<QString> simpleCommandProgram(const QStringList& words, qsizetype& budget)
{
    qsizetype i = 0;
    while (i < words.size()) {
        const QString& word = words[i];
        if (const std::optional<bool> target = redirection(word)) {
            i += *target ? 1 : 2;   // ">log", "2>&1"; "> log" takes the next word as its file
            continue;
        }
        const qsizetype equals = word.indexOf(QLatin1Char('='));
        if (equals > 0 && !word.left(equals).contains(QLatin1Char('/'))) {
            ++i;   // VAR=value
            continue;
        }
        if (!commandPrefixes().contains(word))
            break;
        ++i;
        while (i < words.size() && words[i].startsWith(QLatin1Char('-')) && words[i] != QLatin1String("-"))
            i += words[i] == QLatin1String("-a") ? 2 : 1;   // "exec -a name" names the process
    }
    if (i >= words.size())
        return std::nullopt;
    Words rest(words.mid(i));
    if (!readWrappers(rest, budget) || rest.next().view().isEmpty())
        return std::nullopt;
    return rest.next().string();
}

// A shell's line, from the shell on: the index of its operand (the command it is given with
// "-c", or the script it runs), past its options, or the line's size when there is none.
struct ShellOperand {
    qsizetype at = 0;
    bool isCommand = false;
};

// The shell's own options ("-" or "+" and letters, bash's long ones) up to a lone "-" or "--",
// then its command (with -c) or its script. "-o", "-O" (also within letters, "-eo") and
// "--rcfile", "--init-file" take the next word as their value: a setting's name or a file,
// never the operand.
ShellOperand shellOperand(const QStringList& words)
{
    ShellOperand operand{1, false};
    for (; operand.at < words.size(); ++operand.at) {
        const QString& option = words[operand.at];
        if (option == QLatin1String("--") || option == QLatin1String("-")) {
            ++operand.at;
            break;
        }
        if (option.size() < 2 || (!option.startsWith(QLatin1Char('-')) && !option.startsWith(QLatin1Char('+'))))
            break;
        if (option.startsWith(QLatin1String("--"))) {
            if (option == QLatin1String("--rcfile") || option == QLatin1String("--init-file"))
                ++operand.at;
            continue;
        }
        for (const QChar letter : QStringView(option).mid(1)) {
            if (letter == QLatin1Char('c'))
                operand.isCommand = true;
            else if (letter == QLatin1Char('o') || letter == QLatin1Char('O'))
                ++operand.at;
        }
    }
    return operand;
}

// What a shell given `command` with "-c" starts (ProgramLine::programs).
std::optional<QStringList> commandPrograms(const QString& command, qsizetype& budget)
{
    const std::optional<std::vector<QStringList>> commands = splitWords(command, true);
    if (!commands)
        return std::nullopt;
    QStringList own;
    QStringList helpers;
    QSet<QString> seen;
    bool builtinsOnly = true;
    for (const QStringList& words : *commands) {
        const std::optional<QString> program = simpleCommandProgram(words, budget);
        if (!program || shellBuiltins().contains(*program))
            continue;
        builtinsOnly = builtinsOnly && isBuiltin(*program);
        if (seen.contains(*program))
            continue;
        seen.insert(*program);
        (ProgramLine::isHelper(*program) ? helpers : own).append(*program);
    }
    // The shell's own commands alone start no program: nothing of the line runs apart from the
    // shell, which any other shell of the session would pass for.
    if (builtinsOnly)
        return QStringList();
    return own + helpers;
}

} // namespace

ProgramLine::ProgramLine(const QStringList& arguments)
{
    qsizetype budget = budgetFor(arguments);
    Words words(arguments);
    if (!readWrappers(words, budget)) {
        m_programs = QStringList();   // env refuses its line and starts nothing
        return;
    }
    if (words.isEmpty() || words.next().view().isEmpty())
        return;
    m_program = words.next().string();
    if (!shells().contains(fileName(*m_program).toString())) {
        m_programs = QStringList{*m_program};
        return;
    }
    const QStringList shellWords = words.rest();
    const ShellOperand operand = shellOperand(shellWords);
    if (operand.at >= shellWords.size()) {
        m_programs = QStringList{*m_program};   // an interactive shell and nothing else
    } else if (!operand.isCommand) {
        m_script = shellWords[operand.at];   // a script, which runs under its own name
        m_programs = QStringList{*m_script};
    } else {
        m_programs = commandPrograms(shellWords[operand.at], budget);
    }
}

std::optional<ProgramLine> ProgramLine::fromExecStart(const QString& execStart)
{
    QString command = execStart.trimmed();
    while (!command.isEmpty() && QStringLiteral("-@:+!").contains(command.front()))
        command.remove(0, 1);
    const std::optional<std::vector<QStringList>> commands = splitWords(command, false);
    if (!commands)
        return std::nullopt;
    return ProgramLine(commands->empty() ? QStringList() : commands->front());
}

bool ProgramLine::isHelper(const QString& program)
{
    return commandHelpers().contains(fileName(program).toString());
}

std::optional<std::vector<QStringList>> ProgramLine::shellCommands(const QString& command)
{
    return splitWords(command, true);
}

} // namespace platform
