// ItemFormulas -- the item arithmetic: equipment slots of item types, the equipping rule of a cell, identify costs, and ItemBase's numbers.
#include "rules/items/ItemFormulas.h"

#include "core/ColorCode.h"
#include "core/DatabaseEntry.h"
#include "core/LocSystem.h"
#include "rules/Formulas.h"
#include "rules/GameData.h"
#include "rules/items/InventoryBase.h"
#include "rules/items/ItemBase.h"
#include "rules/items/ItemRecords.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// This is the colour code that Colored wraps around a requirement line the viewer does not meet.
constexpr int32_t kRedColor = 1;

// A product this close to a whole number counts as that number, so float noise in the factors
// never rounds a price up by a coin.
constexpr double kWholeTolerance = 1e-4;

// Without game data the formulas still run, using a default-constructed ItemTuning that is built
// once, on the first call.
const ItemTuning& Tuning()
{
    static const ItemTuning kDefaults;
    return gGameData ? gGameData->GetItemRecords().GetTuning() : kDefaults;
}

// The negated comparison sends NaN, zero and negatives to 0. Values at or above the int32 maximum
// cap there, and everything else is truncated, so callers round first: 12.9 gives 12.
int32_t Saturate(double value)
{
    if (!(value > 0.0))
        return 0;
    return value >= std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                        : static_cast<int32_t>(value);
}

int32_t RoundScaled(int32_t value, float factor)
{
    // The product is taken in double, and lround rounds halves away from zero: 15 x 1.5 = 22.5
    // gives 23.
    return static_cast<int32_t>(std::lround(static_cast<double>(value) * factor));
}

std::string Colored(int32_t color, const std::string& text)
{
    // The code after the text switches back to normal colour, so the text that follows is not
    // tinted.
    return MakeColorCode(color) + text + MakeColorCode(kNormalTextColor);
}

const std::string& EnumName(const char* table, int32_t value)
{
    return EnumTable::Find(table)->GetName(value);
}

} // namespace

// Types Head through Ring return their own number as the EquipedLocation, so those types must be
// numbered like their locations. Jewelry and two-handed items map to the first matching slot, and
// types with no slot map to None.
int32_t BagForSlotType(int32_t itemType)
{
    if (itemType >= ItemType::Head && itemType <= ItemType::Ring)
        return itemType;
    switch (itemType) {
    case ItemType::Jewelry: return EquipedLocation::Jewelry1;
    case ItemType::HandPrimary: return EquipedLocation::HandPrimary;
    case ItemType::HandSecondary: return EquipedLocation::HandSecondary;
    case ItemType::HandBoth: return EquipedLocation::HandPrimary;
    case ItemType::Ranged: return EquipedLocation::Ranged;
    default: return EquipedLocation::None;
    }
}

bool ItemMatchesSlotType(const ItemBase& item, int32_t slotType)
{
    // A None slot accepts anything. Besides an exact slot-type match, a HandEither item is also
    // let into a HandSecondary slot.
    if (slotType == ItemSlotType::None || item.GetSlotType() == slotType)
        return true;
    return slotType == ItemSlotType::HandSecondary && item.GetItemType() == ItemType::HandEither;
}

bool CanEquipItemInSlot(const InventoryBase& inventory, const ItemBase* item, int32_t group, int32_t index,
                        int32_t slotType)
{
    // An empty hand (no item) may always go into a cell. Otherwise the slot type must match, and
    // CanPlace, with the occupant ignored, must not refuse.
    if (!item)
        return true;
    return ItemMatchesSlotType(*item, slotType) &&
           inventory.CanPlace(*item, group, index, kPlaceIgnoreOccupant) != kPlaceRefused;
}

int32_t GetTradeInPrice(const ItemBase& item)
{
    const ItemDefinition* definition = item.GetDefinition();
    // -1 marks no offer: no game data, no definition, or an unsellable or no-drop item.
    if (!gGameData || !definition || definition->unsellable || definition->noDrop)
        return -1;
    double fraction = LerpByLevel(gGameData->GetTuning(), item.GetLevel());
    // The stack's value is scaled by the level-lerped fraction and floored: value 200 at fraction
    // 0.35 gives 70. The double is clamped into int32 before the cast.
    double price = std::floor(static_cast<double>(item.GetValue(true)) * fraction);
    return static_cast<int32_t>(std::clamp(price, 0.0, static_cast<double>(std::numeric_limits<int32_t>::max())));
}

