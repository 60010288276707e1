#include "requestcheck.h"

#include "httpmessage.h"

#include <algorithm>

namespace ql::servers {

namespace {

std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// RFC 9110 §5.6.2: a field name is a token.
bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool isToken(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), isTokenChar);
}

// The elements of a comma-separated field value, trimmed; empty elements are dropped, as
// RFC 9110 §5.6.1 has a recipient do.
void appendElements(std::vector<std::string_view> &into, std::string_view value)
{
    while (true) {
        const auto comma = value.find(',');
        if (const auto element = trimmed(value.substr(0, comma)); !element.empty())
            into.push_back(element);
        if (comma == std::string_view::npos)
            return;
        value.remove_prefix(comma + 1);
    }
}

std::string shown(std::string_view text)
{
    std::string out(text.substr(0, 40));
    for (auto &c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return "\"" + out + "\"";
}

} // namespace

std::optional<HeadRefusal> headRefusal(std::string_view target, const std::vector<HeadField> &fields)
{
    if (target.size() > kMaxTargetBytes)
        return HeadRefusal {414, "request target longer than " + std::to_string(kMaxTargetBytes) + " bytes"};
    // A decoded path ends at a NUL for every C string that carries it: one check would see
    // "/a", the next "/a\0b".
    if (const std::string_view path = target.substr(0, target.find('?')); path.find("%00") != std::string_view::npos)
        return HeadRefusal {400, "%00 in the path"};

    std::size_t hosts = 0;
    std::vector<std::string_view> codings;
    bool transferEncoding = false;
    std::optional<std::string_view> length;
    for (const HeadField &field : fields) {
        // RFC 9112 §5.1: whitespace between a field name and its colon must be rejected; the
        // daemon keeps it in the name, so "Content-Length : 40" is no length to it.
        if (!isToken(field.name))
            return HeadRefusal {400, "field name " + shown(field.name) + " is not a token"};
        // RFC 9112 §5.2: a folded line is rejected, not joined: the daemon joins the next line
        // to the name ("Transfer-Encodingchunked"), so a framing field vanishes from its view.
        if (field.folded)
            return HeadRefusal {400, "folded field line " + shown(field.name)};
        if (sameName(field.name, "Host")) {
            // RFC 9112 §3.2: more than one Host is a 400.
            if (++hosts > 1)
                return HeadRefusal {400, "two Host fields"};
        } else if (sameName(field.name, "Transfer-Encoding")) {
            transferEncoding = true;
            appendElements(codings, field.value);
        } else if (sameName(field.name, "Content-Length")) {
            // RFC 9110 §8.6: 1*DIGIT; a list of equal lengths ("5, 5") is one length. The daemon
            // (0.9.75) refuses every value but bare digits before this runs; this holds should a
            // daemon take what it does not.
            std::vector<std::string_view> elements;
            appendElements(elements, field.value);
            if (elements.empty())
                return HeadRefusal {400, "empty Content-Length"};
            for (const std::string_view element : elements) {
                if (!std::all_of(element.begin(), element.end(), [](char c) { return c >= '0' && c <= '9'; }))
                    return HeadRefusal {400, "Content-Length " + shown(field.value) + " is not a length"};
                if (length && *length != element)
                    return HeadRefusal {400, "two different Content-Length values"};
                length = element;
            }
        }
    }
    // RFC 9112 §6.1, §6.3: with both, two readers may end the body in two places.
    if (transferEncoding && length)
        return HeadRefusal {400, "both Transfer-Encoding and Content-Length"};
    // RFC 9112 §6.1: a coding other than a final chunked leaves the body's end to the closing of
    // the connection; the daemon would wait for it. Only a lone "chunked" is read here.
    if (transferEncoding && (codings.size() != 1 || !sameName(codings[0], "chunked"))) {
        std::string list;
        for (const auto coding : codings)
            list += (list.empty() ? "" : ", ") + std::string(coding);
        return HeadRefusal {501, "Transfer-Encoding " + shown(list) + " not implemented"};
    }
    return std::nullopt;
}

} // namespace ql::servers
