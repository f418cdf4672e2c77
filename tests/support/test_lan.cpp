/*
 * Builds private test networks out of network namespaces and lets a test act inside them. TestLan
 * turns its Options into arguments for the testlan script, writes any file contents the script
 * must read into a temporary directory, runs the script and waits for it, then takes the state
 * directory from its output; change() and down() run the same script under the LAN's name.
 * NetnsScope moves the calling thread into a namespace with setns() and moves it back on
 * destruction. PcNameFiles bind-mounts the PC namespace's resolv.conf and hosts over /etc, but
 * only when the process has a mount namespace apart from its parent's.
 */
#include "test_lan.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An empty list gives an empty string, which up() never passes on because it checks isEmpty()
// before each call.
QString joinNumbers(const QList<int> &numbers)
{
    QStringList parts;
    for (int n : numbers)
        parts << QString::number(n);
    return parts.join(QLatin1Char(','));
}

// Shared by all TestLan objects; fetchAndAddRelaxed hands back the old value, so the first object
// gets 0 and the next 1, even across threads.
QAtomicInt g_counter;

} // namespace

TestLan::TestLan()
{
    // Process id plus counter: with pid 4321, the third object of the process is named "lx4321-2".
    m_name = QStringLiteral("lx%1-%2")
                 .arg(QCoreApplication::applicationPid())
                 .arg(g_counter.fetchAndAddRelaxed(1));
}

TestLan::~TestLan()
{
    // down() returns at once unless up() set m_up, so destroying a LAN that was never started runs
    // no process.
    down();
}

