/*
 * Lists every known device from the network watch through a filtering, sorting proxy that both the
 * wide grid and the narrow cards read, so both show the same rows in the same order. A stacked
 * layout shows the grid, the cards or an empty message, chosen by width and by whether any row is
 * shown. reload fetches devices as a coroutine, guarded by a generation counter and a QPointer,
 * then rebuilds the cards, layout, column widths, actions and summary. Rename, mark-known and
 * forget start from the grid's buttons and keys or from card signals, and failures end in alert
 * dialogs.
 */
#include "devices_page.h"

#include "controllers/home_controller.h"
#include "core/i18n/i18n.h"
#include "core/monitoring/known_devices_model.h"
#include "core/monitoring/network_watch.h"
#include "core/monitoring/owner_names.h"
#include "core/utils/failure_text.h"
#include "device_entry_card.h"
#include "shared/styles/app_icons.h"
#include "shared/styles/orvix_style.h"
#include "shared/styles/semantic_colors.h"
#include "shared/styles/surface_colors.h"
#include "shared/styles/theme.h"
#include "shared/widgets/confirm_dialog.h"
#include "shared/widgets/device_name_dialog.h"
#include "shared/widgets/device_picture.h"
#include "shared/widgets/dialogs.h"
#include "shared/widgets/orvix_button.h"
#include "shared/widgets/vertical_scroll_area.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QStackedLayout>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Width of each action button above the grid; kMaxColumnWidth caps every fitted column but the
// name, and kMinNameWidth is the name column's floor.
constexpr int kActionWidth = 170;
constexpr int kMaxColumnWidth = 180;
constexpr int kMinNameWidth = 160;

// The grid's cells, with each device's picture beside its name.
class DevicesProxy : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // Adds an icon for the device's kind, read from the source's KindRole, only in the name
    // column; every other role and column passes through unchanged.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DecorationRole && index.column() == KnownDevicesModel::Name) {
            const auto kind = DeviceKind(index.data(KnownDevicesModel::KindRole).toInt());
            return AppIcons::icon(DevicePicture::iconOf(kind), SurfaceColors::text(), 20);
        }
        return QSortFilterProxyModel::data(index, role);
    }
};

// Qt style sheet from the current theme: %1 card, %2 text, %3 border (also the grid lines and the
// header's underline), %4 the selection background.
QString tableStyle()
{
    const ColorScheme &scheme = Theme::current();
    return QStringLiteral("QTableView { background: %1; color: %2; border: 1px solid %3; border-radius: 8px;"
                          " gridline-color: %3; selection-background-color: %4; selection-color: %2; }"
                          "QHeaderView::section { background: %1; color: %2; border: none;"
                          " border-bottom: 1px solid %3; padding: 6px; font-weight: 600; }")
        .arg(SurfaceColors::card().name(), SurfaceColors::text().name(), SurfaceColors::border().name(),
             scheme.primaryContainer.name());
}

} // namespace

