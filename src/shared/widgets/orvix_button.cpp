#include "orvix_button.h"

#include "shared/styles/orvix_style.h"

#include <QPainter>

// Paints a flat rounded button in one colour whose shade follows its state, with a focus ring and
// a centred white label. The fixed size and sizeHint both report the given width and kHeight, and
// the label also serves as the object name.
OrvixButton::OrvixButton(const QString &label, int width, std::optional<QColor> color, QWidget *parent)
    : ButtonBase(parent), m_color(color.value_or(QColor(kDefaultColor))), m_width(width)
{
    setText(label);
    // The object name equals the label, so a translated label also changes the name used to find
    // the button.
    setObjectName(label);
    setFont(OrvixStyle::subtitle1());
    setFixedSize(width, kHeight);
}

QSize OrvixButton::sizeHint() const
{
    return {m_width, kHeight};
}

void OrvixButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_color;
    // Disabled wins over pressed, and pressed wins over hovered. A disabled button is drawn at
    // half alpha whatever its other state.
    if (!isEnabled())
        fill.setAlphaF(0.5f);
    else if (isDown())
        fill = fill.darker(115);
    else if (isHovered())
        fill = fill.lighter(108);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), 5, 5);
    if (showsFocusRing()) {
        p.setPen(QPen(QColor(255, 255, 255, 200), 1.5, Qt::SolidLine));
        p.setBrush(Qt::NoBrush);
        // The ring sits 2.5 px inside the edge with a smaller radius, so it follows the box's
        // corners without touching them.
        p.drawRoundedRect(QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5), 3, 3);
    }
    p.setPen(Qt::white);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}
