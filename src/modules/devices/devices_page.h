#pragma once

#include "app/view/shell_view.h"
#include "core/monitoring/known_devices_model.h"
#include "core/monitoring/presence_store.h"

#include <QCoro/QCoroTask>
#include <QTimer>
#include <QWidget>

#include <optional>

class DeviceEntryCard;
class NetworkWatch;
class OrvixButton;
class OwnerNames;
class QLabel;
class QLineEdit;
class QSortFilterProxyModel;
class QStackedLayout;
class QTableView;
class QVBoxLayout;

// Every device ever seen: picture, name, maker, addresses, first and last seen, online now. Wide (900
// px and more) a sortable grid with the actions for the selected device above it; narrow, one card
// per device with its own actions. The search narrows both. A device can be renamed (when owner
// names are kept), marked as known (no "new" mark, no alert) or forgotten after a confirmation. Each
// device shows the picture of its kind and goes by the name its card on the home screen gives it.
class DevicesPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWideBreakpoint = 900;

    // `names`: where renames go; without it there is no rename. `lastScan`: what the last scan learned
    // of each device it saw (without it, what is stored).
    DevicesPage(NetworkWatch &watch, OwnerNames *names, KnownDevicesModel::LastScan lastScan = {},
                QWidget *parent = nullptr);
    ~DevicesPage() override;

    static ShellView view(const ViewContext &context);

    bool isWide() const { return m_wide; }
    QLineEdit *searchField() const { return m_search; }
    QTableView *table() const { return m_table; }
    QList<DeviceEntryCard *> cards() const;
    OrvixButton *renameButton() const { return m_rename; }
    OrvixButton *knownButton() const { return m_known; }
    OrvixButton *forgetButton() const { return m_forget; }
    KnownDevicesModel *model() const { return m_model; }
    // The devices shown, in the order shown.
    QList<KnownDevice> shownDevices() const;

    QCoro::Task<> reload();
    // Something the last scan knows of a device changed: shown soon, a burst of names at once.
    void identitiesChanged();
    // The actions, on one device.
    void rename(const KnownDevice &device);
    QCoro::Task<> toggleKnown(KnownDevice device);
    void forget(const KnownDevice &device);

signals:
    void reloaded();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildActions();
    void updateLayout();
    void fitColumns();
    void rebuildCards();
    void updateActions();
    void updateSummary();
    std::optional<KnownDevice> selectedDevice() const;
    QCoro::Task<> forgetNow(KnownDevice device);

    NetworkWatch &m_watch;
    OwnerNames *m_names;
    KnownDevicesModel *m_model;
    QSortFilterProxyModel *m_proxy;
    QLineEdit *m_search;
    QLabel *m_summary;
    QStackedLayout *m_stack;
    QWidget *m_wideBox;
    QTableView *m_table;
    OrvixButton *m_rename = nullptr;
    OrvixButton *m_known = nullptr;
    OrvixButton *m_forget = nullptr;
    QWidget *m_cardsBox;
    QVBoxLayout *m_cardList;
    QLabel *m_empty;
    QTimer m_refresh;
    bool m_wide = true;
    int m_generation = 0;
};
