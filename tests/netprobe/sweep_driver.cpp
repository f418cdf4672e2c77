// Loads the native library at the path given and sweeps BASE, as the program would but in a process of
// its own, so that a test can run it as a normal user: prints "progress F" for each progress call and
// then "result TEXT".   usage: sweep_driver LIBRARY BASE
#include "netprobe.h"

#include <cstdio>
#include <dlfcn.h>

namespace {

void progress(double, double fraction)
{
    std::printf("progress %.6f\n", fraction);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3 || argv[1][0] != '/') {
        std::fprintf(stderr, "usage: sweep_driver /ABSOLUTE/libnetprobe.so BASE\n");
        return 2;
    }
    void *library = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    const auto scan = library ? reinterpret_cast<const char *(*)(const char *, sweep_progress_fn)>(
                                    ::dlsym(library, "native_scan_subnet"))
                              : nullptr;
    if (!scan) {
        std::fprintf(stderr, "sweep_driver: %s\n", ::dlerror());
        return 3;
    }
    const char *text = scan(argv[2], progress);
    std::printf("result %s\n", text);
    return 0;
}
