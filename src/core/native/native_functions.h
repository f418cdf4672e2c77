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
    // Loads the library; logs and throws NativeLibraryError when it cannot.
    NativeFunctions();
    ~NativeFunctions();
    NativeFunctions(const NativeFunctions &) = delete;
    NativeFunctions &operator=(const NativeFunctions &) = delete;

    // The path to load: our own build tree's library below the working directory when it is
    // there, otherwise the bare library name (the executable's folder first).
    static QString _searchLibraryPath();

    double measureLatency(const QString &host, int port);
    double performMultithreadedDownloadTest(const QString &host, int port, const QString &path, int threads,
                                            transfer_progress_fn callback);
    double performMultithreadedUploadTest(const QString &host, int port, const QString &path, int threads,
                                          transfer_progress_fn callback);
    // A copy of the library's result text, made before the next sweep can rewrite it.
    QString nativeScanSubnet(const QString &base, sweep_progress_fn callback);

private:
    // Looked up on every call: nothing is cached between calls.
    template <typename Fn> Fn lookup(const char *name) const;

    std::unique_ptr<QLibrary> _nativeLib;
};
