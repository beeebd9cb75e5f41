/*
 * Parses one command's arguments against its CommandSyntax into flags, option values and operands,
 * and builds the usage line and help text from that same syntax. ParseCommandLine resets the
 * result, looks for a help request first, then walks the arguments once. It looks options up by
 * long name or by letter and records each flag once. Failures come back as translated text in
 * *error with a false return, and the parse stops at the first one.
 */
#include "cli/CommandLine.h"

#include "cli/CliLanguage.h"

namespace {

// A linear scan for an exact long name. It returns the first match, or null when no option has
// that name.
const OptionSyntax* findOption(const CommandSyntax& syntax, const QString& name)
{
    for (const OptionSyntax& option : syntax.options) {
        if (option.name == name) {
            return &option;
        }
    }
    return nullptr;
}

// Only options without a value can be given by letter, so a grouped "-fk" never consumes the next
// argument. An option with a null short name never matches.
const OptionSyntax* findShortFlag(const CommandSyntax& syntax, QChar letter)
{
    for (const OptionSyntax& option : syntax.options) {
        if (!option.shortName.isNull() && option.shortName == letter && option.valueName.isEmpty()) {
            return &option;
        }
    }
    return nullptr;
}

// Repeating a flag, as in "-ff" or "--force --force", is accepted and recorded once, unlike a
// valued option given twice.
void addFlag(ParsedCommand* parsed, const QString& name)
{
    if (!parsed->flags.contains(name)) {
        parsed->flags.append(name);
    }
}

// The scan stops at "--", so "--help" after it stays an operand. Before "--", any argument equal
// to "--help" or "-h" counts, even one meant as an option's value, as in "--hint -h".
bool wantsHelp(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--")) {
            return false;
        }
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            return true;
        }
    }
    return false;
}

} // namespace

bool ParseCommandLine(const CommandSyntax& syntax, const QStringList& arguments, ParsedCommand* parsed,
                      QString* error)
{
    *parsed = ParsedCommand();
    // A help request wins over every other outcome: unknown options and missing operands are not
    // checked at all.
    if (wantsHelp(arguments)) {
        parsed->help = true;
        return true;
    }
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // A lone "-" and every argument after "--" are operands.
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            parsed->operands.append(argument);
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // A group of letters such as "-fk" adds one flag per letter. The first letter that matches
        // no value-less option fails the whole parse.
        if (!argument.startsWith(QLatin1String("--"))) {
            for (const QChar letter : QStringView(argument).mid(1)) {
                const OptionSyntax* flag = findShortFlag(syntax, letter);
                if (!flag) {
                    *error = Tr("unknown option '-%1'", "不明なオプション '-%1'").arg(letter);
                    return false;
                }
                addFlag(parsed, flag->name);
            }
            continue;
        }
        // The split is at the first '=', so "--hint=a=b" gives the name "hint" and the value
        // "a=b". "--hint=" gives an empty inline value, which still counts as given.
        QString name = argument.mid(2);
        QString value;
        const qsizetype equals = name.indexOf(QLatin1Char('='));
        const bool inlineValue = equals >= 0;
        if (inlineValue) {
            value = name.mid(equals + 1);
            name.truncate(equals);
        }
        const OptionSyntax* option = findOption(syntax, name);
        if (!option) {
            *error = Tr("unknown option '--%1'", "不明なオプション '--%1'").arg(name);
            return false;
        }
        // A flag given with '=', even "--force=", is refused.
        if (option->valueName.isEmpty()) {
            if (inlineValue) {
                *error = Tr("option '--%1' takes no value", "オプション '--%1' は値をとりません").arg(name);
                return false;
            }
            addFlag(parsed, name);
            continue;
        }
        // Without '=', the next argument is taken as the value whatever it looks like, so "--hint
        // -x" stores "-x".
        if (!inlineValue) {
            if (i + 1 >= arguments.size()) {
                *error = Tr("option '--%1' needs a value", "オプション '--%1' には値が要ります").arg(name);
                return false;
            }
            value = arguments.at(++i);
        }
        // A valued option given twice is an error rather than last-one-wins.
        if (parsed->values.contains(name)) {
            *error = Tr("option '--%1' given twice", "オプション '--%1' が二度指定されています").arg(name);
            return false;
        }
        parsed->values.insert(name, value);
    }
    // Operands are counted only after every argument has been read, so options and operands may be
    // mixed in any order. The message lists the missing names: with syntax SOURCE CONTAINER and
    // one operand it reads "missing CONTAINER".
    if (parsed->operands.size() < syntax.operands.size()) {
        *error = Tr("missing %1", "%1 がありません")
                     .arg(syntax.operands.mid(parsed->operands.size()).join(QLatin1Char(' ')));
        return false;
    }
    // Extra operands are allowed only when the last one repeats. The message names the first extra
    // one.
    if (parsed->operands.size() > syntax.operands.size() && !syntax.lastRepeats) {
        *error = Tr("unexpected argument '%1'", "余分な引数 '%1'")
                     .arg(parsed->operands.at(syntax.operands.size()));
        return false;
    }
    return true;
}

// Gives "-f, --force" for an option with a letter and "--force" for one without.
static QString optionText(const OptionSyntax& option)
{
    const QString longForm = QStringLiteral("--") + option.name;
    return option.shortName.isNull() ? longForm : QStringLiteral("-%1, %2").arg(option.shortName, longForm);
}

// Flags come first, then valued options, then operands, for example "kbx decrypt [--force]
// CONTAINER TARGET". With lastRepeats, "..." is appended to the last part, which is the last
// operand whenever there are operands.
QString SynopsisOf(const CommandSyntax& syntax)
{
    QStringList parts{QStringLiteral("kbx"), syntax.name};
    for (const OptionSyntax& option : syntax.options) {
        parts.append(option.valueName.isEmpty()
                         ? QStringLiteral("[%1]").arg(optionText(option))
                         : QStringLiteral("[--%1 %2]").arg(option.name, option.valueName));
    }
    parts.append(syntax.operands);
    if (syntax.lastRepeats && !parts.isEmpty()) {
        parts.last() += QStringLiteral("...");
    }
    return parts.join(QLatin1Char(' '));
}

QString HelpTextOf(const CommandSyntax& syntax)
{
    QString text = Tr("Usage: %1\n\n%2\n", "使い方: %1\n\n%2\n").arg(SynopsisOf(syntax), syntax.description);
    text += Tr("\nOptions:\n", "\nオプション:\n");
    // The help option is added to a copy, so the caller's syntax is left unchanged. It carries no
    // letter, so "-h" does not show here, though wantsHelp accepts it.
    QList<OptionSyntax> options = syntax.options;
    options.append({QStringLiteral("help"), QString(),
                    Tr("Show this help and exit.", "この説明を表示して終了します。")});
    for (const OptionSyntax& option : options) {
        const QString left = option.valueName.isEmpty()
                                 ? optionText(option)
                                 : QStringLiteral("--%1 %2").arg(option.name, option.valueName);
        // An option's text of several lines keeps to its column.
        QString help = option.help;
        // 2 + 16 + 2 is the indent, the width of the left column and the gap, so continuation
        // lines start under the help text of the first line.
        help.replace(QLatin1Char('\n'), QStringLiteral("\n") + QString(2 + 16 + 2, QLatin1Char(' ')));
        // arg(left, -16) pads the left column to 16 characters, left-aligned. A longer left text
        // is not cut; it pushes that option's help further right.
        text += QStringLiteral("  %1  %2\n").arg(left, -16).arg(help);
    }
    return text;
}
