#pragma once

#include "history_card.h"

#include <QWidget>

class GridFactory;
class HistoryCardList;
class HistoryTableModel;
class IconButton;
class TaskProgressRow;

// One history section: a card with the title and the CSV, PDF, JSON and show / hide buttons, over a
// history table model shown as a grid (wide) or as cards (narrow); both read the model's rows as they
// scroll towards its end. A click, Enter or Delete on a card and Delete on a grid row ask for the
// record to be deleted; the owner confirms. While an export runs, its progress and a Cancel button
// stand under the header and the export buttons wait.
class HistorySection : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kGridHeight = 400;
    // Cards take their full height up to this; a longer list scrolls inside the section.
    static constexpr int kMaxCardsHeight = 640;

    // Shows `model`, which must outlive the section.
    HistorySection(const QString &title, HistoryTableModel *model, HistoryCardDelegate::Kind kind,
                   QWidget *parent = nullptr);

    void setWide(bool wide);
    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }
    bool isWide() const { return m_wide; }

    GridFactory *grid() const { return m_grid; }
    HistoryCardList *cards() const { return m_cards; }
    IconButton *csvButton() const { return m_csv; }
    IconButton *pdfButton() const { return m_pdf; }
    IconButton *jsonButton() const { return m_json; }
    IconButton *toggleButton() const { return m_toggle; }
    // Shown while an export runs.
    TaskProgressRow *exportProgress() const { return m_progress; }

    // An export starts (`name` says which: "Exporting CSV") or ends.
    void showExportStarted(const QString &name);
    void showExportProgress(qint64 done, qint64 total);
    void showExportEnded();

signals:
    void exportCsvRequested();
    void exportPdfRequested();
    void exportJsonRequested();
    void cancelExportRequested();
    void toggleRequested();
    void deleteRequested(qint64 id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void fitCardsHeight();
    void askToDelete(const QModelIndex &index);

    HistoryTableModel *m_model;
    GridFactory *m_grid;
    HistoryCardList *m_cards;
    IconButton *m_csv;
    IconButton *m_pdf;
    IconButton *m_json;
    IconButton *m_toggle;
    TaskProgressRow *m_progress;
    bool m_wide = true;
    bool m_expanded = true;
};
