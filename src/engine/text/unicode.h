#pragma once
// UTF-16 code units, for the one place that works on them: the gateway's text escaping.

#include <string>
#include <string_view>

namespace ql::engine::text {

// UTF-8 to UTF-16 code units; invalid bytes become U+FFFD.
std::u16string utf8ToUtf16(std::string_view utf8);
// UTF-16 code units to UTF-8; surrogate pairs are joined, a lone surrogate becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view units);

// GBK to UTF-16 and back. A character GBK lacks becomes "?", as the system's code page
// conversion writes it.
std::u16string gbkToUtf16(std::string_view gbk);
std::string utf16ToGbk(std::u16string_view units);

} // namespace ql::engine::text
