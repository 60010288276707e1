// The GBK conversions on arbitrary bytes: every direction ends and stays inside its input, a
// whole GBK text converts to UTF-8 and back to itself, and what UTF-8 → GBK accepts converts
// back to the same UTF-8.

#include "text/gbk.h"
#include "text/unicode.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace ql::engine::text;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const std::string asUtf8 = gbkToUtf8(bytes);
    (void)toHalfWidth(bytes);
    (void)gbkToUtf16(bytes);
    (void)printableText(bytes);
    if (const auto back = utf8ToGbk(asUtf8);
        back && isWholeGbk(bytes) && asUtf8.find("\xEF\xBF\xBD") == std::string::npos && *back != bytes)
        std::abort();
    if (const auto gbk = utf8ToGbk(bytes)) {
        if (gbkToUtf8(*gbk) != bytes)
            std::abort();
        if (utf16ToUtf8(utf8ToUtf16(bytes)) != bytes)
            std::abort();
    }
    return 0;
}
