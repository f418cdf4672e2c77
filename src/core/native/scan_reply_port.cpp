#include "core/native/scan_reply_port.h"

#include "core/native/native_workers.h"

std::shared_ptr<ScanReplyPort> ScanReplyPort::open()
{
    // The last reference may be dropped on the worker's thread: the port is deleted on its own.
    // Should the program close first, the application, its parent, frees it.
    auto *port = new ScanReplyPort;
    port->setParent(NativeWorkers::messageParent());
    return std::shared_ptr<ScanReplyPort>(
        port, [](ScanReplyPort *p) { NativeWorkers::post(p, [p] { p->deleteLater(); }); });
}

void ScanReplyPort::sendProgress(double fraction)
{
    NativeWorkers::post(this, [this, fraction] {
        if (!m_closed)
            emit progress(fraction);
    });
}

void ScanReplyPort::sendResult(const QString &text)
{
    NativeWorkers::post(this, [this, text] {
        if (!m_closed)
            emit finished(true, text);
    });
}

void ScanReplyPort::sendFailure(const QString &error)
{
    NativeWorkers::post(this, [this, error] {
        if (!m_closed)
            emit finished(false, error);
    });
}

void ScanReplyPort::close()
{
    m_closed = true;
}
