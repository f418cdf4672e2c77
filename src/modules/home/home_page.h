#pragma once

#include "app/view/shell_view.h"
#include "core/models/app_update_info.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class BannerAdWidget;
class ConnectionFacts;
class DevicesHistoryChartCard;
class HomeController;
class HomeHeader;
class InformationCard;
class LastActivityCard;
class Launcher;
class ListDevices;
class PingHistoryChartCard;
class QLabel;
class QVBoxLayout;
class Speed;
class SpeedHistoryChartCard;
class UpdateBanner;
class VerticalScrollArea;
class WrapLayout;

// What the dashboard works with besides the home controller. Tests replace each part.
struct HomeServices
{
    // Whether the connection is Wi-Fi and the internet reachable.
    std::shared_ptr<ConnectionFacts> connection;
    // The user's automatic-update setting, read when the check starts.
    std::function<bool()> automaticUpdates;
    // The update check (never fails; nothing when no newer release exists).
    std::function<QCoro::Task<std::optional<AppUpdateInfo>>(bool automaticUpdates)> checkForUpdates;
    // Where the update banner opens the release's address.
    Launcher *launcher = nullptr;
};

// The dashboard: the header of figures, the update banner once a newer release is known, and six
// cards in one or two columns (speed test, devices, recent activity and three history charts) on
// a scrolling page; a red strip over the top while the internet is unreachable.
class HomePage : public QWidget
{
    Q_OBJECT
public:
    HomePage(std::shared_ptr<HomeController> controller, HomeServices services, QWidget *parent = nullptr);
    ~HomePage() override;

    static ShellView view(const ViewContext &context);

    bool isWifi() const { return m_isWifi; }
    bool hasInternet() const { return m_hasInternet; }
    QLabel *internetBanner() const { return m_bannerInternet; }
    UpdateBanner *updateBanner() const { return m_updateBanner; }
    HomeHeader *header() const { return m_header; }
    Speed *speed() const { return m_speed; }
    ListDevices *listDevices() const { return m_devices; }
    LastActivityCard *lastActivity() const { return m_lastActivity; }
    SpeedHistoryChartCard *speedChart() const { return m_speedChart; }
    PingHistoryChartCard *pingChart() const { return m_pingChart; }
    DevicesHistoryChartCard *devicesChart() const { return m_devicesChart; }
    // The six cards, in their order in the wrap.
    const QList<QWidget *> &cards() const { return m_cards; }
    int cardWidth() const { return m_cardWidth; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void startConnectionListener();
    void startTypeConnection();
    void setHasInternet(bool hasInternet);
    void applyConnection();
    QCoro::Task<> _checkForUpdates();
    void showUpdate(const AppUpdateInfo &info);
    void syncCharts();
    void layoutCards();
    void followFrame();

    std::shared_ptr<HomeController> m_controller;
    HomeServices m_services;
    bool m_isWifi = true;
    bool m_hasInternet = true;
    bool m_firstFrameDone = false;
    bool m_followsFrame = false;
    int m_cardWidth = 0;

    QVBoxLayout *m_bannerSlot;
    HomeHeader *m_header;
    UpdateBanner *m_updateBanner = nullptr;
    VerticalScrollArea *m_scroll;
    QWidget *m_cardsBox;
    WrapLayout *m_wrap;
    Speed *m_speed;
    ListDevices *m_devices;
    LastActivityCard *m_lastActivity;
    SpeedHistoryChartCard *m_speedChart;
    PingHistoryChartCard *m_pingChart;
    DevicesHistoryChartCard *m_devicesChart;
    QList<QWidget *> m_cards;
    QLabel *m_bannerInternet;
    BannerAdWidget *m_ad;
};
