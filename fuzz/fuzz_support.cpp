/*
 * Helpers every fuzz target shares: turning the raw input into UTF-8 text or a head and a body,
 * ending the run on a broken promise, and the shape checks for hardware addresses, IPv4 text and
 * one-line values.
 */
#include "fuzz_support.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

// Readers log their failures; at millions of inputs per run that output would only slow it down.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}

namespace Fuzz {

QString text(const std::uint8_t *data, std::size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

HeadAndBody headAndBody(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    // Without a line feed, the whole input is the head and the body is empty; with one, the feed
    // belongs to neither part, so "200 x\nbody" gives head "200 x" and body "body".
    const qsizetype end = input.indexOf('\n');
    if (end < 0)
        return {input, QByteArray()};
    return {input.left(end), input.mid(end + 1)};
}

void check(bool condition, const char *promise)
{
    if (condition)
        return;
    std::fprintf(stderr, "broken promise: %s\n", promise);
    // Aborting, rather than throwing or returning, makes the fuzzer treat the input as a crash and
    // keep it.
    std::abort();
}

bool isNormalizedMac(const QString &text)
{
    static const QRegularExpression mac(QStringLiteral("^[0-9a-f]{2}(:[0-9a-f]{2}){5}$"));
    return mac.match(text).hasMatch();
}

bool isIpv4(const QString &text)
{
    QHostAddress address;
    // The round trip through toString keeps only text spelled exactly as Qt writes the address
    // back, so any other spelling that Qt still parses fails.
    return address.setAddress(text) && address.protocol() == QAbstractSocket::IPv4Protocol &&
           address.toString() == text;
}

bool isOneLineValue(const std::optional<QString> &value)
{
    // Comparing with trimmed() rules out leading or trailing whitespace, and the two contains
    // checks catch line breaks inside the value.
    return !value || (value->trimmed() == *value && !value->contains(QLatin1Char('\n')) &&
                      !value->contains(QLatin1Char('\r')));
}

} // namespace Fuzz
