#include "wine_session.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Debian installs the 64-bit loader outside PATH unless the wine wrapper package is there too.
const QStringList kWineFolders{QStringLiteral("/usr/lib/wine"), QStringLiteral("/usr/lib64/wine")};

QString findWine()
{
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("wine64"));
    return onPath.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("wine64"), kWineFolders) : onPath;
}

} // namespace

QString WineSession::Output::value(const QString &key) const
{
    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
        if (entries[i].first == key)
            return entries[i].second;
    }
    return {};
}

QStringList WineSession::Output::values(const QString &key) const
{
    QStringList found;
    for (const auto &[k, v] : entries) {
        if (k == key)
            found << v;
    }
    return found;
}

WineSession::WineSession(const QString &netns, const QString &program)
    : m_netns(netns), m_program(program), m_wine(findWine())
{
    // The server that belongs to this loader, so that the one stopped is the one started.
    m_server =
        QStandardPaths::findExecutable(QStringLiteral("wineserver"), {QFileInfo(m_wine).absolutePath()});
    if (m_server.isEmpty())
        m_server = QStandardPaths::findExecutable(QStringLiteral("wineserver"));
    m_environment = QProcessEnvironment::systemEnvironment();
    m_environment.insert(QStringLiteral("WINEPREFIX"), m_prefix.filePath(QStringLiteral("prefix")));
    m_environment.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    // No .NET or HTML engine is needed (nor installed): the first start must not ask for them.
    m_environment.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("mscoree,mshtml="));
    // A console program: no display, whatever the calling session has.
    m_environment.remove(QStringLiteral("DISPLAY"));
    m_environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
}

WineSession::~WineSession()
{
    stopServer();
}

QString WineSession::unavailableReason()
{
    if (findWine().isEmpty())
        return QStringLiteral("wine64 is not installed (scripts/install-deps installs it)");
    return {};
}

QStringList WineSession::inNamespace(const QString &command, const QStringList &arguments) const
{
    return QStringList{QStringLiteral("netns"), QStringLiteral("exec"), m_netns, command} + arguments;
}

bool WineSession::runTool(const QString &tool, const QStringList &arguments, int timeoutMs, QString *output)
{
    QProcess process;
    process.setProcessEnvironment(m_environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("ip"), inNamespace(tool, arguments));
    const bool finished = process.waitForFinished(timeoutMs);
    if (!finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool WineSession::boot(int timeoutMs)
{
    if (!m_prefix.isValid() || m_wine.isEmpty() || m_server.isEmpty()) {
        m_error = QStringLiteral("no temporary folder, wine64 or wineserver");
        return false;
    }
    m_booted = true;
    // A server that stays up until stopServer(): by default it exits a few seconds after its last
    // program, and a program that connects just as it goes fails with "wine client error".
    {
        QProcess server;
        server.setProcessEnvironment(m_environment);
        server.setStandardOutputFile(QProcess::nullDevice());
        server.setStandardErrorFile(QProcess::nullDevice());
        server.start(QStringLiteral("ip"), inNamespace(m_server, {QStringLiteral("-p")}));
        if (!server.waitForFinished(timeoutMs)) {
            server.kill();
            server.waitForFinished(5000);
        }
    }
    QString output;
    if (!runTool(m_wine, {QStringLiteral("wineboot"), QStringLiteral("--init")}, timeoutMs, &output)) {
        m_error = QStringLiteral("wineboot did not finish within %1 s: %2").arg(timeoutMs / 1000).arg(output);
        return false;
    }
    return true;
}

std::unique_ptr<QProcess> WineSession::start(const QStringList &arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(m_environment);
    process->start(QStringLiteral("ip"), inNamespace(m_wine, QStringList{m_program} + arguments));
    return process;
}

WineSession::Output WineSession::finish(QProcess &process, int timeoutMs)
{
    Output out;
    out.finished = process.waitForFinished(timeoutMs);
    if (!out.finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    out.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    const QString text = QString::fromLocal8Bit(process.readAllStandardOutput());
    out.text = text + QString::fromLocal8Bit(process.readAllStandardError());
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString key = line.left(equals);
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QLatin1String("progress")) {
            QList<double> numbers;
            for (const QString &n : value.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                numbers << n.toDouble();
            out.progress << numbers;
        } else {
            out.entries.append({key, value});
        }
    }
    return out;
}

WineSession::Output WineSession::run(const QStringList &arguments, int timeoutMs)
{
    std::unique_ptr<QProcess> process = start(arguments);
    Output out = finish(*process, timeoutMs);
    // Now and then Wine's own server drops a starting program's connection ("wine client error",
    // before the program's first line): the call never reached the library, so it runs again once.
    if (!out.ok() && out.entries.isEmpty() && out.text.contains(QLatin1String("wine client error"))) {
        qInfo("Wine's server dropped the program before it ran; running it again");
        process = start(arguments);
        out = finish(*process, timeoutMs);
    }
    return out;
}

void WineSession::stopServer()
{
    if (!m_booted)
        return;
    // Ends every program of the prefix and the server itself; it would otherwise linger a few seconds.
    runTool(m_server, {QStringLiteral("-k")}, 10000, nullptr);
    runTool(m_server, {QStringLiteral("-w")}, 10000, nullptr);
    m_booted = false;
}
