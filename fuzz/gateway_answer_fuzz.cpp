// The client's reading of a gateway answer, plain or scrambled: any bytes give a count that
// matches the rows (or a negative number and none), and every field look-up answers.

#include "gateway/protocol.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace ql::engine::gateway;

namespace {

void check(const QueryAnswer &answer)
{
    if (answer.result >= 0 ? answer.result != static_cast<long long>(answer.rows.size()) : !answer.rows.empty())
        std::abort();
    for (long long row = 0; row <= static_cast<long long>(answer.rows.size()) + 1 && row < 8; ++row)
        for (long long field = 0; field < 6; ++field)
            (void)answerField(answer.rows, row, field);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view body(reinterpret_cast<const char *>(data), size);
    check(readQueryAnswer(body));
    check(readScrambledAnswer(body, kDefaultResponseKey));
    check(readScrambledAnswer(body, kMaxResponseKey));
    (void)readExecuteAnswer(body);
    return 0;
}
