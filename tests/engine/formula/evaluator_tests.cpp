/*
 * Tests a formula evaluator that turns a text into tokens, reduces them group by group and returns
 * the result as text, leaving an error text on the evaluator. Table tests pin the results of edge
 * cases and of unclosed brackets, and other tests check that each evaluate call starts fresh and
 * that parameters, clone, destroy and init behave. A subclass overriding callUserFunction shows
 * names and function calls reaching the extension hook. A plain reduction that erases and inserts
 * tokens in place serves as the reference: random, minus-heavy and deeply nested texts must give
 * the same result, error text and leftover tokens from reduce.
 */
#include "formula/formulaevaluator.h"

#include "text/gbk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace ql::engine::formula;
using ql::engine::text::gbk;

namespace {

// One table row: the input text, the expected result text and whether the expression error text
// must be set afterwards.
struct EvalCase {
    const char *text; // UTF-8
    const char *result;
    bool error; // "#967,表达式错误" expected
};

} // namespace

TEST(FormulaEvaluator, EvaluatesEdgeCases)
{
    // An empty result is not always an error: "5/0" and "a=5" give "" with no error text, while
    // "1+" and ".5" give "" with the expression error.
    const EvalCase cases[] = {
        {"23-2655", "-2632", false},
        {"7/3", "2.333333333333", false},
        {"1/3*3", "0.9999999999999", false}, // the intermediate result is rounded to 13 digits
        {"99999999*99999999", "9.9999998e+15", false},
        {"2+3*4", "14", false},
        {"10-2-3", "5", false},
        {"8/2/2", "2", false},
        {"2*(3+4)", "14", false},
        {"[2+3]*{4}", "20", false},
        {"3*-2", "-6", false},
        {"2--3", "5", false},
        {"-7%3", "-1", false},
        {"10\\3", "3", false},
        {"-10\\3", "-3", false},
        {"5/0+1", "1", false},
        {"3%0", "", false},
        {"5/0", "", false},
        {"5\\0.00000001", "", false},
        {"007", "007", false},
        {"2^3", "2^3", false},
        {"", "", false},
        {"1.0==1", "0", false},
        {"2>1>0", "1", false},
        {"1||0&&0", "0", false},
        {"\"ab\"$\"cd\"", "abcd", false},
        {"1+2$3", "33", false},
        {"\"abc\"?=\"ab\"", "1", false},
        {"\"ab\"?=\"abc\"", "0", false},
        {"\"ab\"?=\"\"", "1", false},
        {"!0", "1", false},
        {"!!1", "", true},
        {"x+1", "1", false},
        {"f(2)", "", false},
        {"a=5", "", false},
        {"1+", "", true},
        {".5", "", true},
        {"1,2", "", true},
        {"+1", "", true},
        {"12 3", "123", false},
        {"１２+3", "15", false},
        {"4。5+1", "5.5", false},
        {"1-0", "1", false},
        {"-0", "-0", false},
        {"0-0", "0", false},
        {"1e3+1", "1001", false},
        {"3>=3", "1", false},
        {"3<=2", "0", false},
        {"3<3.00000001", "0", false}, // within the tolerance
        {"3!=3", "0", false},
        {">==", "==", false}, // one token, returned as written
        {"1>==1", "1", false}, // ">==" is the single token "=="
        {"“a”$1", "a1", false},
        {"\"a b\"$ 1", "a b1", false},
        {"E/D", "", false},
        {"/", "/", false}, // a lone operator comes back as written
        // The whole quotient has no negative zero; the remainder keeps the sign of x.
        {"-7\\12", "0", false},
        {"7\\-12", "0", false},
        {"-0\\3", "0", false},
        {"-0%3.5", "-0", false},
        {"0%-3.5", "0", false},
        {"-7%7", "0", false},
        {"-7.5%2", "-1.5", false},
    };
    for (const auto &c : cases) {
        // A fresh evaluator for each row, so no state from an earlier row can change a later one;
        // reuse is covered by NoResultOrErrorCarriesOver.
        FormulaEvaluator ev;
        // The literals are UTF-8, so each text goes through gbk before evaluation, which matters
        // for the full-width digits and curly quotes.
        EXPECT_EQ(ev.evaluate(gbk(c.text)), c.result) << c.text;
        EXPECT_EQ(ev.errorText(), c.error ? expressionErrorText() : std::string()) << c.text;
    }
}

