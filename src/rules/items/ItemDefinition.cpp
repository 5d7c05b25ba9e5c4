// ItemDefinition -- an item record of the game database, read once: type, slot, requirements, stack, value and base stats.
#include "rules/items/ItemDefinition.h"

#include "core/Database.h"
#include "core/DatabaseEntry.h"
#include "core/DebugSystem.h"
#include "rules/Formulas.h"

#include <algorithm>

namespace {

// By item type: the hands all lie in hand slots, the rest in the slot of their use.
constexpr int32_t kDefaultSlotTypes[ItemType::kCount] = {
    ItemSlotType::Head,        ItemSlotType::Neck,        ItemSlotType::Shoulders,   ItemSlotType::Back,
    ItemSlotType::Chest,       ItemSlotType::Wrists,      ItemSlotType::Hands,       ItemSlotType::Waist,
    ItemSlotType::Legs,        ItemSlotType::Feet,        ItemSlotType::Ring,        ItemSlotType::Jewelry,
    ItemSlotType::HandPrimary, ItemSlotType::HandSecondary, ItemSlotType::HandPrimary, ItemSlotType::HandPrimary,
    ItemSlotType::Ranged,      ItemSlotType::Bag,         ItemSlotType::Tome,        ItemSlotType::Guard,
    ItemSlotType::Relic,       ItemSlotType::General,     ItemSlotType::General,     ItemSlotType::General,
    ItemSlotType::General,
};

// The flags are tested in a fixed order, so Artifact wins over Unique and Unique over a Set name.
// Only a record with none of the three reads its "Quality" word through the ItemRarity table.
int32_t ReadQuality(const DatabaseEntry& entry)
{
    if (entry.GetInt("Artifact") != 0)
        return ItemRarity::Artifact;
    if (entry.GetInt("Unique") != 0)
        return ItemRarity::Unique;
    if (!entry.GetString("Set").empty())
        return ItemRarity::Set;
    return EnumTable::LookupIn("ItemRarity", entry.GetString("Quality"));
}

// The slot type an item type lies in when its record names none.
int32_t GetDefaultSlotType(int32_t itemType)
{
    // Only indices inside the table are read. A type number below 0 or at or past ItemType::kCount
    // lies in no slot (None).
    return itemType >= 0 && itemType < ItemType::kCount ? kDefaultSlotTypes[itemType] : ItemSlotType::None;
}

// A record named by the key; none for an empty name, logged for one the database lacks.
const DatabaseEntry* ReadItemReference(const DatabaseEntry& entry, const char* key)
{
    std::string name = entry.GetString(key);
    // With no database the lookup is skipped and found stays null. A non-empty name is then logged
    // as missing, just as one the database lacks.
    const DatabaseEntry* found = name.empty() || !gDatabase ? nullptr : gDatabase->FindEntryByName(name);
    if (!name.empty() && !found)
        DebugSystem::Print(kPrintWarning, "Item %s: %s names the missing record %s\n",
                           std::string(entry.GetName()).c_str(), key, name.c_str());
    return found;
}

// Builds five keys from what. For "Health" they are MinHealthGainBase, MaxHealthGainBase,
// MinHealthGainPerLevel, MaxHealthGainPerLevel and HealthGainPercent, the last taken as 0 when
// absent.
ItemDefinition::Gain ReadItemGain(const DatabaseEntry& entry, const std::string& what)
{
    return {entry.GetInt("Min" + what + "GainBase"), entry.GetInt("Max" + what + "GainBase"),
            entry.GetInt("Min" + what + "GainPerLevel"), entry.GetInt("Max" + what + "GainPerLevel"),
            entry.GetFloat(what + "GainPercent", 0.0f)};
}

} // namespace

ItemDefinition::ItemDefinition() = default;
ItemDefinition::~ItemDefinition() = default;
ItemDefinition::ItemDefinition(ItemDefinition&&) noexcept = default;
ItemDefinition& ItemDefinition::operator=(ItemDefinition&&) noexcept = default;

DamageRange ItemDefinition::Gain::At(int32_t level) const
{
    // The two bounds share the one clamped level, and each is grown from its own base and
    // per-level amount through AddPerLevel.
    int32_t steps = ClampLevel(level);
    return {AddPerLevel(minBase, minPerLevel, steps), AddPerLevel(maxBase, maxPerLevel, steps)};
}

