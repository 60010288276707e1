#pragma once
// The documents of the draw sources, in GBK, laid out with exactly the markers and byte
// offsets the feed's readers cut them by:
//  - chart page: a header of at least 160 bytes, then one row per draw, oldest first, with
//    the issue fragment (issue without century, "-" before the draw number) after
//    "bg_1' >" and the result right after "num'>"; rows are long enough that the next row's
//    marker lies 150 bytes or more past the previous fragment;
//  - history file: rows expect="141029018" opencode="7,7,4,2,6", oldest first;
//  - latest-draw files: rows expect="20141029018" opencode="7,7,4,2,6", newest first.

#include "timetable.h"

#include <string>
#include <string_view>
#include <vector>

namespace ql::drawsim {

// "141029-018" for issue "20141029018".
std::string chartIssueFragment(const std::string &issue);
// "7,7,4,2,6" for "77426".
std::string commaResult(const std::string &result);

std::string chartPage(LotteryKind kind, const std::vector<DrawLine> &oldestFirst);
std::string historyXml(LotteryKind kind, const std::vector<DrawLine> &oldestFirst);
std::string latestXml(LotteryKind kind, const std::vector<DrawLine> &newestFirst);
// A small page showing the newest draw and a few before it; `nextDraw` empty when unknown. The
// page polls liveStatePath() and reloads itself once a newer draw is out.
std::string livePage(LotteryKind kind, const std::vector<DrawLine> &newestFirst, const std::string &nextDrawText);
inline constexpr int kLivePollMilliseconds = 5000;
std::string_view liveStatePath(LotteryKind kind);
// What the page polls: {"issue":"…","result":"…","next":"…"}, empty texts when unknown.
std::string liveState(const std::vector<DrawLine> &newestFirst, const std::string &nextDrawText);
std::string indexPage();

} // namespace ql::drawsim
