#pragma once

/*
 * netprobe: reachability, latency, ARP sweep and HTTP throughput probes.
 *
 * Plain C interface: integers, doubles, NUL-terminated UTF-8 strings and
 * function pointers only. Nothing returned here is ever freed by the caller.
 */

#if defined(_WIN32)
#if defined(NETPROBE_BUILDING)
#define NETPROBE_API __declspec(dllexport)
#else
#define NETPROBE_API __declspec(dllimport)
#endif
#else
#define NETPROBE_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Sweep progress: first value always 0.0, second the completed fraction (0..1). */
typedef void (*sweep_progress_fn)(double, double);

/* Transfer progress, about every 100 ms: current average Mbps, elapsed/15 capped
 * at 1.0, elapsed/15 uncapped, current average Mbps again. */
typedef void (*transfer_progress_fn)(double, double, double, double);

/* 1 when a TCP connection to the dotted IPv4 address and port opens within 200 ms, else 0. */
NETPROBE_API int is_reachable(const char *address, int port);

/* Milliseconds a TCP connect to host:port took; -1.0 on any failure, and where the platform can tell,
 * also when the handshake had to be sent again (its time is then the retry timer's, not the path's). */
NETPROBE_API double measure_latency(const char *host, int port);

/* ARP sweep of base.1 .. base.254. Returns the library's static result text,
 * a JSON array of {"ip":"...","mac":"..."}; valid until the next sweep. The PC
 * itself is always in it, so "[]" means the sweep could not run (on Linux also: the
 * link went down during it). */
NETPROBE_API const char *native_scan_subnet(const char *base, sweep_progress_fn progress);

/* Single-connection HTTP throughput tests, rate in Mbps; 0.0 on failure. */
NETPROBE_API double perform_download_test_c(const char *host, int port, const char *path);
NETPROBE_API double perform_upload_test_c(const char *host, int port, const char *path);

/* Multi-connection (1..32) HTTP throughput tests over a 15 s window, average Mbps. */
NETPROBE_API double perform_multithreaded_download_test(const char *host, int port, const char *path,
                                                        int connections, transfer_progress_fn progress);
NETPROBE_API double perform_multithreaded_upload_test(const char *host, int port, const char *path,
                                                      int connections, transfer_progress_fn progress);

/* What a multi-connection test measured and how its connections went. */
typedef struct netprobe_transfer_report
{
    double rate;            /* average Mbps, the figure the two exports above return */
    int connections;        /* connections the test started (1..32) */
    int failed_connections; /* of those, the ones that failed before the test ended: no connection or
                             * request, a reset or error mid-transfer; for downloads also a response
                             * that is malformed or not 2xx, and a server that closed before the body
                             * it announced was whole. The end of the window and stop_all_probes fail
                             * none. */
    int error_status;       /* download: the first HTTP status outside 2xx a server answered, else 0 */
} netprobe_transfer_report;

#define NETPROBE_DOWNLOAD 0
#define NETPROBE_UPLOAD 1

/* The same test as perform_multithreaded_download_test (direction NETPROBE_DOWNLOAD) or
 * perform_multithreaded_upload_test (NETPROBE_UPLOAD), with the same progress calls and rate, which
 * also reads each download's response; fills *report. A null report runs nothing; an unknown
 * direction runs nothing and reports zeros. */
NETPROBE_API void perform_multithreaded_transfer_test(int direction, const char *host, int port,
                                                      const char *path, int connections,
                                                      transfer_progress_fn progress,
                                                      netprobe_transfer_report *report);

/* Asks every probe running now to end as soon as it can and returns at once; calls started
 * afterwards run normally. A stopped sweep returns within about half a second with what it found so
 * far (a complete JSON array) and makes no further progress calls; a stopped multi-connection test
 * ends at its next 100 ms cycle and returns the average so far; a stopped latency sample, single-
 * connection test or reachability check returns at once with what it has (-1.0, the rate so far,
 * 0). Every thread the library started for a stopped call has ended when that call returns.
 * Safe to call from any thread, at any time, any number of times. */
NETPROBE_API void stop_all_probes(void);

#ifdef __cplusplus
}
#endif
