#pragma once

#include <QWidget>

// The history's tips beside the main area (wide layout): the heading and the help text, scrolled,
// behind a line on its left.
class HistoryTipsPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 400;

    explicit HistoryTipsPanel(QWidget *parent = nullptr);

    // The help text alone, for the panel and the narrow layout's dialog.
    static QWidget *helpContent();

protected:
    void paintEvent(QPaintEvent *event) override;
};
