/*
 * Lays its text out with QTextLayout into at most m_maxLines lines and cuts the last line with an
 * ellipsis. layoutFor does the work and is rerun by heightForWidth, isElided and paintEvent, with
 * nothing cached, so each call reflects the current font and width. An accessibility factory,
 * installed once, makes screen readers see static text named by the full text.
 */
#include "elided_label.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

namespace {

// Screen readers meet the label as static text named by its whole text, however it is cut on screen.
QAccessibleInterface *accessibleElidedLabel(const QString &className, QObject *object)
{
    // Matched on the class name string, so renaming the class would stop this factory from
    // applying.
    if (className == QLatin1String("ElidedLabel") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::StaticText);
    return nullptr;
}

} // namespace

ElidedLabel::ElidedLabel(const QString &text, int maxLines, QWidget *parent)
    : QWidget(parent), m_text(text), m_maxLines(maxLines)
{
    // The static initialiser runs once per process, so the factory is installed on the first
    // construction only.
    static const bool accessible = [] {
        QAccessible::installFactory(accessibleElidedLabel);
        return true;
    }();
    Q_UNUSED(accessible);
    setAccessibleName(text);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ElidedLabel::setText(const QString &text)
{
    // Equal text returns early, skipping relayout and repaint.
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void ElidedLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

// Goes through setFont, so changeEvent's FontChange branch updates the geometry and repaints.
void ElidedLabel::setUnderline(bool underline)
{
    QFont f = font();
    f.setUnderline(underline);
    setFont(f);
}

ElidedLabel::Laid ElidedLabel::layoutFor(int width) const
{
    Laid laid;
    // Empty text or a zero or negative width gives no lines and not elided.
    if (m_text.isEmpty() || width <= 0)
        return laid;
    const QFontMetrics fm(font());
    QTextLayout layout(m_text, font());
    QTextOption option;
    // Breaking inside a word when needed lets a single long word wrap across lines.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // On the last allowed line (the third when m_maxLines is 3), all remaining text is
        // flattened to one line and elided to the width. What the layout put on this line alone is
        // not used.
        if (m_maxLines > 0 && laid.lines.size() == m_maxLines - 1) {
            const QString rest = m_text.mid(line.textStart());
            const QString simplified = QString(rest).replace(QLatin1Char('\n'), QLatin1Char(' '));
            const QString elided = fm.elidedText(simplified, Qt::ElideRight, width);
            // Elided when the ellipsis cut something, or when text remains past this line even
            // though the rest fits.
            laid.elided = elided != simplified || line.textStart() + line.textLength() < m_text.size();
            // A last line that fits whole is kept as laid out.
            laid.lines << (laid.elided ? elided : m_text.mid(line.textStart(), line.textLength()));
            break;
        }
        laid.lines << m_text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    // Trailing spaces and newlines left at line ends by the layout are removed before the lines
    // are drawn with the alignment.
    for (QString &l : laid.lines) {
        while (l.endsWith(QLatin1Char('\n')) || l.endsWith(QLatin1Char(' ')))
            l.chop(1);
    }
    return laid;
}

bool ElidedLabel::isElided() const
{
    // Laid out at the current contents width, so the answer changes as the label is resized.
    return layoutFor(contentsRect().width()).elided;
}

int ElidedLabel::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    const int lines = int(layoutFor(width - m.left() - m.right()).lines.size());
    // Empty text takes no line and any text at least one. For example, three lines at 18 px
    // spacing with 2 px top and bottom margins give 58.
    return std::max(lines, m_text.isEmpty() ? 0 : 1) * QFontMetrics(font()).lineSpacing() + m.top() +
           m.bottom();
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics fm(font());
    // The preferred width is the text's single-line width, capped at 400 px, plus margins; the
    // height then follows from that width.
    const int w =
        std::min(fm.horizontalAdvance(m_text), 400) + contentsMargins().left() + contentsMargins().right();
    return {w, heightForWidth(w)};
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QFontMetrics fm(font());
    // Room for two ellipsis glyphs, and one line of height when there is text.
    return {fm.horizontalAdvance(QStringLiteral("…")) * 2, m_text.isEmpty() ? 0 : fm.lineSpacing()};
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    const QRect r = contentsRect();
    const Laid laid = layoutFor(r.width());
    const int lineHeight = QFontMetrics(font()).lineSpacing();
    // Lines are stacked from the top at lineSpacing; only the horizontal part of m_alignment is
    // used, so its vertical flags have no effect.
    int y = r.top();
    for (const QString &line : laid.lines) {
        p.drawText(QRect(r.left(), y, r.width(), lineHeight),
                   int(m_alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, line);
        y += lineHeight;
    }
}

void ElidedLabel::changeEvent(QEvent *event)
{
    // A font change alters line widths and heights, so the size hints are refreshed and the label
    // repaints.
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}
