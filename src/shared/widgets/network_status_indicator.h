#pragma once

#include <QPointer>
#include <QWidget>

class ConnectivityController;
class ElidedLabel;

// The online / offline row of the sidebar footer: a dot and a one-line text, redrawn on every
// notification of the connectivity controller. Without a controller it shows "checking".
class NetworkStatusIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit NetworkStatusIndicator(ConnectivityController *connectivity, QWidget *parent = nullptr);

    QColor dotColor() const { return m_dot; }
    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    QPointer<ConnectivityController> m_connectivity;
    ElidedLabel *m_label;
    QColor m_dot;
};
