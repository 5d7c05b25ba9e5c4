// Quest -- set-up by kind: what each kind puts into the world once its choices stand (the NPCs, monsters, boss, chest, traps and siege), and the recruit and boss of their kinds.
#include "server/quests/Quest.h"

#include "core/Database.h"
#include "core/DatabaseEntry.h"
#include "core/DebugSystem.h"
#include "core/LocSystem.h"
#include "core/RandomSystem.h"
#include "core/StringUtil.h"
#include "covenants/Covenant.h"
#include "entities/Actor.h"
#include "entities/Chest.h"
#include "entities/GameServices.h"
#include "entities/Player.h"
#include "entities/TrapGround.h"
#include "rules/GameData.h"
#include "rules/RulesEnums.h"
#include "rules/covenants/DiplomacyText.h"
#include "rules/monsters/MonsterArchetype.h"
#include "rules/monsters/MonsterType.h"
#include "rules/quests/QuestDefinition.h"
#include "rules/quests/QuestWorld.h"
#include "server/quests/QuestHost.h"
#include "server/spawn/SpawnSystem.h"
#include "world/AreaDefinition.h"
#include "world/World.h"

#include <algorithm>
#include <cmath>

namespace {

// The companions a group's first member leads at most.
constexpr int32_t kQuestSetUpCompanionLimit = 10;
// PlaceRecruit searches rings 0 through this value around the recruit spot, which is five searches
// at most. If none of them finds room, the recruit stands on the spot itself.
constexpr int32_t kQuestSetUpRecruitRings = 4;

// The block of the level's block grid the position lies in; -1 without a grid.
int32_t QuestSetUpBlockAt(const WorldPos& position)
{
    // Without game data there is no tuning to size the blocks, so the answer is the same -1 as for
    // a grid without blocks.
    if (!gGameData)
        return -1;
    const GameSystemTuning& tuning = gGameData->GetTuning();
    // A zero or negative block count or level size would divide by zero or give an empty grid, so
    // this tuning also answers -1.
    if (tuning.blocksPerRow <= 0 || tuning.blocksPerColumn <= 0 || tuning.levelWidth <= 0.0f ||
        tuning.levelHeight <= 0.0f)
        return -1;
    // The column is x divided by the block width. Example: levelWidth 1000 and blocksPerRow 10
    // give a width of 100, so x 250 lands in column 2. The cast truncates toward zero.
    int32_t column = static_cast<int32_t>(position.x / (tuning.levelWidth / static_cast<float>(tuning.blocksPerRow)));
    int32_t row = static_cast<int32_t>(position.y / (tuning.levelHeight / static_cast<float>(tuning.blocksPerColumn)));
    // Clamping puts positions on or past the level's edges into the outer blocks. Example: x 1000
    // gives column 10, which is clamped to 9. A negative column is clamped to 0.
    column = std::clamp(column, 0, tuning.blocksPerRow - 1);
    row = std::clamp(row, 0, tuning.blocksPerColumn - 1);
    // Blocks are numbered row by row. Example: row 3, column 2, with 10 blocks per row, is block
    // 32.
    return row * tuning.blocksPerRow + column;
}

// The crystals a covenant holds, or its influence over all four counters.
int64_t QuestSetUpHoldings(const Covenant& covenant, bool influence)
{
    // Crystals are read from the Money statistic and influence from GetTotalInfluence. Both come
    // back as int64_t, so sums and differences of holdings are taken in 64 bits.
    return influence ? covenant.GetTotalInfluence() : covenant.statistics.Get(CovenantStat::Money);
}

// The average holdings of the covenants still standing; 0 without any.
double QuestSetUpAverageHoldings(const QuestHost* host, bool influence)
{
    double total = 0.0;
    int32_t living = 0;
    // The host is tested in the loop condition, so a null host counts no covenants and yields 0.0.
    // Empty and eliminated entries are skipped and do not count in the divisor.
    for (int32_t i = 0; host && i < host->GetCovenantCount(); ++i)
        if (const Covenant* covenant = host->GetCovenant(i); covenant && !covenant->eliminated) {
            total += static_cast<double>(QuestSetUpHoldings(*covenant, influence));
            ++living;
        }
    // Example: two living covenants holding 300 and 500 average 400, and an eliminated third does
    // not lower it.
    return living > 0 ? total / living : 0.0;
}

// Influence lost comes off the world counter first, then competition, adventure and
// transferred, none below 0.
void QuestSetUpTakeInfluence(Covenant& covenant, int64_t amount)
{
    // The order of this list is the order in which counters absorb the loss. Example: 150 taken
    // from world 100 and competition 80 leaves world 0 and competition 30, with adventure and
    // transferred untouched.
    for (int32_t stat : {CovenantStat::InfluenceWorld, CovenantStat::InfluenceCompetition,
                         CovenantStat::InfluenceAdventure, CovenantStat::InfluenceTransferred}) {
        // taken lies between 0 and the counter's value, and a negative counter counts as empty and
        // is left as it is. Once amount reaches 0, later counters lose nothing. Whatever the four
        // counters cannot cover is dropped.
        int64_t taken = std::clamp<int64_t>(amount, 0, std::max(0, covenant.statistics.Get(stat)));
        covenant.statistics.Set(stat, static_cast<int32_t>(covenant.statistics.Get(stat) - taken));
        amount -= taken;
    }
}

} // namespace

