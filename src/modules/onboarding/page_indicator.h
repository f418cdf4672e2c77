#pragma once

#include <QWidget>

// One bar per page: the current one long and in the brand colour, the others short and grey. It
// follows the pager's fractional position, so bars grow and shrink while a page slides.
class PageIndicator : public QWidget
{
    Q_OBJECT
public:
    PageIndicator(int count, QWidget *parent = nullptr);

    void setPosition(qreal position);
    qreal barWidth(int index) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_count;
    qreal m_position = 0;
};
