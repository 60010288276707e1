#pragma once
// The feed's readers of the source documents and its merge rule. The documents are cut by
// fixed markers and byte offsets (1-based positions in the GBK bytes), exactly as the sites
// lay them out; anything without the markers yields no records. Every scan ends on any input
// and runs in time roughly linear in the text, so a hostile answer cannot hang a load.

#include "feed/drawsink.h"

#include <string>
#include <string_view>

namespace ql::engine::feed {

// Issues compare as numbers (the system's text-to-number rule); an empty sink counts as 0.
bool issueIsNewer(std::string_view issue, std::string_view newestIssue);

// The merge rule: adds the record on top when its issue is strictly newer than the sink's
// newest and, with `requireFiveCharacters`, its result trimmed of blanks is exactly five
// characters long. The stored result is the text as cut. Returns whether it was added.
bool mergeNewer(DrawSink &sink, std::string issue, std::string result, bool requireFiveCharacters);

// Chart page: rows with an issue fragment after "bg_1' >" (the issue without its century,
// "-" allowed inside) and a result after "num'>". Records are offered in document order, so a
// page listing newest first yields only its first record.
void parseChartPage(std::string_view text, DrawSink &sink);

// History file: records of the form expect="141029018" + 11 characters + "7,7,4,2,6".
void parseHistoryXml(std::string_view text, DrawSink &sink);

struct LatestDraw {
    std::string issue; // 11 digits as cut, or empty
    std::string result; // commas removed, or empty
    bool empty() const { return issue.empty(); }
};

// A result of exactly five digits, as a whole draw has.
bool isWholeResult(std::string_view result);

// Latest-draw file: the first expect="20141029018" and the code="7,7,4,2,6" after it. Both
// texts are empty without "expect=", and with `requireIssueAbove10000` also when the issue
// as a number is not above 10000. The caller offers the record (without the five-character
// check).
LatestDraw parseLatestDraw(std::string_view text, bool requireIssueAbove10000);

// Offers a latest-draw record by the merge rule, but only a whole one: an answer without
// "code=" or with a cut result is no draw. Once held, a half-read draw would never be
// replaced (the same issue is no news), and every plan would be checked against it.
bool mergeLatestDraw(DrawSink &sink, const LatestDraw &draw);

} // namespace ql::engine::feed
