/*
 * Wraps one request for the back-end's device list in notifications before and after, and logs any
 * standard exception instead of passing it on.
 */
#include "controllers/devices_controller.h"

#include "services/backend_service.h"

#include <QDebug>
#include <QPointer>

#include <exception>

DevicesController::DevicesController(DevicesApi api, QObject *parent)
    : ObservableController(parent), m_api(std::move(api))
{
}

DevicesController::DevicesController(QObject *parent)
    : DevicesController(DevicesApi(ApiClient(std::make_shared<BackendService>())), parent)
{
}

QCoro::Task<> DevicesController::fetchDevices()
{
    QPointer<DevicesController> self(this);
    notify();
    try {
        co_await m_api.fetchDevices();
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Error fetching devices: ") + QString::fromUtf8(e.what());
    }
    // The controller may be destroyed while the request waits, so the guard keeps the second
    // notification from reaching a deleted object.
    if (self)
        emit self->changed();
}
