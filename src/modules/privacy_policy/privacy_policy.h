#pragma once

#include "app/view/shell_view.h"

#include <QWidget>

class IconButton;
class Launcher;
class QPushButton;

// The privacy policy page: the policy's text and the developer's contact address, which opens a
// new mail message (or, when no mail program takes it, is copied) and can be copied.
class PrivacyPolicy : public QWidget
{
    Q_OBJECT
public:
    PrivacyPolicy(Launcher &launcher, const QString &contactEmail, QWidget *parent = nullptr);

    QPushButton *emailLink() const { return m_emailLink; }
    IconButton *copyButton() const { return m_copyButton; }

    static ShellView view(const ViewContext &context);

private:
    void writeEmail();
    void copyEmail();

    Launcher &m_launcher;
    QString m_email;
    QPushButton *m_emailLink;
    IconButton *m_copyButton;
};
