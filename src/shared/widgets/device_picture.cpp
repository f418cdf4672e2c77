/*
 * Maps each DeviceKind to an AppIcon and puts it in a QLabel as a pixmap drawn in the theme's text
 * colour. The label is named after the kind for screen readers.
 */
#include "shared/widgets/device_picture.h"

#include "core/identity/identity_texts.h"
#include "shared/styles/surface_colors.h"

#include <QLabel>

namespace DevicePicture {

AppIcon iconOf(DeviceKind kind)
{
    switch (kind) {
    case DeviceKind::Router:
        return AppIcon::Router;
    case DeviceKind::ThisComputer:
        return AppIcon::Laptop;
    case DeviceKind::Computer:
        return AppIcon::DesktopWindows;
    case DeviceKind::PhoneOrTablet:
        return AppIcon::Smartphone;
    case DeviceKind::Printer:
        return AppIcon::Print;
    case DeviceKind::MediaPlayer:
        return AppIcon::LiveTv;
    case DeviceKind::NetworkStorage:
        return AppIcon::Storage;
    // Other leaves the switch and gets the generic icon, as does any value not listed.
    case DeviceKind::Other:
        break;
    }
    return AppIcon::DevicesOther;
}

void show(QLabel &label, DeviceKind kind, int size)
{
    // The accessible name comes from the kind's text. The pixmap below is requested at the label's
    // device pixel ratio, so it is made for the screen the label is on.
    label.setAccessibleName(IdentityTexts::kindName(kind));
    // Drawn in the theme's text colour; screens are built again when the theme changes.
    label.setPixmap(AppIcons::pixmap(iconOf(kind), SurfaceColors::text(), size, label.devicePixelRatioF()));
}

} // namespace DevicePicture
