#pragma once

#include <QString>
#include <QTemporaryDir>

// A small tmpfs that a test can fill up, to meet a full disk for real. It is mounted in a mount
// namespace of the test process alone, so nothing of it is seen outside and it goes when the
// process ends. Needs root; SmallDisk::enterPrivateMounts() must run first thing in main(), while the
// process has one thread (the namespace belongs to the threads that share it then).
class SmallDisk
{
public:
    // Moves the process into a mount namespace of its own. False (with the reason in
    // unavailableReason()) when that is not possible, e.g. without root.
    static bool enterPrivateMounts();
    static QString unavailableReason();

    explicit SmallDisk(qint64 bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool isMounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    // Takes every free byte with a filler file; true once a write has met "no space left".
    bool fill();

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};
