/*
 * Builds and reads the gateway's wire format. A request joins database, escaped SQL, token and
 * kind text with "[&]", escapes that payload again, and scrambles it into digit triples after
 * "a=<letter>&m="; decodeRequestBody undoes each step in reverse. An answer is either a negative
 * number (a refusal) or escaped rows, each ending in ф, with fields joined by ж. A scrambled
 * answer first turns each byte into a reversed digit triple using the response key. Keys read from
 * text must be plain digits within their range, otherwise a default is used.
 */
#include "gateway/protocol.h"

#include "gateway/escaping.h"
#include "text/number.h"
#include "text/unicode.h"

#include <algorithm>

namespace ql::engine::gateway {
namespace {

constexpr std::u16string_view kRowEnd = u"\u0444"; // ф
constexpr std::u16string_view kFieldJoin = u"\u0436"; // ж
constexpr std::string_view kPartJoin = "[&]";

// At most six digits and no sign, so the value fits an int and "-5" or "+5" is rejected.
std::optional<int> wholeDigits(std::string_view text)
{
    if (text.empty() || text.size() > 6)
        return std::nullopt;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

} // namespace

std::optional<int> keyWithin(std::string_view text, int highest)
{
    const auto v = wholeDigits(text);
    return v && *v >= kMinKey && *v <= highest ? v : std::nullopt;
}

namespace {

int keyFromText(std::string_view text, int highest, int fallback)
{
    return keyWithin(text, highest).value_or(fallback);
}

// Expects v in 0..999. For example, 65 gives "065".
void appendThreeDigits(std::string &out, int v)
{
    out += static_cast<char>('0' + v / 100);
    out += static_cast<char>('0' + v / 10 % 10);
    out += static_cast<char>('0' + v % 10);
}

// Does no checks; callers have already made sure these three characters are digits.
int threeDigits(std::string_view s, std::size_t at)
{
    return (s[at] - '0') * 100 + (s[at + 1] - '0') * 10 + (s[at + 2] - '0');
}

bool allDigits(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// When dropLastEmpty is set, only an empty piece after the final separator is dropped. So "aфbф"
// gives "a", "b" and an empty text gives no parts; without the flag, an empty text gives one empty
// part.
std::vector<std::u16string_view> splitUnits(std::u16string_view text, std::u16string_view at, bool dropLastEmpty)
{
    std::vector<std::u16string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t found = text.find(at, start);
        if (found == std::u16string_view::npos) {
            if (!(dropLastEmpty && start == text.size()))
                parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, found - start));
        start = found + at.size();
    }
}

// The result is the row count; refusals never reach this, since readers catch a leading negative
// number first.
QueryAnswer rowsOf(std::string_view escaped)
{
    QueryAnswer answer;
    const std::u16string text = unescapeUnits(escaped);
    for (const auto row : splitUnits(text, kRowEnd, true))
        answer.rows.push_back(text::utf16ToGbk(row));
    answer.result = static_cast<long long>(answer.rows.size());
    return answer;
}

} // namespace

// Doubles each single quote, so O'Neil becomes 'O''Neil'.
std::string sqlString(std::string_view text)
{
    std::string out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out + "'";
}

int requestKeyFromText(std::string_view text)
{
    return keyFromText(text, kMaxRequestKey, kDefaultRequestKey);
}

int responseKeyFromText(std::string_view text)
{
    return keyFromText(text, kMaxResponseKey, kDefaultResponseKey);
}

char kindLetter(RequestKind kind)
{
    switch (kind) {
    case RequestKind::Query:
        return 'B';
    case RequestKind::ScrambledQuery:
        return 'D';
    case RequestKind::Execute:
        return 'Z';
    }
    // Reached only for a value outside the three enumerators.
    return 'B';
}

std::optional<RequestKind> kindFromLetter(char letter)
{
    switch (letter) {
    case 'B':
        return RequestKind::Query;
    case 'D':
        return RequestKind::ScrambledQuery;
    case 'Z':
        return RequestKind::Execute;
    default:
        return std::nullopt;
    }
}

// Each byte plus key plus offset becomes three digits, the whole digit string is reversed
// character by character, and the offset's triple is put in front unreversed. For example, with
// key 10 and offset 5, "AB" gives "080081", which reverses to "180080", and the result is
// "005180080".
std::string scrambleRequest(std::string_view escaped, int requestKey, int offset)
{
    std::string digits;
    digits.reserve(3 + escaped.size() * 3);
    for (char c : escaped)
        appendThreeDigits(digits, static_cast<unsigned char>(c) + requestKey + offset);
    std::reverse(digits.begin(), digits.end());
    std::string out;
    appendThreeDigits(out, offset);
    return out + digits;
}

std::optional<std::string> unscrambleRequest(std::string_view digits, int requestKey)
{
    // The body must be all digits: one offset triple followed by whole triples.
    if (digits.size() < 3 || (digits.size() - 3) % 3 != 0 || !allDigits(digits))
        return std::nullopt;
    const int offset = threeDigits(digits, 0);
    std::string body(digits.substr(3));
    std::reverse(body.begin(), body.end());
    std::string out;
    out.reserve(body.size() / 3);
    for (std::size_t i = 0; i < body.size(); i += 3) {
        const int byte = threeDigits(body, i) - requestKey - offset;
        // An escaped text is printable ASCII.
        if (byte < 0x21 || byte > 0x7E)
            return std::nullopt;
        out += static_cast<char>(byte);
    }
    return out;
}

// Unlike a request, there is no offset and no leading triple; the value is capped at 999 so it
// always stays three digits.
std::string scrambleAnswer(std::string_view text, int responseKey)
{
    std::string digits;
    digits.reserve(text.size() * 3);
    for (char c : text)
        appendThreeDigits(digits, std::min(static_cast<unsigned char>(c) + responseKey, 999));
    std::reverse(digits.begin(), digits.end());
    return digits;
}

std::string unscrambleAnswer(std::string_view digits, int responseKey)
{
    std::string reversed(digits);
    std::reverse(reversed.begin(), reversed.end());
    std::string out;
    out.reserve(reversed.size() / 3);
    for (std::size_t i = 0; i + 3 <= reversed.size(); i += 3)
        out += static_cast<char>(static_cast<int>(text::textToWhole(reversed.substr(i, 3))) - responseKey);
    return out;
}

std::string requestBody(RequestKind kind, std::string_view database, std::string_view sql, std::string_view token,
    std::string_view kindText, int requestKey, int offset)
{
    // The SQL is escaped once here and the whole payload again below, so a "[&]" inside the SQL
    // travels as "%5B%26%5D" and cannot split the parts. A "[&]" in the other three parts would
    // give more than four parts, and decodeRequestBody would reject the request.
    const std::string payload = std::string(database) + std::string(kPartJoin) + escapeText(sql)
        + std::string(kPartJoin) + std::string(token) + std::string(kPartJoin) + std::string(kindText);
    std::string body = "a=";
    body += kindLetter(kind);
    body += "&m=";
    return body + scrambleRequest(escapeText(payload), requestKey, offset);
}

std::optional<DecodedRequest> decodeRequestBody(std::string_view body, int requestKey)
{
    // The layout is "a=", one kind letter, "&m=", then the scrambled digits starting at index 6.
    if (body.size() < 6 || body.substr(0, 2) != "a=" || body.substr(3, 3) != "&m=")
        return std::nullopt;
    const auto kind = kindFromLetter(body[2]);
    if (!kind)
        return std::nullopt;
    const auto escaped = unscrambleRequest(body.substr(6), requestKey);
    if (!escaped)
        return std::nullopt;
    // unscrambleRequest lets through only printable ASCII, so the raw runs are ASCII and the GBK
    // default decodes them unchanged.
    const std::string payload = text::utf16ToUtf8(unescapeUnits(*escaped));
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t found = payload.find(kPartJoin, start);
        parts.push_back(payload.substr(start, found == std::string::npos ? std::string::npos : found - start));
        if (found == std::string::npos)
            break;
        start = found + kPartJoin.size();
    }
    if (parts.size() != 4)
        return std::nullopt;
    DecodedRequest request;
    request.kind = *kind;
    request.database = parts[0];
    // The SQL part was escaped on its own, so it needs this second unescape.
    request.sql = text::utf16ToUtf8(unescapeUnits(parts[1]));
    request.token = parts[2];
    request.kindText = parts[3];
    return request;
}

