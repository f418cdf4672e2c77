#pragma once

#include "core/identity/device_identity.h"

#include <memory>

class HomeController;
class QDialog;
class QWidget;

// The dialog in which a person gives a device a name of their own: the name field (Return saves,
// Escape closes), "Remover nome" when it has one, and saving through the home controller's device
// identities. A name that cannot be stored is reported in the dialog, which stays open. Returns at
// once.
QDialog *showDeviceNameDialog(QWidget *context, std::shared_ptr<HomeController> controller,
                              const DeviceIdentity &identity);
