/*
 * Loads the native probe library from an absolute path and resolves its exports by name on each
 * call. Qt strings are passed as UTF-8 buffers that live until the call returns. A constructor
 * that cannot load the library throws NativeLibraryError, so a built object holds a loaded
 * library; a missing export throws the same error from the method that needs it.
 */
#include "core/native/native_functions.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace {

#ifdef Q_OS_WIN
const QString libraryFileName = QStringLiteral("netprobe.dll");
#else
const QString libraryFileName = QStringLiteral("libnetprobe.so");
#endif
// Where an installation keeps its private libraries, relative to the executable's folder.
const QString installedLibraryFolder = QStringLiteral("../lib/lanorix");

} // namespace

// Without a QCoreApplication the search gives an empty path, which the constructor below rejects
// by throwing.
NativeFunctions::NativeFunctions() : NativeFunctions(_searchLibraryPath()) {}

NativeFunctions::NativeFunctions(const QString &libraryPath) : _nativeLib(std::make_unique<QLibrary>())
{
    // QLibrary would search the loader's paths (and, for a relative name, the working directory).
    if (libraryPath.isEmpty() || QFileInfo(libraryPath).isRelative()) {
        const QString error = QStringLiteral("not an absolute library path: \"%1\"").arg(libraryPath);
        qDebug().noquote() << QStringLiteral("Erro ao carregar biblioteca nativa: ") + error;
        throw NativeLibraryError(error.toStdString());
    }
    _nativeLib->setFileName(libraryPath);
    // The failure text comes from QLibrary::errorString; it is both logged and carried in the
    // exception.
    if (!_nativeLib->load()) {
        const QString error = _nativeLib->errorString();
        qDebug().noquote() << QStringLiteral("Erro ao carregar biblioteca nativa: ") + error;
        throw NativeLibraryError(error.toStdString());
    }
}

NativeFunctions::~NativeFunctions() = default;

QString NativeFunctions::_searchLibraryPath()
{
    if (!QCoreApplication::instance())
        return {};
    return _searchLibraryPathIn(QCoreApplication::applicationDirPath());
}

QString NativeFunctions::_searchLibraryPathIn(const QString &folder)
{
    const QDir programFolder(folder);
    const QString beside = programFolder.absoluteFilePath(libraryFileName);
    const QString installed = QDir::cleanPath(
        programFolder.absoluteFilePath(installedLibraryFolder + QLatin1Char('/') + libraryFileName));
    // The copy beside the executable wins when both exist; the installed folder is used only when
    // it alone has the file.
    if (!QFileInfo::exists(beside) && QFileInfo::exists(installed))
        return installed;
    // Also when neither exists: the load then fails with a message that names the expected place.
    return beside;
}

// Resolves anew on every call. Fn must match the export's real signature, because the cast cannot
// check it.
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

netprobe_transfer_report NativeFunctions::performMultithreadedTransferTest(int direction, const QString &host,
                                                                           int port, const QString &path,
                                                                           int threads,
                                                                           transfer_progress_fn callback)
{
    const auto fn = lookup<void (*)(int, const char *, int, const char *, int, transfer_progress_fn,
                                    netprobe_transfer_report *)>("perform_multithreaded_transfer_test");
    const QByteArray hostUtf8 = host.toUtf8();
    const QByteArray pathUtf8 = path.toUtf8();
    // Value-initialised, so any field the library does not write reads as zero.
    netprobe_transfer_report report{};
    fn(direction, hostUtf8.constData(), port, pathUtf8.constData(), threads, callback, &report);
    return report;
}

QString NativeFunctions::nativeScanSubnet(const QString &base, sweep_progress_fn callback)
{
    const auto fn = lookup<const char *(*)(const char *, sweep_progress_fn)>("native_scan_subnet");
    const QByteArray baseUtf8 = base.toUtf8();
    const char *result = fn(baseUtf8.constData(), callback);
    // The library owns the buffer and rewrites it with the next sweep: copy it now, never free it.
    return result ? QString::fromUtf8(result) : QString();
}

// Resolved and called in one step; a missing export throws like the other calls.
void NativeFunctions::stopAllProbes()
{
    lookup<void (*)()>("stop_all_probes")();
}
