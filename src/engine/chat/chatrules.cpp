/*
 * Decides which desktop windows count as chat windows, turns their titles into target-list
 * entries, maps an entry back to a window handle, and builds the text a chat window receives.
 * isChatWindow is the shared test: findChatWindow applies it again when resolving an entry, so a
 * window that stopped qualifying is never picked. sentText appends the decoded trailer and, for LF
 * desktops, folds each CRLF pair into one LF.
 */
#include "chat/chatrules.h"

#include "cipher/shippedtexts.h"

#include <algorithm>

namespace ql::engine::chat {

bool isChatWindow(const TopLevelWindow &window, const ChatFilter &filter)
{
    // The class must match exactly, with letter case; an empty title or any owner rules the window
    // out.
    if (window.className != filter.windowClass || window.title.empty() || window.hasOwner)
        return false;
    if (std::find(filter.excludedTitles.begin(), filter.excludedTitles.end(), window.title)
        != filter.excludedTitles.end())
        return false;
    // The excluded text anywhere in the title rules it out, not only as the whole title.
    return window.title.find(kExcludedTitleText) == std::string::npos;
}

std::vector<std::string> listEntries(const std::vector<std::string> &chatTitles)
{
    std::string joined;
    for (const std::string &title : chatTitles)
        joined += title + "|";
    std::vector<std::string> entries;
    std::size_t from = 0;
    // Worked case: titles {"A", "B|C"} join to "A|B|C|" and split into "A", "B", "C"; no titles
    // give no entries.
    for (std::size_t bar = joined.find('|'); bar != std::string::npos; bar = joined.find('|', from)) {
        entries.push_back(joined.substr(from, bar - from));
        from = bar + 1;
    }
    // Every title ends in "|", so nothing is left after the last one.
    return entries;
}

std::optional<std::uint64_t> findChatWindow(
    const std::vector<TopLevelWindow> &windows, const ChatFilter &filter, std::string_view title)
{
    // Linear scan in the given order, so the first qualifying window with that exact title wins.
    for (const TopLevelWindow &w : windows)
        if (w.title == title && isChatWindow(w, filter))
            return w.handle;
    return std::nullopt;
}

std::string sentText(std::string_view reportGbk, LineEnds ends)
{
    const std::string text = std::string(reportGbk) + "\r\n\r\n\r\n" + cipher::chatTrailer();
    if (ends == LineEnds::Crlf)
        return text;
    // A lone CR or LF is a break of its own already; only the pairs become one LF.
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only the CR of a CR LF pair is dropped: "\r\r\n" becomes "\r\n".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i];
    }
    return out;
}

} // namespace ql::engine::chat
