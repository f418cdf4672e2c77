/*
 * Decodes the body with the charset parameter of Content-Type, falling back to UTF-8.
 */
#include "api/http_response.h"

#include <QList>
#include <QStringDecoder>

QString HttpResponse::text() const
{
    // Content-Type: application/json; charset=iso-8859-1
    for (const QByteArray &param : contentType.split(';')) {
        const QByteArray p = param.trimmed();
        if (!p.toLower().startsWith("charset="))
            continue;
        QByteArray name = p.mid(8).trimmed();
        // A quoted name loses its quotes: charset="utf-8" gives utf-8.
        if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"'))
            name = name.mid(1, name.size() - 2);
        QStringDecoder decoder(name.constData());
        if (decoder.isValid())
            return decoder.decode(body);
        // An unknown charset ends the search and the body is read as UTF-8; later charset
        // parameters are not tried.
        break;
    }
    return QString::fromUtf8(body);
}