int32_t GetIdentifyAllCost(const InventoryBase& inventory, int32_t leftOut)
{
    double total = 0.0;
    for (int32_t bag = 0; bag < InventoryBase::kBagCount; ++bag) {
        const InventoryBag* contents = inventory.GetBag(bag);
        // Shared bags and the bag numbered leftOut are skipped. A leftOut that is no bag index
        // skips nothing.
        if (!contents || contents->IsShared() || bag == leftOut)
            continue;
        for (int32_t slot = 0; slot < contents->GetSlotCount(); ++slot) {
            if (const ItemBase* item = contents->GetItem(slot))
                total += item->GetIdentifyCost();
        }
    }
    // The sum is kept in double, and Saturate caps it at the int32 maximum instead of letting it
    // wrap.
    return Saturate(total);
}

// ---- ItemBase ----

void ItemBase::ComputeStats()
{
    // Every change that moves the value passes through here.
    InvalidatePrices();
    // Every computed figure is cleared before it is rebuilt, so calling this again never adds
    // values twice. Without a definition, all of them stay zero.
    stats.Clear();
    armor = defense = defenseBonus = 0;
    damage.fill({});
    if (!definition)
        return;
    // The quality indexes the tuning table unchecked; SetQuality keeps it within 0..7. The factor
    // scales only the definition's base armour, defense and damage: a base armour of 40 at 1.25
    // gives 50.
    float mult = Tuning().qualityStatMult[static_cast<size_t>(quality)];
    armor = RoundScaled(definition->armor, mult);
    defense = RoundScaled(definition->defense, mult);
    for (int32_t type = 0; type < DamageType::kCount; ++type)
        damage[type] = {RoundScaled(definition->damage[type].min, mult), RoundScaled(definition->damage[type].max, mult)};
    // Armour, defense and damage changes join the combat figures, which the wearer's stats
    // take from there; everything else is a plain stat.
    auto add = [this](int32_t stat, int32_t value) {
        // Armour, Defense, MinDamage and MaxDamage changes skip the quality factor. Defense goes
        // to defenseBonus, kept apart from base defense; the damage changes all go to Physical.
        switch (stat) {
        case CharacterStat::Armor: armor += value; break;
        case CharacterStat::Defense: defenseBonus += value; break;
        case CharacterStat::MinDamage: damage[DamageType::Physical].min += value; break;
        case CharacterStat::MaxDamage: damage[DamageType::Physical].max += value; break;
        default: stats.Add(stat, value); break;
        }
    };
    // A definition's stat changes are fixed: the first number of each.
    for (const StatRange& range : definition->stats)
        add(range.stat, range.min);
    // Each affix adds its ranges at its own rolled strength, after the definition's fixed first
    // numbers.
    for (const ItemAffix& affix : affixes) {
        for (const StatRange& range : affix.modifier->GetStatRanges())
            add(range.stat, MagicModifier::ValueAt(range, affix.strength));
    }
}

DamageRange ItemBase::GetDamage(int32_t damageType) const
{
    // A damage type outside 0..kCount-1 reads as {0, 0} rather than indexing past the array.
    return damageType >= 0 && damageType < DamageType::kCount ? damage[damageType] : DamageRange{};
}

bool ItemBase::CanStackWith(const ItemBase& other) const
{
    // A definition is required, so two items without one never stack even though their null
    // definitions compare equal.
    return definition && definition == other.definition && IsStackable() && affixes.empty() &&
           other.affixes.empty();
}

bool ItemBase::IsUnidentified() const
{
    return !IsIdentified() && !affixes.empty();
}

bool ItemBase::IsWearableType() const
{
    // The test depends on where the item lies, so an equipped item, or one with group -1, is not
    // wearable by this rule.
    bool inBag = (group >= InventoryGroupIndex::Bag1 && group <= InventoryGroupIndex::Bag4) ||
                 (group >= InventoryGroupIndex::StashBag1 && group <= InventoryGroupIndex::StashBag8);
    int32_t type = GetItemType();
    // Relic through Other is excluded as a span, which relies on those types lying contiguously in
    // ItemType.
    return inBag && type != ItemType::Tome && (type < ItemType::Relic || type > ItemType::Other);
}

