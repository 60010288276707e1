// Both servers' check of a request head before any handler: any bytes, read as the daemon
// reads a head (request line, then field lines, a line that starts with a blank continuing the
// one before), must come back as a refusal or none without harm; whatever it lets through has
// one framing only.

#include "common/httpmessage.h"
#include "common/requestcheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using namespace ql::servers;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string_view rest(reinterpret_cast<const char *>(data), size);
    std::vector<std::string_view> lines;
    while (!rest.empty()) {
        const auto end = rest.find("\r\n");
        lines.push_back(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 2);
    }
    if (lines.empty())
        return 0;
    // "METHOD TARGET VERSION".
    std::string_view target
        = lines[0].substr(lines[0].find(' ') == std::string_view::npos ? 0 : lines[0].find(' ') + 1);
    target = target.substr(0, target.find(' '));
    std::vector<HeadField> fields;
    for (std::size_t i = 1; i < lines.size() && !lines[i].empty(); ++i) {
        const std::string_view line = lines[i];
        if ((line[0] == ' ' || line[0] == '\t') && !fields.empty()) {
            fields.back().folded = true;
            continue;
        }
        const auto colon = line.find(':');
        std::string_view value = colon == std::string_view::npos ? std::string_view() : line.substr(colon + 1);
        while (!value.empty() && (value[0] == ' ' || value[0] == '\t'))
            value.remove_prefix(1);
        fields.push_back({line.substr(0, colon), value, false});
    }
    const auto refused = headRefusal(target, fields);
    if (refused && refused->status != 400 && refused->status != 414 && refused->status != 501)
        std::abort();
    if (!refused) {
        // Let through: one framing only.
        bool chunked = false;
        bool length = false;
        for (const auto &field : fields) {
            chunked |= sameName(field.name, "Transfer-Encoding");
            length |= sameName(field.name, "Content-Length");
            if (field.folded)
                std::abort();
        }
        if (chunked && length)
            std::abort();
    }
    return 0;
}
