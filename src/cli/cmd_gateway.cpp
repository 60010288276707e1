// escape, unescape, url-parts and gateway: the gateway protocol's pieces, one text per line.

#include "command.h"

#include "gateway/escaping.h"
#include "gateway/httprules.h"
#include "gateway/protocol.h"
#include "text/unicode.h"

#ifdef QL_WITH_NET
#include "gatewayoptions.h"
#include "net/remotegateway.h"
#endif

#include <algorithm>
#include <memory>
#include <random>

namespace ql::cli {
namespace {

namespace gw = engine::gateway;

// Exposes the gateway protocol's steps as line filters. escape and unescape convert between UTF-8
// text and the protocol's ASCII escape of UTF-16 code units, and url-parts splits URLs. gateway
// runs scramble, unscramble, payload or answer, plus send when built with QL_WITH_NET. Keys and
// offsets are read once per run through requestKey, responseKey and offsets, then applied to every
// line. Texts that cross the protocol are GBK: UTF-8 input goes through toGbk, and returned rows
// go through toUtf8 before line escaping.
int runEscape(const std::vector<std::string> &argv)
{
    Args args(argv, {});
    if (!args.positionals().empty())
        throw UsageError("escape takes no arguments");
    // The line is widened to UTF-16 first because the escape works on code units, not bytes.
    forEachRawLine([](const std::string &line) { return gw::escapeUnits(engine::text::utf8ToUtf16(line)); });
    return 0;
}

int runUnescape(const std::vector<std::string> &argv)
{
    Args args(argv, {});
    if (!args.positionals().empty())
        throw UsageError("unescape takes no arguments");
    forEachRawLine(
        [](const std::string &line) { return engine::text::utf16ToUtf8(gw::unescapeUnits(line, gw::RawText::Utf8)); });
    return 0;
}

int runUrlParts(const std::vector<std::string> &argv)
{
    Args args(argv, {});
    if (!args.positionals().empty())
        throw UsageError("url-parts takes no arguments");
    forEachRawLine([](const std::string &line) {
        const gw::UrlParts parts = gw::urlParts(line);
        return parts.host + '\t' + std::to_string(parts.port) + '\t' + parts.path;
    });
    return 0;
}

// An absent --key is passed on as an empty text, which requestKeyFromText handles as the
// configuration would.
int requestKey(const Args &args)
{
    return gw::requestKeyFromText(args.option("key").value_or(std::string()));
}

// Unlike requestKey, an absent --key skips the text parser and uses kDefaultResponseKey directly.
int responseKey(const Args &args)
{
    const auto key = args.option("key");
    return key ? gw::responseKeyFromText(*key) : gw::kDefaultResponseKey;
}

// --offset as given, checked against the key; else drawn as the client draws it.
std::function<int()> offsets(const Args &args, int key)
{
    // A given offset is checked once against lowestOffset() and highestOffset(key) and then
    // returned for every line. With the help text's range of 100 to 830 - R, key 300 allows 100 to
    // 530.
    if (const auto given = args.option("offset")) {
        const long long offset = args.whole("offset", 0);
        if (offset < gw::lowestOffset() || offset > gw::highestOffset(key))
            throw UsageError("option --offset needs a number from " + std::to_string(gw::lowestOffset()) + " to "
                + std::to_string(gw::highestOffset(key)) + " with this key");
        return [offset] { return static_cast<int>(offset); };
    }
    // The lambda is not mutable, so it reaches the generator through a shared_ptr. This lets each
    // call advance a single state seeded once from random_device.
    auto rng = std::make_shared<std::mt19937>(std::random_device {}());
    // The distribution's bounds are inclusive, so both lowestOffset() and highestOffset(key) can
    // be drawn.
    return [rng, key] { return std::uniform_int_distribution<int>(gw::lowestOffset(), gw::highestOffset(key))(*rng); };
}

gw::RequestKind kindOption(const Args &args, bool executeAllowed)
{
    // --as must be exactly one letter; a longer text, or a letter that kindFromLetter rejects,
    // falls through to the throw.
    const std::string as = args.required("as");
    if (as.size() == 1) {
        // answer passes false, so Execute is refused there; payload and send pass true.
        if (const auto kind = gw::kindFromLetter(as[0]); kind && (executeAllowed || *kind != gw::RequestKind::Execute))
            return *kind;
    }
    throw UsageError(executeAllowed ? "option --as needs B, D or Z" : "option --as needs B or D");
}

// COUNT, then a TAB and each row (GBK) as UTF-8 with its line breaks written out: converted
// before the escaping, as a GBK character's second byte may be a backslash.
std::string answerLine(const gw::QueryAnswer &answer)
{
    // The count comes first; with no rows, the line is just the count.
    std::string out = std::to_string(answer.result);
    for (const std::string &row : answer.rows)
        out += '\t' + escapeLineText(toUtf8(row));
    return out;
}

int runGateway(const std::vector<std::string> &argv)
{
    Args args(argv, {"key", "offset", "db", "token", "kind", "as", "url", "response-key", "timeout"});
    const auto &pos = args.positionals();
    // Any number of positionals other than one gives an empty name, which matches no subcommand
    // and reaches the final usage error.
    const std::string what = pos.size() == 1 ? pos[0] : std::string();
    std::size_t lineNo = 0;
    if (what == "scramble") {
        const int key = requestKey(args);
        const auto offset = offsets(args, key);
        forEachRawLine([&](const std::string &line) {
            ++lineNo;
            // Only bytes 0x21 to 0x7E pass. Spaces, tabs and every byte of a multi-byte UTF-8
            // sequence fail, whether char is signed or not.
            const bool ascii = std::all_of(line.begin(), line.end(), [](char c) { return c > 0x20 && c < 0x7F; });
            if (!ascii)
                throw UsageError("line " + std::to_string(lineNo) + " is not an escaped text (printable ASCII)");
            // offset() is called once per line, so without --offset each line gets its own random
            // offset.
            return gw::scrambleRequest(line, key, offset());
        });
        return 0;
    }
    if (what == "unscramble") {
        const int key = responseKey(args);
        forEachRawLine([&](const std::string &line) {
            ++lineNo;
            // An empty line passes, because all_of over no characters is true.
            if (!std::all_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; }))
                throw UsageError("line " + std::to_string(lineNo) + " is not a scrambled answer (digits)");
            // The text is line-escaped so that embedded tabs or line breaks cannot split the
            // output line.
            return escapeLineText(gw::unscrambleAnswer(line, key));
        });
        return 0;
    }
    if (what == "payload") {
        const std::string database = toGbk(args.required("db"), "--db");
        const std::string token = toGbk(args.required("token"), "--token");
        const std::string kindText = toGbk(args.option("kind").value_or("2"), "--kind");
        const gw::RequestKind kind = kindOption(args, true);
        const int key = requestKey(args);
        const auto offset = offsets(args, key);
        // Database, token, kind text and key are fixed for the run; only the SQL text and the
        // offset vary per line.
        forEachInputLine([&](const std::string &sql, std::size_t) {
            return gw::requestBody(kind, database, sql, token, kindText, key, offset());
        });
        return 0;
    }
    if (what == "answer") {
        const gw::RequestKind kind = kindOption(args, false);
        const int key = responseKey(args);
        forEachRawLine([&](const std::string &line) {
            // Characters written as themselves are UTF-8 here and GBK to the reader of answers.
            const std::string body = toGbk(line, "line " + std::to_string(++lineNo));
            return answerLine(
                kind == gw::RequestKind::Query ? gw::readQueryAnswer(body) : gw::readScrambledAnswer(body, key));
        });
        return 0;
    }
#ifdef QL_WITH_NET
    if (what == "send") {
        // The whole way to a gateway and back, as the program sends a statement.
        const gw::RequestKind kind = kindOption(args, true);
        net::GatewayEndpoint endpoint;
        endpoint.url = gatewayScriptUrl(args);
        // Without --db, the primary gateway's database name is used, converted to GBK like the
        // other texts.
        endpoint.database = toGbk(args.option("db").value_or(std::string(gw::kPrimaryDatabase)), "--db");
        endpoint.requestKey = requestKey(args);
        // The endpoint's responseKey is set only when --response-key is given.
        if (const auto q = args.option("response-key"))
            endpoint.responseKey = gw::responseKeyFromText(*q);
        net::RemoteGateway gateway(endpoint, std::make_shared<net::CookieJar>());
        gateway.setOverallLimit(commandTimeout(args));
        // Turns on the status check, which, as the help text says, treats an HTTP status other
        // than 200 as a failure.
        gateway.setStatusChecked(true);
        // A gateway that gave no answer is no answer of zero rows; a refusal it answered is.
        auto answered = [](const auto &reply) {
            // A Refused failure falls through to reply.value, so a refusal prints like an answer;
            // any other failure stops the run with its text.
            if (reply.failure && reply.failure->kind != net::FailureKind::Refused)
                throw UsageError(reply.failure->text);
            return reply.value;
        };
        forEachRawLine([&](const std::string &line) {
            const std::string sql = toGbk(line, "line " + std::to_string(++lineNo));
            if (kind == gw::RequestKind::Execute)
                return std::to_string(answered(gateway.execute(sql)));
            return answerLine(
                answered(kind == gw::RequestKind::Query ? gateway.query(sql) : gateway.queryScrambled(sql)));
        });
        return 0;
    }
#endif
    // Reached by an unknown subcommand, by a wrong number of positionals, or by send in a build
    // without QL_WITH_NET.
    throw UsageError("usage: gateway scramble|unscramble|payload|answer|send …; see --help");
}

