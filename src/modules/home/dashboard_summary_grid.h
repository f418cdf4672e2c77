#pragma once

#include "core/models/network_point.h"
#include "core/models/speed_status.h"

#include <QList>
#include <QWidget>

class DashboardSummaryCard;

// The wide dashboard's header: four figures (devices, ping, download, upload) in one to four
// columns, a column per 192 px, 12 px apart, each row spread to both edges.
class DashboardSummaryGrid : public QWidget
{
    Q_OBJECT
public:
    explicit DashboardSummaryGrid(QWidget *parent = nullptr);

    void setData(int deviceCount, const NetworkPoint &latest, bool scanning, const SpeedStatus &status);

    const QList<DashboardSummaryCard *> &cards() const { return m_cards; }
    int columns() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int place(int width, bool apply) const;

    QList<DashboardSummaryCard *> m_cards;
};
