#pragma once

#include "api/devices_api.h"

#include "core/utils/observable_controller.h"
#include <QCoro/QCoroTask>

// Asks the optional local back-end for its devices once at start-up. It keeps neither the list
// nor the error: an absent or failing back-end must never stop the program.
class DevicesController : public ObservableController
{
    Q_OBJECT

public:
    explicit DevicesController(DevicesApi api, QObject *parent = nullptr);
    // Talks to the back-end at the endpoint of the build settings.
    explicit DevicesController(QObject *parent = nullptr);

    // Notifies, asks, notifies again. Never fails.
    QCoro::Task<> fetchDevices();

private:
    DevicesApi m_api;
};
