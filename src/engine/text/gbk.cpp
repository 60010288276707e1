#include "text/gbk.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace ql::engine::text {
namespace {

// Runs iconv over the whole input. `replacement` is appended for every undecodable
// sequence when set; otherwise the conversion fails on the first one.
std::optional<std::string> convert(
    const char *to, const char *from, std::string_view in, const char *replacement, size_t badStep)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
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
        size_t step = std::min(inLeft, badStep);
        if (errno == EILSEQ && std::string_view(from) == "GBK" && inLeft >= 2
            && gbkLeadLength(static_cast<unsigned char>(*inPtr)) == 2 && static_cast<unsigned char>(inPtr[1]) >= 0x40)
            step = 2; // an unassigned double-byte code: skip the whole pair
        inPtr += step;
        inLeft -= step;
    }
    iconv_close(cd);
    if (!ok)
        return std::nullopt;
    return out;
}

// Bytes below 0x80 are the same characters in GBK and UTF-8, and most texts (formulas,
// digits, issues) are nothing else: those skip the converter, whose setup costs more than the
// conversion.
bool isAscii(std::string_view s)
{
    unsigned char any = 0;
    for (char c : s)
        any |= static_cast<unsigned char>(c);
    return any < 0x80;
}

} // namespace

std::optional<std::string> utf8ToGbk(std::string_view utf8)
{
    if (isAscii(utf8))
        return std::string(utf8);
    return convert("GBK", "UTF-8", utf8, nullptr, 1);
}

std::string gbkToUtf8(std::string_view gbk)
{
    if (isAscii(gbk))
        return std::string(gbk);
    return convert("UTF-8", "GBK", gbk, "\xEF\xBF\xBD", 1).value_or(std::string());
}

std::string gbk(std::string_view utf8)
{
    if (auto r = utf8ToGbk(utf8))
        return *r;
    return convert("GBK", "UTF-8", utf8, "?", 1).value_or(std::string());
}

std::string toHalfWidth(std::string_view in)
{
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size();) {
        auto b = static_cast<unsigned char>(in[i]);
        if (gbkLeadLength(b) == 2 && i + 1 < in.size()) {
            auto t = static_cast<unsigned char>(in[i + 1]);
            if (b == 0xA3 && t >= 0xA1 && t <= 0xFE && t != 0xA4) {
                out += static_cast<char>(t - 0x80); // full-width ASCII block
            } else if (b == 0xA1 && t == 0xA1) {
                out += ' '; // ideographic space
            } else if (b == 0xA1 && t == 0xE7) {
                out += '$'; // full-width dollar lives outside the block in GBK
            } else {
                out += static_cast<char>(b);
                out += static_cast<char>(t);
            }
            i += 2;
        } else {
            out += static_cast<char>(b);
            ++i;
        }
    }
    return out;
}

bool isWholeGbk(std::string_view s)
{
    size_t i = 0;
    while (i < s.size())
        i += gbkLeadLength(static_cast<unsigned char>(s[i]));
    return i == s.size();
}

} // namespace ql::engine::text
