// The date-time reader on arbitrary GBK texts: it refuses or gives a valid date-time, whose
// text reads back as itself and whose seconds convert back to it.

#include "text/datetime.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace ql::engine::text;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const auto t = parseDateTimeText(text);
    if (!t)
        return 0;
    if (!isValidDateTime(*t))
        std::abort();
    if (parseDateTimeText(formatDateTimeText(*t)) != t)
        std::abort();
    if (fromSeconds(toSeconds(*t)) != *t)
        std::abort();
    return 0;
}
