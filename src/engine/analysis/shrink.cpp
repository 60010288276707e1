/*
 * Builds the shrunk number list. The newest n draws mark which last-two or last-three numbers
 * already came out. Every number from 0 upward whose digits are allowed at their positions and
 * that is unmarked is then written out, followed by a GBK summary of the draws used and the
 * numbers kept.
 */
#include "analysis/shrink.h"

#include "text/gbk.h"
#include "text/texts.h"

#include <algorithm>
#include <vector>

namespace ql::engine::analysis {

void toggleDigit(std::string &allowed, char digit, bool ticked)
{
    // Ticking erases every copy of the digit; unticking appends one, and holds() treats repeated
    // copies as one.
    if (ticked)
        std::erase(allowed, digit);
    else
        allowed += digit;
}

namespace {

bool holds(const std::string &allowed, char digit)
{
    return allowed.find(digit) != std::string::npos;
}

// The number a result's last `width` characters spell; -1 when one is not a digit (such a
// draw cannot equal any candidate).
int tailNumber(std::string_view result, std::size_t width)
{
    if (result.size() < width)
        return -1;
    int v = 0;
    for (char c : result.substr(result.size() - width)) {
        if (c < '0' || c > '9')
            return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

} // namespace

ShrinkResult shrinkNumbers(const draws::DrawTable &table, ShrinkMode mode, const AllowedDigits &allowed, long long n)
{
    const bool three = mode == ShrinkMode::LastThree;
    const std::size_t width = three ? 3 : 2;
    const int count = three ? 1000 : 100;

    // Each number is struck at most once, however often it came out.
    std::vector<bool> drawn(static_cast<std::size_t>(count), false);
    // out.recent reports this clamped count, not the n asked for; a negative n marks nothing.
    const long long last = std::clamp(n, 0LL, static_cast<long long>(table.drawCount()));
    for (long long i = 0; i < last; ++i) {
        const int v = tailNumber(table.resultAt(i), width);
        if (v >= 0)
            drawn[static_cast<std::size_t>(v)] = true;
    }

    ShrinkResult out;
    out.recent = last;
    out.text.reserve(static_cast<std::size_t>(count) * (width + 1) + 64);
    for (int v = 0; v < count; ++v) {
        // h, t and u are v's hundreds, tens and units digits; for 后二 v stays below 100, so h is
        // neither checked nor written, and v = 7 writes "07".
        const char h = static_cast<char>('0' + v / 100 % 10);
        const char t = static_cast<char>('0' + v / 10 % 10);
        const char u = static_cast<char>('0' + v % 10);
        if ((three && !holds(allowed.hundreds, h)) || !holds(allowed.tens, t) || !holds(allowed.units, u))
            continue;
        if (drawn[static_cast<std::size_t>(v)])
            continue;
        if (three)
            out.text += h;
        out.text += t;
        out.text += u;
        out.text += ' ';
        ++out.numbers;
    }
    static const std::string filtered = text::gbk("总过滤期数："), left = text::gbk("，当前过滤后号码数：");
    out.summary = filtered + std::to_string(out.recent) + left + std::to_string(out.numbers);
    // The summary follows a CRLF pair after the last number's trailing space, so an empty list
    // leaves just the line breaks and summary.
    out.text += "\r\n\r\n" + out.summary;
    return out;
}

} // namespace ql::engine::analysis
