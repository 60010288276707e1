#pragma once
// The chat sender's rules: which top-level windows are chat windows, how discovery turns their
// titles into list entries, which window an entry's text goes to, and the text that is sent.
//
// Unlike the rest of the engine, texts here are UTF-8: window titles and class names are the
// desktop's own texts, not one of our GBK formats, and a lossy conversion could make two
// different titles equal and send a report to the wrong chat.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ql::engine::chat {

inline constexpr std::string_view kDefaultChatClass = "TXGuiFoundation";
inline constexpr std::string_view kDefaultMenuTitle = "TXMenuWindow";
inline constexpr std::string_view kDefaultFloatingTitle = "TXFloatingWnd";
// The messenger's security helper opens windows of the chat class that are no chats.
inline constexpr std::string_view kExcludedTitleText = "电脑管家";

struct ChatFilter {
    std::string windowClass {kDefaultChatClass};
    // Titles of the messenger's own helper windows, never taken.
    std::vector<std::string> excludedTitles {std::string(kDefaultMenuTitle), std::string(kDefaultFloatingTitle)};
};

// One top-level window as the desktop reports it.
struct TopLevelWindow {
    std::uint64_t handle = 0;
    std::string title;
    std::string className;
    bool hasOwner = false; // a parent or owner window (a dialog or popup of another window)
};

bool isChatWindow(const TopLevelWindow &window, const ChatFilter &filter);

// The entries of the target list for the titles of the chat windows: the titles joined, each
// followed by "|", and split at every "|" (the empty piece after the last "|" is dropped). A
// title holding "|" gives one entry per piece, none of which names a window; a title ending in
// "|" gives an empty entry after it.
std::vector<std::string> listEntries(const std::vector<std::string> &chatTitles);

// The window an entry's text goes to: the first chat window, in the desktop's order, whose title
// is exactly the entry. Two windows of one title both get the first one.
std::optional<std::uint64_t> findChatWindow(
    const std::vector<TopLevelWindow> &windows, const ChatFilter &filter, std::string_view title);

// How the receiving desktop breaks lines: Windows' edit controls want CRLF; X11 toolkits read
// CR and LF as a break each.
enum class LineEnds { Crlf, Lf };

// What a chat window receives: the report (CRLF line breaks, as the result box keeps it), three
// line breaks, and the trailer decoded anew, with the line breaks the desktop wants. GBK in and
// out, as the report and the trailer are.
std::string sentText(std::string_view reportGbk, LineEnds ends = LineEnds::Crlf);

} // namespace ql::engine::chat
