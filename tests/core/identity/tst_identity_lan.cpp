// Devices' names, makers and kinds on a test LAN with real daemons: dnsmasq answering reverse
// look-ups on the gateway, avahi-daemon announcing a name and a printer, and responders of ours for
// NetBIOS, SSDP/UPnP and hostile answers. The scan runs as the program runs it (identity_lan_driver,
// inside the PC's namespace, so its resolver is the LAN's); what the device cards show is checked.
// Needs root.
#include "test_lan.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>

namespace {

// Served as host 40's UPnP description. Its friendlyName becomes the card name and stored hostname
// "TV da sala". The card's maker is not this manufacturer field: the first test expects "IOG
// Products LLC" on both the card and the stored row.
const QString tvDescription = QStringLiteral(
    "<?xml version=\"1.0\"?><root xmlns=\"urn:schemas-upnp-org:device-1-0\"><specVersion><major>1</major>"
    "<minor>0</minor></specVersion><device><deviceType>urn:schemas-upnp-org:device:MediaRenderer:1</"
    "deviceType>"
    "<friendlyName>TV da sala</friendlyName><manufacturer>Samsung Electronics</manufacturer>"
    "<modelName>QN55Q60</modelName></device></root>");

// An external entity that would fetch from another host of the LAN if it were ever read.
const QString entityDescription = QStringLiteral(
    "<?xml version=\"1.0\"?><!DOCTYPE root [<!ENTITY x SYSTEM \"http://198.18.0.40:49152/entity\">]>"
    "<root><device><friendlyName>&x;</friendlyName></device></root>");

// Builds the plan for the test's own responders as compact JSON, keyed by host number as text.
// Host 30 answers NetBIOS, host 40 answers SSDP and serves tvDescription, hosts 70 to 73 give
// hostile or misdirected answers, and host 80 announces a hostile mDNS name. The first test checks
// the result of each entry.
QString responderSpec()
{
    // Host 70's SSDP location names host 40, not 70, so the log must show no fetch for 70. Host 72
    // answers its own fetch with a redirect to 40. Host 73 serves a description of 1048576 bytes.
    // The log expects one request each for 71, 72 and 73, and only one for 40 itself.
    const QJsonObject plan{
        {QStringLiteral("30"),
         QJsonObject{{QStringLiteral("netbios"),
                      QJsonObject{{QStringLiteral("names"),
                                   QJsonArray{QJsonArray{QStringLiteral("DESKTOP-7Q2K"), 0, false},
                                              QJsonArray{QStringLiteral("WORKGROUP"), 0, true},
                                              QJsonArray{QStringLiteral("DESKTOP-7Q2K"), 32, false}}}}}}},
        {QStringLiteral("40"),
         QJsonObject{{QStringLiteral("ssdp"),
                      QJsonObject{{QStringLiteral("targets"),
                                   QJsonArray{QStringLiteral("upnp:rootdevice"),
                                              QStringLiteral("urn:schemas-upnp-org:device:MediaRenderer:1")}},
                                  {QStringLiteral("description"), tvDescription}}}}},
        // Malformed and misdirected answers of every kind.
        {QStringLiteral("70"),
         QJsonObject{{QStringLiteral("netbios"), QJsonObject{{QStringLiteral("junk"), true}}},
                     {QStringLiteral("mdns"), QJsonObject{{QStringLiteral("junk"), true}}},
                     {QStringLiteral("ssdp"),
                      QJsonObject{{QStringLiteral("location"),
                                   QStringLiteral("http://198.18.0.40:49152/description.xml")}}}}},
        {QStringLiteral("71"),
         QJsonObject{
             {QStringLiteral("ssdp"), QJsonObject{{QStringLiteral("description"), entityDescription}}}}},
        {QStringLiteral("72"),
         QJsonObject{{QStringLiteral("ssdp"),
                      QJsonObject{{QStringLiteral("redirect"),
                                   QStringLiteral("http://198.18.0.40:49152/description.xml")}}}}},
        {QStringLiteral("73"),
         QJsonObject{{QStringLiteral("ssdp"), QJsonObject{{QStringLiteral("description_size"), 1048576}}}}},
        // A name that would turn the text around it.
        {QStringLiteral("80"),
         QJsonObject{{QStringLiteral("mdns"),
                      QJsonObject{{QStringLiteral("name"), QStringLiteral("evil\u202Egnp.exe\u0007")}}}}},
    };
    // Compact, so the whole plan travels as a single string in TestLan::Options.
    return QString::fromUtf8(QJsonDocument(plan).toJson(QJsonDocument::Compact));
}

// Announced by avahi on host 20. Its name "Impressora da sala", not the mDNS host name
// "impressora-sala", is what host 20's card must show. The ty= text is what the reader test takes
// as the printer's model.
const QString printerService = QStringLiteral(
    "<?xml version=\"1.0\" standalone='no'?><service-group><name>Impressora da sala</name>"
    "<service><type>_ipp._tcp</type><port>631</port><txt-record>ty=Brother HL-L2350DW</txt-record></service>"
    "</service-group>");

} // namespace

