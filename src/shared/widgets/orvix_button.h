#pragma once

#include "shared/widgets/focus_ring.h"
#include <QAbstractButton>
#include <optional>

// The flat 35 px button: a rounded box in `color` (default 0xFF2F8BED) with a white label. It is
// found in the widget tree by its label (its object name).
class OrvixButton : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr QRgb kDefaultColor = 0xFF2F8BED;
    static constexpr int kHeight = 35;

    OrvixButton(const QString &label, int width, std::optional<QColor> color = std::nullopt,
                QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    QSize sizeHint() const override;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    int m_width;
    FocusRing m_focusRing;
};
