#include "formula/plancoder.h"

#include "formula/formulaevaluator.h"
#include "formula/formulaprogram.h"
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

unsigned lettersRead(std::string_view formula)
{
    unsigned read = 0;
    for (std::size_t i = 0; i < formula.size();) {
        if (text::gbkLeadLength(static_cast<unsigned char>(formula[i])) == 2 && i + 1 < formula.size()) {
            i += 2;
            continue;
        }
        const char c = formula[i];
        if (c >= 'A' && c <= 'E')
            read |= 1u << (c - 'A');
        else if (c >= 'a' && c <= 'e')
            read |= 1u << (c - 'a');
        ++i;
    }
    return read;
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

// Slots for the replacement bytes `chars` and the mask of empty ones; false when a letter the
// formula uses would get a byte that is not a digit (left to the literal path).
bool slotsFor(std::string_view chars, std::uint8_t used, Slots &slots, std::uint8_t &empty)
{
    unsigned emptyMask = 0;
    for (std::size_t s = 0; s < 5; ++s) {
        if (s >= chars.size()) {
            slots[s] = kEmptySlot;
            emptyMask |= 1u << s;
        } else if (chars[s] >= '0' && chars[s] <= '9') {
            slots[s] = static_cast<std::int8_t>(chars[s] - '0');
        } else if (used & (1u << s)) {
            return false;
        } else {
            slots[s] = 0; // never read
        }
    }
    empty = static_cast<std::uint8_t>(emptyMask);
    return true;
}

// The usual draw of five digits, straight into slots; false for any other text.
inline bool fiveDigitSlots(std::string_view draw, Slots &slots)
{
    if (draw.size() != 5)
        return false;
    unsigned notDigit = 0;
    for (std::size_t s = 0; s < 5; ++s) {
        const auto d = static_cast<unsigned char>(draw[s] - '0');
        notDigit |= d > 9 ? 1u : 0u;
        slots[s] = static_cast<std::int8_t>(d);
    }
    return notDigit == 0;
}

// Slots for a draw; the usual five digits take a straight path.
inline bool drawSlots(std::string_view draw, std::uint8_t used, Slots &slots, std::uint8_t &empty)
{
    if (fiveDigitSlots(draw, slots)) {
        empty = 0;
        return true;
    }
    return slotsFor(draw, used, slots, empty);
}

// The cleaned result of a fast evaluation as a digit run; false when the fast path does not
// give one (a lone operand longer than a run holds, or a result that is not finite, which the
// subset never produces): the text route then decides.
inline bool digitRunOf(const FastResult &r, DigitRun &out)
{
    if (r.form == FastResult::Form::Number)
        return cleanedDigitRun(r.number, out);
    out.nibbles = 0;
    out.count = 0;
    if (r.form == FastResult::Form::Written) {
        if (r.writtenLength > 16)
            return false;
        for (unsigned i = 0; i < r.writtenLength; ++i)
            out.nibbles |= static_cast<std::uint64_t>(r.written[i] - '0') << (4 * i);
        out.count = r.writtenLength;
    }
    return true;
}

// Marks digit d as seen and counts it when it is new. Which digits repeat is as good as random,
// so this has no branch; on x86-64 one bit-test-and-set and one subtract-with-borrow do it.
// GCC turns the portable form into four instructions (bt, setnc, bts, add) and no plain form
// found reaches two: with these two the search runs 7% fewer instructions in all and tests 2 to
// 4% more candidates per second (bench/search_speed.sh, one thread), which keeps them here.
[[gnu::always_inline]] inline void countNew(unsigned &seen, std::size_t &n, unsigned d)
{
#if defined(__x86_64__) && defined(__GNUC__)
    asm("btsl %[d], %[seen]\n\tsbbq $-1, %[n]" : [seen] "+r"(seen), [n] "+r"(n) : [d] "r"(d) : "cc");
#else
    n += (seen >> d & 1u) ^ 1u;
    seen |= 1u << d;
#endif
}

// Digits are taken eight at a time without a loop that could end anywhere: which digit ends a
// run, and which one completes a key or a plan, is as good as random. Beyond the run's end
// each nibble repeats its first digit, which is never new there (a run of no digits has none).
constexpr int kDigitsAtOnce = 8;

inline std::uint64_t paddedNibbles(const DigitRun &run)
{
    const std::uint64_t first = run.nibbles & 15;
    const std::uint64_t beyond = run.count >= 16 ? 0 : ~std::uint64_t {0} << (4 * run.count);
    return (run.nibbles & ~beyond) | (first * 0x1111111111111111ULL & beyond);
}

// The digit key as slots: the first five distinct digits of the first result in the order
// they first appear; letters beyond them are replaced by the empty text (bits of the returned
// mask). Only the first `needed` letters are read (the formula reads no later one): the key
// stops there, and the letters after it count as empty.
inline std::uint8_t keySlots(const DigitRun &first, unsigned needed, Slots &key)
{
    // Each digit is written at the key's end and kept only when it is new, so that no branch
    // asks which; new digits beyond `needed` land in slots no letter reads. A run that still
    // lacks digits after the first eight goes on in a loop. The slots after the kept digits
    // are then emptied again.
    std::int8_t slots[16];
    std::memset(slots, kEmptySlot, sizeof slots);
    unsigned seen = 0;
    std::size_t n = 0;
    if (first.count > 0) {
        std::uint64_t nibbles = paddedNibbles(first);
        for (int i = 0; i < kDigitsAtOnce; ++i, nibbles >>= 4) {
            const auto d = static_cast<unsigned>(nibbles & 15);
            slots[n] = static_cast<std::int8_t>(d);
            countNew(seen, n, d);
        }
        for (unsigned left = first.count > kDigitsAtOnce ? first.count - kDigitsAtOnce : 0; left > 0 && n < needed;
             --left, nibbles >>= 4) {
            const auto d = static_cast<unsigned>(nibbles & 15);
            slots[n] = static_cast<std::int8_t>(d);
            countNew(seen, n, d);
        }
    }
    n = std::min<std::size_t>(n, needed);
    std::memset(slots + n, kEmptySlot, 8);
    std::memcpy(key.data(), slots, key.size());
    return static_cast<std::uint8_t>((0x1Fu << n) & 0x1Fu);
}

// finishCodes on a second result of digits, as a set of digits (bit d for digit d): its
// first `count` distinct digits, then fill digits in the fill's order (5 to 9, then 0 to 4)
// up to `count`. The codes are that set's digits in ascending order.
inline unsigned finishedSet(const DigitRun &second, int count)
{
    const std::size_t wanted = count <= 0 ? 0 : count >= 10 ? 10 : static_cast<std::size_t>(count);
    // sets[k]: the first k distinct digits, written each time a digit is taken: the last write
    // at k comes before the next new digit.
    std::uint16_t sets[16];
    sets[0] = 0;
    unsigned seen = 0;
    std::size_t n = 0;
    if (second.count > 0) {
        std::uint64_t nibbles = paddedNibbles(second);
        for (int i = 0; i < kDigitsAtOnce; ++i, nibbles >>= 4) {
            countNew(seen, n, static_cast<unsigned>(nibbles & 15));
            sets[n] = static_cast<std::uint16_t>(seen);
        }
        for (unsigned left = second.count > kDigitsAtOnce ? second.count - kDigitsAtOnce : 0; left > 0 && n < wanted;
             --left, nibbles >>= 4) {
            countNew(seen, n, static_cast<unsigned>(nibbles & 15));
            sets[n] = static_cast<std::uint16_t>(seen);
        }
    }
    if (n >= wanted)
        return sets[wanted];
    // Bit i of `fill` stands for digit (i + 5) mod 10, so the lowest bits come first.
    const unsigned missing = ~seen & 0x3FFu;
    unsigned fill = (missing >> 5) | ((missing & 0x1Fu) << 5);
    unsigned chosen = 0;
    for (; n < wanted; ++n) {
        const unsigned lowest = fill & (0u - fill);
        chosen |= lowest;
        fill ^= lowest;
    }
    return seen | (((chosen << 5) | (chosen >> 5)) & 0x3FFu);
}

// Digits 0–4 and 5–9 of a five-bit set, ascending, and how many: a set of digits is written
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

void writeSet(unsigned set, std::string &out)
{
    const DigitRow &low = kLowRows[set & 0x1Fu];
    const DigitRow &high = kHighRows[(set >> 5) & 0x1Fu];
    char text[16];
    std::memcpy(text, low.text, 8);
    std::memcpy(text + low.count, high.text, 8);
    out.assign(text, low.count + high.count);
}

// The set of digits a codes text holds (a non-digit has already become "0" there).
unsigned setOf(std::string_view codes)
{
    unsigned set = 0;
    for (char c : codes) {
        if (c >= '0' && c <= '9')
            set |= 1u << (c - '0');
    }
    return set;
}

// The cleaned result for `formula` with its letters replaced by `chars`: fast where the fast
// path takes the text, else by the compiled program where there is one, literal otherwise.
std::string cleanedPass(const std::optional<FastFormula> &fast, const FormulaPrograms *programs,
    const std::string &formula, std::string_view chars)
{
    Slots slots;
    std::uint8_t empty;
    FastResult r;
    if (fast && slotsFor(chars, fast->slotMask(), slots, empty) && fast->evaluate(slots, empty, r)) {
        char text[kResultTextCapacity];
        return std::string(text, cleanedResultInto(r, text));
    }
    if (const FormulaProgram *program = programs ? programs->forReplacements(chars, slots) : nullptr) {
        ProgramResult result;
        program->evaluate(slots, result);
        if (!result.isNumber)
            return codesteps::cleanResult(result.text);
        char text[kNumberTextCapacity];
        return std::string(text, cleaned13Into(result.number, text));
    }
    FormulaEvaluator evaluator;
    return codesteps::cleanResult(evaluator.evaluate(codesteps::substituteLetters(formula, chars)));
}

} // namespace

