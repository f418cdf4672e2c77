#pragma once

#include "shared/styles/app_icons.h"

#include <QWidget>

class ElidedLabel;

// One cell of the network details grid: an icon, the translated label and the value (empty when
// unknown). A long value such as an IPv6 address wraps rather than being cut.
class CardInformation : public QWidget
{
    Q_OBJECT
public:
    CardInformation(AppIcon icon, const QString &labelKey, const QString &value, QWidget *parent = nullptr);

    QString label() const;
    QString value() const;
    void setValue(const QString &value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ElidedLabel *m_label;
    ElidedLabel *m_value;
};
