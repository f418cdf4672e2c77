#pragma once

#include "core/models/speed_status.h"

#include <QObject>

// The speed-test service of the handheld platforms. The desktop program keeps one for the home
// controller's lifetime but never runs a test with it: it only has its own status stream, which
// dispose closes.
class MobileSpeedTestService : public QObject
{
    Q_OBJECT

public:
    explicit MobileSpeedTestService(QObject *parent = nullptr);

    void dispose();
    bool isDisposed() const { return m_disposed; }

signals:
    void speedUpdates(const SpeedStatus &status);

private:
    bool m_disposed = false;
};
