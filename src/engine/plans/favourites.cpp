#include "plans/favourites.h"

namespace ql::engine::plans {

SaveFavouriteOutcome saveFavourite(store::SettingsStore &store, PlanKind kind, std::string_view formula,
    std::string_view periods, std::string_view codeCount)
{
    const std::string &key = kindInfo(kind).favouriteKey;
    SaveFavouriteOutcome out;
    store.goFirst();
    if (store.findNext(store::SettingsStore::kindAndInfoAre(key, std::string(formula)))) {
        out.status = SaveFavouriteStatus::AlreadyKept;
        return out;
    }
    if (!store.append(key, formula, periods, codeCount)) {
        out.error = store.lastError();
        return out;
    }
    out.status = SaveFavouriteStatus::Saved;
    out.recordNumber = store.bookmark();
    return out;
}

bool deleteChosenFavourite(store::SettingsStore &store, std::optional<std::int32_t> recordNumber)
{
    return recordNumber && store.deleteFavourite(*recordNumber);
}

std::optional<FavouritePick> pickFavourite(store::SettingsStore &store, std::int32_t recordNumber)
{
    auto detail = store.readFavourite(recordNumber);
    if (!detail)
        return std::nullopt;
    return FavouritePick {detail->periods, detail->codeCount};
}

} // namespace ql::engine::plans
