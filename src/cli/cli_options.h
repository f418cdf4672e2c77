#pragma once

#include "cli/cli_table.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

// The command line of lanorix-cli: one command, at most one output format, or help or the version.
struct CliOptions
{
    enum class Command { Scan, SpeedTest, SpeedHistory, ScanHistory, Devices, Help, Version, Invalid };

    Command command = Command::Invalid;
    CliFormat format = CliFormat::Table;
    // Why the line is wrong (Invalid): a translation key and its parameters.
    QString errorKey;
    QVariantMap errorParams;
};

// Reads the arguments after the program's name. Options may come before or after the command;
// --help or --version anywhere wins over everything else, a wrong line included.
CliOptions parseCliOptions(const QStringList &arguments);
