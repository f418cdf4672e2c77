/*
 * Fills a temporary folder with a copy of the native library and, on request, a helper or other
 * programs beside it, then loads that copy with dlopen to run its sweep. Each step that fails
 * records its reason through fail(), which keeps only the first, so ok() and error() report the
 * earliest problem after any series of calls. The library and the helper go to fixed names in the
 * folder, so addHelper and addHelperScript both write the one helper path.
 */
#include "netprobe_copy.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <dlfcn.h>

namespace {

// Owner may also write; group and others may read and execute, which serves both the folder
// (execute lets another user enter it) and the programs copied into it.
constexpr QFileDevice::Permissions readableByAll =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
    QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;

} // namespace

NetprobeCopy::NetprobeCopy(const QString &library)
{
    if (!m_folder.isValid()) {
        fail(QStringLiteral("no temporary folder"));
        return;
    }
    // The folder is opened to others before the copy lands in it; any of the three steps failing
    // gives the one "cannot copy" error.
    if (!QFile::setPermissions(m_folder.path(), readableByAll) || !QFile::copy(library, libraryPath()) ||
        !QFile::setPermissions(libraryPath(), readableByAll))
        fail(QStringLiteral("cannot copy %1 to %2").arg(library, m_folder.path()));
}

NetprobeCopy::~NetprobeCopy()
{
    // The copy stays mapped: a library is never unloaded while a worker of it might still run.
}

QString NetprobeCopy::libraryPath() const
{
    return m_folder.filePath(QStringLiteral("libnetprobe.so"));
}

QString NetprobeCopy::helperPath() const
{
    return m_folder.filePath(QStringLiteral("lanorix-arp-helper"));
}

// Returns false so callers can write `return fail(...)`.
bool NetprobeCopy::fail(const QString &error)
{
    if (m_error.isEmpty())
        m_error = error;
    return false;
}

bool NetprobeCopy::addHelper(const QString &program, bool capability)
{
    if (!QFile::copy(program, helperPath()) || !QFile::setPermissions(helperPath(), readableByAll))
        return fail(QStringLiteral("cannot copy %1").arg(program));
    if (!capability)
        return true;
    QProcess setcap;
    setcap.start(QStringLiteral("setcap"), {QStringLiteral("cap_net_raw+ep"), helperPath()});
    // A timeout, a crash or a non-zero exit each count as failure, with setcap's error output as
    // the message.
    if (!setcap.waitForFinished(10000) || setcap.exitStatus() != QProcess::NormalExit ||
        setcap.exitCode() != 0)
        return fail(QStringLiteral("setcap failed: ") +
                    QString::fromLocal8Bit(setcap.readAllStandardError()));
    return true;
}

bool NetprobeCopy::addHelperScript(const QByteArray &script)
{
    QFile file(helperPath());
    if (!file.open(QIODevice::WriteOnly) || file.write(script) != script.size())
        return fail(QStringLiteral("cannot write %1").arg(helperPath()));
    file.close();
    // When setting permissions succeeds, || stops there and fail() is not reached.
    return QFile::setPermissions(helperPath(), readableByAll) ||
           fail(QStringLiteral("cannot make %1 executable").arg(helperPath()));
}

QString NetprobeCopy::addProgram(const QString &program)
{
    const QString copy = m_folder.filePath(QFileInfo(program).fileName());
    if (!QFile::copy(program, copy) || !QFile::setPermissions(copy, readableByAll)) {
        fail(QStringLiteral("cannot copy %1").arg(program));
        return {};
    }
    return copy;
}

QString NetprobeCopy::scan(const QByteArray &base, sweep_progress_fn progress)
{
    // The handle is kept across calls, so the copy loads once per object and later scans reuse it.
    if (!m_handle)
        m_handle = ::dlopen(QFile::encodeName(libraryPath()).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle)
        return QStringLiteral("<cannot load the copy: %1>").arg(QString::fromLocal8Bit(::dlerror()));
    const auto scan = reinterpret_cast<const char *(*)(const char *, sweep_progress_fn)>(
        ::dlsym(m_handle, "native_scan_subnet"));
    if (!scan)
        return QStringLiteral("<no native_scan_subnet>");
    // Load and lookup problems come back as text in angle brackets rather than through fail().
    return QString::fromLatin1(scan(base.constData(), progress));
}
