/*
 * Makes a header of a label and an arrow act as one button for the mouse, the keyboard and screen
 * readers. The first HeaderCard constructed installs an accessibility factory that gives every
 * HeaderCard a HeaderCardAccessible, which reports the title as the name, the collapsed state and
 * a press action. setCollapsed keeps m_collapsed, the arrow picture and the accessible description
 * in step. A click, Enter, Return or Space, and the accessible press action all emit tapped();
 * only the owner calls setCollapsed. paintEvent draws just a focus ring, when m_focusRing reports
 * it visible.
 */
#include "header_card.h"

#include "shared/styles/app_icons.h"
#include "shared/styles/orvix_style.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

namespace {

// The header reads as one button named by its title, open or closed, with a press action; its
// title and arrow are not exposed on their own.
class HeaderCardAccessible : public QAccessibleWidget
{
public:
    explicit HeaderCardAccessible(HeaderCard *header) : QAccessibleWidget(header, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override
    {
        // The constructor sets the accessible name to the label, so the title is used only if that
        // name is later cleared.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return header()->title();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        // The expand flags are computed on each call from isCollapsed, so a screen reader always
        // reads the current state.
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = !header()->isCollapsed();
        s.collapsed = header()->isCollapsed();
        return s;
    }

    // No children: the label and the arrow are not reported on their own.
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString &action) override
    {
        // A disabled header ignores the action, just as it gets no mouse or key events.
        if (action == pressAction() && widget()->isEnabled())
            emit header()->tapped();
    }

private:
    HeaderCard *header() const { return static_cast<HeaderCard *>(widget()); }
};

QAccessibleInterface *headerCardAccessibleFactory(const QString &className, QObject *object)
{
    // Returning nullptr for any other class leaves those objects to other factories.
    if (className == QLatin1String("HeaderCard") && object && object->isWidgetType())
        return new HeaderCardAccessible(static_cast<HeaderCard *>(object));
    return nullptr;
}

} // namespace

HeaderCard::HeaderCard(const QString &label, bool collapsed, QWidget *parent)
    : QWidget(parent), m_label(new QLabel(label, this)), m_indicator(new QLabel(this)), m_collapsed(collapsed)
{
    // A function-local static runs its initialiser once, so the factory is installed once however
    // many headers are built.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(headerCardAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled)
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
    setFocusPolicy(Qt::StrongFocus);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_label->setObjectName(QStringLiteral("headerCardLabel"));
    m_label->setFont(OrvixStyle::h2());
    // Long titles wrap instead of widening the header.
    m_label->setWordWrap(true);
    m_indicator->setObjectName(QStringLiteral("headerCardIndicator"));
    // A picture of the arrow, not a glyph of the icon font: screen readers would read the glyph as
    // a private character. The header's description tells the state instead.
    m_indicator->setFixedSize(24, 24);
    m_indicator->setAlignment(Qt::AlignCenter);
    row->addWidget(m_label, 1);
    row->addWidget(m_indicator);
    // Called even though m_collapsed is already set: it also sets the arrow picture and the
    // accessible description.
    setCollapsed(collapsed);
}

QString HeaderCard::title() const
{
    return m_label->text();
}

QString HeaderCard::indicatorGlyph() const
{
    // Gives the icon-font glyph for the same arrow the picture shows: ExpandMore when collapsed,
    // ExpandLess when open.
    return QString(AppIcons::glyph(m_collapsed ? AppIcon::ExpandMore : AppIcon::ExpandLess));
}

void HeaderCard::setCollapsed(bool collapsed)
{
    m_collapsed = collapsed;
    // The arrow is tinted with the label's text colour at the time of the call, at 24 px to match
    // the indicator's fixed size.
    m_indicator->setPixmap(AppIcons::pixmap(collapsed ? AppIcon::ExpandMore : AppIcon::ExpandLess,
                                            m_label->palette().color(QPalette::WindowText), 24));
    setAccessibleDescription(collapsed ? QStringLiteral("collapsed") : QStringLiteral("expanded"));
}

void HeaderCard::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a release inside the header counts, so pressing and then dragging out cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
}

void HeaderCard::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        emit tapped();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HeaderCard::paintEvent(QPaintEvent *)
{
    // Nothing else is painted here: the label and the indicator draw themselves.
    if (!m_focusRing.visible(hasFocus()))
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor c = palette().color(QPalette::Highlight);
    p.setPen(QPen(c, 1.5));
    // Inset by 1 px so the 1.5 px pen stays inside the widget's rectangle.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
}

void HeaderCard::focusInEvent(QFocusEvent *event)
{
    // The ring is told about the focus change, including its reason, before the base handler runs.
    m_focusRing.track(event);
    QWidget::focusInEvent(event);
}
