/*
 * Holds only a disposed flag, which dispose sets and isDisposed reads.
 */
#include "services/mobile_speed_test_service.h"

MobileSpeedTestService::MobileSpeedTestService(QObject *parent) : QObject(parent) {}

void MobileSpeedTestService::dispose()
{
    m_disposed = true;
}
