/*
 * Tests saving, picking and deleting favourite formulas in a fresh default store, where the
 * position kind starts with two favourites, records 20 and 21. saveFavourite reports whether a
 * formula was newly saved or already kept for that kind. pickFavourite and deleteChosenFavourite
 * work on record numbers.
 */
#include "planfixture.h"

#include "plans/favourites.h"
#include "plans/panelrules.h"

using namespace ql::engine::plans;
using plantest::g;
using plantest::u;

class Favourites : public plantest::DefaultStore { };

TEST_F(Favourites, DuplicateIsPerKindAndFormula)
{
    // BC-26EE is already a favourite of the position kind, so nothing new is written, even with
    // other periods and code count.
    auto o = saveFavourite(store, PlanKind::Position, "BC-26EE", "3", "5");
    ASSERT_TRUE(o) << o.error();
    EXPECT_EQ(o->status, SaveFavouriteStatus::AlreadyKept);
    EXPECT_EQ(store.listFavourites(g("定位计划")).size(), 2u);

    // The same formula under another kind counts as new and is saved as record 28.
    o = saveFavourite(store, PlanKind::PositionKill, "BC-26EE", "4", "6");
    ASSERT_TRUE(o) << o.error();
    ASSERT_EQ(o->status, SaveFavouriteStatus::Saved);
    EXPECT_EQ(o->recordNumber, 28);
    auto pick = pickFavourite(store, 28);
    ASSERT_TRUE(pick.has_value());
    EXPECT_EQ(pick->periods, "4");
    EXPECT_EQ(pick->codeCount, "6");
    // Duplicate detection ignores periods and code count.
    EXPECT_EQ(
        saveFavourite(store, PlanKind::PositionKill, "BC-26EE", "1", "1")->status, SaveFavouriteStatus::AlreadyKept);

    // The empty formula is kept like any other, once.
    EXPECT_EQ(saveFavourite(store, PlanKind::PositionKill, "", "3", "5")->status, SaveFavouriteStatus::Saved);
    EXPECT_EQ(saveFavourite(store, PlanKind::PositionKill, "", "3", "5")->status, SaveFavouriteStatus::AlreadyKept);
    // The kind now holds BC-26EE and the empty formula.
    EXPECT_EQ(loadKindSettings(store, PlanKind::PositionKill).favourites.size(), 2u);
}

TEST_F(Favourites, StoreRefusalCarriesItsMessage)
{
    // The store refuses a 600-character formula. The error is the store's own message, and the
    // list stays unchanged.
    const auto o = saveFavourite(store, PlanKind::Position, std::string(600, '1'), "3", "5");
    ASSERT_FALSE(o);
    EXPECT_NE(o.error().find("信息"), std::string::npos) << o.error();
    EXPECT_EQ(o.error(), store.lastError());
    EXPECT_EQ(store.listFavourites(g("定位计划")).size(), 2u);
}

TEST_F(Favourites, PickAndDelete)
{
    auto pick = pickFavourite(store, 20);
    ASSERT_TRUE(pick.has_value());
    EXPECT_EQ(pick->periods, "2");
    EXPECT_EQ(pick->codeCount, "5");

    EXPECT_TRUE(deleteChosenFavourite(store, 20));
    // Deleting the same number a second time fails, and deleting with no choice fails too.
    EXPECT_FALSE(deleteChosenFavourite(store, 20));
    EXPECT_FALSE(deleteChosenFavourite(store, std::nullopt));
    EXPECT_FALSE(pickFavourite(store, 20).has_value());
    const auto left = store.listFavourites(g("定位计划"));
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].formula, "BC-26EE");
    // Record 21 is still reachable after record 20 is gone.
    EXPECT_EQ(pickFavourite(store, 21)->periods, "3");

    // A favourite saved in this session is reached by its number like a loaded one.
    const auto saved = saveFavourite(store, PlanKind::ThreeStar, "A*B", "6", "3");
    ASSERT_TRUE(saved) << saved.error();
    ASSERT_EQ(saved->status, SaveFavouriteStatus::Saved);
    EXPECT_TRUE(deleteChosenFavourite(store, saved->recordNumber));
    EXPECT_TRUE(store.listFavourites(g("三星计划")).empty());
}
