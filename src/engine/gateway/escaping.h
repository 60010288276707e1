#pragma once
// The gateway protocol's text escaping: every UTF-16 code unit of a text becomes plain ASCII
// (letters, digits, "." "/" "-" "_" as they are; "%XX" below 0x100; "%uXXXX" above), and
// back. unescape is the exact inverse of escape at the level of code units.

#include <string>
#include <string_view>

namespace ql::engine::gateway {

std::string escapeUnits(std::u16string_view units);

// How the characters an escaped text holds as they are (not as "%" escapes) are encoded: the
// program's texts are GBK, the command line's UTF-8.
enum class RawText { Gbk, Utf8 };

// "%XX" is the code unit 0x00XX (so "%E9" is é), "%uXXXX" one code unit; a "%" that is not
// followed by valid hex digits is copied as it is and scanning goes on after it. Any other
// character is copied whole, read in the `raw` encoding.
std::u16string unescapeUnits(std::string_view escaped, RawText raw = RawText::Gbk);

// The program's texts (GBK) in and out; a character GBK lacks comes back as "?".
std::string escapeText(std::string_view gbk);
std::string unescapeText(std::string_view escaped);

} // namespace ql::engine::gateway
