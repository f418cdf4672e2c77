#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class QPushButton;

// A transient message at the bottom of a window: a line of text and, when given, one action. It
// follows the window's size, lets the rest of the window be used, and goes away by itself after a
// few seconds (or when its action is pressed). Screen readers are told of it as an alert.
class MessageBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDurationMs = 5000;

    // Without `action` (or its label) the bar shows the text alone.
    static MessageBar *open(QWidget *context, const QString &text, const QString &actionLabel = {},
                            std::function<void()> action = {});

    QString text() const { return m_text; }
    QPushButton *actionButton() const { return m_actionButton; }
    QTimer *timer() { return &m_timer; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    MessageBar(QWidget *window, const QString &text, const QString &actionLabel,
               std::function<void()> action);
    void place();

    QPointer<QWidget> m_window;
    QString m_text;
    QPushButton *m_actionButton = nullptr;
    QTimer m_timer;
};
