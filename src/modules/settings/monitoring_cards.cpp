/*
 * Builds two cards over one shared MonitorSettingsController. The schedule card holds the scan and
 * speed-test intervals and the start-at-login switch, which goes to the autostart entry, not the
 * controller. The alerts card holds four alert switches and the slow-connection limits. Each card
 * copies the controller's current settings, overwrites the fields it owns and hands the copy to
 * saveMonitorSettings. That function awaits the update through saveSetting and emits changed when
 * the stored settings differ from the copy. Both cards re-read the controller on changed, so a
 * refused or altered value returns to the screen.
 */
#include "monitoring_cards.h"

#include "core/i18n/i18n.h"
#include "core/utils/failure_text.h"
#include "setting_change.h"
#include "settings_card.h"
#include "shared/styles/orvix_style.h"
#include "shared/styles/surface_colors.h"
#include "shared/widgets/dialogs.h"
#include "shared/widgets/toggle_switch.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPointer>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// A labelled drop-down: the label names it for screen readers.
QWidget *labelled(const QString &text, QWidget *field)
{
    // Puts the label 4 px above the field. The same text becomes the field's buddy label and its
    // accessible name.
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *label = new QLabel(text);
    OrvixStyle::apply(label, OrvixStyle::subtitle1(), SurfaceColors::text());
    label->setBuddy(field);
    field->setAccessibleName(text);
    column->addWidget(label);
    column->addWidget(field);
    return box;
}

void fill(QComboBox *box, const QList<int> &values, const QString &key)
{
    // The off entry is always first, with data 0. A stored 0 selects it, and select() also falls
    // back to it for a value not among the choices.
    box->addItem(I18n::t(QStringLiteral("scheduleOff")), 0);
    for (int value : values)
        box->addItem(I18n::t(key, {{QStringLiteral("count"), value}}), value);
}

void select(QComboBox *box, int value)
{
    const int index = box->findData(value);
    box->setCurrentIndex(index >= 0 ? index : 0);
}

} // namespace

QCoro::Task<> saveMonitorSettings(QWidget *context, MonitorSettingsController &settings,
                                  MonitorSettings changed)
{
    // The widget and the controller may both be gone once the update has been awaited; the guarded
    // pointers let both cases end quietly.
    const QPointer<QWidget> self(context);
    const QPointer<MonitorSettingsController> controller(&settings);
    co_await saveSetting(self, settings.update(changed));
    // A value that could not be kept goes back to the stored one.
    if (controller && controller->settings() != changed)
        emit controller->changed();
}

