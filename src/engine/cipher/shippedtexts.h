#pragma once
// Texts that ship with the program only in cipher form (see textcipher.h), with their keys.
// The keys only hide shipped texts that anyone may read; they guard nothing.

#include <string>
#include <string_view>

namespace ql::engine::cipher {

// The start of the main window title, before " V" and the version.
inline constexpr std::string_view kProductTitleKey = "QingLuanPlanTitle#20"; // 20 bytes
inline constexpr std::string_view kProductTitleCipher = "FA25B357F3A72E91F42E4A6D2ACD";

// The decoded product title, GBK ("青鸾计划通").
std::string productTitle();

} // namespace ql::engine::cipher
