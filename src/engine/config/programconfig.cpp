/*
 * Turns qingluan.ini text into ProgramConfig and writes it back. Tables of UrlKey pairs bind each
 * INI key to a settings member, so reading, writing, the default text, the notice and the
 * holdsSettings test all walk the same lists in the same order. configFromText starts from the
 * defaults and overrides only values that pass their checks, keeping the parsed IniDocument;
 * writeConfig writes the typed settings into that document before replacing the file, so lines it
 * does not know survive. loadOrCreateConfig first creates the file with the default text,
 * exclusively, then reads it through readConfig.
 */
#include "config/programconfig.h"

#include "files/atomicfile.h"
#include "files/platformfile.h"
#include "files/wholefile.h"
#include "gateway/protocol.h"
#include "text/unicode.h"

#include <algorithm>

namespace ql::engine::config {
namespace {

constexpr std::string_view kSources = "sources";
constexpr std::string_view kGateway = "gateway";
constexpr std::string_view kPages = "pages";
constexpr std::string_view kChat = "chat";

// A URL setting: its key in the section and the member of the settings it fills.
template <typename Settings> struct UrlKey {
    std::string_view key;
    // Pointer to the std::string member of Settings that this key fills.
    std::string Settings::*member;
};

// The order here is the order of the lines in the default text and in the no-draws notice.
constexpr UrlKey<feed::Sources> kSourceKeys[] = {
    {"chart", &feed::Sources::chart},
    {"site1_history", &feed::Sources::site1History},
    {"site1_main", &feed::Sources::site1Main},
    {"site2", &feed::Sources::site2},
    {"video", &feed::Sources::video},
};

constexpr UrlKey<GatewaySettings> kGatewayUrlKeys[] = {
    {"url", &GatewaySettings::url},
    {"site_url", &GatewaySettings::siteUrl},
};

constexpr UrlKey<PageSettings> kPageKeys[] = {
    {"site", &PageSettings::site},
    {"forum", &PageSettings::forum},
    {"calculator", &PageSettings::calculator},
};

bool startsWithNoCase(std::string_view s, std::string_view prefix)
{
    if (s.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

// A base URL we are willing to hand to the HTTP client: http or https with a host part, and no
// blanks or control characters that would make it several things at once.
bool isUsableBaseUrl(std::string_view v)
{
    std::size_t rest = startsWithNoCase(v, "http://") ? 7 : startsWithNoCase(v, "https://") ? 8 : 0;
    if (rest == 0 || v.size() == rest)
        return false;
    // Any byte up to and including space, or DEL, rejects the URL; bytes of 0x80 and above pass.
    for (char c : v)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F)
            return false;
    return true;
}

template <typename Settings, std::size_t N>
void appendUrlLines(std::string &text, const UrlKey<Settings> (&keys)[N], const Settings &values)
{
    // Values are written unchecked; only defaults reach this.
    for (const auto &k : keys)
        text += std::string(k.key) + "=" + values.*(k.member) + "\n";
}

// Keeps the default of a key whose value is missing or no usable base URL.
template <typename Settings, std::size_t N>
void readUrls(const IniDocument &document, std::string_view section, const UrlKey<Settings> (&keys)[N], Settings &into)
{
    for (const auto &k : keys) {
        auto v = document.value(section, k.key);
        // A present but unusable value is dropped silently: no entry in problems.
        if (v && isUsableBaseUrl(*v))
            into.*(k.member) = *v;
    }
}

template <typename Settings, std::size_t N>
void writeUrls(
    IniDocument &document, std::string_view section, const UrlKey<Settings> (&keys)[N], const Settings &values)
{
    // setValue turns any line break in a value into a space.
    for (const auto &k : keys)
        document.setValue(section, k.key, values.*(k.member));
}

std::string joinTitles(const std::vector<std::string> &titles)
{
    std::string text;
    // Titles are joined with "|" and no trailing bar, so listEntries splits the text back:
    // "TXMenuWindow|TXFloatingWnd" gives two titles.
    for (const std::string &t : titles)
        text += (text.empty() ? "" : "|") + t;
    return text;
}

// Empty pieces name no window; a value without any title keeps the default.
void readChat(const IniDocument &document, chat::ChatFilter &into)
{
    // An empty class keeps the default.
    if (auto v = document.value(kChat, "class"); v && !v->empty())
        into.windowClass = *v;
    auto v = document.value(kChat, "excluded_titles");
    if (!v)
        return;
    // Split at "|" as discovery splits the titles it joins.
    std::vector<std::string> titles;
    for (std::string &title : chat::listEntries({*v}))
        if (!title.empty())
            titles.push_back(std::move(title));
    // A value of only bars, such as "||", gives no titles and keeps the default list.
    if (!titles.empty())
        into.excludedTitles = std::move(titles);
}

} // namespace

feed::Sources defaultSources()
{
    const std::string base = "http://127.0.0.1:" + std::to_string(kDefaultDrawSimPort);
    // All five sources share one local base URL.
    return {base, base, base, base, base};
}

GatewaySettings defaultGatewaySettings()
{
    const std::string base = "http://127.0.0.1:" + std::to_string(kDefaultGatewayPort);
    // Fields in declaration order: url, siteUrl, requestKey, responseKey.
    return {base, base, gateway::kDefaultRequestKey, gateway::kDefaultResponseKey};
}

PageSettings defaultPageSettings()
{
    const std::string base = "http://127.0.0.1:" + std::to_string(kDefaultGatewayPort);
    // Site page, forum page and calculator host, all on the gateway port.
    return {base + "/index.html", base + std::string(kBoardPagePath), base};
}

std::string PageSettings::calculatorPage() const
{
    // Combines the configured host with the fixed calculator path.
    return feed::joinUrl(calculator, kCalculatorPath);
}

std::string GatewaySettings::primaryGatewayUrl() const
{
    return feed::joinUrl(url, gateway::kPrimaryPath);
}

std::string GatewaySettings::secondaryGatewayUrl() const
{
    return feed::joinUrl(siteUrl, gateway::kSecondaryPath);
}

std::string GatewaySettings::sitePage(std::string_view path) const
{
    return feed::joinUrl(siteUrl, path);
}

std::string defaultConfigText()
{
    const feed::Sources d = defaultSources();
    std::string text = "; 青鸾计划通: hosts of the outside services.\n"
                       "; Each draw source is a base URL (http://HOST:PORT). The defaults point at\n"
                       "; qingluan-drawsim, the draw-source stand-in, on this machine.\n"
                       "[sources]\n";
    appendUrlLines(text, kSourceKeys, d);
    const GatewaySettings g = defaultGatewaySettings();
    text += "\n; The maker's gateway (qingluan-gateway on this machine) and the keys it shares.\n"
            "[gateway]\n";
    appendUrlLines(text, kGatewayUrlKeys, g);
    text += "request_key=" + std::to_string(g.requestKey) + "\n";
    text += "response_key=" + std::to_string(g.responseKey) + "\n";
    const PageSettings p = defaultPageSettings();
    text += "\n; The maker's web site and forum, and the host of the betting calculator page.\n"
            "[pages]\n";
    appendUrlLines(text, kPageKeys, p);
    // A default-constructed filter supplies the default class and excluded titles.
    const chat::ChatFilter c;
    text += "\n; The chat messenger's window class, and the titles of its windows that are no chats.\n"
            "[chat]\n"
            "class="
        + c.windowClass + "\nexcluded_titles=" + joinTitles(c.excludedTitles) + "\n";
    return text;
}

namespace {

constexpr std::string_view kUi = "ui";
// A box's text longer than this is no setting anyone typed: the default stays.
constexpr std::size_t kMaxUiText = 64;

void readUi(const IniDocument &document, UiSettings &ui)
{
    auto readText = [&](std::string_view key, std::string &into) {
        const auto v = document.value(kUi, key);
        // Empty text is taken; text over kMaxUiText bytes keeps what ui already held.
        if (v && v->size() <= kMaxUiText)
            into = *v;
    };
    auto readFlag = [&](std::string_view key, bool &into) {
        const auto v = document.value(kUi, key);
        // Only "0" and "1" count, so "true" or "yes" keep the current flag.
        if (v && (*v == "0" || *v == "1"))
            into = *v == "1";
    };
    readText("record_count", ui.recordCount);
    readText("adjustment", ui.adjustment);
    readFlag("line2", ui.line2);
    readFlag("no_popup", ui.noPopup);
}

std::string oneLine(std::string_view text)
{
    std::string out(text);
    // Tab and DEL become spaces too, not only line breaks.
    for (char &c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    return out;
}

} // namespace

void setUiSettings(IniDocument &document, const UiSettings &ui)
{
    // Only the [ui] lines change; nothing here writes the file.
    document.setValue(kUi, "record_count", oneLine(ui.recordCount));
    document.setValue(kUi, "adjustment", oneLine(ui.adjustment));
    document.setValue(kUi, "line2", ui.line2 ? "1" : "0");
    document.setValue(kUi, "no_popup", ui.noPopup ? "1" : "0");
}

ProgramConfig configFromText(std::string_view utf8)
{
    ProgramConfig config;
    // The parsed document is kept so writeConfig can update it in place.
    config.document = IniDocument::parse(utf8);
    config.sources = defaultSources();
    readUrls(config.document, kSources, kSourceKeys, config.sources);
    config.gateway = defaultGatewaySettings();
    readUrls(config.document, kGateway, kGatewayUrlKeys, config.gateway);
    config.pages = defaultPageSettings();
    readUrls(config.document, kPages, kPageKeys, config.pages);
    readChat(config.document, config.chat);
    readUi(config.document, config.ui);
    // An absent or empty value is silent; a present one that keyWithin rejects leaves the default
    // in key and is reported with that default.
    auto readKey = [&config](std::string_view name, int highest, int &key) {
        const auto v = config.document.value(kGateway, name);
        if (!v || v->empty())
            return;
        if (const auto k = gateway::keyWithin(*v, highest)) {
            key = *k;
            return;
        }
        // The value is passed through printableText before it goes into the message.
        config.problems.push_back("qingluan.ini [gateway] " + std::string(name) + "=" + text::printableText(*v)
            + " 不是 " + std::to_string(gateway::kMinKey) + " 至 " + std::to_string(highest)
            + " 之间的整数，已改用默认值 " + std::to_string(key) + "。");
    };
    readKey("request_key", gateway::kMaxRequestKey, config.gateway.requestKey);
    readKey("response_key", gateway::kMaxResponseKey, config.gateway.responseKey);
    const auto has = [&config](std::string_view section, std::string_view key) {
        return config.document.value(section, key).has_value();
    };
    const auto hasAny = [&has](std::string_view section, const auto &keys) {
        return std::any_of(std::begin(keys), std::end(keys), [&](const auto &k) { return has(section, k.key); });
    };
    // Only the sources, gateway, pages and chat keys count; [ui] lines alone do not make a
    // settings file.
    config.holdsSettings = hasAny(kSources, kSourceKeys) || hasAny(kGateway, kGatewayUrlKeys)
        || hasAny(kPages, kPageKeys) || has(kGateway, "request_key") || has(kGateway, "response_key")
        || has(kChat, "class") || has(kChat, "excluded_titles");
    return config;
}

std::string noDrawsNotice(const feed::Sources &sources, std::string_view configPath)
{
    std::string text
        = "没有取到开奖记录。正在使用的开奖数据源（" + std::string(configPath) + " 的 [sources] 一节）：\n";
    // Lists the sources being used, one line per key in table order.
    for (const auto &key : kSourceKeys)
        text += "  " + std::string(key.key) + "=" + sources.*key.member + "\n";
    text += "请在该文件中把这些地址改为可用的数据源后重新启动本程序；或在本机启动开奖模拟服务 qingluan-drawsim"
            "（默认端口 "
        + std::to_string(kDefaultDrawSimPort) + "），再点“手动更新”。";
    return text;
}

Result<ProgramConfig> readConfig(const std::string &path)
{
    // The size limit goes to the reader, and the failure text names the limit.
    const files::WholeFile file = files::readWholeFile(files::pathFromUtf8(path), kMaxConfigBytes);
    if (!file)
        return Error {"cannot read " + path + ": it " + files::readFaultText(file, kMaxConfigBytes)};
    return configFromText(file.bytes);
}

Result<ProgramConfig> loadOrCreateConfig(const std::string &path)
{
    // Created exclusively: a file another process writes meanwhile is read, never replaced.
    if (auto created = files::createFileExclusively(files::pathFromUtf8(path), defaultConfigText()); !created)
        return Error {created.error()};
    // Both a newly made file and one already there go through the same read and size checks.
    return readConfig(path);
}

Result<void> writeConfig(const std::string &path, ProgramConfig config)
{
    // config is a copy, so the caller's document is untouched; [ui] lines are written only as this
    // document already holds them.
    writeUrls(config.document, kSources, kSourceKeys, config.sources);
    writeUrls(config.document, kGateway, kGatewayUrlKeys, config.gateway);
    config.document.setValue(kGateway, "request_key", std::to_string(config.gateway.requestKey));
    config.document.setValue(kGateway, "response_key", std::to_string(config.gateway.responseKey));
    writeUrls(config.document, kPages, kPageKeys, config.pages);
    config.document.setValue(kChat, "class", config.chat.windowClass);
    config.document.setValue(kChat, "excluded_titles", joinTitles(config.chat.excludedTitles));
    // The whole document, with its byte order mark and unknown lines, replaces the file in one
    // step.
    return files::replaceFileAtomically(files::pathFromUtf8(path), config.document.text());
}

} // namespace ql::engine::config
