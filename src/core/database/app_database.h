#pragma once

#include "core/database/sqlite_connection.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>

class QThread;
class QObject;

// The history file. Every statement runs on one dedicated database thread, one after another in the
// order they were asked for; callers co_await the result on their own thread. The handle stays open
// for the life of the process.
class AppDatabase
{
public:
    static constexpr int schemaVersion = 8;
    static inline const QString fileName = QStringLiteral("lanorix.db");

    // The process-wide database in the user's documents folder. The first successful call opens (and
    // creates or upgrades) the file; later calls yield the same handle without touching the file. A
    // failed call leaves nothing behind, so the next one tries again.
    static QCoro::Task<std::shared_ptr<AppDatabase>> instance();

    // Opens a database file of its own at `path` (creating or upgrading it as instance() does).
    // Before anything is written, the file must be a database, pass SQLite's quick_check and, unless
    // it is new, carry a version of ours; one from an older version is copied beside itself
    // ("lanorix.db.v1.bak") before the upgrade. Throws DatabaseError, with a text for the person,
    // when the file cannot be opened, fails one of these checks, lacks the tables this version
    // needs, or cannot be copied or upgraded; such a file is left exactly as it was.
    static QCoro::Task<std::shared_ptr<AppDatabase>> open(QString path);

    // "lanorix.db" inside the documents folder (created when missing); throws DatabaseError when the
    // platform reports no documents folder.
    static QString defaultPath();

    ~AppDatabase();
    AppDatabase(const AppDatabase &) = delete;
    AppDatabase &operator=(const AppDatabase &) = delete;

    QString path() const { return m_path; }

    // Runs one statement with its values bound as parameters. Build the list before the co_await
    // (CONTRIBUTING.md, coroutines).
    QCoro::Task<QueryResult> execute(QString sql, QVariantList params = {});
    // Runs `work` on the database thread inside one transaction, with no other statement in between:
    // everything it wrote is kept together or, when it throws, nothing (the failure reaches the caller).
    QCoro::Task<void> transaction(std::function<void(SqliteConnection &)> work);

    // Rewrites the file without its free pages (VACUUM), then folds the log back into it, so the file
    // shrinks after many deletions. Runs on the database thread: statements asked for meanwhile wait
    // their turn, and writes never fail because of it. `progress` is called on the database thread
    // with the estimated fraction done (0..1, 1 at the end).
    QCoro::Task<void> compact(std::function<void(double fraction)> progress);

private:
    explicit AppDatabase(QString path);
    // Runs `job` on the database thread; its exception, if any, is rethrown to the awaiting caller.
    QCoro::Task<QueryResult> run(std::function<QueryResult(SqliteConnection *&)> job);
    static void openFile(SqliteConnection *&connection, const QString &path);
    struct FileState
    {
        int version = 0;
        bool empty = true; // no table, index or view yet: a new file
    };
    // Reads what the file is without writing to it; throws for a file that must stay untouched.
    static FileState inspect(SqliteConnection &db, const QString &path);

    QString m_path;
    QThread *m_thread = nullptr;
    QObject *m_context = nullptr;             // lives on m_thread; jobs are queued to it
    SqliteConnection *m_connection = nullptr; // touched only on m_thread
};
