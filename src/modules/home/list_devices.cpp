/*
 * Shows the device scan as one of three stacked pages. A start button shows while nothing is
 * known, a loading animation while the first scan has found nothing yet, and a scrolling list of
 * device cards once any device exists. sync() runs on every controller change and picks the page,
 * the progress strip over the bottom during a scan and the refresh button floating in a bottom
 * gutter; placeOverlays positions both by hand. buildDeviceList keeps the matching leading cards,
 * identity updates patch cards in place, and _startScan runs the controller's scan and reports its
 * end in a dialog.
 */
#include "list_devices.h"

#include "controllers/home_controller.h"
#include "controllers/scan_failure.h"
#include "core/dashboard/device_list_rules.h"
#include "core/i18n/i18n.h"
#include "core/identity/identity_rules.h"
#include "core/monitoring/network_watch.h"
#include "core/utils/failure_text.h"
#include "device_card.h"
#include "shared/styles/orvix_style.h"
#include "shared/styles/semantic_colors.h"
#include "shared/widgets/device_name_dialog.h"
#include "shared/widgets/dialogs.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/loading_animation.h"
#include "shared/widgets/orvix_button.h"
#include "shared/widgets/vertical_scroll_area.h"
#include "thin_progress_bar.h"

#include <QDebug>
#include <QLabel>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kStartWidth = 140;
constexpr int kRefreshBox = 44;
// 44 plus 8, so the button sits centred in the gutter, 4 px above the bottom edge.
constexpr int kRefreshGutter = kRefreshBox + 8;

// These values must match the order of the addWidget calls on m_stack below.
enum Page { EmptyPage, LoadingPage, ListPage };

} // namespace

ListDevices::ListDevices(std::shared_ptr<HomeController> controller, QWidget *parent)
    : QWidget(parent), m_controller(std::move(controller)), m_stack(new QStackedLayout), m_empty(new QWidget),
      m_start(new OrvixButton(I18n::t(QStringLiteral("startScanner")), kStartWidth)),
      m_loading(new LoadingAnimation), m_listBox(new QWidget), m_list(new QVBoxLayout(m_listBox)),
      m_strip(new QWidget(this)),
      m_stripBar(new ThinProgressBar(QColor(SemanticColors::devices),
                                     I18n::t(QStringLiteral("scanningDevices")), m_strip)),
      m_progressText(new QLabel(m_strip)), m_refresh(new IconButton(AppIcon::Refresh, 24, kRefreshBox, this))
{
    setObjectName(QStringLiteral("listDevices"));

    auto *emptyLayout = new QVBoxLayout(m_empty);
    emptyLayout->addWidget(m_start, 0, Qt::AlignCenter);

    // The refresh button floats in a gutter of its own below the list (see sync()), so no card, the
    // last or one scrolled half into view, ever slides its controls under it.
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(8);
    // The stretch stays last, and insertWidget places each card at its own index ahead of it.
    m_list->addStretch(1);
    m_scroll = new VerticalScrollArea(m_listBox);

    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_scroll);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_stack);

    // The strip: white at 30 % over the bottom edge, the bar 10 px above the text.
    m_strip->setObjectName(QStringLiteral("scanProgressStrip"));
    m_strip->setAttribute(Qt::WA_StyledBackground);
    m_strip->setStyleSheet(QStringLiteral("#scanProgressStrip { background: rgba(255, 255, 255, 77); }"));
    auto *stripLayout = new QVBoxLayout(m_strip);
    stripLayout->setContentsMargins(8, 4, 8, 4);
    stripLayout->setSpacing(10);
    OrvixStyle::apply(m_progressText, OrvixStyle::subtitle1());
    m_progressText->setAlignment(Qt::AlignCenter);
    stripLayout->addWidget(m_stripBar);
    stripLayout->addWidget(m_progressText);

    m_refresh->setToolTip(I18n::t(QStringLiteral("startScanner")));
    m_refresh->setAccessibleName(m_refresh->toolTip());
    m_refresh->setColor(QColor(SemanticColors::upload));

    connect(m_start, &OrvixButton::clicked, this, [this] { _startScan(); });
    connect(m_refresh, &IconButton::clicked, this, [this] { _startScan(); });
    connect(m_controller.get(), &HomeController::changed, this, &ListDevices::sync);
    // Names, makers and kinds fill in card by card, in place.
    connect(&m_controller->identities(), &DeviceIdentities::identityChanged, this,
            [this](const DeviceIdentity &identity) {
                // Cards are matched by IP address; a card with a different IP is left alone.
                for (DeviceCard *card : cards()) {
                    if (card->identity().ip == identity.ip)
                        card->setIdentity(identity);
                }
            });
    sync();
}

