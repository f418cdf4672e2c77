#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

struct sqlite3;
struct sqlite3_stmt;

// What one statement produced: its rows (column name -> value; NULL is a null QVariant), the row id of
// the last insert and the number of rows the statement changed.
struct QueryResult
{
    QList<QVariantMap> rows;
    qint64 lastInsertId = 0;
    int changes = 0;
};

// One SQLite connection, used only on the database thread that opened it. Every value is bound as a
// parameter; failures throw DatabaseError with SQLite's own message.
class SqliteConnection
{
public:
    enum class Access { ReadWrite, ReadOnly };

    // Another connection (this program's other threads, a second window, the command line) may hold
    // the write lock for a moment: a statement waits this long for it before it fails as busy.
    static constexpr int busyTimeoutMs = 5000;

    // Opens the file; ReadWrite creates it if missing. Opening writes nothing to the file.
    explicit SqliteConnection(const QString &path, Access access = Access::ReadWrite);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    QueryResult execute(const QString &sql, const QVariantList &params = {});
    // Steps through the rows of one statement, handing each to `row` as it comes; `row` returns false
    // to stop early. Nothing is collected, so a table of any length costs one row at a time.
    void forEachRow(const QString &sql, const QVariantList &params,
                    const std::function<bool(const QVariantMap &row)> &row);

    int userVersion();
    void setUserVersion(int version);

    // Switches the file to write-ahead logging, so that readers (another window, the command line,
    // an export on a worker) never block a writer and a writer never blocks them. Kept by the file.
    // Yields false where the file system cannot share the log (the file then keeps its journal).
    bool useWriteAheadLog();

    // While set, `progress` is called about every `instructions` steps of SQLite's machine during a
    // statement on this connection; returning false interrupts the statement. Empty removes it.
    void setProgressHandler(int instructions, std::function<bool()> progress);

private:
    [[noreturn]] void fail(const QString &what) const;
    // Prepares one statement and binds its values; throws on a failure.
    sqlite3_stmt *prepare(const QString &sql, const QVariantList &params);
    static QVariantMap readRow(sqlite3_stmt *statement);
    static int onProgress(void *self);

    sqlite3 *m_db = nullptr;
    QString m_path;
    std::function<bool()> m_progress;
};
