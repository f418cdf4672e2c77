#include "core/database/app_database.h"

#include "core/database/database_error.h"
#include "core/database/database_file_guard.h"
#include "core/database/migrations.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDebug>
#include <QDir>
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

std::shared_ptr<AppDatabase> &processDatabase()
{
    static std::shared_ptr<AppDatabase> database;
    return database;
}

void closeProcessDatabase()
{
    processDatabase().reset();
}

// A VACUUM's machine steps per page in use, measured over a history of a million scans; the progress
// it gives is an estimate, held below 1 until the statement ends.
constexpr double compactStepsPerPage = 2000;
constexpr int compactProgressInterval = 10000;

} // namespace

AppDatabase::AppDatabase(QString path) : m_path(std::move(path))
{
    m_thread = new QThread;
    m_thread->setObjectName(u"lanorix-database"_s);
    m_context = new QObject;
    m_context->moveToThread(m_thread);
    m_thread->start();
}

AppDatabase::~AppDatabase()
{
    // Queued after every job already asked for, so those finish first.
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            delete m_connection;
            m_connection = nullptr;
            delete m_context;
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    m_thread->wait();
    delete m_thread;
}

QString AppDatabase::defaultPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        throw DatabaseError("the documents folder could not be found");
    // A fresh account may not have the folder yet.
    if (!QDir().mkpath(folder))
        throw DatabaseError(u"cannot create the documents folder %1"_s.arg(folder).toStdString());
    return QDir(folder).filePath(fileName);
}

QCoro::Task<std::shared_ptr<AppDatabase>> AppDatabase::instance()
{
    // Copies, never the static itself: QCoro moves from an lvalue handed to co_return.
    std::shared_ptr<AppDatabase> database = processDatabase();
    if (database)
        co_return database;
    const QString path = defaultPath();
    database = co_await open(path);
    if (!processDatabase()) {
        processDatabase() = database;
        // Closed cleanly once the application object goes away, while Qt can still stop the thread.
        qAddPostRoutine(closeProcessDatabase);
    }
    database = processDatabase();
    co_return database;
}

QCoro::Task<std::shared_ptr<AppDatabase>> AppDatabase::open(QString path)
{
    std::shared_ptr<AppDatabase> database(new AppDatabase(path));
    // The job is named before the co_await (CONTRIBUTING.md, coroutines).
    std::function<QueryResult(SqliteConnection *&)> job = [path](SqliteConnection *&connection) {
        openFile(connection, path);
        return QueryResult();
    };
    co_await database->run(std::move(job));
    co_return database;
}

void AppDatabase::openFile(SqliteConnection *&connection, const QString &path)
{
    auto db = std::make_unique<SqliteConnection>(path);
    const FileState state = inspect(*db, path);
    // A copy from before the upgrade, outside the transaction (VACUUM INTO cannot run inside one).
    QString copy;
    if (state.version > 0 && state.version < schemaVersion)
        copy = DatabaseFileGuard::keepCopy(*db, path, state.version);

    try {
        db->execute(u"BEGIN IMMEDIATE"_s);
    } catch (const DatabaseError &error) {
        throw DatabaseError(
            u"%1 could not be opened for writing: %2"_s.arg(path, QString::fromStdString(error.reason()))
                .toStdString());
    }
    int stored = state.version;
    try {
        // Read again under the write lock: another instance may have upgraded the file meanwhile.
        stored = db->userVersion();
        const bool known = stored >= 0 && stored < schemaVersion;
        if (stored == 0)
            Migrations::onCreate(*db, schemaVersion);
        else if (known)
            Migrations::onUpgrade(*db, stored, schemaVersion);
        const QStringList missing = Migrations::missing(*db);
        if (!missing.isEmpty())
            throw DatabaseError(
                u"%1 (version %2) lacks what this version of Lanorix needs: %3. It may belong "
                "to another program. The file was left untouched."_s.arg(path)
                    .arg(stored)
                    .arg(missing.join(u", "_s))
                    .toStdString());
        // A file from a newer release (version above ours) keeps its schema and its version: lowering
        // the version would make that release run its upgrades on it a second time.
        if (known)
            db->setUserVersion(schemaVersion);
        db->execute(u"COMMIT"_s);
    } catch (const DatabaseError &error) {
        try {
            db->execute(u"ROLLBACK"_s);
        } catch (const DatabaseError &) {
            // SQLite may already have rolled back on its own; the first error is the one to report.
        }
        if (stored == 0)
            throw DatabaseError(u"the history tables could not be created in %1: %2"_s
                                    .arg(path, QString::fromStdString(error.reason()))
                                    .toStdString());
        if (stored < schemaVersion)
            throw DatabaseError(u"%1 could not be upgraded from version %2: %3. The file was left as it was; "
                                "a copy from before the upgrade is %4."_s.arg(path)
                                    .arg(stored)
                                    .arg(QString::fromStdString(error.reason()), copy)
                                    .toStdString());
        throw;
    }
    // Only once the file is known to be ours and whole: a file left untouched stays so.
    try {
        if (!db->useWriteAheadLog())
            qDebug().noquote() << QStringLiteral("Database journal: %1 keeps its rollback journal").arg(path);
    } catch (const DatabaseError &error) {
        // Another program holding the file open in the older mode; the next start tries again.
        qDebug().noquote() << QStringLiteral("Database journal: ") + QString::fromStdString(error.what());
    }
    connection = db.release();
}

