#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

// Result of one console command: its exit code and what it wrote to standard output.
struct CommandResult
{
    int exitCode = -1;
    QString stdOut;
};

// Runs console commands without blocking the UI thread. Injected so parsers and collectors can be
// tested with recorded outputs. A program that cannot be started yields exit code -1 and no output
// (an empty program name too); it never throws.
class CommandRunner
{
public:
    virtual ~CommandRunner() = default;
    virtual QCoro::Task<CommandResult> run(QString program, QStringList arguments) = 0;
};

// The real runner: starts the program directly (no shell in between) and waits for it, bounded in time.
// A program that is not on the PATH is looked for in the system folders too: tools such as `iw`
// live in /usr/sbin, which a normal user's PATH leaves out.
class ProcessCommandRunner : public CommandRunner
{
public:
    explicit ProcessCommandRunner(int timeoutMs = 15000,
                                  QStringList systemFolders = {QStringLiteral("/usr/sbin"),
                                                               QStringLiteral("/sbin")});
    QCoro::Task<CommandResult> run(QString program, QStringList arguments) override;

private:
    int m_timeoutMs;
    QStringList m_systemFolders;
};