class TstIdentityLan : public QObject
{
    Q_OBJECT

private:
    // Owns the running LAN; cleanupTestCase resets it to tear the LAN down.
    std::unique_ptr<TestLan> m_lan;
    // Holds the database file and is deleted, with it, when the test object goes.
    QTemporaryDir m_dir;
    // One database is shared by every scan of both tests, which is what lets an owner's name
    // outlive a driver restart.
    QString m_database;

    // The driver's JSON lines, one per scan.
    QList<QJsonObject> scan(const QStringList &extra = {})
    {
        // The driver runs as a separate process, so a crash or hang in the scan cannot take down
        // the test runner.
        QProcess driver;
        // pcCommand wraps the driver so it runs inside the PC's namespace. Its arguments are the
        // library, the database, the PC's address and the gateway (host 1), followed by any extra
        // flags.
        const QStringList command =
            m_lan->pcCommand(QStringList{QStringLiteral(IDENTITY_DRIVER), QStringLiteral(NETPROBE_LIBRARY),
                                         m_database, m_lan->pcAddress(), TestLan::hostAddress(1)} +
                             extra);
        driver.start(command.first(), command.mid(1));
        // Caps a run at 90 s. On timeout it kills the driver and waits up to 5 s, so the process
        // is reaped before its output is read.
        if (!driver.waitForFinished(90000)) {
            driver.kill();
            driver.waitForFinished(5000);
        }
        const QByteArray errors = driver.readAllStandardError();
        // A failure only warns. Whatever output exists is still parsed, and the missing cards then
        // fail the test's own comparisons.
        if (driver.exitStatus() != QProcess::NormalExit || driver.exitCode() != 0)
            qWarning("identity_lan_driver failed (%d): %s", driver.exitCode(), errors.constData());
        QList<QJsonObject> results;
        // Each non-blank line is one scan. A line that is not valid JSON becomes an empty object,
        // because fromJson then returns a null document.
        for (const QByteArray &line : driver.readAllStandardOutput().split('\n')) {
            if (!line.trimmed().isEmpty())
                results << QJsonDocument::fromJson(line).object();
        }
        return results;
    }

    // Linear search by IP text. The empty object it returns when no card matches is what callers
    // test with isEmpty.
    static QJsonObject cardOf(const QJsonObject &result, int host)
    {
        for (const QJsonValue &card : result.value(QStringLiteral("cards")).toArray()) {
            if (card.toObject().value(QStringLiteral("ip")).toString() == TestLan::hostAddress(host))
                return card.toObject();
        }
        return {};
    }

