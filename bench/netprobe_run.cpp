// Runs one netprobe export from the command line, for the benchmarks (scripts/run-bench) and by hand
// inside a test LAN namespace. Prints the result on stdout and progress on stderr.
//
//   netprobe_run sweep BASE
//   netprobe_run reachable ADDRESS PORT
//   netprobe_run latency HOST PORT
//   netprobe_run download|upload HOST PORT PATH CONNECTIONS   (CONNECTIONS 0: the single-connection test)
#include "netprobe.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void sweepProgress(double, double fraction)
{
    std::fprintf(stderr, "progress %.4f\n", fraction);
}

void transferProgress(double rate, double capped, double fraction, double)
{
    std::fprintf(stderr, "progress %.3f %.4f %.4f\n", rate, capped, fraction);
}

int usage()
{
    std::fprintf(stderr, "usage: netprobe_run sweep BASE | reachable ADDRESS PORT | latency HOST PORT |\n"
                         "       download|upload HOST PORT PATH CONNECTIONS\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return usage();
    const char *what = argv[1];
    const auto start = std::chrono::steady_clock::now();
    if (std::strcmp(what, "sweep") == 0) {
        std::printf("%s\n", native_scan_subnet(argv[2], sweepProgress));
    } else if (std::strcmp(what, "reachable") == 0 && argc == 4) {
        std::printf("%d\n", is_reachable(argv[2], std::atoi(argv[3])));
    } else if (std::strcmp(what, "latency") == 0 && argc == 4) {
        std::printf("%.3f\n", measure_latency(argv[2], std::atoi(argv[3])));
    } else if ((std::strcmp(what, "download") == 0 || std::strcmp(what, "upload") == 0) && argc == 6) {
        const bool download = what[0] == 'd';
        const int connections = std::atoi(argv[5]);
        double rate;
        if (connections == 0)
            rate = download ? perform_download_test_c(argv[2], std::atoi(argv[3]), argv[4])
                            : perform_upload_test_c(argv[2], std::atoi(argv[3]), argv[4]);
        else if (download)
            rate = perform_multithreaded_download_test(argv[2], std::atoi(argv[3]), argv[4], connections,
                                                       transferProgress);
        else
            rate = perform_multithreaded_upload_test(argv[2], std::atoi(argv[3]), argv[4], connections,
                                                     transferProgress);
        std::printf("%.3f\n", rate);
    } else {
        return usage();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "seconds %.4f\n", seconds);
    return 0;
}
