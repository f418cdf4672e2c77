#include "device_card.h"

#include "core/i18n/i18n.h"
#include "core/identity/hardware_address.h"
#include "core/identity/identity_rules.h"
#include "core/identity/identity_texts.h"
#include "shared/styles/app_icons.h"
#include "shared/styles/orvix_style.h"
#include "shared/styles/semantic_colors.h"
#include "shared/styles/surface_colors.h"
#include "shared/widgets/device_picture.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/orvix_decoration.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kIconSize = 32;
constexpr int kMaxLines = 5;

} // namespace

DeviceCard::DeviceCard(const DeviceIdentity &identity, QWidget *parent)
    : QWidget(parent), m_identity(identity), m_icon(new QLabel)
{
    setObjectName(QStringLiteral("deviceCard"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);

    m_icon->setObjectName(QStringLiteral("deviceIcon"));
    m_icon->setFixedSize(kIconSize, kIconSize);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);

    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    m_column = column;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    for (int i = 0; i < kMaxLines; ++i) {
        auto *line = new QLabel;
        // Names come from the network: shown as text, never read as markup.
        line->setTextFormat(Qt::PlainText);
        OrvixStyle::apply(line, OrvixStyle::subtitle1(), SurfaceColors::text());
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
        line->setWordWrap(true); // long makers' and devices' names wrap rather than widen the list
        column->addWidget(line);
        m_lines << line;
    }
    row->addWidget(box, 1);

    // Names are kept by hardware address: a device without one cannot be given a name.
    if (HardwareAddress::parse(identity.mac)) {
        m_rename = new IconButton(AppIcon::Edit, 20, 32);
        m_rename->setObjectName(QStringLiteral("renameDevice"));
        m_rename->setToolTip(I18n::t(QStringLiteral("renameDevice")));
        m_rename->setAccessibleName(m_rename->toolTip());
        connect(m_rename, &IconButton::clicked, this, [this] { emit renameRequested(m_identity); });
        row->addWidget(m_rename, 0, Qt::AlignTop);
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    showIdentity();
}

void DeviceCard::setIdentity(const DeviceIdentity &identity)
{
    if (identity == m_identity)
        return;
    m_identity = identity;
    showIdentity();
}

void DeviceCard::showIdentity()
{
    m_kind = IdentityRules::kind(m_identity);
    DevicePicture::show(*m_icon, m_kind, kIconSize);
    const QStringList texts = IdentityTexts::cardLines(m_identity);
    // The first line is the name whenever the device has one.
    const bool named = !IdentityRules::bestName(m_identity).isEmpty();
    for (int i = 0; i < m_lines.size(); ++i) {
        QLabel *line = m_lines[i];
        const QString text = texts.value(i);
        if (line->text() != text)
            line->setText(text);
        line->setVisible(!text.isEmpty());
        // The name stands out from the facts below it. Set once polished: the application's style
        // sheet would otherwise set the font again when the card is first shown.
        line->ensurePolished();
        QFont font = line->font();
        font.setBold(named && i == 0);
        line->setFont(font);
    }
    if (m_rename) {
        // Every card has one: the device it names tells them apart.
        const QString name = IdentityRules::bestName(m_identity);
        m_rename->setAccessibleDescription(name.isEmpty() ? m_identity.ip
                                                          : name + QStringLiteral(", ") + m_identity.ip);
    }
}

void DeviceCard::addMark(const QString &text, bool warning)
{
    auto *mark = new QLabel(text);
    mark->setObjectName(QStringLiteral("deviceMark"));
    mark->setWordWrap(true);
    QFont font = OrvixStyle::subtitle1();
    font.setWeight(QFont::DemiBold);
    OrvixStyle::apply(mark, font, QColor(warning ? SemanticColors::error : SemanticColors::brand));
    m_column->addWidget(mark);
    m_marks << mark;
}

QStringList DeviceCard::marks() const
{
    QStringList texts;
    for (const QLabel *mark : m_marks)
        texts << mark->text();
    return texts;
}

QStringList DeviceCard::lines() const
{
    QStringList texts;
    for (const QLabel *line : m_lines) {
        if (!line->text().isEmpty())
            texts << line->text();
    }
    return texts;
}

void DeviceCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    OrvixDecoration::deviceCard(SurfaceColors::card(), SurfaceColors::border())
        .paint(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}
