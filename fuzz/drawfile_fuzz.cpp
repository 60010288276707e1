// The draw-file reader on arbitrary contents: both checks end and stay inside the text; what
// the strict check accepts is a clean history (five digits, eleven-character issues rising),
// and the shape check accepts it too, with the same lines.

#include "draws/drawfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace ql::engine::draws;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const auto form = parseDrawFile(text, "fuzz", DrawFileCheck::Form);
    const auto strict = parseDrawFile(text, "fuzz", DrawFileCheck::Strict);
    if (!strict.ok())
        return 0;
    if (!form.ok() || form.value() != strict.value())
        std::abort();
    const auto &lines = strict.value();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto &[issue, result] = lines[i];
        if (result.size() != 5)
            std::abort();
        for (char c : result)
            if (c < '0' || c > '9')
                std::abort();
        if (i > 0 && !(lines[i - 1].first < issue))
            std::abort();
    }
    return 0;
}