PlanCoder PlanCoder::make(std::string formula, EvaluatorKind kind)
{
    PlanCoder coder(std::move(formula), kind);
    coder.compile();
    return coder;
}

void PlanCoder::remake(std::string_view formula, EvaluatorKind kind)
{
    m_formula.assign(formula);
    m_kind = kind;
    compile();
}

void PlanCoder::compile()
{
    m_programs.reset();
    if (m_kind != EvaluatorKind::Fast) {
        m_fast.reset();
        return;
    }
    if (!m_fast)
        m_fast.emplace(); // a coder being remade parses into the formula it already holds
    if (!m_fast->parse(m_formula, true)) {
        m_fast.reset();
        // Formulas of any other shape (brackets, texts, comparisons, long ones) are compiled
        // as a whole; the search's formulas are of the fast shape and never pay for this.
        m_programs = std::make_shared<const FormulaPrograms>(m_formula);
    }
}

DrawDigits DrawDigits::of(std::string_view draw)
{
    DrawDigits d;
    d.fiveDigits = fiveDigitSlots(draw, d.letters);
    return d;
}

inline bool PlanCoder::fastSetFrom(const Slots &drawSlots, std::uint8_t empty, int count, unsigned &set) const
{
    const FastFormula &fast = *m_fast;
    FastResult r;
    DigitRun run;
    if (!fast.evaluate(drawSlots, empty, r) || !digitRunOf(r, run))
        return false;
    Slots slots;
    empty = keySlots(run, fast.lettersNeeded(), slots);
    if (!fast.evaluate(slots, empty, r) || !digitRunOf(r, run))
        return false;
    set = finishedSet(run, count);
    return true;
}

