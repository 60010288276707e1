#pragma once
// Favourite formulas of a plan kind: records of the settings store under the key "收" + kind,
// holding the formula, the periods and the code count they were kept with. The panel's
// formula list carries each favourite's record number; these operations take it back.

#include "plans/plankind.h"
#include "result.h"
#include "store/settingsstore.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ql::engine::plans {

enum class SaveFavouriteStatus {
    Saved, // "公式已收藏完成。"; add the formula to the list with recordNumber
    AlreadyKept, // "当前公式已收藏过。"; nothing added
};

struct SaveFavouriteOutcome {
    SaveFavouriteStatus status = SaveFavouriteStatus::Saved;
    std::int32_t recordNumber = 0;
};

// Keeps `formula` (exactly as the combo box shows it, an empty text included) with the
// periods and code count editor texts, unless the kind already keeps that same formula.
// An error when the store refuses (its message is what the user sees); nothing is added then.
Result<SaveFavouriteOutcome> saveFavourite(store::SettingsStore &store, PlanKind kind, std::string_view formula,
    std::string_view periods, std::string_view codeCount);

// Deletes the favourite of the chosen list entry; true when its record was there (then the
// entry leaves the list). No entry chosen (nullopt) or a record already gone: false.
bool deleteChosenFavourite(store::SettingsStore &store, std::optional<std::int32_t> recordNumber);

struct FavouritePick {
    std::string periods; // for the periods editor
    std::string codeCount; // for the code count editor
};

// The periods and code count of the chosen favourite; nullopt when its record is gone.
std::optional<FavouritePick> pickFavourite(store::SettingsStore &store, std::int32_t recordNumber);

} // namespace ql::engine::plans
