/*
 * Turns the search panel's choices into plain values, with no widget involved. searchKindEntries
 * builds the kind list once. selectSearchKind moves the settings store's cursor to the chosen
 * kind's record and derives the shown position choice, the ticked boxes and the editor texts from
 * its Info values. It uses searchPositionBoxes and choiceShowing to keep a shown choice and the
 * boxes in agreement. searchRefusal decides from the draw table and the rule searchRuleFor gives
 * the kind name whether a search may start, and the remaining functions format the panel's texts
 * and package what a plan panel hands over.
 */
#include "search/searchpanelrules.h"

#include "plans/panelrules.h"
#include "plans/planmessages.h"
#include "search/searchvariant.h"
#include "store/storeformat.h"
#include "text/gbk.h"
#include "text/texts.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace ql::engine::search {
namespace {

// Counts characters rather than bytes by stepping over each lead byte's length: GBK "个位" is four
// bytes but two characters, so a five-character value is told apart from a choice name by
// character count.
std::size_t gbkCharacters(std::string_view s)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++n)
        i += static_cast<std::size_t>(text::gbkLeadLength(static_cast<unsigned char>(s[i])));
    return n;
}

// The boxes the choice at `index` checks; no choice checks all five, as its empty text does.
plans::Positions boxesOfChoice(const std::vector<std::string> &choices, int index)
{
    // A negative index means no choice is shown and maps to the empty text, which the table does
    // not name, so all five boxes come back; a non-negative index must lie inside `choices`.
    return searchPositionBoxes(index >= 0 ? std::string_view(choices[static_cast<std::size_t>(index)]) : "");
}

} // namespace