DeviceIdentity ListDevices::identityOf(const DeviceModel &device) const
{
    const HomeController &home = *m_controller;
    // A known identity comes first; otherwise a first guess is built from the IP and MAC, the
    // local IP (empty when unknown) and the gateway.
    if (std::optional<DeviceIdentity> known = home.identities().identityOf(device.ip))
        return *known;
    return DeviceIdentities::initial({device.ip, device.mac}, home.localIp().value_or(QString()),
                                     home.gatewayIp());
}

QList<DeviceCard *> ListDevices::cards() const
{
    // Direct children only, so the cards' own child widgets are not returned; the stretch is not a
    // widget and never appears.
    return m_listBox->findChildren<DeviceCard *>(Qt::FindDirectChildrenOnly);
}

void ListDevices::setCanScan(bool canScan)
{
    // Skips the rebuild when nothing changed.
    if (m_canScan == canScan)
        return;
    m_canScan = canScan;
    sync();
}

void ListDevices::sync()
{
    const HomeController &home = *m_controller;
    const bool scanning = home.isScanning();
    const bool haveDevices = !home.devices().isEmpty();

    // Devices win over scanning: once the first device arrives the list shows even while the scan
    // goes on, and the loading page shows only while a scan has found nothing.
    if (scanning && !haveDevices)
        m_stack->setCurrentIndex(LoadingPage);
    else if (haveDevices)
        m_stack->setCurrentIndex(ListPage);
    else
        m_stack->setCurrentIndex(EmptyPage);
    // The start button shows only on the empty page, and only when scanning is allowed.
    m_start->setVisible(!scanning && !haveDevices && m_canScan);
    if (haveDevices)
        buildDeviceList();

    m_strip->setVisible(scanning);
    if (scanning) {
        const double fraction = home.scanProgress();
        m_stripBar->setFraction(fraction);
        const QString text = DeviceListRules::progressText(fraction);
        // Compares first, to skip setting the same text on every progress tick.
        if (m_progressText->text() != text)
            m_progressText->setText(text);
    }
    const bool refresh = !scanning && haveDevices && m_canScan;
    m_refresh->setVisible(refresh);
    // The bottom margin opens a 52 px gutter under the list while the refresh button shows, and
    // closes it otherwise.
    layout()->setContentsMargins(0, 0, 0, refresh ? kRefreshGutter : 0);
    placeOverlays();
}

