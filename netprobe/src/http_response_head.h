#pragma once

#include <cstddef>
#include <cstdint>

namespace netprobe {

// Reads the head of an HTTP/1.x response (status line and header fields) as its bytes arrive, in
// pieces of any size, without allocating. Only what a transfer needs is kept: the status and the
// body's length. Interim 1xx heads are skipped. A head that breaks the message syntax, or grows past
// kMaxBytes, is malformed; nothing after it is read.
class HttpResponseHead
{
public:
    enum class State { Reading, Complete, Malformed };
    // Longer heads are refused: a speed-test server sends a few hundred bytes.
    static constexpr std::size_t kMaxBytes = 8192;
    static constexpr std::int64_t kUnknownLength = -1;

    // Takes bytes that follow those fed before and returns how many of them belong to the head; the
    // rest, once the head is complete, are body. Takes nothing once complete or malformed.
    std::size_t feed(const char *data, std::size_t length);

    State state() const { return m_state; }
    // The final status code (100..599) once complete.
    int status() const { return m_status; }
    bool successful() const { return m_state == State::Complete && m_status >= 200 && m_status <= 299; }
    // Body bytes announced once complete; kUnknownLength for a chunked body or one that ends with the
    // connection.
    std::int64_t contentLength() const;

private:
    bool endLine();
    bool readStatusLine();
    bool readField();
    void fail() { m_state = State::Malformed; }

    State m_state = State::Reading;
    char m_line[kMaxBytes];
    std::size_t m_lineLength = 0;
    std::size_t m_total = 0;
    bool m_afterCr = false;
    bool m_statusRead = false;
    int m_status = 0;
    std::int64_t m_contentLength = kUnknownLength;
    bool m_transferEncoding = false;
};

} // namespace netprobe
