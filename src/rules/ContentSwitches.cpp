// ContentSwitches -- the roads the program builds (the record keys it reads, its console commands, the menus' lists and conditions, the unlock kinds), each taken by the shipped content or left off for a stated reason.
#include "rules/ContentSwitches.h"

#include "core/Database.h"
#include "core/DatabaseEntry.h"
#include "core/NoCaseLess.h"
#include "core/StringUtil.h"
#include "rules/ContentLint.h"

#include <map>
#include <set>
#include <string>

namespace {

// Each road of the program that the shipped adventure leaves off, with the reason; a key whose
// off value is not 0 has a row without one. Every other road some record, menu, key binding or
// the program's own code takes.
constexpr ContentSwitch kContentSwitches[] = {
    // ---- The game's tuning ----
    {ContentRoadKind::Key, "WinConditionAllQuestsSolved",
     "The adventure is won by putting down the rival covenants, not by solving every quest."},
    {ContentRoadKind::Key, "EitherButtonToUseItem",
     "The left click picks an item up and moves it; the right click uses it."},
    {ContentRoadKind::Key, "ShowDescriptionHint",
     "No client creature carries a description to read, so a hint sending the player to one would promise nothing."},
    // ---- Classes ----
    // ---- Items and their affixes ----
    {ContentRoadKind::Key, "ForcedItemSlot", nullptr, "-1"},
    {ContentRoadKind::Key, "PowerGainPercent",
     "The power drinks give a set amount of power, none a share of the drinker's most."},
    {ContentRoadKind::Key, "StatusEffectUseLevel",
     "No item lays a status effect on its user, so none needs the item's level for it."},
    {ContentRoadKind::Key, "UseStatChanges",
     "No item changes its user's stats for good when used."},
    {ContentRoadKind::Key, "Disappear",
     "No item hides its user when used."},
    {ContentRoadKind::Key, "CanForceUse",
     "No item is used from its slot on another creature: each usable item works on its bearer."},
    {ContentRoadKind::Key, "OnlySpawnFromKills",
     "Every find may come from a chest as well as from a kill."},
    {ContentRoadKind::Key, "Artifact",
     "The adventure has no artifacts: its rarest finds are its unique items."},
    {ContentRoadKind::Key, "Set",
     "The adventure has no item sets: no item names one."},
    // ---- Skills ----
    {ContentRoadKind::Key, "StatReq", nullptr, "None"},
    {ContentRoadKind::Key, "UpgradeItemType", nullptr, "None"},
    {ContentRoadKind::Key, "WeaponType",
     "No skill asks for a weapon in hand; the shield bash asks only for a shield.", "None"},
    {ContentRoadKind::Key, "RequiredEnemyStatus",
     "No skill asks that its target be in a state first.", "Normal"},
    {ContentRoadKind::Key, "ApplyStatsOnIncrease",
     "The passive skills lend their stats while known; none adds them to the owner for good."},
    {ContentRoadKind::Key, "AlertHateMult",
     "No skill calls a faction against the user's target, so none weighs the call by its damage."},
    // ---- Status effects ----
    {ContentRoadKind::Key, "CantUseSpells",
     "The stun stops every skill at once; no effect silences spells alone."},
    {ContentRoadKind::Key, "DamageBreaks",
     "No effect ends at the first blow its bearer takes."},
    {ContentRoadKind::Key, "PlayLostEffectSound",
     "The effects that ring as they end are the ones of a minute or more; no short one asks to."},
    {ContentRoadKind::Key, "AlwaysPlayLostEffectSound",
     "No two effects share a group, so none ends while another of its group still holds its bearer."},
    {ContentRoadKind::Key, "VictimShaderOnChild",
     "The burning tint lies on the bearer's body alone; what hangs on it keeps its own look."},
    // ---- Creatures ----
    {ContentRoadKind::Key, "HiddenWhenDead",
     "The creatures leave their corpses in sight until they fade."},
    {ContentRoadKind::Key, "RandomItems",
     "A creature that sets out with items has the ones its record lists; none draws them at random."},
    {ContentRoadKind::Key, "UseSkillPoints",
     "A creature's skills come with its type and level; none spends skill points on them."},
    {ContentRoadKind::Key, "Trap",
     "No creature is a trap: traps are the records of chests, doors and plates, and a plate counts as one " "by itself."},
    // ---- Objects of the levels and what the client shows of them ----
    {ContentRoadKind::Key, "SimpleName",
     "Every gate is named by the level it leads to or by its kind."},
    {ContentRoadKind::Key, "FakeAttach",
     "Every attachment hangs on its owner and moves with it."},
    {ContentRoadKind::Key, "HideFromMiniMap",
     "Every creature and object shows on the mini-map."},
    {ContentRoadKind::Key, "ShowAltHelp",
     "Nothing hides from the mini-map, so nothing needs its name shown in spite of that."},
    {ContentRoadKind::Key, "UseOnlyWhenSolid",
     "The doors answer a click open or shut; no usable object stops answering once open."},
    {ContentRoadKind::Key, "DirectionChangeChance",
     "The missiles fly straight at what they were loosed at; none wanders off its line."},
    // ---- Quests, factions and the profile ----
    {ContentRoadKind::Key, "QuestSolvedBit", nullptr, "-1"},
    {ContentRoadKind::Key, "DuplicatesAllowed",
     "No quest may run twice alike at once: a second one ends as it starts."},
    {ContentRoadKind::Key, "AlwaysAdd",
     "Every quest keeps the checks for a like quest and for unique creatures."},
    {ContentRoadKind::Key, "AlwaysHigherLevel",
     "No quest asks to stand above the first player's level."},
    {ContentRoadKind::Key, "DefaultLevel",
     "Every quest takes its level from where it is set; none is fixed to a level of its own."},
    {ContentRoadKind::Key, "HasUniqueMonster",
     "No quest asks that its level allow unique creatures: a quest that brings one spawns it."},
    {ContentRoadKind::Key, "EntitiesAlreadySpawned",
     "The monster-spotting and rescue quests spawn their own targets."},
    {ContentRoadKind::Key, "MonsterSpawnChanceMult",
     "No quest makes its creatures more common on its level: it spawns them itself."},
    {ContentRoadKind::Key, "UnlockClass",
     "Every class is open to a new profile, so no rescue unlocks one."},
    {ContentRoadKind::Key, "Unlocks",
     "Every class and adventure is open to a new profile: none waits to be unlocked."},
};

constexpr const char* kContentRoadKindNames[kContentRoadKindCount] = {"Record key", "Unlock kind", "Command", "List",
                                                                     "Condition"};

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

// Whether the key is the pattern with a name of at least one letter for each "*".
bool ContentKeyMatches(std::string_view key, std::string_view pattern)
{
    size_t star = pattern.find('*');
    if (star == std::string_view::npos)
        return StringEqualsNoCase(key, pattern);
    std::string_view head = pattern.substr(0, star);
    if (key.size() <= head.size() || !StringEqualsNoCase(key.substr(0, head.size()), head))
        return false;
    std::string_view rest = pattern.substr(star + 1);
    for (size_t from = head.size() + 1; from <= key.size(); ++from)
        if (ContentKeyMatches(key.substr(from), rest))
            return true;
    return false;
}

// The first listed record (of the type, when one is given) that sets one of the keys, following
// its bases; null when none does.
const DatabaseEntry* ContentRoadSetter(const Database& database, const std::vector<std::string>& keys,
                                       std::string_view off, int32_t onlyType)
{
    for (int32_t type = 0; type < DatabaseEntryType::kCount; ++type) {
        if (onlyType >= 0 && type != onlyType)
            continue;
        for (const DatabaseEntry* entry = database.GetNextEntryOfType(type); entry;
             entry = database.GetNextEntryOfType(type, entry))
            for (const std::string& key : keys)
                if (ContentSwitchIsSet(entry->GetString(key), off))
                    return entry;
    }
    return nullptr;
}

} // namespace

