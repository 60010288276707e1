#include "config/programconfig.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

namespace ql::engine::config {
namespace {

constexpr std::string_view kSources = "sources";

struct SourceKey {
    std::string_view key;
    std::string feed::Sources::*member;
};

constexpr SourceKey kSourceKeys[] = {
    {"chart", &feed::Sources::chart},
    {"site1_history", &feed::Sources::site1History},
    {"site1_main", &feed::Sources::site1Main},
    {"site2", &feed::Sources::site2},
    {"video", &feed::Sources::video},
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
    for (char c : v)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F)
            return false;
    return true;
}

} // namespace

feed::Sources defaultSources()
{
    const std::string base = "http://127.0.0.1:" + std::to_string(kDefaultDrawSimPort);
    return {base, base, base, base, base};
}

std::string defaultConfigText()
{
    const feed::Sources d = defaultSources();
    std::string text = "; 青鸾计划通: hosts of the outside services.\n"
                       "; Each draw source is a base URL (http://HOST:PORT). The defaults point at\n"
                       "; qingluan-drawsim, the draw-source stand-in, on this machine.\n"
                       "[sources]\n";
    for (const auto &k : kSourceKeys)
        text += std::string(k.key) + "=" + d.*(k.member) + "\n";
    return text;
}

ProgramConfig configFromText(std::string_view utf8)
{
    ProgramConfig config;
    config.document = IniDocument::parse(utf8);
    config.sources = defaultSources();
    for (const auto &k : kSourceKeys) {
        auto v = config.document.value(kSources, k.key);
        if (v && isUsableBaseUrl(*v))
            config.sources.*(k.member) = *v;
    }
    return config;
}

Result<ProgramConfig> readConfig(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Error {"cannot read " + path};
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad())
        return Error {"cannot read " + path};
    return configFromText(content.str());
}

Result<ProgramConfig> loadOrCreateConfig(const std::string &path)
{
    std::error_code ec;
    if (!std::filesystem::exists(path, ec) && !ec) {
        auto written = writeFileAtomically(path, defaultConfigText());
        if (!written)
            return Error {written.error()};
    }
    return readConfig(path);
}

Result<bool> writeConfig(const std::string &path, ProgramConfig config)
{
    for (const auto &k : kSourceKeys)
        config.document.setValue(kSources, k.key, config.sources.*(k.member));
    return writeFileAtomically(path, config.document.text());
}

Result<bool> writeFileAtomically(const std::string &path, std::string_view bytes)
{
    namespace fs = std::filesystem;
    std::random_device rd;
    const fs::path target(path);
    const fs::path tmp = target.string() + ".tmp" + std::to_string(rd() % 1000000);
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out)
            return Error {"cannot write " + tmp.string()};
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            out.close();
            std::error_code ignored;
            fs::remove(tmp, ignored);
            return Error {"cannot write " + tmp.string()};
        }
    }
    std::error_code ec;
    fs::rename(tmp, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(tmp, ignored);
        return Error {"cannot replace " + path + ": " + ec.message()};
    }
    return true;
}

} // namespace ql::engine::config
