// The draw stand-in's request handling: any method, path and arguments, against a history in
// fixed and in live mode. Every request gets a well-formed answer and nothing crashes; a chart
// never holds more rows than the history.

#include "fuzzedrequest.h"

#include "drawsim.h"

#include <cstdlib>

using namespace ql::drawsim;

namespace {

std::vector<DrawLine> history()
{
    std::vector<DrawLine> lines;
    for (int i = 1; i <= 150; ++i) {
        char issue[16];
        std::snprintf(issue, sizeof issue, "20150210%03d", i % 120 + 1);
        lines.emplace_back(issue, std::to_string(10000 + i * 7919 % 90000));
    }
    return lines;
}

const DateTime kNow {2015, 2, 10, 10, 29, 50};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const DrawSim fixed(Publisher(LotteryKind::Chongqing, history(), Mode::Fixed),
        Publisher(LotteryKind::Jiangxi, {}, Mode::Fixed), [] { return kNow; });
    static const DrawSim live(Publisher(LotteryKind::Chongqing, history(), Mode::Live),
        Publisher(LotteryKind::Jiangxi, history(), Mode::Live), [] { return kNow; });
    const FuzzedRequest input(data, size);
    for (const DrawSim *sim : {&fixed, &live}) {
        const ql::servers::HttpAnswer answer = serveHttp(*sim, input.request());
        const bool known = answer.status == 200 || answer.status == 404 || answer.status == 405 || answer.status == 413;
        if (!known || answer.contentType.empty() || answer.stream)
            std::abort();
        if (answer.status == 200 && input.method != "GET" && input.method != "HEAD")
            std::abort();
        // One row per draw, each marked once: no more rows than the history has lines.
        std::size_t rows = 0;
        for (std::size_t at = 0; (at = answer.body.find("bg_1' >", at)) != std::string::npos; ++at)
            ++rows;
        if (rows > 150)
            std::abort();
    }
    return 0;
}
