#include "http_response_head.h"

#include <cstring>

namespace netprobe {

namespace {

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// A character of a field name (a token).
bool isTokenChar(unsigned char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           (c != 0 && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr);
}

// A character of a field value or a reason phrase: visible, space, tab, or beyond ASCII.
bool isTextChar(unsigned char c)
{
    return c == ' ' || c == '\t' || (c >= 0x21 && c != 0x7F);
}

bool isSpace(unsigned char c)
{
    return c == ' ' || c == '\t';
}

bool equalsIgnoringCase(const char *text, std::size_t length, const char *lowerCase)
{
    if (std::strlen(lowerCase) != length)
        return false;
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c) != static_cast<unsigned char>(lowerCase[i]))
            return false;
    }
    return true;
}

} // namespace

std::size_t HttpResponseHead::feed(const char *data, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        if (m_state != State::Reading)
            return i;
        if (++m_total > kMaxBytes) {
            fail();
            return i + 1;
        }
        const char c = data[i];
        if (m_afterCr) {
            m_afterCr = false;
            if (c != '\n') {
                fail();
                return i + 1;
            }
            endLine();
        } else if (c == '\r') {
            m_afterCr = true;
        } else if (c == '\n') {
            // A bare line feed ends a line too, as recipients may accept.
            endLine();
        } else {
            m_line[m_lineLength++] = c; // never more than kMaxBytes: the head's own limit
        }
    }
    return length;
}

std::int64_t HttpResponseHead::contentLength() const
{
    if (m_state != State::Complete)
        return kUnknownLength;
    if (m_status == 204 || m_status == 304)
        return 0;
    // A transfer coding decides the end of the body, whatever a length field says.
    return m_transferEncoding ? kUnknownLength : m_contentLength;
}

bool HttpResponseHead::endLine()
{
    bool ok = true;
    if (!m_statusRead) {
        ok = readStatusLine();
    } else if (m_lineLength == 0) {
        if (m_status < 200 && m_status != 101) {
            // An interim response: the final one follows.
            m_statusRead = false;
            m_contentLength = kUnknownLength;
            m_transferEncoding = false;
        } else {
            m_state = State::Complete;
        }
    } else {
        ok = readField();
    }
    m_lineLength = 0;
    if (!ok)
        fail();
    return ok;
}

bool HttpResponseHead::readStatusLine()
{
    // HTTP/1.D SP DDD [SP reason]
    const auto *l = reinterpret_cast<const unsigned char *>(m_line);
    const std::size_t n = m_lineLength;
    if (n < 12 || std::memcmp(l, "HTTP/1.", 7) != 0 || !isDigit(l[7]) || l[8] != ' ')
        return false;
    if (l[9] < '1' || l[9] > '5' || !isDigit(l[10]) || !isDigit(l[11]))
        return false;
    if (n > 12) {
        if (l[12] != ' ')
            return false;
        for (std::size_t i = 13; i < n; ++i) {
            if (!isTextChar(l[i]))
                return false;
        }
    }
    m_status = (l[9] - '0') * 100 + (l[10] - '0') * 10 + (l[11] - '0');
    m_statusRead = true;
    return true;
}

bool HttpResponseHead::readField()
{
    const auto *l = reinterpret_cast<const unsigned char *>(m_line);
    const std::size_t n = m_lineLength;
    std::size_t colon = 0;
    while (colon < n && isTokenChar(l[colon]))
        ++colon;
    // Also refuses a folded line (one that starts with a space) and a space before the colon.
    if (colon == 0 || colon == n || l[colon] != ':')
        return false;
    std::size_t begin = colon + 1;
    std::size_t end = n;
    while (begin < end && isSpace(l[begin]))
        ++begin;
    while (end > begin && isSpace(l[end - 1]))
        --end;
    for (std::size_t i = begin; i < end; ++i) {
        if (!isTextChar(l[i]))
            return false;
    }

    if (equalsIgnoringCase(m_line, colon, "transfer-encoding")) {
        m_transferEncoding = true;
    } else if (equalsIgnoringCase(m_line, colon, "content-length")) {
        if (begin == end)
            return false;
        std::int64_t value = 0;
        for (std::size_t i = begin; i < end; ++i) {
            if (!isDigit(l[i]) || value > (INT64_MAX - 9) / 10)
                return false;
            value = value * 10 + (l[i] - '0');
        }
        // Two different lengths: no one can tell where the body ends.
        if (m_contentLength != kUnknownLength && m_contentLength != value)
            return false;
        m_contentLength = value;
    }
    return true;
}

} // namespace netprobe
