#pragma once
// Texts that ship with the program only in cipher form (see textcipher.h), with their keys.
// The keys only hide shipped texts that anyone may read; they guard nothing.

#include <string>
#include <string_view>

namespace ql::engine::cipher {

// The start of the main window title, before " V" and the version.
inline constexpr std::string_view kProductTitleKey = "QingLuanPlanTitle#20"; // 20 bytes
inline constexpr std::string_view kProductTitleCipher = "FA25B357F3A72E91F42E4A6D2ACD";

// The last line of the trend chart, white under its header.
inline constexpr std::string_view kChartFooterKey = "QingLuanChart#16"; // 16 bytes
inline constexpr std::string_view kChartFooterCipher = "2CB9E1ACDA1DC7E901275BD535A3A5699535647C0052DDF6B9803F76";

// The line after three line breaks at the end of every plan sent to a chat window.
inline constexpr std::string_view kChatTrailerKey = "Qq#6"; // 4 bytes
inline constexpr std::string_view kChatTrailerCipher
    = "868736A52C86EE37EBCC6B9CBDDE001D177EBA6968788B42F1189EA89B68F386FA4D4524EF45103C0207C32424D0B582EF4E44F6A16361"
      "740B9E";

// The decoded product title, GBK ("青鸾计划通").
std::string productTitle();

// The decoded chart footer, GBK ("青鸾计划通  走势仅供参考").
std::string chartFooter();

// The decoded chat trailer, GBK ("青鸾计划通自动群发：计划仅供参考，理性投注，量力而行。").
std::string chatTrailer();

} // namespace ql::engine::cipher
