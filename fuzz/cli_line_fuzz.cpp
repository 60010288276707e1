// The CLI's line protocol on arbitrary lines: an escaped text is one line without TABs that
// reads back as itself, a line splits into fields that join back into it, and a value shown in
// a message is valid UTF-8 without control characters; a line that is no UTF-8 is refused as
// such before any conversion.

#include "command.h"

#include "text/unicode.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace ql::cli;
    const std::string_view line(reinterpret_cast<const char *>(data), size);
    const std::string escaped = escapeLineText(line);
    if (escaped.find_first_of("\n\r\t") != std::string::npos || unescapeLineText(escaped) != line)
        std::abort();
    (void)unescapeLineText(line);
    const auto fields = splitTabs(line);
    std::string joined;
    for (std::size_t i = 0; i < fields.size(); ++i)
        joined += (i ? "\t" : "") + fields[i];
    if (joined != line)
        std::abort();
    const std::string shown = quotedValue(line);
    // Valid UTF-8 is exactly what survives the trip through UTF-16 unchanged.
    if (ql::engine::text::utf16ToUtf8(ql::engine::text::utf8ToUtf16(shown)) != shown)
        std::abort();
    for (unsigned char c : shown)
        if (c < 0x20 || c == 0x7F)
            std::abort();
    const bool utf8 = ql::engine::text::utf16ToUtf8(ql::engine::text::utf8ToUtf16(line)) == line;
    try {
        (void)toGbk(line, "line 1");
        if (!utf8)
            std::abort();
    } catch (const UsageError &e) {
        if (!utf8 && std::string_view(e.what()) != "line 1 is not UTF-8")
            std::abort();
    }
    return 0;
}
