// RecordReaderKinds -- the kinds of record each reader of the program's sources asks its keys of, so that a key counts as taken only when a record of such a kind sets it.
#include "support/RecordReaderKinds.h"

#include "core/EnumTable.h"

#include <sstream>

namespace {

struct GroupRow {
    const char* name;
    // The kinds' names, parted by blanks; empty for any record.
    const char* kinds;
    std::vector<std::string> readers;
};

std::vector<GroupRow> RecordReaderRows()
{
    return {
        {"StatusEffect", "StatusEffect MonsterEnhancement", {"rules/statuseffects/", "client/StatusEffectClient.cpp"}},
        {"Skill", "Skill", {"rules/skills/SkillDefinition.cpp", "client/SkillListClient.cpp"}},
        {"SkillTree", "SkillTree", {"rules/skills/SkillTree.cpp"}},
        {"Quest", "Quest", {"rules/quests/QuestDefinition.cpp"}},
        {"Item", "Item QuestItem Money",
         {"rules/items/ItemDefinition.cpp", "client/ItemClient.cpp", "client/EntityClientEquipment.cpp",
          "entities/Item.cpp", "entities/Vendor.cpp#IsAllowedGoods",
          // The item a worn item gives way to, and the key a gate asks of an item held to it.
          "entities/SentientEquipment.cpp#SentientDefaultItemOf", "entities/Gate.cpp#GateHoldsKey"}},
        {"MagicModifier", "MagicModifier", {"rules/items/MagicModifier.cpp"}},
        {"Covenant", "Covenant",
         {"rules/covenants/CovenantDefinition.cpp", "covenants/ActorCovenant.cpp",
          "covenants/ActorCovenantDiplomacy.cpp", "covenants/ActorCovenantGuards.cpp",
          "covenants/ActorCovenantOffers.cpp", "covenants/ActorCovenantReactions.cpp",
          "covenants/CovenantMeasures.cpp"}},
        {"CovenantTrait", "CovenantTrait", {"rules/covenants/CovenantTrait.cpp"}},
        {"MonsterArchetype", "MonsterArchetype", {"rules/monsters/MonsterArchetype.cpp"}},
                {"MonsterEnhancement", "MonsterEnhancement", {"rules/monsters/MonsterEnhancement.cpp"}},
        {"Attachment", "Attachment", {"rules/monsters/Attachment.cpp"}},
        {"NpcChat", "NpcChat", {"rules/chat/NpcChat.cpp"}},
        {"Area", "Area", {"world/AreaDefinition.cpp"}},
        {"Music", "Music", {"entities/IntensityTracker.cpp"}},
        {"Unlock", "Unlock", {"client/UnlockClient.cpp#Load"}},
        {"Trap", "Trap", {"entities/Trap.cpp"}},
        {"Projectile", "Projectile", {"entities/Projectile.cpp"}},
        // A creature's record, a class's or a monster type's, and what its chain gives it; the item
        // formulas read only the guard a guard item names.
        {"Creature", "Actor MonsterType MonsterArchetype Class",
         {"rules/CharacterClass.cpp", "rules/monsters/MonsterDefinition.cpp", "rules/monsters/MonsterType.cpp", "entities/Vendor.cpp",
          "rules/items/ItemFormulas.cpp",
          "entities/Actor.cpp", "entities/Actor.h", "entities/ActorDeath.cpp", "entities/ActorHate.cpp",
          "entities/ActorState.cpp"}},
        {"Behavior", "BehaviorData BehaviorStack MonsterArchetype", {"entities/ai/"}},
        // The level's objects: the chests, doors, torches, plates and gates.
        {"Object", "Object Chest Trap",
         {"entities/Chest.cpp", "entities/Door.cpp", "entities/Torch.cpp", "entities/Secret.cpp",
          "entities/Trigger.cpp", "entities/Gate.cpp", "entities/Stash.cpp", "entities/TrapGround.cpp",
          "server/spawn/LevelFiller.cpp",
          // The torch a missile strikes.
          "entities/Projectile.cpp#ProjectileIsTorch"}},
        // The tuning records the game finds by name.
        {"Info", "Info",
         {"rules/GameSystemTuning.cpp", "rules/GameData.cpp#GetNameById", "server/Weather.cpp",
          "client/WeatherClient.cpp", "render/", "server/GameMessages.cpp", "server/quests/GameQuestSchedule.cpp",
          "ui/UISystemSettings.cpp", "ui/UISystemHelpTopics.cpp", "ui/UISystem.cpp", "ui/widgets/UICheckBox.cpp",
          "ui/widgets/UIDropDownBox.cpp", "ui/widgets/UIDropDownMenu.cpp", "ui/widgets/UIFilePicker.cpp"}},
        // Readers of whatever record they are handed: an entity of any kind, a name to show, a record
        // found through another's key.
        {"Any", "",
         {"client/CharacterSetUp.cpp",
          "client/ClassChoice.cpp",
          "client/ClientMusic.cpp",
          "client/ClientProfiles.cpp",
          "client/EntityClient.cpp",
          "client/EntityClientEvents.cpp",
          "client/EntityClientHover.cpp",
          "client/EntityClientState.cpp",
          "client/GameClientNames.cpp",
          "client/PlayerClientModes.cpp",
          "client/PlayerClientSettings.cpp",
          "client/UnlockClient.cpp",
          "client/UserProfile.cpp",
          "covenants/ActorCovenantAdventure.cpp",
          "covenants/FactionSystem.cpp",
          "covenants/PlayerCovenantUpdate.cpp",
          "covenants/Recruit.cpp",
          "entities/ActorUpdate.cpp",
          "entities/CombatSystem.cpp",
          "entities/Entity.cpp",
          "entities/Player.cpp",
          "entities/PlayerProgress.cpp",
          "entities/Sentient.cpp",
          "entities/SentientCombat.cpp",
          "entities/SentientEquipment.cpp",
          "entities/SentientStats.cpp",
          "entities/Skill.cpp",
          "rules/items/ItemRecords.cpp",
          "rules/quests/QuestBaseText.cpp",
          "server/Game.cpp",
          "server/GameCovenantEvents.cpp",
          "server/GameTown.cpp",
          "server/WorldSaveReader.cpp",
          "server/quests/GameQuests.cpp",
          "server/quests/QuestSetUp.cpp",
          "server/spawn/LootDrops.cpp",
          "server/spawn/SpawnMonsters.cpp",
          "server/spawn/SpawnSystem.cpp",
          "ui/ClientUiGameView.cpp",
          "ui/ClientUiGameViewStory.cpp",
          "ui/ClientUiGameViewTexts.cpp",
          "ui/UIWidgetConditions.cpp",
          "ui/UIWidgetGameSources.cpp",
          "ui/UIWidgetProfileSources.cpp",
          "ui/widgets/UIItemSlot.cpp",
          "ui/widgets/UIItemSlotDraw.cpp",
          "ui/widgets/UIModelWidget.cpp",
          "ui/widgets/UIUseSlot.cpp",
          "world/AreaResource.cpp",
          "world/GameQuestWorld.cpp",
          "world/NetEntityState.cpp",
          "world/World.cpp",
          "world/WorldSection.cpp",
          "world/WorldSize.cpp"}},
    };
}

} // namespace

std::vector<RecordReaderGroup> GetRecordReaderGroups()
{
    const EnumTable* types = EnumTable::Find("DatabaseEntryType");
    std::vector<RecordReaderGroup> groups;
    for (GroupRow& row : RecordReaderRows()) {
        RecordReaderGroup group{row.name, {}, std::move(row.readers)};
        std::istringstream kinds(row.kinds);
        for (std::string kind; kinds >> kind;)
            group.kinds.push_back(types ? types->IndexOf(kind) : -1);
        groups.push_back(std::move(group));
    }
    return groups;
}

const RecordReaderGroup* FindRecordReaderGroup(const std::vector<RecordReaderGroup>& groups, const std::string& reader)
{
    std::string file = reader.substr(0, reader.find('#'));
    const RecordReaderGroup* best = nullptr;
    size_t bestLength = 0;
    for (const RecordReaderGroup& group : groups)
        for (const std::string& name : group.readers) {
            bool fits = name == reader || name == file || (name.ends_with('/') && file.starts_with(name));
            if (fits && name.size() > bestLength) {
                best = &group;
                bestLength = name.size();
            }
        }
    return best;
}
