#pragma once

#include "app/view/shell_view.h"

#include <QWidget>

class Launcher;
class QPushButton;

// The about page: the presentation of the program, its features and legal notice, and the link
// to the product web site.
class AboutPage : public QWidget
{
    Q_OBJECT
public:
    explicit AboutPage(Launcher &launcher, QWidget *parent = nullptr);

    QPushButton *siteLink() const { return m_siteLink; }

    static ShellView view(const ViewContext &context);

private:
    QPushButton *m_siteLink;
};
