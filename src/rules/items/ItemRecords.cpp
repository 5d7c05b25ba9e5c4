// ItemRecords -- the game data's item and affix records and the item tuning values, with their look-ups.
#include "rules/items/ItemRecords.h"

#include "core/Database.h"
#include "core/DatabaseEntry.h"

#include <memory>

namespace {

// Reads one float per ItemRarity, under the key followed by that rarity's name. A missing key
// keeps the value already in out, so the 1.0 that the constructor fills stays in place.
void ReadByQuality(const DatabaseEntry& entry, std::string_view key, std::array<float, ItemRarity::kCount>& out)
{
    const EnumTable* names = EnumTable::Find("ItemRarity");
    // Keys asked for: key + ItemRarity.
    for (int32_t quality = 0; quality < ItemRarity::kCount; ++quality)
        out[quality] = entry.GetFloat(std::string(key) + names->GetName(quality), out[quality]);
}

} // namespace

ItemTuning::ItemTuning()
{
    // A rarity that has no key in the records then scales value and stats by 1, leaving them
    // unchanged.
    qualityValueMult.fill(1.0f);
    qualityStatMult.fill(1.0f);
}

// Resetting to a fresh ItemTuning first means a reload, or a null gameSystem, leaves the defaults
// rather than the values of a previous load.
void ItemTuning::Load(const DatabaseEntry* gameSystem)
{
    *this = ItemTuning();
    if (!gameSystem)
        return;
    ReadByQuality(*gameSystem, "ItemQualityValueMult", qualityValueMult);
    ReadByQuality(*gameSystem, "ItemQualityStatMult", qualityStatMult);
    priceFactor = gameSystem->GetFloat("ItemPriceFactor", priceFactor);
    guardCostPerLevel = gameSystem->GetFloat("GuardCostPerLevel", guardCostPerLevel);
}

// Item records and QuestItem records share one items list, with the quest items added after the
// ordinary ones. Affixes and tuning are loaded afterwards, and their order does not depend on the
// items.
void ItemRecords::Load(const Database& database, const DatabaseEntry* gameSystem)
{
    items.Load(database, DatabaseEntryType::Item);
    for (const DatabaseEntry* entry = database.GetNextEntryOfType(DatabaseEntryType::QuestItem); entry;
         entry = database.GetNextEntryOfType(DatabaseEntryType::QuestItem, entry)) {
        auto definition = std::make_unique<ItemDefinition>();
        definition->SetEntry(entry);
        items.Add(std::move(definition));
    }
    affixes.Load(database, DatabaseEntryType::MagicModifier);
    tuning.Load(gameSystem);
}
