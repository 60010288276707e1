#include "formula/plancoder.h"

#include "formula/formulaevaluator.h"
#include "text/gbk.h"

#include <algorithm>
#include <cmath>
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

// The bytes of a cleaned result: held in a small buffer on the fast path, in a string when the
// literal evaluator produced them.
struct Cleaned {
    char buf[kResultTextCapacity];
    std::size_t len = 0;
    std::string spill;
    bool spilled = false;

    std::string_view view() const { return spilled ? std::string_view(spill) : std::string_view(buf, len); }
};

// The first `wanted` distinct digits of a text of digits in order of first appearance,
// written to `order` (11 bytes); returns their count. Branch-free inside: which digits repeat
// is as good as random, and mispredictions would cost more than the loop.
std::size_t distinctDigits(const char *text, std::size_t len, std::size_t wanted, std::uint8_t *order)
{
    unsigned seen = 0;
    std::size_t n = 0;
    for (std::size_t i = 0; i < len && n < wanted; ++i) {
        const auto d = static_cast<std::uint8_t>(text[i] - '0');
        const unsigned bit = 1u << d;
        const std::size_t fresh = (seen & bit) == 0 ? 1 : 0;
        seen |= bit;
        order[n] = d;
        n += fresh;
    }
    return n;
}

// The literal evaluator's cleaned result for `formula` with its letters replaced by `chars`.
[[gnu::noinline]] void evaluateLiterally(const std::string &formula, std::string_view chars, Cleaned &out)
{
    FormulaEvaluator evaluator;
    out.spill = codesteps::cleanResult(evaluator.evaluate(codesteps::substituteLetters(formula, chars)));
    out.spilled = true;
}

inline void evaluatePass(const FastFormula &fast, const std::string &formula, std::string_view chars, Cleaned &out)
{
    Slots slots;
    FastResult r;
    // Results of the subset are finite (at most 16 operands below 1e19), so their cleaned text
    // is digits only; the guard keeps it that way should the limits ever change.
    if (slotsFor(chars, fast.slotMask(), slots) && fast.evaluate(slots, r)
        && (r.form != FastResult::Form::Number || std::isfinite(r.number))) {
        out.len = cleanedResultInto(r, out.buf);
        out.spilled = false;
        return;
    }
    evaluateLiterally(formula, chars, out);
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
    Cleaned first;
    evaluatePass(*m_fast, m_formula, draw, first);

    // The digit key: distinct bytes in order of first appearance (only five are used).
    char key[5];
    std::size_t keyLen = 0;
    if (first.spilled) {
        const std::string distinct = codesteps::distinctChars(first.spill);
        keyLen = std::min<std::size_t>(distinct.size(), 5);
        std::copy_n(distinct.data(), keyLen, key);
    } else {
        std::uint8_t order[11];
        keyLen = distinctDigits(first.buf, first.len, 5, order);
        for (std::size_t k = 0; k < keyLen; ++k)
            key[k] = static_cast<char>('0' + order[k]);
    }
    Cleaned second;
    evaluatePass(*m_fast, m_formula, std::string_view(key, keyLen), second);
    if (second.spilled) {
        out = codesteps::finishCodes(second.spill, count);
        return;
    }

    // The first `count` distinct digits of second + fill; as a set of digits they come out
    // sorted by themselves.
    std::uint8_t order[11];
    const std::size_t wanted = count > 0 ? static_cast<std::size_t>(count) : 0;
    const std::size_t distinct = distinctDigits(second.buf, second.len, wanted, order);
    unsigned chosen = 0;
    for (std::size_t k = 0; k < distinct; ++k)
        chosen |= 1u << order[k];
    for (std::size_t k = 0, kept = distinct; k < kCodesFill.size() && kept < wanted; ++k) {
        const unsigned bit = 1u << (kCodesFill[k] - '0');
        if ((chosen & bit) == 0) {
            chosen |= bit;
            ++kept;
        }
    }
    char text[10];
    std::size_t len = 0;
    for (unsigned d = 0; d < 10; ++d) {
        text[len] = static_cast<char>('0' + d);
        len += (chosen >> d) & 1u;
    }
    out.assign(text, len);
}

} // namespace ql::engine::formula
