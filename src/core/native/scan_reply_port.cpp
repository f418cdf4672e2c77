#include "core/native/scan_reply_port.h"

std::shared_ptr<ScanReplyPort> ScanReplyPort::open()
{
    // deleteLater: the last reference may be dropped on the worker's thread.
    return std::shared_ptr<ScanReplyPort>(new ScanReplyPort,
                                          [](ScanReplyPort *port) { port->deleteLater(); });
}

void ScanReplyPort::sendProgress(double fraction)
{
    QMetaObject::invokeMethod(
        this,
        [this, fraction] {
            if (!m_closed)
                emit progress(fraction);
        },
        Qt::QueuedConnection);
}

void ScanReplyPort::sendResult(const QString &text)
{
    QMetaObject::invokeMethod(
        this,
        [this, text] {
            if (!m_closed)
                emit finished(true, text);
        },
        Qt::QueuedConnection);
}

void ScanReplyPort::sendFailure(const QString &error)
{
    QMetaObject::invokeMethod(
        this,
        [this, error] {
            if (!m_closed)
                emit finished(false, error);
        },
        Qt::QueuedConnection);
}

void ScanReplyPort::close()
{
    m_closed = true;
}
