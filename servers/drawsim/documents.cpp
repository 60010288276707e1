/*
 * Builds the GBK documents the feed's readers parse: the chart page, the history and latest-draw
 * XML files, a live page with the JSON state it polls, and an index of links. Each builder takes
 * DrawLine pairs of issue and result in the order its caller chose, appends one row per pair
 * between a fixed head and foot, and returns the whole body as one string. Issues are cut by
 * position (digits 0–3 year, 4–5 month, 6–7 day, 8–10 draw number), which chartIssueFragment,
 * historyXml and openTime all rely on. Text with Chinese characters goes through gbk() so each
 * body is in one encoding.
 */
#include "documents.h"

#include "feed/sources.h"
#include "text/datetime.h"
#include "text/gbk.h"

#include <cstdio>

namespace ql::drawsim {
namespace {

using engine::text::gbk;

// Any kind other than Chongqing gets the Jiangxi name.
std::string lotteryName(LotteryKind kind)
{
    return gbk(kind == LotteryKind::Chongqing ? "重庆时时彩" : "江西时时彩");
}

// "2014-10-29 01:30:00" from the timetable; issues whose number lies outside it get the day
// alone.
std::string openTime(LotteryKind kind, const std::string &issue)
{
    // Reads `len` characters from `pos` as a decimal number: a non-digit counts as 0 and positions
    // past the issue's end are skipped, so a short issue gives a smaller number instead of
    // failing. For "20141029018": digits(0,4) is 2014, digits(4,2) is 10, digits(6,2) is 29,
    // digits(8,3) is 18.
    auto digits = [&](std::size_t pos, std::size_t len) {
        int v = 0;
        for (std::size_t i = pos; i < pos + len && i < issue.size(); ++i)
            v = v * 10 + ((issue[i] >= '0' && issue[i] <= '9') ? issue[i] - '0' : 0);
        return v;
    };
    DateTime day {digits(0, 4), digits(4, 2), digits(6, 2), 0, 0, 0};
    int number = digits(8, 3);
    // Only draw numbers from 1 to the day's count go through the timetable; 0 or a number past the
    // last draw keeps midnight of the issue's day.
    DateTime t = (number >= 1 && number <= drawsPerDay(kind)) ? drawTime(kind, day, number) : day;
    // Date digits that make no real date (month 13, or letters read as zeros) give an empty
    // opentime instead of a wrong one.
    if (!engine::text::isValidDateTime(t))
        return std::string();
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return buf;
}

// -1 when `i` lies past the result or holds a non-digit, so that chart cell stays empty and the
// digit is left out of sum and span.
int digitAt(const std::string &result, std::size_t i)
{
    return i < result.size() && result[i] >= '0' && result[i] <= '9' ? result[i] - '0' : -1;
}

} // namespace

// Drops the first two characters and puts "-" before the last three: "20141029018" becomes
// "141029018", then "141029-018". An issue of two characters or fewer is kept whole; a remainder
// of three or fewer gets no dash.
std::string chartIssueFragment(const std::string &issue)
{
    std::string s = issue.size() > 2 ? issue.substr(2) : issue;
    if (s.size() > 3)
        s.insert(s.size() - 3, "-");
    return s;
}

// A comma goes between every two characters, digits or not; an empty result stays empty.
std::string commaResult(const std::string &result)
{
    std::string out;
    for (char c : result) {
        if (!out.empty())
            out += ',';
        out += c;
    }
    return out;
}

std::string chartPage(LotteryKind kind, const std::vector<DrawLine> &oldestFirst)
{
    // The head before the first row must stay at least 160 bytes, as the reader expects;
    // shortening the title or the column row can break that.
    std::string page = "<!DOCTYPE html>\r\n<html><head><meta http-equiv=\"Content-Type\" "
                       "content=\"text/html; charset=gbk\" />\r\n<title>"
        + lotteryName(kind) + gbk(" 基本走势图") + "</title></head>\r\n<body>\r\n"
        + "<table id=\"chartsTable\" class=\"chart\" cellpadding=\"0\" cellspacing=\"0\">\r\n"
        + gbk("<tr class='th'><td>期号</td><td>开奖号码</td><td>万位</td><td>千位</td><td>百位</td>"
              "<td>十位</td><td>个位</td><td>和值</td><td>跨度</td></tr>\r\n");
    // Column classes in the order of the result's five digits: the first digit goes under "w", the
    // last under "g".
    static const char *const positions[] = {"w", "q", "b", "s", "g"};
    for (const auto &[issue, result] : oldestFirst) {
        // Issue and result first: the reader looks for the result within 150 bytes of the
        // fragment, and for the next row's marker beyond them.
        std::string row
            = "<tr><td class='bg_1' >" + chartIssueFragment(issue) + "</td><td class='num'>" + result + "</td>";
        // Sum and span count only the last three digits (i >= 2). low starts at 9 and high at 0,
        // so the first counted digit sets both. For "77426": sum 4+2+6 = 12, span 6-2 = 4. With no
        // digit among the last three, high stays below low and the span shows 0.
        int sum = 0, low = 9, high = 0;
        for (std::size_t i = 0; i < 5; ++i) {
            int d = digitAt(result, i);
            row += std::string("<td class='") + positions[i] + "'>" + (d >= 0 ? std::to_string(d) : "") + "</td>";
            if (d >= 0 && i >= 2) {
                sum += d;
                low = std::min(low, d);
                high = std::max(high, d);
            }
        }
        row += "<td class='he'>" + std::to_string(sum) + "</td><td class='kd'>"
            + std::to_string(high >= low ? high - low : 0) + "</td></tr>\r\n";
        page += row;
    }
    page += "</table>\r\n</body></html>\r\n";
    return page;
}

// History rows carry the issue without its first two characters ("141029018"); latestXml keeps it
// whole ("20141029018").
std::string historyXml(LotteryKind kind, const std::vector<DrawLine> &oldestFirst)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<xml>\r\n";
    for (const auto &[issue, result] : oldestFirst)
        xml += "<row expect=\"" + (issue.size() > 2 ? issue.substr(2) : issue) + "\" opencode=\"" + commaResult(result)
            + "\" opentime=\"" + openTime(kind, issue) + "\"/>\r\n";
    xml += "</xml>\r\n";
    return xml;
}

