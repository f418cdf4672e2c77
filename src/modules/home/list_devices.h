#pragma once

#include "core/identity/device_identity.h"
#include "core/models/device_model.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <memory>
#include <optional>

class DeviceCard;
class HomeController;
class IconButton;
class LoadingAnimation;
class OrvixButton;
class QLabel;
class QStackedLayout;
class ThinProgressBar;
class QVBoxLayout;
class VerticalScrollArea;

// The content of the dashboard's device card: the start button before a scan, the loading
// animation until the first device is found, the list of devices, the progress strip along the
// bottom while a scan runs, and a floating refresh button once it is over. It follows the home
// controller and announces each scan it started with the number of devices found.
class ListDevices : public QWidget
{
    Q_OBJECT
public:
    explicit ListDevices(std::shared_ptr<HomeController> controller, QWidget *parent = nullptr);

    // A new scan may be started (internet reachable and on Wi-Fi).
    void setCanScan(bool canScan);

    OrvixButton *startButton() const { return m_start; }
    IconButton *refreshButton() const { return m_refresh; }
    LoadingAnimation *loading() const { return m_loading; }
    QWidget *progressStrip() const { return m_strip; }
    QLabel *progressLabel() const { return m_progressText; }
    QList<DeviceCard *> cards() const;

signals:
    // A scan started here has ended and its notice was opened.
    void scanAnnounced(int count);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void sync();
    void buildDeviceList();
    void placeOverlays();
    // What is known of the device now (its identity, or at least its maker and role).
    DeviceIdentity identityOf(const DeviceModel &device) const;
    QCoro::Task<> _startScan();

    std::shared_ptr<HomeController> m_controller;
    QStackedLayout *m_stack;
    QWidget *m_empty;
    OrvixButton *m_start;
    LoadingAnimation *m_loading;
    VerticalScrollArea *m_scroll;
    QWidget *m_listBox;
    QVBoxLayout *m_list;
    QWidget *m_strip;
    ThinProgressBar *m_stripBar;
    QLabel *m_progressText;
    IconButton *m_refresh;
    bool m_canScan = true;
    // What the list was last built from, so a progress record does not rebuild it.
    QList<DeviceModel> m_shownDevices;
    std::optional<QString> m_shownLocalIp;
    std::optional<QString> m_shownGatewayIp;
};