// ---- Shared pieces of the kinds ---------------------------------------------------------------------

float Quest::Roll()
{
    // Roll serves as a fraction. ApplyHealthFraction and SetUpCovenantShare interpolate between a
    // definition's minimum and maximum with it, and SetUpTreasure scales the level's width and
    // height by it.
    return DrawRandomFloat(RandomStream::GameData, 1.0f);
}

// DrawIndex returns 0 when count is not positive or there is no random system, so callers index
// with it only after checking that their list is not empty. Example with count 3: scaled draws
// truncate to 0, 1 or 2, and a draw reaching 3 is clamped to 2.
int32_t Quest::DrawIndex(int32_t count)
{
    if (count <= 0 || !gRandomSystem)
        return 0;
    return std::min(count - 1, static_cast<int32_t>(
                                   gRandomSystem->RandomScaled(RandomStream::GameData, static_cast<float>(count))));
}

// Without game services the news is dropped and nothing reports it.
void Quest::SendNews(const std::string& text, int32_t kind)
{
    if (gGameServices)
        gGameServices->SendMessage(text, kind);
}

std::string Quest::GoalText(int32_t goal) const
{
    return GetGoalText(goal, true, false, false, 1);
}

// The format's %s is replaced by the class name GetCharacterClassName gives for SeedNameStream().
// Example: "NpcRenegade%s" becomes NpcRenegade followed by that name. A missing type prints a
// warning and returns null, so the spawn helpers spawn nothing and TakeTarget makes the set-up
// fail.
const MonsterType* Quest::FindClassNpcType(const char* format) const
{
    if (!gGameData || !gRandomSystem)
        return nullptr;
    std::string name = StringFormat(format, gGameData->GetCharacterClassName(SeedNameStream()).c_str());
    const MonsterType* found = gGameData->FindMonsterType(name);
    if (!found)
        DebugSystem::Print(kPrintWarning, "Quest %s: no monster type %s\n", DefinitionName().c_str(), name.c_str());
    return found;
}

// Without a definition or an entry this gives an empty string; it feeds only the warnings.
std::string Quest::DefinitionName() const
{
    return definition && definition->GetEntry() ? std::string(definition->GetEntry()->GetName()) : std::string();
}

// The host writes back the block it used, so callers can put later spawns in the same block:
// SetUpGroup reuses it for members, SetUpRescue keeps it as pendingBlock. A null host or type
// returns null without asking the host.
Actor* Quest::SpawnAtLevel(const MonsterType* monsterType, int32_t levelIndex, int32_t& block,
                           int32_t levelOverride) const
{
    return MarkQuestMade(host && monsterType
                             ? host->SpawnMonsterInRandomFreeBlock(levelIndex, block, monsterType, levelOverride)
                             : nullptr);
}

// A level of -1 marks failure and survives unless PickPointInLevel writes the point. Callers check
// it through SpawnAtPoint or where.level. A negative targetLevel falls back to level 0.
WorldPos Quest::PointInLevel() const
{
    WorldPos point{-1, 0.0f, 0.0f};
    if (gGameServices && gWorld && gWorld->GetLevelCount() > 0)
        gGameServices->PickPointInLevel(targetLevel >= 0 ? targetLevel : 0, point);
    return point;
}

// A point with a negative level spawns nothing, so a failed PointInLevel leaves the caller with
// null.
Actor* Quest::SpawnAtPoint(const MonsterType* monsterType, const WorldPos& where, int32_t monsterLevel)
{
    return MarkQuestMade(gSpawnSystem && monsterType && where.level >= 0
                             ? gSpawnSystem->SpawnQuestMonster(monsterType, monsterLevel, where)
                             : nullptr);
}

Actor* Quest::SpawnNamedAtPoint(std::string_view name, const WorldPos& where, int32_t monsterLevel)
{
    return MarkQuestMade(gSpawnSystem && where.level >= 0 ? gSpawnSystem->SpawnMonsterByName(name, where, monsterLevel)
                                                          : nullptr);
}

// Every actor the spawn helpers return passes through here and carries questMade; null passes
// through unchanged.
Actor* Quest::MarkQuestMade(Actor* actor)
{
    if (actor)
        actor->questMade = true;
    return actor;
}

// Target levels are assigned only when targetLevel is still -1. The answer is the level's monster
// level, or -1 without a world or while targetLevel stays negative.
int32_t Quest::TargetMonsterLevel()
{
    if (targetLevel == -1)
        AssignTargetLevels();
    return gWorld && targetLevel >= 0 ? gWorld->GetLevelMonsterLevel(targetLevel) : -1;
}

// high is raised to low if the definition's maximum is the smaller. A high of 0 or less leaves
// health alone. Example: min 0.2, max 0.6, roll 0.5 gives 0.4; maxHealth 95 gives ceil(38.0) = 38.
// The floor of 1 keeps the actor alive.
void Quest::ApplyHealthFraction(Actor& actor) const
{
    float low = definition->minHealth;
    float high = std::max(low, definition->maxHealth);
    if (high <= 0.0f)
        return;
    float fraction = low + (high - low) * Roll();
    actor.health = std::max(1, static_cast<int32_t>(std::ceil(static_cast<float>(actor.maxHealth) * fraction)));
}

