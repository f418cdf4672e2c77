#pragma once

#include "core/identity/name_source.h"

#include <QList>
#include <QTimer>

class QHostInfo;

// The name of each device's address as the system's resolver gives it (its hosts file, then its DNS
// servers): one reverse look-up per device, all at once.
class ReverseDnsSource : public NameSource
{
    Q_OBJECT

public:
    explicit ReverseDnsSource(QObject *parent = nullptr);
    ~ReverseDnsSource() override;

    void start(const LookupRequest &request) override;
    void stop() override;

    // The name in a reverse look-up's result: cleaned, without the final dot; empty when the resolver
    // knew none (it then gives back the address itself).
    static QString nameFrom(const QString &hostName, const QHostAddress &address);

private:
    void answered(const QHostInfo &info);
    void finish();

    QTimer m_window;
    QList<int> m_pending; // look-up ids
};
