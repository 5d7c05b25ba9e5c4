// ContentSwitches -- the record keys the rules read to switch a step on or to choose a branch, each set by a shipped record or left off for a stated reason.
#include "rules/ContentSwitches.h"

#include "core/Database.h"
#include "core/DatabaseEntry.h"
#include "core/StringUtil.h"
#include "rules/ContentLint.h"

#include <string>

namespace {

constexpr ContentSwitch kContentSwitches[] = {
    // ---- The game's tuning ----
    {"AutoTarget", nullptr},
    {"ConfirmWin", nullptr},
    {"UsesSaveGames", nullptr},
    {"UsingCovenants", nullptr},
    {"UseNewCharSkillBonuses", nullptr},
    {"ShowSelectedEntityIcon", nullptr},
    {"ShowStatusEffectDetails", nullptr},
    {"LevelUpOnDungeonDepth", nullptr},
    {"ClearKeysOnDungeonDepth", nullptr},
    {"LevelsBetweenSkillPointRaises", nullptr},
    {"WinConditionCovenantsEliminated", nullptr},
    {"BonusBigPainScore", nullptr},
    {"BonusCloseCallScore", nullptr},
    {"BonusFirstBloodScore", nullptr},
    {"BonusNearDeathScore", nullptr},
    {"BonusOverkillScore", nullptr},
    {"ScoreForSecret", nullptr},
    {"WinConditionAllQuestsSolved",
     "The adventure is won by putting down the rival covenants, not by solving every quest."},
    {"EitherButtonToUseItem", "The left click picks an item up and moves it; the right click uses it."},
    {"ForceWin", nullptr},
    {"LimitedLives", nullptr},
    {"ShowLineOfSight", nullptr},
    {"ShowDescriptionHint",
     "No client creature carries a description to read, so a hint sending the player to one would promise nothing."},
    {"ShowRightClickHint", nullptr},

    // ---- Classes ----
    {"Male", nullptr},
    {"PowerDirection", nullptr},
    {"PowerGainOnBlockOrParry", nullptr},
    {"PowerGainOnKill", nullptr},

    // ---- Items and their affixes ----
    {"AlwaysIdentified", nullptr},
    {"AlwaysMagic", nullptr},
    {"ModifiersAllowed", nullptr},
    {"CanBeUsed", nullptr},
    {"OnUseSkill", nullptr},
    {"UseEffectName", nullptr},
    {"ItemTimer", nullptr},
    {"ShowSkillHint", nullptr},
    {"HealthGainPercent", nullptr},
    {"TeleportHome", nullptr},
    {"NoDrop", nullptr},
    {"ForcedItemSlot", nullptr, "-1"},
    {"Unique", nullptr},
    {"Prefix", nullptr},
    {"AvailableAtMaxLevel", nullptr},
    {"PowerGainPercent", "The power drinks give a set amount of power, none a share of the drinker's most."},
    {"StatusEffectUseLevel", "No item lays a status effect on its user, so none needs the item's level for it."},
    {"UseStatChanges", "No item changes its user's stats for good when used."},
    {"Disappear", "No item hides its user when used."},
    {"CanForceUse", "No item is used from its slot on another creature: each usable item works on its bearer."},
    {"OnlySpawnFromKills", "Every find may come from a chest as well as from a kill."},
    {"Artifact", nullptr},
    {"Set", nullptr},

    // ---- Skills ----
    {"BasicSkill", nullptr},
    {"NeedsEnemy", nullptr},
    {"AllEnemies", nullptr},
    {"ExtraEnemies", nullptr},
    {"StatusEffectOnSelf", nullptr},
    {"StatusEffect", nullptr},
    {"StatReq", nullptr, "None"},
    {"StatChangeDisarmTrap", nullptr},
    {"RequiresShield", nullptr},
    {"AddItemInList", nullptr},
    {"UpgradeItemType", nullptr, "None"},
    {"MinRange", nullptr},
    {"MaxRange", nullptr},
    {"LineOfSightDegrees", nullptr},
    {"MaxDamage", nullptr},
    {"ProjMaxDamage", nullptr},
    {"ProjNormalAttack", nullptr},
    {"ProjStatusEffect", nullptr},
    {"PowerAdded", nullptr},
    {"HealPercent", nullptr},
    {"MaxMonstersToSpawn", nullptr},
    {"WindDistance", nullptr},
    {"ShutDoorDistance", nullptr},
    {"WeaponType", "No skill asks for a weapon in hand; the shield bash asks only for a shield.", "None"},
    {"RequiredEnemyStatus", "No skill asks that its target be in a state first.", "Normal"},
    {"ApplyStatsOnIncrease", "The passive skills lend their stats while known; none adds them to the owner for good."},
    {"AlertHateMult", "No skill calls a faction against the user's target, so none weighs the call by its damage."},

    // ---- Status effects ----
    {"Aura", nullptr},
    {"BasicRegen", nullptr},
    {"CantUseSkills", nullptr},
    {"CantUseSpells", "The stun stops every skill at once; no effect silences spells alone."},
    {"DamageBreaks", "No effect ends at the first blow its bearer takes."},
    {"PlayLostEffectSound",
     "The effects that ring as they end are the ones of a minute or more; no short one asks to."},
    {"AlwaysPlayLostEffectSound",
     "No two effects share a group, so none ends while another of its group still holds its bearer."},
    {"VictimShader", nullptr},
    {"VictimShaderOnChild", "The burning tint lies on the bearer's body alone; what hangs on it keeps its own look."},

    // ---- Creatures ----
    {"Npc", nullptr},
    {"GivesQuests", nullptr},
    {"CanBeEscorted", nullptr},
    {"CanBeHurt", nullptr},
    {"CanBeRaised", nullptr},
    {"HideChance", nullptr},
    {"LightIntensity", nullptr},
    {"HiddenWhenDead", "The creatures leave their corpses in sight until they fade."},
    {"RandomItems", "A creature that sets out with items has the ones its record lists; none draws them at random."},
    {"UseSkillPoints", "A creature's skills come with its type and level; none spends skill points on them."},
    {"Trap", "No creature is a trap: traps are the records of chests, doors and plates, and a plate counts as one "
             "by itself."},

    // ---- Objects of the levels and what the client shows of them ----
    {"CanAttack", nullptr},
    {"Stash", nullptr},
    {"PlayerStash", nullptr},
    {"TownGate", nullptr},
    {"Secret", nullptr},
    {"TeleportStart", nullptr},
    {"TeleportEnd", nullptr},
    {"TriggerChance", nullptr},
    {"Silent", nullptr},
    {"FlickerTime", nullptr},
    {"SpawnGate", nullptr},
    {"UniqueMonstersAllowed", nullptr},
    {"SimpleName", "Every gate is named by the level it leads to or by its kind."},
    {"FakeAttach", "Every attachment hangs on its owner and moves with it."},
    {"HideFromMiniMap", "Every creature and object shows on the mini-map."},
    {"ShowAltHelp", "Nothing hides from the mini-map, so nothing needs its name shown in spite of that."},
    {"UseOnlyWhenSolid", "The doors answer a click open or shut; no usable object stops answering once open."},
    {"BlocksSight", nullptr},
    {"MapShader", nullptr},
    {"Explosion", nullptr},
    {"ExplosionProjectile", nullptr},
    {"LobSpeed", nullptr},
    {"DirectionChangeChance", "The missiles fly straight at what they were loosed at; none wanders off its line."},

    // ---- Quests, factions and the profile ----
    {"AboveGroundOnly", nullptr},
    {"HasWorldLevel", nullptr},
    {"HasDestWorldLevel", nullptr},
    {"ArmorReward", nullptr},
    {"WeaponReward", nullptr},
    {"Boss", nullptr},
    {"DefaultMonster", nullptr},
    {"EventOnly", nullptr},
    {"MinLevel", nullptr},
    {"MaxTime", nullptr},
    {"QuestSolvedBit", nullptr, "-1"},
    {"GhostRevengeChance", nullptr},
    {"RevengeChance", nullptr},
    {"CanGoToWar", nullptr},
    {"StatName", nullptr},
    {"DuplicatesAllowed", "No quest may run twice alike at once: a second one ends as it starts."},
    {"AlwaysAdd", "Every quest keeps the checks for a like quest and for unique creatures."},
    {"AlwaysHigherLevel", "No quest asks to stand above the first player's level."},
    {"DefaultLevel", "Every quest takes its level from where it is set; none is fixed to a level of its own."},
    {"HasUniqueMonster", "No quest asks that its level allow unique creatures: a quest that brings one spawns it."},
    {"EntitiesAlreadySpawned", "The monster-spotting and rescue quests spawn their own targets."},
    {"MonsterSpawnChanceMult", "No quest makes its creatures more common on its level: it spawns them itself."},
    {"UnlockClass", "Every class is open to a new profile, so no rescue unlocks one."},
    {"Unlocks", "Every class and adventure is open to a new profile: none waits to be unlocked."},
    {"WonAllAdventures", "The game ships one adventure, whose first win AdventuresWon already rewards."},
    {"WonAdventureWithAllChars",
     "With one adventure shipped, winning it with every class is what WonWithAllChars already rewards."},
};

// A value that differs from the key's off value: numbers compare as numbers, words without regard
// to case.
bool ContentSwitchIsSet(std::string_view value, std::string_view off)
{
    if (value.empty())
        return false;
    if (IsNumberText(value) && IsNumberText(off))
        return ParseFloat(value) != ParseFloat(off);
    return !StringEqualsNoCase(value, off);
}

// The first listed record that sets the key, following its bases; null when none does.
const DatabaseEntry* ContentSwitchSetter(const Database& database, const ContentSwitch& row)
{
    for (int32_t type = 0; type < DatabaseEntryType::kCount; ++type)
        for (const DatabaseEntry* entry = database.GetNextEntryOfType(type); entry;
             entry = database.GetNextEntryOfType(type, entry))
            if (ContentSwitchIsSet(entry->GetString(row.key), row.off))
                return entry;
    return nullptr;
}

} // namespace

std::span<const ContentSwitch> GetContentSwitches()
{
    return kContentSwitches;
}

void CheckContentSwitches(ContentLint& lint)
{
    for (const ContentSwitch& row : GetContentSwitches()) {
        const DatabaseEntry* setter = ContentSwitchSetter(lint.GetDatabase(), row);
        if (!setter && !row.reason)
            lint.ReportText(
                StringFormat("Switch %s: no record sets it, and no reason says why it is left off", row.key));
        else if (setter && row.reason)
            lint.ReportText(StringFormat("Switch %s: %.*s sets it, but its reason says it is left off", row.key,
                                         static_cast<int>(setter->GetName().size()), setter->GetName().data()));
    }
}
