// The library's reader of HTTP response heads: well-formed heads in the shapes servers send, and the
// malformed or oversized ones it must refuse, fed whole and in small pieces alike.
#include "http_response_head.h"

#include <QtTest>

using netprobe::HttpResponseHead;
// Registering State as a metatype lets it serve as a QTest data column and be read back by QFETCH
// in reads.
Q_DECLARE_METATYPE(HttpResponseHead::State)

namespace {

// Holds what one run of feed leaves behind: the reader's final state, status and length, plus how
// many input bytes it took.
struct Fed
{
    HttpResponseHead::State state;
    int status;
    qint64 length;
    qsizetype headBytes; // of the input, the ones the reader took
};

// Splits input into pieces of piece bytes, with only the last piece shorter. For example, 10 bytes
// with piece 7 make calls of 7 and then 3 bytes. piece must be positive, since zero would never
// advance the loop. Empty input makes no call at all, so taken stays 0.
Fed feed(const QByteArray &input, qsizetype piece)
{
    HttpResponseHead head;
    qsizetype taken = 0;
    for (qsizetype at = 0; at < input.size(); at += piece) {
        const qsizetype n = qMin(piece, input.size() - at);
        // feed returns how many bytes of the piece it took. The sum therefore stops where the head
        // ends, and body bytes fed after that are not counted.
        taken += qsizetype(head.feed(input.constData() + at, std::size_t(n)));
    }
    return {head.state(), head.status(), head.contentLength(), taken};
}

const QByteArray kOk = "HTTP/1.1 200 OK\r\n";

} // namespace

class TstHttpResponseHead : public QObject
{
    Q_OBJECT

private slots:
    void reads_data()
    {
        using S = HttpResponseHead::State;
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<S>("state");
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<qsizetype>("headBytes"); // -1: all of the input

        const QByteArray nginx = "HTTP/1.1 200 OK\r\nServer: nginx\r\nContent-Type: application/zip\r\n"
                                 "Content-Length: 1073741824\r\nConnection: close\r\n\r\n";
        // headBytes is nginx.size(), so the four body bytes after the blank line must stay
        // untaken.
        QTest::newRow("nginx, body follows")
            << nginx + "PK\x03\x04" << S::Complete << 200 << qint64(1073741824) << nginx.size();
        QTest::newRow("no length") << kOk + "Server: x\r\n\r\n"
                                   << S::Complete << 200 << qint64(-1) << qsizetype(-1);
        // Length -1 here means the reader ignores the Content-Length of 10 once chunked transfer
        // encoding is present.
        QTest::newRow("chunked wins over a length")
            << kOk + "Content-Length: 10\r\nTransfer-Encoding: chunked\r\n\r\n"
            << S::Complete << 200 << qint64(-1) << qsizetype(-1);
        QTest::newRow("any case, spaces around the value")
            << QByteArray("HTTP/1.0 206 Partial Content\r\ncontent-LENGTH: \t 42 \t\r\n\r\n") << S::Complete
            << 206 << qint64(42) << qsizetype(-1);
        QTest::newRow("bare line feeds") << QByteArray("HTTP/1.1 200 OK\nContent-Length: 5\n\n")
                                         << S::Complete << 200 << qint64(5) << qsizetype(-1);
        QTest::newRow("no reason phrase")
            << QByteArray("HTTP/1.1 503\r\n\r\n") << S::Complete << 503 << qint64(-1) << qsizetype(-1);
        QTest::newRow("interim 100 skipped")
            << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\n")
            << S::Complete << 404 << qint64(3) << qsizetype(-1);
        // A 204 reports length 0, which differs from -1, the value used when no length is given.
        QTest::newRow("204 has no body") << QByteArray("HTTP/1.1 204 No Content\r\n\r\n") << S::Complete
                                         << 204 << qint64(0) << qsizetype(-1);
        QTest::newRow("the same length twice") << kOk + "Content-Length: 7\r\nContent-Length: 7\r\n\r\n"
                                               << S::Complete << 200 << qint64(7) << qsizetype(-1);
        QTest::newRow("reason with UTF-8") << QByteArray("HTTP/1.1 200 Tudo certo, \xc3\xb3timo\r\n\r\n")
                                           << S::Complete << 200 << qint64(-1) << qsizetype(-1);
        // Status is already 200 while the state is still Reading, because the status line counts
        // before the head is complete.
        QTest::newRow("not yet complete")
            << kOk + "Content-Le" << S::Reading << 200 << qint64(-1) << qsizetype(-1);
        // Status is 0 before any status line has arrived, unlike the -1 expected for malformed
        // heads.
        QTest::newRow("nothing yet") << QByteArray() << S::Reading << 0 << qint64(-1) << qsizetype(0);

        const auto malformed = [](const char *name, const QByteArray &input) {
            // The -2 is never compared, because reads skips the byte count for Malformed rows.
            QTest::newRow(name) << input << S::Malformed << -1 << qint64(-1) << qsizetype(-2);
        };
        malformed("not HTTP", "<html><body>busy</body></html>\r\n\r\n");
        malformed("empty line first", "\r\n" + kOk + "\r\n");
        malformed("HTTP/2", "HTTP/2 200\r\n\r\n");
        malformed("two-digit status", "HTTP/1.1 20 OK\r\n\r\n");
        malformed("status 600", "HTTP/1.1 600 Odd\r\n\r\n");
        malformed("status 099", "HTTP/1.1 099 Odd\r\n\r\n");
        malformed("status run into the reason", "HTTP/1.1 200OK\r\n\r\n");
        malformed("two different lengths", kOk + "Content-Length: 5\r\nContent-Length: 6\r\n\r\n");
        malformed("length with a letter", kOk + "Content-Length: 5x\r\n\r\n");
        malformed("negative length", kOk + "Content-Length: -1\r\n\r\n");
        malformed("empty length", kOk + "Content-Length:\r\n\r\n");
        malformed("length list", kOk + "Content-Length: 5, 5\r\n\r\n");
        malformed("length past 64 bits", kOk + "Content-Length: 99999999999999999999\r\n\r\n");
        malformed("folded line", kOk + "X-Note: a\r\n b\r\n\r\n");
        malformed("space before the colon", kOk + "Content-Length : 5\r\n\r\n");
        malformed("no colon", kOk + "Content-Length 5\r\n\r\n");
        malformed("carriage return alone", kOk + "X: a\rb\r\n\r\n");
        malformed("NUL in a value", kOk + QByteArray("X: a\0b\r\n\r\n", 10));
        malformed("NUL in a name", kOk + QByteArray("X\0Y: a\r\n\r\n", 10));
        malformed("one byte past the limit", kOk + "X: " + QByteArray(8192, 'a'));
    }

