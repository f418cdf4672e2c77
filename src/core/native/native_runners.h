#pragma once

#include "core/native/scan_reply_port.h"

#include <netprobe.h>

#include <QString>

#include <memory>

// The only data that crosses from the measurement service to a worker, copied.
struct LatencyRequest
{
    QString hostname;
    int port = 0;
    QString libraryPath; // absolute; see NativeFunctions::_searchLibraryPath
};

struct ThroughputRequest
{
    QString hostname;
    int port = 0;
    QString path;
    int threads = 0;
    transfer_progress_fn callbackAddr = nullptr;
    QString libraryPath;
};

// Each runner performs one native call and runs on a worker thread of its own; a failure to load
// the library or find an export is thrown.
double _runMeasureLatency(const LatencyRequest &request);
// direction: NETPROBE_DOWNLOAD or NETPROBE_UPLOAD.
netprobe_transfer_report _runMultithreadedTransferTest(const ThroughputRequest &request, int direction);

// Sends progress and then the result text, or a failure, on the reply port; never throws.
void _runNativeScanSubnetWorker(const QString &base, const QString &libraryPath,
                                std::shared_ptr<ScanReplyPort> replyPort);

// The sweep's progress callback: may only be called on a sweep worker's thread.
void _onScanProgress(double first, double second);