std::span<const ContentSwitch> GetContentSwitches()
{
    return kContentSwitches;
}

const char* GetContentRoadKindName(ContentRoadKind kind)
{
    return kContentRoadKindNames[static_cast<int32_t>(kind)];
}

ContentRoadCounts CheckContentRoads(ContentLint& lint, std::span<const ContentRoad> roads)
{
    const Database& database = lint.GetDatabase();
    // Only keys some record gives can be set: the rest are known off without a look at any record.
    std::set<std::string, NoCaseLess> given;
    for (std::string& key : database.GetKeyNames())
        given.insert(std::move(key));
    std::map<std::pair<int32_t, std::string>, const ContentSwitch*, std::less<>> rows;
    for (const ContentSwitch& row : GetContentSwitches())
        rows[{static_cast<int32_t>(row.kind), StringToLower(row.name)}] = &row;
    std::set<std::pair<int32_t, std::string>> built;
    ContentRoadCounts counts;
    for (const ContentRoad& road : roads) {
        auto kind = static_cast<int32_t>(road.kind);
        const char* kindName = GetContentRoadKindName(road.kind);
        built.insert({kind, StringToLower(road.name)});
        auto found = rows.find(std::make_pair(kind, StringToLower(road.name)));
        const ContentSwitch* row = found == rows.end() ? nullptr : found->second;
        std::string taker;
        if (road.kind == ContentRoadKind::Key || road.kind == ContentRoadKind::UnlockKind) {
            std::vector<std::string> keys;
            for (const std::string& key : road.keys)
                if (given.count(key))
                    keys.push_back(key);
            if (!road.pattern.empty())
                for (const std::string& key : given)
                    if (ContentKeyMatches(key, road.pattern))
                        keys.push_back(key);
            int32_t onlyType = road.kind == ContentRoadKind::UnlockKind ? DatabaseEntryType::Unlock : -1;
            const DatabaseEntry* setter = keys.empty() ? nullptr
                                                       : ContentRoadSetter(database, keys, row ? row->off : "0", onlyType);
            if (setter)
                taker = std::string(setter->GetName()) + " sets it";
        } else if (road.named) {
            taker = "a shipped menu, key binding or the program's own code names it";
        }
        bool reasoned = row && row->reason;
        if (!taker.empty() && reasoned)
            lint.ReportText(StringFormat("%s %s: %s, but its reason says it is left off", kindName, road.name.c_str(),
                                         taker.c_str()));
        else if (taker.empty() && !reasoned)
            lint.ReportText(StringFormat("%s %s: nothing shipped takes it, and no reason says why it is left off",
                                         kindName, road.name.c_str()));
        if (!taker.empty())
            ++counts.taken[kind];
        else if (reasoned)
            ++counts.leftOff[kind];
    }
    for (const ContentSwitch& row : GetContentSwitches())
        if (!built.count({static_cast<int32_t>(row.kind), StringToLower(row.name)}))
            lint.ReportText(StringFormat("%s %s: the program has no such road, but a row names it",
                                         GetContentRoadKindName(row.kind), row.name));
    return counts;
}
