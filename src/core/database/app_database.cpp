#include "core/database/app_database.h"

#include "core/database/database_error.h"
#include "core/database/migrations.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDir>
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QStandardPaths>
#include <QThread>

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
    // Reading the version is the first access to the file's contents: a file that is not a database
    // fails here, before anything is written to it.
    db->execute(u"BEGIN IMMEDIATE"_s);
    try {
        const int stored = db->userVersion();
        const bool known = stored >= 0 && stored < schemaVersion;
        if (stored == 0)
            Migrations::onCreate(*db, schemaVersion);
        else if (known)
            Migrations::onUpgrade(*db, stored, schemaVersion);
        // A file from a newer release (version above ours) keeps its schema and its version: lowering
        // the version would make that release run its upgrades on it a second time.
        if (known)
            db->setUserVersion(schemaVersion);
        db->execute(u"COMMIT"_s);
    } catch (...) {
        try {
            db->execute(u"ROLLBACK"_s);
        } catch (const DatabaseError &) {
            // SQLite may already have rolled back on its own; the first error is the one to report.
        }
        throw;
    }
    connection = db.release();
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
