#pragma once
// The board's rules both ends keep: what a post may hold, how many posts the list shows and an
// address may make in an hour, and the block list with its one way of matching. The program
// checks them before it sends a post; the gateway checks them again whatever a client sent.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ql::engine::gateway {

// The content box takes 250 characters, as its label says; a title gets the room of a line of
// the board.
inline constexpr std::size_t kMaxTitleCharacters = 100;
inline constexpr std::size_t kMaxContentCharacters = 250;
inline constexpr std::size_t kMaxAddressCharacters = 256;
inline constexpr std::size_t kMaxQqDigits = 20;
// The site copy's content has each blank written "&nbsp;" and each line break "<br>".
inline constexpr std::size_t kMaxSiteContentCharacters = kMaxContentCharacters * 6;
// How many ordinary posts the list shows; a poster may have one post among them (or pinned).
inline constexpr int kListedRecentPosts = 30;
inline constexpr int kPostsPerHour = 5;

// The block list of record id=3: items separated by "|$", each a blocked poster identity or a
// blocked word. Empty items are left out: an empty item would be "contained" in every text and
// refuse every post.
inline constexpr std::string_view kBlockSeparator = "|$";
std::vector<std::string> blockItems(std::string_view field);
std::string joinBlockItems(const std::vector<std::string> &items);

// Whether `word` stands in `text` (both GBK) on whole characters: a double-byte character's trail
// byte and the next lead byte are no match, nor is a trail byte that looks like a letter.
bool containsCharacters(std::string_view text, std::string_view word);

// The first item, in the list's order, that is the poster or stands in one of the texts (GBK).
enum class BlockMatch { None, Poster, Word };
BlockMatch matchBlockList(
    const std::vector<std::string> &items, std::string_view poster, const std::vector<std::string_view> &texts);

} // namespace ql::engine::gateway
