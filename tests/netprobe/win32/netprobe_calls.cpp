// netprobe_calls.exe: loads netprobe.dll the way the application does (by its full path beside this
// program, never through the loader's search, then GetProcAddress by name) and makes one call per run,
// printing what came back as "key=value" lines for the test that drives it. It also asks the two
// Windows calls the library depends on whether the system implements them, so that the test can tell a
// fault of the library from a call the system lacks.
//
//   netprobe_calls [stop-after MS | stop-at-progress N] CALL [then CALL]
//
// CALL is one of
//   exports NAME...                          look the names up
//   reachable ADDRESS PORT
//   latency HOST PORT
//   download1 HOST PORT PATH | upload1 HOST PORT PATH
//   download HOST PORT PATH CONNECTIONS | upload HOST PORT PATH CONNECTIONS
//   sweep BASE
//   sendarp ADDRESS                          SendARP itself: its error code and the address it found
//   tcpinfo ADDRESS PORT                     SIO_TCP_INFO on a connected socket: 0 or the WSA error
//
// "stop-after MS" runs the first call on a thread of its own and calls stop_all_probes MS milliseconds
// after it began, "stop-at-progress N" once it has made its Nth progress call (at most 30 s after it
// began); both print "stopped", the progress calls made until then and how long the call took to return
// after the stop. "then CALL" makes a second call in the same process once the first has returned,
// printing its lines with "then." before each key.
//
// Exit codes: 0 the calls were made (their outcomes are in the output), 1 the library or an export could
// not be loaded, 2 bad arguments.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <iphlpapi.h>
#include <mstcpip.h>

#include "netprobe.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

HMODULE g_library = nullptr;
const char *g_prefix = ""; // before every key of the call being made
volatile LONG g_progressCalls = 0;
LONG g_stopAtProgress = 0;          // 0: no stop at a progress call
HANDLE g_progressReached = nullptr; // set at that call

