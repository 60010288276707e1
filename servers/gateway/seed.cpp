#include "seed.h"

#include "cipher/textcipher.h"
#include "text/gbk.h"

#include <cstdio>

namespace ql::gateway {
namespace {

// Live slots run far beyond any clock the program will see; expired ones ended before the
// program's own earliest date, so they always show the vacant look.
constexpr std::string_view kLiveUntil = "20991231235959";
constexpr std::string_view kEndedAt = "20150101000000";
constexpr int kSlotsInAd = 18;
constexpr int kSlots = 24;

std::string at(std::string_view publicUrl, std::string_view path)
{
    return std::string(publicUrl) + std::string(path);
}

std::string slotPicture(int slot)
{
    char name[32];
    std::snprintf(name, sizeof name, "/ads/slot%02d.gif", slot);
    return name;
}

// Fixed salts keep a seeded database the same from one run to the next.
std::string boardCipher(const std::string &plainUtf8, int salt)
{
    return engine::cipher::EncodeText(engine::text::gbk(plainUtf8), "", salt);
}

} // namespace

std::vector<ConfigRecord> seedConfig(std::string_view publicUrl)
{
    const std::string pages = at(publicUrl, "/start/news.html") + "|" + at(publicUrl, "/start/guide.html") + "|"
        + at(publicUrl, "/start/notice.html") + "|" + at(publicUrl, "/adsupport/index.html");
    const std::string platform = at(publicUrl, "/platform/index.html") + "|" + at(publicUrl, "/platform/register.html")
        + "|" + at(publicUrl, "/platform/help.html") + "|本平台为演示页面，只作测试，不接受任何投注。";
    const std::string version(kProgramVersion);
    return {
        // The check number is the version with its dots dropped: 221 passes the program's test.
        {1, version, "", "欢迎使用青鸾计划通 " + version + "！计划仅供参考，请理性购彩。",
            at(publicUrl, "/main/home.html"), "", at(publicUrl, "/recommend/index.html")},
        {2, "AD", pages, slotEntries(publicUrl, 1, kSlotsInAd), "", "", version},
        {3, "屏蔽", "", "", "", "", ""},
        {4, "AD2", "", slotEntries(publicUrl, kSlotsInAd + 1, kSlots), "", "", ""},
        {5, "平台", platform, "", "", "", ""},
    };
}

std::vector<SeedPost> seedPosts()
{
    return {
        {"青鸾计划通 " + std::string(kProgramVersion) + " 使用说明",
            "欢迎使用青鸾计划通！本信息板供软件用户交流计划心得，每台电脑限发一条信息，请文明发言。", "100000000", 2,
            36, 600},
        {"信息发布须知", "发布内容请勿包含违法信息，违规信息将被屏蔽。发布前请确认联系QQ填写正确。", "100000000", 1, 21,
            590},
        {"重庆时时彩定位计划交流", "最近用定位计划跑了一周，五期计划的准确率还不错，欢迎交流公式。", "200000001", 0, 12,
            240},
        {"江西时时彩走势讨论", "江西时时彩每天84期，个位走势图上冷热交替比较明显。", "200000002", 0, 7, 120},
        {"倍投计算器使用心得", "先定好最低利润，再看每期倍数，超出预算的计划不要追。", "200000003", 0, 3, 30},
    };
}

const std::vector<SeedSlot> &seedSlots()
{
    static const std::vector<SeedSlot> slots = {
        {"倍投计算器", "/tools/calculator/index.php", false},
        {"青鸾计划网", "/index.html", false},
        {"新手指南", "/start/guide.html", false},
        {"购彩平台", "/platform/index.html", false},
        {"广告招租", "/adsupport/index.html", true},
        {"信息发布", "/board/index.html", false},
        {"定胆计划", "/ads/index.html?slot=07", false},
        {"杀胆计划", "/ads/index.html?slot=08", false},
        {"公式搜索", "/ads/index.html?slot=09", false},
        {"走势图表", "/ads/index.html?slot=10", false},
        {"号码缩水", "/ads/index.html?slot=11", false},
        {"冷热统计", "/ads/index.html?slot=12", true},
        {"QQ群发", "/ads/index.html?slot=13", false},
        {"开奖直播", "/ads/index.html?slot=14", false},
        {"推荐广告", "/recommend/index.html", false},
        {"软件下载", "/index.html?from=download", false},
        {"版本更新", "/start/notice.html", true},
        {"客服中心", "/adsupport/index.html", false},
        {"合作联系", "/adsupport/index.html?from=contact", false},
        {"会员专区", "/ads/index.html?slot=20", false},
        {"技术交流", "/board/index.html", false},
        {"使用帮助", "/start/guide.html", true},
        {"理性购彩", "/start/notice.html", false},
        {"广告支持", "/adsupport/index.html", false},
    };
    return slots;
}

std::string slotEntries(std::string_view publicUrl, int first, int last)
{
    std::string joined;
    for (int slot = first; slot <= last; ++slot) {
        const SeedSlot &s = seedSlots()[static_cast<std::size_t>(slot - 1)];
        if (!joined.empty())
            joined += "|";
        joined += at(publicUrl, s.linkPath) + "#" + at(publicUrl, slotPicture(slot)) + "#"
            + std::string(s.expired ? kEndedAt : kLiveUntil);
    }
    return joined;
}

engine::Result<bool> seedDatabase(sql::Connection &db, std::string_view publicUrl, const engine::text::DateTime &now)
{
    for (const auto &r : seedConfig(publicUrl)) {
        auto use = db.prepare("INSERT INTO 配置 (id,版本,信息,内容,公告,备用,最新版本) VALUES (?1,?2,?3,?4,?5,?6,?7)");
        if (!use)
            return engine::Error {use.error()};
        use->bind(1, std::int64_t {r.id}).bind(2, r.version).bind(3, r.info).bind(4, r.content);
        use->bind(5, r.notice).bind(6, r.spare).bind(7, r.latest);
        if (!use->execute())
            return engine::Error {db.lastError()};
    }
    int salt = 1234;
    for (const auto &p : seedPosts()) {
        auto use = db.prepare("INSERT INTO 广告 (标题,内容,时间,发布人,级别,备注1,备注2,备注3) "
                              "VALUES (?1,?2,?3,?4,?5,?6,?7,?8)");
        if (!use)
            return engine::Error {use.error()};
        const std::string time = engine::text::gbkToUtf8(
            engine::text::formatDateTimeText(engine::text::addSeconds(now, -60LL * p.minutesAgo)));
        use->bind(1, boardCipher(p.title, salt)).bind(2, boardCipher(p.content, salt + 1)).bind(3, time);
        use->bind(4, p.poster).bind(5, std::int64_t {p.level}).bind(6, std::int64_t {p.views});
        use->bind(7, at(publicUrl, "/board/index.html")).bind(8, "10000");
        if (!use->execute())
            return engine::Error {db.lastError()};
        salt += 1111;
    }
    return true;
}

} // namespace ql::gateway
