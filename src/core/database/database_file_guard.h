#pragma once

#include <QString>

class SqliteConnection;

// What stands between the history file on disk and the first write to it: a damaged file is never
// written to, and a file about to be upgraded is first copied beside itself, so an upgrade that
// turns out wrong can be undone by hand. Runs on the database thread; failures throw DatabaseError
// with a text meant for the person (it names the file and says what was done to it).
class DatabaseFileGuard
{
public:
    // Throws when SQLite's own check (quick_check) finds the file damaged.
    static void checkIntact(SqliteConnection &db, const QString &path);

    // Copies the database to "<file>.v<version>.bak" beside it (another free name when that one is
    // taken: an earlier copy is never overwritten) and yields the copy's path. Runs outside any
    // transaction. When the copy cannot be made, no partial copy is left and this throws.
    static QString keepCopy(SqliteConnection &db, const QString &path, int version);

    // The name keepCopy gives the copy while no file bears it.
    static QString copyPath(const QString &path, int version);
};