// The target is set even to null, which clears an earlier one. The bool lets each set-up return
// the spawn's success directly.
bool Quest::TakeTarget(Actor* actor)
{
    target.Set(actor);
    if (actor)
        actor->questFigure = true;
    return actor != nullptr;
}

void Quest::NameAfterQuest(Actor& actor) const
{
    actor.SetNameSeed(nameSeed);
}

// ---- The table --------------------------------------------------------------------------------------

bool Quest::SetUpKind(Quest* origin, bool restore)
{
    // A failed or ended quest sets nothing up and reports failure to its caller.
    if (failed || ended)
        return false;
    using namespace QuestType;
    // complete is taken once before the switch. Kinds written as complete || spawn nothing for a
    // quest whose goals are met, and still count as set up.
    bool complete = IsComplete();
    switch (type) {
    case LevelQuestItem: case ArmorsmithLevelQuestItem: case WeaponsmithLevelQuestItem: case StoryBemmelGraves:
    case StoryVarrowFindItem:
        // These item kinds only flag levelItemsPending here and put nothing into the world.
        levelItemsPending = true;
        return true;
    case DeadlyPoison: case Petrify:
        return SetUpTownNpcEffect();
    case QuestType::Recruit:
        // A restored recruit quest is not given a new recruit here.
        return restore || SetUpRecruit();
    case UniqueMonsterSpotted: case Assassin:
        // UniqueMonsterSpotted counts as set up when its definition says its entities already
        // stand. Assassin spawns unless complete.
        return complete || (type == UniqueMonsterSpotted && definition->entitiesAlreadySpawned) || SetUpAtLevel();
    case StoryKillBemmelScout: case StoryKillQuorrinPartner: case StoryKillVarrowGuard: case StoryKillOskithMage:
    case StoryOskithNullifier: case MonsterScout:
        // Only MonsterScout passes true, which ends up as the spawned actor's questFlag4.
        return complete || SetUpScout(type == MonsterScout);
    case Renegade: case RenegadeAttack:
        return complete || SetUpRenegade();
    case GhostRevenge: case Revenge:
        return SetUpRevenge();
    case KillMonsterGroup: case StoryQuorrinPellDallet: case Meeting:
        return SetUpGroup(origin);
    case RescueNpc:
        return complete || SetUpRescue(origin);
    case StoryQuorrinRescue:
        return complete || SetUpStoryRescue();
    case Kidnapping:
        return complete || SetUpKidnapping();
    case Escort: case Delivery:
        return complete || SetUpTravellingNpc();
    case TreasureMap:
        return SetUpTreasure();
    case MonsterQuest:
        return SetUpMonsterQuestGiver();
    case PoisonedSupply:
        levelItemsPending = true;
        // A restored record reapplies its saved multiplier, and a new one starts from the
        // definition's startMult.
        SetSupplyMultiplier(1.0f, restore ? multiplier : definition->startMult);
        return true;
    case TownAttack:
        return SetUpTownAttack();
    case Thief:
        return SetUpThief();
    case TownTraps:
        return SetUpTownTraps();
    case Siege:
        return SetUpSiege();
    case WanderingVendor:
        return complete || SetUpWanderingVendor();
    // The events that happen at once happen once: a restored record changes the world no more.
    case NewNpc:
        return restore || SetUpNewNpc();
    case CrystalGain: case CrystalLoss: case InfluenceGain: case InfluenceLoss:
        return restore || SetUpCovenantShare();
    case GuardBreaksFree:
        return restore || SetUpGuardBreaksFree();
    default:
        break;
    }
    // Kinds the switch did not handle get a boss when their definition asks for one, except the
    // listed group and army kinds, which fall through to true. QuestBase::target holds a monster
    // type, apart from the target entity TakeTarget sets.
    if (definition->boss && !IsOfType({KillMonsters, MonsterQuestItem, Uprising, StoryBemmelArmy, StoryVarrowHorde,
                                       StoryOskithArmy, WarAgainstBarbarians, Plague})) {
        // An empty defaultMonster draws a free boss type of the quest's tier; otherwise the
        // default type is used. A type already held is kept as it is.
        if (!QuestBase::target && definition->defaultMonster.empty())
            PickBossMonsterType();
        else if (!QuestBase::target)
            QuestBase::target = DefaultMonsterType();
        // A complete quest spawns no boss. Otherwise SpawnBoss decides the result, and it fails
        // without a type or tier level.
        return complete || SpawnBoss();
    }
    return true;
}

// ---- Rows ---------------------------------------------------------------------------------------------

bool Quest::SetUpTownNpcEffect()
{
    // npcId picks the town slot. A missing NPC fails a DeadlyPoison quest but not a Petrify quest,
    // and either way the set-up returns true.
    Actor* npc = host->GetTownNpc(npcId);
    if (!npc) {
        if (type == QuestType::DeadlyPoison)
            SetFailed();
        return true;
    }
    TakeTarget(npc);
    if (definition->statusEffect)
        npc->AddStatusEffect(definition->statusEffect, npc, 1);
    return true;
}

