#pragma once

#include <QString>

#include <functional>

class OwnerNames;
class QDialog;
class QWidget;

// The device a person is naming, as the screen that asks knows it.
struct DeviceNameRequest
{
    QString mac;       // the name is kept under it
    QString ip;        // shown in the empty field
    QString ownerName; // the name of the owner's it has now; empty when none
    QString suggested; // what the field starts with when it has none (its name on the network)
};

// The one dialog in which a person gives a device a name of their own, from the home screen's cards
// and from the Devices screen: the name field (Return saves, Escape closes), "Remover nome" when it
// has one, and saving through `names` (the device identities). A name that cannot be stored is
// reported in the dialog, which stays open. `saved` runs once the name is stored. Returns at once;
// `names` must outlive the dialog.
QDialog *showDeviceNameDialog(QWidget *context, OwnerNames &names, const DeviceNameRequest &request,
                              std::function<void()> saved = {});
