#pragma once

#include <QColor>
#include <QList>
#include <QVariantMap>
#include <QWidget>

class HistoryLineChart;
class InformationCard;

// A card, closed at first, with one line chart over history records (newest first): one point per
// record, oldest on the left, its value read from `valueKey` (0 where that is not a number). The
// scan history is unbounded: the chart shows the newest kMaxPoints records, which keeps it readable
// and cheap however long the history grows.
class SingleLineHistoryChart : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxPoints = 500;

    SingleLineHistoryChart(const QString &title, const QString &valueKey, const QColor &color,
                           const QString &unit, QWidget *parent = nullptr);

    void setRecords(const QList<QVariantMap> &records);

    InformationCard *card() const { return m_card; }
    HistoryLineChart *chart() const { return m_chart; }

private:
    QString m_title;
    QString m_valueKey;
    QColor m_color;
    QString m_unit;
    HistoryLineChart *m_chart;
    InformationCard *m_card;
};
