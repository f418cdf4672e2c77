#pragma once

#include <QWidget>

class Launcher;
class OrvixButton;
class QLabel;

// The body of the about card: the running program's version and the terms of use on the web site.
class AboutCard : public QWidget
{
    Q_OBJECT
public:
    explicit AboutCard(Launcher &launcher, QWidget *parent = nullptr);

    // Absent until the version is known (empty when the program has none).
    QLabel *versionLabel() const { return m_version; }
    OrvixButton *termsButton() const { return m_terms; }

private:
    QLabel *m_version = nullptr;
    OrvixButton *m_terms;
};