bool PlanCoder::fastSet(std::string_view draw, int count, unsigned &set) const
{
    if (!m_fast)
        return false;
    Slots slots;
    std::uint8_t empty;
    return drawSlots(draw, m_fast->slotMask(), slots, empty) && fastSetFrom(slots, empty, count, set);
}

// The steps of formulaToCodes, each pass fast where it can be: for the cases the fast path
// leaves (texts with non-digits, operands that a short key empties between two operators,
// long lone operands).
[[gnu::noinline]] std::string PlanCoder::slowCodes(std::string_view draw, int count) const
{
    if (!m_fast && !m_programs)
        return formulaToCodes(m_formula, draw, count);
    const FormulaPrograms *programs = m_programs.get();
    const std::string key = codesteps::distinctChars(cleanedPass(m_fast, programs, m_formula, draw));
    return codesteps::finishCodes(cleanedPass(m_fast, programs, m_formula, std::string_view(key).substr(0, 5)), count);
}

std::string PlanCoder::codes(std::string_view draw, int count) const
{
    std::string out;
    codes(draw, count, out);
    return out;
}

void PlanCoder::codes(std::string_view draw, int count, std::string &out) const
{
    unsigned set;
    if (fastSet(draw, count, set))
        writeSet(set, out);
    else
        out = slowCodes(draw, count);
}

