#pragma once

#include <QList>
#include <QWidget>

class ConnectivityController;
class QLabel;
class SidebarEntry;

// The 288 px navigation column: the product header, one entry per view, and the connectivity
// indicator at the bottom. Selecting an entry emits itemSelected with its route; the owner decides
// what happens and sets the current route back.
class Sidebar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 288;

    Sidebar(const QString &currentRoute, ConnectivityController *connectivity, QWidget *parent = nullptr);

    QString currentRoute() const { return m_currentRoute; }
    void setCurrentRoute(const QString &route);
    QList<SidebarEntry *> entries() const { return m_entries; }
    SidebarEntry *entry(const QString &route) const;
    void retranslate();

signals:
    void itemSelected(const QString &route);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static constexpr int kDivider = 1;

    QString m_currentRoute;
    QList<SidebarEntry *> m_entries;
    QLabel *m_subtitle;
    QWidget *m_header = nullptr;
    QWidget *m_footer = nullptr;
};
