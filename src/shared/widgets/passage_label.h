#pragma once

#include "core/content/page_texts.h"

#include <QLabel>

// A run of text set from passages (plain, bold, headings) in one word-wrapped label, on the text
// style of the pages in the theme's text colour. The text can be selected with the mouse; screen
// readers get it as one plain text (the scroll area around it scrolls from the keyboard).
class PassageLabel : public QLabel
{
    Q_OBJECT
public:
    explicit PassageLabel(const PageText &text, QWidget *parent = nullptr);

    // The markup the label shows, for a run of passages (the text is escaped).
    static QString toHtml(const PageText &text);
};
