#pragma once
// The computer's identity on the board: one post per computer is checked against it, and it is
// stored in a table every user can read. It keeps the form of a hardware identifier (a decimal
// text, or six hex pairs joined by "-" when the computer has no disk identifier), but it is a
// salted hash of the hardware value: the same computer always gets the same identity, and no
// hardware identifier leaves the computer.

#include <string>
#include <string_view>

namespace ql::engine::gateway {

// The program's salt; changing it changes every computer's identity.
inline constexpr std::string_view kIdentitySalt = "qingluan-board-identity-1";

// A disk identifier of at least 3 characters gives the decimal form; otherwise the adapter's
// address (any text) gives the hex form.
std::string machineIdentity(std::string_view diskIdentifier, std::string_view adapterAddress);

// SHA-256 of `bytes`, 32 bytes.
std::string sha256(std::string_view bytes);

} // namespace ql::engine::gateway