TEST(FormulaEvaluator, UnclosedBracketsNeverReadPastTheList)
{
    // The close step takes the group's last token with the bracket, so the list may run short
    // or empty; a single token left over is returned as written.
    const std::pair<const char *, const char *> cases[] = {
        {"(", "("},
        {"((", "("},
        {"((1", "("},
        {"(()", "("},
        {"-(", "-"},
        {"!(", "!"},
        {"(1", ""},
        {"1+(", ""},
        {"2*(3+4", ""},
        {"f(1", ""},
        {"1+((2", ""},
        {"()", ""},
    };
    // These rows check only the result; the error text for an unclosed group is checked once
    // below.
    for (const auto &[text, result] : cases) {
        FormulaEvaluator ev;
        EXPECT_EQ(ev.evaluate(text), result) << text;
    }
    FormulaEvaluator ev;
    // "(1" gives an empty result and also sets the expression error, not just an empty answer.
    EXPECT_EQ(ev.evaluate("(1"), "");
    EXPECT_EQ(ev.errorText(), expressionErrorText());
}

TEST(FormulaEvaluator, NoResultOrErrorCarriesOver)
{
    // One evaluator across calls: an error from "1+" and an empty result from "3%0" must both be
    // gone after the next evaluate.
    FormulaEvaluator ev;
    EXPECT_EQ(ev.evaluate("1+"), "");
    EXPECT_FALSE(ev.errorText().empty());
    EXPECT_EQ(ev.evaluate("1+1"), "2");
    EXPECT_TRUE(ev.errorText().empty());
    EXPECT_EQ(ev.evaluate("3%0"), "");
    EXPECT_EQ(ev.evaluate("7"), "7");
}

TEST(FormulaEvaluator, Tokenize)
{
    FormulaEvaluator ev;
    TokenList t;
    // In the dump, each token shows its position, a kind digit and its text; the empty argument
    // between the commas becomes an empty value token, and the unclosed quote still yields the
    // value q.
    ev.tokenize("f[1,,2]+ab.c>==\"q", t);
    EXPECT_EQ(ev.dumpTokens(t),
        "[1]4= f   [2]1= 1   [3]2= ,   [4]1=    [5]2= ,   [6]1= 2   [7]2= )   [8]2= +   "
        "[9]3= ab   [10]2= .   [11]3= c   [12]2= ==   [13]1= q   ");
    // The characters after the operators, "1.2.3x", stay a single value token.
    ev.tokenize("g(,)||&&&1.2.3x", t);
    EXPECT_EQ(ev.dumpTokens(t),
        "[1]4= g   [2]1=    [3]2= ,   [4]1=    [5]2= )   [6]2= ||   [7]2= &&   "
        "[8]1= 1.2.3x   ");
    // Blank input still gives one empty value token, so the list handed to reduce is never empty.
    ev.tokenize("  ", t);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0], (FormulaToken {TokenKind::Value, ""}));
}

TEST(FormulaEvaluator, NormalizeAndFormat)
{
    FormulaEvaluator ev;
    // Leading blanks go, curly quotes become plain, texts inside quotes are kept as they are.
    EXPECT_EQ(ev.normalize(gbk("　 a “b　c” d\t。Ｘ"), false), gbk("a\"b　c\"d.X"));
    EXPECT_EQ(ev.normalize("a\"b", false), "a\"b\""); // an open quote is closed
    EXPECT_EQ(ev.normalize("", true), "");
    EXPECT_EQ(ev.formatExpression("2*(3+-4)"), "2 * (3 + -4)");
    EXPECT_EQ(ev.formatExpression("f(1,x)-2"), "f (1, x)-2");
    EXPECT_EQ(ev.formatExpression("-a-\"q\"$1.5"), "-a - \"q\" $ 1.5");
    EXPECT_EQ(ev.formatTokens("   "), "\"\"");

    // Only texts of digits and dots pass unquoted; empty, a leading or trailing dot, letters, a
    // sign or an exponent all need quotes.
    EXPECT_FALSE(ev.needsQuotes("12"));
    EXPECT_FALSE(ev.needsQuotes("1.2.3"));
    for (const char *t : {"", ".5", "5.", "12a", "-1", "1e5"})
        EXPECT_TRUE(ev.needsQuotes(t)) << t;
}

