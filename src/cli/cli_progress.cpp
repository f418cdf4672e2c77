#include "cli/cli_progress.h"

#include <unistd.h>

CliProgress::CliProgress(std::FILE *stream) : m_stream(stream), m_terminal(::isatty(::fileno(stream)) == 1) {}

CliProgress::~CliProgress()
{
    clear();
}

void CliProgress::show(const QString &text)
{
    if (!m_terminal || text == m_last)
        return;
    m_last = text;
    // Carriage return, the text, then erase what a longer earlier text left to its right.
    std::fputs((QStringLiteral("\r") + text + QStringLiteral("\x1b[K")).toUtf8().constData(), m_stream);
    std::fflush(m_stream);
}

void CliProgress::clear()
{
    if (!m_terminal || m_last.isEmpty())
        return;
    m_last.clear();
    std::fputs("\r\x1b[K", m_stream);
    std::fflush(m_stream);
}
