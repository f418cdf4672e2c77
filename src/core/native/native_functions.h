#pragma once

#include <netprobe.h>

#include <QString>

#include <memory>
#include <stdexcept>

class QLibrary;

// A failure of the native library itself: it cannot be loaded, or an export is missing.
class NativeLibraryError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The binding to the netprobe library. Each worker builds its own instance, so every native call
// opens the library itself; the platform maps it once and counts the opens. The handle is never
// unloaded: a library still in use by another worker must stay mapped.
class NativeFunctions
{
public:
    // Loads the library of this installation (_searchLibraryPath); logs and throws
    // NativeLibraryError when it cannot.
    NativeFunctions();
    // Loads the library at an absolute path (tests name their stand-ins this way).
    explicit NativeFunctions(const QString &libraryPath);
    ~NativeFunctions();
    NativeFunctions(const NativeFunctions &) = delete;
    NativeFunctions &operator=(const NativeFunctions &) = delete;

    // The library of this installation, as an absolute path: beside the executable (the build and a
    // portable copy), or in the library folder of an installation ("../lib/lanorix"). Never a bare
    // name or a path relative to the working directory: a program started in a downloaded folder
    // must not run code that lies there. Without an application object there is no such path.
    static QString _searchLibraryPath();
    // The same rule for a program whose executable lies in `programFolder`.
    static QString _searchLibraryPathIn(const QString &programFolder);

    double measureLatency(const QString &host, int port);
    // direction: NETPROBE_DOWNLOAD or NETPROBE_UPLOAD.
    netprobe_transfer_report performMultithreadedTransferTest(int direction, const QString &host, int port,
                                                              const QString &path, int threads,
                                                              transfer_progress_fn callback);
    // A copy of the library's result text, made before the next sweep can rewrite it.
    QString nativeScanSubnet(const QString &base, sweep_progress_fn callback);
    // Asks the probes running now in this process to end soon; returns at once.
    void stopAllProbes();

private:
    // Looked up on every call: nothing is cached between calls.
    template <typename Fn> Fn lookup(const char *name) const;

    std::unique_ptr<QLibrary> _nativeLib;
};
