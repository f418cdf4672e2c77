#pragma once

#include "shared/styles/semantic_colors.h"
#include "shared/widgets/button_base.h"
#include <QAbstractButton>
#include <optional>

// The flat 35 px button: a rounded box in `color` (default: the upload blue) with a white label. It is
// found in the widget tree by its label (its object name).
class OrvixButton : public ButtonBase
{
    Q_OBJECT
public:
    static constexpr QRgb kDefaultColor = SemanticColors::upload;
    static constexpr int kHeight = 35;

    OrvixButton(const QString &label, int width, std::optional<QColor> color = std::nullopt,
                QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    int m_width;
};