TEST(FormulaEvaluator, ParamsAreReadOnlyWhereUsed)
{
    FormulaEvaluator ev;
    // getParam counts from 1, so index 1 on an empty list fails the same way as index 0 on a list
    // of one.
    ev.clearParams();
    EXPECT_EQ(ev.getParam(1), "");
    EXPECT_EQ(ev.errorText(), paramIndexErrorText());
    // Passing true replaces the error text; with an empty text this clears it.
    ev.errorText("", true);

    ev.addParam({TokenKind::Value, "5"});
    EXPECT_EQ(ev.paramCount(), 1);
    EXPECT_EQ(ev.getParam(0), "");
    EXPECT_EQ(ev.errorText(), paramIndexErrorText());
    // The setter form returns the text now held, here the cleared "".
    EXPECT_EQ(ev.errorText("", true), "");

    // One-parameter operators, and the logical ones that stop early, read nothing more.
    struct {
        const char *op;
        const char *param;
        const char *result;
    } single[] = {{"!-", "5", "-5"}, {"!", "0", "1"}, {"&&", "0", "0"}, {"||", "1", "1"}};
    for (const auto &c : single) {
        ev.clearParams();
        ev.addParam({TokenKind::Value, c.param});
        ev.callFunction(c.op);
        EXPECT_EQ(ev.resultToken().text, c.result) << c.op;
        EXPECT_EQ(ev.errorText(), "") << c.op;
    }
    ev.clearParams();
    ev.addParam({TokenKind::Value, "1"});
    // With 1, "&&" needs its second parameter, and reading it sets the index error.
    ev.callFunction("&&");
    EXPECT_EQ(ev.errorText(), paramIndexErrorText());
}

TEST(FormulaEvaluator, CloneInitDestroy)
{
    FormulaEvaluator ev;
    EXPECT_EQ(ev.plusToken(), (FormulaToken {TokenKind::Operator, "+"}));
    ev.addParam({TokenKind::Value, "7"});
    ev.setResult("r");
    ev.errorText("e", true);
    // The clone keeps the parameters, result and error text, and destroy on the original leaves it
    // untouched.
    auto copy = ev.clone();
    ev.destroy();
    EXPECT_EQ(ev.paramCount(), 0);
    EXPECT_EQ(copy->paramCount(), 1);
    EXPECT_EQ(copy->getParam(1), "7");
    EXPECT_EQ(copy->resultToken().text, "r");
    EXPECT_EQ(copy->errorText(), "e");
    // After destroy, init makes the same object usable for evaluation again.
    ev.init();
    EXPECT_EQ(ev.evaluate("2-3"), "-1");
}

namespace {

// The extension hook reaches names and function calls.
class WithConstants : public FormulaEvaluator {
public:
    void callUserFunction(std::string_view name) override
    {
        // The hook sees "three" for the text THREE below, so names arrive lower-cased.
        if (name == "three")
            setResult("3");
        else if (name == "first")
            setResult(getParam(1));
    }
};

} // namespace

TEST(FormulaEvaluator, UserFunctionHook)
{
    WithConstants ev;
    EXPECT_EQ(ev.evaluate("THREE*2"), "6");
    // first(4,5) takes 4 and the outer +1 gives 5, so the second argument is ignored.
    EXPECT_EQ(ev.evaluate("first(4,5)+1"), "5");
    // The argument 2+3 is reduced inside the group before the function is called.
    EXPECT_EQ(ev.evaluate("first(2+3)"), "5");
}

