// The privileged ARP helper's command line: the arguments, separated by NUL bytes in the input.
#include "helper/helper_arguments.h"
#include "fuzz_support.h"

#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Argument zero is the program name, and the second word starts empty, so an input without NUL
    // bytes becomes one argument and each NUL starts another.
    std::vector<std::string> words{"lanorix-arp-helper", std::string()};
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            words.emplace_back();
        else
            words.back().push_back(static_cast<char>(data[i]));
    }
    std::vector<const char *> argv;
    for (const std::string &word : words)
        argv.push_back(word.c_str());
    // argv ends with a null pointer, as a C main's does, and its pointers stay valid because words
    // no longer changes.
    argv.push_back(nullptr);

    HelperArguments parsed;
    if (!parseHelperArguments(static_cast<int>(words.size()), argv.data(), &parsed))
        return 0;
    Fuzz::check(words.size() == 3, "exactly two arguments are accepted");
    const std::string name = parsed.interfaceName;
    // Linux leaves room for 15 bytes of interface name beside its terminating NUL; the loop below
    // also rejects control characters, space, DEL, slash and colon.
    bool plain = name == words[1] && !name.empty() && name.size() <= 15 && name != "." && name != "..";
    for (const char c : name)
        plain = plain && static_cast<unsigned char>(c) > ' ' && c != 0x7F && c != '/' && c != ':';
    Fuzz::check(plain, "the interface name is one Linux accepts, as given");
    char base[16];
    // Writing the octets back and comparing them with the argument means the parser may accept
    // only the plain form: "10.0.0" can pass, "010.0.0" must not.
    std::snprintf(base, sizeof base, "%u.%u.%u", parsed.base[0], parsed.base[1], parsed.base[2]);
    Fuzz::check(words[2] == base, "the base is three octets, written as given");
    return 0;
}
