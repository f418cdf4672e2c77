/*
 * Builds one device's card from a stored copy of the device and from text the model gives for it:
 * a picture beside a column of wrapping, selectable lines, then a row of action buttons. Each
 * button emits a request signal carrying the stored copy, and the widget listening to the card
 * does the work. lines() reads the label texts back in the order they were added, and paintEvent
 * draws the card's box behind them.
 */
#include "device_entry_card.h"

#include "core/i18n/i18n.h"
#include "core/identity/identity_rules.h"
#include "core/monitoring/known_devices_model.h"
#include "shared/styles/orvix_style.h"
#include "shared/styles/semantic_colors.h"
#include "shared/styles/surface_colors.h"
#include "shared/widgets/device_picture.h"
#include "shared/widgets/orvix_button.h"
#include "shared/widgets/orvix_decoration.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Side of the square device picture in pixels; the picture label is fixed to this size.
constexpr int kPictureSize = 32;
constexpr int kButtonWidth = 150;

} // namespace

DeviceEntryCard::DeviceEntryCard(const KnownDevice &device, const KnownDevicesModel &model, bool canRename,
                                 QWidget *parent)
    : QWidget(parent), m_device(device)
{
    setObjectName(QStringLiteral("deviceEntryCard"));
    const QString name = model.text(device, KnownDevicesModel::Name);
    setAccessibleName(name);
    const QColor text = SurfaceColors::text();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    outer->setSpacing(8);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    auto *picture = new QLabel;
    picture->setObjectName(QStringLiteral("devicePicture"));
    DevicePicture::show(*picture, IdentityRules::kind(model.identityOf(device)), kPictureSize);
    picture->setFixedSize(kPictureSize, kPictureSize);
    row->addWidget(picture, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    // Adds one wrapped, mouse-selectable label and records it in m_lines, so lines() returns the
    // texts in shown order: name, maker, address, MAC, first seen, last seen, state.
    const auto addLine = [&](const QString &line, const QFont &font, const QColor &color) {
        auto *label = new QLabel(line);
        OrvixStyle::apply(label, font, color);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(label);
        m_lines << label;
    };
    QFont bold = OrvixStyle::subtitle1();
    bold.setWeight(QFont::DemiBold);
    addLine(name, bold, text);
    // Builds the translated label, a colon and a space, then the model's text for that column of
    // this device.
    const auto labelled = [&model, &device](const char *key, KnownDevicesModel::Column column) {
        return I18n::t(QString::fromLatin1(key)) + QStringLiteral(": ") + model.text(device, column);
    };
    addLine(labelled("devicesMaker", KnownDevicesModel::Maker), OrvixStyle::subtitle1(), text);
    addLine(labelled("devicesAddress", KnownDevicesModel::Address), OrvixStyle::subtitle1(), text);
    addLine(labelled("devicesMac", KnownDevicesModel::HardwareAddress), OrvixStyle::subtitle1(), text);
    addLine(labelled("devicesFirstSeen", KnownDevicesModel::FirstSeen), OrvixStyle::subtitle1(), text);
    addLine(labelled("devicesLastSeen", KnownDevicesModel::LastSeen), OrvixStyle::subtitle1(), text);
    // The state line is the online text, followed for a device marked known by a middle dot and
    // the known note; it is bold, in the success colour while the device is online.
    QString state = model.text(device, KnownDevicesModel::Online);
    if (device.markedKnown)
        state += QStringLiteral(" · ") + I18n::t(QStringLiteral("devicesKnown"));
    addLine(state, bold, device.online ? QColor(SemanticColors::success) : text);
    row->addLayout(column, 1);
    outer->addLayout(row);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // Without rename permission m_rename stays null and the row holds only the known and forget
    // buttons.
    if (canRename) {
        m_rename = new OrvixButton(I18n::t(QStringLiteral("devicesRename")), kButtonWidth);
        // The signals carry the card's own copy of the device, not a reference into the model.
        connect(m_rename, &OrvixButton::clicked, this, [this] { emit renameRequested(m_device); });
        buttons->addWidget(m_rename);
    }
    // The label offers the opposite of the device's current mark.
    m_known = new OrvixButton(I18n::t(device.markedKnown ? QStringLiteral("devicesMarkUnknown")
                                                         : QStringLiteral("devicesMarkKnown")),
                              kButtonWidth);
    connect(m_known, &OrvixButton::clicked, this, [this] { emit knownRequested(m_device); });
    buttons->addWidget(m_known);
    m_forget = new OrvixButton(I18n::t(QStringLiteral("devicesForget")), kButtonWidth,
                               QColor(SemanticColors::error));
    connect(m_forget, &OrvixButton::clicked, this, [this] { emit forgetRequested(m_device); });
    buttons->addWidget(m_forget);
    buttons->addStretch(1);
    outer->addLayout(buttons);
    // Each button says which device it acts on.
    for (OrvixButton *button : {m_rename, m_known, m_forget}) {
        // The null check covers the rename button, absent when renaming is not allowed.
        if (button)
            button->setAccessibleDescription(name);
    }
    // A fixed vertical policy keeps the card at its content height inside the list.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QStringList DeviceEntryCard::lines() const
{
    QStringList texts;
    for (const QLabel *line : m_lines)
        texts << line->text();
    return texts;
}

void DeviceEntryCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so a one-pixel edge falls on pixel centres and stays sharp with
    // antialiasing.
    OrvixDecoration::deviceCard(SurfaceColors::card(), SurfaceColors::border())
        .paint(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}
