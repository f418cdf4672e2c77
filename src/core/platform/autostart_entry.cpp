/*
 * Switches start-at-login on and off. On Windows it sets or removes a quoted program path under a
 * value of the user's Run key; elsewhere it writes or deletes a desktop entry file in the
 * autostart directory. The file text comes from entryText, which escapes the program path for the
 * Exec line. isEnabled reads back that state, and a desktop entry marked hidden or disabled counts
 * as off.
 */
#include "core/platform/autostart_entry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

#include <stdexcept>

namespace {

const QString fileName = QStringLiteral("lanorix.desktop");

#ifdef Q_OS_WIN
const QString runKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");
const QString runValue = QStringLiteral("Lanorix");
#endif

// An Exec argument: quoted, with the characters the format reserves inside quotes escaped; then
// escaped once more as a string value (a backslash doubled), and "%" doubled for the field codes.
QString execArgument(const QString &program)
{
    // First pass: a backslash goes before each of " ` $ and \. For example, /opt/a$b becomes
    // /opt/a\$b.
    QString quoted;
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // Doubling after the first pass doubles the escape backslashes too: /opt/a\$b becomes
    // /opt/a\\$b, and /opt/50% becomes /opt/50%%, so the result is "/opt/a\\$b".
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

AutostartEntry::AutostartEntry(QString directory, QString program)
    : m_directory(std::move(directory)), m_program(std::move(program))
{
}

AutostartEntry AutostartEntry::forThisProgram()
{
    // applicationFilePath is the running executable's absolute path, the program the entry will
    // start.
    return AutostartEntry(defaultDirectory(), QCoreApplication::applicationFilePath());
}

QString AutostartEntry::defaultDirectory()
{
    // The Windows setEnabled and isEnabled use the registry and ignore this directory.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart");
}

QString AutostartEntry::filePath() const
{
    return QDir(m_directory).filePath(fileName);
}

QString AutostartEntry::entryText(const QString &program)
{
    // A path with a line break would end the value and start a line of its own.
    QString path = program;
    // Carriage returns are replaced too, so no character of the path can split the Exec line.
    path.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Lanorix\n"
                          "Comment=Watches your network\n"
                          "Exec=%1\n"
                          "Icon=lanorix\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(execArgument(path));
}

#ifdef Q_OS_WIN

bool AutostartEntry::isEnabled() const
{
    // Only checks that the value exists; the stored path is not compared with m_program.
    return QSettings(runKey, QSettings::NativeFormat).contains(runValue);
}

void AutostartEntry::setEnabled(bool enabled) const
{
    QSettings run(runKey, QSettings::NativeFormat);
    // Quoting keeps a path with spaces as one command, written with native separators.
    if (enabled)
        run.setValue(runValue, QLatin1Char('"') + QDir::toNativeSeparators(m_program) + QLatin1Char('"'));
    else
        run.remove(runValue);
    // Sync forces the write now, so status() reports a failure before the call returns.
    run.sync();
    if (run.status() != QSettings::NoError)
        throw std::runtime_error("the Run key of the registry could not be written");
}

#else

bool AutostartEntry::isEnabled() const
{
    QFile file(filePath());
    // A missing or unreadable file reads as disabled.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // An entry switched off by the desktop's own settings is kept but hidden.
    const QByteArray text = file.readAll();
    // Both keys are matched only after a newline, in the raw bytes. Text from entryText contains
    // neither line, so a freshly written entry reads as enabled.
    return !text.contains("\nHidden=true") && !text.contains("\nX-GNOME-Autostart-enabled=false");
}

void AutostartEntry::setEnabled(bool enabled) const
{
    if (!enabled) {
        QFile file(filePath());
        // A file that does not exist already counts as removed.
        if (file.exists() && !file.remove())
            throw std::runtime_error(QStringLiteral("%1 could not be removed: %2")
                                         .arg(filePath(), file.errorString())
                                         .toStdString());
        return;
    }
    // mkpath also succeeds when the directory already exists.
    if (!QDir().mkpath(m_directory))
        throw std::runtime_error(QStringLiteral("%1 could not be made").arg(m_directory).toStdString());
    // QSaveFile replaces the entry only on commit, so a failed write leaves the old file intact.
    // Rewriting also replaces a hidden entry, which then reads as enabled.
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly) || file.write(entryText(m_program).toUtf8()) < 0 || !file.commit())
        throw std::runtime_error(
            QStringLiteral("%1 could not be written: %2").arg(filePath(), file.errorString()).toStdString());
}

#endif
