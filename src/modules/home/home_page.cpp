/*
 * Builds the dashboard page and keeps it in step with the connection, the surrounding frame and
 * the controller's data. The static view() gathers the services from the view context and creates
 * the page. The constructor stacks the header, a banner slot and a scrolling wrap of six
 * fixed-width cards, then reads the connection state once and pushes it to the speed and device
 * cards. Internet changes, resizes and shows re-run applyConnection and layoutCards. Only the
 * first show starts the activity fetch and the update check, whose result may add one closable
 * update banner.
 */
#include "home_page.h"

#include "app/view/base_page.h"
#include "controllers/home_controller.h"
#include "core/dashboard/connection_facts.h"
#include "core/i18n/i18n.h"
#include "core/layout/column_layout.h"
#include "core/settings/app_settings_controller.h"
#include "history_chart_cards.h"
#include "home_header.h"
#include "last_activity_card.h"
#include "list_devices.h"
#include "services/update_service.h"
#include "shared/styles/orvix_style.h"
#include "shared/styles/semantic_colors.h"
#include "shared/widgets/banner_ad_widget.h"
#include "shared/widgets/information_card.h"
#include "shared/widgets/update_banner.h"
#include "shared/widgets/vertical_scroll_area.h"
#include "shared/widgets/wrap_layout.h"
#include "speed.h"

#include <QLabel>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Horizontal inset shared by the header box and the card wrap, so the cards line up under the
// header.
constexpr int kSidePadding = 20;
// Room left below the last card inside the scrolling wrap.
constexpr int kBottomPadding = 65;
constexpr int kGapUnderHeader = 15;

// A fixed horizontal policy lets the setFixedWidth calls in layoutCards alone decide each card's
// width; vertically a card may shrink below its hint but never grow past it.
QWidget *fixedWidthCard(QWidget *card)
{
    card->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Maximum);
    return card;
}

} // namespace

ShellView HomePage::view(const ViewContext &context)
{
    const QString title = I18n::t(QStringLiteral("lanorixTitle"));
    // Without a home controller the shell gets the title and no page.
    if (!context.data.homeController)
        return {title, nullptr, {}};
    HomeServices services;
    services.connection = std::make_shared<NetworkInformationFacts>();
    std::shared_ptr<AppSettingsController> settings = context.data.settingsController;
    // The lambda holds its own share of the settings controller; with none, the check counts as
    // automatic.
    services.automaticUpdates = [settings] { return settings ? settings->automaticUpdates() : true; };
    // With no update service, checkForUpdates stays empty and _checkForUpdates returns at once.
    if (std::shared_ptr<UpdateService> updates = context.data.updateService) {
        services.checkForUpdates = [updates](bool automatic) { return updates->checkForUpdates(automatic); };
    }
    services.launcher = &context.launcher;
    return {title, new HomePage(context.data.homeController, std::move(services)), {}};
}

HomePage::HomePage(std::shared_ptr<HomeController> controller, HomeServices services, QWidget *parent)
    : QWidget(parent), m_controller(std::move(controller)), m_services(std::move(services)),
      m_bannerSlot(new QVBoxLayout), m_header(new HomeHeader(m_controller)), m_cardsBox(new QWidget),
      m_wrap(new WrapLayout(m_cardsBox, HomeLayout::kSpacing)), m_speed(new Speed(m_controller)),
      m_devices(new ListDevices(m_controller)), m_lastActivity(new LastActivityCard(m_controller)),
      m_speedChart(new SpeedHistoryChartCard), m_pingChart(new PingHistoryChartCard),
      m_devicesChart(new DevicesHistoryChartCard), m_bannerInternet(new QLabel(this)),
      m_ad(new BannerAdWidget(this))
{
    setObjectName(QStringLiteral("homePage"));

    // From top to bottom: the padded header, the banner slot at full width, a fixed gap, then the
    // scroll area taking all remaining height.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *headerBox = new QVBoxLayout;
    headerBox->setContentsMargins(kSidePadding, 0, kSidePadding, 0);
    headerBox->addWidget(m_header);
    outer->addLayout(headerBox);
    m_bannerSlot->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(m_bannerSlot);
    outer->addSpacing(kGapUnderHeader);

    auto *speedCard = new InformationCard(I18n::t(QStringLiteral("speedTest")), m_speed, true);
    // The card starts at the speed widget's current body height and follows every later change of
    // it.
    speedCard->setOpenBodyHeight(m_speed->bodyHeight());
    connect(m_speed, &Speed::bodyHeightChanged, speedCard, &InformationCard::setOpenBodyHeight);
    m_cards = {
        fixedWidthCard(speedCard),
        fixedWidthCard(new InformationCard(I18n::t(QStringLiteral("connectedDevices")), m_devices, true)),
        fixedWidthCard(new InformationCard(I18n::t(QStringLiteral("lastActivities")), m_lastActivity, true)),
        fixedWidthCard(m_speedChart),
        fixedWidthCard(m_pingChart),
        fixedWidthCard(m_devicesChart),
    };
    m_wrap->setContentsMargins(kSidePadding, 0, kSidePadding, kBottomPadding);
    for (QWidget *card : m_cards)
        m_wrap->addWidget(card);
    // The cards go into the wrap before the scroll area takes the box.
    m_scroll = new VerticalScrollArea(m_cardsBox);
    outer->addWidget(m_scroll, 1);

    // The warning strip lies over the top of the page, above everything else.
    m_bannerInternet->setObjectName(QStringLiteral("bannerInternet"));
    m_bannerInternet->setText(I18n::t(QStringLiteral("connectToWifi")));
    m_bannerInternet->setAlignment(Qt::AlignCenter);
    m_bannerInternet->setWordWrap(true);
    m_bannerInternet->setMargin(8);
    m_bannerInternet->setAutoFillBackground(true);
    QPalette strip = m_bannerInternet->palette();
    strip.setColor(QPalette::Window, QColor(SemanticColors::error));
    strip.setColor(QPalette::WindowText, Qt::white);
    m_bannerInternet->setPalette(strip);
    m_bannerInternet->setFont(OrvixStyle::text());
    // It is in no layout, so applyConnection positions and raises it by hand.
    m_bannerInternet->hide();

    // The order matters: both flags are read before applyConnection pushes them, and the charts
    // are filled once before they follow the controller's changes.
    startConnectionListener();
    startTypeConnection();
    applyConnection();
    syncCharts();
    connect(m_controller.get(), &HomeController::changed, this, &HomePage::syncCharts);
}

