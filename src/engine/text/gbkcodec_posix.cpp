#include "text/gbkcodec.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace ql::engine::text::codec {
namespace {

const char kUtf8Replacement[] = "\xEF\xBF\xBD";

// Opening a conversion costs far more than converting a short text, and answers are unescaped
// run by run: each thread keeps one descriptor for each of the two directions converted here,
// reset to its initial state before each use.
iconv_t descriptor(const char *to, const char *from)
{
    struct Cached {
        iconv_t cd = reinterpret_cast<iconv_t>(-1);
        Cached() = default;
        Cached(const Cached &) = delete;
        Cached &operator=(const Cached &) = delete;
        ~Cached()
        {
            if (cd != reinterpret_cast<iconv_t>(-1))
                iconv_close(cd);
        }
    };
    thread_local Cached toGbk, fromGbk;
    Cached &c = std::string_view(to) == "GBK" ? toGbk : fromGbk;
    if (c.cd == reinterpret_cast<iconv_t>(-1))
        c.cd = iconv_open(to, from);
    else
        iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
    return c.cd;
}

// Runs iconv over the whole input. `replacement` is appended for every undecodable
// sequence when set; otherwise the conversion fails on the first one.
std::optional<std::string> convert(const char *to, const char *from, std::string_view in, const char *replacement)
{
    iconv_t cd = descriptor(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    const bool fromGbk = std::string_view(from) == "GBK";
    std::string out;
    out.reserve(in.size() * 3 / 2 + 8);
    std::vector<char> buf(4096);
    char *inPtr = const_cast<char *>(in.data());
    size_t inLeft = in.size();
    bool ok = true;
    while (true) {
        char *outPtr = buf.data();
        size_t outLeft = buf.size();
        size_t rc
            = inLeft ? iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) : iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
        out.append(buf.data(), buf.size() - outLeft);
        if (rc != static_cast<size_t>(-1)) {
            if (inLeft == 0)
                break;
            continue;
        }
        if (errno == E2BIG)
            continue;
        // EILSEQ or EINVAL (cut sequence at the end).
        if (!replacement) {
            ok = false;
            break;
        }
        out += replacement;
        size_t step = 1;
        if (errno == EILSEQ && fromGbk)
            step = undecodableLength(std::string_view(inPtr, inLeft), 0);
        inPtr += step;
        inLeft -= step;
    }
    if (!ok)
        return std::nullopt;
    return out;
}

} // namespace

std::optional<std::string> gbkFromUtf8(std::string_view utf8, const char *replacement)
{
    return convert("GBK", "UTF-8", utf8, replacement);
}

std::string utf8FromGbk(std::string_view gbk)
{
    return convert("UTF-8", "GBK", gbk, kUtf8Replacement).value_or(std::string());
}

} // namespace ql::engine::text::codec
