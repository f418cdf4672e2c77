#pragma once

#include <QObject>
#include <QString>

#include <memory>

// The sweep worker's only way back to the thread that opened the port: zero or more progress
// fractions, then exactly one result text or one failure, delivered there in the order sent.
// Shared between that thread and the worker, so neither can outlive the other's last message.
class ScanReplyPort : public QObject
{
    Q_OBJECT

public:
    // Opens a port owned by the calling thread; the last owner to let go deletes it there.
    static std::shared_ptr<ScanReplyPort> open();

    // Any thread.
    void sendProgress(double fraction);
    void sendResult(const QString &text);
    void sendFailure(const QString &error);

    // Nothing more is delivered after this.
    void close();

signals:
    void progress(double fraction);
    // ok: `text` is the sweep's result text; otherwise it is the failure's text.
    void finished(bool ok, const QString &text);

private:
    ScanReplyPort() = default;

    bool m_closed = false; // touched on the owning thread only
};
