#pragma once

#include <QFont>
#include <QList>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <QStringList>

#include <memory>

class QIODevice;

// A history report as PDF, written row by row as the rows come, so that a table of any length costs
// the memory of one page: A4 with 2 cm margins, the title in bold 24 pt above a 1 pt rule on the first
// page, then the table with its heading row on a light grey background (again at the top of every
// page), 5 pt cell padding and 1 pt black lines. Column 1 is left-aligned, column 2 centred, the
// others right-aligned. The text is set in the bundled Inter font, embedded in the file.
//
// Usable on any thread (it paints into the device only); loadReportFonts() must have run first.
class PdfTableWriter
{
public:
    // `widest`: per column, a text as wide as its widest cell should be; an empty text gives the
    // column the room the others leave, its cells wrapped over several lines (after a comma or a
    // blank where there is one). With no such column the spare room is shared by all.
    PdfTableWriter(QIODevice *device, const QString &title, const QStringList &headers,
                   const QStringList &widest);
    ~PdfTableWriter();
    PdfTableWriter(const PdfTableWriter &) = delete;
    PdfTableWriter &operator=(const PdfTableWriter &) = delete;

    void addRow(const QStringList &cells);
    // Ends the document and writes its last page.
    void finish();
    int pageCount() const { return m_pages; }

private:
    void startPage();
    void drawRow(const QStringList &cells, bool heading);
    QList<QStringList> wrapCells(const QStringList &cells, const QFontMetricsF &metrics) const;

    QPdfWriter m_writer;
    QPainter m_painter;
    QStringList m_headers;
    QFont m_plain;
    QFont m_bold;
    QList<qreal> m_columns; // widths, device units
    qreal m_pageHeight = 0;
    qreal m_padding = 0;
    qreal m_line = 0; // the pen of the table's lines
    qreal m_y = 0;
    int m_pages = 1;
    bool m_rowOnPage = false;
    bool m_finished = false;
};

// Registers the report's fonts; call once on the interface thread before the first report.
void loadReportFonts();