AppDatabase::FileState AppDatabase::inspect(SqliteConnection &db, const QString &path)
{
    // Reading the version is the first access to the file's contents: a file that is not a database
    // fails here, before anything is written to it.
    FileState state;
    try {
        state.version = db.userVersion();
        const QueryResult objects = db.execute(u"SELECT COUNT(*) AS n FROM sqlite_master"_s);
        state.empty = objects.rows.value(0).value(u"n"_s).toInt() == 0;
    } catch (const DatabaseError &error) {
        throw DatabaseError(u"%1 cannot be read as a database: %2. The file was left untouched."_s
                                .arg(path, QString::fromStdString(error.reason()))
                                .toStdString());
    }
    if (state.empty && state.version == 0)
        return state;
    DatabaseFileGuard::checkIntact(db, path);
    // Ours always carry a version: the tables and the version are written in one transaction.
    if (state.version <= 0)
        throw DatabaseError(u"%1 holds tables but no version of Lanorix: it belongs to another program. The "
                            "file was left untouched."_s.arg(path)
                                .toStdString());
    return state;
}

QCoro::Task<QueryResult> AppDatabase::execute(QString sql, QVariantList params)
{
    std::function<QueryResult(SqliteConnection *&)> job =
        [sql = std::move(sql), params = std::move(params)](SqliteConnection *&connection) {
            if (!connection)
                throw DatabaseError("the database is not open");
            return connection->execute(sql, params);
        };
    co_return co_await run(std::move(job));
}

QCoro::Task<void> AppDatabase::compact(std::function<void(double)> progress)
{
    std::function<QueryResult(SqliteConnection *&)> job =
        [progress = std::move(progress)](SqliteConnection *&connection) {
            if (!connection)
                throw DatabaseError("the database is not open");
            // SQLite says nothing of how far a VACUUM has come; its machine's steps grow with the pages it
            // copies, so the pages in use give the expected count.
            auto pragma = [connection](const QString &name) {
                return connection->execute(u"PRAGMA "_s + name).rows.value(0).value(name).toDouble();
            };
            const double used = std::max(1.0, pragma(u"page_count"_s) - pragma(u"freelist_count"_s));
            const double expected = used * compactStepsPerPage;
            double steps = 0;
            double reported = 0;
            connection->setProgressHandler(compactProgressInterval, [&] {
                steps += compactProgressInterval;
                const double fraction = std::min(0.99, steps / expected);
                if (progress && fraction - reported >= 0.01) {
                    reported = fraction;
                    progress(fraction);
                }
                return true;
            });
            try {
                connection->execute(u"VACUUM"_s);
            } catch (...) {
                connection->setProgressHandler(0, {});
                throw;
            }
            connection->setProgressHandler(0, {});
            // With the write-ahead log the rewritten pages wait in the log; folding them in now shrinks the
            // file at once (a reader elsewhere may hold part of it back until later).
            connection->execute(u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
            if (progress)
                progress(1.0);
            return QueryResult();
        };
    co_await run(std::move(job));
}

QCoro::Task<void> AppDatabase::transaction(std::function<void(SqliteConnection &)> work)
{
    std::function<QueryResult(SqliteConnection *&)> job =
        [work = std::move(work)](SqliteConnection *&connection) {
            if (!connection)
                throw DatabaseError("the database is not open");
            connection->execute(u"BEGIN IMMEDIATE"_s);
            try {
                work(*connection);
                connection->execute(u"COMMIT"_s);
            } catch (...) {
                try {
                    connection->execute(u"ROLLBACK"_s);
                } catch (const DatabaseError &) {
                    // SQLite may already have rolled back on its own; the first failure is the one to report.
                }
                throw;
            }
            return QueryResult{};
        };
    co_await run(std::move(job));
}

QCoro::Task<QueryResult> AppDatabase::run(std::function<QueryResult(SqliteConnection *&)> job)
{
    auto promise = std::make_shared<QPromise<QueryResult>>();
    QFuture<QueryResult> future = promise->future();
    promise->start();
    QMetaObject::invokeMethod(
        m_context,
        [this, promise, job = std::move(job)] {
            try {
                promise->addResult(job(m_connection));
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        },
        Qt::QueuedConnection);
    co_return co_await future;
}
