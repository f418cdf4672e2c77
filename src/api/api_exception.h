#pragma once

#include "api/http_response.h"

#include <QString>

#include <exception>
#include <optional>
#include <string>

// An answer of the back-end service that is not the expected list.
class ApiException : public std::exception
{
public:
    ApiException(int statusCode, std::optional<QString> message);

    // For an error status: the message is the body's "detail" when it is a non-empty string.
    static ApiException fromResponse(const HttpResponse &response);
    // For a success status whose body is not a JSON array.
    static ApiException unexpectedBody(int statusCode);

    int statusCode() const { return m_statusCode; }
    const std::optional<QString> &message() const { return m_message; }
    QString toString() const;
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    int m_statusCode;
    std::optional<QString> m_message;
    std::string m_what;
};

// The back-end service lacks the rights it needs to scan the network (it answered 403).
class BackendPermissionException : public std::exception
{
public:
    BackendPermissionException();

    static QString defaultMessage();
    const QString &message() const { return m_message; }
    QString toString() const { return m_message; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    std::string m_what;
};

// The request never got an answer (refused, reset, timed out) or the body was not JSON.
class TransportException : public std::exception
{
public:
    explicit TransportException(const QString &message);
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    std::string m_what;
};
