#include "pdf_report.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFontDatabase>
#include <QPdfWriter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

namespace {

// Lengths of the layout are in pixels of 1/96 inch, scaled to the writer's resolution by the layout.
constexpr qreal kPixelsPerPoint = 96.0 / 72.0;
constexpr qreal kPixelsPerCm = 96.0 / 2.54;

constexpr int kTitlePoints = 24;
constexpr int kBodyPoints = 10;
constexpr qreal kMarginMm = 20;

QString reportFamily()
{
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/assets/fonts/Inter-Regular.otf"));
        QFontDatabase::addApplicationFont(QStringLiteral(":/assets/fonts/Inter-Bold.otf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QStringLiteral("Inter") : families.first();
    }();
    return family;
}

// The report's text, set glyph by glyph as the font maps the characters: Inter's contextual forms
// (a raised colon between digits, say) have no character behind them in the PDF, so "09:05" would
// read as "09 05" to a search or a copy.
QTextCharFormat reportText()
{
    QTextCharFormat format;
    format.setFontFamilies({reportFamily()});
    format.setFontStyleStrategy(QFont::PreferNoShaping);
    return format;
}

Qt::Alignment columnAlignment(int column)
{
    if (column == 0)
        return Qt::AlignLeft;
    if (column == 1)
        return Qt::AlignHCenter;
    return Qt::AlignRight;
}

void insertTitle(QTextCursor &cursor, const QString &title)
{
    // A one-cell table whose only line is the rule under the title.
    QTextTableFormat frame;
    frame.setBorder(0);
    frame.setCellSpacing(0);
    frame.setCellPadding(0);
    frame.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    frame.setBottomMargin(0.5 * kPixelsPerCm + 20 * kPixelsPerPoint);
    QTextTable *table = cursor.insertTable(1, 1, frame);
    QTextTableCellFormat cell;
    cell.setBottomBorder(1 * kPixelsPerPoint);
    cell.setBottomBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    cell.setBottomBorderBrush(Qt::black);
    cell.setBottomPadding(0.1 * kPixelsPerCm);
    table->cellAt(0, 0).setFormat(cell);
    QTextCharFormat text = reportText();
    text.setFontPointSize(kTitlePoints);
    text.setFontWeight(QFont::Bold);
    QTextCursor inCell = table->cellAt(0, 0).firstCursorPosition();
    inCell.insertText(title, text);
    cursor.movePosition(QTextCursor::End);
}

void insertTable(QTextCursor &cursor, const QStringList &headers, const QList<QStringList> &rows)
{
    const int columns = std::max<int>(1, headers.size());
    QTextTableFormat format;
    format.setBorder(1 * kPixelsPerPoint);
    format.setBorderBrush(Qt::black);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorderCollapse(true);
    format.setCellSpacing(0);
    format.setCellPadding(5 * kPixelsPerPoint);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    format.setHeaderRowCount(1);
    QTextTable *table = cursor.insertTable(int(rows.size()) + 1, columns, format);

    QTextCharFormat plain = reportText();
    plain.setFontPointSize(kBodyPoints);
    QTextCharFormat bold = plain;
    bold.setFontWeight(QFont::Bold);
    QTextTableCellFormat headingCell;
    headingCell.setBackground(QColor(0xE0, 0xE0, 0xE0));

    for (int c = 0; c < headers.size(); ++c)
        table->cellAt(0, c).setFormat(headingCell);
    // Cell after cell with one cursor: looking cells up by position costs more the longer the table.
    QTextCursor at = table->cellAt(0, 0).firstCursorPosition();
    auto fill = [&at](int column, const QString &text, const QTextCharFormat &charFormat) {
        QTextBlockFormat block = at.blockFormat();
        block.setAlignment(columnAlignment(column));
        at.setBlockFormat(block);
        at.insertText(text, charFormat);
        at.movePosition(QTextCursor::NextCell);
    };
    for (int c = 0; c < columns; ++c)
        fill(c, headers.value(c), bold);
    for (const QStringList &row : rows)
        for (int c = 0; c < columns; ++c)
            fill(c, row.value(c), plain);
}

} // namespace

void loadReportFonts()
{
    reportFamily();
}

QByteArray pdfReport(const QString &title, const QStringList &headers, const QList<QStringList> &rows)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Portrait);
        writer.setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter);
        writer.setResolution(300);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Lanorix"));

        // The content goes in before the document has a layout, so it is laid out once, at the end.
        QTextDocument document;
        document.setUndoRedoEnabled(false);
        QFont base(reportFamily());
        base.setPointSize(kBodyPoints);
        base.setStyleStrategy(QFont::PreferNoShaping);
        document.setDefaultFont(base);
        QTextFrameFormat root = document.rootFrame()->frameFormat();
        root.setMargin(0);
        document.rootFrame()->setFrameFormat(root);
        QTextCursor cursor(&document);
        insertTitle(cursor, title);
        insertTable(cursor, headers, rows);

        document.documentLayout()->setPaintDevice(&writer);
        const QRect page = writer.pageLayout().paintRectPixels(writer.resolution());
        document.setPageSize(QSizeF(page.size()));

        // Page after page; a table that goes on repeats its heading row.
        document.print(&writer);
    }
    buffer.close();
    return bytes;
}
