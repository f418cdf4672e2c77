/*
 * Builds the M-SEARCH request and parses one search answer. read checks the status line and then
 * walks the header lines up to the first blank line. It keeps LOCATION, ST and SERVER and ignores
 * every other header.
 */
#include "core/identity/ssdp_reader.h"

#include "core/identity/name_text.h"

#include <QList>

namespace {

constexpr qsizetype maxAnswerSize = 4096;
constexpr int maxHeaders = 64;
constexpr qsizetype maxLocationLength = 512;

} // namespace

namespace SsdpReader {

QByteArray searchRequest(int maxWaitSeconds)
{
    return QByteArrayLiteral("M-SEARCH * HTTP/1.1\r\n"
                             "HOST: 239.255.255.250:1900\r\n"
                             "MAN: \"ssdp:discover\"\r\n"
                             "MX: ") +
           QByteArray::number(maxWaitSeconds) +
           QByteArrayLiteral("\r\n"
                             "ST: ssdp:all\r\n"
                             "\r\n");
}

std::optional<Answer> read(QByteArrayView bytes)
{
    if (bytes.size() > maxAnswerSize)
        return std::nullopt;
    // Splitting on '\n' leaves a '\r' at the end of each line; trimmed() removes it.
    const QList<QByteArray> lines = bytes.toByteArray().split('\n');
    if (lines.isEmpty())
        return std::nullopt;
    // "HTTP/1.1 200 OK" splits into "HTTP/1.1", "200" and "OK"; only the first two parts are
    // checked.
    const QList<QByteArray> status = lines.first().trimmed().split(' ');
    if (status.size() < 2 || !status[0].startsWith("HTTP/1.") || status[1] != "200")
        return std::nullopt;
    Answer answer;
    int headers = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty())
            break;
        // More than 64 header lines refuses the whole answer, not just the extra lines.
        if (++headers > maxHeaders)
            return std::nullopt;
        const qsizetype colon = line.indexOf(':');
        // This skips lines with no colon (-1) and lines with an empty key (0).
        if (colon <= 0)
            continue;
        // Keys are compared in upper case, so "Location" and "location" both match. A repeated key
        // overwrites the earlier value.
        const QByteArray key = line.left(colon).trimmed().toUpper();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (key == "LOCATION") {
            if (value.size() > maxLocationLength)
                continue;
            // A LOCATION that is not a valid http URL with a host and no user info leaves any
            // earlier accepted location in place.
            const QUrl url(QString::fromLatin1(value), QUrl::StrictMode);
            if (url.isValid() && url.scheme() == QLatin1String("http") && !url.host().isEmpty() &&
                url.userInfo().isEmpty())
                answer.location = url;
        } else if (key == "ST") {
            answer.searchTarget = NameText::cleanUtf8(value, 128);
        } else if (key == "SERVER") {
            answer.server = NameText::cleanUtf8(value, 128);
        }
    }
    // An answer with none of the three headers is still returned, with empty fields.
    return answer;
}

} // namespace SsdpReader