double now()
{
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// One "key=value" line, the key after the current prefix.
void put(const char *key, const char *format, ...)
{
    char value[16384];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(value, sizeof value, format, arguments);
    va_end(arguments);
    std::printf("%s%s=%s\n", g_prefix, key, value);
}

// The export's address as the type the header declares for it; nullptr when it is missing.
template <typename Function> Function bind(const char *name)
{
    FARPROC address = g_library ? GetProcAddress(g_library, name) : nullptr;
    if (!address)
        return nullptr;
    Function function;
    static_assert(sizeof function == sizeof address);
    std::memcpy(&function, &address, sizeof function);
    return function;
}

#define NETPROBE_BIND(name) bind<decltype(&name)>(#name)

bool load()
{
    wchar_t path[MAX_PATH + 16];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    wchar_t *name = length > 0 && length < MAX_PATH ? std::wcsrchr(path, L'\\') : nullptr;
    if (!name) {
        put("error", "cannot tell this program's folder");
        return false;
    }
    std::wcscpy(name + 1, L"netprobe.dll");
    g_library = LoadLibraryW(path);
    if (!g_library)
        put("error", "LoadLibrary(%ls) failed with %lu", path, GetLastError());
    return g_library != nullptr;
}

// Looks each name up in the library, as the application does before every call.
int lookUp(int count, char **names)
{
    int missing = 0;
    for (int i = 0; i < count; ++i) {
        const bool found = GetProcAddress(g_library, names[i]) != nullptr;
        put(found ? "bound" : "missing", "%s", names[i]);
        missing += found ? 0 : 1;
    }
    return missing == 0 ? 0 : 1;
}

void countProgress()
{
    if (InterlockedIncrement(&g_progressCalls) == g_stopAtProgress)
        SetEvent(g_progressReached);
}

void printTransferProgress(double rate, double capped, double fraction, double rateAgain)
{
    put("progress", "%.17g %.17g %.17g %.17g", rate, capped, fraction, rateAgain);
    countProgress();
}

void printSweepProgress(double first, double fraction)
{
    put("progress", "%.17g %.17g", first, fraction);
    countProgress();
}

// Makes the call, when the export was found, and prints its result and how long it took.
template <typename Function, typename... Arguments> int timed(Function call, Arguments... arguments)
{
    if (!call)
        return 1;
    const double started = now();
    const double result = call(arguments...);
    put("result", "%.17g", result);
    put("seconds", "%.6f", now() - started);
    return 0;
}

int sweep(const char *base)
{
    const auto call = NETPROBE_BIND(native_scan_subnet);
    if (!call)
        return 1;
    const double started = now();
    const char *text = call(base, printSweepProgress);
    put("result", "%s", text ? text : "(null)");
    put("seconds", "%.6f", now() - started);
    return 0;
}

int sendArp(const char *address)
{
    ULONG hardware[2] = {};
    ULONG length = 6;
    const DWORD error = SendARP(inet_addr(address), 0, hardware, &length);
    unsigned char bytes[8];
    std::memcpy(bytes, hardware, sizeof bytes);
    put("result", "%lu", error);
    put("length", "%lu", length);
    if (error == NO_ERROR && length == 6)
        put("mac", "%02X:%02X:%02X:%02X:%02X:%02X", bytes[0], bytes[1], bytes[2], bytes[3], bytes[4],
            bytes[5]);
    return 0;
}

int tcpInfo(const char *address, int port)
{
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return 1;
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = inet_addr(address);
    to.sin_port = htons(static_cast<u_short>(port));
    if (s == INVALID_SOCKET || connect(s, reinterpret_cast<const sockaddr *>(&to), sizeof to) != 0) {
        put("error", "cannot connect (%d)", WSAGetLastError());
        return 1;
    }
    DWORD version = 0;
    DWORD returned = 0;
    TCP_INFO_v0 info{};
    const int r =
        WSAIoctl(s, SIO_TCP_INFO, &version, sizeof version, &info, sizeof info, &returned, nullptr, nullptr);
    put("result", "%d", r == 0 ? 0 : WSAGetLastError());
    closesocket(s);
    return 0;
}

bool is(const char *command, const char *name)
{
    return std::strcmp(command, name) == 0;
}

// The reporting transfer: its rate as the result, then how its connections went.
int checkedTransfer(int direction, const char *host, int port, const char *path, int connections)
{
    const auto call = NETPROBE_BIND(perform_multithreaded_transfer_test);
    if (!call)
        return 1;
    const double started = now();
    netprobe_transfer_report report{};
    call(direction, host, port, path, connections, printTransferProgress, &report);
    put("result", "%.17g", report.rate);
    put("seconds", "%.6f", now() - started);
    put("connections", "%d", report.connections);
    put("failed", "%d", report.failed_connections);
    put("status", "%d", report.error_status);
    return 0;
}

// One CALL: its name and arguments.
int call(int count, char **words)
{
    if (count < 1)
        return 2;
    const char *command = words[0];
    const int arguments = count - 1;
    char **a = words + 1;
    if (is(command, "sendarp") && arguments == 1)
        return sendArp(a[0]);
    if (is(command, "tcpinfo") && arguments == 2)
        return tcpInfo(a[0], std::atoi(a[1]));
    if (!g_library && !load())
        return 1;
    if (is(command, "exports"))
        return lookUp(arguments, a);
    if (is(command, "reachable") && arguments == 2)
        return timed(NETPROBE_BIND(is_reachable), a[0], std::atoi(a[1]));
    if (is(command, "latency") && arguments == 2)
        return timed(NETPROBE_BIND(measure_latency), a[0], std::atoi(a[1]));
    if (is(command, "download1") && arguments == 3)
        return timed(NETPROBE_BIND(perform_download_test_c), a[0], std::atoi(a[1]), a[2]);
    if (is(command, "upload1") && arguments == 3)
        return timed(NETPROBE_BIND(perform_upload_test_c), a[0], std::atoi(a[1]), a[2]);
    if (is(command, "download") && arguments == 4)
        return timed(NETPROBE_BIND(perform_multithreaded_download_test), a[0], std::atoi(a[1]), a[2],
                     std::atoi(a[3]), printTransferProgress);
    if (is(command, "upload") && arguments == 4)
        return timed(NETPROBE_BIND(perform_multithreaded_upload_test), a[0], std::atoi(a[1]), a[2],
                     std::atoi(a[3]), printTransferProgress);
    if (is(command, "checked-download") && arguments == 4)
        return checkedTransfer(NETPROBE_DOWNLOAD, a[0], std::atoi(a[1]), a[2], std::atoi(a[3]));
    if (is(command, "checked-upload") && arguments == 4)
        return checkedTransfer(NETPROBE_UPLOAD, a[0], std::atoi(a[1]), a[2], std::atoi(a[3]));
    if (is(command, "sweep") && arguments == 1)
        return sweep(a[0]);
    return 2;
}

struct Stopped
{
    int count;
    char **words;
    int exitCode;
};

DWORD WINAPI stoppedCall(LPVOID parameter)
{
    auto *stopped = static_cast<Stopped *>(parameter);
    stopped->exitCode = call(stopped->count, stopped->words);
    return 0;
}

// The call on a thread of its own, stop_all_probes after the given time or progress call; waits for the
// call to return.
int callAndStop(int milliseconds, int progressCalls, int count, char **words)
{
    if (!load())
        return 1;
    const auto stop = NETPROBE_BIND(stop_all_probes);
    if (!stop)
        return 1;
    Stopped stopped{count, words, 2};
    const HANDLE thread = CreateThread(nullptr, 0, stoppedCall, &stopped, 0, nullptr);
    if (!thread)
        return 1;
    // A call that ends before the stop is not waited on longer than that.
    DWORD waited;
    if (progressCalls > 0) {
        g_progressReached = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        g_stopAtProgress = progressCalls;
        const HANDLE either[] = {thread, g_progressReached};
        waited = WaitForMultipleObjects(2, either, FALSE, 30000);
        if (waited == WAIT_TIMEOUT)
            put("error", "no progress call %d within 30 s", progressCalls);
    } else {
        waited = WaitForSingleObject(thread, static_cast<DWORD>(milliseconds));
    }
    if (waited != WAIT_OBJECT_0) {
        const double stoppedAt = now();
        stop();
        put("stopped", "1");
        put("progress_at_stop", "%ld", InterlockedCompareExchange(&g_progressCalls, 0, 0));
        // Bounded, so that a call that ignores the stop still lets the test read what happened.
        if (WaitForSingleObject(thread, 60000) != WAIT_OBJECT_0) {
            put("error", "the call did not return within 60 s of the stop");
            return 1;
        }
        put("returned_after_stop", "%.6f", now() - stoppedAt);
    }
    CloseHandle(thread);
    return stopped.exitCode;
}

int usage()
{
    std::fputs("usage: netprobe_calls [stop-after MS | stop-at-progress N] CALL [then CALL]\n"
               "CALL: exports NAME... | reachable ADDRESS PORT | latency HOST PORT |\n"
               "  download1|upload1 HOST PORT PATH | download|upload HOST PORT PATH CONNECTIONS |\n"
               "  sweep BASE | sendarp ADDRESS | tcpinfo ADDRESS PORT\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    // Output goes to a pipe: every line must reach the reader even if the library brings the process down.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    int first = 1;
    int stopAfter = -1;
    int stopAtProgress = -1;
    if (argc > 2 && (is(argv[1], "stop-after") || is(argv[1], "stop-at-progress"))) {
        (is(argv[1], "stop-after") ? stopAfter : stopAtProgress) = std::atoi(argv[2]);
        first = 3;
    }
    int then = first;
    while (then < argc && !is(argv[then], "then"))
        ++then;
    const int count = then - first;
    int exitCode = stopAfter >= 0 || stopAtProgress > 0
                       ? callAndStop(stopAfter, stopAtProgress, count, argv + first)
                       : call(count, argv + first);
    if (exitCode == 0 && then + 1 < argc) {
        g_prefix = "then.";
        exitCode = call(argc - then - 1, argv + then + 1);
    }
    return exitCode == 2 ? usage() : exitCode;
}
