#include "device_card.h"

#include "core/i18n/i18n.h"
#include "shared/styles/app_icons.h"
#include "shared/styles/orvix_style.h"
#include "shared/styles/surface_colors.h"
#include "shared/widgets/orvix_decoration.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kIconSize = 32;

AppIcon iconOf(DeviceListRules::DeviceKind kind)
{
    switch (kind) {
    case DeviceListRules::DeviceKind::ThisComputer:
        return AppIcon::Laptop;
    case DeviceListRules::DeviceKind::Router:
        return AppIcon::Router;
    case DeviceListRules::DeviceKind::OtherComputer:
        break;
    }
    return AppIcon::DesktopWindows;
}

// What the icon stands for, for screen readers.
QString iconName(DeviceListRules::DeviceKind kind)
{
    switch (kind) {
    case DeviceListRules::DeviceKind::ThisComputer:
        return I18n::t(QStringLiteral("deviceIconThisComputer"));
    case DeviceListRules::DeviceKind::Router:
        return I18n::t(QStringLiteral("deviceIconRouter"));
    case DeviceListRules::DeviceKind::OtherComputer:
        break;
    }
    return I18n::t(QStringLiteral("deviceIconOtherComputer"));
}

} // namespace

DeviceCard::DeviceCard(const DeviceModel &device, const std::optional<QString> &localIp,
                       const std::optional<QString> &gatewayIp, QWidget *parent)
    : QWidget(parent), m_device(device), m_kind(DeviceListRules::deviceKind(device.ip, localIp, gatewayIp))
{
    setObjectName(QStringLiteral("deviceCard"));
    const QColor text = SurfaceColors::text();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    row->addWidget(getIcon(text), 0, Qt::AlignVCenter);
    row->addWidget(labelsCard(text), 1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QWidget *DeviceCard::getIcon(const QColor &color)
{
    // A picture, not a glyph of the icon font: screen readers must not read a private character.
    auto *icon = new QLabel;
    icon->setObjectName(QStringLiteral("deviceIcon"));
    icon->setAccessibleName(iconName(m_kind));
    icon->setPixmap(AppIcons::pixmap(iconOf(m_kind), color, kIconSize, devicePixelRatioF()));
    icon->setFixedSize(kIconSize, kIconSize);
    return icon;
}

QWidget *DeviceCard::labelsCard(const QColor &color)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    QStringList texts;
    if (!m_device.name.isEmpty())
        texts << QStringLiteral("Nome: ") + m_device.name;
    texts << QStringLiteral("IP: ") + m_device.ip;
    if (!m_device.mac.isEmpty())
        texts << QStringLiteral("MAC: ") + m_device.mac;
    for (const QString &text : texts) {
        auto *line = new QLabel(text);
        OrvixStyle::apply(line, OrvixStyle::subtitle1(), color);
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(line);
        m_lines << line;
    }
    return box;
}

QStringList DeviceCard::lines() const
{
    QStringList texts;
    for (const QLabel *line : m_lines)
        texts << line->text();
    return texts;
}

void DeviceCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    OrvixDecoration::deviceCard(SurfaceColors::card(), SurfaceColors::border())
        .paint(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}
