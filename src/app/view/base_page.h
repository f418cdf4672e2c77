#pragma once

#include <QList>
#include <QWidget>

class IconButton;
class QHBoxLayout;
class QLabel;

// The frame of every view: a title bar (menu button when the window has a drawer, the title, the
// view's actions at the end) above the view's body.
class BasePage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWideTitleBarHeight = 96;
    static constexpr int kNarrowTitleBarHeight = 56;

    BasePage(const QString &title, QWidget *body, const QList<QWidget *> &actions = {},
             QWidget *parent = nullptr);

    QString title() const;
    QWidget *body() const { return m_body; }
    QWidget *titleBar() const { return m_titleBar; }
    IconButton *menuButton() const { return m_menuButton; }
    bool hasDrawer() const { return m_hasDrawer; }
    // The shell says whether its window has a drawer (the narrow layout).
    void setHasDrawer(bool hasDrawer);

signals:
    void menuRequested();
    // The window switched between the wide frame and the narrow one with a drawer.
    void hasDrawerChanged(bool hasDrawer);

private:
    QWidget *m_titleBar;
    IconButton *m_menuButton;
    QLabel *m_title;
    QWidget *m_body;
    bool m_hasDrawer = false;
};