HomePage::~HomePage() = default;

void HomePage::startConnectionListener()
{
    if (!m_services.connection)
        return;
    // A facts object that cannot tell leaves the internet flag at its default of true.
    if (const std::optional<bool> internet = m_services.connection->hasInternet())
        m_hasInternet = *internet;
    // The connection to a member of this page ends with it.
    connect(m_services.connection.get(), &ConnectionFacts::internetChanged, this, &HomePage::setHasInternet);
}

void HomePage::startTypeConnection()
{
    // A platform that cannot say keeps the last answer (Wi-Fi at first).
    if (m_services.connection)
        m_isWifi = m_services.connection->isWifi().value_or(m_isWifi);
}

// Only internetChanged is listened to, so the connection type is read again on each such change
// before everything is reapplied.
void HomePage::setHasInternet(bool hasInternet)
{
    m_hasInternet = hasInternet;
    startTypeConnection();
    applyConnection();
}

void HomePage::applyConnection()
{
    m_speed->setConnection(m_hasInternet, m_isWifi);
    // Scanning needs both flags: with internet but no Wi-Fi the speed card still gets the state,
    // the scan is refused and the strip stays hidden.
    m_devices->setCanScan(m_hasInternet && m_isWifi);
    m_bannerInternet->setVisible(!m_hasInternet);
    if (!m_hasInternet) {
        // The strip spans the full page width at the height its wrapped text needs; resizeEvent
        // calls this again so the strip follows width changes.
        m_bannerInternet->setGeometry(0, 0, width(), m_bannerInternet->heightForWidth(width()));
        m_bannerInternet->raise();
    }
}

void HomePage::syncCharts()
{
    const HomeController &home = *m_controller;
    m_speedChart->setHistory(home.speedHistory());
    m_pingChart->setHistory(home.speedHistory());
    m_devicesChart->setHistory(home.scanHistory());
}

void HomePage::showEvent(QShowEvent *event)
{
    // Frame following and card widths run on every show; the guard below keeps the fetch and the
    // update check to the first show.
    QWidget::showEvent(event);
    followFrame();
    layoutCards();
    if (m_firstFrameDone)
        return;
    m_firstFrameDone = true;
    // After the first frame: load the dashboard's data and ask for a newer release, side by side.
    QTimer::singleShot(0, this, [this] {
        m_controller->fetchLastActivities();
        _checkForUpdates();
    });
}

// Walks up the parents to the nearest BasePage and ties the header's narrow mode to that page's
// drawer. The flag is set only when such a page is found, so a page shown outside one tries again
// on its next show.
void HomePage::followFrame()
{
    if (m_followsFrame)
        return;
    for (QWidget *ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto *page = qobject_cast<BasePage *>(ancestor)) {
            m_followsFrame = true;
            m_header->setNarrow(page->hasDrawer());
            connect(page, &BasePage::hasDrawerChanged, m_header, &HomeHeader::setNarrow);
            return;
        }
    }
}

void HomePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutCards();
    applyConnection();
}

void HomePage::layoutCards()
{
    // The room of a scroll bar is always kept, so a bar that comes and goes never flips the columns.
    const int width = this->width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int cardWidth = HomeLayout::cardWidth(width);
    // Skips fixing all six widths again when a resize leaves the card width as it was.
    if (cardWidth == m_cardWidth)
        return;
    m_cardWidth = cardWidth;
    for (QWidget *card : m_cards)
        card->setFixedWidth(cardWidth);
}

QCoro::Task<> HomePage::_checkForUpdates()
{
    if (!m_services.checkForUpdates)
        co_return;
    // The page may be destroyed while the check is awaited; the guarded pointer tells afterwards.
    const QPointer<HomePage> self(this);
    // With no setting reader the check counts as automatic, as in view().
    const bool automatic = m_services.automaticUpdates ? m_services.automaticUpdates() : true;
    QCoro::Task<std::optional<AppUpdateInfo>> check = m_services.checkForUpdates(automatic);
    const std::optional<AppUpdateInfo> update = co_await check;
    if (!self || !update)
        co_return;
    showUpdate(*update);
}

void HomePage::showUpdate(const AppUpdateInfo &info)
{
    // At most one banner at a time, and none without a launcher to open the release.
    if (m_updateBanner || !m_services.launcher)
        return;
    const QPointer<HomePage> self(this);
    m_updateBanner = new UpdateBanner(info.latest.version, info.latest.url, *m_services.launcher, [self] {
        // Closed for the life of this page; a new visit checks again.
        if (!self || !self->m_updateBanner)
            return;
        self->m_updateBanner->hide();
        self->m_updateBanner->deleteLater();
        self->m_updateBanner = nullptr;
    });
    // The slot sits between the header and the gap, so the banner pushes the cards down rather
    // than covering them.
    m_bannerSlot->addWidget(m_updateBanner);
}