DevicesPage::DevicesPage(NetworkWatch &watch, OwnerNames *names, KnownDevicesModel::LastScan lastScan,
                         QWidget *parent)
    : QWidget(parent), m_watch(watch), m_names(names), m_model(new KnownDevicesModel(this)),
      m_proxy(new DevicesProxy(this)), m_search(new QLineEdit), m_summary(new QLabel),
      m_stack(new QStackedLayout), m_wideBox(new QWidget), m_table(new QTableView), m_cardsBox(new QWidget),
      m_cardList(new QVBoxLayout), m_empty(new QLabel)
{
    setObjectName(QStringLiteral("devicesPage"));
    // The model asks for owner names by MAC only when names are kept; the lambda copies the
    // pointer rather than capturing this.
    if (m_names)
        m_model->setOwnerName([names = m_names](const QString &mac) { return names->ownerNameOf(mac); });
    m_model->setLastScan(std::move(lastScan));
    // The single-shot 100 ms timer gathers identity changes into one identity refresh and card
    // rebuild.
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(100);
    connect(&m_refresh, &QTimer::timeout, this, [this] {
        m_model->refreshIdentities();
        rebuildCards();
    });
    m_proxy->setSourceModel(m_model);
    m_proxy->setSortRole(KnownDevicesModel::SortRole);
    m_proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    // Filter column -1 makes the search match text in any column, ignoring case.
    m_proxy->setFilterKeyColumn(-1);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 0, 16, 16);
    outer->setSpacing(12);

    m_search->setObjectName(QStringLiteral("devicesSearch"));
    m_search->setPlaceholderText(I18n::t(QStringLiteral("devicesSearch")));
    m_search->setAccessibleName(I18n::t(QStringLiteral("devicesSearch")));
    m_search->setClearButtonEnabled(true);
    m_search->setFont(OrvixStyle::text());
    m_search->setFixedHeight(39);
    // eventFilter sees the search's key presses so Down can move into the grid.
    m_search->installEventFilter(this);
    OrvixStyle::apply(m_summary, OrvixStyle::subtitle1(), SurfaceColors::text());
    m_summary->setObjectName(QStringLiteral("devicesSummary"));
    auto *top = new QHBoxLayout;
    top->addWidget(m_search, 1);
    top->addWidget(m_summary);
    outer->addLayout(top);

    // Wide: the actions for the selected device above a sortable grid.
    auto *wide = new QVBoxLayout(m_wideBox);
    wide->setContentsMargins(0, 0, 0, 0);
    wide->setSpacing(12);
    wide->addWidget(buildActions());
    m_table->setObjectName(QStringLiteral("devicesTable"));
    m_table->setAccessibleName(I18n::t(QStringLiteral("devicesTitle")));
    m_table->setModel(m_proxy);
    m_table->setSortingEnabled(true);
    m_table->sortByColumn(KnownDevicesModel::LastSeen, Qt::DescendingOrder);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setTabKeyNavigation(false);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(false);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_table->setFont(OrvixStyle::text());
    m_table->setStyleSheet(tableStyle());
    m_table->installEventFilter(this);
    // The viewport's resizes refit the column widths through eventFilter.
    m_table->viewport()->installEventFilter(this);
    wide->addWidget(m_table, 1);
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DevicesPage::updateActions);
    // Activating a row renames its device, only when owner names are kept.
    connect(m_table, &QTableView::activated, this, [this] {
        if (const std::optional<KnownDevice> device = selectedDevice(); device && m_names)
            rename(*device);
    });

    // Narrow: one card per device.
    auto *cardsContent = new QWidget;
    m_cardList->setParent(nullptr);
    cardsContent->setLayout(m_cardList);
    m_cardList->setContentsMargins(0, 0, 0, 0);
    m_cardList->setSpacing(8);
    // This stretch stays the layout's last item: rebuildCards removes everything before it and
    // inserts cards ahead of it.
    m_cardList->addStretch(1);
    auto *narrow = new QVBoxLayout(m_cardsBox);
    narrow->setContentsMargins(0, 0, 0, 0);
    narrow->addWidget(new VerticalScrollArea(cardsContent));

    m_empty->setObjectName(QStringLiteral("devicesEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    OrvixStyle::apply(m_empty, OrvixStyle::text(), SurfaceColors::text());

    // Stack order is grid, cards, empty message; updateLayout picks among them.
    m_stack->addWidget(m_wideBox);
    m_stack->addWidget(m_cardsBox);
    m_stack->addWidget(m_empty);
    outer->addLayout(m_stack, 1);

    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Surrounding spaces are trimmed, so " pc " filters like "pc"; the cards, view choice,
        // actions and summary then follow the new filter.
        m_proxy->setFilterFixedString(text.trimmed());
        rebuildCards();
        updateLayout();
        updateActions();
        updateSummary();
    });
    // A re-sort changes the proxy's order, so the cards are rebuilt to match it.
    connect(m_proxy, &QAbstractItemModel::layoutChanged, this, &DevicesPage::rebuildCards);
    connect(&m_watch, &NetworkWatch::devicesChanged, this, [this] { reload(); });
    updateActions();
    // The first load starts here and runs on after the constructor returns, finishing when the
    // devices arrive.
    reload();
}

DevicesPage::~DevicesPage() = default;

