#pragma once

#include "core/history/grid_table_model.h"
#include "history_card.h"

#include <QWidget>

class GridFactory;
class HistoryCardList;
class IconButton;

// One history section: a card with the title and the CSV, PDF and show / hide buttons, over the
// records as a grid (wide) or as cards (narrow). A click, Enter or Delete on a card and Delete on
// a grid row ask for the record to be deleted; the owner confirms.
class HistorySection : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kGridHeight = 400;
    // Cards take their full height up to this; a longer list scrolls inside the section.
    static constexpr int kMaxCardsHeight = 640;

    HistorySection(const QString &title, const QList<GridColumn> &columns, HistoryCardDelegate::Kind kind,
                   QWidget *parent = nullptr);

    void setRecords(const QList<QVariantMap> &records);
    void setWide(bool wide);
    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }
    bool isWide() const { return m_wide; }

    GridFactory *grid() const { return m_grid; }
    HistoryCardList *cards() const { return m_cards; }
    IconButton *csvButton() const { return m_csv; }
    IconButton *pdfButton() const { return m_pdf; }
    IconButton *toggleButton() const { return m_toggle; }

signals:
    void exportCsvRequested();
    void exportPdfRequested();
    void toggleRequested();
    void deleteRequested(const QVariantMap &record);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void fitCardsHeight();

    GridFactory *m_grid;
    HistoryCardList *m_cards;
    IconButton *m_csv;
    IconButton *m_pdf;
    IconButton *m_toggle;
    bool m_wide = true;
    bool m_expanded = true;
};