bool Quest::SetUpRecruit()
{
    // CreateRecruit can leave no target, for example without a first player or when spawning
    // fails. Then the set-up fails before rival houses copy a quest with no recruit.
    CreateRecruit();
    if (!target.Get())
        return false;
    host->CreateActorCovenantQuests(*this);
    return true;
}

bool Quest::SetUpAtLevel()
{
    int32_t block = -1;
    if (targetLevel == -1)
        AssignTargetLevels();
    // The first goal's monster type spawns in a block the host picks, since block starts at -1.
    return TakeTarget(SpawnAtLevel(GetTarget(0), targetLevel, block, -1));
}

bool Quest::SetUpScout(bool scout)
{
    if (targetLevel == -1)
        AssignTargetLevels();
    // PointInLevel relies on targetLevel, which was just assigned, and a failed point makes
    // TakeTarget return false.
    Actor* spawned = SpawnAtPoint(GetTarget(0), PointInLevel(), -1);
    if (!TakeTarget(spawned))
        return false;
    spawned->questFlag2 = false;
    spawned->questFlag3 = true;
    spawned->questFlag4 = scout;
    // The Hidden flag is cleared on the spawned actor so that it is not hidden.
    spawned->flags &= ~EntityFlag::Hidden;
    return true;
}

bool Quest::SetUpRenegade()
{
    if (targetLevel == -1)
        AssignTargetLevels();
    // Example: quest level 12 with levelChange 3 gives renegades of level 15.
    int32_t renegadeLevel = level + definition->levelChange;
    auto* existing = target.GetAs<Actor>();
    // An attack on a renegade that already stands moves that same actor to a fresh point instead
    // of spawning another. If no point is found, it stays where it is.
    if (type == QuestType::RenegadeAttack && existing) {
        WorldPos point = PointInLevel();
        if (point.level >= 0)
            existing->SetPosition(point);
    } else if (type == QuestType::RenegadeAttack) {
        TakeTarget(SpawnAtPoint(FindClassNpcType("NpcRenegade%s"), PointInLevel(), renegadeLevel));
    } else {
        int32_t block = -1;
        // A plain Renegade spawns in a free block of the target level rather than at a point.
        TakeTarget(SpawnAtLevel(FindClassNpcType("NpcRenegade%s"), targetLevel, block, renegadeLevel));
    }
    auto* renegade = target.GetAs<Actor>();
    // Each branch leaves the target null when it fails, so this one check covers all three.
    if (!renegade)
        return false;
    NameAfterQuest(*renegade);
    renegade->questFigure = true;
    if (type == QuestType::RenegadeAttack)
        renegade->questFlag2 = false;
    return true;
}

bool Quest::SetUpRevenge()
{
    if (targetLevel == -1)
        AssignTargetLevels();
    Actor* avenger = nullptr;
    // GhostRevenge spawns the ghost on the target level with the definition's alpha. Revenge puts
    // its avenger on level 0 instead.
    if (type == QuestType::GhostRevenge) {
        int32_t block = -1;
        avenger = SpawnAtLevel(FindClassNpcType("NpcGhost%s"), targetLevel, block, -1);
        if (avenger) {
            avenger->alpha = definition->alpha;
            avenger->translucent = true;
        }
    } else if (gGameData) {
        const GameSystemTuning& tuning = gGameData->GetTuning();
        // This is the middle block of the grid. Example: 10 per row and 8 per column give (8/2)*10
        // + 10/2 = 45.
        int32_t block = (tuning.blocksPerColumn / 2) * std::max(1, tuning.blocksPerRow) + tuning.blocksPerRow / 2;
        avenger = SpawnAtLevel(FindClassNpcType("NpcRevenge%s"), 0, block, -1);
    }
    if (!TakeTarget(avenger))
        return false;
    NameAfterQuest(*avenger);
    // A derived revenge follows a quest whose tormentor stands already: no second one.
    if (!IsComplete() && !derived) {
        // The tormentor is the first goal's type on the target level; if it fails to spawn, the
        // quest still counts as set up.
        int32_t block = -1;
        if (Actor* tormentor = SpawnAtLevel(GetTarget(0), targetLevel, block, -1))
            tormentor->questFigure = true;
    }
    return true;
}

bool Quest::SetUpGroup(Quest* origin)
{
    // A group quest without goals has nothing to spawn and fails.
    if (goals.empty())
        return false;
    // Each goal then stands for exactly one member, so a progress of 1 marks that member as dealt
    // with.
    for (QuestGoal& goal : goals)
        goal.required = 1;
    if (targetLevel == -1)
        AssignTargetLevels();
    int32_t block = -1;
    Actor* first = nullptr;
    // When the origin quest's target actor still stands, it leads the group. Its block is worked
    // out from its position so the new members gather near it.
    auto* originTarget = origin && origin->GetTarget(0) ? origin->target.GetAs<Actor>() : nullptr;
    if (originTarget) {
        first = originTarget;
        block = QuestSetUpBlockAt(first->position);
    } else if (goals[0].progress < goals[0].required) {
        first = SpawnAtLevel(goals[0].target, targetLevel, block, -1);
    }
    if (first)
        first->questFigure = true;
    Actor* last = first;
    // Members of unmet goals spawn in the leader's block and follow the leader, up to 10
    // companions. Without a leader they stand alone. Failed spawns are skipped.
    for (size_t i = 1; i < goals.size(); ++i) {
        if (goals[i].progress >= goals[i].required)
            continue;
        Actor* member = SpawnAtLevel(goals[i].target, targetLevel, block, -1);
        if (!member)
            continue;
        member->questFigure = true;
        if (first)
            first->AddCompanion(member, kQuestSetUpCompanionLimit);
        last = member;
    }
    // A Meeting keeps its two ends; with only one actor spawned, both ends are that actor.
    if (type == QuestType::Meeting) {
        target.Set(first);
        secondEntity.Set(last);
    }
    return true;
}

