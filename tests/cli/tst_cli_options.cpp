// lanorix-cli's command line: each command and format, options on either side of the command, and
// every wrong line with the reason it gives.
#include "cli/cli_options.h"

#include <QtTest>

// Registers the enum with Qt's meta-type system so it can be a QTest data column and be read back
// by QFETCH; CliFormat below needs the same for its column.
Q_DECLARE_METATYPE(CliOptions::Command)
Q_DECLARE_METATYPE(CliFormat)

class TstCliOptions : public QObject
{
    Q_OBJECT

private slots:
    // Each row holds the words of a command line, the command expected, the format expected and
    // the error key expected, which stays empty for every line that parses.
    void parse_data()
    {
        using C = CliOptions::Command;
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<C>("command");
        QTest::addColumn<CliFormat>("format");
        QTest::addColumn<QString>("errorKey");
        // Splitting with SkipEmptyParts turns the empty line into an empty list rather than a list
        // holding one empty word, which is what the "nothing" row needs.
        const auto row = [](const char *name, const char *line, C command,
                            CliFormat format = CliFormat::Table, const char *errorKey = "") {
            QTest::newRow(name) << QString::fromLatin1(line).split(QLatin1Char(' '), Qt::SkipEmptyParts)
                                << command << format << QString::fromLatin1(errorKey);
        };
        row("scan", "scan", C::Scan);
        row("speed test", "speedtest", C::SpeedTest);
        row("speed history", "history speed", C::SpeedHistory);
        row("scan history", "history scan", C::ScanHistory);
        row("devices", "devices", C::Devices);
        row("json", "scan --json", C::Scan, CliFormat::Json);
        row("csv before the command", "--csv history scan", C::ScanHistory, CliFormat::Csv);
        row("csv between the words", "history --csv speed", C::SpeedHistory, CliFormat::Csv);
        row("the same format twice", "devices --json --json", C::Devices, CliFormat::Json);
        row("help", "--help", C::Help);
        row("short help", "-h", C::Help);
        // An unknown command and two formats would each be an error, yet --help still yields Help
        // with no error key.
        row("help wins over a wrong line", "frobnicate --csv --json --help", C::Help);
        row("version", "--version", C::Version);
        row("short version", "-V", C::Version);
        // -V after a command still yields Version, the same way --help does.
        row("version with a command", "scan -V", C::Version);

        // Error rows pass Table only to fill the column; parse() never compares the format of an
        // Invalid result.
        row("nothing", "", C::Invalid, CliFormat::Table, "cliNoCommand");
        row("only a format", "--json", C::Invalid, CliFormat::Table, "cliNoCommand");
        row("unknown command", "sweep", C::Invalid, CliFormat::Table, "cliUnknownCommand");
        row("commands are lower case", "Scan", C::Invalid, CliFormat::Table, "cliUnknownCommand");
        row("unknown option", "scan --xml", C::Invalid, CliFormat::Table, "cliUnknownOption");
        // A known option with a value attached is not taken as that option: "--json=1" is reported
        // as unknown.
        row("option with a value", "scan --json=1", C::Invalid, CliFormat::Table, "cliUnknownOption");
        row("two formats", "devices --json --csv", C::Invalid, CliFormat::Table, "cliOneFormat");
        row("history without a kind", "history", C::Invalid, CliFormat::Table, "cliHistoryKind");
        row("history of something else", "history devices", C::Invalid, CliFormat::Table, "cliHistoryKind");
        row("two commands", "scan speedtest", C::Invalid, CliFormat::Table, "cliUnexpectedArgument");
        row("history with one word more", "history scan all", C::Invalid, CliFormat::Table,
            "cliUnexpectedArgument");
        // A single "-" is counted as a positional word, so after "devices" it is one word too many
        // rather than an unknown option.
        row("a lone dash is a word", "devices -", C::Invalid, CliFormat::Table, "cliUnexpectedArgument");
    }
    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(CliOptions::Command, command);
        QFETCH(CliFormat, format);
        QFETCH(QString, errorKey);
        // The lists start at the command word, so parseCliOptions receives the arguments without
        // the program name.
        const CliOptions options = parseCliOptions(arguments);
        QCOMPARE(options.command, command);
        QCOMPARE(options.errorKey, errorKey);
        // The format is checked only for lines that parse, since an Invalid result's format is
        // left open.
        if (command != CliOptions::Command::Invalid)
            QCOMPARE(options.format, format);
    }

    // Each error kind reports its offending word under its own key in errorParams: "command" for
    // an unknown command, "option" for an unknown option, "argument" for a word too many.
    void errorsNameWhatWasWrong()
    {
        QCOMPARE(parseCliOptions({QStringLiteral("sweep")}).errorParams.value(QStringLiteral("command")),
                 QVariant(QStringLiteral("sweep")));
        QCOMPARE(parseCliOptions({QStringLiteral("scan"), QStringLiteral("--xml")})
                     .errorParams.value(QStringLiteral("option")),
                 QVariant(QStringLiteral("--xml")));
        // "again" is a second positional word after "scan", so it is reported under "argument" and
        // not "command".
        QCOMPARE(parseCliOptions({QStringLiteral("scan"), QStringLiteral("again")})
                     .errorParams.value(QStringLiteral("argument")),
                 QVariant(QStringLiteral("again")));
    }
};

QTEST_GUILESS_MAIN(TstCliOptions)
#include "tst_cli_options.moc"