    void reads()
    {
        QFETCH(QByteArray, input);
        QFETCH(HttpResponseHead::State, state);
        QFETCH(qsizetype, headBytes);
        if (headBytes == -1)
            headBytes = input.size();
        // Each row is fed three ways: whole, byte by byte, and in pieces of 7 that split line ends
        // and tokens at varying places. qMax keeps the whole-input piece at 1 for empty input.
        for (const qsizetype piece : {qMax<qsizetype>(input.size(), 1), qsizetype(1), qsizetype(7)}) {
            const Fed fed = feed(input, piece);
            QCOMPARE(fed.state, state);
            // For malformed input only the state has to agree across all three feedings.
            if (state == HttpResponseHead::State::Malformed)
                continue; // where it stopped reading is of no use
            QTEST(fed.status, "status");
            QTEST(fed.length, "length");
            QCOMPARE(fed.headBytes, headBytes);
        }
    }

    void longestHeadAccepted()
    {
        // Exactly the limit, blank line included.
        const QByteArray end = "\r\n\r\n";
        const QByteArray prefix = kOk + "X: ";
        // The filler is kMaxBytes less the 20 bytes of status line and "X: ", and less the 4 bytes
        // of the end, so the whole head lands exactly on the limit.
        const QByteArray input =
            prefix + QByteArray(qsizetype(HttpResponseHead::kMaxBytes) - prefix.size() - end.size(), 'a') +
            end;
        QCOMPARE(input.size(), qsizetype(HttpResponseHead::kMaxBytes));
        QCOMPARE(feed(input, 1).state, HttpResponseHead::State::Complete);
        // A trailing CRLF after a full-size head, fed in one piece, must be left untaken: the
        // reader stops exactly at the blank line.
        QCOMPARE(feed(input + "\r\n", input.size() + 2).headBytes, input.size());
        // Inserting one more 'a' after the prefix makes the head kMaxBytes + 1 bytes long, which
        // must be refused even when fed in 4096-byte pieces.
        QCOMPARE(feed(prefix + "a" + input.mid(prefix.size()), 4096).state,
                 HttpResponseHead::State::Malformed);
    }
};

// QTEST_GUILESS_MAIN supplies main with a QCoreApplication. The moc include is needed because the
// Q_OBJECT class lives in this .cpp file.
QTEST_GUILESS_MAIN(TstHttpResponseHead)
#include "tst_http_response_head.moc"
