// The ARP sweep through the helper program, for a process that may not open a packet socket: the
// helper holds CAP_NET_RAW (a file capability given at installation), the program never does. It is
// found beside this library or in the installation's libexec folder, never by a bare name or in the
// working directory, and is trusted with nothing: any line that is not exactly what the protocol
// allows, an early end, a failure or a helper that overruns its time makes the whole answer void, so
// the caller resolves the addresses the unprivileged way instead.
#include "arp_helper_protocol.h"
#include "arp_posix.h"

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <net/if.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace netprobe::platform::posix {

namespace {

namespace helper = netprobe::arp_helper;

// The helper of this installation, from the path this library was loaded from: beside it (a build
// tree, a portable copy), or <prefix>/libexec/lanorix for a library in <prefix>/lib/lanorix.
bool findHelper(char *path, std::size_t size)
{
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void *>(&findHelper), &info) == 0 || !info.dli_fname ||
        info.dli_fname[0] != '/')
        return false;
    const int folderLength = static_cast<int>(std::strrchr(info.dli_fname, '/') - info.dli_fname);
    for (const char *relative : {"/", "/../../libexec/lanorix/"}) {
        const int n = std::snprintf(path, size, "%.*s%s%s", folderLength, info.dli_fname, relative,
                                    helper::kProgramName);
        if (n > 0 && static_cast<std::size_t>(n) < size && ::access(path, X_OK) == 0)
            return true;
    }
    return false;
}

// The helper's arguments: the one interface every query goes out on and the /24 that holds both our
// own address there and every queried address. False when the queries are not of that shape.
bool helperArguments(const Pending *pending, int count, char *interfaceName, char *base)
{
    const Route &route = pending[0].route;
    const std::uint32_t network = ntohl(route.source) & 0xFFFFFF00u;
    for (int i = 0; i < count; ++i) {
        if (pending[i].route.interfaceIndex != route.interfaceIndex ||
            pending[i].route.source != route.source ||
            (ntohl(pending[i].query->address) & 0xFFFFFF00u) != network)
            return false;
    }
    if (!::if_indextoname(static_cast<unsigned>(route.interfaceIndex), interfaceName))
        return false;
    std::snprintf(base, 16, "%u.%u.%u", network >> 24, (network >> 16) & 0xFF, (network >> 8) & 0xFF);
    return true;
}

// Starts the helper with its output on a pipe, nothing else open, an empty environment and every
// signal at its default (an ignored SIGALRM would lift its time limit). The read end, or -1.
int startHelper(const char *path, char *interfaceName, char *base, pid_t *pid)
{
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attributes);
    ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    ::posix_spawnattr_setsigdefault(&attributes, &all);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    char *arguments[] = {const_cast<char *>(path), interfaceName, base, nullptr};
    char *environment[] = {nullptr};
    const int failed = ::posix_spawn(pid, path, &actions, &attributes, arguments, environment);
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    ::close(out[1]);
    if (failed != 0) {
        ::close(out[0]);
        return -1;
    }
    return out[0];
}

// Waits for the helper to end, until `deadline`; then ends it. True when it ended by itself with 0
// (or was reaped elsewhere, where the status cannot be known).
bool reap(pid_t pid, double deadline)
{
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (r < 0 && errno != EINTR)
            return errno == ECHILD;
        if (nowSeconds() >= deadline) {
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return false;
        }
        sleepMilliseconds(1);
    }
}

Pending *pendingFor(Pending *pending, int count, Ipv4 address)
{
    for (int i = 0; i < count; ++i) {
        if (pending[i].query->address == address)
            return &pending[i];
    }
    return nullptr;
}

enum class Step { Continue, Done, Failed };