bool ItemBase::FitsEquipSlot(int32_t equipedLocation) const
{
    switch (GetItemType()) {
    case ItemType::Ring: return equipedLocation == EquipedLocation::Ring1 || equipedLocation == EquipedLocation::Ring2;
    case ItemType::Jewelry:
        return equipedLocation == EquipedLocation::Jewelry1 || equipedLocation == EquipedLocation::Jewelry2;
    case ItemType::HandEither:
        return equipedLocation == EquipedLocation::HandPrimary || equipedLocation == EquipedLocation::HandSecondary;
    // Rings, jewelry and either-hand items each fit two locations. Any other type fits only its
    // BagForSlotType location, and None is excluded so a type without one fits nowhere.
    default: return equipedLocation != EquipedLocation::None && BagForSlotType(GetItemType()) == equipedLocation;
    }
}

int32_t ItemBase::FirstUnmetRequirement(const IntArray& viewer) const
{
    // Without a definition nothing is reported as unmet.
    if (!definition)
        return -1;
    // The level is checked before the attributes, so a level shortfall is the one reported.
    // Attributes follow in Strength..Spirit order, and the first short one is returned.
    if (viewer.Get(CharacterStat::Level) < requiredLevel)
        return kItemAttributeCount;
    for (int32_t i = 0; i < kItemAttributeCount; ++i) {
        if (viewer.Get(CharacterStat::Strength + i) < definition->requiredAttributes[i])
            return i;
    }
    return -1;
}

bool ItemBase::MeetsRequirements(const IntArray& viewer) const
{
    return FirstUnmetRequirement(viewer) < 0;
}

std::string ItemBase::RequirementLine(int32_t which) const
{
    if (which == kItemAttributeCount)
        return MakeLocToken("TooltipRequiredLevel", "%d", requiredLevel);
    // The definition is dereferenced here. Callers reach this only with a definition:
    // FirstUnmetRequirement returns -1 without one, and BuildTooltip returns early.
    return MakeLocToken("TooltipRequiredStat", "%d %s", definition->requiredAttributes[static_cast<size_t>(which)],
                        GetCharacterStatName(CharacterStat::Strength + which, true).c_str());
}

std::string ItemBase::GetUnmetRequirement(const IntArray& viewer) const
{
    int32_t which = FirstUnmetRequirement(viewer);
    return which < 0 ? std::string() : RequirementLine(which);
}

bool ItemBase::MeetsMagicRequirement(int32_t magicRequirement) const
{
    int32_t type = GetItemType();
    // A shield is known by the record's ItemRequirement, not by its type, and it is kept out of
    // Weapon even inside the weapon type range.
    bool shield = definition && definition->itemRequirement == ItemRequirement::Shield;
    switch (magicRequirement) {
    case MagicRequirement::Weapon:
        return type >= ItemType::HandPrimary && type <= ItemType::Ranged && !shield;
    // Armour is the Head..Feet span minus Neck, which counts as jewelry instead.
    case MagicRequirement::Armor: return type >= ItemType::Head && type <= ItemType::Feet && type != ItemType::Neck;
    case MagicRequirement::Shield: return shield;
    case MagicRequirement::Jewelry:
        return type == ItemType::Neck || type == ItemType::Ring || type == ItemType::Jewelry;
    case MagicRequirement::Wearable: return type <= ItemType::Ranged;
    default: return true;
    }
}

int32_t ItemBase::GetValue(bool withStack) const
{
    if (!definition)
        return 0;
    // Affix bonuses add to 1. For example, value 100 at quality factor 1.5 with one affix of
    // ValueBonus 0.2 and a multiplier of 1 gives 1.5 x 1.2 x 100 = 180; with a stack of 3 it gives
    // 540.
    double bonus = 1.0;
    for (const ItemAffix& affix : affixes)
        bonus += affix.modifier->GetValueBonus();
    double worth = definition->value;
    if (definition->statusEffect)
        worth += definition->statusEffect->GetValue();
    double value = static_cast<double>(Tuning().qualityValueMult[static_cast<size_t>(quality)]) * bonus *
                   GetValueMultiplier() * worth;
    if (withStack && IsStackable())
        value *= stackCount;
    // The tolerance stops float noise from rounding up: 180.00005 becomes ceil(179.99995) = 180.
    return Saturate(std::ceil(value - kWholeTolerance));
}

