#pragma once

#include "core/content/page_texts.h"

#include <QWidget>

class QDialog;

// A screen's tips beside its main area on a wide window: the title and the screen's help text,
// scrolled, behind a line on its left.
class TipsPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 400;

    explicit TipsPanel(const PageText &help, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The same help text in a modal dialog, for narrow windows: the title, the text and a close
// button (Escape closes it too). Returns at once.
QDialog *showTipsDialog(QWidget *parent, const PageText &help);
