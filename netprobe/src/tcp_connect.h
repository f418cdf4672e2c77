#pragma once

#include "platform.h"
#include "probe_stop.h"

// The one way the probes open a TCP connection: never longer than a limit, and a stop ends the wait.
namespace netprobe {

// Without a limit a filtered host holds the caller for the kernel's SYN retries (about two minutes
// on Linux); an answer that takes longer than this is no use to any measurement here.
inline constexpr int kConnectLimitMs = 3000;

// Connects the socket within the time; seconds the connect took, or -1.0 when it failed, timed out
// or was stopped. A connected socket is left in blocking mode.
double connect_within(platform::Socket socket, platform::Ipv4 address, int port, int milliseconds,
                      const StopToken &token);

} // namespace netprobe
