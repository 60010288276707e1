/*
 * Fills in and recognises the statement templates of statements.h. statementText walks a
 * template's text and puts values at its markers. matchShape walks the same template against a
 * received statement, reading literals with readQuoted and numbers with readNumber. Both ends
 * apply the same digit limit, so any number statementText writes is one readNumber accepts.
 */
#include "gateway/statements.h"

#include "gateway/protocol.h"
#include "text/gbk.h"

#include <algorithm>

namespace ql::engine::gateway {
namespace {

constexpr char kQuoted = '?';
constexpr char kNumber = '#';
// Long enough for any id or count, short enough never to overflow 64 bits.
constexpr std::size_t kMaxDigits = 18;

// A literal from its opening quote: '' inside stands for one quote, the first lone quote ends
// it. Returns the position after the closing quote, or npos when it never closes.
std::size_t readQuoted(std::string_view sql, std::size_t at, std::string &value)
{
    // The literal must start exactly at the current position; no spaces are skipped.
    if (at >= sql.size() || sql[at] != '\'')
        return std::string_view::npos;
    for (std::size_t i = at + 1; i < sql.size(); ++i) {
        if (sql[i] != '\'') {
            value += sql[i];
        } else if (i + 1 < sql.size() && sql[i + 1] == '\'') {
            // A doubled quote becomes one quote in the value, and both characters are consumed:
            // 'it''s' reads as it's.
            value += '\'';
            ++i;
        } else {
            // The position returned is just past the closing quote.
            return i + 1;
        }
    }
    return std::string_view::npos;
}

std::size_t readNumber(std::string_view sql, std::size_t at, std::string &value)
{
    std::size_t end = at;
    while (end < sql.size() && sql[end] >= '0' && sql[end] <= '9')
        ++end;
    // No digits, or more than 18, refuse the number, the same limit isStatementNumber keeps.
    // Leading zeros are accepted.
    if (end == at || end - at > kMaxDigits)
        return std::string_view::npos;
    value.assign(sql.substr(at, end - at));
    return end;
}

} // namespace

const std::array<Shape, kShapeCount> &allShapes()
{
    // Built once from kShapeForms, whose rows are in enum order, so index i holds shape i.
    static constexpr std::array<Shape, kShapeCount> shapes = [] {
        std::array<Shape, kShapeCount> out {};
        for (std::size_t i = 0; i < kShapeCount; ++i)
            out[i] = kShapeForms[i].shape;
        return out;
    }();
    return shapes;
}

bool isStatementNumber(std::string_view text)
{
    return !text.empty() && text.size() <= kMaxDigits
        && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<std::string> statementText(Shape shape, const std::vector<std::string> &values)
{
    const std::string_view form = shapeForm(shape).form;
    std::string out;
    std::size_t next = 0;
    std::size_t start = 0;
    // Running to i == form.size() flushes the text after the last marker. For "id=#" with {"12"}:
    // at i = 3, "id=" and then "12" are appended and start becomes 4; at i = 4 the empty tail is
    // appended and the loop ends.
    for (std::size_t i = 0; i <= form.size(); ++i) {
        if (i < form.size() && form[i] != kQuoted && form[i] != kNumber)
            continue;
        // Template text is converted to GBK piece by piece. Values are already GBK and go in
        // unconverted.
        out += text::gbk(form.substr(start, i - start));
        if (i == form.size())
            break;
        // Fewer values than markers.
        if (next >= values.size())
            return std::nullopt;
        const std::string &value = values[next++];
        if (form[i] == kQuoted) {
            out += sqlString(value);
        } else {
            if (!isStatementNumber(value))
                return std::nullopt;
            out += value;
        }
        start = i + 1;
    }
    // More values than markers.
    if (next != values.size())
        return std::nullopt;
    return out;
}

std::optional<std::vector<std::string>> matchShape(Shape shape, std::string_view sql)
{
    std::vector<std::string> values;
    std::size_t at = 0;
    // Every other template character must match exactly, case and spaces included, so PinnedPosts
    // needs its two spaces after "select".
    for (const char t : shapeForm(shape).form) {
        if (t == kQuoted || t == kNumber) {
            std::string value;
            at = t == kQuoted ? readQuoted(sql, at, value) : readNumber(sql, at, value);
            if (at == std::string_view::npos)
                return std::nullopt;
            values.push_back(std::move(value));
        } else if (at < sql.size() && sql[at] == t) {
            ++at;
        } else {
            return std::nullopt;
        }
    }
    // Any characters left after the template reject the statement.
    if (at != sql.size())
        return std::nullopt;
    return values;
}

} // namespace ql::engine::gateway
