#pragma once

#include <QString>

#include <cstdio>

// One line of progress on standard error, rewritten in place, only when standard error is a terminal:
// a script or a log file gets the results alone.
class CliProgress
{
public:
    explicit CliProgress(std::FILE *stream);
    ~CliProgress();
    CliProgress(const CliProgress &) = delete;
    CliProgress &operator=(const CliProgress &) = delete;

    bool shown() const { return m_terminal; }
    // Replaces the line; unchanged text is not written again.
    void show(const QString &text);
    // Removes the line, so that what follows starts on a clean one.
    void clear();

private:
    std::FILE *m_stream;
    bool m_terminal;
    QString m_last;
};
