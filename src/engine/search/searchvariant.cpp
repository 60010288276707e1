/*
 * Maps the kind name shown in the search panel's list to a search rule by comparing GBK texts. One
 * exact name picks Poison, any name holding the kill character picks Kill, three exact names pick
 * General value kinds, and every other name gets General digits.
 */
#include "search/searchvariant.h"

#include "text/gbk.h"

#include <string>

namespace ql::engine::search {
namespace {

// Character-wise, so a double-byte character's trail byte and the next one's lead byte never
// make a false match.
bool containsCharacter(std::string_view text, std::string_view character)
{
    for (std::size_t i = 0; i < text.size();) {
        // At the last byte the length is forced to 1, so a lead byte with nothing after it is
        // compared on its own.
        const std::size_t len = i + 1 < text.size()
            ? static_cast<std::size_t>(text::gbkLeadLength(static_cast<unsigned char>(text[i])))
            : 1;
        if (text.substr(i, len) == character)
            return true;
        i += len;
    }
    return false;
}

} // namespace

SearchRule searchRuleFor(std::string_view kindName)
{
    static const std::string poison = text::gbk("五星毒胆"), kill = text::gbk("杀"), oddEven = text::gbk("单双计划"),
                             bigSmall = text::gbk("大小计划"), lastThree = text::gbk("后三和尾");
    if (kindName == poison)
        return {SearchVariant::Poison, GeneralValues::Digits};
    if (containsCharacter(kindName, kill))
        return {SearchVariant::Kill, GeneralValues::Digits};
    if (kindName == oddEven)
        return {SearchVariant::General, GeneralValues::OddEven};
    if (kindName == bigSmall)
        return {SearchVariant::General, GeneralValues::BigSmall};
    if (kindName == lastThree)
        return {SearchVariant::General, GeneralValues::LastThreeSum};
    return {SearchVariant::General, GeneralValues::Digits};
}

} // namespace ql::engine::search
