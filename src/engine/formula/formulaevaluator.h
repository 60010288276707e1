#pragma once
// The formula evaluator: a small expression engine over texts. It is the reference for every
// plan result, so it follows the token reduction step by step: tokens are reduced in cycles
// over the innermost bracket group, one fixed pass per precedence level, and every value is a
// text (numbers go through the text→number rule and come back with 13 significant digits
// after each operation). Faster paths elsewhere must give byte-identical results.

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ql::engine::formula {

enum class TokenKind : std::uint8_t {
    Value = 1, // a number, a quoted text or a computed result
    Operator = 2, // an operator, a bracket or a comma
    Name = 3, // an identifier
    FunctionName = 4, // an identifier directly followed by "(" (the bracket is dropped after tokenizing)
};

struct FormulaToken {
    TokenKind kind = TokenKind::Value;
    std::string text; // GBK bytes

    bool operator==(const FormulaToken &) const = default;
};

using TokenList = std::vector<FormulaToken>;

// Longest formula text that outside input may hand to the evaluator: what the plan panel's
// formula box takes. The reduction's time grows with the text's length whatever its shape, but
// a plan run evaluates the formula twice for every draw, so the length bounds how long a run
// can take. Every way a formula comes in (the command line, the windows) refuses longer texts;
// the settings store's records are shorter than this anyway.
inline constexpr std::size_t kMaxFormulaLength = 16384;

// x ÷ y truncated toward zero: a whole number, and a whole number has no negative zero ("-7\12"
// gives "0").
inline double wholeQuotient(double x, double y)
{
    return std::trunc(x / y) + 0.0;
}

// The remainder x − t × y keeps the sign of x, as "-0%3.5" gives "-0".
inline double remainderOf(double x, double y)
{
    return x - wholeQuotient(x, y) * y;
}

// Error texts (GBK) the evaluator stores in its error text.
const std::string &expressionErrorText(); // "#967,表达式错误"
const std::string &paramIndexErrorText(); // "#326,参数号越界"

// One instance serves one caller on one thread; it may evaluate several texts in turn, and no
// result or error carries over from one evaluation to the next.
class FormulaEvaluator {
public:
    // Runs init(), so an instance is ready as soon as it exists.
    FormulaEvaluator();
    virtual ~FormulaEvaluator() = default;
    FormulaEvaluator(const FormulaEvaluator &) = default;
    FormulaEvaluator &operator=(const FormulaEvaluator &) = default;
    FormulaEvaluator(FormulaEvaluator &&) = default;
    FormulaEvaluator &operator=(FormulaEvaluator &&) = default;

    // The plus token becomes the Operator "+", the result token a Value.
    void init();
    // Releases all tokens, texts and parameters; the instance stays usable after init().
    void destroy();
    // Deep copy of all four fields.
    virtual std::unique_ptr<FormulaEvaluator> clone() const;

    // Text of parameter `index` (from 1); outside 1..paramCount() it sets the error text to
    // "#326,参数号越界" and gives "".
    std::string getParam(int index);
    int paramCount() const;
    void setResult(std::string_view text);
    // Extension hook for every name the evaluator's own functions do not cover; does nothing here, so such a
    // name or function call gives "".
    virtual void callUserFunction(std::string_view name);

    // The one operation other parts use: the result text of `text`, "" on error.
    std::string evaluate(std::string_view text);
    std::string formatExpression(std::string_view text);
    // With `set`, stores `text` as the error text; returns the error text.
    std::string errorText(std::string_view text, bool set);
    const std::string &errorText() const { return m_errorText; }
    std::string dumpTokens(const TokenList &tokens) const;
    std::string normalize(std::string_view text, bool format) const;
    std::string formatTokens(std::string_view text) const;
    bool needsQuotes(std::string_view text) const;
    void tokenize(std::string_view text, TokenList &tokens) const;
    std::string reduce(TokenList &tokens);
    void clearParams();
    void addParam(const FormulaToken &token);
    // Applies the operator or function `name` to the parameters; the result is left in the
    // result token. Parameters are read only where the operator uses them. Virtual so that a
    // plan formula's compiler can write down what the reduction applies (formulaprogram.h).
    virtual void callFunction(std::string_view name);

    const FormulaToken &plusToken() const { return m_plusToken; }
    const FormulaToken &resultToken() const { return m_resultToken; }

private:
    // The passes of one reduction cycle over the innermost group, in this order.
    static constexpr int kBinaryPassCount = 5;
    void unaryMinusPass(TokenList &group);
    void logicalNotPass(TokenList &group);
    void binaryPass(TokenList &group, int pass);

    FormulaToken m_plusToken;
    std::string m_errorText;
    TokenList m_params;
    FormulaToken m_resultToken;
};

} // namespace ql::engine::formula
