/*
 * Saves, deletes and reads favourite formulas through the settings store, each identified by its
 * record number.
 */
#include "plans/favourites.h"

namespace ql::engine::plans {

Result<SaveFavouriteOutcome> saveFavourite(store::SettingsStore &store, PlanKind kind, std::string_view formula,
    std::string_view periods, std::string_view codeCount)
{
    const std::string &key = kindInfo(kind).favouriteKey;
    // Searching from the first record finds a duplicate under the kind's key wherever the cursor
    // was left.
    store.goFirst();
    if (store.findNext(store::SettingsStore::kindAndInfoAre(key, std::string(formula))))
        return SaveFavouriteOutcome {SaveFavouriteStatus::AlreadyKept, 0};
    if (auto added = store.append(key, formula, periods, codeCount); !added)
        return Error {added.error()};
    // The number returned is the store's bookmark straight after the append; the panel keeps it to
    // find this record later.
    return SaveFavouriteOutcome {SaveFavouriteStatus::Saved, store.bookmark()};
}

bool deleteChosenFavourite(store::SettingsStore &store, std::optional<std::int32_t> recordNumber)
{
    // Any failure of deleteFavourite reads as false, not only a record already gone.
    return recordNumber && store.deleteFavourite(*recordNumber).ok();
}

std::optional<FavouritePick> pickFavourite(store::SettingsStore &store, std::int32_t recordNumber)
{
    auto detail = store.readFavourite(recordNumber);
    if (!detail)
        return std::nullopt;
    return FavouritePick {detail->periods, detail->codeCount};
}

} // namespace ql::engine::plans
