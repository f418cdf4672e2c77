#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

struct sqlite3;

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
    // Opens (and creates if missing) the file read-write. Opening writes nothing to the file.
    explicit SqliteConnection(const QString &path);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    QueryResult execute(const QString &sql, const QVariantList &params = {});

    int userVersion();
    void setUserVersion(int version);

private:
    [[noreturn]] void fail(const QString &what) const;

    sqlite3 *m_db = nullptr;
    QString m_path;
};
