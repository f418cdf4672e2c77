/*
 * Draws a checkable button as an on/off switch and makes assistive technology see it as a check
 * box. The first switch constructed installs an accessibility factory once per process. Qt then
 * asks the factory for each widget, and it answers only for objects whose class name is
 * ToggleSwitch, wrapping them in ToggleSwitchAccessible. Painting reads the current theme on every
 * paint, so a theme change shows at the next repaint.
 */
#include "toggle_switch.h"

#include "shared/styles/theme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

namespace {

// The margin is added on both sides, so the widget is 48 by 28: 44 + 2·2 wide and 24 + 2·2 tall.
constexpr int kMargin = 2; // room for the focus ring around the track

// A switch reads as a check box: its label as the name, checkable, checked while on. Toggling it
// through assistive technology clicks it, like a person would.
class ToggleSwitchAccessible : public QAccessibleWidget
{
public:
    explicit ToggleSwitchAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::CheckBox) {}

    QString text(QAccessible::Text t) const override
    {
        // The label is never painted, so the button's text becomes the spoken name, unless an
        // explicit accessible name was set.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return button()->text();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = button()->isChecked();
        return s;
    }

    QStringList actionNames() const override { return {toggleAction(), pressAction()}; }

    void doAction(const QString &action) override
    {
        // A disabled switch ignores both actions; click() flips the state and emits the same
        // signals a mouse click would.
        if ((action == toggleAction() || action == pressAction()) && button()->isEnabled())
            button()->click();
    }

private:
    QAbstractButton *button() const { return static_cast<QAbstractButton *>(widget()); }
};

QAccessibleInterface *switchAccessibleFactory(const QString &className, QObject *object)
{
    // For any other class this returns nullptr, so Qt keeps looking for another factory or uses
    // its default interface.
    if (className == QLatin1String("ToggleSwitch") && object && object->isWidgetType())
        return new ToggleSwitchAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

ToggleSwitch::ToggleSwitch(const QString &label, QWidget *parent) : ButtonBase(parent)
{
    // A function-local static runs its initializer once, so any number of switches install the
    // factory only once.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(switchAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled)
    setCheckable(true);
    setText(label);
    // A fixed size keeps layouts from stretching or squeezing the track.
    setFixedSize(sizeHint());
}

QSize ToggleSwitch::sizeHint() const
{
    return {kTrackWidth + 2 * kMargin, kTrackHeight + 2 * kMargin};
}

bool ToggleSwitch::hitButton(const QPoint &pos) const
{
    // The whole widget, focus margin included, counts as a hit, so a click just outside the track
    // still flips it.
    return rect().contains(pos);
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    const ColorScheme &scheme = Theme::current();
    const bool on = isChecked();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    const QRectF track(kMargin, kMargin, kTrackWidth, kTrackHeight);
    const qreal radius = track.height() / 2;
    QColor fill = on ? scheme.primary : scheme.surfaceContainerHigh;
    QColor outline = on ? scheme.primary : scheme.outline;
    QColor knob = on ? scheme.onPrimary : scheme.outline;
    // A disabled switch draws all three colours at 38% opacity and ignores hover and press.
    if (!isEnabled()) {
        for (QColor *c : {&fill, &outline, &knob})
            c->setAlphaF(0.38f);
    } else if (isDown() || isHovered()) {
        // Hover or press lightens the on fill by 12% and darkens the off fill by 6%.
        fill = on ? fill.lighter(112) : fill.darker(106);
    }
    p.setPen(QPen(outline, 2));
    p.setBrush(fill);
    // The track is inset by 1 so the 2-pixel pen stays inside it, and the radius shrinks by the
    // same amount.
    p.drawRoundedRect(track.adjusted(1, 1, -1, -1), radius - 1, radius - 1);

    // The knob is larger while on, as the platform's switches draw it.
    const qreal diameter = on ? kTrackHeight - 8 : kTrackHeight - 12;
    // The knob centre sits half a track height in from one end: on, 46 − 12 = 34; off, 2 + 12 =
    // 14. Its diameter is 16 when on and 12 when off.
    const qreal cx = on ? track.right() - kTrackHeight / 2.0 : track.left() + kTrackHeight / 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(knob);
    p.drawEllipse(QPointF(cx, track.center().y()), diameter / 2, diameter / 2);

    // The ring is drawn in the 2-pixel margin; the 0.75 inset keeps the 1.5-pixel pen inside the
    // widget.
    if (showsFocusRing()) {
        p.setPen(QPen(scheme.primary, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), radius + 1, radius + 1);
    }
}
