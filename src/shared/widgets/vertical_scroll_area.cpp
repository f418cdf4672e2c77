#include "vertical_scroll_area.h"

VerticalScrollArea::VerticalScrollArea(QWidget *content, QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    // Whatever the area sits on (a page, a card, a dialog) shows through; scrolled lists inside
    // the content keep their own backgrounds.
    setStyleSheet(QStringLiteral("VerticalScrollArea, VerticalScrollArea > QWidget#qt_scrollarea_viewport"
                                 " { background: transparent; }"));
    setWidget(content);
    // setWidget() makes the content paint its own background.
    content->setAutoFillBackground(false);
}

void VerticalScrollArea::scrollableByKeyboard(const QString &name)
{
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(name);
}
