#pragma once

#include "core/dashboard/recent_activity.h"
#include "shared/styles/app_icons.h"

#include <QWidget>

#include <memory>

class HomeController;
class QLabel;
class QVBoxLayout;

// The content of the dashboard's recent-activity card: the latest speed test and the last device
// scan, newest first, divided by a line; a short hint when there is neither.
class LastActivityCard : public QWidget
{
    Q_OBJECT
public:
    explicit LastActivityCard(std::shared_ptr<HomeController> controller, QWidget *parent = nullptr);

    const QList<RecentActivity> &entries() const { return m_entries; }
    // The titles of the rows shown, in order.
    QStringList rowTitles() const;
    bool showsDivider() const;

private:
    void sync();
    QWidget *_buildActivityRow(const QString &dateText, const QString &subtitle, AppIcon icon,
                               const QString &title);

    std::shared_ptr<HomeController> m_controller;
    QVBoxLayout *m_layout;
    QList<RecentActivity> m_entries;
    bool m_built = false;
};