QWidget *DevicesPage::buildActions()
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    if (m_names) {
        m_rename = new OrvixButton(I18n::t(QStringLiteral("devicesRename")), kActionWidth);
        m_rename->setObjectName(QStringLiteral("devicesRenameButton"));
        connect(m_rename, &OrvixButton::clicked, this, [this] {
            if (const std::optional<KnownDevice> device = selectedDevice())
                rename(*device);
        });
        row->addWidget(m_rename);
    }
    m_known = new OrvixButton(I18n::t(QStringLiteral("devicesMarkKnown")), kActionWidth);
    m_known->setObjectName(QStringLiteral("devicesKnownButton"));
    connect(m_known, &OrvixButton::clicked, this, [this] {
        if (const std::optional<KnownDevice> device = selectedDevice())
            toggleKnown(*device);
    });
    row->addWidget(m_known);
    m_forget = new OrvixButton(I18n::t(QStringLiteral("devicesForget")), kActionWidth,
                               QColor(SemanticColors::error));
    m_forget->setObjectName(QStringLiteral("devicesForgetButton"));
    connect(m_forget, &OrvixButton::clicked, this, [this] {
        if (const std::optional<KnownDevice> device = selectedDevice())
            forget(*device);
    });
    row->addWidget(m_forget);
    row->addStretch(1);
    return box;
}

// Without a home controller or its network watch the shell gets the title and no page.
ShellView DevicesPage::view(const ViewContext &context)
{
    const QString title = I18n::t(QStringLiteral("devicesTitle"));
    NetworkWatch *watch = context.data.homeController ? context.data.homeController->networkWatch() : nullptr;
    if (!watch)
        return {title, nullptr, {}};
    DeviceIdentities &identities = context.data.homeController->identities();
    // The last-scan lambda holds the identities by reference, so they must outlive the page; the
    // connection below, with the page as its context, feeds their changes to identitiesChanged.
    auto *page = new DevicesPage(*watch, &identities,
                                 [&identities](const QString &ip) { return identities.identityOf(ip); });
    QObject::connect(&identities, &DeviceIdentities::identityChanged, page, &DevicesPage::identitiesChanged);
    return {title, page, {}};
}

void DevicesPage::identitiesChanged()
{
    // Starting only when idle, never restarting, means a burst of changes refreshes once, 100 ms
    // after the first of them.
    if (!m_refresh.isActive())
        m_refresh.start();
}

QCoro::Task<> DevicesPage::reload()
{
    const QPointer<DevicesPage> self(this);
    // Each call takes a new generation, and a call that finds a newer one after an await drops its
    // result. Example: load 1 starts, load 2 starts, load 1 returns last; 1 is not 2, so its older
    // list is discarded.
    const int generation = ++m_generation;
    if (OwnerNames *names = m_names) {
        // The names kept are known before any scan, so every row shows its owner's name.
        co_await names->readOwnerNames();
        // The page may have been destroyed during the await, so the QPointer is checked before any
        // member is touched.
        if (!self || generation != m_generation)
            co_return;
    }
    QList<KnownDevice> devices;
    try {
        devices = co_await m_watch.devices();
    } catch (...) {
        // The failure text is taken inside the catch, while the exception is current; the alert
        // shows only for the newest load on a live page.
        const QString failure = currentFailureText();
        if (self && generation == m_generation)
            Dialogs::alert(this, failure, I18n::t(QStringLiteral("devicesLoadError")));
        co_return;
    }
    // Only the newest load is shown: an older one finishing late must not bring back a device.
    if (!self || generation != m_generation)
        co_return;
    // The selection is saved before the model is given new devices and restored by matching
    // rowIds, scanning proxy rows so the selected row is the one shown.
    const std::optional<KnownDevice> selected = selectedDevice();
    m_model->setDevices(std::move(devices));
    if (selected) {
        for (int row = 0; row < m_proxy->rowCount(); ++row) {
            const QModelIndex index = m_proxy->index(row, 0);
            if (m_model->devices()[m_proxy->mapToSource(index).row()].rowIds == selected->rowIds) {
                m_table->selectRow(row);
                break;
            }
        }
    }
    rebuildCards();
    updateLayout();
    fitColumns();
    updateActions();
    updateSummary();
    // Emitted only after a load that was shown, not after a failed or outdated one.
    emit reloaded();
}

