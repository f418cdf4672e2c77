#include "pdf_table_writer.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QIODevice>

#include <algorithm>

namespace {

constexpr int kTitlePoints = 24;
constexpr int kBodyPoints = 10;
constexpr qreal kMarginMm = 20;
constexpr int kResolution = 300;
constexpr qreal kUnitsPerPoint = kResolution / 72.0;
constexpr qreal kUnitsPerCm = kResolution / 2.54;
const QColor kHeadingBackground(0xE0, 0xE0, 0xE0);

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

// Set glyph by glyph as the font maps the characters: Inter's contextual forms (a raised colon
// between digits, say) have no character behind them in the PDF, so "09:05" would read as "09 05"
// to a search or a copy.
QFont reportFont(int points, bool bold)
{
    QFont font(reportFamily());
    font.setPointSize(points);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

Qt::Alignment columnAlignment(int column)
{
    if (column == 0)
        return Qt::AlignLeft;
    if (column == 1)
        return Qt::AlignHCenter;
    return Qt::AlignRight;
}

// Pieces of a cell that may end a line: each ends after a comma or a blank.
QStringList breakable(const QString &text)
{
    QStringList pieces;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char(',') || text[i] == QLatin1Char(' ')) {
            pieces << text.mid(start, i + 1 - start);
            start = i + 1;
        }
    }
    if (start < text.size())
        pieces << text.mid(start);
    return pieces;
}

// Greedy lines of at most `width`; a piece wider than a line is cut between characters.
QStringList wrap(const QString &text, const QFontMetricsF &metrics, qreal width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return {text};
    QStringList lines;
    QString line;
    for (const QString &piece : breakable(text)) {
        if (metrics.horizontalAdvance(line + piece) <= width) {
            line += piece;
            continue;
        }
        if (!line.isEmpty())
            lines << line;
        line = piece;
        while (line.size() > 1 && metrics.horizontalAdvance(line) > width) {
            qsizetype fits = 1;
            while (fits < line.size() && metrics.horizontalAdvance(line.left(fits + 1)) <= width)
                ++fits;
            lines << line.left(fits);
            line = line.mid(fits);
        }
    }
    if (!line.isEmpty() || lines.isEmpty())
        lines << line;
    return lines;
}

} // namespace

void loadReportFonts()
{
    reportFamily();
}

PdfTableWriter::PdfTableWriter(QIODevice *device, const QString &title, const QStringList &headers,
                               const QStringList &widest)
    : m_writer(device), m_headers(headers), m_plain(reportFont(kBodyPoints, false)),
      m_bold(reportFont(kBodyPoints, true))
{
    m_writer.setPageSize(QPageSize(QPageSize::A4));
    m_writer.setPageOrientation(QPageLayout::Portrait);
    m_writer.setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter);
    m_writer.setResolution(kResolution);
    m_writer.setTitle(title);
    m_writer.setCreator(QStringLiteral("Lanorix"));
    m_painter.begin(&m_writer);
    m_painter.setRenderHint(QPainter::TextAntialiasing);

    const QRectF page = m_writer.pageLayout().paintRectPixels(kResolution);
    m_pageHeight = page.height();
    m_padding = 5 * kUnitsPerPoint;
    m_line = 1 * kUnitsPerPoint;

    // Each column as wide as its heading and its widest expected cell; the rest of the width goes to
    // the column that wraps, or is shared by all.
    const QFontMetricsF plain(m_plain, &m_writer);
    const QFontMetricsF bold(m_bold, &m_writer);
    const int count = int(std::max<qsizetype>(1, headers.size()));
    qreal fixed = 0;
    int flexible = 0;
    for (int c = 0; c < count; ++c) {
        const bool wraps = c < widest.size() && widest[c].isEmpty();
        const qreal natural = std::max(bold.horizontalAdvance(headers.value(c)),
                                       wraps ? 0.0 : plain.horizontalAdvance(widest.value(c))) +
                              2 * m_padding;
        m_columns << (wraps ? -natural : natural);
        if (wraps)
            ++flexible;
        else
            fixed += natural;
    }
    const qreal spare = page.width() - fixed;
    for (qreal &width : m_columns) {
        if (width < 0)
            width = std::max(-width, spare / flexible);
        else if (flexible == 0)
            width += spare * width / fixed;
    }
    // Too many columns for the page: all shrink alike.
    qreal total = 0;
    for (const qreal width : m_columns)
        total += width;
    if (total > page.width())
        for (qreal &width : m_columns)
            width *= page.width() / total;

    // The title and its rule, on the first page only.
    const QFont titleFont = reportFont(kTitlePoints, true);
    const QFontMetricsF titleMetrics(titleFont, &m_writer);
    m_painter.setFont(titleFont);
    m_painter.setPen(Qt::black);
    m_painter.drawText(QPointF(0, titleMetrics.ascent()), title);
    const qreal ruleY = titleMetrics.height() + 0.1 * kUnitsPerCm;
    m_painter.setPen(QPen(Qt::black, m_line));
    m_painter.drawLine(QPointF(0, ruleY), QPointF(page.width(), ruleY));
    m_y = ruleY + 0.5 * kUnitsPerCm + 20 * kUnitsPerPoint;
    drawRow(m_headers, true);
}