std::string_view refusalName(long long result)
{
    switch (result) {
    case kBadToken:
        return "bad token";
    case kMalformed:
        return "malformed request";
    case kNotAllowed:
        return "statement not allowed";
    case kBoardRule:
        return "board rule";
    case kDatabaseError:
        return "database error";
    default:
        return "unknown refusal";
    }
}

QueryAnswer readQueryAnswer(std::string_view body)
{
    // A leading negative number is a refusal code with no rows; rowsAnswer keeps escaped rows from
    // ever starting with "-".
    const double leading = text::textToNumber(body);
    if (leading < 0)
        return {text::textToWhole(body), {}}; // clamped: a text may hold -1E9999
    return rowsOf(body);
}

QueryAnswer readScrambledAnswer(std::string_view body, int responseKey)
{
    const double leading = text::textToNumber(body);
    if (leading < 0)
        return {text::textToWhole(body), {}}; // clamped: a text may hold -1E9999
    // Scrambled digits never start with "-", so only a refusal sent as a plain number takes this
    // branch.
    return rowsOf(unscrambleAnswer(body, responseKey));
}

long long readExecuteAnswer(std::string_view body)
{
    return text::textToWhole(body);
}

std::vector<std::string> rowFields(std::string_view row)
{
    // The row is split on UTF-16 units, so ж is matched as one whole character.
    const std::u16string units = text::gbkToUtf16(row);
    std::vector<std::string> fields;
    for (const auto field : splitUnits(units, kFieldJoin, false))
        fields.push_back(text::utf16ToGbk(field));
    return fields;
}

// Rows and fields count from 1: -3 means an index below 1, -1 a row past the end, -2 a field past
// the end. For example, rows {"aжb"} with (1, 2) give "b" and with (2, 1) give "-1".
std::string answerField(const std::vector<std::string> &rows, long long row, long long field)
{
    if (row < 1 || field < 1)
        return "-3";
    if (row > static_cast<long long>(rows.size()))
        return "-1";
    const std::vector<std::string> fields = rowFields(rows[static_cast<std::size_t>(row - 1)]);
    if (field > static_cast<long long>(fields.size()))
        return "-2";
    return fields[static_cast<std::size_t>(field - 1)];
}

std::string rowsAnswer(const std::vector<std::vector<std::string>> &rows)
{
    // Every row, the last included, ends with ф, which rowsOf drops as a trailing empty piece. No
    // rows give an empty text, which reads back as zero rows, while a row with no fields still
    // gives one empty row.
    std::u16string text;
    for (const auto &row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0)
                text += kFieldJoin;
            text += text::utf8ToUtf16(row[i]);
        }
        text += kRowEnd;
    }
    std::string escaped = escapeUnits(text);
    // A reader takes a leading negative number for a refusal: rows whose text starts with "-"
    // (a field such as "-5 元") must not read as one. "%2D" unescapes to the same "-".
    if (!escaped.empty() && escaped.front() == '-')
        escaped.replace(0, 1, "%2D");
    return escaped;
}

} // namespace ql::engine::gateway
