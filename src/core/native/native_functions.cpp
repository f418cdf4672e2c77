#include "core/native/native_functions.h"

#include "build_config.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace {

#ifdef Q_OS_WIN
const QString buildTreeCandidate = QStringLiteral("build/windows/x64/native_build/Debug/netprobe.dll");
const QString bareLibraryName = QStringLiteral("netprobe.dll");
#else
const QString buildTreeCandidate = QString::fromUtf8(BuildConfig::netprobeBuildTreePath);
const QString bareLibraryName = QStringLiteral("libnetprobe.so");
#endif

} // namespace

NativeFunctions::NativeFunctions() : _nativeLib(std::make_unique<QLibrary>())
{
    _nativeLib->setFileName(_searchLibraryPath());
    if (!_nativeLib->load()) {
        const QString error = _nativeLib->errorString();
        qDebug().noquote() << QStringLiteral("Erro ao carregar biblioteca nativa: ") + error;
        throw NativeLibraryError(error.toStdString());
    }
}

NativeFunctions::~NativeFunctions() = default;

QString NativeFunctions::_searchLibraryPath()
{
    if (QFileInfo::exists(buildTreeCandidate))
        return QFileInfo(buildTreeCandidate).absoluteFilePath();
#ifdef Q_OS_WIN
    // The Windows loader already searches the executable's folder first.
    return bareLibraryName;
#else
    // The ELF loader does not look next to the executable for a bare name; do what Windows does.
    if (QCoreApplication::instance()) {
        const QString besideExecutable =
            QDir(QCoreApplication::applicationDirPath()).filePath(bareLibraryName);
        if (QFileInfo::exists(besideExecutable))
            return besideExecutable;
    }
    return bareLibraryName;
#endif
}

template <typename Fn> Fn NativeFunctions::lookup(const char *name) const
{
    const QFunctionPointer symbol = _nativeLib->resolve(name);
    if (!symbol)
        throw NativeLibraryError("Export not found: " + std::string(name) + " (" +
                                 _nativeLib->errorString().toStdString() + ")");
    return reinterpret_cast<Fn>(symbol);
}

double NativeFunctions::measureLatency(const QString &host, int port)
{
    const auto fn = lookup<double (*)(const char *, int)>("measure_latency");
    const QByteArray hostUtf8 = host.toUtf8(); // owned copies: freed on every path, throw included
    return fn(hostUtf8.constData(), port);
}

double NativeFunctions::performMultithreadedDownloadTest(const QString &host, int port, const QString &path,
                                                         int threads, transfer_progress_fn callback)
{
    const auto fn = lookup<double (*)(const char *, int, const char *, int, transfer_progress_fn)>(
        "perform_multithreaded_download_test");
    const QByteArray hostUtf8 = host.toUtf8();
    const QByteArray pathUtf8 = path.toUtf8();
    return fn(hostUtf8.constData(), port, pathUtf8.constData(), threads, callback);
}

double NativeFunctions::performMultithreadedUploadTest(const QString &host, int port, const QString &path,
                                                       int threads, transfer_progress_fn callback)
{
    const auto fn = lookup<double (*)(const char *, int, const char *, int, transfer_progress_fn)>(
        "perform_multithreaded_upload_test");
    const QByteArray hostUtf8 = host.toUtf8();
    const QByteArray pathUtf8 = path.toUtf8();
    return fn(hostUtf8.constData(), port, pathUtf8.constData(), threads, callback);
}

QString NativeFunctions::nativeScanSubnet(const QString &base, sweep_progress_fn callback)
{
    const auto fn = lookup<const char *(*)(const char *, sweep_progress_fn)>("native_scan_subnet");
    const QByteArray baseUtf8 = base.toUtf8();
    const char *result = fn(baseUtf8.constData(), callback);
    // The library owns the buffer and rewrites it with the next sweep: copy it now, never free it.
    return result ? QString::fromUtf8(result) : QString();
}