// Applies one line of the helper's output; Failed for a line that is not allowed here.
Step apply(const char *text, std::size_t length, Pending *pending, int count, bool *changed)
{
    const helper::Line line = helper::parseLine(text, length);
    if (line.kind == helper::LineKind::Done)
        return Step::Done;
    if (line.kind == helper::LineKind::Malformed)
        return Step::Failed;
    Pending *p = pendingFor(pending, count, line.address);
    if (!p) {
        // An address of the /24 that was not pending (our own) needs nothing; one outside it was never
        // asked for.
        const Ipv4 mask = htonl(0xFFFFFF00u);
        return (line.address & mask) == (pending[0].route.source & mask) ? Step::Continue : Step::Failed;
    }
    if (p->query->settled)
        return Step::Failed; // every address settles once
    if (line.kind == helper::LineKind::Answer)
        answer(*p->query, line.hardware, line.length);
    else
        p->query->settled = true;
    *changed = true;
    return Step::Continue;
}

enum class Outcome { Done, Stopped, Failed };

// After "done": true when the helper's output then ends with nothing more, before the deadline. A line
// written after "done" may come in a later read than "done" itself.
bool nothingFollows(int fd, const StopToken &token, double deadline)
{
    for (;;) {
        if (token.stopped() || nowSeconds() >= deadline)
            return false;
        if (!waitReadable(fd, deadline))
            continue;
        char byte = 0;
        const ssize_t n = ::read(fd, &byte, 1);
        if (n < 0 && errno == EINTR)
            continue;
        return n == 0;
    }
}

// Reads the helper's lines until "done", a fault, the deadline or a stop.
Outcome readHelper(int fd, Pending *pending, int count, const StopToken &token, ArpSettled settled,
                   void *context, double deadline)
{
    char buffer[1024];
    std::size_t used = 0;
    for (;;) {
        if (token.stopped())
            return Outcome::Stopped;
        if (nowSeconds() >= deadline)
            return Outcome::Failed;
        if (!waitReadable(fd, deadline))
            continue;
        const ssize_t n = ::read(fd, buffer + used, sizeof buffer - used);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Outcome::Failed; // ended before "done"
        used += static_cast<std::size_t>(n);
        bool changed = false;
        Step step = Step::Continue;
        std::size_t start = 0;
        while (step == Step::Continue) {
            const auto *newline = static_cast<const char *>(std::memchr(buffer + start, '\n', used - start));
            if (!newline)
                break;
            const auto length = static_cast<std::size_t>(newline - (buffer + start));
            step = apply(buffer + start, length, pending, count, &changed);
            start += length + 1;
        }
        // Nothing may follow "done".
        if (step == Step::Failed || (step == Step::Done && start != used))
            return Outcome::Failed;
        if (changed)
            settled(context);
        if (step == Step::Done)
            return nothingFollows(fd, token, deadline) ? Outcome::Done : Outcome::Failed;
        std::memmove(buffer, buffer + start, used - start);
        used -= start;
        if (used >= helper::kMaxLine)
            return Outcome::Failed;
    }
}

// Puts the queries back as they were before the helper ran.
void forget(Pending *pending, int count)
{
    for (int i = 0; i < count; ++i) {
        ArpQuery &q = *pending[i].query;
        q.settled = false;
        q.answered = false;
        q.length = 0;
        std::memset(q.hardware, 0, sizeof q.hardware);
    }
}

} // namespace

bool helperSweep(Pending *pending, int count, const StopToken &token, ArpSettled settled, void *context)
{
    char path[PATH_MAX];
    char interfaceName[IF_NAMESIZE] = {};
    char base[16] = {};
    if (count <= 0 || !helperArguments(pending, count, interfaceName, base) || !findHelper(path, sizeof path))
        return false;
    pid_t pid = 0;
    const int fd = startHelper(path, interfaceName, base, &pid);
    if (fd < 0)
        return false;
    const double deadline = nowSeconds() + helper::kHelperSeconds + 1;
    Outcome outcome = readHelper(fd, pending, count, token, settled, context, deadline);
    ::close(fd);
    if (outcome == Outcome::Done) {
        // "done" counts only from a helper that then ends well; every address has settled by now.
        if (!reap(pid, deadline))
            outcome = Outcome::Failed;
        for (int i = 0; i < count && outcome == Outcome::Done; ++i) {
            if (!pending[i].query->settled)
                outcome = Outcome::Failed;
        }
    } else {
        reap(pid, 0.0);
    }
    if (outcome == Outcome::Failed) {
        forget(pending, count);
        return false;
    }
    return true;
}

} // namespace netprobe::platform::posix