const Registrar escapeReg {{"escape",
    "usage: qingluan-cli escape < TEXTS\n"
    "Writes each line's ASCII escape as the gateway protocol escapes texts: letters, digits and\n"
    ". / - _ as they are, other UTF-16 code units below 0x100 as %XX, the rest as %uXXXX.\n",
    runEscape}};

const Registrar unescapeReg {{"unescape",
    "usage: qingluan-cli unescape < ESCAPED\n"
    "The inverse of escape on UTF-16 code units: %XX is the code unit 0x00XX, %uXXXX one code unit,\n"
    "surrogate pairs are joined and a lone surrogate becomes U+FFFD; a % not followed by valid hex\n"
    "digits is copied as it is.\n",
    runUnescape}};

const Registrar urlPartsReg {{"url-parts",
    "usage: qingluan-cli url-parts < URLS\n"
    "Writes HOST<TAB>PORT<TAB>PATH for each URL as the program's HTTP request layer splits it.\n",
    runUrlParts}};

// The timeout help is appended only under QL_WITH_NET, the same condition that guards send.
const Registrar gatewayReg {{"gateway",
    "usage: qingluan-cli gateway scramble [--key R] [--offset A] < ESCAPED\n"
    "       qingluan-cli gateway unscramble [--key Q] < SCRAMBLED-ANSWERS\n"
    "       qingluan-cli gateway payload --db NAME --token K [--kind T] [--key R] [--offset A] --as B|D|Z < SQL\n"
    "       qingluan-cli gateway answer --as B|D [--key Q] < ANSWERS\n"
    "       qingluan-cli gateway send --url URL [--db NAME] [--key R] [--response-key Q] [--timeout S] --as B|D|Z\n"
    "                                 < SQL\n"
    "scramble: each escaped payload text as its scrambled digit text. unscramble: each kind-D\n"
    "answer's digits as their text. payload: each SQL text as the POST body (a=B&m=...). answer:\n"
    "COUNT, then a TAB and the row text (fields joined by ж) per row. send: each SQL text to the\n"
    "gateway script at URL (a fresh token, the payload, the answer read back), written as answer\n"
    "writes it, or the execute result for Z; --db defaults to the primary gateway's database. URL is\n"
    "the script's address, or a base address that the primary script's path completes. A gateway\n"
    "that cannot be reached, or answers with an HTTP status other than 200, is exit 2 with the\n"
    "reason.\n"
    "--key R takes the request key as the configuration does (empty, not a number, below 100 or\n"
    "above 600: the default); without --offset the offset is drawn at random (100 to 830 - R).\n"
    "--key Q is the response key (default: the program's). --kind defaults to 2.\n"
#ifdef QL_WITH_NET
        + std::string(kTimeoutHelp)
#endif
        ,
    runGateway}};

} // namespace
} // namespace ql::cli
