#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// A test LAN of one's own (scripts/testlan): namespace "<name>-c" is the PC at 198.18.0.10,
// namespace "<name>-h" holds the hosts; host N has address 198.18.0.N and MAC 02:18:00:00:00:XX.
// The name is unique per process and object, so tests may run beside other helpers' tests.
// The destructor removes the LAN, also when the test fails half-way.
class TestLan
{
public:
    struct Options
    {
        QList<int> hosts;     // full IP stack: answer ARP and TCP
        QList<int> slowHosts; // answer ARP only after slowMs, nothing else
        int slowMs = 150;
        QList<int> silentHosts;    // answer ARP at once, drop everything else
        QList<int> lossyHosts;     // drop ARP requests (see lossyDrop)
        int lossyDrop = 1;         // of every lossyDrop + 1 requests only the last is answered
        QList<int> duplicateHosts; // a second device answers for each, with duplicateMacOf(n)
        int httpHost = 0;          // nginx on this host, port 80 (GET /1GB.zip, POST /upload.php)
        int sinkHost = 0;          // the upload sink on this host, port 8080 (see sinkResetPath)
        QString rate;              // tc tbf shaping both ways, e.g. "100mbit"; empty: unshaped
        QString burst;             // tbf burst, e.g. "32kb"; empty: the script's default
        QString queueLatency;      // tbf latency (how long a packet may wait), e.g. "2000ms"; empty: 50ms
        QString congestionControl; // TCP congestion control in both namespaces, e.g. "cubic"
        QString hostsFileText;     // /etc/hosts of the PC namespace (seen by ip netns exec)
        QMap<int, QString> macs;   // hosts (of `hosts`) with a hardware address of their own
        // Names of the LAN, each answered by a real daemon or a responder of ours (scripts/testlan):
        int dnsHost = 0;      // dnsmasq answering for dnsHostsText; the PC resolves through it
        QString dnsHostsText; // hosts-file lines
        int mdnsHost = 0;     // avahi-daemon announcing mdnsName.local and mdnsServices
        QString mdnsName;
        QStringList mdnsServices; // avahi service files (XML)
        QString responderSpec;    // JSON for scripts/testlan-name-responder.py (NetBIOS, SSDP, mDNS)

        // Hosts 1, 20 and 254 with a full IP stack, 30 answering only after 150 ms, 40 dropping every
        // first request: what a sweep must find whole, whichever way it resolves.
        static Options lateAndLossy();
    };

    TestLan();
    ~TestLan();
    TestLan(const TestLan &) = delete;
    TestLan &operator=(const TestLan &) = delete;

    // Empty when a test LAN can be built here; otherwise why not (for QSKIP).
    static QString unavailableReason();

    bool up(const Options &options);
    void down();
    // Changes of a LAN that is up, between two scans: a host joins or leaves, or another device (with
    // another MAC) takes a host's address. False, with error(), when the change failed.
    bool addHost(int n);
    bool removeHost(int n);
    bool setHostMac(int n, const QString &mac);
    // Shapes the link to `rate` both ways from now on ("10mbit"), or takes the shaping off ("off").
    bool setRate(const QString &rate);
    QString error() const { return m_error; }

    QString name() const { return m_name; }
    QString pcNamespace() const { return m_name + QStringLiteral("-c"); }
    QString lanNamespace() const { return m_name + QStringLiteral("-h"); }
    static QString base() { return QStringLiteral("198.18.0"); }
    static QString hostAddress(int n);
    static QString macOf(int n);
    static QString duplicateMacOf(int n);
    QString pcAddress() const { return hostAddress(10); }
    QString stateDir() const { return m_stateDir; }
    // nginx's access log: one line per finished request,
    // "METHOD URI STATUS REQUEST_LENGTH BYTES_SENT END_EPOCH_SECONDS REQUEST_SECONDS".
    QString accessLogPath() const { return m_stateDir + QStringLiteral("/access.log"); }
    // The name responder's HTTP requests, one line each: "HOST_ADDRESS PATH CLIENT_ADDRESS".
    QString responderLogPath() const { return m_stateDir + QStringLiteral("/responder-requests.log"); }
    // The processes the LAN runs besides the kernel's (nginx, dnsmasq, avahi-daemon, responders).
    QList<qint64> daemonPids() const;
    // While this file exists, the sink resets every connection it accepts that many seconds (the
    // file's content) after accepting it.
    QString sinkResetPath() const { return m_stateDir + QStringLiteral("/sink-reset-after"); }

    // Loads nftables rules (nft -f syntax) into one of the LAN's namespaces, e.g. to drop some of
    // what reaches it. Drop at the input hook: a drop at output fails the sender's call instead.
    bool firewall(const QString &netns, const QString &rules) const;
    // A command line that runs the command on the PC: ip netns exec <name>-c command...
    QStringList pcCommand(const QStringList &command) const;
    // The same as the user nobody (setpriv): no capability and no group of root's, as a normal user.
    QStringList pcCommandAsNormalUser(const QStringList &command) const;
    static constexpr int normalUser = 65534;
    static QString scriptPath();

private:
    // Runs the script's command arguments[0] on this LAN with the other arguments.
    bool change(const QStringList &arguments);

    QString m_name;
    QString m_stateDir;
    QString m_error;
    bool m_up = false;
};

// Moves the calling thread into a network namespace for its lifetime. Sockets opened meanwhile stay
// in that namespace for good, and threads started meanwhile begin in it; file lookups (/etc/hosts)
// stay those of the machine.
class NetnsScope
{
public:
    explicit NetnsScope(const QString &netns);
    ~NetnsScope();
    NetnsScope(const NetnsScope &) = delete;
    NetnsScope &operator=(const NetnsScope &) = delete;
    bool ok() const { return m_ok; }

private:
    int m_saved = -1;
    bool m_ok = false;
};

// While it lives, this process resolves names as the LAN's PC does: the PC's resolv.conf and hosts
// (what ip netns exec mounts) are bound over the machine's. Only inside a mount namespace of the
// process's own (SmallDisk::enterPrivateMounts() first thing in main()); ok() is false otherwise, and
// nothing is mounted.
class PcNameFiles
{
public:
    explicit PcNameFiles(const TestLan &lan);
    ~PcNameFiles();
    PcNameFiles(const PcNameFiles &) = delete;
    PcNameFiles &operator=(const PcNameFiles &) = delete;
    bool ok() const { return m_mounted.size() == 2; }

private:
    QList<QByteArray> m_mounted;
};

#define TESTLAN_REQUIRE()                                                                                    \
    do {                                                                                                     \
        const QString reason_ = TestLan::unavailableReason();                                                \
        if (!reason_.isEmpty())                                                                              \
            QSKIP(qPrintable(reason_));                                                                      \
    } while (0)
