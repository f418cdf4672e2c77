// The back-end's answer to the device list request: "STATUS CONTENT-TYPE" on the first line, then the body.
#include "api/api_exception.h"
#include "api/json_list_reply.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const Fuzz::HeadAndBody input = Fuzz::headAndBody(data, size);
    const qsizetype space = input.head.indexOf(' ');
    HttpResponse response;
    response.statusCode = input.head.left(space < 0 ? input.head.size() : space).toInt();
    response.contentType = space < 0 ? QByteArray() : input.head.mid(space + 1);
    response.body = input.body;
    // Any other exception would escape the client and end the run.
    try {
        readJsonList(response);
    } catch (const ApiException &e) {
        Fuzz::check(!e.message() || !e.message()->isEmpty(), "an error's message is not empty");
    } catch (const TransportException &) {
    }
    return 0;
}
