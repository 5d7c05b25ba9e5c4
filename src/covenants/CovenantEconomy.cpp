// Covenant -- the crystal economy: income, the pay step that sells guards and cancels routes when the crystals run out, influence and the trade value of an item.
#include "covenants/Covenant.h"

#include "core/DebugSystem.h"
#include "core/LocSystem.h"
#include "core/MathUtil.h"
#include "core/StringUtil.h"
#include "covenants/CovenantHost.h"
#include "entities/Actor.h"
#include "entities/GameServices.h"
#include "entities/Inventory.h"
#include "entities/Item.h"
#include "entities/Sentient.h"
#include "rules/Formulas.h"
#include "rules/GameData.h"
#include "rules/RulesEnums.h"

#include <cmath>

namespace {

// Returns the loaded game data's tuning, or a default-constructed one when no game data is loaded;
// the default is static so the returned reference stays valid.
const GameSystemTuning& CovenantEconomyTuning()
{
    static const GameSystemTuning kDefaults;
    return gGameData ? gGameData->GetTuning() : kDefaults;
}

// What a seller gets for an item in the pay step: its value at the share for a price of 0.
int32_t CovenantEconomySalePrice(const ItemBase& item)
{
    // The item's value is floored and saturated into int32; passing 0 as the price to
    // GetSellPercent gives every sale in the pay step the same share, whatever the item is worth.
    return SaturatingInt(std::floor(item.GetValue(true) * GetSellPercent(CovenantEconomyTuning(), 0)));
}

constexpr int32_t kCovenantEconomyMessageKind = 3;
// Beyond the sales and cancellations a covenant can make, a round changes nothing.
constexpr int32_t kCovenantEconomyExtraRounds = 33;

} // namespace

// Scales the base income by the covenant's multiplier and floors it, so a negative income rounds
// away from zero: a base of -7 at 1.5 gives -10.5, which becomes -11.
int32_t Covenant::GetCrystalIncome() const
{
    return SaturatingInt(std::floor(static_cast<double>(CovenantBase::GetCrystalIncome()) *
                                           GetFloatStat(kCrystalIncomeMultiplier)));
}

bool Covenant::IsFirstPlayersCovenant() const
{
    const Entity* player = GetPlayer();
    return player && gCovenantHost && gCovenantHost->IsFirstPlayer(*player);
}

// Only the covenant of the first player sends messages; every other covenant's upkeep notices are
// dropped.
void Covenant::SendCovenantMessage(const std::string& text) const
{
    if (IsFirstPlayersCovenant() && gGameServices)
        gGameServices->SendMessage(text, kCovenantEconomyMessageKind);
}

// Picks the unfallen guard item of highest value, and the earliest slot on a tie because the test
// is strictly greater. Returns -1 when no slot holds a standing guard.
int32_t Covenant::PickGuardToSell() const
{
    int32_t best = -1;
    int32_t bestValue = 0;
    for (int32_t slot = 0; slot < kGuardSlots; ++slot) {
        const ItemBase* item = GetHouseItem(slot);
        if (!item || !item->GetGuardRecord() || item->IsGuardFallen())
            continue;
        int32_t value = item->GetValue(true);
        if (best == -1 || value > bestValue) {
            best = slot;
            bestValue = value;
        }
    }
    return best;
}

// Bags are searched in order from Bag1 to Bag4, and the first item with a guard record wins. Both
// out-params are left pointing at it; on failure they hold values past the last bag and slot.
bool Covenant::FindLeaderItemToSell(int32_t& bag, int32_t& slot) const
{
    const auto* leader = dynamic_cast<const Sentient*>(GetLeader());
    if (!leader || !leader->inventory)
        return false;
    for (bag = InventoryGroupIndex::Bag1; bag <= InventoryGroupIndex::Bag4; ++bag)
        for (slot = 0; slot < leader->inventory->GetSlotCount(bag); ++slot)
            if (const ItemBase* item = leader->inventory->GetItem(bag, slot); item && item->GetGuardRecord())
                return true;
    return false;
}

