#pragma once

// Small pieces every measurement test uses: the published records of a spy, a library path that
// never exists, and running from another working directory.
#include "core/models/speed_status.h"

#include <QDir>
#include <QList>
#include <QSignalSpy>

inline QList<SpeedStatus> records(const QSignalSpy &spy)
{
    QList<SpeedStatus> list;
    for (const QList<QVariant> &args : spy)
        list << args.at(0).value<SpeedStatus>();
    return list;
}

// Where no library ever is: a measurement service given it can only fail to load one.
inline const QString missingNetprobeLibrary = QStringLiteral("/nonexistent/lanorix-test/libnetprobe.so");

class WorkingDirectory
{
public:
    explicit WorkingDirectory(const QString &path)
        : m_previous(QDir::currentPath()), m_ok(QDir::setCurrent(path))
    {
    }
    ~WorkingDirectory() { QDir::setCurrent(m_previous); }
    WorkingDirectory(const WorkingDirectory &) = delete;
    WorkingDirectory &operator=(const WorkingDirectory &) = delete;
    bool ok() const { return m_ok; }

private:
    QString m_previous;
    bool m_ok;
};