PdfTableWriter::~PdfTableWriter()
{
    finish();
}

void PdfTableWriter::addRow(const QStringList &cells)
{
    drawRow(cells, false);
}

void PdfTableWriter::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    m_painter.end();
}

void PdfTableWriter::startPage()
{
    m_writer.newPage();
    ++m_pages;
    m_y = 0;
    m_rowOnPage = false;
    drawRow(m_headers, true);
}

QList<QStringList> PdfTableWriter::wrapCells(const QStringList &cells, const QFontMetricsF &metrics) const
{
    QList<QStringList> lines;
    lines.reserve(m_columns.size());
    for (int c = 0; c < m_columns.size(); ++c)
        lines << wrap(cells.value(c), metrics, m_columns[c] - 2 * m_padding);
    return lines;
}

void PdfTableWriter::drawRow(const QStringList &cells, bool heading)
{
    const QFont &font = heading ? m_bold : m_plain;
    const QFontMetricsF metrics(font, &m_writer);
    const QList<QStringList> lines = wrapCells(cells, metrics);
    qsizetype most = 1;
    for (const QStringList &cell : lines)
        most = std::max(most, cell.size());
    const qreal height = most * metrics.height() + 2 * m_padding;
    // A row that does not fit goes to the next page, under the heading again; a row taller than a
    // whole page is drawn where it stands and runs off it.
    if (!heading && m_rowOnPage && m_y + height > m_pageHeight)
        startPage();

    qreal x = 0;
    m_painter.setFont(font);
    for (int c = 0; c < m_columns.size(); ++c) {
        const QRectF cell(x, m_y, m_columns[c], height);
        if (heading)
            m_painter.fillRect(cell, kHeadingBackground);
        m_painter.setPen(Qt::black);
        const Qt::Alignment alignment = columnAlignment(c);
        qreal baseline = m_y + m_padding + metrics.ascent();
        for (const QString &line : lines[c]) {
            const qreal room = m_columns[c] - 2 * m_padding;
            const qreal width = metrics.horizontalAdvance(line);
            qreal left = x + m_padding;
            if (alignment == Qt::AlignHCenter)
                left += (room - width) / 2;
            else if (alignment == Qt::AlignRight)
                left += room - width;
            m_painter.drawText(QPointF(left, baseline), line);
            baseline += metrics.height();
        }
        m_painter.setPen(QPen(Qt::black, m_line));
        m_painter.drawRect(cell);
        x += m_columns[c];
    }
    m_y += height;
    if (!heading)
        m_rowOnPage = true;
}
