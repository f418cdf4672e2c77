#pragma once

#include "core/dashboard/device_list_rules.h"
#include "core/models/device_model.h"

#include <QWidget>

#include <optional>

class QLabel;

// One device of the list: an icon (this PC, the router or another computer) beside its name, address
// and hardware address, in the device-card box.
class DeviceCard : public QWidget
{
    Q_OBJECT
public:
    DeviceCard(const DeviceModel &device, const std::optional<QString> &localIp,
               const std::optional<QString> &gatewayIp, QWidget *parent = nullptr);

    DeviceListRules::DeviceKind kind() const { return m_kind; }
    // The lines shown, in order ("Nome: ...", "IP: ...", "MAC: ...").
    QStringList lines() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *getIcon(const QColor &color);
    QWidget *labelsCard(const QColor &color);

    DeviceModel m_device;
    DeviceListRules::DeviceKind m_kind;
    QList<QLabel *> m_lines;
};
