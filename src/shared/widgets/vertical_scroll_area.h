#pragma once

#include <QScrollArea>

// The body of a page that scrolls up and down: `content` takes the full width, no frame, no
// horizontal scrolling, and the page's own background shows through. Its controls scroll into
// view as Tab reaches them; a run of text without controls is made readable from the keyboard.
class VerticalScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    explicit VerticalScrollArea(QWidget *content, QWidget *parent = nullptr);

    // Tab stops on the area itself (named `name` for screen readers), so the arrow and page keys
    // scroll the text.
    void scrollableByKeyboard(const QString &name);
};