QList<KnownDevice> DevicesPage::shownDevices() const
{
    QList<KnownDevice> shown;
    for (int row = 0; row < m_proxy->rowCount(); ++row)
        shown << m_model->devices()[m_proxy->mapToSource(m_proxy->index(row, 0)).row()];
    return shown;
}

QList<DeviceEntryCard *> DevicesPage::cards() const
{
    return m_cardsBox->findChildren<DeviceEntryCard *>();
}

void DevicesPage::rebuildCards()
{
    // Removes every item but the last, the trailing stretch, deleting each card widget and its
    // layout item.
    while (m_cardList->count() > 1) {
        QLayoutItem *item = m_cardList->takeAt(0);
        delete item->widget();
        delete item;
    }
    const QList<KnownDevice> shown = shownDevices();
    for (int i = 0; i < shown.size(); ++i) {
        auto *card = new DeviceEntryCard(shown[i], *m_model, m_names != nullptr);
        connect(card, &DeviceEntryCard::renameRequested, this, &DevicesPage::rename);
        connect(card, &DeviceEntryCard::knownRequested, this,
                [this](const KnownDevice &device) { toggleKnown(device); });
        connect(card, &DeviceEntryCard::forgetRequested, this, &DevicesPage::forget);
        // Inserting at i keeps the cards in shown order, ahead of the stretch.
        m_cardList->insertWidget(i, card);
    }
}

void DevicesPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A resize across the 900 px breakpoint switches between grid and cards.
    updateLayout();
}

