/*
 * Shows the home controller's recent activities, the latest speed test and the last device scan,
 * as rows of badge, title, date and subtitle, or shows a hint when there are none. sync() runs at
 * construction and on every controller change, but it rebuilds the rows only when the entry list
 * differs from the one shown. rowTitles and showsDivider read the built rows back by object name.
 */
#include "last_activity_card.h"

#include "controllers/home_controller.h"
#include "core/i18n/i18n.h"
#include "core/utils/date_helper.h"
#include "shared/styles/orvix_style.h"
#include "shared/styles/surface_colors.h"
#include "shared/styles/theme.h"
#include "shared/widgets/elided_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

constexpr int kIconSize = 20;

// The round badge behind an activity's icon: the primary colour at 10 %.
class IconBadge : public QWidget
{
public:
    // The badge is 40 px square and the 20 px icon is drawn at 10, 10, so the icon sits centred.
    explicit IconBadge(AppIcon icon, QWidget *parent = nullptr) : QWidget(parent), m_icon(icon)
    {
        setFixedSize(kIconSize + 20, kIconSize + 20);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = Theme::current().primary;
        fill.setAlphaF(0.1f);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(rect());
        // The icon pixmap is requested in the primary colour at the widget's device pixel ratio.
        p.drawPixmap(10, 10,
                     AppIcons::pixmap(m_icon, Theme::current().primary, kIconSize, devicePixelRatioF()));
    }

private:
    AppIcon m_icon;
};

QString shownDate(const QString &stored)
{
    // Only invalid_argument is caught; any other exception from formatting still leaves this
    // function.
    try {
        return DateHelper::formatDate(stored);
    } catch (const std::invalid_argument &) {
        return {}; // a damaged row shows no date rather than failing the card
    }
}

} // namespace

LastActivityCard::LastActivityCard(std::shared_ptr<HomeController> controller, QWidget *parent)
    : QWidget(parent), m_controller(std::move(controller)), m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("lastActivityCard"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    connect(m_controller.get(), &HomeController::changed, this, &LastActivityCard::sync);
    // The first build happens here, before any change signal arrives.
    sync();
}

void LastActivityCard::sync()
{
    const QList<RecentActivity> entries =
        recentActivities(m_controller->lastSpeedStat(), m_controller->lastScanTime());
    // m_built matters on the first call: the list starts empty, so without it an empty first
    // result would equal m_entries and the hint would never be built.
    if (m_built && entries == m_entries)
        return; // speed-test progress: nothing here moved
    m_built = true;
    m_entries = entries;
    // Clears every item: rows, dividers, the hint and the stretch. Spacers have no widget, so
    // delete gets null for them.
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (m_entries.isEmpty()) {
        auto *empty = new QLabel(I18n::t(QStringLiteral("noRecentActivity")));
        OrvixStyle::apply(empty, OrvixStyle::text(), SurfaceColors::secondaryText());
        empty->setWordWrap(true);
        empty->setContentsMargins(16, 16, 16, 16);
        m_layout->addWidget(empty);
        // The stretch keeps the hint at the top of the card.
        m_layout->addStretch(1);
        return;
    }
    for (int i = 0; i < m_entries.size(); ++i) {
        const RecentActivity &entry = m_entries[i];
        // A divider goes before every row except the first, so showsDivider is true only with two
        // or more entries.
        if (i > 0) {
            auto *divider = new QFrame;
            divider->setObjectName(QStringLiteral("activityDivider"));
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background: %1;").arg(SurfaceColors::border().name()));
            m_layout->addWidget(divider);
        }
        if (entry.kind == RecentActivity::Kind::SpeedTest) {
            // Each figure gets one decimal; a download of 93.46 shows as 93.5.
            const QString details =
                I18n::t(QStringLiteral("speedDetails"),
                        {{QStringLiteral("down"), QString::number(entry.download, 'f', 1)},
                         {QStringLiteral("up"), QString::number(entry.upload, 'f', 1)}});
            m_layout->addWidget(_buildActivityRow(entry.dateText, details, AppIcon::Speed,
                                                  I18n::t(QStringLiteral("speedTest"))));
        } else {
            m_layout->addWidget(_buildActivityRow(entry.dateText,
                                                  I18n::t(QStringLiteral("deviceVerification")),
                                                  AppIcon::Radar, I18n::t(QStringLiteral("networkScanner"))));
        }
    }
    m_layout->addStretch(1);
}

QWidget *LastActivityCard::_buildActivityRow(const QString &dateText, const QString &subtitle, AppIcon icon,
                                             const QString &title)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("activityRow"));
    row->setAccessibleName(title);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 12, 8, 12);
    layout->setSpacing(10);
    // The badge is centred vertically beside the text block, which takes the rest of the width.
    layout->addWidget(new IconBadge(icon), 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    auto *titleLabel = new ElidedLabel(title);
    titleLabel->setObjectName(QStringLiteral("activityTitle"));
    titleLabel->setFont(OrvixStyle::h4());
    // The title takes the spare width and elides, so the date to its right keeps its full text.
    top->addWidget(titleLabel, 1);
    auto *date = new QLabel(shownDate(dateText));
    OrvixStyle::apply(date, OrvixStyle::text(), SurfaceColors::secondaryText());
    top->addWidget(date);
    texts->addLayout(top);
    auto *sub = new QLabel(subtitle);
    OrvixStyle::apply(sub, OrvixStyle::subtitle1(), SurfaceColors::secondaryText());
    sub->setWordWrap(true);
    texts->addWidget(sub);
    layout->addLayout(texts, 1);
    return row;
}

QStringList LastActivityCard::rowTitles() const
{
    QStringList titles;
    // Searches all descendants, so it sees the title of every current row.
    for (const ElidedLabel *label : findChildren<ElidedLabel *>(QStringLiteral("activityTitle")))
        titles << label->text();
    return titles;
}

bool LastActivityCard::showsDivider() const
{
    return findChild<QFrame *>(QStringLiteral("activityDivider")) != nullptr;
}