bool Quest::SetUpRescue(Quest* origin)
{
    // A rescue that follows an Escort takes over the escorted NPC and its placement instead of
    // spawning a new one.
    if (origin && origin->type == QuestType::Escort && origin->target) {
        CopyPlacement(origin);
        return TakeTarget(origin->target.GetAs<Actor>());
    }
    // When the definition's entities already stand, the quest counts as set up without a target.
    if (definition->entitiesAlreadySpawned)
        return true;
    int32_t block = -1;
    int32_t monsterLevel = TargetMonsterLevel();
    Actor* npc = SpawnAtLevel(FindClassNpcType("NpcRescue%s"), targetLevel, block, monsterLevel);
    if (!TakeTarget(npc))
        return false;
    // The block the captive landed in is filled at once through SpawnPendingBlock.
    pendingBlock = block;
    SpawnPendingBlock();
    NameAfterQuest(*npc);
    ApplyHealthFraction(*npc);
    npc->questFlag4 = true;
    return true;
}

bool Quest::SetUpStoryRescue()
{
    int32_t block = -1;
    int32_t monsterLevel = TargetMonsterLevel();
    Actor* npc = SpawnAtLevel(DefaultMonsterType(), targetLevel, block, monsterLevel);
    if (!TakeTarget(npc))
        return false;
    const MonsterType* guardType = gGameData ? gGameData->FindMonsterType(definition->monsterType) : nullptr;
    // The guard count is drawn from minCount to maxCount. Guards go into the captive's block,
    // since block was written back, and a missing guard type or random system spawns none.
    int32_t guards = gRandomSystem ? gRandomSystem->RandomIndex(RandomStream::GameData, definition->minCount,
                                                                definition->maxCount)
                                   : 0;
    for (int32_t i = 0; i < guards && guardType; ++i)
        SpawnAtLevel(guardType, targetLevel, block, monsterLevel);
    NameAfterQuest(*npc);
    ApplyHealthFraction(*npc);
    npc->questFlag4 = true;
    return true;
}

bool Quest::SetUpKidnapping()
{
    // A kidnapping needs its victim already as the target actor and fails without one.
    auto* npc = target.GetAs<Actor>();
    if (!npc || !gWorld)
        return false;
    if (targetLevel == -1)
        AssignTargetLevels();
    WorldPos where = gWorld->RandomPointInLevel(targetLevel);
    if (where.level < 0)
        return false;
    npc->SetPosition(where);
    npc->kidnapped = true;
    npc->questFigure = true;
    npc->questFlag4 = true;
    int32_t before = npc->health;
    ApplyHealthFraction(*npc);
    // Health is only ever lowered here. Example: a victim at 30 whose fraction gives 50 keeps 30.
    npc->health = std::min(before, npc->health);
    // The captor, of the first goal's type, spawns at the victim's point.
    SpawnAtPoint(GetTarget(0), where, -1);
    return true;
}

bool Quest::SetUpTravellingNpc()
{
    bool escort = type == QuestType::Escort;
    int32_t block = -1;
    int32_t monsterLevel = TargetMonsterLevel();
    Actor* npc = SpawnAtLevel(FindClassNpcType(escort ? "NpcEscort%s" : "NpcDelivery%s"), targetLevel, block,
                              monsterLevel);
    if (!TakeTarget(npc))
        return false;
    NameAfterQuest(*npc);
    // An Escort NPC gets the health fraction, while a Delivery NPC is marked with questFlag4
    // instead.
    if (escort)
        ApplyHealthFraction(*npc);
    else
        npc->questFlag4 = true;
    return true;
}

bool Quest::SetUpTreasure()
{
    if (targetLevel == -1)
        AssignTargetLevels();
    // The target level names its chest record; without the record or the services, a warning is
    // printed and the set-up fails.
    const DatabaseEntry* entry =
        gWorld && gDatabase ? gDatabase->FindEntryByName(gWorld->GetLevelTreasureChestName(targetLevel)) : nullptr;
    if (!entry || !gGameServices || !gGameData) {
        DebugSystem::Print(kPrintWarning, "Quest %s: level %d names no treasure chest\n", DefinitionName().c_str(),
                           targetLevel);
        return false;
    }
    auto* chest = new Chest();
    // Mended: loaded without taking the record, the treasure reached the clients as nothing to open.
    chest->SetEntry(entry);
    chest->level = level;
    // The chest carries the quest's level while its contents are randomized for the target level.
    chest->Randomize(targetLevel);
    // Mended: without it the opened chest never told its quest, which then never ended.
    chest->questNotify = true;
    const GameSystemTuning& tuning = gGameData->GetTuning();
    // A random spot within the level's width and height. A free spot found near it replaces it;
    // otherwise the raw point is used.
    WorldPos where{targetLevel, Roll() * tuning.levelWidth, Roll() * tuning.levelHeight};
    WorldPos free;
    SpawnSearch search;
    search.freeSpot = true;
    if (gGameServices->FindSpawnPosition(where, Entity::kWarpNearRings, search, false, free))
        where = free;
    chest->SetPosition(where);
    // A chest that could not be added is deleted and the set-up fails.
    if (gGameServices->AddEntity(chest) == -1) {
        delete chest;
        return false;
    }
    treasureChest.Set(chest);
    return true;
}