// Rows keep the caller's order, so the caller hands the draws newest first.
std::string latestXml(LotteryKind kind, const std::vector<DrawLine> &newestFirst)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<xml>\r\n";
    for (const auto &[issue, result] : newestFirst)
        xml += "<row expect=\"" + issue + "\" opencode=\"" + commaResult(result) + "\" opentime=\""
            + openTime(kind, issue) + "\"/>\r\n";
    xml += "</xml>\r\n";
    return xml;
}

std::string livePage(LotteryKind kind, const std::vector<DrawLine> &newestFirst, const std::string &nextDrawText)
{
    const std::string name = lotteryName(kind);
    // The issue the script compares each poll against; with no draws it is empty, so the first
    // draw to appear reloads the page.
    const std::string shown = newestFirst.empty() ? std::string() : newestFirst.front().first;
    // A live page: it asks for the newest draw every few seconds and reloads itself when a new
    // one is out. Without scripts it falls back to a plain refresh.
    std::string page = "<!DOCTYPE html>\r\n<html><head><meta charset=\"gbk\" />"
                       "<noscript><meta http-equiv=\"refresh\" content=\"30\" /></noscript>\r\n<title>"
        + name + gbk(" 开奖直播") + "</title>\r\n"
        + "<style>body{font-family:sans-serif;text-align:center;background:#fff8f0;margin:2px;font-size:13px}"
          "p{margin:1px}.ball{display:inline-block;width:1.7em;height:1.7em;line-height:1.7em;margin:1px .2em;"
          "border-radius:.85em;background:#c00;color:#fff;font-size:1.4em;font-weight:bold}"
          "table{margin:.5em auto;border-collapse:collapse}td{padding:.1em .8em}</style>"
          "</head>\r\n<body>\r\n";
    if (newestFirst.empty()) {
        page += "<p>" + name + gbk(" 开奖直播：暂无开奖数据</p>\r\n");
    } else {
        const auto &[issue, result] = newestFirst.front();
        page += "<p>" + name + gbk(" 开奖直播 第 <b id=\"issue\">") + issue + gbk("</b> 期</p>\r\n<div id=\"balls\">");
        // One ball per character of the result, however many there are.
        for (char c : result)
            page += std::string("<span class=\"ball\">") + c + "</span>";
        page += "</div>\r\n";
    }
    if (!nextDrawText.empty())
        page += gbk("<p>下期开奖：") + nextDrawText + "</p>\r\n";
    // Only the draws after the newest go into the table; the newest is already shown as balls
    // above.
    if (newestFirst.size() > 1) {
        page += gbk("<table><tr><th>期号</th><th>开奖号码</th></tr>\r\n");
        for (std::size_t i = 1; i < newestFirst.size(); ++i)
            page += "<tr><td>" + newestFirst[i].first + "</td><td>" + newestFirst[i].second + "</td></tr>\r\n";
        page += "</table>\r\n";
    }
    // Each poll's reply is parsed; an issue other than `shown` reloads the page. A reply that does
    // not parse, or a network error, only schedules the next poll, so polling goes on until a new
    // draw comes.
    page += "<script>\r\n(function(){var shown='" + shown
        + "';function ask(){var r=new XMLHttpRequest();"
          "r.open('GET','"
        + std::string(liveStatePath(kind))
        + "');r.onload=function(){try{"
          "if(JSON.parse(r.responseText).issue!==shown){location.reload();return;}}catch(e){}"
          "setTimeout(ask,"
        + std::to_string(kLivePollMilliseconds)
        + ");};"
          "r.onerror=function(){setTimeout(ask,"
        + std::to_string(kLivePollMilliseconds)
        + ");};r.send();}"
          "setTimeout(ask,"
        + std::to_string(kLivePollMilliseconds) + ");})();\r\n</script>\r\n";
    page += "</body></html>\r\n";
    return page;
}