namespace {

// The reduction done the plain way, erasing and inserting tokens in place; the evaluator does
// the same passes in one sweep each.
std::string inPlaceReduce(FormulaEvaluator &ev, TokenList &tokens)
{
    // Positions here are 1-based, like the evaluator's parameters.
    auto at = [&tokens](std::size_t p) -> FormulaToken & { return tokens[p - 1]; };
    auto eraseAt = [&tokens](std::size_t p) { tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(p - 1)); };
    auto isOp = [](const FormulaToken &t, std::string_view s) { return t.kind == TokenKind::Operator && t.text == s; };
    // The binary operators in falling precedence; "-" is absent because each minus becomes a
    // negated value plus an inserted "+".
    const std::vector<std::vector<std::string>> passes
        = {{"*", "/", "\\", "%"}, {"+"}, {"$"}, {"==", "!=", "<", ">", "<=", ">=", "?="}, {"&&", "||"}};
    ev.errorText("", true);
    // A round that leaves the token count unchanged made no progress, so the next round reports
    // the expression error instead of looping forever.
    std::size_t remembered = 0;
    while (true) {
        if (!ev.errorText().empty())
            return {};
        if (tokens.size() == remembered) {
            ev.errorText(expressionErrorText(), true);
            return {};
        }
        remembered = tokens.size();
        // a ends at the last "(" or function name before the first ")", and j is that ")" or the
        // list end; for 2*(3+4), a = 3 and j = 7.
        std::size_t a = 1, j = tokens.size();
        for (std::size_t p = 1; p <= tokens.size(); ++p) {
            if (at(p).kind == TokenKind::FunctionName || isOp(at(p), "(")) {
                a = p;
            } else if (isOp(at(p), ")")) {
                j = p;
                break;
            }
        }
        // Names inside the group are replaced by whatever the hook leaves as the result.
        for (std::size_t p = a; p <= j; ++p) {
            if (at(p).kind == TokenKind::Name) {
                ev.clearParams();
                ev.callFunction(std::string(at(p).text));
                at(p) = {TokenKind::Value, ev.resultToken().text};
            }
        }
        // j is 1 only when a single token is left or the list starts with ")", and that first
        // token is then returned as written.
        if (j == 1)
            return at(1).text;
        // A lone assignment x = y is handed to "=" whole, and its result ends the reduction.
        if (j == 3 && isOp(at(2), "=")) {
            ev.clearParams();
            ev.addParam(at(1));
            ev.addParam(at(3));
            ev.callFunction("=");
            return ev.resultToken().text;
        }
        // One left-to-right sweep: in 2--3 only the last minus folds (2,-,-3); the next round
        // folds the other and inserts "+", giving 2,+,3 and so 5.
        for (std::size_t l = a; l < j; ++l) {
            if (isOp(at(l), "-") && at(l + 1).kind == TokenKind::Value) {
                ev.clearParams();
                ev.addParam(at(l + 1));
                ev.callFunction("!-");
                at(l) = ev.resultToken();
                eraseAt(l + 1);
                --j;
                if (l > 1 && at(l - 1).kind == TokenKind::Value) {
                    // The "+" goes before the negated value, and l steps past it so the value is
                    // not visited twice.
                    tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(l - 1), ev.plusToken());
                    ++j;
                    ++l;
                }
            }
        }
        // l stays put after a fold, so the new token is checked again against "!".
        for (std::size_t l = a; l < j;) {
            if (isOp(at(l), "!")) {
                ev.clearParams();
                ev.addParam(at(l + 1));
                ev.callFunction("!");
                at(l) = ev.resultToken();
                eraseAt(l + 1);
                --j;
            } else {
                ++l;
            }
        }
        for (const auto &pass : passes) {
            // l is not advanced after a fold, which makes each level left-associative: 8/2/2 folds
            // to 4/2 and then to 2.
            for (std::size_t l = a + 1; l < j;) {
                if (at(l).kind == TokenKind::Operator
                    && std::find(pass.begin(), pass.end(), at(l).text) != pass.end()) {
                    ev.clearParams();
                    ev.addParam(at(l - 1));
                    ev.addParam(at(l + 1));
                    ev.callFunction(std::string(at(l).text));
                    at(l - 1) = ev.resultToken();
                    eraseAt(l + 1);
                    eraseAt(l);
                    j -= 2;
                } else {
                    ++l;
                }
            }
        }
        if (a <= tokens.size()) {
            if (isOp(at(a), "(")) {
                // The closing token goes first, so position a is still valid; without a ")" this
                // removes the group's last token instead.
                eraseAt(j);
                // a may be past the end once the list has run short.
                if (a <= tokens.size())
                    eraseAt(a);
            } else if (at(a).kind == TokenKind::FunctionName) {
                ev.clearParams();
                // j − a tokens follow the name up to the ")"; operators, including commas and ")",
                // are dropped, while empty value tokens still become parameters.
                for (std::size_t left = j - a; left > 0; --left) {
                    if (at(a + 1).kind != TokenKind::Operator)
                        ev.addParam(at(a + 1));
                    eraseAt(a + 1);
                }
                ev.callFunction(std::string(at(a).text));
                at(a) = ev.resultToken();
            }
        }
    }
}

} // namespace

