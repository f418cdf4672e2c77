#pragma once

#include "shared/styles/app_icons.h"

#include <QColor>
#include <QWidget>

class BlinkingHighlight;
class ElidedLabel;
class QLabel;

// One figure of the dashboard's summary: the title with its icon, the large value (blinking while
// work runs) and a footer line, in the dashboard's card box.
class DashboardSummaryCard : public QWidget
{
    Q_OBJECT
public:
    DashboardSummaryCard(AppIcon icon, const QString &title, const QColor &lightAccent,
                         const QColor &darkAccent, QWidget *parent = nullptr);

    // Changes only what differs, so a progress record repaints just the footer it moves.
    void setContent(const QString &value, const QString &footer, bool blinking);

    QString title() const;
    QString value() const;
    QString footer() const;
    bool isBlinking() const;

private:
    QWidget *_buildHeaderRow(AppIcon icon, const QString &title, const QColor &accent);
    QWidget *_buildHighlight();
    QWidget *_buildFooter();

    ElidedLabel *m_title = nullptr;
    QLabel *m_value = nullptr;
    BlinkingHighlight *m_highlight = nullptr;
    QLabel *m_footer = nullptr;
};
