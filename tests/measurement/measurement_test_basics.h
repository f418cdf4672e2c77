#pragma once

// Small pieces every measurement test uses: the published records of a spy, and running from
// another working directory (the binding looks for the library relative to it).
#include "shared/models/speed_status.h"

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
