// ItemGeneration -- the spawn system's items: a rarity, a level spread around a base level, a base item by weight and up to four affixes.
#include "server/spawn/SpawnSystem.h"

#include "core/DatabaseEntry.h"
#include "core/RandomSystem.h"
#include "entities/Item.h"
#include "rules/GameData.h"
#include "rules/items/ItemDefinition.h"
#include "rules/items/MagicModifier.h"

#include <algorithm>
#include <cmath>

namespace {

// A whole percent from 0 to 99. The min keeps a draw that reaches the full scale of 100 inside
// that range, so comparing the roll with 50 splits the rolls in half.
int32_t ItemGenPercentRoll()
{
    return std::min(static_cast<int32_t>(DrawRandomScaled(RandomStream::GameData, 100.0f)), 99);
}

// The affixes wanted for each rarity run from one for Common up to four for VeryRare. Every other
// rarity, Normal included, asks for none.
int32_t ItemGenModifierCount(int32_t rarity)
{
    switch (rarity) {
    case ItemRarity::Common: return 1;
    case ItemRarity::Uncommon: return 2;
    case ItemRarity::Rare: return 3;
    case ItemRarity::VeryRare: return 4;
    default: return 0;
    }
}

// The entry is set only when it differs from the one the new item starts with. The definition is
// resolved afterwards, from that entry.
std::unique_ptr<Item> ItemGenMake(const DatabaseEntry* entry)
{
    auto item = std::make_unique<Item>();
    if (item->GetEntry() != entry)
        item->SetEntry(entry);
    item->ResolveDefinition();
    return item;
}

} // namespace

// Index 0 stays zero, and each higher rarity gets its table chance in percent. The boost is 1 plus
// the bonus as a fraction: a bonus of 50 gives 1.5, and a bonus of 0 or below leaves every chance
// as read. Example: with chances 60 then 10 and a boost of 1.5, the first becomes 90, which passes
// the cap of 75. So the first is set to 75, and 90/75 = 1.2 carries on, making the second 12.
std::array<float, ItemRarity::kCount> SpawnSystem::BoostedRarityChances(int32_t magicBonus) const
{
    std::array<float, ItemRarity::kCount> chances{};
    float boost = static_cast<float>(magicBonus) * 0.01f + 1.0f;
    for (int32_t i = 1; i < ItemRarity::kCount; ++i) {
        float chance = static_cast<float>(GetItemRarityChance(i));
        if (boost > 1.0f) {
            // A boost fills a rarity up to its cap and carries what is left to the next one.
            float cap = std::max(75.0f, chance);
            float boosted = chance * boost;
            if (boosted > cap) {
                boost = boosted / cap;
                chance = cap;
            } else {
                // Once a rarity takes the whole boost, every later rarity keeps its plain chance.
                boost = 1.0f;
                chance = boosted;
            }
        }
        chances[static_cast<size_t>(i)] = chance;
    }
    return chances;
}

// Rarities are climbed one step at a time from the clamped minimum. Each step needs a fresh draw
// under that rarity's chance, and the first miss stops the climb. With chances 75 and 12 above the
// start, two steps come 0.75 × 0.12 = 9% of the time. An Artifact minimum is returned as it is,
// with no draw.
int32_t SpawnSystem::PickItemRarity(int32_t minRarity, int32_t magicBonus) const
{
    int32_t rarity = std::clamp(minRarity, 0, ItemRarity::kCount - 1);
    if (rarity == ItemRarity::Artifact)
        return rarity;
    std::array<float, ItemRarity::kCount> chances = BoostedRarityChances(magicBonus);
    for (int32_t next = rarity + 1; next < ItemRarity::kCount; ++next) {
        if (!(DrawRandomScaled(RandomStream::GameData, 100.0f) < chances[static_cast<size_t>(next)]))
            break;
        rarity = next;
    }
    return rarity;
}

