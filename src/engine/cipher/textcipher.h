#pragma once
// The text cipher of board posts and of the texts shipped with the program: a salted,
// hex-written stream transform. Posts written by other installations use exactly this
// transform, so it is kept byte for byte, including its unusual index offsets; it is an
// obfuscation, not a protection.
//
// Texts and keys are GBK bytes, used as stored. Neither operation reports an error: a wrong key
// or a damaged cipher text yields some other text.

#include <cstdint>
#include <string>
#include <string_view>

namespace ql::engine::cipher {

// The keyed byte stream applied to `bytes` (the same call encrypts and decrypts). Only the first
// 256 key bytes take part; the empty key counts as 256 zero bytes.
std::string streamTransform(std::string_view key, std::string_view bytes);

// Two hex digits per byte, high digit first, upper case.
std::string bytesToHex(std::string_view bytes);

// Pairs of characters from the start, a single last character giving its own digit value.
// Digits are case-insensitive; a character that is not a hex digit counts as digit 0, so any
// text decodes to some bytes.
std::string hexToBytes(std::string_view hex);

// The plain text of cipher text `cipher`: empty for fewer than 9 characters; otherwise the salt
// (characters 1-8 under `key`) keys the rest. Each stage ends at its first zero byte.
std::string DecodeText(std::string_view cipher, std::string_view key);

// The cipher text of `plain` under `key` with a fresh random salt from 1000 to 9999:
// 8 + 2 x (byte length of `plain`) upper-case hex characters, or empty for an empty text.
std::string EncodeText(std::string_view plain, std::string_view key);

// The same with a given salt (1000 to 9999; others are brought into that range), so results
// can be reproduced.
std::string EncodeText(std::string_view plain, std::string_view key, int salt);

} // namespace ql::engine::cipher