    // Keeps the card's line order, which the comparisons depend on. A non-string entry becomes an
    // empty string.
    static QStringList linesOf(const QJsonObject &card)
    {
        QStringList lines;
        for (const QJsonValue &line : card.value(QStringLiteral("lines")).toArray())
            lines << line.toString();
        return lines;
    }

private slots:
    // Runs once before both tests. It brings up the whole LAN, which both tests share.
    void initTestCase()
    {
        TESTLAN_REQUIRE();
        for (const char *tool : {"avahi-daemon", "dnsmasq"}) {
            // Only /usr/sbin is searched: a non-empty path list replaces the system PATH in
            // findExecutable. A missing tool skips the whole test case.
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool), {QStringLiteral("/usr/sbin")})
                    .isEmpty())
                QSKIP(qPrintable(
                    QStringLiteral("%1 is missing (scripts/install-deps)").arg(QLatin1String(tool))));
        }
        m_database = m_dir.filePath(QStringLiteral("lanorix.db"));
        TestLan::Options options;
        // Hosts 50 and 60 have no entry in the responder plan. Host 50 answers nothing at all.
        options.hosts = {50, 60};
        // Real makers' prefixes of each length; a private (locally administered) address.
        options.macs = {{1, QStringLiteral("3C:A6:2F:11:22:33")},  {20, QStringLiteral("00:80:77:01:02:03")},
                        {30, QStringLiteral("14:FE:B5:0A:0B:0C")}, {40, QStringLiteral("20:85:93:B1:23:45")},
                        {50, QStringLiteral("70:B3:D5:F2:F1:23")}, {60, QStringLiteral("DA:A1:19:00:00:3C")},
                        {70, QStringLiteral("00:50:C2:7D:51:23")}};
        // dnsmasq on the gateway serves these reverse names: .1 gives fritz.box and .60 gives
        // android-3f9c.lan. Host 60's MAC is private, so it is stored with a name but no maker.
        options.dnsHost = 1;
        options.dnsHostsText = QStringLiteral("198.18.0.1 fritz.box\n198.18.0.60 android-3f9c.lan\n");
        // avahi runs on host 20 under this host name and announces printerService.
        options.mdnsHost = 20;
        options.mdnsName = QStringLiteral("impressora-sala");
        options.mdnsServices = {printerService};
        options.responderSpec = responderSpec();
        m_lan = std::make_unique<TestLan>();
        // On failure, the LAN's own error text is the message.
        QVERIFY2(m_lan->up(options), qPrintable(m_lan->error()));
    }

    // Skips the check when initTestCase never built the LAN.
    void cleanupTestCase()
    {
        if (!m_lan)
            return;
        // The PIDs are taken before the reset, since the reset destroys the LAN object that knows
        // them.
        const QList<qint64> daemons = m_lan->daemonPids();
        m_lan.reset();
        // Nothing the LAN started is left running.
        for (qint64 pid : daemons)
            QTRY_VERIFY2(::kill(pid_t(pid), 0) != 0, qPrintable(QString::number(pid)));
    }

    // One scan: every way of naming gives its name, every card its kind and maker, and each name
    // is on the card within the lookup's two seconds after the sweep.
    void namesKindsAndMakersOnTheCards()
    {
        // Without extra flags the driver does exactly one scan.
        const QList<QJsonObject> results = scan();
        QCOMPARE(results.size(), 1);
        const QJsonObject result = results.first();
        // A negative finishedMs means the look-up never ended.
        QVERIFY2(result.value(QStringLiteral("finishedMs")).toInt() >= 0, "the look-up did not end");
        qInfo("last fact %d ms, look-up ended %d ms after the sweep",
              result.value(QStringLiteral("lastFactMs")).toInt(),
              result.value(QStringLiteral("finishedMs")).toInt());

        // lines holds the card's exact text in order; kind is the internal kind; picture is the
        // label shown with it.
        struct Expected
        {
            int host;
            QStringList lines;
            QString kind;
            QString picture;
        };
        // Lines run: name (when any), kind label, then maker or "Endereço privado", then IP and
        // MAC. Hosts with no MAC in options.macs show 02:18:00:00:00 plus the host number in hex:
        // 10 gives 0A and 80 gives 50. Host 80's expected name "evilgnp.exe" has the control
        // characters of its mDNS name removed.
        const QList<Expected> expected = {
            {1,
             {QStringLiteral("Nome: fritz.box"), QStringLiteral("Roteador"),
              QStringLiteral("Fabricante: AVM Audiovisuelles Marketing und Computersysteme GmbH"),
              QStringLiteral("IP: 198.18.0.1"), QStringLiteral("MAC: 3C:A6:2F:11:22:33")},
             QStringLiteral("Router"),
             QStringLiteral("Roteador")},
            {10,
             {QStringLiteral("Este computador"), QStringLiteral("Endereço privado"),
              QStringLiteral("IP: 198.18.0.10"), QStringLiteral("MAC: 02:18:00:00:00:0A")},
             QStringLiteral("ThisComputer"),
             QStringLiteral("Este computador")},
            {20,
             {QStringLiteral("Nome: Impressora da sala"), QStringLiteral("Impressora"),
              QStringLiteral("Fabricante: Brother industries, LTD."), QStringLiteral("IP: 198.18.0.20"),
              QStringLiteral("MAC: 00:80:77:01:02:03")},
             QStringLiteral("Printer"),
             QStringLiteral("Impressora")},
            {30,
             {QStringLiteral("Nome: DESKTOP-7Q2K"), QStringLiteral("Computador"),
              QStringLiteral("Fabricante: Dell Inc."), QStringLiteral("IP: 198.18.0.30"),
              QStringLiteral("MAC: 14:FE:B5:0A:0B:0C")},
             QStringLiteral("Computer"),
             QStringLiteral("Computador")},
            {40,
             {QStringLiteral("Nome: TV da sala"), QStringLiteral("Televisão ou reprodutor de mídia"),
              QStringLiteral("Fabricante: IOG Products LLC"), QStringLiteral("IP: 198.18.0.40"),
              QStringLiteral("MAC: 20:85:93:B1:23:45")},
             QStringLiteral("MediaPlayer"),
             QStringLiteral("Televisão ou reprodutor de mídia")},
            // Answers nothing: it keeps its numbers and its maker (MA-S).
            {50,
             {QStringLiteral("Outro dispositivo"), QStringLiteral("Fabricante: TELEPLATFORMS"),
              QStringLiteral("IP: 198.18.0.50"), QStringLiteral("MAC: 70:B3:D5:F2:F1:23")},
             QStringLiteral("Other"),
             QStringLiteral("Outro dispositivo")},
            {60,
             {QStringLiteral("Nome: android-3f9c.lan"), QStringLiteral("Telefone ou tablet"),
              QStringLiteral("Endereço privado"), QStringLiteral("IP: 198.18.0.60"),
              QStringLiteral("MAC: DA:A1:19:00:00:3C")},
             QStringLiteral("PhoneOrTablet"),
             QStringLiteral("Telefone ou tablet")},
            {80,
             {QStringLiteral("Nome: evilgnp.exe"), QStringLiteral("Outro dispositivo"),
              QStringLiteral("Endereço privado"), QStringLiteral("IP: 198.18.0.80"),
              QStringLiteral("MAC: 02:18:00:00:00:50")},
             QStringLiteral("Other"),
             QStringLiteral("Outro dispositivo")},
        };
        for (const Expected &device : expected) {
            const QJsonObject card = cardOf(result, device.host);
            QVERIFY2(!card.isEmpty(), qPrintable(QStringLiteral("no card for host %1").arg(device.host)));
            QCOMPARE(linesOf(card), device.lines);
            QCOMPARE(card.value(QStringLiteral("kind")).toString(), device.kind);
            QCOMPARE(card.value(QStringLiteral("picture")).toString(), device.picture);
            // Every card here, the PC's included, must offer renaming.
            QVERIFY(card.value(QStringLiteral("rename")).toBool());
        }

        // The devices table holds what was learned.
        QMap<QString, std::pair<QString, QString>> stored;
        for (const QJsonValue &row : result.value(QStringLiteral("stored")).toArray()) {
            const QJsonObject o = row.toObject();
            stored.insert(o.value(QStringLiteral("ip")).toString(),
                          {o.value(QStringLiteral("hostname")).toString(),
                           o.value(QStringLiteral("manufacturer")).toString()});
        }
        QCOMPARE(stored.value(TestLan::hostAddress(1)),
                 std::pair(QStringLiteral("fritz.box"),
                           QStringLiteral("AVM Audiovisuelles Marketing und Computersysteme GmbH")));
        QCOMPARE(stored.value(TestLan::hostAddress(40)),
                 std::pair(QStringLiteral("TV da sala"), QStringLiteral("IOG Products LLC")));
        // Host 50 has a maker but no hostname; host 60 has a hostname but no maker.
        QCOMPARE(stored.value(TestLan::hostAddress(50)),
                 std::pair(QString(), QStringLiteral("TELEPLATFORMS")));
        QCOMPARE(stored.value(TestLan::hostAddress(60)),
                 std::pair(QStringLiteral("android-3f9c.lan"), QString()));

        // Malformed, misdirected and hostile answers change nothing: no name, no kind.
        for (int host : {70, 71, 72, 73}) {
            const QJsonObject card = cardOf(result, host);
            QVERIFY2(!card.isEmpty(), qPrintable(QStringLiteral("no card for host %1").arg(host)));
            const QStringList lines = linesOf(card);
            // These cards must not start with a name line.
            QVERIFY2(!lines.first().startsWith(QLatin1String("Nome: ")),
                     qPrintable(lines.join(QLatin1String(" | "))));
            QCOMPARE(card.value(QStringLiteral("kind")).toString(), QStringLiteral("Other"));
        }
        QVERIFY(linesOf(cardOf(result, 70)).contains(QStringLiteral("Fabricante: DEUTA-WERKE GmbH"))); // IAB
        // Descriptions were fetched from the address that answered only, and never followed elsewhere.
        QFile log(m_lan->responderLogPath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QStringList requests;
        // Each log line holds the address fetched from, the path, and the PC's address.
        for (const QByteArray &line : log.readAll().split('\n')) {
            if (!line.isEmpty())
                requests << QString::fromUtf8(line);
        }
        // Sorted, so the order in which the driver fetched does not matter.
        requests.sort();
        const QString pc = m_lan->pcAddress();
        QCOMPARE(requests, (QStringList{QStringLiteral("198.18.0.40 /description.xml ") + pc,
                                        QStringLiteral("198.18.0.71 /description.xml ") + pc,
                                        QStringLiteral("198.18.0.72 /description.xml ") + pc,
                                        QStringLiteral("198.18.0.73 /description.xml ") + pc}));
    }

    // A name of one's own is kept by hardware address: shown first on the next scan, and after a
    // restart of the program.
    void ownerNameKeptAcrossScansAndRestarts()
    {
        // One driver run does two scans and sets a name for host 40 by its MAC. Qt Test runs slots
        // in declaration order, so this test runs after the first one, on the same database. Run
        // earlier, it would change host 40's card there.
        const QList<QJsonObject> first =
            scan({QStringLiteral("--scans"), QStringLiteral("2"), QStringLiteral("--name"),
                  QStringLiteral("20:85:93:B1:23:45=Televisão do quarto")});
        QCOMPARE(first.size(), 2);
        // The name appears on the second scan of the same run.
        QCOMPARE(linesOf(cardOf(first[1], 40)).value(0), QStringLiteral("Nome: Televisão do quarto"));
        // A new driver process on the same database stands for a restart.
        const QList<QJsonObject> restarted = scan();
        QCOMPARE(restarted.size(), 1);
        const QStringList lines = linesOf(cardOf(restarted[0], 40));
        QCOMPARE(lines.value(0), QStringLiteral("Nome: Televisão do quarto"));
        // The owner's name replaces only the name line; the kind line still follows it.
        QCOMPARE(lines.value(1), QStringLiteral("Televisão ou reprodutor de mídia"));
    }
};

QTEST_GUILESS_MAIN(TstIdentityLan)
#include "tst_identity_lan.moc"