ScheduleSettingsCard::ScheduleSettingsCard(MonitorSettingsController &settings, AutostartEntry autostart,
                                           QWidget *parent)
    : QWidget(parent), m_settings(settings), m_autostart(std::move(autostart)), m_scan(outlinedComboBox()),
      m_speedTest(outlinedComboBox()),
      m_startAtLogin(new ToggleSwitch(I18n::t(QStringLiteral("startAtLogin"))))
{
    setObjectName(QStringLiteral("scheduleSettingsCard"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *body = new SettingsCardBody(QStringLiteral("scheduleSettingsSubtitle"), this);
    layout->addWidget(body);
    m_scan->setObjectName(QStringLiteral("scanScheduleBox"));
    m_speedTest->setObjectName(QStringLiteral("speedTestScheduleBox"));
    fill(m_scan, MonitorSettings::scanIntervals, QStringLiteral("scheduleEveryMinutes"));
    fill(m_speedTest, MonitorSettings::speedTestIntervals, QStringLiteral("scheduleEveryHours"));
    body->add(12, labelled(I18n::t(QStringLiteral("scheduleScan")), m_scan));
    body->add(12, labelled(I18n::t(QStringLiteral("scheduleSpeedTest")), m_speedTest));
    m_startAtLogin->setObjectName(QStringLiteral("startAtLoginSwitch"));
    body->add(12, switchRow(AppIcon::Update, m_startAtLogin));
    // Runs before the connections, and activated reports only choices made by the person, so
    // showing the stored values saves nothing.
    sync();
    // Only a choice made by the person counts, not the box showing the stored value.
    connect(m_scan, &QComboBox::activated, this, &ScheduleSettingsCard::choose);
    connect(m_speedTest, &QComboBox::activated, this, &ScheduleSettingsCard::choose);
    connect(m_startAtLogin, &ToggleSwitch::clicked, this, &ScheduleSettingsCard::setStartAtLogin);
    connect(&m_settings, &MonitorSettingsController::changed, this, &ScheduleSettingsCard::sync);
}

void ScheduleSettingsCard::sync()
{
    select(m_scan, m_settings.settings().scanEveryMinutes);
    select(m_speedTest, m_settings.settings().speedTestEveryHours);
    m_startAtLogin->setChecked(m_autostart.isEnabled());
}

void ScheduleSettingsCard::choose()
{
    // Both boxes are read whichever one changed, and every other field keeps its stored value.
    MonitorSettings changed = m_settings.settings();
    changed.scanEveryMinutes = m_scan->currentData().toInt();
    changed.speedTestEveryHours = m_speedTest->currentData().toInt();
    // The task is not awaited here; failures are reported inside it, through saveSetting.
    saveMonitorSettings(this, m_settings, changed);
}

void ScheduleSettingsCard::setStartAtLogin(bool on)
{
    // Starting at login is not part of the monitor settings and is set directly; a failure is
    // shown at once, with its reason.
    try {
        m_autostart.setEnabled(on);
    } catch (...) {
        Dialogs::alert(this, currentFailureText(), I18n::t(QStringLiteral("startAtLoginError")));
    }
    // The switch is read back from the entry, so after a failure it shows the real state rather
    // than the one just clicked.
    m_startAtLogin->setChecked(m_autostart.isEnabled());
}

AlertSettingsCard::AlertSettingsCard(MonitorSettingsController &settings, QWidget *parent)
    : QWidget(parent), m_settings(settings),
      m_newDevice(new ToggleSwitch(I18n::t(QStringLiteral("alertsNewDevice")))),
      m_gateway(new ToggleSwitch(I18n::t(QStringLiteral("alertsGatewayChanged")))),
      m_duplicate(new ToggleSwitch(I18n::t(QStringLiteral("alertsDuplicateAddress")))),
      m_slow(new ToggleSwitch(I18n::t(QStringLiteral("alertsSlowSpeed")))), m_download(new QDoubleSpinBox),
      m_upload(new QDoubleSpinBox), m_inARow(new QSpinBox)
{
    setObjectName(QStringLiteral("alertSettingsCard"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *body = new SettingsCardBody(QStringLiteral("alertsSettingsSubtitle"), this);
    layout->addWidget(body);
    m_newDevice->setObjectName(QStringLiteral("alertNewDeviceSwitch"));
    m_gateway->setObjectName(QStringLiteral("alertGatewaySwitch"));
    m_duplicate->setObjectName(QStringLiteral("alertDuplicateSwitch"));
    m_slow->setObjectName(QStringLiteral("alertSlowSpeedSwitch"));
    body->add(3, switchRow(AppIcon::Devices, m_newDevice));
    body->add(3, switchRow(AppIcon::Router, m_gateway));
    body->add(3, switchRow(AppIcon::NetworkCheck, m_duplicate));
    body->add(3, switchRow(AppIcon::Speed, m_slow));

    // Limits run from 0 to 10000 with one decimal. Without keyboard tracking, typing 150 emits one
    // valueChanged when editing ends, rather than saving 1, 15 and 150.
    for (QDoubleSpinBox *limit : {m_download, m_upload}) {
        limit->setRange(0, 10000);
        limit->setDecimals(1);
        limit->setSuffix(QStringLiteral(" Mbps"));
        limit->setFont(OrvixStyle::text());
        limit->setKeyboardTracking(false);
    }
    m_download->setObjectName(QStringLiteral("slowDownloadLimit"));
    m_upload->setObjectName(QStringLiteral("slowUploadLimit"));
    m_inARow->setObjectName(QStringLiteral("slowTestsInARow"));
    // Between 1 and 20 slow tests in a row before the alert.
    m_inARow->setRange(1, 20);
    m_inARow->setFont(OrvixStyle::text());
    m_inARow->setKeyboardTracking(false);
    body->add(8, labelled(I18n::t(QStringLiteral("alertsDownloadBelow")), m_download));
    body->add(8, labelled(I18n::t(QStringLiteral("alertsUploadBelow")), m_upload));
    body->add(8, labelled(I18n::t(QStringLiteral("alertsTestsInARow")), m_inARow));
    sync();

    for (ToggleSwitch *toggle : {m_newDevice, m_gateway, m_duplicate, m_slow})
        connect(toggle, &ToggleSwitch::clicked, this, &AlertSettingsCard::save);
    connect(m_download, &QDoubleSpinBox::valueChanged, this, &AlertSettingsCard::save);
    connect(m_upload, &QDoubleSpinBox::valueChanged, this, &AlertSettingsCard::save);
    connect(m_inARow, &QSpinBox::valueChanged, this, &AlertSettingsCard::save);
    connect(&m_settings, &MonitorSettingsController::changed, this, &AlertSettingsCard::sync);
}

void AlertSettingsCard::sync()
{
    // setValue emits valueChanged when a spin box's value changes. The flag makes save() ignore
    // those, so showing stored values never writes them back.
    m_syncing = true;
    const MonitorSettings &settings = m_settings.settings();
    m_newDevice->setChecked(settings.alertNewDevice);
    m_gateway->setChecked(settings.alertGatewayChanged);
    m_duplicate->setChecked(settings.alertDuplicateAddress);
    m_slow->setChecked(settings.alertSlowSpeed);
    m_download->setValue(settings.slowDownloadMbps);
    m_upload->setValue(settings.slowUploadMbps);
    m_inARow->setValue(settings.slowTestsInARow);
    // What counts as slow matters only while the speed alert is on.
    for (QWidget *field : {static_cast<QWidget *>(m_download), static_cast<QWidget *>(m_upload),
                           static_cast<QWidget *>(m_inARow)})
        field->setEnabled(settings.alertSlowSpeed);
    m_syncing = false;
}

void AlertSettingsCard::save()
{
    if (m_syncing)
        return;
    // Every field the card owns is taken from its widget; all others come from the stored
    // settings.
    MonitorSettings changed = m_settings.settings();
    changed.alertNewDevice = m_newDevice->isChecked();
    changed.alertGatewayChanged = m_gateway->isChecked();
    changed.alertDuplicateAddress = m_duplicate->isChecked();
    changed.alertSlowSpeed = m_slow->isChecked();
    changed.slowDownloadMbps = m_download->value();
    changed.slowUploadMbps = m_upload->value();
    changed.slowTestsInARow = m_inARow->value();
    saveMonitorSettings(this, m_settings, changed);
}