QString TestLan::unavailableReason()
{
    // Creating and entering network namespaces needs an effective uid of 0.
    if (geteuid() != 0)
        return QStringLiteral("the test LAN needs root (network namespaces); run the tests as root");
    // The sbin directories are searched first because they are often missing from a normal PATH;
    // the reason is returned only when neither search finds ip.
    if (QStandardPaths::findExecutable(QStringLiteral("ip"),
                                       {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")})
            .isEmpty() &&
        QStandardPaths::findExecutable(QStringLiteral("ip")).isEmpty())
        return QStringLiteral("the test LAN needs iproute2 (ip)");
    // An empty reason means the LAN can be built; TESTLAN_REQUIRE() skips the test on any other
    // value.
    return {};
}

QString TestLan::scriptPath()
{
    return QStringLiteral(LANORIX_SCRIPTS_DIR "/testlan");
}

QString TestLan::hostAddress(int n)
{
    return base() + QLatin1Char('.') + QString::number(n);
}

QString TestLan::macOf(int n)
{
    // n is printed as two upper-case hex digits, zero-padded: n = 20 gives "02:18:00:00:00:14", n
    // = 254 ends in "FE".
    return QStringLiteral("02:18:00:00:00:%1").arg(n, 2, 16, QLatin1Char('0')).toUpper();
}

QString TestLan::duplicateMacOf(int n)
{
    // Differs from macOf(n) only in the fifth octet, so the second device never shares the first
    // one's address.
    return QStringLiteral("02:18:00:00:01:%1").arg(n, 2, 16, QLatin1Char('0')).toUpper();
}

QStringList TestLan::pcCommand(const QStringList &command) const
{
    return QStringList{QStringLiteral("ip"), QStringLiteral("netns"), QStringLiteral("exec"), pcNamespace()} +
           command;
}

QStringList TestLan::pcCommandAsNormalUser(const QStringList &command) const
{
    // setpriv runs after ip netns exec, so the switch into the namespace is still done as root and
    // only the command itself runs as uid and gid 65534, with no supplementary groups.
    return pcCommand(QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=%1").arg(normalUser),
                                 QStringLiteral("--regid=%1").arg(normalUser),
                                 QStringLiteral("--clear-groups")} +
                     command);
}

TestLan::Options TestLan::Options::lateAndLossy()
{
    Options o;
    // These values make a host for each behaviour in Options: full stack, late ARP, and a lossy
    // host that answers every second request.
    o.hosts = {1, 20, 254};
    o.slowHosts = {30};
    o.slowMs = 150;
    o.lossyHosts = {40};
    o.lossyDrop = 1;
    return o;
}

bool TestLan::up(const Options &options)
{
    // Clears any LAN this object built earlier, so the script never finds the name taken.
    down();
    // --owner passes this process's id to the script.
    QStringList args{QStringLiteral("up"), m_name, QStringLiteral("--owner"),
                     QString::number(QCoreApplication::applicationPid())};
    if (!options.hosts.isEmpty())
        args << QStringLiteral("--hosts") << joinNumbers(options.hosts);
    // Hosts and delay go in one argument, e.g. slowHosts {30} with slowMs 150 gives "--slow
    // 30:150".
    if (!options.slowHosts.isEmpty())
        args << QStringLiteral("--slow")
             << QStringLiteral("%1:%2").arg(joinNumbers(options.slowHosts)).arg(options.slowMs);
    if (!options.silentHosts.isEmpty())
        args << QStringLiteral("--silent") << joinNumbers(options.silentHosts);
    if (!options.lossyHosts.isEmpty())
        args << QStringLiteral("--lossy")
             << QStringLiteral("%1:%2").arg(joinNumbers(options.lossyHosts)).arg(options.lossyDrop);
    if (!options.duplicateHosts.isEmpty())
        args << QStringLiteral("--duplicate") << joinNumbers(options.duplicateHosts);
    if (options.httpHost > 0)
        args << QStringLiteral("--http") << QString::number(options.httpHost);
    if (options.sinkHost > 0)
        args << QStringLiteral("--sink") << QString::number(options.sinkHost);
    if (!options.rate.isEmpty())
        args << QStringLiteral("--rate") << options.rate;
    if (!options.burst.isEmpty())
        args << QStringLiteral("--burst") << options.burst;
    if (!options.queueLatency.isEmpty())
        args << QStringLiteral("--queue-latency") << options.queueLatency;
    if (!options.congestionControl.isEmpty())
        args << QStringLiteral("--cc") << options.congestionControl;
    // Each entry becomes one "--mac N=MAC" pair.
    for (auto it = options.macs.cbegin(); it != options.macs.cend(); ++it)
        args << QStringLiteral("--mac") << QStringLiteral("%1=%2").arg(it.key()).arg(it.value());
    // The files the script reads while it builds the LAN; gone once it has.
    QTemporaryDir files;
    // Keeps only the last write failure. The lambda returns an empty path on failure, so the
    // argument list is still complete, and the error is checked once all files are written.
    QString writeError;
    const auto write = [&](const QString &name, const QString &text) {
        QFile file(files.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0) {
            writeError = QStringLiteral("cannot write %1: %2").arg(name, file.errorString());
            return QString();
        }
        return file.fileName();
    };
    if (!options.hostsFileText.isEmpty())
        args << QStringLiteral("--hosts-file") << write(QStringLiteral("hosts"), options.hostsFileText);
    // The dns-hosts file is written even when dnsHostsText is empty, so --dns always names an
    // existing file.
    if (options.dnsHost > 0)
        args << QStringLiteral("--dns")
             << QStringLiteral("%1:%2")
                    .arg(options.dnsHost)
                    .arg(write(QStringLiteral("dns-hosts"), options.dnsHostsText));
    // Service files are named by index (0.service, 1.service, …) in one directory, and that
    // directory is passed as the third field of "host:name:dir".
    if (options.mdnsHost > 0) {
        QDir(files.path()).mkdir(QStringLiteral("services"));
        for (int i = 0; i < options.mdnsServices.size(); ++i)
            write(QStringLiteral("services/%1.service").arg(i), options.mdnsServices[i]);
        args << QStringLiteral("--mdns")
             << QStringLiteral("%1:%2:%3")
                    .arg(options.mdnsHost)
                    .arg(options.mdnsName, files.filePath(QStringLiteral("services")));
    }
    if (!options.responderSpec.isEmpty())
        args << QStringLiteral("--responder")
             << write(QStringLiteral("responder.json"), options.responderSpec);
    // Returns before the script runs, so no LAN exists when a file is missing; QTemporaryDir
    // deletes the directory on return.
    if (!writeError.isEmpty()) {
        m_error = writeError;
        return false;
    }

    QProcess p;
    p.start(scriptPath(), args);
    // Once started, the script removes what it built if it fails, but we still call down() to be sure.
    m_up = true;
    // A time-out after 60 s, a crash or a non-zero exit code all count as failure.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_error = QStringLiteral("testlan up failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
        // kill() matters only after a time-out; a process that already exited is not affected.
        p.kill();
        p.waitForFinished(5000);
        down();
        return false;
    }
    // Only the STATE_DIR= line is used; mid(10) drops its ten-character prefix. Without such a
    // line m_stateDir keeps its earlier value.
    const auto lines = QString::fromLocal8Bit(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("STATE_DIR=")))
            m_stateDir = line.mid(10);
    }
    return true;
}

QList<qint64> TestLan::daemonPids() const
{
    QList<qint64> pids;
    // Each *.pid file holds one number. Files that cannot be read, do not parse or hold a value of
    // zero or less are skipped.
    const QStringList files = QDir(m_stateDir).entryList({QStringLiteral("*.pid")}, QDir::Files);
    for (const QString &name : files) {
        QFile file(QDir(m_stateDir).filePath(name));
        bool ok = false;
        const qint64 pid = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong(&ok) : 0;
        if (ok && pid > 0)
            pids << pid;
    }
    return pids;
}

bool TestLan::change(const QStringList &arguments)
{
    QProcess p;
    // The LAN's name is put after the command word: addHost(5) runs "testlan host <name> add 5".
    p.start(scriptPath(), QStringList{arguments.first(), m_name} + arguments.mid(1));
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_error = QStringLiteral("testlan %1 failed: ").arg(arguments.join(QLatin1Char(' '))) +
                  QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    return true;
}

