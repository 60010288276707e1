/*
 * Rules of a plan tab's panel. Settings are joined to and split from the store's info text, and
 * stored position texts pick a choice by prefix. Position boxes convert to and from a
 * five-character mask and follow per-kind click rules. loadKindSettings and saveKindSettings move
 * a kind's values between the store and the panel.
 */
#include "plans/panelrules.h"

#include "text/gbk.h"
#include "text/texts.h"

namespace ql::engine::plans {
namespace {

char foldAscii(char c)
{
    // Only ASCII A to Z are folded; bytes at or above 0x80 pass unchanged.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether `item` begins with `prefix`, character by character: double-byte GBK characters
// match exactly (their trail bytes are never folded as letters), ASCII letters without case.
// A lone lead byte at the end of the prefix is no character and matches nothing.
bool beginsWith(std::string_view item, std::string_view prefix)
{
    // This check keeps the indexing of item below within its size.
    if (prefix.size() > item.size())
        return false;
    for (std::size_t i = 0; i < prefix.size();) {
        const auto b = static_cast<unsigned char>(prefix[i]);
        if (b < 0x80) {
            if (foldAscii(prefix[i]) != foldAscii(item[i]))
                return false;
            ++i;
            continue;
        }
        // The lead byte gives the character's length, and the whole character is compared byte for
        // byte.
        const std::size_t len = static_cast<std::size_t>(text::gbkLeadLength(b));
        if (i + len > prefix.size() || prefix.substr(i, len) != item.substr(i, len))
            return false;
        i += len;
    }
    return true;
}

} // namespace

std::string joinSettings(const store::PlanSettings &settings)
{
    const auto v = settings.values();
    return text::joinValues(std::vector<std::string>(v.begin(), v.end()));
}

std::optional<store::PlanSettings> splitSettings(std::string_view info, std::string note)
{
    std::vector<std::string> parts = text::splitValues(info);
    // At least ten parts are needed before fromParts is called.
    if (parts.size() <= 9)
        return std::nullopt;
    return store::PlanSettings::fromParts(parts, std::move(note));
}

int selectByPrefix(const std::vector<std::string> &items, std::string_view prefix)
{
    // -1 means there is nothing to select. With items but no match, item 0 is chosen, and an empty
    // prefix matches item 0 anyway.
    if (items.empty())
        return -1;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (beginsWith(items[i], prefix))
            return static_cast<int>(i);
    return 0;
}

Positions maskToPositions(std::string_view mask)
{
    Positions p {};
    // Characters past the fifth are ignored, and a short mask leaves the missing positions
    // unticked: "101" gives ticked, unticked, ticked, unticked, unticked.
    for (std::size_t i = 0; i < 5; ++i)
        p[i] = i < mask.size() && mask[i] == '1';
    return p;
}

std::string positionsToMask(const Positions &positions)
{
    std::string mask(5, '0');
    for (std::size_t i = 0; i < 5; ++i)
        if (positions[i])
            mask[i] = '1';
    return mask;
}

Positions clickPositionBox(PlanKind kind, Positions boxes, std::size_t clicked, bool nowTicked)
{
    // A box number outside 0 to 4 leaves the boxes unchanged.
    if (clicked >= 5)
        return boxes;
    switch (kind) {
    case PlanKind::LastThreeSum:
        // LastThreeSum ignores the click and always returns its fixed mask.
        return LastThreeMask;
    case PlanKind::OddEven:
    case PlanKind::BigSmall:
        // OddEven and BigSmall allow at most one ticked box, so a click clears the others first.
        boxes = {};
        boxes[clicked] = nowTicked;
        return boxes;
    default:
        boxes[clicked] = nowTicked;
        return boxes;
    }
}

bool codeCountEditable(PlanKind kind)
{
    return !kindInfo(kind).codeCountAlwaysOne;
}

bool positionBoxesEnabled(PlanKind kind)
{
    return kindInfo(kind).tab == 2 && kind != PlanKind::LastThreeSum;
}

KindPanelState loadKindSettings(store::SettingsStore &store, PlanKind kind)
{
    const PlanKindInfo &info = kindInfo(kind);
    KindPanelState st;
    st.kind = kind;
    st.positionChoices = info.positionChoices;
    st.codeCountEditable = codeCountEditable(kind);
    st.boxesEnabled = positionBoxesEnabled(kind);
    // Favourites are listed whether or not the kind has stored settings.
    st.favourites = store.listFavourites(info.name);
    if (auto stored = store.readPlanSettings(info.name))
        st.settings = std::move(*stored);
    if (st.settings) {
        // Kinds whose code count is fixed at one override whatever the store held.
        if (info.codeCountAlwaysOne)
            st.settings->codeCount.assign(1, '1'); // not = "1": GCC 12 warns falsely (-Wrestrict)
        // Tab 2 stores a mask. Other tabs store the choice text, matched by prefix against
        // positionChoices.
        if (info.tab == 2)
            st.boxes = maskToPositions(st.settings->position);
        else
            st.positionIndex = selectByPrefix(st.positionChoices, st.settings->position);
    }
    // Applied after the stored settings, so LastThreeSum shows its fixed, locked mask even when it
    // has no record.
    if (kind == PlanKind::LastThreeSum) {
        st.boxes = LastThreeMask;
        st.boxesFixed = true;
    }
    return st;
}

Result<void> saveKindSettings(store::SettingsStore &store, PlanKind kind, const store::PlanSettings &panel)
{
    // The store's cursor must be on the kind's record before writing. When that record is not
    // found, its error is returned and nothing is written.
    if (auto found = store.goToKind(kindInfo(kind).name); !found)
        return found;
    return store.writePlanSettings(panel);
}

} // namespace ql::engine::plans