int32_t ItemBase::GetPrice() const
{
    // -1 means not yet computed; ComputeStats and InvalidatePrices put it back. A factor of 0.5 on
    // a value of 45 gives 22.5, which rounds to 23.
    if (cachedPrice < 0)
        cachedPrice = std::max(0, Saturate(std::round(static_cast<double>(GetValue(true)) * Tuning().priceFactor)));
    return cachedPrice;
}

int32_t ItemBase::GetSellPrice() const
{
    // No game data or an unsellable item returns 0 without touching the cache.
    if (!gGameData || (definition && definition->unsellable))
        return 0;
    if (cachedSellPrice < 0) {
        int32_t value = GetValue(true);
        // The shipped tuning gives the sell percentage as a fraction of the value.
        double share = GetSellPercent(gGameData->GetTuning(), value);
        // The tolerance keeps a product like 44.99999, from a value of 180 at share 0.25, at 45
        // when floored.
        cachedSellPrice = std::max(0, Saturate(std::floor(value * share + kWholeTolerance)));
    }
    return cachedSellPrice;
}

void ItemBase::InvalidatePrices() const
{
    cachedPrice = -1;
    cachedSellPrice = -1;
}

DamageRange ItemBase::GetHealthGain() const
{
    return definition ? definition->healthGain.At(level) : DamageRange{};
}

DamageRange ItemBase::GetPowerGain() const
{
    return definition ? definition->powerGain.At(level) : DamageRange{};
}

int32_t ItemBase::GetIdentifyCost() const
{
    if (!gGameData || !IsUnidentified())
        return 0;
    // The required level counts as at least 1: a cost of 10 per level gives 10 at level 0 and 120
    // at level 12.
    return Saturate(static_cast<double>(gGameData->GetTuning().identifyCost) * std::max(1, requiredLevel));
}

int32_t ItemBase::GetGuardCost() const
{
    if (!guard || guardFallen)
        return 0;
    // The guard record's MinLevel counts as at least 1. For example, 5 levels at 20.5 is 102.5,
    // which ceils to 103.
    double levels = std::max(1, guard->GetInt("MinLevel"));
    return Saturate(std::ceil(levels * Tuning().guardCostPerLevel - kWholeTolerance));
}

float ItemBase::GetTimeOnGround() const
{
    // The record's own positive time wins. Otherwise the quality's multiplier times the base
    // applies, and without game data the result is 0.
    if (definition && definition->timeOnGround > 0.0f)
        return definition->timeOnGround;
    if (!gGameData)
        return 0.0f;
    const GameSystemTuning& tuning = gGameData->GetTuning();
    return tuning.timeOnGroundMult[static_cast<size_t>(quality)] * tuning.baseItemTimeOnGround;
}

float ItemBase::GetRelicFactor(int32_t m) const
{
    // The type test comes first, so the definition is dereferenced only for a Relic, which implies
    // one exists. Out-of-range m gives 1.
    if (GetItemType() != ItemType::Relic || m < 0 || m >= static_cast<int32_t>(definition->relicBonusPerLevel.size()))
        return 1.0f;
    // For example, a bonus of 0.05 at level 10 gives 1 + 0.5 = 1.5.
    return 1.0f + definition->relicBonusPerLevel[static_cast<size_t>(m)] * static_cast<float>(level);
}

std::string ItemBase::GetDisplayName() const
{
    if (!definition)
        return std::string();
    std::string name = definition->displayName;
    // Unidentified items, and those with more than two affixes, show the bare name. Two prefixes
    // leave the later one, since each overwrites the last.
    if (IsUnidentified() || affixes.size() > 2)
        return name;
    std::string prefix, suffix;
    for (const ItemAffix& affix : affixes)
        (affix.modifier->IsPrefix() ? prefix : suffix) = affix.modifier->GetDisplayName();
    if (!prefix.empty())
        name = prefix + " " + name;
    if (!suffix.empty())
        name += " " + suffix;
    return name;
}

