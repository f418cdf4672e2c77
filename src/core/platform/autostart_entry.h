#pragma once

#include <QString>

// "Start at login": on Linux an XDG autostart entry (lanorix.desktop in $XDG_CONFIG_HOME/autostart,
// ~/.config/autostart by default) that starts this program; on Windows the user's Run key.
class AutostartEntry
{
public:
    // `directory`: where the entry goes (Linux); `program`: the absolute path it starts.
    AutostartEntry(QString directory, QString program);
    // The user's autostart folder and this program.
    static AutostartEntry forThisProgram();
    static QString defaultDirectory();

    // Whether the program starts at login: the entry is there and not hidden.
    bool isEnabled() const;
    // Writes or removes the entry; throws std::runtime_error with the reason when it cannot.
    void setEnabled(bool enabled) const;

    QString filePath() const;
    // The entry's text for `program` (its path quoted as the Desktop Entry format wants it).
    static QString entryText(const QString &program);

private:
    QString m_directory;
    QString m_program;
};
