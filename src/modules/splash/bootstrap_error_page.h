#pragma once

#include <QWidget>
#include <functional>

// Shown when start-up fails: what failed, and a button that runs start-up again.
class BootstrapErrorPage : public QWidget
{
    Q_OBJECT
public:
    BootstrapErrorPage(const QString &error, std::function<void()> onRetry, QWidget *parent = nullptr);

    QString error() const { return m_error; }

private:
    QString m_error;
    std::function<void()> m_onRetry;
};