void ItemBase::BuildTooltip(const ItemTooltipOptions& options, std::string& out) const
{
    if (!definition)
        return;
    // The quality colour comes from game data. Without game data the name is shown in normal
    // colour.
    std::string qualityCode = gGameData ? gGameData->GetItemQualityColorCode(quality) : MakeColorCode(kNormalTextColor);
    out += qualityCode + GetDisplayName() + MakeColorCode(kNormalTextColor);
    out += "\n$$ItemType" + EnumName("ItemType", GetItemType()) + "$$";
    if (armor != 0)
        out += "\n" + MakeLocToken("TooltipArmor", "%d", armor);
    // Defense is shown as the base plus the affix bonus, so an item with only a Defense affix
    // still gets the line.
    if (defense + defenseBonus != 0)
        out += "\n" + MakeLocToken("TooltipDefense", "%d", defense + defenseBonus);
    for (int32_t type = 0; type < DamageType::kCount; ++type) {
        // A damage type appears only when its maximum is above 0.
        if (damage[type].max > 0)
            out += "\n" + MakeLocToken("TooltipDamage", "%d %d %s", damage[type].min, damage[type].max,
                                       ("$$" + EnumName("DamageType", type) + "$$").c_str());
    }
    // The stat lines include the definition's fixed stats as well as the affixes', so all of them
    // are hidden in a gamble slot or while the item is unidentified.
    bool showAffixes = !options.gamble && !IsUnidentified();
    for (int32_t stat = 0; showAffixes && stat < stats.GetCount(); ++stat) {
        if (int32_t value = stats.Get(stat))
            out += "\n" + MakeLocToken("TooltipStat", "%+d %s", value, GetCharacterStatName(stat, true).c_str());
    }
    // An endless stack has no count to tell: "1000000000 of 1000000000" read as a fault.
    if (IsStackable() && !IsEndlessStack())
        out += "\n" + MakeLocToken("TooltipStack", "%d %d", stackCount, GetMaxStack());
    // A status effect adds its name on its own line, then its description at the effect's level.
    if (const StatusEffectBase* effect = definition->statusEffect.get()) {
        std::string lines;
        out.append("\n").append(effect->name).append("\n");
        out += effect->BuildDescription(lines, nullptr, effect->level, 0, nullptr);
    }
    const IntArray* viewer = options.viewerStats;
    auto requirement = [&](bool met, const std::string& line) {
        out += "\n" + (met ? line : Colored(kRedColor, line));
    };
    // Only positive requirements are listed. Without viewer stats every line counts as met, so
    // none turns red.
    if (requiredLevel > 0)
        requirement(!viewer || viewer->Get(CharacterStat::Level) >= requiredLevel, RequirementLine(kItemAttributeCount));
    for (int32_t i = 0; i < kItemAttributeCount; ++i) {
        int32_t needed = definition->requiredAttributes[i];
        if (needed > 0)
            requirement(!viewer || viewer->Get(CharacterStat::Strength + i) >= needed, RequirementLine(i));
    }
    // A wager's goods are unknown to the buyer whether or not they are magic.
    if (options.gamble)
        out += "\n$$TooltipGambleUnknown$$";
    else if (IsUnidentified())
        out += "\n$$TooltipUnidentified$$";
    if (options.tomeShelved)
        out += "\n$$TooltipTomeShelved$$";
    // What the trader pays stands over the value, which stays the short last line.
    if (options.traderPays >= 0)
        out += "\n$$TooltipTraderPays$$ " + FormatMoney(options.traderPays);
    // A gamble slot shows GetPrice. Vendor goods show one unit's value times the factor, floored:
    // 30 at 1.5 gives 45. Anything else shows the whole stack's value.
    if (options.gamble)
        out += "\n$$TooltipPrice$$ " + FormatMoney(GetPrice());
    else if (options.vendorGoods)
        out += "\n$$TooltipPrice$$ " + FormatMoney(Saturate(std::floor(GetValue(false) * options.vendorFactor)));
    else
        out += "\n$$TooltipValue$$ " + FormatMoney(GetValue(true));
}
