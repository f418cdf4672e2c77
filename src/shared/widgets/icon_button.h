#pragma once

#include "shared/styles/app_icons.h"
#include "shared/widgets/button_base.h"

#include <optional>

// A round, borderless button showing one glyph of the icon font; keyboard focus shows a ring.
// Its accessible name is its tooltip: set one.
class IconButton : public ButtonBase
{
    Q_OBJECT
public:
    IconButton(AppIcon icon, int glyphSize, int boxSize, QWidget *parent = nullptr);

    void setGlyph(AppIcon icon);
    AppIcon glyph() const { return m_icon; }
    // Absent = the palette's text colour.
    void setColor(std::optional<QColor> color);

    QSize sizeHint() const override { return {m_box, m_box}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppIcon m_icon;
    int m_glyph;
    int m_box;
    std::optional<QColor> m_color;
};
