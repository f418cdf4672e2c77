// netprobe_calls.exe: loads netprobe.dll the way the application does (LoadLibrary by its bare name, so
// the loader finds it beside this program, then GetProcAddress by name) and makes one call per run,
// printing what came back as "key=value" lines for the test that drives it. It also asks the two
// Windows calls the library depends on whether the system implements them, so that the test can tell a
// fault of the library from a call the system lacks.
//
//   netprobe_calls exports NAME...
//   netprobe_calls reachable ADDRESS PORT
//   netprobe_calls latency HOST PORT
//   netprobe_calls download1 HOST PORT PATH | upload1 HOST PORT PATH
//   netprobe_calls download HOST PORT PATH CONNECTIONS | upload HOST PORT PATH CONNECTIONS
//   netprobe_calls sweep BASE
//   netprobe_calls sendarp ADDRESS        (SendARP itself: its error code and the address it found)
//   netprobe_calls tcpinfo ADDRESS PORT   (SIO_TCP_INFO on a connected socket: 0 or the WSA error)
//
// Exit codes: 0 the call was made (its outcome is in the output), 1 the library or an export could not
// be loaded, 2 bad arguments.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <iphlpapi.h>
#include <mstcpip.h>

#include "netprobe.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

HMODULE g_library = nullptr;

double now()
{
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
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
    g_library = LoadLibraryW(L"netprobe.dll");
    if (!g_library)
        std::printf("error=LoadLibrary(netprobe.dll) failed with %lu\n", GetLastError());
    return g_library != nullptr;
}

// Looks each name up in the library, as the application does before every call.
int lookUp(int count, char **names)
{
    int missing = 0;
    for (int i = 0; i < count; ++i) {
        const bool found = GetProcAddress(g_library, names[i]) != nullptr;
        std::printf("%s=%s\n", found ? "bound" : "missing", names[i]);
        missing += found ? 0 : 1;
    }
    return missing == 0 ? 0 : 1;
}

void printTransferProgress(double rate, double capped, double fraction, double rateAgain)
{
    std::printf("progress=%.17g %.17g %.17g %.17g\n", rate, capped, fraction, rateAgain);
}

void printSweepProgress(double first, double fraction)
{
    std::printf("progress=%.17g %.17g\n", first, fraction);
}

void printResult(double result, double started)
{
    std::printf("result=%.17g\nseconds=%.6f\n", result, now() - started);
}

int reachable(const char *address, int port)
{
    const auto call = NETPROBE_BIND(is_reachable);
    if (!call)
        return 1;
    const double started = now();
    const int result = call(address, port);
    std::printf("result=%d\nseconds=%.6f\n", result, now() - started);
    return 0;
}

int latency(const char *host, int port)
{
    const auto call = NETPROBE_BIND(measure_latency);
    if (!call)
        return 1;
    const double started = now();
    printResult(call(host, port), started);
    return 0;
}

int singleTransfer(bool upload, const char *host, int port, const char *path)
{
    const auto call = upload ? NETPROBE_BIND(perform_upload_test_c) : NETPROBE_BIND(perform_download_test_c);
    if (!call)
        return 1;
    const double started = now();
    printResult(call(host, port, path), started);
    return 0;
}

int multiTransfer(bool upload, const char *host, int port, const char *path, int connections)
{
    const auto call = upload ? NETPROBE_BIND(perform_multithreaded_upload_test)
                             : NETPROBE_BIND(perform_multithreaded_download_test);
    if (!call)
        return 1;
    const double started = now();
    printResult(call(host, port, path, connections, printTransferProgress), started);
    return 0;
}

int sweep(const char *base)
{
    const auto call = NETPROBE_BIND(native_scan_subnet);
    if (!call)
        return 1;
    const double started = now();
    const char *text = call(base, printSweepProgress);
    std::printf("result=%s\nseconds=%.6f\n", text ? text : "(null)", now() - started);
    return 0;
}

int sendArp(const char *address)
{
    ULONG hardware[2] = {};
    ULONG length = 6;
    const DWORD error = SendARP(inet_addr(address), 0, hardware, &length);
    unsigned char bytes[8];
    std::memcpy(bytes, hardware, sizeof bytes);
    std::printf("result=%lu\nlength=%lu\n", error, length);
    if (error == NO_ERROR && length == 6)
        std::printf("mac=%02X:%02X:%02X:%02X:%02X:%02X\n", bytes[0], bytes[1], bytes[2], bytes[3], bytes[4],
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
        std::printf("error=cannot connect (%d)\n", WSAGetLastError());
        return 1;
    }
    DWORD version = 0;
    DWORD returned = 0;
    TCP_INFO_v0 info{};
    const int r =
        WSAIoctl(s, SIO_TCP_INFO, &version, sizeof version, &info, sizeof info, &returned, nullptr, nullptr);
    std::printf("result=%d\n", r == 0 ? 0 : WSAGetLastError());
    closesocket(s);
    return 0;
}

int usage()
{
    std::fputs("usage: netprobe_calls exports NAME... | reachable ADDRESS PORT | latency HOST PORT |\n"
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
    if (argc < 2)
        return usage();
    const char *command = argv[1];
    const int arguments = argc - 2;
    char **a = argv + 2;
    if (std::strcmp(command, "sendarp") == 0 && arguments == 1)
        return sendArp(a[0]);
    if (std::strcmp(command, "tcpinfo") == 0 && arguments == 2)
        return tcpInfo(a[0], std::atoi(a[1]));
    if (!load())
        return 1;
    if (std::strcmp(command, "exports") == 0)
        return lookUp(arguments, a);
    if (std::strcmp(command, "reachable") == 0 && arguments == 2)
        return reachable(a[0], std::atoi(a[1]));
    if (std::strcmp(command, "latency") == 0 && arguments == 2)
        return latency(a[0], std::atoi(a[1]));
    if ((std::strcmp(command, "download1") == 0 || std::strcmp(command, "upload1") == 0) && arguments == 3)
        return singleTransfer(command[0] == 'u', a[0], std::atoi(a[1]), a[2]);
    if ((std::strcmp(command, "download") == 0 || std::strcmp(command, "upload") == 0) && arguments == 4)
        return multiTransfer(command[0] == 'u', a[0], std::atoi(a[1]), a[2], std::atoi(a[3]));
    if (std::strcmp(command, "sweep") == 0 && arguments == 1)
        return sweep(a[0]);
    return usage();
}
