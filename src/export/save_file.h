#pragma once

#include <QByteArray>
#include <QString>

// Writes `bytes` into `folder` (created when missing) as "<stem>.<extension>", replacing a file of
// that name, and returns the file's full path. The bytes go to a temporary file that takes the
// name only once it is complete, so a failed write leaves an earlier file of that name as it was
// and never a half-written one. Throws std::runtime_error with the reason on any failure.
QString saveIntoFolder(const QString &folder, const QString &stem, const QString &extension,
                       const QByteArray &bytes);

// The user's downloads folder; throws std::runtime_error when the system knows none.
QString downloadsFolder();
