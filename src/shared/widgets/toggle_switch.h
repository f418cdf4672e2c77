#pragma once

#include "shared/widgets/button_base.h"

// An on/off switch: a rounded track with a sliding knob. It is a checkable button, so a click,
// Space, Return or Enter flips it (toggled() tells the new state). Its label is not drawn (the row
// around it shows the text) but is its accessible name; assistive technology sees a check box with
// its checked state.
class ToggleSwitch : public ButtonBase
{
    Q_OBJECT
public:
    static constexpr int kTrackWidth = 44;
    static constexpr int kTrackHeight = 24;

    explicit ToggleSwitch(const QString &label, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
};
