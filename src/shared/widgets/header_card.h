#pragma once

#include "shared/widgets/focus_ring.h"
#include <QWidget>

class QLabel;

// The clickable title of a collapsible card: the label, and an arrow telling whether the card is
// open. The owner flips `collapsed`; a click, Enter or Space emits tapped().
class HeaderCard : public QWidget
{
    Q_OBJECT
public:
    HeaderCard(const QString &label, bool collapsed, QWidget *parent = nullptr);

    QString title() const;
    bool isCollapsed() const { return m_collapsed; }
    void setCollapsed(bool collapsed);
    QString indicatorGlyph() const;

signals:
    void tapped();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_label;
    QLabel *m_indicator;
    bool m_collapsed;
    FocusRing m_focusRing;
};