bool TestLan::addHost(int n)
{
    return change({QStringLiteral("host"), QStringLiteral("add"), QString::number(n)});
}

bool TestLan::removeHost(int n)
{
    return change({QStringLiteral("host"), QStringLiteral("remove"), QString::number(n)});
}

bool TestLan::setHostMac(int n, const QString &mac)
{
    return change({QStringLiteral("host"), QStringLiteral("mac"), QString::number(n), mac});
}

bool TestLan::setRate(const QString &rate)
{
    return change({QStringLiteral("rate"), rate});
}

// m_up is cleared before the script runs, so teardown is tried only once per up(), even if it
// fails; the destructor then does nothing.
void TestLan::down()
{
    if (!m_up)
        return;
    m_up = false;
    QProcess p;
    p.start(scriptPath(), {QStringLiteral("down"), m_name});
    // A failure is only logged, because this also runs from the destructor, where nothing could
    // report it.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        qDebug() << "testlan down failed:" << p.readAllStandardError();
}

bool TestLan::firewall(const QString &netns, const QString &rules) const
{
    QProcess nft;
    // "nft -f -" reads the rules from standard input, so no rules file is needed.
    nft.start(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("exec"), netns,
                                     QStringLiteral("nft"), QStringLiteral("-f"), QStringLiteral("-")});
    if (!nft.waitForStarted(10000))
        return false;
    nft.write(rules.toUtf8());
    // Closing the write channel gives nft end-of-input; without it, nft would wait for more rules
    // until the time-out.
    nft.closeWriteChannel();
    if (!nft.waitForFinished(10000) || nft.exitStatus() != QProcess::NormalExit || nft.exitCode() != 0) {
        qDebug() << "nft failed:" << nft.readAllStandardError();
        return false;
    }
    return true;
}

NetnsScope::NetnsScope(const QString &netns)
{
    // The current namespace is opened first so the destructor can return to it. It is
    // /proc/thread-self because setns() moves only the calling thread.
    m_saved = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    // ip netns keeps named namespaces as files under /run/netns.
    const QByteArray path = QByteArrayLiteral("/run/netns/") + netns.toLocal8Bit();
    const int target = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    // The switch is tried only when both handles opened; otherwise m_ok stays false and the thread
    // stays where it was.
    if (m_saved >= 0 && target >= 0)
        m_ok = ::setns(target, CLONE_NEWNET) == 0;
    // The target handle is not needed once setns() has been called.
    if (target >= 0)
        ::close(target);
    if (!m_ok)
        qDebug() << "cannot enter network namespace" << netns;
}

NetnsScope::~NetnsScope()
{
    if (m_saved < 0)
        return;
    // Returns only if the switch took place. A failed return aborts the process, because the
    // thread would otherwise go on in the test LAN's namespace.
    if (m_ok && ::setns(m_saved, CLONE_NEWNET) != 0)
        qFatal("cannot return to the original network namespace");
    ::close(m_saved);
}

namespace {

// Whether this process has mounts of its own, apart from those of the process that started it: never
// bind anything over the machine's files.
bool inPrivateMounts()
{
    // Namespace links that point to the same namespace have the same inode, so different inode
    // numbers mean a separate mount namespace. Any failed stat() gives false.
    struct stat own = {};
    struct stat parent = {};
    const QByteArray parentMounts = "/proc/" + QByteArray::number(getppid()) + "/ns/mnt";
    return stat("/proc/self/ns/mnt", &own) == 0 && stat(parentMounts.constData(), &parent) == 0 &&
           own.st_ino != parent.st_ino;
}

} // namespace

PcNameFiles::PcNameFiles(const TestLan &lan)
{
    // Outside a private mount namespace nothing is mounted, and ok() stays false.
    if (!inPrivateMounts())
        return;
    // /etc/netns/<namespace>/ holds the files that ip netns exec puts in place of /etc's for that
    // namespace.
    for (const char *name : {"resolv.conf", "hosts"}) {
        const QByteArray source =
            QStringLiteral("/etc/netns/%1/%2").arg(lan.pcNamespace(), QLatin1String(name)).toLocal8Bit();
        const QByteArray target = QByteArray("/etc/") + name;
        // Stops at the first failure. If resolv.conf was bound and hosts was not, m_mounted holds
        // one entry: ok() is false and the destructor still unmounts it.
        if (mount(source.constData(), target.constData(), nullptr, MS_BIND, nullptr) != 0) {
            qDebug() << "cannot bind" << source << "over" << target << strerror(errno);
            return;
        }
        m_mounted << target;
    }
}

PcNameFiles::~PcNameFiles()
{
    // MNT_DETACH unmounts even while a file under the mount is still open.
    for (const QByteArray &target : std::as_const(m_mounted))
        umount2(target.constData(), MNT_DETACH);
}
