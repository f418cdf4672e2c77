#pragma once

#include <QWidget>

class QDialog;

// What the network details mean, beside the grid on a wide screen: the title and the help text,
// scrolled, behind a line on its left.
class TipsPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 400;

    explicit TipsPanel(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The same help text in a modal dialog, for narrow screens: the title, the text and a close
// button (Escape closes it too). Returns at once.
QDialog *showNetworkHelpDialog(QWidget *parent);