// DrawSim::answer routes state requests by calling this same function, so the script's path and
// the served path stay one.
std::string_view liveStatePath(LotteryKind kind)
{
    return kind == LotteryKind::Chongqing ? "/cqssc/latest.json" : "/jxssc/latest.json";
}

std::string liveState(const std::vector<DrawLine> &newestFirst, const std::string &nextDrawText)
{
    // With no draws both issue and result are empty texts, as the page's script expects when
    // nothing is out.
    const std::string issue = newestFirst.empty() ? std::string() : newestFirst.front().first;
    const std::string result = newestFirst.empty() ? std::string() : newestFirst.front().second;
    return "{\"issue\":\"" + issue + "\",\"result\":\"" + result + "\",\"next\":\"" + nextDrawText + "\"}";
}

std::string indexPage()
{
    namespace feed = engine::feed;
    const feed::Sources here; // no base URLs: the paths alone, as the program asks for them
    // "&" becomes "&amp;" so query strings stay valid inside the href attribute; the caption is
    // passed through gbk().
    auto link = [](const std::string &url, std::string_view caption) {
        std::string href;
        for (char c : url)
            href += c == '&' ? std::string("&amp;") : std::string(1, c);
        return "<li><a href=\"" + href + "\">" + gbk(caption) + "</a></li>\r\n";
    };
    // A link whose caption is its own URL.
    auto file = [&link](const std::string &url) { return link(url, url); };
    return gbk("<!DOCTYPE html>\r\n<html><head><meta charset=\"gbk\" /><title>qingluan-drawsim</title></head>\r\n"
               "<body><h3>开奖数据模拟源</h3><ul>\r\n")
        + link(feed::chartUrl(LotteryKind::Chongqing, "30", here), "重庆时时彩 走势 (span=期数)")
        + link(feed::chartUrl(LotteryKind::Jiangxi, "", here), "江西时时彩 走势 (span=天数)")
        + file(feed::historyFileUrl(here))
        + file(feed::latestDrawUrl(LotteryKind::Chongqing, feed::CheckLine::Line2, here))
        + file(feed::latestDrawUrl(LotteryKind::Chongqing, feed::CheckLine::Line1, here))
        + file(feed::latestDrawUrl(LotteryKind::Jiangxi, feed::CheckLine::Line1, here))
        + file(feed::videoPageUrl(LotteryKind::Chongqing, here)) + file(feed::videoPageUrl(LotteryKind::Jiangxi, here))
        + "</ul></body></html>\r\n";
}

} // namespace ql::drawsim