// Assigning a default-constructed definition first means a reload keeps nothing from an earlier
// record. A null entry leaves that default definition in place.
void ItemDefinition::Load(const DatabaseEntry* newEntry)
{
    *this = ItemDefinition();
    entry = newEntry;
    if (!entry)
        return;
    const DatabaseEntry& e = *entry;
    displayName = e.GetString("Name");
    itemType = GetItemTypeByName(e.GetString("ItemType"));
    std::string slotName = e.GetString("ItemSlotType");
    // A record that names no slot takes its type's default from kDefaultSlotTypes. A type outside
    // that table gets None, which ItemMatchesSlotType treats as fitting any slot.
    slotType = slotName.empty() ? GetDefaultSlotType(itemType) : GetItemSlotTypeByName(slotName);
    quality = ReadQuality(e);
    // ItemLevel is held at least 1. ReadUseKeys relies on it as the status effect's level, and the
    // header's AddAffix scales it by ModifierLevelRequirement.
    itemLevel = std::max(1, e.GetInt("ItemLevel", 1));
    requiredLevel = e.GetInt("MinLevel");
    // Keys asked for: "Required" + CharacterStat[Strength..Spirit].
    for (int32_t i = 0; i < kItemAttributeCount; ++i)
        requiredAttributes[i] = e.GetInt("Required" + GetCharacterStatName(CharacterStat::Strength + i, false));
    itemRequirement = GetItemRequirementByName(e.GetString("ItemRequirement"));
    // MaxStack is held at least 1, so IsStackable is false exactly when the record gives 1, or 0
    // or less, or nothing. Value is likewise held at 0 or more.
    maxStack = std::max(1, e.GetInt("MaxStack", 1));
    value = std::max(0, e.GetInt("Value"));
    noDrop = e.GetInt("NoDrop") != 0;
    mustStayInInventory = e.GetInt("MustStayInInventory") != 0;
    alwaysIdentified = e.GetInt("AlwaysIdentified") != 0;
    modifiersAllowed = e.GetInt("ModifiersAllowed") != 0;
    alwaysMagic = e.GetInt("AlwaysMagic") != 0;
    canBeUsed = e.GetInt("CanBeUsed") != 0;
    unsellable = e.GetInt("Unsellable") != 0;
    modifierLevelRequirement = e.GetFloat("ModifierLevelRequirement", 0.0f);
    armor = e.GetInt("Armor");
    defense = e.GetInt("Defense");
    // Keys asked for: {"MinDamage", "MaxDamage"} + DamageType.
    for (int32_t type = 0; type < DamageType::kCount; ++type) {
        // The names of the DamageType table supply the key suffixes, so a type named <name> reads
        // MinDamage<name> and MaxDamage<name>.
        const std::string& typeName = EnumTable::Find("DamageType")->GetName(type);
        damage[type] = {e.GetInt("MinDamage" + typeName), e.GetInt("MaxDamage" + typeName)};
    }
    ReadStatRanges(e, stats);
    timeOnGround = e.GetFloat("TimeOnGround", 0.0f);
    forcedItemSlot = e.GetInt("ForcedItemSlot", -1);
    bagSize = std::max(0, e.GetInt("BagSize"));
    std::string guardName = e.GetString("Guard");
    // The assignment inside the condition sets guard only when a database exists and the lookup
    // succeeds. The warning fires whenever a name is given but no record came back.
    if (!guardName.empty() && !(gDatabase && (guard = gDatabase->FindEntryByName(guardName))))
        DebugSystem::Print(kPrintWarning, "Item %s names the missing guard record %s\n", std::string(e.GetName()).c_str(),
                           guardName.c_str());
    e.GetFloatList("RelicBonusPerLevel", relicBonusPerLevel, true, true);
    // Trimming to kRelicFactorCount bounds the list, so GetRelicFactor's index check against its
    // size can never reach past that count.
    if (relicBonusPerLevel.size() > kRelicFactorCount)
        relicBonusPerLevel.resize(kRelicFactorCount);
    // This runs last because the status effect's level depends on itemLevel, which must already be
    // read.
    ReadUseKeys(e);
}

void ItemDefinition::ReadUseKeys(const DatabaseEntry& e)
{
    statusEffectRecord = ReadItemReference(e, "StatusEffect");
    statusEffectUseLevel = e.GetInt("StatusEffectUseLevel") != 0;
    // The status effect object is built only for a record that was found. Its GetValue then adds
    // to the item's worth in ItemBase::GetValue, and its name and description feed the tooltip.
    if (statusEffectRecord) {
        statusEffect = std::make_unique<StatusEffectBase>();
        // The effect takes the item's ItemLevel when StatusEffectUseLevel is set, otherwise level
        // 1.
        statusEffect->SetDefinition(statusEffectRecord, statusEffectUseLevel ? itemLevel : 1, nullptr);
    }
    healthGain = ReadItemGain(e, "Health");
    powerGain = ReadItemGain(e, "Power");
    teleportHome = e.GetInt("TeleportHome") != 0;
    itemTimer = e.GetString("ItemTimer");
    itemTimerTime = e.GetFloat("ItemTimerTime", 0.0f);
    useEffectName = e.GetString("UseEffectName");
    useEffectTime = e.GetFloat("UseEffectTime", 0.0f);
    useStatChanges = e.GetInt("UseStatChanges") != 0;
    onUseSkill = e.GetString("OnUseSkill");
    pickupText = e.GetString("PickupText");
    // Both set-bonus references go through ReadItemReference, so an empty key gives null and a
    // name the database lacks is logged.
    partialBonusStatusEffect = ReadItemReference(e, "PartialBonusStatusEffect");
    fullBonusStatusEffect = ReadItemReference(e, "FullBonusStatusEffect");
    gambleChance = e.GetFloat("GambleChance", 0.0f);
    consumable = e.GetInt("Consumable") != 0;
    instantUse = e.GetInt("InstantUse") != 0;
    covenantCurrency = e.GetInt("CovenantCurrency");
    randomDirection = e.GetInt("RandomDirection") != 0;
    disappear = e.GetInt("Disappear") != 0;
    fadeOnPickup = e.GetInt("FadeOnPickup") != 0;
    disappearSoundName = e.GetString("DisappearSoundName");
}