// Picks the route with the highest income, and the lowest index on a tie. The first route found is
// always taken even if its income is negative; returns -1 when there are no routes.
int32_t Covenant::PickTradeRouteToCancel() const
{
    int32_t base = GetBaseIncome();
    int32_t best = -1;
    int32_t bestIncome = 0;
    for (int32_t other = 0; other < kMaxCovenants; ++other) {
        int32_t kind = GetTradeRouteKind(other);
        if (kind == TradeRouteType::None)
            continue;
        int32_t income = GetTradeRouteIncome(base, other, kind, GetRelationTimeStamp(other));
        if (best == -1 || income > bestIncome) {
            best = other;
            bestIncome = income;
        }
    }
    return best;
}

bool Covenant::SellGuard(int32_t& crystals)
{
    int32_t slot = PickGuardToSell();
    Entity* guard = GetGuard(slot);
    if (!guard)
        return false;
    std::string name = guard->GetEntry() ? std::string(guard->GetEntry()->GetName()) : std::string();
    SendCovenantMessage(MakeLocToken("RanOutOfCrystalsHadToSellXGuard", "%s", name.c_str()));
    // The price is read from the house item before RemoveGuard and DeleteAt run, because after
    // them the slot no longer holds the item.
    crystals = SaturatingInt(static_cast<double>(crystals) + CovenantEconomySalePrice(*GetHouseItem(slot)));
    RemoveGuard(slot);
    inventory->DeleteAt(InventoryGroupIndex::House, slot);
    RecomputeBonuses();
    return true;
}

bool Covenant::SellLeaderItem(int32_t& crystals)
{
    int32_t bag = -1;
    int32_t slot = -1;
    if (!FindLeaderItemToSell(bag, slot))
        return false;
    auto* leader = dynamic_cast<Sentient*>(GetLeader());
    SendCovenantMessage("$$RanOutOfCrystalsHadToSellGuardFromIinv$$");
    // As with guards, the price is taken before the item is deleted.
    crystals = SaturatingInt(static_cast<double>(crystals) +
                                    CovenantEconomySalePrice(*leader->inventory->GetItem(bag, slot)));
    leader->inventory->DeleteAt(bag, slot);
    RecomputeBonuses();
    return true;
}

bool Covenant::CancelRouteForUpkeep()
{
    int32_t other = PickTradeRouteToCancel();
    if (other == -1)
        return false;
    SendCovenantMessage(MakeLocToken("RanOutOfCrystalsHadToCancelTradeRoute", "%s",
                                     gCovenantHost ? gCovenantHost->GetCovenantText(other).c_str() : ""));
    Covenant* partner = gCovenantHost ? gCovenantHost->GetCovenant(other) : nullptr;
    if (partner)
        gCovenantHost->SetTradeRoute(this, partner, TradeRouteType::None, false);
    // The game ends routes only between two living covenants; one it left stands no more.
    if (GetTradeRouteKind(other) != TradeRouteType::None)
        SetTradeRouteKind(other, TradeRouteType::None);
    return true;
}

void Covenant::PayUpkeep()
{
    int32_t crystals = statistics.Get(CovenantStat::Money);
    // The loop is bounded by every guard, every leader bag slot and the extra rounds, so it always
    // stops, even if a sale or cancellation leaves income unchanged.
    int32_t rounds = kGuardSlots + kCovenantEconomyExtraRounds;
    if (const auto* leader = dynamic_cast<const Sentient*>(GetLeader()); leader && leader->inventory)
        for (int32_t bag = InventoryGroupIndex::Bag1; bag <= InventoryGroupIndex::Bag4; ++bag)
            rounds += leader->inventory->GetSlotCount(bag);
    for (int32_t round = 0;; ++round) {
        // Income is read again each round, since each sale or cancellation calls RecomputeBonuses
        // and can change it.
        int32_t income = GetCrystalIncome();
        // Negating in int64 avoids overflow when income is INT32_MIN.
        if (income >= 0 || -static_cast<int64_t>(income) <= crystals) {
            // The warning fires when the crystals cover three steps or fewer. For example, income
            // -100 with 250 crystals gives 300 >= 250, so the covenant is warned and left with
            // 150.
            if (income < 0 && 3 * -static_cast<int64_t>(income) >= crystals)
                SendCovenantMessage("$$RunningLowOnCrystals$$");
            crystals = SaturatingInt(static_cast<double>(crystals) + income);
            break;
        }
        if (round >= rounds) {
            DebugSystem::Print(kPrintWarning, "Covenant %d: the pay step stopped after %d rounds\n", index, rounds);
            crystals = SaturatingInt(static_cast<double>(crystals) + income);
            break;
        }
        if (SellGuard(crystals) || SellLeaderItem(crystals) || CancelRouteForUpkeep())
            continue;
        crystals = SaturatingInt(static_cast<double>(crystals) + income);
        break;
    }
    statistics.Set(CovenantStat::Money, crystals);
}

