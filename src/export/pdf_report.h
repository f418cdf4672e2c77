#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A history report as PDF: A4 with 2 cm margins, the title in bold 24 pt above a 1 pt rule, then
// the table with its heading row on a light grey background, 5 pt cell padding and 1 pt black
// lines. Column 1 is left-aligned, column 2 centred, the others right-aligned. A table taller
// than a page goes on over further pages, each starting with the heading row again. The text is
// set in the bundled Inter font, embedded in the file.
//
// Safe to call on any thread (it paints into memory only).
QByteArray pdfReport(const QString &title, const QStringList &headers, const QList<QStringList> &rows);

// Registers the report's fonts; call once on the interface thread before the first report.
void loadReportFonts();