bool Quest::SetUpMonsterQuestGiver()
{
    // The giver is the second goal's type. With fewer than two goals it is null, nothing spawns,
    // and the set-up fails.
    const MonsterType* giver = goals.size() >= 2 ? goals[1].target : nullptr;
    int32_t block = -1;
    if (targetLevel == -1)
        AssignTargetLevels();
    Actor* spawned = SpawnAtLevel(giver, targetLevel, block, -1);
    if (!TakeTarget(spawned))
        return false;
    spawned->questFlag5 = true;
    return true;
}

bool Quest::SetUpTownAttack()
{
    // The gate boss stands only when targetHealthFraction is above 0, and below 1 its health is
    // cut to match. Example: 0.25 of 400 leaves 100.
    if (targetHealthFraction > 0.0f) {
        Actor* boss = SpawnNamedAtPoint("MonsterTownAttackGate", spawnPosition, level);
        if (!TakeTarget(boss))
            return false;
        if (targetHealthFraction < 1.0f)
            boss->health = std::max(
                1, static_cast<int32_t>(std::ceil(static_cast<float>(boss->maxHealth) * targetHealthFraction)));
    }
    // Attackers of the first goal's type spawn at spawnPosition at the quest's level and join the
    // group. Failed spawns are skipped, so fewer may stand.
    int32_t attackers =
        gRandomSystem ? gRandomSystem->RandomIndex(RandomStream::GameData, definition->minCount, definition->maxCount)
                      : 0;
    for (int32_t i = 0; i < attackers; ++i) {
        Actor* attacker = SpawnAtPoint(GetTarget(0), spawnPosition, level);
        if (!attacker)
            continue;
        attacker->questFigure = true;
        attacker->questFlag2 = false;
        AddGroupMember(attacker);
    }
    return true;
}

bool Quest::SetUpThief()
{
    // The thief stands at the town centre, hidden and with the stealth effect. The quest keeps
    // that effect in statusEffect.
    Actor* thief = SpawnNamedAtPoint("NpcThief", host->GetTownCenter(), level);
    if (!TakeTarget(thief))
        return false;
    NameAfterQuest(*thief);
    thief->flags |= EntityFlag::Hidden;
    statusEffect = gDatabase ? gDatabase->FindEntryByName("StatusEffectThiefStealth") : nullptr;
    if (statusEffect)
        thief->AddStatusEffect(statusEffect, thief, 1);
    ShowThief(false);
    return true;
}

bool Quest::SetUpTownTraps()
{
    // Without a world or spawn system, the set-up succeeds having done nothing.
    if (!gWorld || !gSpawnSystem)
        return true;
    // Only traps not yet dealt with are laid. Example: count 5 with progress 2 lays 3. Points or
    // spawns that fail are skipped, and the cast keeps anything but a ground trap out of the
    // group.
    for (int32_t i = progress; i < count; ++i) {
        WorldPos where = gWorld->RandomPointInLevel(0);
        auto* trap = where.level >= 0 ? dynamic_cast<TrapGround*>(
                                            gSpawnSystem->GetLevelFiller().SpawnGroundTrapAt(where, level))
                                      : nullptr;
        if (!trap)
            continue;
        trap->SetQuestPlate(true, true);
        AddGroupMember(trap);
    }
    return true;
}

bool Quest::SetUpSiege()
{
    // The engine type comes from the definition's monsterType, and without it the siege fails.
    const MonsterType* engineType = gGameData ? gGameData->FindMonsterType(definition->monsterType) : nullptr;
    if (!gWorld || !engineType)
        return false;
    if (targetLevel == -1)
        AssignTargetLevels();
    // As with the traps, only the count left after progress is spawned. Each engine joins the
    // group, and a guard of the first goal's type stands at its point outside the group.
    for (int32_t i = progress; i < count; ++i) {
        WorldPos where = gWorld->RandomPointInLevel(targetLevel);
        Actor* engine = SpawnAtPoint(engineType, where, level);
        if (!engine)
            continue;
        engine->questFigure = true;
        AddGroupMember(engine);
        SpawnAtPoint(GetTarget(0), where, level);
    }
    return true;
}

bool Quest::SetUpWanderingVendor()
{
    int32_t block = -1;
    // The vendor spawns at the target level's monster level in a free block.
    int32_t monsterLevel = TargetMonsterLevel();
    Actor* vendor = SpawnAtLevel(FindClassNpcType("NpcVendorWandering%s"), targetLevel, block, monsterLevel);
    if (!TakeTarget(vendor))
        return false;
    NameAfterQuest(*vendor);
    return true;
}

