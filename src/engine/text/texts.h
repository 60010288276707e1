#pragma once
// Small text functions shared by the draw feeds, the watcher, the plans and the store records.
// Positions are 1-based byte positions in GBK texts, as the source formats define them.

#include "text/datetime.h"

#include <string>
#include <string_view>
#include <vector>

namespace ql::engine::text {

// 1-based position of the first `needle` at or after 1-based `from` (a `from` below 1 counts
// as 1); 0 when there is none. An empty needle is found at `from` when it lies in the text.
std::size_t findFrom(std::string_view text, std::string_view needle, std::size_t from);

// The text after the first `open` at or after `from`, up to the next `close` after it.
// Empty when either marker is missing; callers stop scanning on their own terms.
std::string textBetween(std::string_view text, std::string_view open, std::string_view close, std::size_t from);

// `count` bytes of `text` starting at 1-based `from`, cut at the end of the text.
std::string_view midBytes(std::string_view text, std::size_t from, std::size_t count);

// The last `n` bytes (all of a shorter text).
std::string_view lastBytes(std::string_view text, std::size_t n);

// Every occurrence of `what` removed.
std::string removeAll(std::string_view text, std::string_view what);

// Date stamps: style 1 year+"0101", 2 year+month+"01", 3 year+month+day, 4 hour+minute+second,
// any other the 14 digits. An empty `dateTimeText` stands for `now`; one that does not parse
// also falls back to `now`.
std::string formatDateStamp(std::string_view dateTimeText, int style, const DateTime &now);

// Record values: each value followed by the separator "⊕" (GBK A8 92).
const std::string &valueSeparator();
std::string joinValues(const std::vector<std::string> &values);
// Splitting drops one empty piece after a final separator; a leading separator gives an
// empty first value.
std::vector<std::string> splitValues(std::string_view joined);

} // namespace ql::engine::text
