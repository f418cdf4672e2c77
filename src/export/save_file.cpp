/*
 * Writes a byte buffer to a file in a given folder and finds the user's downloads folder, turning
 * each failure it checks for into a std::runtime_error that carries a readable reason.
 * saveIntoFolder works in a fixed order: create the folder, build the path, open, write, commit,
 * and the file appears under its name only at commit.
 */
#include "save_file.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

#include <stdexcept>

namespace {

[[noreturn]] void fail(const QString &reason)
{
    throw std::runtime_error(reason.toStdString());
}

} // namespace

QString downloadsFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty())
        fail(QStringLiteral("no downloads folder is known"));
    return folder;
}

QString saveIntoFolder(const QString &folder, const QString &stem, const QString &extension,
                       const QByteArray &bytes)
{
    if (!QDir().mkpath(folder))
        fail(QStringLiteral("cannot create the folder %1").arg(folder));
    const QString path = QDir(folder).absoluteFilePath(stem + QLatin1Char('.') + extension);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    // A short write cancels the pending file so nothing is committed under the name; the error
    // text is read before cancelling.
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        fail(QStringLiteral("cannot write %1: %2").arg(path, reason));
    }
    if (!file.commit())
        fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    // The path is returned with the platform's own separators.
    return QDir::toNativeSeparators(path);
}
