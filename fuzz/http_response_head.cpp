// The head of a speed-test server's response, as each download connection reads it: whole, and in two
// pieces split where the input's first byte says, which must read alike.
#include "http_response_head.h"
#include "fuzz_support.h"

using netprobe::HttpResponseHead;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const char *text = reinterpret_cast<const char *>(data);
    HttpResponseHead whole;
    const std::size_t taken = whole.feed(text, size);
    Fuzz::check(taken <= size, "the head takes no more than it was given");

    HttpResponseHead split;
    // The split point is the first byte modulo size + 1, so it runs from 0 to size; with 10 bytes
    // and a first byte of 23, the first piece is 3 bytes.
    const std::size_t at = size > 0 ? data[0] % (size + 1) : 0;
    std::size_t splitTaken = split.feed(text, at);
    // The second feed starts after what the first one took, not at the split point, so bytes the
    // head left untaken are offered again.
    splitTaken += split.feed(text + splitTaken, size - splitTaken);
    Fuzz::check(split.state() == whole.state(), "pieces read as the whole does");

    if (whole.state() == HttpResponseHead::State::Complete) {
        Fuzz::check(splitTaken == taken, "the head ends at the same byte in pieces");
        Fuzz::check(whole.status() == split.status() && whole.contentLength() == split.contentLength(),
                    "pieces give the same status and length");
        Fuzz::check(whole.status() >= 101 && whole.status() <= 599 &&
                        (whole.status() >= 200 || whole.status() == 101),
                    "a final status");
        // contentLength is either kUnknownLength or a value above it.
        Fuzz::check(whole.contentLength() >= HttpResponseHead::kUnknownLength, "a length or unknown");
        Fuzz::check(taken <= HttpResponseHead::kMaxBytes, "no head longer than the limit");
        Fuzz::check(whole.feed(text, size) == 0, "nothing more is taken once complete");
    }
    // A head that is still reading must have taken every byte without passing kMaxBytes, so
    // reaching the limit has to end reading in another state.
    if (whole.state() == HttpResponseHead::State::Reading)
        Fuzz::check(taken == size && size <= HttpResponseHead::kMaxBytes,
                    "a head still read took everything");
    return 0;
}
