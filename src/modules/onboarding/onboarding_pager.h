#pragma once

#include <QList>
#include <QWidget>

class QPropertyAnimation;

// Pages side by side, one on screen. Changed by dragging (a swipe) or by setCurrentIndex, which
// slides over 300 ms. `position` is the fractional page on screen while it moves.
class OnboardingPager : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(qreal position READ position WRITE setPosition NOTIFY positionChanged)
public:
    static constexpr int kSlideMs = 300;

    explicit OnboardingPager(QWidget *parent = nullptr);

    void addPage(QWidget *page);
    int count() const { return int(m_pages.size()); }
    void setCurrentIndex(int index);
    qreal position() const { return m_position; }
    void setPosition(qreal position);

signals:
    void currentChanged(int index);
    void positionChanged(qreal position);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void animateTo(int index);
    void place();

    QList<QWidget *> m_pages;
    QPropertyAnimation *m_animation;
    int m_current = 0;
    qreal m_position = 0;
    bool m_dragging = false;
    qreal m_dragStartX = 0;
    qreal m_dragStartPosition = 0;
};
