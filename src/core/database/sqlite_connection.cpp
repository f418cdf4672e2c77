#include "core/database/sqlite_connection.h"

#include "core/database/database_error.h"

#include <sqlite3.h>

#include <memory>

namespace {

// Lets a unique_ptr finalize a prepared statement on every exit, including the throws in prepare
// and those from row callbacks.
struct StatementDeleter
{
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

} // namespace

SqliteConnection::SqliteConnection(const QString &path, Access access) : m_path(path)
{
    const QByteArray file = path.toUtf8();
    const int flags =
        access == Access::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    // SQLITE_OPEN_NOMUTEX drops SQLite's own per-connection locking, which holds only while the
    // connection stays on one thread.
    const int rc = sqlite3_open_v2(file.constData(), &m_db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open may still return a handle carrying the detailed message, so that message
        // is read before the handle is closed. When there is no handle, the text of the bare
        // result code is used.
        const QString message =
            m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DatabaseError(QStringLiteral("cannot open %1: %2").arg(path, message).toStdString(),
                            message.toStdString());
    }
    sqlite3_busy_timeout(m_db, busyTimeoutMs);
}

SqliteConnection::~SqliteConnection()
{
    sqlite3_close_v2(m_db);
}

void SqliteConnection::fail(const QString &what) const
{
    const QString reason = QString::fromUtf8(sqlite3_errmsg(m_db));
    throw DatabaseError(QStringLiteral("%1: %2").arg(what, reason).toStdString(), reason.toStdString());
}

sqlite3_stmt *SqliteConnection::prepare(const QString &sql, const QVariantList &params)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *raw = nullptr;
    const char *tail = nullptr;
    int rc = sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &raw, &tail);
    Statement statement(raw);
    if (rc != SQLITE_OK)
        fail(sql);
    if (!statement)
        throw DatabaseError(QStringLiteral("empty statement: %1").arg(sql).toStdString());
    // Any text after the first statement other than whitespace is refused, so a string holding two
    // statements fails instead of running only its first.
    if (tail && !QByteArray(tail).trimmed().isEmpty())
        throw DatabaseError(QStringLiteral("one statement at a time: %1").arg(sql).toStdString());
    // Every placeholder must receive a value: "WHERE id = ?" given two parameters throws before
    // anything is bound.
    if (params.size() != sqlite3_bind_parameter_count(raw))
        throw DatabaseError(QStringLiteral("%1: %2 parameters given, %3 expected")
                                .arg(sql)
                                .arg(params.size())
                                .arg(sqlite3_bind_parameter_count(raw))
                                .toStdString());

    for (int i = 0; i < params.size(); ++i) {
        const QVariant &value = params.at(i);
        const int index = i + 1;
        // Null variants, including typed nulls such as an absent id, bind as SQL NULL before their
        // type is looked at.
        if (value.isNull()) {
            rc = sqlite3_bind_null(raw, index);
            continue;
        }
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
            rc = sqlite3_bind_int64(raw, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(raw, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob64(raw, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        // Every other type, strings included, binds as the UTF-8 text of toString.
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since the local arrays end with the case.
        default: {
            const QByteArray utf8 = value.toString().toUtf8();
            rc = sqlite3_bind_text64(raw, index, utf8.constData(), sqlite3_uint64(utf8.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
        if (rc != SQLITE_OK)
            fail(sql);
    }
    return statement.release();
}

QVariantMap SqliteConnection::readRow(sqlite3_stmt *raw)
{
    QVariantMap row;
    const int columns = sqlite3_column_count(raw);
    for (int c = 0; c < columns; ++c) {
        const QString name = QString::fromUtf8(sqlite3_column_name(raw, c));
        switch (sqlite3_column_type(raw, c)) {
        case SQLITE_INTEGER:
            row.insert(name, qint64(sqlite3_column_int64(raw, c)));
            break;
        case SQLITE_FLOAT:
            row.insert(name, sqlite3_column_double(raw, c));
            break;
        // sqlite3_column_text is called before sqlite3_column_bytes, so the length counts the
        // UTF-8 form just produced.
        case SQLITE_TEXT:
            row.insert(name, QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(raw, c)),
                                               sqlite3_column_bytes(raw, c)));
            break;
        case SQLITE_BLOB:
            row.insert(name, QByteArray(static_cast<const char *>(sqlite3_column_blob(raw, c)),
                                        sqlite3_column_bytes(raw, c)));
            break;
        default:
            row.insert(name, QVariant());
            break;
        }
    }
    return row;
}

QueryResult SqliteConnection::execute(const QString &sql, const QVariantList &params)
{
    Statement statement(prepare(sql, params));
    QueryResult result;
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW)
        result.rows.append(readRow(statement.get()));
    if (rc != SQLITE_DONE)
        fail(sql);
    // Both values come from the connection, not the statement: after a SELECT they still report
    // the last insert and change count of an earlier statement.
    result.lastInsertId = sqlite3_last_insert_rowid(m_db);
    result.changes = sqlite3_changes(m_db);
    return result;
}

void SqliteConnection::forEachRow(const QString &sql, const QVariantList &params,
                                  const std::function<bool(const QVariantMap &)> &row)
{
    Statement statement(prepare(sql, params));
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        // On false the remaining rows are left unread; the unique_ptr finalizes the statement and
        // the step result is not checked.
        if (!row(readRow(statement.get())))
            return;
    }
    if (rc != SQLITE_DONE)
        fail(sql);
}

bool SqliteConnection::useWriteAheadLog()
{
    const QueryResult result = execute(QStringLiteral("PRAGMA journal_mode = WAL"));
    return !result.rows.isEmpty() &&
           result.rows.first().value(QStringLiteral("journal_mode")).toString() == QLatin1String("wal");
}

int SqliteConnection::onProgress(void *self)
{
    // Non-zero interrupts the statement.
    return static_cast<SqliteConnection *>(self)->m_progress() ? 0 : 1;
}

void SqliteConnection::setProgressHandler(int instructions, std::function<bool()> progress)
{
    m_progress = std::move(progress);
    // An empty function also removes the handler from the handle, so onProgress never runs with an
    // empty m_progress.
    if (m_progress)
        sqlite3_progress_handler(m_db, instructions, &SqliteConnection::onProgress, this);
    else
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
}

int SqliteConnection::userVersion()
{
    const QueryResult result = execute(QStringLiteral("PRAGMA user_version"));
    return result.rows.isEmpty() ? 0 : result.rows.first().value(QStringLiteral("user_version")).toInt();
}

void SqliteConnection::setUserVersion(int version)
{
    // A pragma takes no bound parameter; the value is our own integer.
    execute(QStringLiteral("PRAGMA user_version = %1").arg(version));
}
