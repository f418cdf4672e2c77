/*
 * Tests the CSV and PDF export path: the free csvDocument function is checked byte for byte
 * against table-driven cases, and ExportService is driven through awaitTask to write files that
 * are then read back from disk. PDF output is checked by running the external pdftotext tool and
 * splitting its text into pages. When that tool cannot run, those tests skip. The failure test
 * needs a folder that cannot be written. It uses a SmallDisk remounted read-only when that disk is
 * mounted, and otherwise a temporary folder stripped of write permission. main sets up private
 * mounts and a PrivateHome before the application object exists.
 */
#include "await_task.h"
#include "export/csv_writer.h"
#include "export/export_service.h"
#include "private_home.h"
#include "small_disk.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>
#include <unistd.h>

namespace {

// The heading rows given to the exporters. The CSV tests compare their exact spelling, while the
// PDF tests match them with whitespace between words because pdftotext lays columns out with
// spaces.
const QStringList speedHeaders = {QStringLiteral("Data"), QStringLiteral("Ping"), QStringLiteral("Download"),
                                  QStringLiteral("Upload")};
const QStringList scanHeaders = {QStringLiteral("Data e Hora"), QStringLiteral("Lista de IPs")};

// Returns an empty array when the file cannot be opened, so a missing file compares unequal to any
// expected content instead of raising an error.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The text of a PDF, one entry per page.
QStringList pdfPages(const QString &path)
{
    QProcess process;
    // -layout keeps a row's cells on one line separated by spaces, and the trailing - sends the
    // text to standard output instead of a file.
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // A start failure, a wait past 30 s or a nonzero exit all give an empty list, which the
    // callers take as the tool being absent and skip.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    // Pages are separated by form feeds; a blank entry after the last one is dropped so the list
    // size equals the page count.
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Builds count rows of four cells, for example i = 65 gives minute 05 (65 % 60, zero-padded), ping
// 75, 65.50 MB and row65end. Every time cell carries a colon, and the last cell is unique per row
// so a dropped row is detectable.
QList<QStringList> speedRows(int count)
{
    QList<QStringList> rows;
    for (int i = 0; i < count; ++i)
        rows << QStringList{QStringLiteral("14/12 09:%1").arg(i % 60, 2, 10, QLatin1Char('0')),
                            QString::number(10 + i), QStringLiteral("%1.50 MB").arg(i),
                            QStringLiteral("row%1end").arg(i)};
    return rows;
}

} // namespace

// Qt Test runs the private slots in declaration order, feeding each slot the rows of its _data
// namesake one by one.
class TestExportService : public QObject
{
    Q_OBJECT

private slots:
    // Lines are joined with CRLF with none after the last, a cell is quoted only when it holds a
    // comma, a quote or a line break, and a quote inside a cell is doubled.
    void csvDocument_data()
    {
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("no rows: the heading line alone, no line end")
            << scanHeaders << QList<QStringList>{} << QByteArray("Data e Hora,Lista de IPs");
        QTest::newRow("two addresses are quoted")
            << scanHeaders
            << QList<QStringList>{{QStringLiteral("14/12 09:05"), QStringLiteral("10.0.0.1,10.0.0.7")}}
            << QByteArray("Data e Hora,Lista de IPs\r\n14/12 09:05,\"10.0.0.1,10.0.0.7\"");
        QTest::newRow("speed rows are never quoted")
            << speedHeaders
            << QList<QStringList>{{QStringLiteral("14/12 09:05"), QStringLiteral("12"),
                                   QStringLiteral("95.50 MB"), QStringLiteral("10.00 MB")},
                                  {QStringLiteral("13/12 18:00"), QStringLiteral("8"),
                                   QStringLiteral("1.00 MB"), QStringLiteral("2.25 MB")}}
            << QByteArray("Data,Ping,Download,Upload\r\n14/12 09:05,12,95.50 MB,10.00 MB\r\n"
                          "13/12 18:00,8,1.00 MB,2.25 MB");
        QTest::newRow("quotes doubled, line breaks quoted")
            << QStringList{QStringLiteral("a\"b"), QStringLiteral("c")}
            << QList<QStringList>{{QStringLiteral("x\r\ny"), QStringLiteral("z\n")}}
            << QByteArray("\"a\"\"b\",c\r\n\"x\r\ny\",\"z\n\"");
        // A non-ASCII character comes out as a single byte, not a multi-byte UTF-8 sequence.
        QTest::newRow("one byte per character") << QStringList{QStringLiteral("Relat\u00f3rio")}
                                                << QList<QStringList>{} << QByteArray("Relat\xf3rio");
    }

    void csvDocument()
    {
        QFETCH(QStringList, headers);
        QFETCH(QList<QStringList>, rows);
        QFETCH(QByteArray, expected);
        // The leading :: selects the free csvDocument function, which this slot's own name would
        // otherwise hide.
        QCOMPARE(::csvDocument(headers, rows), expected);
    }

    // Into the downloads folder (created when missing); the same name again replaces the file.
    void csvIntoDownloadsReplacesTheSameName()
    {
        // Starts with no Downloads folder, so the export must create it.
        const QString downloads = QDir::home().filePath(QStringLiteral("Downloads"));
        QDir(downloads).removeRecursively();
        ExportService service;
        const QString first =
            awaitTask(service.exportCsv({{QStringLiteral("a"), QStringLiteral("1")}},
                                        QStringLiteral("historico_scan_2026-03-07"), scanHeaders));
        QCOMPARE(first, QDir(downloads).filePath(QStringLiteral("historico_scan_2026-03-07.csv")));
        // A second, separate service writes the same base name with no rows. The same path coming
        // back plus heading-only content shows the file was replaced rather than given a new name.
        const QString second = awaitTask(
            ExportService().exportCsv({}, QStringLiteral("historico_scan_2026-03-07"), scanHeaders));
        QCOMPARE(second, first);
        QCOMPARE(readAll(second), QByteArray("Data e Hora,Lista de IPs"));
        // Only one file remains, so no numbered copy or temporary file was left.
        QCOMPARE(QDir(downloads).entryList(QDir::Files),
                 QStringList{QStringLiteral("historico_scan_2026-03-07.csv")});
    }

