#pragma once

#include <QWidget>

class OrvixButton;
class QLabel;
class QProgressBar;

// A long piece of work under way, in words and as a bar: "Exporting… 1,200 of 40,000" above a bar
// that fills up, and, for work that can be stopped, a Cancel button beside them. The bar is named for
// screen readers after the work (its value is read as a percentage); the words follow the progress.
class TaskProgressRow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSteps = 1000;

    // `name`: what is being done ("Exporting CSV"), the bar's accessible name.
    TaskProgressRow(const QString &name, bool cancellable, QWidget *parent = nullptr);

    // What is being done; the bar's name and the Cancel button's description.
    void setName(const QString &name);
    QString name() const;

    // `fraction` 0..1; a negative one shows a busy bar (how much there is to do is not known yet).
    void setProgress(double fraction, const QString &text);

    QProgressBar *bar() const { return m_bar; }
    QLabel *label() const { return m_label; }
    // Null when the work cannot be stopped.
    OrvixButton *cancelButton() const { return m_cancel; }

signals:
    void cancelRequested();

private:
    QLabel *m_label;
    QProgressBar *m_bar;
    OrvixButton *m_cancel = nullptr;
};
