/*
 * Runs the command-line program as a child process in an environment confined to a test home
 * directory, and collects its exit code and output.
 */
#include "cli_process.h"

#include <QProcess>

QProcessEnvironment cliEnvironment(const QString &home, const QString &language)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("LC_ALL"), language);
    // LANGUAGE takes the part before the dot: "en_US.UTF-8" gives "en_US".
    env.insert(QStringLiteral("LANGUAGE"), language.section(QLatin1Char('.'), 0, 0));
    // Both bus addresses name a socket path that does not exist, so no bus can be reached.
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

CliRun runCli(const QStringList &command, const QProcessEnvironment &environment)
{
    QProcess p;
    p.setProcessEnvironment(environment);
    p.start(command.first(), command.mid(1));
    CliRun r;
    // On timeout the process is killed and waited for briefly; err gets a marker and exitCode
    // stays -1.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(5000);
        r.err = QStringLiteral("<did not finish>");
        return r;
    }
    // A crash gives -1, whatever code the process reported.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}