const std::vector<SearchKindEntry> &searchKindEntries()
{
    // Built on the first call and kept for the program's life; a separator entry with no kind goes
    // in front of PositionKill and of AnyPosition, so each of those starts a new group in the
    // list.
    static const std::vector<SearchKindEntry> entries = [] {
        std::vector<SearchKindEntry> out;
        for (plans::PlanKind kind : plans::allKinds()) {
            if (kind == plans::PlanKind::PositionKill || kind == plans::PlanKind::AnyPosition)
                out.push_back({"--------", std::nullopt});
            out.push_back({plans::kindInfo(kind).name, kind});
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
    // Exact byte comparison against the GBK names; a text the table lacks, such as the empty text,
    // falls through to all five boxes.
    for (const auto &[text, boxes] : table)
        if (choice == text)
            return boxes;
    return {true, true, true, true, true};
}

int choiceShowing(const std::vector<std::string> &choices, const plans::Positions &boxes)
{
    // The first choice whose boxes match wins, so two choices naming the same boxes always show
    // the earlier one.
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (searchPositionBoxes(choices[i]) == boxes)
            return static_cast<int>(i);
    return -1;
}

SearchKindState selectSearchKind(
    store::SettingsStore &store, std::optional<plans::PlanKind> kind, const plans::Positions &boxesBefore)
{
    // Starts from the caller's boxes and no choice; a separator keeps no choices, no boxes flag
    // and enabled boxes.
    SearchKindState st;
    st.boxes = boxesBefore;
    st.kind = kind;
    if (st.kind) {
        st.positionChoices = plans::kindInfo(*st.kind).positionChoices;
        st.boxesEnabled = *st.kind != plans::PlanKind::LastThreeSum;
        st.usesBoxes = plans::kindInfo(*st.kind).tab == 2;
    }
    // A separator finds no record of its own: the editors then take the store's first one.
    store.goFirst();
    // With no matching record, findNext leaves the cursor past the last record, and readField
    // below then gives an empty text.
    if (st.kind)
        store.findNext(store::SettingsStore::kindIs(plans::kindInfo(*st.kind).name));
    // Kinds without the boxes start on their first choice and its boxes before the record may
    // change them; with no choices the index is −1 and all five boxes are ticked.
    if (!st.usesBoxes) {
        st.positionIndex = st.positionChoices.empty() ? -1 : 0;
        st.boxes = boxesOfChoice(st.positionChoices, st.positionIndex);
    }

    const std::vector<std::string> parts = text::splitValues(store.readField(store::field::Info));
    // Only a record with at least ten values replaces the editors' texts and the position;
    // parts[3] is either a five-character mask or the name of a choice.
    if (parts.size() >= store::PlanSettings::ValueCount) {
        st.periods = parts[1];
        st.codeCount = parts[2];
        const std::string &position = parts[3];
        // A five-character text is read as a mask by maskToPositions; any other text is looked up
        // among the choices, and a name not among them shows no choice and ticks all five boxes.
        if (gbkCharacters(position) == 5) {
            st.boxes = plans::maskToPositions(position);
        } else {
            const auto found = std::find(st.positionChoices.begin(), st.positionChoices.end(), position);
            st.positionIndex
                = found == st.positionChoices.end() ? -1 : static_cast<int>(found - st.positionChoices.begin());
            st.boxes = boxesOfChoice(st.positionChoices, st.positionIndex);
        }
    }
    // A mask stored for a kind that offers choices must not leave a choice shown that the boxes
    // contradict.
    if (!st.usesBoxes && boxesOfChoice(st.positionChoices, st.positionIndex) != st.boxes)
        st.positionIndex = choiceShowing(st.positionChoices, st.boxes);
    return st;
}

std::optional<std::string> searchRefusal(const draws::DrawTable &table, const SearchSettings &settings)
{
    // The checks run in this order, so a missing start issue is reported even when no position is
    // ticked as well.
    if (table.drawCount() == 0 || table.indexOfIssue(settings.startIssue) < 0)
        return plans::messages::noStartIssue();
    const SearchRule rule = searchRuleFor(settings.kindName);
    // Poison and 后三和尾 ignore the positions, so for them having no ticked box is no reason to
    // refuse.
    const bool readsPositions = rule.variant != SearchVariant::Poison
        && !(rule.variant == SearchVariant::General && rule.values == GeneralValues::LastThreeSum);
    const bool noneTicked
        = std::none_of(settings.positions.begin(), settings.positions.end(), [](bool b) { return b; });
    if (readsPositions && noneTicked)
        return plans::messages::noPositionTicked();
    if (searchCannotMiss(settings))
        return plans::messages::cannotMiss();
    return std::nullopt;
}

std::string progressText(std::uint64_t rows, std::string_view wantedText)
{
    // E.g. 12 rows and the text "50" give "12/50"; the wanted text is used as typed, not parsed.
    return std::to_string(rows) + "/" + std::string(wantedText);
}

std::string chanceFiguresText(std::uint64_t tested, std::uint64_t listed, double expected)
{
    char e[48];
    // One decimal, e.g. 12.34 gives "12.3"; snprintf writes at most the buffer's size.
    std::snprintf(e, sizeof e, "%.1f", expected);
    return text::gbk("已测试 ") + std::to_string(tested) + text::gbk(" 个公式，列出 ") + std::to_string(listed)
        + text::gbk(" 个；若全凭运气，预计也会列出约 ") + e + text::gbk(" 个。");
}

SearchSeed searchSeed(plans::PlanKind kind, std::string startIssue, std::string periods, std::string codeCount,
    int positionIndex, const plans::Positions &boxes)
{
    SearchSeed seed;
    seed.kind = kind;
    seed.startIssue = std::move(startIssue);
    seed.periods = std::move(periods);
    seed.codeCount = std::move(codeCount);
    // Only tab 1 passes the position index and only tab 2 the boxes; any other tab leaves both
    // optionals empty, so the search keeps what the kind's record gives.
    switch (plans::kindInfo(kind).tab) {
    case 1:
        seed.positionIndex = positionIndex;
        break;
    case 2:
        seed.boxes = boxes;
        break;
    default:
        break;
    }
    return seed;
}

} // namespace ql::engine::search
