// lanorix-cli as a person or a script runs it: wrong lines (exit 2, a reason, nothing on standard
// output), help and version, the stored history and devices of the window's own database in the
// three formats, the language the person chose in the window (read from the encrypted settings, with
// the credential store) or else the system's, and measurements that fail (exit 1, nothing stored).
// Runs in a namespace with nothing but loopback; no command here reaches any network.
#include "build_config.h"
#include "core/database/app_database.h"
#include "core/database/daos/devices_dao.h"
#include "core/database/daos/network_stats_dao.h"
#include "core/database/daos/scan_history_dao.h"
#include "core/security/credential_store_adapter.h"
#include "core/security/encryption_helper.h"
#include "core/settings/preferences_service.h"

#include "await_task.h"
#include "cli_process.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Run = CliRun;

// How the command runs: the system's language, and whether it can reach the credential store (a
// script started by cron cannot).
struct Setting
{
    // Passed to cliEnvironment as the system's language; only the Portuguese check changes it.
    QString language = QStringLiteral("en_US.UTF-8");
    // False by default, so the child is given no session bus address and cannot reach the
    // credential store unless a test asks for it.
    bool credentialStore = false;
};

} // namespace

class TstLanorixCli : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

    // The same relative path under the temporary home is used by historyThatCannotBeOpened, so the
    // program looks for the database at Documents/lanorix.db below its home.
    QString databasePath() const { return m_home.filePath(QStringLiteral("Documents/lanorix.db")); }

    // The program path can be replaced so measurementsThatFail can run a copy of the binary that
    // sits apart from its library.
    Run cli(const QStringList &arguments, const Setting &setting = {},
            const QString &program = QStringLiteral(LANORIX_CLI)) const
    {
        QProcessEnvironment env = cliEnvironment(m_home.path(), setting.language);
        // Copies the session bus address from the test's own environment, so only runs that ask
        // for it can reach the credential store.
        if (setting.credentialStore)
            env.insert(
                QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                QProcessEnvironment::systemEnvironment().value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")));
        return runCli(QStringList{program} + arguments, env);
    }

    // The CSV has one line per record plus the header, so two stored tests give three newlines and
    // a result of 2; -1 stands for a command that failed.
    int storedSpeedTests() const
    {
        const Run r = cli({QStringLiteral("history"), QStringLiteral("speed"), QStringLiteral("--csv")});
        return r.exitCode == 0 ? static_cast<int>(r.out.count(QLatin1Char('\n'))) - 1 : -1;
    }

private slots:
    // Runs once for the whole class: every later check reads these exact rows, and
    // measurementsThatFail relies on the counts staying at two speed tests and two scans.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(QDir(m_home.path()).mkpath(QStringLiteral("Documents")));
        // The window's history: two speed tests (one stored before latency figures existed), two scans,
        // two devices, with fixed times.
        std::shared_ptr<AppDatabase> db = awaitTask(AppDatabase::open(databasePath()));
        NetworkStatsDao stats(db);
        NetworkStat first;
        first.date = first.createdAt = QStringLiteral("2025-03-07T14:05:09.123456");
        first.downloadSpeed = 94.126;
        first.uploadSpeed = 41.5;
        first.ping = 12.25;
        first.availabilityPercent = 100;
        // Copied before latency is set, so the second test carries no latency report.
        NetworkStat second = first;
        LatencyReport latency;
        // history_data expects the third figure of each of these as its latency column, 1.25 as
        // the jitter, and grade B for this report.
        latency.idle = {10, 0, 11.5, 14};
        latency.jitter = 1.25;
        latency.download = {70, 0, 45.5, 60};
        latency.upload = {70, 1, 30, 35};
        first.latency = latency;
        awaitTask(stats.insertStat(first));
        second.date = second.createdAt = QStringLiteral("2025-03-08T08:00:00.000");
        second.downloadSpeed = 5;
        second.uploadSpeed = 1;
        // A ping of 0 is stored as a figure, not as absent: the Portuguese table shows it as 0.0.
        second.ping = 0;
        awaitTask(stats.insertStat(second));
        ScanHistoryDao scans(db);
        // Only the date and the address list are given; history_data expects a device count of 2
        // and 1, one per address in the list.
        awaitTask(scans.insert({{QStringLiteral("date"), QStringLiteral("2025-03-07T14:06:00.000")},
                                {QStringLiteral("ips"), QStringLiteral("198.18.0.1,198.18.0.10")}}));
        awaitTask(scans.insert({{QStringLiteral("date"), QStringLiteral("2025-03-08T08:01:00.000")},
                                {QStringLiteral("ips"), QStringLiteral("198.18.0.1")}}));
        DevicesDao devices(db);
        // The empty manufacturer and the comma in the second host name exercise empty fields and
        // quoting in the devices CSV.
        awaitTask(
            devices.insertOrUpdate({{QStringLiteral("ip_address"), QStringLiteral("198.18.0.1")},
                                    {QStringLiteral("mac_address"), QStringLiteral("02:18:00:00:00:01")},
                                    {QStringLiteral("hostname"), QStringLiteral("Roteador")},
                                    {QStringLiteral("manufacturer"), QString()}}));
        awaitTask(
            devices.insertOrUpdate({{QStringLiteral("ip_address"), QStringLiteral("198.18.0.7")},
                                    {QStringLiteral("mac_address"), QStringLiteral("02:18:00:00:00:07")},
                                    {QStringLiteral("hostname"), QStringLiteral("Impressora, sala 2")},
                                    {QStringLiteral("manufacturer"), QStringLiteral("Fábrica Ltda.")}}));
        // Inserting stamps the rows with the current time, so every row's first and last seen are
        // overwritten with fixed values for the exact CSV that history_data expects.
        awaitTask(db->execute(
            QStringLiteral("UPDATE devices SET first_seen = ?, last_seen = ?"),
            {QStringLiteral("2025-03-07T14:06:00.000"), QStringLiteral("2025-03-08T08:01:00.000")}));
    }

    // Each reason is the English message the program prints for that line under the default
    // language.
    void wrongLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reason");
        QTest::newRow("nothing") << QStringList{} << QStringLiteral("No command given.");
        QTest::newRow("unknown command")
            << QStringList{QStringLiteral("sweep")} << QStringLiteral("Unknown command: sweep");
        QTest::newRow("unknown option") << QStringList{QStringLiteral("scan"), QStringLiteral("--xml")}
                                        << QStringLiteral("Unknown option: --xml");
        QTest::newRow("two formats") << QStringList{QStringLiteral("devices"), QStringLiteral("--json"),
                                                    QStringLiteral("--csv")}
                                     << QStringLiteral("Choose one output format: --json or --csv.");
        QTest::newRow("history of what") << QStringList{QStringLiteral("history")}
                                         << QStringLiteral("\"history\" needs \"speed\" or \"scan\".");
        QTest::newRow("one word more") << QStringList{QStringLiteral("speedtest"), QStringLiteral("now")}
                                       << QStringLiteral("Unexpected argument: now");
    }
    void wrongLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, reason);
        const Run r = cli(arguments);
        // A wrong line exits with 2, writes nothing to standard output, and ends its message on
        // standard error with a hint to --help.
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.out, QString());
        QCOMPARE(r.err, reason + QStringLiteral("\nSee \"lanorix-cli --help\".\n"));
    }

    void helpAndVersion()
    {
        // --help after a command still prints the help, on standard output with exit code 0.
        const Run help = cli({QStringLiteral("scan"), QStringLiteral("--help")});
        QCOMPARE(help.exitCode, 0);
        QVERIFY2(help.out.startsWith(QStringLiteral("Usage: lanorix-cli COMMAND [--json | --csv]\n")),
                 qPrintable(help.out));
        QVERIFY(help.out.contains(QStringLiteral("  history speed ")));
        QCOMPARE(help.err, QString());
        const Run version = cli({QStringLiteral("--version")});
        QCOMPARE(version.exitCode, 0);
        // The version line carries BuildConfig::appVersion, the same value the program is built
        // with.
        QCOMPARE(version.out,
                 QStringLiteral("lanorix-cli %1\n").arg(QString::fromUtf8(BuildConfig::appVersion)));
    }

    void history_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("csv");
        // Newest first: the test without latency figures has id 2 and comes first with its five
        // latency fields empty.
        QTest::newRow("speed tests, newest first")
            << QStringList{QStringLiteral("history"), QStringLiteral("speed")}
            << QStringLiteral("id,date,download_speed,upload_speed,ping,idle_latency,jitter,download_latency,"
                              "upload_latency,latency_grade\r\n"
                              "2,2025-03-08T08:00:00.000,5,1,0,,,,,\r\n"
                              "1,2025-03-07T14:05:09.123456,94.126,41.5,12.25,11.5,1.25,45.5,30,B\r\n");
        // The first scan's address list holds a comma, so its field is quoted.
        QTest::newRow("scans, newest first")
            << QStringList{QStringLiteral("history"), QStringLiteral("scan")}
            << QStringLiteral("id,date,device_count,ips\r\n"
                              "2,2025-03-08T08:01:00.000,1,198.18.0.1\r\n"
                              "1,2025-03-07T14:06:00.000,2,\"198.18.0.1,198.18.0.10\"\r\n");
        // Devices are listed in id order, with the empty manufacturer as an empty field and the
        // host name with a comma quoted.
        QTest::newRow("devices, as the table holds them")
            << QStringList{QStringLiteral("devices")}
            << QStringLiteral("id,ip_address,mac_address,manufacturer,hostname,first_seen,last_seen\r\n"
                              "1,198.18.0.1,02:18:00:00:00:01,,Roteador,2025-03-07T14:06:00.000,"
                              "2025-03-08T08:01:00.000\r\n"
                              "2,198.18.0.7,02:18:00:00:00:07,Fábrica Ltda.,\"Impressora, sala 2\","
                              "2025-03-07T14:06:00.000,2025-03-08T08:01:00.000\r\n");
    }
    // Each history is run three times: as CSV compared exactly, as JSON checked against the CSV,
    // and as a table counted by lines.
    void history()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, csv);
        const Run asCsv = cli(arguments + QStringList{QStringLiteral("--csv")});
        QCOMPARE(asCsv.exitCode, 0);
        QCOMPARE(asCsv.out, csv);
        QCOMPARE(asCsv.err, QString());

        // JSON: the same records, the same keys, numbers as numbers.
        const Run asJson = cli(arguments + QStringList{QStringLiteral("--json")});
        QCOMPARE(asJson.exitCode, 0);
        const QJsonArray records = QJsonDocument::fromJson(asJson.out.toUtf8()).array();
        const QStringList lines = csv.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // The CSV lines include the header, so the number of records is one less.
        QCOMPARE(records.size(), lines.size() - 1);
        QStringList keys = lines.first().split(QLatin1Char(','));
        keys.sort();
        // QJsonObject::keys() returns the keys in sorted order, so the CSV header is sorted before
        // the two are compared.
        QCOMPARE(records.first().toObject().keys(), keys);
        // QJsonValue keeps every JSON number as a double, so isDouble proves the id is written as
        // a number and not as a string.
        QVERIFY(records.first().toObject().value(QStringLiteral("id")).isDouble());

        // For people: one line per record under a header.
        const Run asTable = cli(arguments);
        QCOMPARE(asTable.exitCode, 0);
        // The table has a header and one line per record, which is as many newlines as the CSV has
        // lines with its header.
        QCOMPARE(asTable.out.count(QLatin1Char('\n')), lines.size());
    }

    // The system's language picks the headers, and dates are shown without the "T" and without the
    // fraction.
    void tableForPeopleInTheirLanguage()
    {
        const Run en = cli({QStringLiteral("devices")});
        QVERIFY2(
            en.out.startsWith(QStringLiteral("ID  IP address  MAC address        Manufacturer   Host name")),
            qPrintable(en.out));
        QVERIFY(en.out.contains(QStringLiteral("2025-03-07 14:06:00")));
        Setting portuguese;
        portuguese.language = QStringLiteral("pt_BR.UTF-8");
        const Run pt = cli({QStringLiteral("history"), QStringLiteral("speed")}, portuguese);
        QVERIFY2(pt.out.startsWith(QStringLiteral(
                     "ID  Data                 Download (Mbps)  Upload (Mbps)  Ping (ms)  Latência")),
                 qPrintable(pt.out));
        // Figures are right aligned with two decimals for speeds and one for the ping, and the
        // absent latency shows as "-".
        QVERIFY(pt.out.contains(QStringLiteral(
            " 2  2025-03-08 08:00:00             5.00           1.00        0.0                         -")));
    }

    void languageChosenInTheWindow()
    {
        // Without this variable the test would write into the person's real credential store, so
        // it is skipped.
        if (!qEnvironmentVariableIsSet("LANORIX_PRIVATE_KEYRING"))
            QSKIP("needs the private credential store of scripts/with-keyring");
        // The window saves the language encrypted in the person's preferences.
        auto encryption = std::make_shared<EncryptionHelper>(std::make_unique<CredentialStoreAdapter>());
        // The settings file is written under the same temporary home the child is given, so the
        // program reads this file.
        PreferencesService preferences(
            std::make_unique<QSettings>(m_home.filePath(QStringLiteral(".config/Lanorix/lanorix.conf")),
                                        QSettings::IniFormat),
            encryption);
        // The language is stored encrypted, so the child can read it only when it reaches the
        // credential store.
        awaitTask(preferences.setLocale(QStringLiteral("es")));

        Setting withStore;
        withStore.credentialStore = true;
        const Run help = cli({QStringLiteral("--help")}, withStore);
        QVERIFY2(help.out.startsWith(QStringLiteral("Uso: lanorix-cli COMANDO")),
                 qPrintable(help.out + help.err));
        // Error messages follow the chosen language as well as the help.
        QCOMPARE(
            cli({QStringLiteral("history")}, withStore).err,
            QStringLiteral("\"history\" necesita \"speed\" o \"scan\".\nConsulte \"lanorix-cli --help\".\n"));
        // Without the credential store the saved language cannot be read: the system's is used.
        QVERIFY(cli({QStringLiteral("--help")}).out.startsWith(QStringLiteral("Usage: lanorix-cli COMMAND")));
        // Removed so later runs in this home fall back to the system's language again.
        awaitTask(preferences.removeLocale());
    }

    void measurementsThatFail()
    {
        // A copy of the program without its native library: nothing can be measured, nothing is stored,
        // and no network is reached.
        QTemporaryDir folder;
        // The copy sits in its own folder, away from the native library the installed program
        // loads.
        const QString alone = folder.filePath(QStringLiteral("lanorix-cli"));
        QVERIFY(QFile::copy(QStringLiteral(LANORIX_CLI), alone));
        // The baseline of two comes from initTestCase; any stored result would raise it.
        const int stored = storedSpeedTests();
        QCOMPARE(stored, 2);

        const Run speed = cli({QStringLiteral("speedtest"), QStringLiteral("--json")}, {}, alone);
        QCOMPARE(speed.exitCode, 1);
        QCOMPARE(speed.out, QString());
        QVERIFY2(speed.err.startsWith(QStringLiteral("The speed test failed: ")), qPrintable(speed.err));
        // The failed test added no row.
        QCOMPARE(storedSpeedTests(), stored);

        const Run scan = cli({QStringLiteral("scan")}, {}, alone);
        QCOMPARE(scan.exitCode, 1);
        QCOMPARE(scan.out, QString());
        QVERIFY2(!scan.err.isEmpty(), "a failed scan says why");
        // Three newlines are the header and the two scans from initTestCase, so the failed scan
        // stored nothing.
        QCOMPARE(cli({QStringLiteral("history"), QStringLiteral("scan"), QStringLiteral("--csv")})
                     .out.count(QLatin1Char('\n')),
                 3);
    }

    // Uses a home of its own so the database shared by the other tests is never touched.
    void historyThatCannotBeOpened()
    {
        // A file that is not a database is never written to; the command says why.
        QTemporaryDir other;
        QVERIFY(QDir(other.path()).mkpath(QStringLiteral("Documents")));
        QFile junk(other.filePath(QStringLiteral("Documents/lanorix.db")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x' make a file that cannot be opened as a database.
        junk.write(QByteArray(4096, 'x'));
        junk.close();
        const Run r = runCli({QStringLiteral(LANORIX_CLI), QStringLiteral("devices")},
                             cliEnvironment(other.path(), QStringLiteral("en_US.UTF-8")));
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.startsWith(QStringLiteral("The history cannot be opened: ")), qPrintable(r.err));
        // The size is unchanged, so the program neither truncated the file nor appended to it.
        QCOMPARE(junk.size(), 4096);
    }
};

QTEST_GUILESS_MAIN(TstLanorixCli)
#include "tst_lanorix_cli.moc"
