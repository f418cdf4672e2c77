#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// lanorix-cli as a test runs it: a process with an environment of the test's own, bounded in time.
struct CliRun
{
    int exitCode = -1; // -1: it crashed or did not end
    QString out;
    QString err;
};

// The environment of a person whose home is `home`: Documents and settings there, the system's language
// `language` (e.g. "en_US.UTF-8"), no network manager, no display and no session bus, and so no
// credential store (as for a job that cron starts).
QProcessEnvironment cliEnvironment(const QString &home, const QString &language);

// Runs command[0] with the other words as its arguments, to its end; one that has not ended within a
// minute is killed and its err says so.
CliRun runCli(const QStringList &command, const QProcessEnvironment &environment);