namespace {

// Random texts over `alphabet`, 1 to `maxLength` characters each: the reduction gives what the
// in-place reduction gives, with the same error text and the same tokens left.
void expectSweepMatchesInPlace(std::uint64_t seed, const std::string &alphabet, std::size_t maxLength, int count)
{
    std::mt19937_64 rng(seed);
    for (int i = 0; i < count; ++i) {
        std::string text;
        // Lengths run from 1 to maxLength; the repeated digits in the alphabets make numbers more
        // common than operators.
        const std::size_t n = 1 + rng() % maxLength;
        for (std::size_t k = 0; k < n; ++k)
            text += alphabet[rng() % alphabet.size()];
        WithConstants ev, reference;
        TokenList tokens, copy;
        ev.tokenize(text, tokens);
        // The reference works on a copy, so the leftover tokens of both reductions can be compared
        // too.
        copy = tokens;
        const std::string expected = inPlaceReduce(reference, copy);
        ASSERT_EQ(ev.reduce(tokens), expected) << text;
        ASSERT_EQ(ev.errorText(), reference.errorText()) << text;
        ASSERT_EQ(tokens, copy) << text;
    }
}

} // namespace

TEST(FormulaEvaluator, SweepsMatchTheInPlaceReduction)
{
    expectSweepMatchesInPlace(17, "0123456789012345+-*/\\%$!=<>?|&()[],.\"xAb -+-!", 16, 100000);
}

TEST(FormulaEvaluator, LongBracketedTextsMatchTheInPlaceReduction)
{
    // Longer texts rich in brackets and function calls, where groups nest and leave tokens
    // behind for the groups around them.
    expectSweepMatchesInPlace(29, "(((([{)))]}1234-+*!,=first(three\"\"x", 160, 3000);
}

TEST(FormulaEvaluator, RunsOfMinusSignsMatchTheInPlaceReduction)
{
    // Runs of signs before a value, alone or after one value, and mixed with what ends a run
    // early (an operator or a bracket before it, a value after it).
    expectSweepMatchesInPlace(31, "--------------1x5.\"(+* ", 48, 30000);
    // Every count of minus signs from 1 to 40, after six heads and before four values; for example
    // k = 3 with "7" and "1" gives 7---1.
    for (std::size_t k = 1; k <= 40; ++k) {
        for (const std::string head : {"", "7", "\"t\"", "(", "2*", "A"}) {
            for (const std::string value : {"1", "2.5", "\"v\"", "1e400"}) {
                const std::string text = head + std::string(k, '-') + value;
                WithConstants ev, reference;
                TokenList tokens, copy;
                ev.tokenize(text, tokens);
                copy = tokens;
                ASSERT_EQ(ev.reduce(tokens), inPlaceReduce(reference, copy)) << text;
                ASSERT_EQ(tokens, copy) << text;
            }
        }
    }
}

TEST(FormulaEvaluator, DeepNesting)
{
    auto repeat = [](std::string_view s, std::size_t n) {
        std::string out;
        for (std::size_t k = 0; k < n; ++k)
            out += s;
        return out;
    };
    // Each level of the first text costs four characters, "(" and "+1)".
    const std::size_t depth = kMaxFormulaLength / 4;
    WithConstants ev;
    // Each level adds one once its inner group is reduced.
    EXPECT_EQ(ev.evaluate(repeat("(", depth) + "1" + repeat("+1)", depth)), std::to_string(depth + 1));
    EXPECT_EQ(ev.evaluate(repeat("first(", depth) + "7" + repeat(")", depth)), "7");
    // Each level negates once, so the expected "2" relies on an even depth.
    EXPECT_EQ(ev.evaluate(repeat("[-", depth) + "2" + repeat("]", depth)), "2");
    EXPECT_TRUE(ev.errorText().empty());

    // Shapes that leave groups unclosed or tokens behind, as deep as the plain reduction
    // manages in reasonable time.
    const std::string shapes[] = {
        repeat("(", 1500),
        repeat("(", 1500) + "1",
        "1" + repeat(")", 1500),
        repeat("(", 1500) + "1" + repeat("-)", 1500),
        repeat("(1", 1500),
        repeat("first(,", 1000),
        repeat("((1)", 1000) + repeat(")", 900),
    };
    // ev is reused across shapes, while each reference is new.
    for (const std::string &text : shapes) {
        WithConstants reference;
        TokenList tokens, copy;
        ev.tokenize(text, tokens);
        copy = tokens;
        const std::string expected = inPlaceReduce(reference, copy);
        EXPECT_EQ(ev.reduce(tokens), expected) << text.substr(0, 40);
        EXPECT_EQ(ev.errorText(), reference.errorText()) << text.substr(0, 40);
        EXPECT_EQ(tokens, copy) << text.substr(0, 40);
    }
}