bool Quest::SetUpNewNpc()
{
    if (!host)
        return true;
    // The empty town slots are gathered first and one is drawn uniformly. A full town succeeds
    // with no target and no news.
    std::vector<int32_t> empty;
    for (int32_t slot = 0; slot < host->CountTownNpcs(); ++slot)
        if (!host->GetTownNpc(slot))
            empty.push_back(slot);
    if (empty.empty())
        return true;
    int32_t slot = empty[static_cast<size_t>(DrawIndex(static_cast<int32_t>(empty.size())))];
    host->CreateTownNpc(slot);
    // The NPC is read back from its slot after creation, and a slot still empty ends quietly.
    Actor* npc = host->GetTownNpc(slot);
    if (!npc)
        return true;
    target.Set(npc);
    std::string typeName = GetNameByIndex(npc->GetNpcType());
    SendNews(MakeLocToken("QuestAnnounceNewNpc", "$$NpcType%s$$ %s", typeName.c_str(), npc->GetName().c_str()),
             kNewsKind);
    return true;
}

bool Quest::SetUpCovenantShare()
{
    using namespace QuestType;
    // The type picks influence or crystals, and gain or loss.
    bool influence = IsOfType({InfluenceGain, InfluenceLoss});
    bool gain = IsOfType({CrystalGain, InfluenceGain});
    Covenant* covenant = host->PickRandomCovenant();
    if (!covenant)
        return true;
    float low = definition->minPercentChange;
    float high = std::max(low, definition->maxPercentChange);
    // Example: min 0.05, max 0.15, roll 0.5 gives 0.10; times an average holding of 4000, that is
    // 400.
    double share = static_cast<double>(low + (high - low) * Roll()) * QuestSetUpAverageHoldings(host, influence);
    int64_t held = QuestSetUpHoldings(*covenant, influence);
    // A gain is rounded to the nearest whole; a loss is rounded up, but never past what the
    // covenant holds. Example: a loss of 400.2 with 300 held takes 300. Below 1, nothing changes.
    double drawn = gain ? std::floor(0.5 + share) : std::min(std::ceil(share), static_cast<double>(held));
    if (!std::isfinite(drawn) || drawn < 1.0)
        return true;
    auto amount = static_cast<int32_t>(std::min(drawn, static_cast<double>(INT32_MAX)));
    // Crystals are written directly, kept within 0..INT32_MAX. An influence gain goes through
    // AddInfluence, and a loss through the counter order above.
    if (!influence)
        covenant->statistics.Set(CovenantStat::Money,
                                 static_cast<int32_t>(std::clamp<int64_t>(held + (gain ? amount : -amount), 0, INT32_MAX)));
    else if (gain)
        covenant->AddInfluence(2, amount);
    else
        QuestSetUpTakeInfluence(*covenant, amount);
    // The news tells what changed: influence stops at its cap, crystals at the counter's end.
    amount = static_cast<int32_t>(std::min<int64_t>(std::llabs(QuestSetUpHoldings(*covenant, influence) - held), INT32_MAX));
    // When nothing actually changed, no news goes out.
    if (amount < 1)
        return true;
    std::string line = DiplomacyText::CovenantLine(*covenant);
    std::string shown = FormatThousands(amount);
    const char* key = influence ? (gain ? "QuestAnnounceInfluenceGain" : "QuestAnnounceInfluenceLoss")
                                : (gain ? "QuestAnnounceCrystalGain" : "QuestAnnounceCrystalLoss");
    // Only the crystal lines carry a plural ending for the amount.
    if (influence)
        SendNews(MakeLocToken(key, "%s %s", line.c_str(), shown.c_str()), kNewsKind);
    else
        SendNews(MakeLocToken(key, "%s %s %s", line.c_str(), shown.c_str(),
                              gLocSystem ? gLocSystem->GetPluralEnding(amount) : ""),
                 kNewsKind);
    return true;
}

bool Quest::SetUpGuardBreaksFree()
{
    // Only guard slots that hold a guard can be drawn. Without a covenant or guard, the set-up
    // succeeds quietly.
    Covenant* covenant = host->PickRandomCovenant();
    std::vector<int32_t> standing;
    for (int32_t slot = 0; covenant && slot < Covenant::kGuardSlots; ++slot)
        if (covenant->GetGuard(slot))
            standing.push_back(slot);
    if (standing.empty())
        return true;
    int32_t slot = standing[static_cast<size_t>(DrawIndex(static_cast<int32_t>(standing.size())))];
    std::string name = covenant->GetName();
    SendNews(MakeLocToken("QuestAnnounceGuardBreaksFree", "%s%s", name.c_str(), GetPossessiveSuffix(name).c_str()),
             kNewsKind);
    covenant->ReleaseGuard(slot);
    return true;
}

// ---- Recruits and bosses ------------------------------------------------------------------------------

