/*
 * Splits the block-list field into items, joins items back, and tests whether an item is a poster
 * or a word inside given GBK texts. matchBlockList walks the items in list order and checks the
 * poster before the texts, so the first matching item decides whether the result is Poster or
 * Word.
 */
#include "gateway/boardrules.h"

#include "text/gbk.h"

#include <algorithm>

namespace ql::engine::gateway {

// Items between separators are kept only when non-empty. For example, "a|$|$b" gives "a" (end 1 >
// start 0), then nothing for the empty span at 3, then "b" after the last separator.
std::vector<std::string> blockItems(std::string_view field)
{
    std::vector<std::string> items;
    std::size_t start = 0;
    while (true) {
        const std::size_t found = field.find(kBlockSeparator, start);
        const std::size_t end = found == std::string_view::npos ? field.size() : found;
        if (end > start)
            items.emplace_back(field.substr(start, end - start));
        if (found == std::string_view::npos)
            return items;
        start = found + kBlockSeparator.size();
    }
}

std::string joinBlockItems(const std::vector<std::string> &items)
{
    std::string joined;
    for (const auto &item : items) {
        // The separator goes only between items, never before the first or after the last.
        if (!joined.empty())
            joined += kBlockSeparator;
        joined += item;
    }
    return joined;
}

bool containsCharacters(std::string_view text, std::string_view word)
{
    // An empty word matches at once at i = 0, whatever the text.
    for (std::size_t i = 0; i + word.size() <= text.size();) {
        if (text.compare(i, word.size(), word) == 0)
            return true;
        // Steps by the length gbkLeadLength gives for the byte at i, so each comparison starts
        // where a character starts.
        i += static_cast<std::size_t>(text::gbkLeadLength(static_cast<unsigned char>(text[i])));
    }
    return false;
}

BlockMatch matchBlockList(
    const std::vector<std::string> &items, std::string_view poster, const std::vector<std::string_view> &texts)
{
    for (const std::string &item : items) {
        if (item == poster)
            return BlockMatch::Poster;
        if (std::any_of(
                texts.begin(), texts.end(), [&item](std::string_view t) { return containsCharacters(t, item); }))
            return BlockMatch::Word;
    }
    return BlockMatch::None;
}

} // namespace ql::engine::gateway
