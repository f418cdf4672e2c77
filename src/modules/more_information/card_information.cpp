/*
 * One rounded, bordered cell of the network details grid, with a 32 px icon, the translated label
 * and the value stacked top to bottom. The label and value double as the cell's accessible name
 * and description, and setValue keeps the description in step with the shown value.
 */
#include "card_information.h"

#include "core/i18n/i18n.h"
#include "shared/styles/orvix_style.h"
#include "shared/styles/surface_colors.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/orvix_decoration.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Only the WindowText role of a copy of the palette changes; the widget's other colours stay as
// they were.
void colour(QWidget *widget, const QColor &color)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, color);
    widget->setPalette(p);
}

} // namespace

CardInformation::CardInformation(AppIcon icon, const QString &labelKey, const QString &value, QWidget *parent)
    : QWidget(parent), m_label(new ElidedLabel(I18n::t(labelKey), 0, this)),
      m_value(new ElidedLabel(value, 0, this))
{
    // The name is built from the untranslated key, so it stays the same in every language.
    setObjectName(QStringLiteral("cell_") + labelKey);
    // A screen reader meets the cell as one thing: the fact it names, and its value.
    setAccessibleName(m_label->text());
    setAccessibleDescription(value);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(4);

    auto *iconLabel = new QLabel(this);
    iconLabel->setPixmap(AppIcons::pixmap(icon, SurfaceColors::text(), 32));
    iconLabel->setFixedSize(32, 32);
    layout->addWidget(iconLabel);
    layout->addSpacing(4);

    m_label->setObjectName(QStringLiteral("cellLabel"));
    m_label->setFont(OrvixStyle::h2());
    colour(m_label, SurfaceColors::text());
    layout->addWidget(m_label);

    m_value->setObjectName(QStringLiteral("cellValue"));
    m_value->setFont(OrvixStyle::subtitle1());
    // A missing value keeps its line, so cells in a row stay the same height.
    m_value->setMinimumHeight(QFontMetrics(m_value->font()).lineSpacing());
    colour(m_value, SurfaceColors::text());
    layout->addWidget(m_value);
    // The stretch keeps the contents at the top when the cell is taller than they are.
    layout->addStretch(1);
}

QString CardInformation::label() const
{
    return m_label->text();
}

QString CardInformation::value() const
{
    return m_value->text();
}

void CardInformation::setValue(const QString &value)
{
    m_value->setText(value);
    // The description is updated as well, so a screen reader hears the new value.
    setAccessibleDescription(value);
}

void CardInformation::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so the 1 px border falls on pixel centres and is not clipped at the
    // widget's edges; the corners have a 12 px radius.
    BoxDecoration{SurfaceColors::card(), SurfaceColors::border(), 1, 12}.paint(
        p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}
