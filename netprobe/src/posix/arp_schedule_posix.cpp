// The timing both ways of resolving share: when each address is asked, and when one that has had all
// its tries counts as silent. Also used by the ARP helper program, so its sweep keeps the same pace.
#include "arp_posix.h"

#include <cstring>
#include <poll.h>

namespace netprobe::platform::posix {

void answer(ArpQuery &query, const unsigned char *hardware, unsigned long length)
{
    std::memset(query.hardware, 0, sizeof query.hardware);
    query.length = length <= sizeof query.hardware ? length : sizeof query.hardware;
    std::memcpy(query.hardware, hardware, query.length);
    query.answered = true;
    query.settled = true;
}

void answerAgain(ArpQuery &query, const unsigned char *hardware, unsigned long length)
{
    const unsigned long n = length <= sizeof query.otherHardware ? length : sizeof query.otherHardware;
    if (query.otherLength != 0 || (n == query.length && std::memcmp(query.hardware, hardware, n) == 0))
        return;
    std::memcpy(query.otherHardware, hardware, n);
    query.otherLength = n;
}

void schedule(Pending *pending, int count)
{
    const double start = nowSeconds();
    for (int i = 0; i < count; ++i)
        pending[i].due = start + i * kRequestGapSeconds;
}

double attentionTime(const Pending &p, int tries, double lastAnswer)
{
    if (p.tries < tries)
        return p.due;
    const double quiet = lastAnswer + kQuietSeconds;
    if (quiet <= p.due)
        return p.due;
    return quiet < p.due + kMostLateSeconds ? quiet : p.due + kMostLateSeconds;
}

bool nextDue(const Pending *pending, int count, int tries, double lastAnswer, double *due)
{
    bool any = false;
    for (int i = 0; i < count; ++i) {
        if (pending[i].query->settled)
            continue;
        const double t = attentionTime(pending[i], tries, lastAnswer);
        if (!any || t < *due)
            *due = t;
        any = true;
    }
    return any;
}

bool waitReadable(int fd, double until)
{
    const int left = static_cast<int>((until - nowSeconds()) * 1000.0 + 0.999);
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, left <= 0 ? 0 : (left < kStopSliceMs ? left : kStopSliceMs)) > 0;
}

} // namespace netprobe::platform::posix
