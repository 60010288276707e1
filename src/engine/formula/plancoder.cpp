#include "formula/plancoder.h"

#include "formula/formulaevaluator.h"
#include "formula/significant13.h"
#include "text/gbk.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace ql::engine::formula {

namespace codesteps {

std::string substituteLetters(std::string_view formula, std::string_view replacements)
{
    std::string text(formula);
    for (int letter = 0; letter < 5; ++letter) {
        const auto index = static_cast<std::size_t>(letter);
        const std::string_view with = index < replacements.size() ? replacements.substr(index, 1) : std::string_view();
        const char upper = static_cast<char>('A' + letter);
        const char lower = static_cast<char>('a' + letter);
        std::string next;
        next.reserve(text.size());
        for (std::size_t i = 0; i < text.size();) {
            if (text::gbkLeadLength(static_cast<unsigned char>(text[i])) == 2 && i + 1 < text.size()) {
                next.append(text, i, 2);
                i += 2;
                continue;
            }
            if (text[i] == upper || text[i] == lower)
                next += with;
            else
                next += text[i];
            ++i;
        }
        text = std::move(next);
    }
    return text;
}

std::string cleanResult(std::string_view result)
{
    std::string out;
    for (char c : result) {
        if (c != '.' && c != 'e' && c != 'E' && c != '-' && c != '+')
            out += c;
    }
    return out;
}

std::string distinctChars(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (out.find(c) == std::string::npos)
            out += c;
    }
    return out;
}

std::string finishCodes(std::string_view cleanedSecond, int count)
{
    const std::string kept = distinctChars(std::string(cleanedSecond) + std::string(kCodesFill));
    std::vector<int> numbers;
    for (char c : kept) {
        if (static_cast<int>(numbers.size()) >= count)
            break;
        numbers.push_back(c >= '0' && c <= '9' ? c - '0' : 0);
    }
    std::sort(numbers.begin(), numbers.end());
    std::string out;
    for (int n : numbers)
        out += static_cast<char>('0' + n);
    return out;
}

} // namespace codesteps

std::string formulaToCodes(std::string_view formula, std::string_view draw, int count)
{
    using namespace codesteps;
    FormulaEvaluator evaluator;
    const std::string first = cleanResult(evaluator.evaluate(substituteLetters(formula, draw)));
    const std::string key = distinctChars(first);
    const std::string second = cleanResult(evaluator.evaluate(substituteLetters(formula, key)));
    return finishCodes(second, count);
}