// ---- Influence ----------------------------------------------------------------------------------

void Covenant::AddInfluence(int32_t counter, int32_t amount)
{
    // Counters 0 to 3 map to the consecutive stats from InfluenceAdventure. The cap applies to the
    // sum of all four: with a cap of 1000, a total of 900 and a gain of 300, only 100 is added.
    if (counter < 0 || counter > 3)
        return;
    int32_t stat = CovenantStat::InfluenceAdventure + counter;
    int64_t cap = CovenantEconomyTuning().maxInfluence;
    int64_t total = 0;
    for (int32_t i = CovenantStat::InfluenceAdventure; i <= CovenantStat::InfluenceTransferred; ++i)
        total += statistics.Get(i);
    int64_t add = amount;
    // A loss is taken as it comes, whatever the total.
    if (add > 0 && total + add > cap)
        add -= total + add - cap;
    int64_t value = std::min<int64_t>(static_cast<int64_t>(statistics.Get(stat)) + add, cap);
    statistics.Set(stat, static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)));
}

void Covenant::GainInfluenceFromXp(int32_t level, int32_t kind, int32_t xp)
{
    const GameSystemTuning& tuning = CovenantEconomyTuning();
    // With a per-level factor of 1.1, level 3 and 10 xp, this is 100·1.21·10 = 1210; a multiplier
    // of 0.5 then gives 605. An unknown kind keeps the multiplier at 0 and adds nothing.
    double a = 100.0 * std::pow(static_cast<double>(tuning.hardGoalEachLevel), level - 1) * xp;
    float multiplier = 0.0f;
    switch (kind) {
    case 0: multiplier = tuning.influenceMultCombatXp; break;
    case 1: multiplier = tuning.influenceMultSecretXp; break;
    case 2: multiplier = tuning.influenceMultQuestXp; break;
    case 3: multiplier = tuning.influenceMultExplorationXp; break;
    default: break;
    }
    int32_t value = SaturatingInt(std::floor(a * multiplier));
    int32_t amount = SaturatingInt(std::floor(value * static_cast<double>(GetFloatStat(kInfluenceExperienceMultiplier))));
    // Combat xp goes to counter 0; every other kind goes to counter 2.
    AddInfluence(kind == 0 ? 0 : 2, amount);
}

// Stores the level and kind that the next OnMemberGainedExperience will use, so it must be called
// first. The float argument is ignored.
void Covenant::RecordMemberExperience(int32_t sourceLevel, int32_t kind, float)
{
    experienceLevel = sourceLevel;
    experienceKind = kind;
}

void Covenant::OnMemberGainedExperience(Sentient& member, int32_t amount)
{
    if (amount <= 0)
        return;
    GainInfluenceFromXp(experienceLevel, experienceKind, amount);
    OnSharedAdventureXp(member, amount);
}

int32_t Covenant::GainInfluenceForDestroying(const Covenant& victim, float factor)
{
    // InfluenceTransferred is left out of the sum.
    double sum = static_cast<double>(victim.statistics.Get(CovenantStat::InfluenceAdventure)) +
                 victim.statistics.Get(CovenantStat::InfluenceCompetition) +
                 victim.statistics.Get(CovenantStat::InfluenceWorld);
    // The result is rounded up and credited to counter 1. For example, a sum of 200, a factor of
    // 0.5 and a multiplier of 1.0 gives 100.
    int32_t amount = SaturatingInt(
        std::ceil(sum * factor * CovenantEconomyTuning().influenceMultDestroyedCovenant));
    AddInfluence(1, amount);
    return amount;
}

float Covenant::GetItemTradeValue(const ItemBase& item, bool) const
{
    int32_t value = item.GetValue(true);
    // Unlike the pay-step sale, the item's own value is passed as the price, so the share can vary
    // with worth.
    return static_cast<float>(value) * GetSellPercent(CovenantEconomyTuning(), value);
}