void Quest::CreateRecruit()
{
    // When any of these is missing, no recruit is made and SetUpRecruit fails.
    if (!host->GetFirstPlayer() || !gGameData || !gRandomSystem || !gSpawnSystem)
        return;
    // The same seed gives the same recruit again after a load.
    if (type != QuestType::StoryQuorrinRescue)
        gRandomSystem->SetState(RandomStream::Quest, seed);
    // The archetype's name is built from class 0, not from the quest's name seed.
    std::string name = "ArchetypeNpcPotentialRecruit" + gGameData->GetCharacterClassName(0);
    const MonsterArchetype* archetype = gGameData->FindArchetype(name);
    // Drawn from the reseeded stream 3, so that a load makes the same recruit again.
    const MonsterType* recruitType = archetype ? archetype->PickRandomFromList(RandomStream::Quest) : nullptr;
    if (!recruitType) {
        DebugSystem::Print(kPrintWarning, "Quest %s: no recruit type in %s\n", DefinitionName().c_str(), name.c_str());
        return;
    }
    // The recruit's level is at least 1.
    Actor* recruit = gSpawnSystem->SpawnMonster(recruitType, recruitType->rarity, std::max(1, recruitLevel), 0, false);
    if (!recruit)
        return;
    // An earlier recruit is scheduled for deletion before the new one takes its place.
    if (auto* earlier = target.GetAs<Entity>())
        earlier->ScheduleDelete(0.0f);
    target.Set(recruit);
    PlaceRecruit();
}

void Quest::PlaceRecruit()
{
    auto* recruit = target.GetAs<Actor>();
    if (!recruit || !host || !gGameServices)
        return;
    WorldPos spot;
    int32_t facing = 0;
    host->GetTownSpot(NpcType::Recruit, spot, facing);
    WorldPos place = spot;
    SpawnSearch search;
    // Rings are searched outward from the recruit spot, and the first ring with room gives the
    // place.
    for (int32_t ring = 0; ring <= kQuestSetUpRecruitRings; ++ring)
        if (gGameServices->FindSpawnPositionInRing(spot, ring, search, place))
            break;
    recruit->SetPosition(place);
    recruit->facing = facing;
    // A recruit the quest's words name bears that name, not a stranger's.
    if (definition && definition->needRandomNpcName)
        NameAfterQuest(*recruit);
    else
        recruit->SetNameSeed(DrawRandomStep(RandomStream::GameData));
    recruit->questFigure = true;
    recruit->AddStatusEffectByName("EnhancementRecruitBasic", recruit, 1);
    // Only an actor with a negative entityNumber is added. If adding fails, the target is cleared
    // and the recruit deleted.
    if (recruit->entityNumber < 0 && gGameServices->AddEntity(recruit) == -1) {
        target.Clear();
        delete recruit;
    }
}

int32_t Quest::BossTier() const
{
    using namespace QuestType;
    // BossKnight is tier 1, BossLord 2, BossPrince 3, and every other type 4.
    return type == BossKnight ? 1 : type == BossLord ? 2 : type == BossPrince ? 3 : 4;
}

// The BossTier record gives the level range, and the world gives the tier's boss level. That
// level's area centre, with the level set to its index, is where the boss stands. Any of these
// missing gives false.
bool Quest::FindBossTier(QuestBossTier& tier) const
{
    const DatabaseEntry* record =
        gDatabase ? gDatabase->FindEntryByName(StringFormat("BossTier%d", BossTier())) : nullptr;
    const QuestWorld* world = GetWorld();
    int32_t levelIndex = record && world ? world->GetBossLevel(BossTier()) : -1;
    Level* found = gWorld ? gWorld->GetLevel(levelIndex) : nullptr;
    if (!found || !found->area)
        return false;
    tier.minLevel = record->GetInt("MinLevel");
    // maxLevel never ends up below minLevel.
    tier.maxLevel = std::max(tier.minLevel, record->GetInt("MaxLevel"));
    tier.centre = found->area->GetCenterPosition();
    tier.centre.level = found->index;
    return true;
}

void Quest::PickBossMonsterType()
{
    QuestBossTier tier;
    // A type already chosen is kept, and a missing tier leaves it unset.
    if (QuestBase::target || !FindBossTier(tier))
        return;
    std::vector<MonsterType*> candidates;
    // A uniform pick among the free boss types whose window meets the tier's range. With none, the
    // type stays unset and SpawnBoss fails.
    host->CollectFreeMonsterTypes(MonsterRarity::Boss, tier.minLevel, tier.maxLevel, candidates);
    if (!candidates.empty())
        QuestBase::target = candidates[static_cast<size_t>(DrawIndex(static_cast<int32_t>(candidates.size())))];
}

bool Quest::SpawnBoss()
{
    QuestBossTier tier;
    // Without its tier's level the boss has nowhere to stand: the quest ends.
    if (!QuestBase::target || !FindBossTier(tier) || !gSpawnSystem) {
        DebugSystem::Print(kPrintWarning, "Quest %s: no boss or no level for boss tier %d\n", DefinitionName().c_str(),
                           BossTier());
        return false;
    }
    // The boss spawns at the tier's top level, and the quest's level follows it. Example: tier
    // 30..35 gives a boss of level 35 and a quest of level 35.
    Actor* boss = gSpawnSystem->SpawnMonster(QuestBase::target, MonsterRarity::Boss, tier.maxLevel, 0, false);
    if (!TakeTarget(gSpawnSystem->PlaceSpawnedMonster(boss, tier.centre)))
        return false;
    level = tier.maxLevel;
    return true;
}