unsigned PlanCoder::codeSet(std::string_view draw, int count) const
{
    unsigned set;
    if (fastSet(draw, count, set))
        return set;
    return setOf(slowCodes(draw, count));
}

void PlanCoder::codeSetPair(const PlanCoder &a, const DrawDigits &digitsA, std::string_view drawA, const PlanCoder &b,
    const DrawDigits &digitsB, std::string_view drawB, int count, unsigned &setA, unsigned &setB)
{
    bool okA = false;
    bool okB = false;
    const bool fast = a.m_fast && digitsA.fiveDigits && b.m_fast && digitsB.fiveDigits;
    if (fast) {
        // fastSetFrom for both, step by step, so that each step of one overlaps the other's.
        FastResult resultA, resultB;
        DigitRun runA, runB;
        Slots keyA, keyB;
        FastFormula::evaluatePair(
            *a.m_fast, digitsA.letters, 0, resultA, okA, *b.m_fast, digitsB.letters, 0, resultB, okB);
        okA = okA && digitRunOf(resultA, runA);
        okB = okB && digitRunOf(resultB, runB);
        const std::uint8_t emptyA = keySlots(runA, a.m_fast->lettersNeeded(), keyA);
        const std::uint8_t emptyB = keySlots(runB, b.m_fast->lettersNeeded(), keyB);
        if (okA && okB) {
            FastFormula::evaluatePair(*a.m_fast, keyA, emptyA, resultA, okA, *b.m_fast, keyB, emptyB, resultB, okB);
        } else {
            okA = okA && a.m_fast->evaluate(keyA, emptyA, resultA);
            okB = okB && b.m_fast->evaluate(keyB, emptyB, resultB);
        }
        okA = okA && digitRunOf(resultA, runA);
        okB = okB && digitRunOf(resultB, runB);
        setA = finishedSet(runA, count);
        setB = finishedSet(runB, count);
    }
    // A lane the fast path has already given up on goes straight to the steps it leaves.
    if (!okA)
        setA = fast ? setOf(a.slowCodes(drawA, count)) : a.codeSet(digitsA, drawA, count);
    if (!okB)
        setB = fast ? setOf(b.slowCodes(drawB, count)) : b.codeSet(digitsB, drawB, count);
}

unsigned PlanCoder::codeSet(const DrawDigits &digits, std::string_view draw, int count) const
{
    if (!m_fast || !digits.fiveDigits)
        return codeSet(draw, count);
    unsigned set;
    if (fastSetFrom(digits.letters, 0, count, set))
        return set;
    return setOf(slowCodes(draw, count));
}

} // namespace ql::engine::formula
