/*
 * Turns the gateway options into values: a timeout bounded to 1..3600 seconds, GatewaySettings
 * built on the defaults with a normalised --url and optional parsed keys, and a script address
 * that keeps a --url already naming an .asp script or builds one from those settings.
 */
#include "gatewayoptions.h"

#include "gateway/httprules.h"
#include "gateway/protocol.h"

namespace ql::cli {

namespace gw = engine::gateway;

std::chrono::seconds commandTimeout(const Args &args)
{
    const long long timeout = args.whole("timeout", 20);
    if (timeout < 1 || timeout > 3600)
        throw UsageError("option --timeout needs whole seconds from 1 to 3600");
    return std::chrono::seconds(timeout);
}

engine::config::GatewaySettings gatewaySettings(const Args &args)
{
    engine::config::GatewaySettings settings = engine::config::defaultGatewaySettings();
    std::string url = args.required("url");
    // A --url that ends in the primary script's path loses that path and then every trailing
    // slash, so a script address and its base address store the same url.
    if (url.size() >= gw::kPrimaryPath.size()
        && url.compare(url.size() - gw::kPrimaryPath.size(), std::string::npos, gw::kPrimaryPath) == 0)
        url.erase(url.size() - gw::kPrimaryPath.size());
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    settings.url = settings.siteUrl = url;
    if (const auto key = args.option("key"))
        settings.requestKey = gw::requestKeyFromText(*key);
    if (const auto key = args.option("response-key"))
        settings.responseKey = gw::responseKeyFromText(*key);
    return settings;
}

std::string gatewayScriptUrl(const Args &args)
{
    const std::string url = args.required("url");
    std::string path = gw::urlParts(url).path;
    // The query is cut off before the suffix test, so an .asp address followed by ?… still counts
    // as naming a script.
    path = path.substr(0, path.find('?'));
    constexpr std::string_view script = ".asp";
    if (path.size() >= script.size() && path.compare(path.size() - script.size(), script.size(), script) == 0)
        return url;
    return gatewaySettings(args).primaryGatewayUrl();
}

} // namespace ql::cli
