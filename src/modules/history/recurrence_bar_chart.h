#pragma once

#include "core/database/models/scan_history.h"

#include <QList>
#include <QPair>
#include <QWidget>

class InformationCard;
class QBarSeries;
class QChartView;
class QVBoxLayout;

// A card, closed at first, with the addresses found most often across the scans as bars (at most
// seven, most frequent on the left), each labelled with its last octet; a bar's tooltip gives the
// full address and how often it was found.
class RecurrenceBarChart : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kBars = 7;
    static constexpr int kBarWidth = 16;

    explicit RecurrenceBarChart(QWidget *parent = nullptr);

    void setScans(const QList<ScanHistory> &scans);

    InformationCard *card() const { return m_card; }
    QString title() const { return m_title; }
    const QList<QPair<QString, int>> &bars() const { return m_bars; }
    // The tooltip of bar `index`, as shown.
    QString tooltipOf(int index) const;
    QChartView *chartView() const { return m_view; }

private:
    QWidget *buildChart();
    void fitBarWidth();

    QVBoxLayout *m_layout;
    InformationCard *m_card = nullptr;
    QChartView *m_view = nullptr;
    QBarSeries *m_series = nullptr;
    QString m_title;
    QList<QPair<QString, int>> m_bars;
};
