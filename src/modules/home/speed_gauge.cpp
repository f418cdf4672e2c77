#include "speed_gauge.h"

#include "core/dashboard/dashboard_figures.h"
#include "core/dashboard/speed_panel_rules.h"
#include "core/i18n/i18n.h"
#include "shared/styles/orvix_style.h"
#include "shared/styles/surface_colors.h"
#include "shared/styles/theme.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The scale starts at the bottom left (225 degrees counter-clockwise from three o'clock in Qt's
// terms) and runs clockwise.
constexpr double kStartDegrees = 225.0;
constexpr double kThickness = 14.0;
constexpr double kTextHeight = 22.0;

double angleOf(double value)
{
    return kStartDegrees - value / SpeedGauge::kMax * SpeedGauge::kSweepDegrees;
}

QPointF pointAt(const QPointF &centre, double radius, double degrees)
{
    const double radians = degrees * std::numbers::pi / 180.0;
    return {centre.x() + radius * std::cos(radians), centre.y() - radius * std::sin(radians)};
}

// The gauge as screen readers see it: a named meter whose value is the rate. It is a progress bar
// to them, the read-only value-in-a-range they know how to speak (an indicator reaches the desktop's
// accessibility bus as a control of unknown kind, whose value is not read).
class GaugeAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit GaugeAccessible(SpeedGauge *gauge) : QAccessibleWidget(gauge, QAccessible::ProgressBar) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return gauge()->valueText();
        return QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override { return gauge()->value(); }
    void setCurrentValue(const QVariant &) override {}
    QVariant maximumValue() const override { return std::max(SpeedGauge::kMax, gauge()->value()); }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return 0.01; }

private:
    SpeedGauge *gauge() const { return static_cast<SpeedGauge *>(widget()); }
};

QAccessibleInterface *gaugeAccessibleFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("SpeedGauge") && object && object->isWidgetType())
        return new GaugeAccessible(static_cast<SpeedGauge *>(object));
    return nullptr;
}

} // namespace

SpeedGauge::SpeedGauge(QWidget *parent) : QWidget(parent), m_animation(new QVariantAnimation(this))
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(gaugeAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setObjectName(QStringLiteral("speedGauge"));
    setAccessibleName(I18n::t(QStringLiteral("speedTest")));
    setAccessibleDescription(valueText());
    m_animation->setDuration(kAnimationMs);
    m_animation->setEasingCurve(QEasingCurve::OutElastic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_shown = value.toDouble();
        update();
    });
}

const QList<QColor> &SpeedGauge::segmentColors()
{
    static const QList<QColor> colors = [] {
        const QRgb rgb[kSegments] = {0xFF0000, 0xFF1A00, 0xFF3300, 0xFF4D00, 0xFF6600, 0xFF8000, 0xFF9900,
                                     0xFFB300, 0xFFCC00, 0xFFE600, 0xFFFF00, 0xE6FF00, 0xCCFF00, 0xB3FF00,
                                     0x99FF00, 0x80FF00, 0x66FF00, 0x4DFF00, 0x33FF00, 0x1AFF00, 0x00FF00,
                                     0x00E600, 0x00CC00, 0x00B300, 0x009900};
        QList<QColor> list;
        for (QRgb value : rgb)
            list << QColor(value);
        return list;
    }();
    return colors;
}

void SpeedGauge::setValue(double rate)
{
    const double shownRate = std::isfinite(rate) ? std::max(rate, 0.0) : 0.0;
    if (shownRate == m_rate)
        return; // a progress record with the same rate must not restart the swing
    m_rate = shownRate;
    setAccessibleDescription(valueText());
    QAccessibleValueChangeEvent event(this, m_rate);
    QAccessible::updateAccessibility(&event);
    const double target = SpeedPanelRules::gaugePosition(shownRate);
    if (target == m_target) {
        update(); // only the text moved (beyond the end of the scale)
        return;
    }
    m_target = target;
    // Hidden (a closed card) or without animations: jump, nothing to watch.
    if (!Theme::animationsEnabled() || !isVisible()) {
        m_animation->stop();
        m_shown = m_target;
        update();
        return;
    }
    m_animation->stop();
    m_animation->setStartValue(m_shown);
    m_animation->setEndValue(m_target);
    m_animation->start();
}

bool SpeedGauge::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

QString SpeedGauge::valueText() const
{
    return DashboardFigures::mbps(m_rate);
}

QSize SpeedGauge::sizeHint() const
{
    return {2 * kRadius + 20, 190};
}

QSize SpeedGauge::minimumSizeHint() const
{
    return {120, 120};
}

void SpeedGauge::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        setAccessibleName(I18n::t(QStringLiteral("speedTest")));
}

void SpeedGauge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    // The rate is written between the scale's two ends, 0.64 radii below the centre: fit both
    // ways, never above 110.
    const double radius =
        std::min<double>(kRadius, std::min(width() / 2.0 - 4, (height() - 4 - kTextHeight) / 1.64));
    if (radius < 20)
        return;
    const QPointF centre(width() / 2.0, 4 + radius);
    const double ring = radius - kThickness / 2;
    const QRectF ringRect(centre.x() - ring, centre.y() - ring, 2 * ring, 2 * ring);

    // Segments; the five that lie beyond 400 Mbps are not drawn, the scale ends there.
    const QList<QColor> &colors = segmentColors();
    for (int i = 0; i < kSegments; ++i) {
        const double from = i * kSegmentWidth;
        if (from >= kMax)
            break;
        const double to = std::min(kMax, from + kSegmentWidth);
        QPen pen(colors[i], kThickness, Qt::SolidLine, Qt::FlatCap);
        p.setPen(pen);
        const double startAngle = angleOf(from);
        const double span = angleOf(to) - startAngle;
        p.drawArc(ringRect, qRound(startAngle * 16), qRound(span * 16));
    }

    // Labels every 100 Mbps inside the ring.
    const QColor textColor = SurfaceColors::text();
    QColor quiet = SurfaceColors::secondaryText();
    p.setFont(OrvixStyle::font(11, 400));
    p.setPen(quiet);
    for (int mark = 0; mark <= kMax; mark += 100) {
        const QPointF at = pointAt(centre, radius - kThickness - 12, angleOf(mark));
        p.drawText(QRectF(at.x() - 20, at.y() - 8, 40, 16), Qt::AlignCenter, QString::number(mark));
    }

    // The pointer: a slim triangle from the centre towards the rate, drawn in the text colour so
    // it stands out on both themes' cards.
    const double angle = angleOf(std::clamp(m_shown, -8.0, kMax + 8.0));
    const QPointF tip = pointAt(centre, radius - kThickness - 4, angle);
    const QPointF left = pointAt(centre, 6, angle + 90);
    const QPointF right = pointAt(centre, 6, angle - 90);
    QPainterPath pointer;
    pointer.moveTo(tip);
    pointer.lineTo(left);
    pointer.lineTo(right);
    pointer.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(textColor);
    p.drawPath(pointer);
    p.drawEllipse(centre, 7, 7);

    // The rate in words, below the pivot.
    p.setPen(textColor);
    p.setFont(OrvixStyle::font(16, 700));
    const QRectF valueRect(centre.x() - radius, centre.y() + radius * 0.64, 2 * radius, kTextHeight);
    p.drawText(valueRect, Qt::AlignCenter, valueText());
}
