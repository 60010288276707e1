#pragma once
// The remote gateway protocol, both ends, without sockets: the keys, the scrambling of
// requests and of kind-D answers, the request payload, and the answers' rows and fields.
//
// A request carries database name, SQL, token and kind joined by "[&]", the SQL escaped once
// and the whole escaped again (escaping.h), then scrambled with the request key R and a fresh
// offset A: each character's byte value + R + A as three digits, the digit text reversed, A
// in front. An answer lists rows ended by "ф" with fields joined by "ж", escaped; kind D
// answers are scrambled with the response key Q as well.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ql::engine::gateway {

// Where the two gateways live on their host and which database each serves.
inline constexpr std::string_view kPrimaryPath = "/SSC/REved2.asp";
inline constexpr std::string_view kPrimaryDatabase = "#ISIEJ-1#.ewx";
inline constexpr std::string_view kSecondaryPath = "/REved2.asp";
inline constexpr std::string_view kSecondaryDatabase = "#Tewp.VTU";

// The keys both ends share unless an operator sets others on both sides.
inline constexpr int kDefaultRequestKey = 357;
inline constexpr int kDefaultResponseKey = 233;
inline constexpr int kMinKey = 100;
inline constexpr int kMaxRequestKey = 600;
// An escaped answer holds no character above "z" (122), and byte + Q must keep three digits.
inline constexpr int kMaxResponseKey = 999 - 'z';
// The highest offset: byte + R + A stays below 1000 for every escaped character.
inline constexpr int kOffsetCeiling = 830;

// The gateway's refusals: the answer is the number, and nothing changed.
enum Refusal {
    kBadToken = -1, // a token that is unknown, used or expired
    kMalformed = -2, // a payload that does not read
    kNotAllowed = -3, // a statement of no allowed shape, or on the wrong path or kind
    kBoardRule = -4, // a post refused by a board rule
    kDatabaseError = -5,
};

// The refusal's name for the log ("bad token"); "unknown refusal" for a number the gateway does
// not give.
std::string_view refusalName(long long result);

// A text between single quotes in a statement, each quote inside doubled, so that no text a
// user typed can end its literal and add to the statement.
std::string sqlString(std::string_view text);

// A key text as the configuration gives it: all digits and within range, else the default.
int requestKeyFromText(std::string_view text);
// The key a text names when it is a whole number from kMinKey to `highest`; nullopt otherwise.
std::optional<int> keyWithin(std::string_view text, int highest);
int responseKeyFromText(std::string_view text);

// The offsets a request may be scrambled with for key R: 100 to 830 − R.
inline int lowestOffset()
{
    return kMinKey;
}
inline int highestOffset(int requestKey)
{
    return kOffsetCeiling - requestKey;
}

enum class RequestKind { Query, ScrambledQuery, Execute }; // "B", "D", "Z"
char kindLetter(RequestKind kind);
std::optional<RequestKind> kindFromLetter(char letter);

// The scrambled digit text of an escaped (ASCII) text: 3 + 3 × its length digits.
std::string scrambleRequest(std::string_view escaped, int requestKey, int offset);
// The server's reverse of it; nullopt for anything that is not such a digit text (wrong length,
// other characters, a value that is no escaped character).
std::optional<std::string> unscrambleRequest(std::string_view digits, int requestKey);

// Kind D answers: each character's byte + Q as three digits, the whole reversed.
std::string scrambleAnswer(std::string_view text, int responseKey);
// Reversed, cut into groups of three from the start (one or two digits left over are
// ignored), each group − Q a byte.
std::string unscrambleAnswer(std::string_view digits, int responseKey);

// The POST body of a request: "a=B&m=" (or D, Z) and the scrambled payload. `sql` is GBK;
// `kindText` is "2" for every caller of the program.
std::string requestBody(RequestKind kind, std::string_view database, std::string_view sql, std::string_view token,
    std::string_view kindText, int requestKey, int offset);

// What the server reads from a request body; texts in UTF-8.
struct DecodedRequest {
    RequestKind kind = RequestKind::Query;
    std::string database;
    std::string sql;
    std::string token;
    std::string kindText;
};
// nullopt when the body is malformed: not "a=B|D|Z&m=…", not a scrambled text, or a payload
// that does not split into exactly four parts.
std::optional<DecodedRequest> decodeRequestBody(std::string_view body, int requestKey);

// A query answer as the program reads it: rows in the program's texts (GBK), fields still
// joined by "ж". A negative leading number is the result with no rows; otherwise the rows'
// count.
struct QueryAnswer {
    long long result = 0;
    std::vector<std::string> rows;
};
QueryAnswer readQueryAnswer(std::string_view body);
QueryAnswer readScrambledAnswer(std::string_view body, int responseKey);
// An execute answer: its leading number (0 when none; 1 means done).
long long readExecuteAnswer(std::string_view body);

// The fields of a row (GBK), split at "ж".
std::vector<std::string> rowFields(std::string_view row);

// Field `field` of row `row` (both from 1): "-3" when either is below 1, "-1" for no such
// row, "-2" when the row has fewer fields.
std::string answerField(const std::vector<std::string> &rows, long long row, long long field);

// The server's answer text for rows of fields (UTF-8): escaped, rows ended by "ф", fields
// joined by "ж". It never starts with "-", so no row reads as a refusal.
std::string rowsAnswer(const std::vector<std::vector<std::string>> &rows);

} // namespace ql::engine::gateway