void ListDevices::buildDeviceList()
{
    const HomeController &home = *m_controller;
    // Unchanged devices and addresses leave the cards as they are.
    if (home.devices() == m_shownDevices && home.localIp() == m_shownLocalIp &&
        home.gatewayIp() == m_shownGatewayIp)
        return;
    // Devices are only ever added during a scan: keep the cards already shown when they still match.
    QList<DeviceCard *> existing = cards();
    int keep = 0;
    const bool sameAddresses = home.localIp() == m_shownLocalIp && home.gatewayIp() == m_shownGatewayIp;
    // Example: shown [A, B, C], now [A, B, X, D]. keep becomes 2, C is deleted, and X and D are
    // inserted at indices 2 and 3. If the local or gateway IP changed, keep stays 0 and every card
    // is rebuilt, since the initial identities depend on both.
    while (sameAddresses && keep < existing.size() && keep < home.devices().size() &&
           keep < m_shownDevices.size() && m_shownDevices[keep] == home.devices()[keep])
        ++keep;
    for (int i = keep; i < existing.size(); ++i)
        delete existing[i];
    for (int i = keep; i < home.devices().size(); ++i) {
        const DeviceModel &device = home.devices()[i];
        auto *card = new DeviceCard(identityOf(device));
        connect(card, &DeviceCard::renameRequested, this, [this](const DeviceIdentity &identity) {
            showDeviceNameDialog(
                this, m_controller->identities(),
                {identity.mac, identity.ip, identity.ownerName, IdentityRules::networkName(identity.facts)});
        });
        // Marks are added only when a card is created; a kept card keeps the marks it was built
        // with.
        if (const NetworkWatch *watch = home.networkWatch()) {
            for (const NetworkWatch::Mark &mark : watch->marksOf(device.ip, device.mac))
                card->addMark(mark.text, mark.warning);
        }
        m_list->insertWidget(i, card);
    }
    m_shownDevices = home.devices();
    m_shownLocalIp = home.localIp();
    m_shownGatewayIp = home.gatewayIp();
}

void ListDevices::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeOverlays();
}

void ListDevices::placeOverlays()
{
    // isVisibleTo(this) is used rather than isVisible, so placement also works before this widget
    // itself is on screen.
    if (m_strip->isVisibleTo(this)) {
        const int height = m_strip->sizeHint().height();
        m_strip->setGeometry(0, this->height() - height, width(), height);
        m_strip->raise();
    }
    if (m_refresh->isVisibleTo(this)) {
        // The right edge is inset 8 px; vertically this gives the 4 px centring inside the gutter.
        m_refresh->move(width() - kRefreshBox - 8,
                        this->height() - kRefreshBox - (kRefreshGutter - kRefreshBox) / 2);
        m_refresh->raise();
    }
}

QCoro::Task<> ListDevices::_startScan()
{
    if (m_controller->isScanning())
        co_return; // scans never overlap
    const QPointer<ListDevices> self(this);
    // A copy of the controller keeps it alive through the await even if this widget goes away.
    const std::shared_ptr<HomeController> controller = m_controller;
    // A scan that fails says so, in the person's words, with the technical text behind the toggle.
    QString failure;
    QString message;
    try {
        co_await controller->startDeviceScan();
    } catch (const ScanFailure &scanFailure) {
        // ScanFailure carries both the technical text and a message for the person; any other
        // exception gets the generic scanFailed message with the current exception's text.
        failure = QString::fromStdString(scanFailure.what());
        message = scanFailure.message();
    } catch (...) {
        failure = currentFailureText();
        message = I18n::t(QStringLiteral("scanFailed"));
    }
    if (!failure.isEmpty()) {
        // The log entry is written even when the widget is gone; the alert shows only when it
        // still exists.
        qDebug().noquote() << QStringLiteral("Device scan failed: ") + failure;
        if (self)
            Dialogs::alert(this, failure, message);
        co_return;
    }
    if (!self)
        co_return;
    // Only while the list is shown: a scan that ends as the person changes screens says nothing.
    const int count = static_cast<int>(controller->devices().size());
    // Example: 7 devices of which 2 are new picks scanCompletedNew with both numbers; with no
    // watch or no new device, scanCompleted is used with the count only.
    const int fresh = controller->networkWatch() ? controller->networkWatch()->newDeviceCount() : 0;
    // scanAnnounced is emitted only when the success dialog returns true.
    if (Dialogs::success(this, fresh > 0 ? I18n::t(QStringLiteral("scanCompletedNew"),
                                                   {{QStringLiteral("count"), QString::number(count)},
                                                    {QStringLiteral("new"), QString::number(fresh)}})
                                         : I18n::t(QStringLiteral("scanCompleted"),
                                                   {{QStringLiteral("count"), QString::number(count)}})))
        emit scanAnnounced(count);
}
