#pragma once

#include "core/latency/latency_statistics.h"

// The latency figures of a speed test over a link with a deep queue: idle 13.8 ms, jitter 1.4 ms,
// 318.4 ms while downloading (9 in 10 below 472), 96.2 ms while uploading (9 in 10 below 140.8, 2 of
// 58 samples failed); grade D.
inline LatencyReport sampleLatencyReport()
{
    LatencyReport report;
    report.idle = {10, 0, 13.8, 16.1};
    report.jitter = 1.4;
    report.download = {60, 0, 318.4, 472.0};
    report.upload = {58, 2, 96.2, 140.8};
    return report;
}
