#include "core/platform/command_runner.h"

#include <QCoroProcess>
#include <QProcess>
#include <QStandardPaths>

ProcessCommandRunner::ProcessCommandRunner(int timeoutMs) : m_timeoutMs(timeoutMs) {}

QCoro::Task<CommandResult> ProcessCommandRunner::run(QString program, QStringList arguments)
{
    CommandResult result;
    // A missing program would otherwise only be noticed when the start time-out runs out.
    if (program.isEmpty() || QStandardPaths::findExecutable(program).isEmpty())
        co_return result;

    QProcess process;
    process.setProgram(program);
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