// With aboveChance percent the level lies in base+1 to base+maxAbove. aboveChance is compared with
// a 0–99 roll, so 5 means 5 in 100. Otherwise the level lies in base−spread to base, with the
// spread growing with the base's share of maxNormalItemLevel. The result is then drawn evenly over
// the range.
int32_t SpawnSystem::RollItemLevel(int32_t baseLevel, int32_t minSpread, int32_t maxSpread, int32_t rarity,
                                   float aboveChance, int32_t maxAbove) const
{
    constexpr int32_t kTop = 100;
    int32_t low = baseLevel;
    int32_t high = baseLevel;
    if (aboveChance > static_cast<float>(ItemGenPercentRoll())) {
        low = baseLevel + 1;
        high = baseLevel + maxAbove;
    } else {
        float share = static_cast<float>(baseLevel) / static_cast<float>(maxNormalItemLevel) *
                      static_cast<float>(maxSpread - minSpread);
        // The rarity is clamped so that any value indexes levelSpreadMult.
        float mult = levelSpreadMult[static_cast<size_t>(std::clamp(rarity, 0, ItemRarity::kCount - 1))];
        // Example: base 30 of a maximum of 60, spreads 2 and 8, minLevelSpread 2 and multiplier
        // 1.5. The share is 0.5 × 6 = 3, and (3 + 2) × 1.5 = 7.5, floored to 7, so the range is 23
        // to 30.
        float spread = (std::floor(share + 0.5f) + static_cast<float>(minLevelSpread)) * mult;
        low = baseLevel - static_cast<int32_t>(std::floor(spread));
    }
    // Both bounds are kept within 1 to 100, and a high below low is raised to it. So base 0 gives
    // exactly 1, and a maxAbove of 0 gives base+1.
    low = std::clamp(low, 1, kTop);
    if (high < low)
        high = low;
    else if (high > kTop)
        high = kTop;
    int32_t count = high - low + 1;
    // The min guards against a draw equal to count, keeping k within 0 to count−1.
    int32_t k =
        std::min(static_cast<int32_t>(DrawRandomScaled(RandomStream::GameData, static_cast<float>(count))), count - 1);
    return low + k;
}

// Drop levels use the Normal rarity's spread multiplier together with the system's drop spreads
// and above-base settings.
int32_t SpawnSystem::RollDropLevel(int32_t baseLevel) const
{
    return RollItemLevel(baseLevel, minItemDropLevelSpread, maxItemDropLevelSpread, ItemRarity::Normal,
                         itemDropAboveBaseLevel, maxItemDropLevelAboveBase);
}

// Returns null when the table has no entry for the level or the entry has no definition.
std::unique_ptr<Item> SpawnSystem::CreateItemFromTable(int32_t table, int32_t level) const
{
    const SpawnEntry* entry = PickWeightedByLevel(table, level);
    if (!entry || !entry->definition)
        return nullptr;
    return ItemGenMake(entry->definition);
}

// The modifier level is rolled with the modifier spreads around the given level. An item holding
// only prefixes draws a suffix, and one holding only suffixes draws a prefix. Equal counts (none
// at all or no item included) and any mix of both go to an even roll.
const DatabaseEntry* SpawnSystem::PickModifier(const Item* item, int32_t level) const
{
    int32_t modifierLevel = RollItemLevel(level, minModifierLevelSpread, maxModifierLevelSpread, ItemRarity::Normal,
                                          itemDropAboveBaseLevel, maxItemDropLevelAboveBase);
    int32_t prefixes = item ? item->CountPrefixes() : 0;
    int32_t suffixes = item ? item->CountSuffixes() : 0;
    int32_t table = Prefixes;
    if (prefixes > 0 && suffixes == 0)
        table = Suffixes;
    else if (prefixes == suffixes || (prefixes > 0 && suffixes > 0))
        table = ItemGenPercentRoll() < 50 ? Suffixes : Prefixes;
    const SpawnEntry* entry = PickWeightedByLevel(table, modifierLevel);
    return entry ? entry->definition : nullptr;
}

// Nothing is added without a definition or game data. A definition that allows no modifiers, or a
// count of 0, ends with none added. Each affix gets its own strength roll, and a refusal from
// AddAffix also costs an attempt.
void SpawnSystem::AddModifiers(Item& item, int32_t count, int32_t baseLevel) const
{
    const ItemDefinition* definition = item.GetDefinition();
    if (!definition || !gGameData)
        return;
    int32_t added = 0;
    // A modifier the item cannot take costs an attempt: at most 4n in all.
    for (int32_t attempt = 0; attempt < 4 * count && added < count; ++attempt) {
        const DatabaseEntry* entry = PickModifier(&item, baseLevel);
        const MagicModifier* modifier = entry ? gGameData->GetItemRecords().FindMagicModifier(entry) : nullptr;
        if (!modifier || !definition->modifiersAllowed || !item.MeetsMagicRequirement(modifier->GetMagicRequirement()))
            continue;
        if (item.AddAffix(modifier, MagicModifier::RollStrength()))
            ++added;
    }
}