namespace {

// Slots for the replacement bytes `chars`; false when a letter the formula uses would get a
// byte that is not a digit (left to the literal path).
bool slotsFor(std::string_view chars, std::uint8_t used, Slots &slots)
{
    for (std::size_t s = 0; s < 5; ++s) {
        if (s >= chars.size()) {
            slots[s] = kEmptySlot;
        } else if (chars[s] >= '0' && chars[s] <= '9') {
            slots[s] = static_cast<std::int8_t>(chars[s] - '0');
        } else if (used & (1u << s)) {
            return false;
        } else {
            slots[s] = 0; // never read
        }
    }
    return true;
}

// The cleaned result of a fast evaluation as a digit run; false when the fast path does not
// give one (a lone operand longer than a run holds, or a result that is not finite, which the
// subset never produces): the text route then decides.
bool digitRunOf(const FastResult &r, DigitRun &out)
{
    switch (r.form) {
    case FastResult::Form::Number:
        return cleanedDigitRun(r.number, out);
    case FastResult::Form::Written:
        if (r.writtenLength > 16)
            return false;
        out.nibbles = 0;
        for (unsigned i = 0; i < r.writtenLength; ++i)
            out.nibbles |= static_cast<std::uint64_t>(r.written[i] - '0') << (4 * i);
        out.count = r.writtenLength;
        return true;
    case FastResult::Form::Empty:
        break;
    }
    out.nibbles = 0;
    out.count = 0;
    return true;
}

// The digit key as slots: the first five distinct digits of the first result in the order
// they first appear; letters beyond them are replaced by the empty text (bits of the returned
// mask). Branch-free inside: which digits repeat is as good as random.
std::uint8_t keySlots(const DigitRun &first, Slots &key)
{
    unsigned seen = 0;
    unsigned n = 0;
    std::uint64_t nibbles = first.nibbles;
    for (unsigned left = first.count; left > 0 && n < 5; --left, nibbles >>= 4) {
        const auto d = static_cast<unsigned>(nibbles & 15);
        const unsigned bit = 1u << d;
        key[n] = static_cast<std::int8_t>(d);
        n += (seen & bit) == 0 ? 1 : 0;
        seen |= bit;
    }
    for (unsigned k = n; k < 5; ++k)
        key[k] = kEmptySlot;
    return static_cast<std::uint8_t>((0x1Fu << n) & 0x1Fu);
}

// The key's characters, for the literal evaluator.
std::string keyText(const Slots &key)
{
    std::string text;
    for (std::int8_t d : key) {
        if (d != kEmptySlot)
            text += static_cast<char>('0' + d);
    }
    return text;
}

// Digits 0–4 and 5–9 of a five-bit set, ascending, and how many: the plan codes are written
// from two table entries.
struct DigitRow {
    char text[8];
    std::uint8_t count;
};
using DigitRows = std::array<DigitRow, 32>;

constexpr DigitRows digitRows(char first)
{
    DigitRows rows {};
    for (unsigned set = 0; set < 32; ++set) {
        for (unsigned d = 0; d < 5; ++d) {
            if ((set >> d) & 1u)
                rows[set].text[rows[set].count++] = static_cast<char>(first + d);
        }
    }
    return rows;
}

constexpr DigitRows kLowRows = digitRows('0');
constexpr DigitRows kHighRows = digitRows('5');

// Step 8 and 9 on a second result of digits: its first `count` distinct digits, then fill
// digits in the fill's order (5 to 9, then 0 to 4) up to `count`; as a set of digits they come
// out sorted by themselves.
void finishFromRun(const DigitRun &second, int count, std::string &out)
{
    const unsigned wanted = count <= 0 ? 0 : count >= 10 ? 10 : static_cast<unsigned>(count);
    unsigned seen = 0;
    unsigned n = 0;
    std::uint64_t nibbles = second.nibbles;
    for (unsigned left = second.count; left > 0 && n < wanted; --left, nibbles >>= 4) {
        const unsigned bit = 1u << (nibbles & 15);
        n += (seen & bit) == 0 ? 1 : 0;
        seen |= bit;
    }
    if (n < wanted) {
        // Bit i of `fill` stands for digit (i + 5) mod 10, so the lowest bits come first.
        const unsigned missing = ~seen & 0x3FFu;
        unsigned fill = (missing >> 5) | ((missing & 0x1Fu) << 5);
        unsigned chosen = 0;
        for (; n < wanted; ++n) {
            const unsigned lowest = fill & (0u - fill);
            chosen |= lowest;
            fill ^= lowest;
        }
        seen |= ((chosen << 5) | (chosen >> 5)) & 0x3FFu;
    }
    const DigitRow &low = kLowRows[seen & 0x1Fu];
    const DigitRow &high = kHighRows[seen >> 5];
    char text[16];
    std::memcpy(text, low.text, 8);
    std::memcpy(text + low.count, high.text, 8);
    out.assign(text, low.count + high.count);
}

// The literal evaluator's cleaned result for `formula` with its letters replaced by `chars`.
std::string cleanedLiterally(const std::string &formula, std::string_view chars)
{
    FormulaEvaluator evaluator;
    return codesteps::cleanResult(evaluator.evaluate(codesteps::substituteLetters(formula, chars)));
}

// Everything after a first result the fast path could not give: its cleaned text decides the
// key byte by byte (it may hold non-digits), and the second pass is tried fast again.
[[gnu::noinline]] void codesAfterText(
    const FastFormula &fast, const std::string &formula, const std::string &firstCleaned, int count, std::string &out)
{
    std::string key = codesteps::distinctChars(firstCleaned);
    if (key.size() > 5)
        key.resize(5);
    Slots slots;
    FastResult r;
    DigitRun second;
    if (slotsFor(key, fast.slotMask(), slots) && fast.evaluate(slots, r) && digitRunOf(r, second)) {
        finishFromRun(second, count, out);
        return;
    }
    out = codesteps::finishCodes(cleanedLiterally(formula, key), count);
}

// A first result the fast path gave but that is no digit run (a long lone operand).
[[gnu::noinline]] std::string cleanedText(const FastResult &r)
{
    char text[kResultTextCapacity];
    return std::string(text, cleanedResultInto(r, text));
}

} // namespace

PlanCoder PlanCoder::make(std::string formula, EvaluatorKind kind)
{
    PlanCoder coder(std::move(formula), kind);
    if (kind == EvaluatorKind::Fast)
        coder.m_fast = FastFormula::compile(coder.m_formula, true);
    return coder;
}

std::string PlanCoder::codes(std::string_view draw, int count) const
{
    std::string out;
    codes(draw, count, out);
    return out;
}

void PlanCoder::codes(std::string_view draw, int count, std::string &out) const
{
    if (!m_fast) {
        out = formulaToCodes(m_formula, draw, count);
        return;
    }
    const FastFormula &fast = *m_fast;
    Slots slots;
    FastResult r;
    if (!slotsFor(draw, fast.slotMask(), slots) || !fast.evaluate(slots, r)) {
        codesAfterText(fast, m_formula, cleanedLiterally(m_formula, draw), count, out);
        return;
    }
    DigitRun run;
    if (!digitRunOf(r, run)) {
        codesAfterText(fast, m_formula, cleanedText(r), count, out);
        return;
    }
    Slots key;
    const std::uint8_t emptyKey = keySlots(run, key);
    if (!fast.evaluate(key, emptyKey, r)) {
        out = codesteps::finishCodes(cleanedLiterally(m_formula, keyText(key)), count);
        return;
    }
    if (!digitRunOf(r, run)) {
        out = codesteps::finishCodes(cleanedText(r), count);
        return;
    }
    finishFromRun(run, count, out);
}

} // namespace ql::engine::formula
