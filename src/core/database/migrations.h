#pragma once

#include <QStringList>

class SqliteConnection;

// The schema of the history file. Both steps run on the database thread inside the transaction that
// reads and writes the file's user version, so a step that fails leaves the file as it was.
class Migrations
{
public:
    // Creates the full current schema in an empty file.
    static void onCreate(SqliteConnection &db, int version);
    // Brings a file of an older version up to the current schema; only oldVersion is read.
    static void onUpgrade(SqliteConnection &db, int oldVersion, int newVersion);
    // What the record stores need that the file lacks: tables ("scan_history") and columns
    // ("network_stats.ping"). Empty for a file they can use.
    static QStringList missing(SqliteConnection &db);
};
