#include "core/database/database_file_guard.h"

#include "core/database/database_error.h"
#include "core/database/sqlite_connection.h"

#include <QFile>
#include <QStringList>

namespace {

// Enough of SQLite's report to name the damage; the rest repeats it page by page.
constexpr int reportedProblems = 8;
// Copies of one version kept beside the file before this program gives up looking for a free name.
constexpr int copyNames = 100;

} // namespace

void DatabaseFileGuard::checkIntact(SqliteConnection &db, const QString &path)
{
    QStringList report;
    try {
        const QueryResult result = db.execute(QStringLiteral("PRAGMA quick_check(%1)").arg(reportedProblems));
        for (const QVariantMap &row : result.rows)
            report << row.value(QStringLiteral("quick_check")).toString();
    } catch (const DatabaseError &error) {
        // Damage bad enough to stop the check itself.
        report = QStringList{QString::fromStdString(error.reason())};
    }
    if (report == QStringList{QStringLiteral("ok")})
        return;
    throw DatabaseError(
        QStringLiteral("%1 is damaged; SQLite's check reports:\n%2\nThe file was left untouched.")
            .arg(path, report.join(QLatin1Char('\n')))
            .toStdString());
}

QString DatabaseFileGuard::copyPath(const QString &path, int version)
{
    const QString first = QStringLiteral("%1.v%2.bak").arg(path).arg(version);
    if (!QFile::exists(first))
        return first;
    for (int n = 2; n <= copyNames; ++n) {
        const QString next = QStringLiteral("%1.v%2.%3.bak").arg(path).arg(version).arg(n);
        if (!QFile::exists(next))
            return next;
    }
    return {};
}

QString DatabaseFileGuard::keepCopy(SqliteConnection &db, const QString &path, int version)
{
    const QString copy = copyPath(path, version);
    if (copy.isEmpty())
        throw DatabaseError(QStringLiteral("%1 was not upgraded: there are already %2 copies of it beside it "
                                           "(%1.v%3.*.bak). The file was left untouched.")
                                .arg(path)
                                .arg(copyNames)
                                .arg(version)
                                .toStdString());
    try {
        // The copy is a database of its own, as it stood before the upgrade.
        db.execute(QStringLiteral("VACUUM INTO ?"), QVariantList{copy});
    } catch (const DatabaseError &error) {
        // The name was free: whatever lies there now is our unfinished copy.
        QFile::remove(copy);
        throw DatabaseError(QStringLiteral("%1 was not upgraded, because it could not first be copied to %2: "
                                           "%3. The file was left untouched.")
                                .arg(path, copy, QString::fromStdString(error.reason()))
                                .toStdString());
    }
    return copy;
}
