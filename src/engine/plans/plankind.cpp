/*
 * Builds the table of the fifteen plan kinds once, converting each UTF-8 row into GBK strings, and
 * answers every lookup from it: by kind through the enum value as index, by tab, or by exact GBK
 * name. The position helpers use that table to turn a combo choice into tested positions,
 * following the kind's stem, and to turn ticked boxes into the report label. effectiveCodeCount
 * reads the code count editor's text. The rows must stay in PlanKind order, because kindInfo
 * indexes the array directly.
 */
#include "plans/plankind.h"

#include "text/gbk.h"
#include "text/number.h"

#include <algorithm>

namespace ql::engine::plans {
namespace {

using text::gbk;

// One hand-written row before conversion. table() converts name, choices and the default position
// to GBK, while periods and codes are copied as written because they hold only ASCII digits.
struct Row {
    PlanKind kind;
    int tab;
    WalkRule rule;
    PositionStem stem;
    const char *name; // UTF-8 here, GBK in the table
    std::vector<const char *> choices;
    const char *periods;
    const char *codes;
    const char *position;
};

// Keeps list order. An empty list, as on the tab-2 rows, gives an empty vector, and that emptiness
// is what marks a kind as having no combo choices.
std::vector<std::string> toGbk(const std::vector<const char *> &utf8)
{
    std::vector<std::string> out;
    for (const char *s : utf8)
        out.push_back(gbk(s));
    return out;
}

// The function-local static runs the conversion on the first call only, and every later call
// shares the same array. A row placed out of enum order would make kindInfo hand one kind another
// kind's data.
const std::array<PlanKindInfo, PlanKindCount> &table()
{
    static const std::array<PlanKindInfo, PlanKindCount> kinds = [] {
        // These choice texts are the same ones testedPositions compares against. An entry added
        // here needs a branch there too, or it falls to that stem's last case.
        const std::vector<const char *> one = {"个位", "十位", "百位", "千位", "万位"};
        const std::vector<const char *> two = {"后二", "百十位", "千百位", "前二"};
        const std::vector<const char *> three = {"后三", "中三", "前三"};
        const std::vector<const char *> four = {"后四", "前四"};
        const std::vector<const char *> five = {"五星"};
        using K = PlanKind;
        using W = WalkRule;
        using S = PositionStem;
        // Tab-2 defaults are masks in the order 万千百十个, so "00111" ticks 百, 十 and 个 for 后三和尾. The
        // defaults on tabs 0 and 1 are one of the kind's own choices.
        const Row rows[PlanKindCount] = {
            {K::Position, 0, W::AllIn, S::One, "定位计划", one, "3", "5", "个位"},
            {K::TwoStar, 0, W::AllIn, S::Two, "二星计划", two, "4", "5", "后二"},
            {K::ThreeStar, 0, W::AllIn, S::Three, "三星计划", three, "3", "10", "后三"},
            {K::FourStar, 0, W::AllIn, S::Four, "四星计划", four, "3", "7", "后四"},
            {K::FiveStar, 0, W::AllIn, S::Five, "五星计划", five, "3", "7", "五星"},
            {K::FivePoison, 0, W::AnyIn, S::Five, "五星毒胆", {"五星毒胆"}, "3", "1", "五星毒胆"},
            {K::PositionKill, 1, W::NoneIn, S::One, "定位杀胆", one, "3", "5", "个位"},
            {K::TwoStarKill, 1, W::NoneIn, S::Two, "二星杀胆", two, "3", "5", "后二"},
            {K::ThreeStarKill, 1, W::NoneIn, S::Three, "三星杀胆", three, "3", "3", "中三"},
            {K::FourStarKill, 1, W::NoneIn, S::Four, "四星杀胆", four, "3", "3", "后四"},
            {K::FiveStarKill, 1, W::NoneIn, S::Five, "五星杀胆", five, "3", "3", "五星"},
            {K::AnyPosition, 2, W::AllIn, S::Ticked, "任选计划", {}, "3", "5", "00101"},
            {K::OddEven, 2, W::OddEven, S::Ticked, "单双计划", {}, "3", "5", "01000"},
            {K::BigSmall, 2, W::BigSmall, S::Ticked, "大小计划", {}, "4", "5", "00010"},
            {K::LastThreeSum, 2, W::LastThreeSum, S::Ticked, "后三和尾", {}, "3", "7", "00111"},
        };
        std::array<PlanKindInfo, PlanKindCount> out;
        for (std::size_t i = 0; i < PlanKindCount; ++i) {
            const Row &r = rows[i];
            std::string name = gbk(r.name);
            // favouriteKey is the converted "收" followed by the converted name. codeCountAlwaysOne
            // is set only on the 五星毒胆 row.
            out[i] = PlanKindInfo {r.kind, r.tab, r.rule, r.stem, name, gbk("收") + name, toGbk(r.choices),
                r.kind == K::FivePoison, r.periods, r.codes, gbk(r.position)};
        }
        return out;
    }();
    return kinds;
}

} // namespace

// There is no bounds check. The cast is a valid index for every enumerator because the enum and
// the table both hold PlanKindCount entries in the same order.
const PlanKindInfo &kindInfo(PlanKind kind)
{
    return table()[static_cast<std::size_t>(kind)];
}

const std::array<PlanKind, PlanKindCount> &allKinds()
{
    static const std::array<PlanKind, PlanKindCount> kinds = [] {
        std::array<PlanKind, PlanKindCount> out;
        for (std::size_t i = 0; i < PlanKindCount; ++i)
            out[i] = static_cast<PlanKind>(i);
        return out;
    }();
    return kinds;
}

// Scans in row order, so the kinds come out in radio button order: tab 0 gives six kinds, tab 1
// five and tab 2 four.
std::vector<PlanKind> kindsOfTab(int tab)
{
    std::vector<PlanKind> out;
    for (const auto &k : table())
        if (k.tab == tab)
            out.push_back(k.kind);
    return out;
}

// Compares bytes, so a UTF-8 name never matches a GBK table name.
std::optional<PlanKind> kindByName(std::string_view gbkName)
{
    for (const auto &k : table())
        if (k.name == gbkName)
            return k.kind;
    return std::nullopt;
}

bool isSpecialRule(WalkRule rule)
{
    return rule == WalkRule::OddEven || rule == WalkRule::BigSmall || rule == WalkRule::LastThreeSum;
}

// Each stem checks its choice texts in turn, and any text matching none of them takes the stem's
// final return. For TwoStar, "前二" and an unknown text both give 万千. Five tests every position
// whatever the text, and Ticked falls out of the switch to no position.
Positions testedPositions(PlanKind kind, std::string_view choice)
{
    static const std::string ge = gbk("个位"), shi = gbk("十位"), bai = gbk("百位"), qian = gbk("千位"),
                             hou2 = gbk("后二"), baiShi = gbk("百十位"), qianBai = gbk("千百位"), hou3 = gbk("后三"),
                             zhong3 = gbk("中三"), hou4 = gbk("后四");
    //                 万     千     百     十     个
    switch (kindInfo(kind).stem) {
    case PositionStem::One:
        if (choice == ge)
            return {false, false, false, false, true};
        if (choice == shi)
            return {false, false, false, true, false};
        if (choice == bai)
            return {false, false, true, false, false};
        if (choice == qian)
            return {false, true, false, false, false};
        return {true, false, false, false, false};
    case PositionStem::Two:
        if (choice == hou2)
            return {false, false, false, true, true};
        if (choice == baiShi)
            return {false, false, true, true, false};
        if (choice == qianBai)
            return {false, true, true, false, false};
        return {true, true, false, false, false};
    case PositionStem::Three:
        if (choice == hou3)
            return {false, false, true, true, true};
        if (choice == zhong3)
            return {false, true, true, true, false};
        return {true, true, true, false, false};
    case PositionStem::Four:
        if (choice == hou4)
            return {false, true, true, true, true};
        return {true, true, true, true, false};
    case PositionStem::Five:
        return {true, true, true, true, true};
    case PositionStem::Ticked:
        break;
    }
    return {false, false, false, false, false};
}

const std::array<std::string, 5> &positionNames()
{
    static const std::array<std::string, 5> names = {gbk("万"), gbk("千"), gbk("百"), gbk("十"), gbk("个")};
    return names;
}

// Positions are read from 万 to 个, so {false, false, true, false, true} gives the GBK of "百个位".
std::optional<std::string> tickedLabel(const Positions &ticked)
{
    static const std::string wei = gbk("位");
    std::string label;
    for (std::size_t i = 0; i < 5; ++i)
        if (ticked[i])
            label += positionNames()[i];
    if (label.empty())
        return std::nullopt;
    return label + wei;
}

// On tab 2 an empty tick set returns nullopt before the kind is checked, so 后三和尾 still needs one
// box ticked. It then answers with its kind name instead of the box names.
std::optional<std::string> positionLabel(PlanKind kind, std::string_view choice, const Positions &ticked)
{
    const PlanKindInfo &info = kindInfo(kind);
    if (info.tab != 2)
        return std::string(choice);
    auto label = tickedLabel(ticked);
    if (!label)
        return std::nullopt;
    if (kind == PlanKind::LastThreeSum)
        return info.name;
    return label;
}

// The clamp keeps the int cast in range: "-3" gives 0 and "5000" gives 1000.
int effectiveCodeCount(PlanKind kind, std::string_view codeCount)
{
    if (kindInfo(kind).codeCountAlwaysOne)
        return 1;
    long long n = text::textToWhole(codeCount);
    return static_cast<int>(std::clamp<long long>(n, 0, 1000));
}

} // namespace ql::engine::plans
