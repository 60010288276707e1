#pragma once
// Plan formulas of any shape and length, compiled once for the thousands of draws a plan run
// evaluates them for. The literal reduction's course depends only on the kinds of its tokens
// and the texts of its operators, never on the values, and replacing the letters A–E by
// digits changes values only: so the reduction is run once with each value standing for
// itself, every operation it applies is written down, and an evaluation replays those
// operations on numbers. Each operation rounds to 13 significant digits exactly as the
// evaluator's text round trip does (significant13.h), and the operations on texts work on
// the texts themselves, so the result text is byte for byte the literal evaluator's.
//
// Which letters get a digit and which the empty text or another byte does change the tokens,
// so a program is made for one such choice: the first letters get digits or given bytes, the
// others nothing (a plan code's first pass fills all five from the draw, its second as many as
// its key has characters, which are digits unless the formula's results hold texts).

#include "formula/fastformula.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ql::engine::formula {

// An evaluation's result text: format13(number) when `isNumber`, else `text`.
struct ProgramResult {
    bool isNumber = false;
    double number = 0;
    std::string text;
};

class FormulaProgram {
public:
    // `formula` with its letters (A first, either case) replaced as substituteLetters does by
    // `replacements`, where every digit stands for any digit; nullopt for texts holding a NUL
    // byte, or (never seen, but checked) whose tokens would change with the digits.
    static std::optional<FormulaProgram> compile(std::string_view formula, std::string_view replacements);

    // The result for the letters that got a digit replaced by the digits slots[i] (the other
    // slots are not read). Safe to call from several threads at once.
    void evaluate(const Slots &slots, ProgramResult &result) const;

    enum class Op : std::uint8_t {
        Multiply,
        Divide,
        WholeDivide,
        Remainder,
        Add,
        Negate,
        Concatenate,
        Equal,
        NotEqual,
        Less,
        Greater,
        GreaterOrEqual,
        LessOrEqual,
        StartsWith,
        And,
        Or,
        Not,
    };

private:
    friend class ProgramRecorder;
    enum class LeafKind : std::uint8_t {
        Constant, // no letter in it
        Digits, // digits only, at most 19: its number is `base` plus the letters' weighted digits
        Text, // anything else holding a letter: written out and read as a text
    };
    struct Leaf {
        LeafKind kind = LeafKind::Constant;
        std::uint32_t textBegin = 0; // in m_texts; the letters' places hold "0"
        std::uint32_t textLength = 0;
        std::uint32_t slotBegin = 0; // in m_slots
        std::uint32_t slotCount = 0;
        std::uint64_t base = 0;
        double number = 0; // a constant's
    };
    // A letter's place in a leaf: its digit times `weight` adds to a Digits leaf's number.
    struct SlotRef {
        std::uint32_t position;
        std::uint8_t letter;
        std::uint64_t weight;
    };
    // Operands are value indexes: leaves first, then the steps' results in order.
    struct Step {
        Op op;
        std::uint32_t x;
        std::uint32_t y;
    };
    // A concatenation's result (Form::Text) is not written out when the step runs: its text is
    // its operands' texts one after the other, written only where a whole text is read (an
    // operation on texts, the result) and read as a number only where a number is read. Joins
    // of joins thus cost their length once, not at every join.
    enum class Form : std::uint8_t { Number, NotFinite, Empty, Text };
    struct Scratch;

    void appendLeaf(const Leaf &leaf, const Slots &slots, std::string &out) const;
    // Appends the text of `value` to `out`.
    void appendText(std::uint32_t value, const Slots &slots, Scratch &s, std::string &out) const;
    void textStep(std::size_t step, const Slots &slots, Scratch &s) const;

    std::vector<Leaf> m_leaves;
    std::vector<SlotRef> m_slots;
    std::string m_texts;
    std::vector<Step> m_steps;
    // By value index: whether an operation reads the value as a number.
    std::vector<bool> m_readAsNumber;
    std::uint32_t m_result = 0; // value index
};

// The programs a plan formula needs, one for each choice of replacements that comes up, each
// compiled when first asked for: compiling costs about one literal evaluation, and most
// choices never come up (a key of fewer than five digits is rare, keys of other bytes than
// digits come only from formulas whose results hold texts; choices that differ only in
// letters the formula does not read share one program). Safe to use from several threads at
// once.
class FormulaPrograms {
public:
    explicit FormulaPrograms(std::string formula);
    FormulaPrograms(const FormulaPrograms &) = delete;
    FormulaPrograms &operator=(const FormulaPrograms &) = delete;

    // The program for `chars` replacing the letters as substituteLetters does, with `slots`
    // set to their digits; nullptr when the formula cannot be compiled, or when too many
    // choices of bytes other than digits have come up already.
    const FormulaProgram *forReplacements(std::string_view chars, Slots &slots) const;

    static constexpr std::size_t kMaxOtherPrograms = 64;

private:
    struct Entry {
        std::once_flag once;
        std::optional<FormulaProgram> program;
    };
    std::string m_formula;
    unsigned m_read = 0;
    // Entry k serves k letters replaced by digits; a count whose last letter is not read uses
    // the entry below it.
    mutable std::array<Entry, 6> m_byFilled;
    mutable std::mutex m_othersMutex;
    mutable std::map<std::string, std::optional<FormulaProgram>, std::less<>> m_others;
};

} // namespace ql::engine::formula