// Rarity is picked first because the level roll uses its spread multiplier. A negative spread,
// chance or maximum in the request takes the system's drop setting instead.
std::unique_ptr<Item> SpawnSystem::GenerateItem(const ItemRequest& request) const
{
    int32_t rarity = PickItemRarity(request.minRarity, request.magicBonus);
    int32_t minSpread = request.minSpread < 0 ? minItemDropLevelSpread : request.minSpread;
    int32_t maxSpread = request.maxSpread < 0 ? maxItemDropLevelSpread : request.maxSpread;
    float aboveChance = request.aboveChance < 0.0f ? itemDropAboveBaseLevel : request.aboveChance;
    int32_t maxAbove = request.maxAbove < 0 ? maxItemDropLevelAboveBase : request.maxAbove;
    int32_t level = RollItemLevel(request.baseLevel, minSpread, maxSpread, rarity, aboveChance, maxAbove);

    std::unique_ptr<Item> item;
    if (request.definition) {
        item = ItemGenMake(request.definition);
        // Any rarity ranked above VeryRare drops to it. So a requested base never comes from the
        // unique, set or artifact tables, and it can still take up to four affixes.
        rarity = std::min<int32_t>(rarity, ItemRarity::VeryRare);
    } else if (rarity == ItemRarity::Unique) {
        item = CreateItemFromTable(UniqueItems, level);
    } else if (rarity == ItemRarity::Artifact) {
        item = CreateItemFromTable(Artifacts, level);
    } else if (rarity == ItemRarity::Set) {
        item = CreateItemFromTable(SetItems, level);
    } else {
        item = CreateItemFromTable(NormalItems, level);
        // A magic roll wants a base that takes affixes: one more pick, taken as it comes.
        if (item && rarity > ItemRarity::Normal && item->GetDefinition() && !item->GetDefinition()->modifiersAllowed)
            item = CreateItemFromTable(NormalItems, level);
    }
    if (!item || !item->GetDefinition())
        return nullptr;
    // Decided before affixes are added. A base whose own quality is Set or higher, or a roll
    // ranked above VeryRare, keeps its quality untouched.
    bool stamped = item->GetDefinition()->quality < ItemRarity::Set && rarity <= ItemRarity::VeryRare;

    // An always-magic base rolled at VeryRare or lower asks for at least one affix, even at Normal
    // rarity. If none sticks, null is returned.
    bool alwaysMagic = item->GetDefinition()->alwaysMagic && rarity <= ItemRarity::VeryRare;
    int32_t count = ItemGenModifierCount(rarity);
    if (alwaysMagic)
        count = std::max(count, 1);
    // Affixes roll their levels from the request's base level, not from the level rolled for the
    // item.
    AddModifiers(*item, count, request.baseLevel);
    if (alwaysMagic && item->GetAffixes().empty())
        return nullptr;
    // The quality is the affixes the item got, one rarity step each: a base that took fewer than
    // its roll asked (a loaf takes none) kept the roll's quality, and its price factor, for nothing.
    // The quality also sets the stat multiplier, so an item that took no affix is plain in its figures too.
    if (stamped)
        item->SetQuality(std::min<int32_t>(static_cast<int32_t>(item->GetAffixes().size()), ItemRarity::VeryRare));
    // Computed once the affixes and the stamped quality are both in place.
    item->ComputeStats();
    // A relic's level is its strength; the cached prices go with the old one.
    if (item->GetItemType() == ItemType::Relic && item->GetLevel() != level) {
        item->SetLevel(level);
        item->InvalidatePrices();
    }
    return item;
}

// Among NormalItems entries at or below the level whose definition is the base or derives from it,
// the one with the highest minimum level wins. The earliest wins a tie. The item gets no rarity
// roll and no affixes. Returns null without a base or a match.
std::unique_ptr<Item> SpawnSystem::CreateRandomItem(int32_t level, const DatabaseEntry* base) const
{
    if (!base)
        return nullptr;
    const SpawnEntry* best = nullptr;
    for (const SpawnEntry& entry : tables[NormalItems].GetEntries()) {
        if (!entry.definition || entry.minLevel > level)
            continue;
        if (entry.definition != base && !entry.definition->IsDerivedFrom(base))
            continue;
        if (!best || entry.minLevel > best->minLevel)
            best = &entry;
    }
    if (!best)
        return nullptr;
    auto item = ItemGenMake(best->definition);
    item->ComputeStats();
    return item;
}
