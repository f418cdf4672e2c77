#pragma once

#include "cli/cli_options.h"

#include <QCoro/QCoroTask>

#include <cstdio>

// Exit codes of lanorix-cli.
namespace CliExit {
inline constexpr int success = 0;
inline constexpr int failed = 1; // the measurement, or reading or writing the history, failed
inline constexpr int usage = 2;
} // namespace CliExit

// Runs one command line to its end: the language the person chose in the window (else the
// system's), then the command over the window's own database and services. Results go to `out`;
// messages and progress (only on a terminal) to `err`. Yields the exit code; never throws.
QCoro::Task<int> runCliCommand(CliOptions options, std::FILE *out, std::FILE *err);
