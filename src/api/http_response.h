#pragma once

#include <QByteArray>
#include <QString>

// A finished HTTP exchange as the clients see it: status, declared content type and raw body.
struct HttpResponse
{
    int statusCode = 0;
    QByteArray contentType;
    QByteArray body;

    // The body as text in the character set the response declares (UTF-8 when it declares none
    // or one we do not know, as JSON is UTF-8 by default).
    QString text() const;
};