void DevicesPage::updateLayout()
{
    // The width mode is recorded even when the empty message shows, since eventFilter reads it for
    // Down from the search.
    m_wide = width() >= kWideBreakpoint;
    if (m_model->rowCount() == 0 || m_proxy->rowCount() == 0) {
        // An empty model and a search that hides every device get different messages.
        m_empty->setText(I18n::t(m_model->rowCount() == 0 ? QStringLiteral("devicesEmpty")
                                                          : QStringLiteral("devicesNoMatch")));
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    m_stack->setCurrentWidget(m_wide ? m_wideBox : m_cardsBox);
}

std::optional<KnownDevice> DevicesPage::selectedDevice() const
{
    // Selection is single, so the first selected row is the only one; a source row outside the
    // model's devices yields no device.
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return std::nullopt;
    const int source = m_proxy->mapToSource(rows.first()).row();
    if (source < 0 || source >= m_model->devices().size())
        return std::nullopt;
    return m_model->devices()[source];
}

void DevicesPage::updateActions()
{
    const std::optional<KnownDevice> device = selectedDevice();
    // The buttons work only with a selected device; m_rename is null when owner names are not
    // kept.
    for (OrvixButton *button : {m_rename, m_known, m_forget}) {
        if (button)
            button->setEnabled(device.has_value());
    }
    // With no selection the known button reads as mark known.
    const QString known = I18n::t(device && device->markedKnown ? QStringLiteral("devicesMarkUnknown")
                                                                : QStringLiteral("devicesMarkKnown"));
    m_known->setText(known);
    m_known->setObjectName(QStringLiteral("devicesKnownButton"));
    m_known->update();
}

void DevicesPage::updateSummary()
{
    // Counts every device in the model, not only the filtered ones: 5 devices with 2 online give
    // count 5 and online 2 even while the search shows one.
    int online = 0;
    for (const KnownDevice &device : m_model->devices())
        online += device.online ? 1 : 0;
    m_summary->setText(I18n::t(QStringLiteral("devicesCount"),
                               {{QStringLiteral("count"), QString::number(m_model->devices().size())},
                                {QStringLiteral("online"), QString::number(online)}}));
}

void DevicesPage::fitColumns()
{
    // Every column as wide as its title and its widest cell (a long maker's name stops at a limit);
    // the name takes what is left, and below its own minimum the grid scrolls sideways.
    const QAbstractItemView &cells = *m_table; // QTableView hides the widest cell's width
    int used = 0;
    for (int column = 0; column < KnownDevicesModel::ColumnCount; ++column) {
        if (column == KnownDevicesModel::Name)
            continue;
        // A column's width is the larger of its header and its widest cell, capped at 180 px:
        // header 60 and widest cell 240 give 180.
        const int width = std::min(
            std::max(m_table->horizontalHeader()->sectionSizeHint(column), cells.sizeHintForColumn(column)),
            kMaxColumnWidth);
        m_table->setColumnWidth(column, width);
        used += width;
    }
    // The name column takes the viewport width left over, at least 160 px: a 900 px viewport with
    // 600 used gives 300; with 800 used it gets 160 and the grid scrolls sideways.
    m_table->setColumnWidth(KnownDevicesModel::Name,
                            std::max(kMinNameWidth, m_table->viewport()->width() - used));
}

bool DevicesPage::eventFilter(QObject *watched, QEvent *event)
{
    // A viewport resize refits the columns and still passes on, since it is not a key press.
    if (watched == m_table->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Down from the search goes to the results; Delete and F2 act on the selected device.
    if (watched == m_search && key->key() == Qt::Key_Down && m_wide && m_proxy->rowCount() > 0) {
        m_table->setFocus(Qt::TabFocusReason);
        if (!selectedDevice())
            m_table->selectRow(0);
        return true;
    }
    if (watched == m_table) {
        const std::optional<KnownDevice> device = selectedDevice();
        // Delete goes through forget, which asks for confirmation first; F2 renames only when
        // names are kept.
        if (device && key->key() == Qt::Key_Delete) {
            forget(*device);
            return true;
        }
        if (device && key->key() == Qt::Key_F2 && m_names) {
            rename(*device);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DevicesPage::rename(const KnownDevice &device)
{
    // A device without a MAC is not renamed, since owner names are looked up by MAC.
    if (!m_names || device.mac.isEmpty())
        return;
    const QPointer<DevicesPage> self(this);
    showDeviceNameDialog(this, *m_names,
                         {device.mac, device.ip, m_names->ownerNameOf(device.mac), device.hostname}, [self] {
                             if (self)
                                 self->reload();
                         });
}

QCoro::Task<> DevicesPage::toggleKnown(KnownDevice device)
{
    const QPointer<DevicesPage> self(this);
    try {
        // The device is taken by value so the coroutine keeps its own copy across the await; the
        // call sets the opposite of its current mark.
        co_await m_watch.setMarkedKnown(device, !device.markedKnown);
    } catch (...) {
        const QString failure = currentFailureText();
        // The alert appears only if the page outlived the await.
        if (self)
            Dialogs::alert(this, failure, I18n::t(QStringLiteral("devicesActionError")));
    }
}

void DevicesPage::forget(const KnownDevice &device)
{
    ConfirmDialogOptions options;
    options.objectName = QStringLiteral("forgetDevice");
    options.title = I18n::t(QStringLiteral("devicesForgetTitle"));
    options.message = I18n::t(QStringLiteral("devicesForgetMessage"),
                              {{QStringLiteral("name"), m_model->text(device, KnownDevicesModel::Name)}});
    options.cancelLabel = I18n::t(QStringLiteral("cancel"));
    options.cancelObjectName = QStringLiteral("forgetCancel");
    options.confirmLabel = I18n::t(QStringLiteral("devicesForget"));
    options.confirmObjectName = QStringLiteral("forgetConfirm");
    const QPointer<DevicesPage> self(this);
    // The callback copies the device and checks that the page is alive before forgetting it.
    showConfirmDialog(this, options, [self, device](bool confirmed) {
        if (confirmed && self)
            self->forgetNow(device);
    });
}

QCoro::Task<> DevicesPage::forgetNow(KnownDevice device)
{
    const QPointer<DevicesPage> self(this);
    try {
        co_await m_watch.forget(device);
    } catch (...) {
        const QString failure = currentFailureText();
        if (self)
            Dialogs::alert(this, failure, I18n::t(QStringLiteral("devicesActionError")));
    }
}
