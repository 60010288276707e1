// The gateway's request handling as the HTTP side calls it: any method, path, arguments and body.
// Every request gets a well-formed answer with its log text, nothing crashes, and no path leaves
// the site folder.

#include "fuzzedrequest.h"
#include "gatewayworld.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static GatewayWorld world;
    const FuzzedRequest input(data, size);
    const ql::servers::HttpAnswer answer = ql::gateway::serveHttp(*world.gateway, input.request(), world.now);
    if (answer.status < 200 || answer.status > 599 || answer.contentType.empty() || answer.logText.empty())
        std::abort();
    if (input.tooLarge && answer.status != 413)
        std::abort();
    if (answer.status == 200 && input.path.find("..") != std::string::npos && answer.logText.rfind("FILE", 0) == 0)
        std::abort();
    return 0;
}
