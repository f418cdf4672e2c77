/*
 * Lays out and paints a card. The constructors take a header (a QLabel made from text, or any
 * widget) and a body, reparent both and stack them in a vertical layout whose margins are the
 * shadow margins plus the padding. Painting copies a cached pixmap of the shadow and the rounded
 * box, which is redrawn only when the widget's pixel size or device ratio changes. themed() fills
 * the style's colours from SurfaceColors.
 */
#include "app_card_shell.h"

#include "shared/styles/orvix_style.h"
#include "shared/styles/surface_colors.h"
#include "shared/widgets/orvix_decoration.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

AppCardShellStyle AppCardShellStyle::themed()
{
    AppCardShellStyle s;
    s.backgroundColor = SurfaceColors::card();
    s.borderColor = SurfaceColors::border();
    s.headerColor = SurfaceColors::text();
    return s;
}

AppCardShell::AppCardShell(const QString &header, QWidget *child, const AppCardShellStyle &style,
                           QWidget *parent)
    : QWidget(parent), m_style(style), m_header(new QLabel(header, this)), m_child(child)
{
    auto *label = static_cast<QLabel *>(m_header);
    label->setObjectName(QStringLiteral("cardHeader"));
    label->setWordWrap(true);
    build();
}

AppCardShell::AppCardShell(QWidget *header, QWidget *child, const AppCardShellStyle &style, QWidget *parent)
    : QWidget(parent), m_style(style), m_header(header), m_child(child)
{
    build();
}

// With the defaults (blur 12, offset (0, 4)), blur/2 is 6, which gives left 6, top 2, right 6 and
// bottom 10. The side the shadow is pushed towards gets more room.
QMargins AppCardShell::shadowMargins() const
{
    // Room for the shadow's blur on each side, shifted by its offset.
    const int blur = int(std::ceil(m_style.shadowBlur / 2));
    return {
        std::max(0, blur - int(m_style.shadowOffset.x())), std::max(0, blur - int(m_style.shadowOffset.y())),
        blur + std::max(0, int(m_style.shadowOffset.x())), blur + std::max(0, int(m_style.shadowOffset.y()))};
}

QRect AppCardShell::cardRect() const
{
    return rect().marginsRemoved(shadowMargins());
}

void AppCardShell::build()
{
    setAttribute(Qt::WA_StyledBackground, false);
    auto *layout = new QVBoxLayout(this);
    // With the defaults, the content starts 30 px in on the left and right, 26 at the top and 34
    // at the bottom.
    layout->setContentsMargins(shadowMargins() +
                               QMargins(m_style.padding, m_style.padding, m_style.padding, m_style.padding));
    layout->setSpacing(0);
    if (m_header) {
        m_header->setParent(this);
        QFont font = OrvixStyle::subtitle1();
        font.setWeight(QFont::Medium);
        m_header->setFont(font);
        // The header colour goes into WindowText, the role a QLabel draws its text with. A custom
        // header widget gets the same font and palette.
        QPalette p = m_header->palette();
        p.setColor(QPalette::WindowText, m_style.headerColor);
        m_header->setPalette(p);
        layout->addWidget(m_header);
    }
    // The spacing is added only when both parts are present; a null part is simply left out.
    if (m_header && m_child)
        layout->addSpacing(m_style.spacing);
    if (m_child) {
        m_child->setParent(this);
        layout->addWidget(m_child, 1);
    }
}

void AppCardShell::paintEvent(QPaintEvent *)
{
    // A card repaints beneath every change of its content (a moving gauge, a blinking figure):
    // draw the shadow and the box once per size, then only copy them; the painter's clip keeps the
    // copy to the part that changed.
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    // Only size or scale changes invalidate the cache, because m_style is set once in the
    // constructor.
    if (m_background.size() != pixels || m_background.devicePixelRatio() != ratio) {
        m_background = QPixmap(pixels);
        m_background.setDevicePixelRatio(ratio);
        m_background.fill(Qt::transparent);
        QPainter p(&m_background);
        paintBackground(p);
    }
    QPainter p(this);
    p.drawPixmap(0, 0, m_background);
}

void AppCardShell::paintBackground(QPainter &p) const
{
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(cardRect());
    const qreal r = m_style.borderRadius;
    // A blur approximated by rings of falling opacity around the offset card.
    const int steps = std::max(1, int(m_style.shadowBlur / 2));
    for (int i = steps; i >= 1; --i) {
        QColor c = m_style.shadowColor;
        c.setAlphaF(float(m_style.shadowColor.alphaF() * (1.0 - qreal(i) / (steps + 1)) * 2.0 / steps));
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(card.translated(m_style.shadowOffset).adjusted(-i, -i, i, i), r + i, r + i);
    }
    // The box is painted last, over the rings, with a 1 px border.
    BoxDecoration{m_style.backgroundColor, m_style.borderColor, 1, r}.paint(p, card);
}
