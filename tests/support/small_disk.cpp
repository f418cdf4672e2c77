/*
 * Lets tests meet a full disk: enterPrivateMounts() moves the process into a mount namespace of
 * its own, and each SmallDisk then mounts a tmpfs of the asked size over its temporary folder,
 * which fill() packs until writes fail with ENOSPC. A process-wide flag and reason text, kept in
 * function-local statics, tie the two steps together, so a SmallDisk made before a successful
 * enterPrivateMounts() stays unmounted.
 */
#include "small_disk.h"

#include <QByteArray>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// Starts with the message for the case where enterPrivateMounts() was never tried, and is cleared
// on success.
QString &reason()
{
    static QString text = QStringLiteral("SmallDisk::enterPrivateMounts() was not called");
    return text;
}

bool &entered()
{
    static bool value = false;
    return value;
}

} // namespace

bool SmallDisk::enterPrivateMounts()
{
    if (geteuid() != 0) {
        reason() = QStringLiteral("a full disk is made with a tmpfs, which needs root");
        return false;
    }
    // Private from here down, so the mounts made below never reach the machine's own tree.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        reason() =
            QStringLiteral("no mount namespace of its own: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    entered() = true;
    reason().clear();
    return true;
}

QString SmallDisk::unavailableReason()
{
    return reason();
}

SmallDisk::SmallDisk(qint64 bytes)
{
    if (!entered() || !m_dir.isValid())
        return;
    // For example, 1048576 bytes gives "size=1048576,mode=0700".
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
    m_mounted = mount("tmpfs", m_dir.path().toLocal8Bit().constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                      options.constData()) == 0;
}

SmallDisk::~SmallDisk()
{
    // MNT_DETACH takes the mount away at once even while files in it are still open.
    if (m_mounted)
        umount2(m_dir.path().toLocal8Bit().constData(), MNT_DETACH);
}

bool SmallDisk::fill()
{
    if (!m_mounted)
        return false;
    const int fd = ::open(filePath(QStringLiteral("filler")).toLocal8Bit().constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // Large writes first, then smaller ones down to a byte, until even that finds no space.
    const QByteArray block(64 * 1024, 'x');
    // Sizes go 65536, 32768, and so on down to 1, each written until the disk refuses it, so the
    // last free bytes are taken by the smallest writes.
    for (qsizetype size = block.size(); size >= 1; size /= 2) {
        for (;;) {
            const ssize_t written = ::write(fd, block.constData(), size_t(size));
            // Any write that took bytes, even short, means room may remain at this size.
            if (written > 0)
                continue;
            if (written < 0 && errno == ENOSPC)
                break;
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    return true;
}
