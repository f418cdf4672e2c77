#pragma once

#include "core/identity/device_identity.h"
#include "shared/styles/app_icons.h"

class QLabel;

// The picture of each kind of device, wherever a device is shown (the home screen's cards, the list
// of every device).
namespace DevicePicture {

AppIcon iconOf(DeviceKind kind);
// Shows the kind's picture in `label`, `size` pixels square in the theme's text colour, named for
// screen readers after the kind. A picture, not a glyph of the icon font: screen readers must not
// read a private character.
void show(QLabel &label, DeviceKind kind, int size);

} // namespace DevicePicture
