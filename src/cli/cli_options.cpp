/*
 * Turns the argument list into CliOptions in three passes: a help flag anywhere wins, then a
 * version flag, then each argument is sorted into words and format options. The first word picks
 * the command; history also takes a second word. A word left over makes the line invalid. Every
 * error is returned as an Invalid result carrying a translation key and parameters, never thrown.
 */
#include "cli/cli_options.h"

namespace {

// The command stays at its default, Invalid.
CliOptions invalid(const QString &key, const QVariantMap &params = {})
{
    CliOptions options;
    options.errorKey = key;
    options.errorParams = params;
    return options;
}

} // namespace

CliOptions parseCliOptions(const QStringList &arguments)
{
    using Command = CliOptions::Command;
    for (const QString &argument : arguments) {
        // Help is searched first, so "--version --help" gives help.
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            CliOptions help;
            help.command = Command::Help;
            return help;
        }
    }
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("--version") || argument == QLatin1String("-V")) {
            CliOptions version;
            version.command = Command::Version;
            return version;
        }
    }

    QStringList words;
    std::optional<CliFormat> format;
    for (const QString &argument : arguments) {
        // A lone "-" counts as a word, so "scan -" is rejected as an unexpected argument "-".
        if (!argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            words << argument;
            continue;
        }
        const std::optional<CliFormat> wanted =
            argument == QLatin1String("--json")  ? std::optional(CliFormat::Json)
            : argument == QLatin1String("--csv") ? std::optional(CliFormat::Csv)
                                                 : std::nullopt;
        if (!wanted)
            return invalid(QStringLiteral("cliUnknownOption"), {{QStringLiteral("option"), argument}});
        // Repeating the same format is accepted ("--json --json"); two different ones ("--json
        // --csv") are not.
        if (format && *format != *wanted)
            return invalid(QStringLiteral("cliOneFormat"));
        format = wanted;
    }
    if (words.isEmpty())
        return invalid(QStringLiteral("cliNoCommand"));

    CliOptions options;
    const QString &command = words.first();
    qsizetype used = 1;
    if (command == QLatin1String("scan")) {
        options.command = Command::Scan;
    } else if (command == QLatin1String("speedtest")) {
        options.command = Command::SpeedTest;
    } else if (command == QLatin1String("devices")) {
        options.command = Command::Devices;
    } else if (command == QLatin1String("history")) {
        // value(1) is an empty string when there is no second word, which ends as cliHistoryKind.
        const QString kind = words.value(1);
        if (kind == QLatin1String("speed"))
            options.command = Command::SpeedHistory;
        else if (kind == QLatin1String("scan"))
            options.command = Command::ScanHistory;
        else
            return invalid(QStringLiteral("cliHistoryKind"));
        used = 2;
    } else {
        return invalid(QStringLiteral("cliUnknownCommand"), {{QStringLiteral("command"), command}});
    }
    // For "history speed extra", used is 2 and there are 3 words, so the error names "extra".
    if (words.size() > used)
        return invalid(QStringLiteral("cliUnexpectedArgument"),
                       {{QStringLiteral("argument"), words.at(used)}});
    // Without a format option, the output is the table for people.
    options.format = format.value_or(CliFormat::Table);
    return options;
}
