#pragma once
// UTF-16 code units, for the one place that works on them: the gateway's text escaping; raw
// input bytes made fit to show in a one-line message; and the UTF-8 steps of a GBK converter.

#include <string>
#include <string_view>

namespace ql::engine::text {

// Length of the valid UTF-8 sequence at `i` (with its code point in `c`), 0 when the byte there
// starts none: overlong forms, surrogates and code points past U+10FFFF are not valid.
std::size_t validUtf8SequenceAt(std::string_view s, std::size_t i, char32_t &c);
void appendUtf8(std::string &out, char32_t c);

// UTF-8 to UTF-16 code units; invalid bytes become U+FFFD.
std::u16string utf8ToUtf16(std::string_view utf8);
// UTF-16 code units to UTF-8; surrogate pairs are joined, a lone surrogate becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view units);

// GBK to UTF-16 and back. A character GBK lacks becomes "?", as the system's code page
// conversion writes it.
std::u16string gbkToUtf16(std::string_view gbk);
std::string utf16ToGbk(std::u16string_view units);

// Raw bytes (a value read from a file or a command line) as a message may show them: valid
// UTF-8 stays as it is, except control characters; those and every byte that is not part of
// valid UTF-8 are written as \xHH, so the message stays one line of valid UTF-8. A text longer
// than `maxBytes` is cut at a character and ends in "…(N bytes)" with its full length.
inline constexpr std::size_t kShownValueBytes = 60;
std::string printableText(std::string_view bytes, std::size_t maxBytes = kShownValueBytes);

} // namespace ql::engine::text
