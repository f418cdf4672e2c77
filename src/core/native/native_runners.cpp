/*
 * Runs one native call per worker, each loading the library at the path its request carries. The
 * sweep worker keeps its reply port in a thread-local pointer, so the plain C progress callback,
 * which carries no user data, can find the port of its own thread.
 */
#include "core/native/native_runners.h"

#include "core/native/native_functions.h"

#include <exception>

namespace {
// Each sweep worker has its own: the port on which its progress callback reports.
thread_local ScanReplyPort *_scanProgressPort = nullptr;
} // namespace

double _runMeasureLatency(const LatencyRequest &request)
{
    NativeFunctions native(request.libraryPath);
    return native.measureLatency(request.hostname, request.port);
}

netprobe_transfer_report _runMultithreadedTransferTest(const ThroughputRequest &request, int direction)
{
    NativeFunctions native(request.libraryPath);
    return native.performMultithreadedTransferTest(direction, request.hostname, request.port, request.path,
                                                   request.threads, request.callbackAddr);
}

void _runNativeScanSubnetWorker(const QString &base, const QString &libraryPath,
                                std::shared_ptr<ScanReplyPort> replyPort)
{
    // Set before the sweep starts, so progress reported during the native call reaches this
    // worker's port.
    _scanProgressPort = replyPort.get();
    try {
        NativeFunctions native(libraryPath);
        const QString text = native.nativeScanSubnet(base, &_onScanProgress);
        replyPort->sendResult(text);
    } catch (const std::exception &e) {
        replyPort->sendFailure(QString::fromUtf8(e.what()));
    } catch (...) {
        replyPort->sendFailure(QStringLiteral("unknown failure in the sweep worker"));
    }
    // Cleared once the final message is sent; the port may be released as soon as this function
    // returns.
    _scanProgressPort = nullptr;
}

// Only the second argument is forwarded, as the progress fraction.
void _onScanProgress(double, double second)
{
    // Null on a thread that is not running a sweep, and the progress is then dropped.
    if (_scanProgressPort)
        _scanProgressPort->sendProgress(second);
}