    // A long history goes on over further pages, each with the heading row; no row is lost.
    void pdfSpansPagesWithTheHeadingOnEach()
    {
        // 200 rows must fill more than one page for the size check to pass; its failure message
        // shows the page count.
        const QList<QStringList> rows = speedRows(200);
        const QString path = awaitTask(ExportService().exportPdf(
            rows, QStringLiteral("historico_velocidade_x"), speedHeaders, QStringLiteral("Speed history")));
        QVERIFY(path.endsWith(QStringLiteral("historico_velocidade_x.pdf")));
        // Checked before pdftotext runs, so the file is known to be a PDF even when the text
        // checks skip.
        QVERIFY(readAll(path).startsWith("%PDF"));
        const QStringList pages = pdfPages(path);
        if (pages.isEmpty())
            QSKIP("pdftotext is not installed");
        QVERIFY2(pages.size() > 1, qPrintable(QString::number(pages.size())));
        QVERIFY(pages.first().contains(QStringLiteral("Speed history")));
        // \s+ between the words absorbs the spaces -layout puts between columns.
        const QRegularExpression heading(QStringLiteral("Data\\s+Ping\\s+Download\\s+Upload"));
        for (const QString &page : pages)
            QVERIFY2(page.contains(heading), qPrintable(page.left(200)));
        // Pages are joined without a separator, so each cell is searched across the whole
        // document.
        const QString all = pages.join(QString());
        // Every cell as written: a time's colon too, which the font would otherwise draw as a glyph
        // of its own that no text extraction reads back.
        for (const QStringList &row : rows)
            for (const QString &cell : row)
                QVERIFY2(all.contains(cell), qPrintable(cell));
    }

    void pdfWithoutRowsHasTitleAndHeading()
    {
        const QString path = awaitTask(ExportService().exportPdf({}, QStringLiteral("historico_scan_empty"),
                                                                 scanHeaders, QStringLiteral("Scans")));
        const QStringList pages = pdfPages(path);
        if (pages.isEmpty())
            QSKIP("pdftotext is not installed");
        // An empty table still yields exactly one page, which carries both the title and the
        // heading row.
        QCOMPARE(pages.size(), 1);
        QVERIFY(pages.first().contains(QStringLiteral("Scans")));
        QVERIFY(pages.first().contains(QRegularExpression(QStringLiteral("Data e Hora\\s+Lista de IPs"))));
    }

    // A folder that cannot be written: the failure reaches the caller, the earlier file stays whole
    // and no temporary file is left behind.
    void failedWriteKeepsTheEarlierFile_data()
    {
        QTest::addColumn<bool>("pdf");
        QTest::newRow("csv") << false;
        QTest::newRow("pdf") << true;
    }

    void failedWriteKeepsTheEarlierFile()
    {
        QFETCH(bool, pdf);
        // When this disk is not mounted, the test falls back to a plain temporary folder.
        SmallDisk disk(1024 * 1024);
        QTemporaryDir plain;
        const QString folder = disk.isMounted() ? disk.path() : plain.path();
        const QString name = pdf ? QStringLiteral("report.pdf") : QStringLiteral("report.csv");
        {
            // Written in its own scope so the file is closed, with its bytes on disk, before the
            // folder turns read-only.
            QFile earlier(QDir(folder).filePath(name));
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier");
        }
        if (disk.isMounted()) {
            // A read-only remount refuses writes even to root; the call must return 0.
            QCOMPARE(
                mount(nullptr, folder.toLocal8Bit().constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr),
                0);
        } else {
            // Root ignores permission bits, so without the mount the folder cannot be made
            // unwritable and the test skips with SmallDisk's reason.
            if (geteuid() == 0)
                QSKIP(qPrintable(SmallDisk::unavailableReason()));
            // Owner read and search only: reading and listing still work, but no file can be
            // created, renamed or replaced.
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        }
        // Points the service at this folder instead of Downloads.
        ExportService service(folder);
        QString failure;
        // The export is expected to throw out of awaitTask; if nothing is thrown, failure stays
        // empty and the next check fails.
        try {
            if (pdf)
                awaitTask(service.exportPdf(speedRows(3), QStringLiteral("report"), speedHeaders,
                                            QStringLiteral("T")));
            else
                awaitTask(service.exportCsv(speedRows(3), QStringLiteral("report"), speedHeaders));
        } catch (const std::exception &error) {
            failure = QString::fromStdString(error.what());
        }
        QVERIFY2(failure.contains(name), qPrintable(failure));
        QCOMPARE(readAll(QDir(folder).filePath(name)), QByteArray("earlier"));
        // Only the earlier file is listed, so a temporary file written beside it would fail this.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{name});
        // Write permission is restored so QTemporaryDir can delete the folder afterwards.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

int main(int argc, char **argv)
{
    // Before any thread exists (see SmallDisk); without root the read-only folder is made by its rights.
    SmallDisk::enterPrivateMounts();
    // Lives for the whole run, since the Downloads test writes under the home folder.
    PrivateHome home;
    // A QGuiApplication rather than a core one, as PDF writing draws text with fonts.
    QGuiApplication app(argc, argv);
    TestExportService test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_export_service.moc"
