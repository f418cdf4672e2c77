#include "core/platform/command_runner.h"

#include <QCoroProcess>
#include <QProcess>
#include <QStandardPaths>

ProcessCommandRunner::ProcessCommandRunner(int timeoutMs, QStringList systemFolders)
    : m_timeoutMs(timeoutMs), m_systemFolders(std::move(systemFolders))
{
}

QCoro::Task<CommandResult> ProcessCommandRunner::run(QString program, QStringList arguments)
{
    CommandResult result;
    // A missing program would otherwise only be noticed when the start time-out runs out.
    QString path = program.isEmpty() ? QString() : QStandardPaths::findExecutable(program);
    if (path.isEmpty() && !program.isEmpty() && !program.contains(QLatin1Char('/')))
        path = QStandardPaths::findExecutable(program, m_systemFolders);
    if (path.isEmpty())
        co_return result;

    QProcess process;
    process.setProgram(path);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    auto coProcess = qCoro(process);
    if (!co_await coProcess.start(QIODevice::ReadOnly, std::chrono::milliseconds(m_timeoutMs)))
        co_return result;
    // A quick command may already have ended by now; waiting on it then would report failure.
    if (process.state() != QProcess::NotRunning)
        co_await coProcess.waitForFinished(std::chrono::milliseconds(m_timeoutMs));
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(1000);
        co_return result;
    }
    result.stdOut = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    co_return result;
}
