#include "search/searchpanelrules.h"

#include "text/gbk.h"

#include <utility>

namespace ql::engine::search {

const std::vector<std::string> &searchKindEntries()
{
    static const std::vector<std::string> entries = [] {
        std::vector<std::string> out;
        for (plans::PlanKind kind : plans::allKinds()) {
            if (kind == plans::PlanKind::PositionKill || kind == plans::PlanKind::AnyPosition)
                out.push_back("--------");
            out.push_back(plans::kindInfo(kind).name);
        }
        return out;
    }();
    return entries;
}

plans::Positions searchPositionBoxes(std::string_view choice)
{
    //                                      万     千     百     十     个
    static const std::vector<std::pair<std::string, plans::Positions>> table = {
        {text::gbk("个位"), {false, false, false, false, true}},
        {text::gbk("十位"), {false, false, false, true, false}},
        {text::gbk("百位"), {false, false, true, false, false}},
        {text::gbk("千位"), {false, true, false, false, false}},
        {text::gbk("万位"), {true, false, false, false, false}},
        {text::gbk("后二"), {false, false, false, true, true}},
        {text::gbk("百十位"), {false, false, true, true, false}},
        {text::gbk("千百位"), {false, true, true, false, false}},
        {text::gbk("前二"), {true, true, false, false, false}},
        {text::gbk("后三"), {false, false, true, true, true}},
        {text::gbk("中三"), {false, true, true, true, false}},
        {text::gbk("前三"), {true, true, true, false, false}},
        {text::gbk("后四"), {false, true, true, true, true}},
        {text::gbk("前四"), {true, true, true, true, false}},
    };
    for (const auto &[text, boxes] : table)
        if (choice == text)
            return boxes;
    return {true, true, true, true, true};
}

std::string progressText(std::uint64_t rows, std::string_view wantedText)
{
    return std::to_string(rows) + "/" + std::string(wantedText);
}

} // namespace ql::engine::search
