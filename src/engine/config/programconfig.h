#pragma once
// The program's own settings file, qingluan.ini: the hosts of the outside services. Section
// [sources] holds one base URL per draw source:
//
//   [sources]
//   chart=http://127.0.0.1:18631          chart service (history pages)
//   site1_history=http://127.0.0.1:18631  first draw site, history file
//   site1_main=http://127.0.0.1:18631     first draw site, latest-draw file (line 2)
//   site2=http://127.0.0.1:18631          second draw site, latest-draw files (line 1, Jiangxi)
//   video=http://127.0.0.1:18631          live-draw pages
//
// Section [gateway] holds the maker's gateway: its host (`url`, where the primary gateway
// and the pages live), the host of the site copy of board posts (`site_url`), and the two
// keys both ends share:
//
//   [gateway]
//   url=http://127.0.0.1:18632
//   site_url=http://127.0.0.1:18632
//   request_key=357
//   response_key=233
//
// Section [pages] holds the maker's pages the program links to: the web site and the forum
// of the about window, and the host of the betting calculator page:
//
//   [pages]
//   site=http://127.0.0.1:18632/index.html
//   forum=http://127.0.0.1:18632/board/index.html
//   calculator=http://127.0.0.1:18632
//
// Section [chat] holds how the chat sender knows the messenger's windows: their window class
// and the titles of its helper windows of that class, which are never chats ("|" between
// titles):
//
//   [chat]
//   class=TXGuiFoundation
//   excluded_titles=TXMenuWindow|TXFloatingWnd
//
// Section [ui] keeps what the user set on the settings page (软件设定) across runs, written
// by the program whenever it changes:
//
//   [ui]
//   record_count=361      读入开奖期数 (as typed; it goes into the chart query)
//   adjustment=0          增减时间（秒） (as typed)
//   line2=0               使用线路2检测最新开奖 (1 when ticked)
//   no_popup=0            不显示开奖提示小窗口 (1 when ticked)
//
// The defaults point at qingluan-drawsim, the draw-source stand-in, and qingluan-gateway on
// this machine. Everything this code does not know is kept when it rewrites the file.
//
// Silent fallback: a missing key, an empty value, a value that is not an http:// or https://
// URL, and lines that are not INI all leave the default in force. A key text outside its range
// (request_key 100-600, response_key 100-877) leaves the default in force too, but is said in
// `problems`: the other end keeps the key the operator meant, so every answer would fail.

#include "chat/chatrules.h"
#include "config/inidocument.h"
#include "feed/sources.h"
#include "result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ql::engine::config {

inline constexpr std::string_view kConfigFileName = "qingluan.ini";
inline constexpr int kDefaultDrawSimPort = 18631;
inline constexpr int kDefaultGatewayPort = 18632;

struct GatewaySettings {
    std::string url; // base URL of the primary gateway's host
    std::string siteUrl; // base URL of the secondary gateway's host
    int requestKey = 0;
    int responseKey = 0;

    std::string primaryGatewayUrl() const;
    std::string secondaryGatewayUrl() const;
    // A page of the maker's web site (the secondary gateway's host), e.g. "/board/index.html".
    std::string sitePage(std::string_view path) const;
};

struct PageSettings {
    std::string site; // the maker's web site
    std::string forum; // the maker's forum
    std::string calculator; // base URL of the host of the betting calculator page

    std::string calculatorPage() const;
};
inline constexpr std::string_view kCalculatorPath = "/tools/calculator/index.php";

// The maker's board page: the web address of a post that gives none, and the link to all posts.
inline constexpr std::string_view kBoardPagePath = "/board/index.html";
// The page advertisers reach the maker on: the link of every vacant ad slot and of 广告联系客服.
inline constexpr std::string_view kContactPagePath = "/adsupport/index.html";

// What the settings page keeps. The texts are the boxes' as typed (UTF-8).
struct UiSettings {
    std::string recordCount = "361";
    std::string adjustment = "0";
    bool line2 = false;
    bool noPopup = false;
    friend bool operator==(const UiSettings &, const UiSettings &) = default;
};

// Puts the settings into the document's [ui] section, every other line kept. A text with
// control characters (no box gives one) would break the file's lines: they become spaces.
void setUiSettings(IniDocument &document, const UiSettings &ui);

struct ProgramConfig {
    feed::Sources sources;
    GatewaySettings gateway;
    PageSettings pages;
    chat::ChatFilter chat;
    UiSettings ui;
    IniDocument document; // the file as read, with every section, for the other areas
    std::vector<std::string> problems; // settings not used as written, for the user (UTF-8)
    // The text held at least one line the program reads (a known key of a known section),
    // usable or not: without one it is some other file, not a settings file.
    bool holdsSettings = false;
};

feed::Sources defaultSources();
GatewaySettings defaultGatewaySettings();
PageSettings defaultPageSettings();
std::string defaultConfigText(); // UTF-8

// Never fails: whatever the text holds, the result has a usable value for every key.
ProgramConfig configFromText(std::string_view utf8);

// A settings file of a few dozen lines; anything much larger is no settings file.
inline constexpr std::uint64_t kMaxConfigBytes = 1u << 20;

// What the user reads when no draws could be had: the sources being tried, as qingluan.ini's
// [sources] lines, and how to change them (the file at `configPath`) or to start the draw-source
// stand-in. UTF-8.
std::string noDrawsNotice(const feed::Sources &sources, std::string_view configPath);

// The paths here are UTF-8.

// Reads an existing file; an error (UTF-8 message) when it is missing or unreadable, or not a
// regular file of at most kMaxConfigBytes.
Result<ProgramConfig> readConfig(const std::string &path);

// Reads the file, first creating it with the defaults when nothing exists under that name. The
// new file is written whole or not at all, and never over one that appeared meanwhile.
Result<ProgramConfig> loadOrCreateConfig(const std::string &path);

// Writes the sources, the gateway, the page and the chat settings into the document and the document to `path`,
// atomically.
Result<void> writeConfig(const std::string &path, ProgramConfig config);

} // namespace ql::engine::config
