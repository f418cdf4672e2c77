#pragma once

#include "shared/styles/app_icons.h"
#include "shared/widgets/focus_ring.h"

#include <QAbstractButton>
#include <optional>

// A round, borderless button showing one glyph of the icon font; keyboard focus shows a ring.
class IconButton : public QAbstractButton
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
    void focusInEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    AppIcon m_icon;
    int m_glyph;
    int m_box;
    std::optional<QColor> m_color;
    bool m_hover = false;
    FocusRing m_focusRing;
};
