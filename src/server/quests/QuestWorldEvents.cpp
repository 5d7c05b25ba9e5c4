// Quest -- world events: the event timer and its gate, the events a running quest sets off in the world, the plague's victims, the gated-in group, the supply multipliers and the siege's volleys.
#include "server/quests/Quest.h"

#include "core/DatabaseEntry.h"
#include "core/LocSystem.h"
#include "core/RandomSystem.h"
#include "core/StringUtil.h"
#include "covenants/Covenant.h"
#include "covenants/FactionSystem.h"
#include "entities/Actor.h"
#include "entities/GameServices.h"
#include "entities/Player.h"
#include "entities/Projectile.h"
#include "rules/GameData.h"
#include "rules/RulesEnums.h"
#include "rules/StatPairList.h"
#include "rules/monsters/MonsterType.h"
#include "rules/quests/QuestDefinition.h"
#include "server/quests/GameQuests.h"
#include "server/quests/QuestHost.h"
#include "server/spawn/SpawnSystem.h"
#include "world/LevelQueries.h"
#include "world/World.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kQuestEventsEffectSeconds = 5.0f;
constexpr const char* kQuestEventsSiegeProjectile = "ProjSiege";

// Counts an entity as alive when it has positive health or when its maxHealth is below 1. For
// example, maxHealth 0 with health 0 is alive, but maxHealth 10 with health 0 is not. CarrierPick
// uses this test; IsReturnNpcAlive uses its own stricter one.
bool QuestEventsIsAlive(const Entity* entity)
{
    return entity && (entity->maxHealth < 1 || entity->health > 0);
}

} // namespace

// ---- The gate and the step ------------------------------------------------------------------------------

bool Quest::PassesEventGate()
{
    // With a maxEventTime of zero or less, world events are switched off for the quest completely.
    // The host is required because it supplies the level draw below.
    if (!definition || definition->maxEventTime <= 0.0f || !host)
        return false;
    // A fresh level is drawn on every call, so the gate can open on one update and close on the
    // next.
    int32_t drawn = host->PickQuestLevel(-1);
    // The drawn level must lie within the quest level plus the min/max differences. For example,
    // level 5 with diffs -2 and 3 passes draws 3 through 8.
    if (drawn < level + definition->minEventLevelDiff || drawn > level + definition->maxEventLevelDiff)
        return false;
    if (IsComplete() || failed || linkedCopy)
        return false;
    // A group-kill quest whose first goal has reached its required count stops producing events.
    return !(type == QuestType::KillMonsterGroup && !goals.empty() && goals[0].progress >= goals[0].required);
}

// Uses the 2D distance to the nearest player and counts a distance equal to playerNearDistance as
// near. It returns false when the target is not an Entity or there are no game services. It reads
// definition unchecked, and its callers run only after PassesEventGate has confirmed it.
bool Quest::IsPlayerNearTarget() const
{
    auto* held = target.GetAs<Entity>();
    Sentient* nearest = held && gGameServices ? gGameServices->FindNearestPlayer(held->position) : nullptr;
    return nearest && EntityDistance2D(nearest, held, false) <= definition->playerNearDistance;
}

// Drives all world events from one randomly timed interval.
void Quest::UpdateWorldEvents(float seconds)
{
    if (!PassesEventGate() || !gRandomSystem)
        return;
    // The first update after the gate opens only arms the timer with the definition's bounds, so
    // no event fires on that call.
    if (!eventTimer.running) {
        eventTimer.minimum = definition->minEventTime;
        eventTimer.maximum = definition->maxEventTime;
        eventTimer.Restart(*gRandomSystem);
        return;
    }
    eventTimer.Update(seconds);
    if (!eventTimer.IsExpired())
        return;
    // The next interval is drawn before any event runs, so the early returns below still leave the
    // timer running.
    eventTimer.Restart(*gRandomSystem);
    // With noEventsNearPlayer set, a nearby player skips the whole round, not single events.
    if (definition->noEventsNearPlayer && target && IsPlayerNearTarget())
        return;
    // Events are tried in index order, and the first one that ends the quest stops the round.
    for (int32_t event = 0; event < kWorldEventCount; ++event)
        if (RunWorldEvent(event))
            return;
    // Reached only when no event ended the quest this round. A single success point is then enough
    // to end it.
    if (definition->endOnSuccess && success >= 1)
        EndEverywhere();
}

// Non-positive chances return false without drawing, so only positive chances consume a roll.
bool Quest::Rolls(float chance)
{
    return chance > 0.0f && Roll() < chance;
}

// The event-chance table is indexed directly by the QuestEventChance value.
float Quest::ChanceOf(int32_t key) const
{
    return definition->eventChances[static_cast<size_t>(key)];
}

// Each event in its fixed order: true when it ended the quest (the rest are not tried).
bool Quest::RunWorldEvent(int32_t event)
{
    using namespace QuestType;
    using C = QuestEventChance::Value;
    // Each case rolls first and tests its other conditions afterwards, so a roll is consumed even
    // when the later conditions fail. Cases that only start a child quest return false, which lets
    // the later events still run this round.
    switch (event) {
    case 0: return Rolls(ChanceOf(C::Uprising)) && EventUprising();
    // Forming a group is skipped while the host already has a matching revenge quest.
    case 1: return Rolls(ChanceOf(C::FormGroup)) && !HasMatchingRevenge() && EventFormGroup();
    case 2: return Rolls(ChanceOf(C::Spread)) && EventSpread();
    case 3: return Rolls(ChanceOf(C::Spawn)) && EventSpawn();
    // Gate-in and gate-out are paired through hidden: in only while hidden, out only while visible
    // and holding a target.
    case 4: return Rolls(ChanceOf(C::GateIn)) && hidden && EventGateIn();
    case 5: return Rolls(ChanceOf(C::GateOut)) && !hidden && target && EventGateOut();
    case 6:
        // A successful steal makes the thief vanish, but the quest goes on and the remaining
        // events are still tried.
        if (Rolls(ChanceOf(C::StealItem)) && !hidden && target && IsThiefTarget()) {
            ThiefStealsItems();
            ThiefDisappears();
        }
        return false;
    case 7: return Rolls(ChanceOf(C::ShowThief)) && hidden && ShowThief(true);
    case 8:
        // The thief can only leave with a win once success has reached the definition's
        // minSuccess.
        if (Rolls(ChanceOf(C::ThiefLeave)) && IsThiefTarget() && success >= definition->minSuccess) {
            ThiefWins();
            return true;
        }
        return false;
    case 9:
        if (Rolls(ChanceOf(C::PoisonedSupply)))
            StartsChild(PoisonedSupply);
        return false;
    case 10:
        if (Rolls(ChanceOf(C::DeadlyPoison)))
            StartsChild(DeadlyPoison);
        return false;
    case 11:
        if (Rolls(ChanceOf(C::Petrify)))
            StartsChild(Petrify);
        return false;
    case 12:
        if (Rolls(ChanceOf(C::Plague)))
            StartsChild(Plague);
        return false;
    // The level test is strict, so with a townAttackMinLevel of 3 only quests of level 4 and up
    // can attack.
    case 13: return Rolls(ChanceOf(C::TownAttack)) && level > definition->townAttackMinLevel && EventTownAttack();
    case 14: return Rolls(ChanceOf(C::Assassin)) && EventScoutChild(Assassin, "QuestEventAssassinScout");
    case 15: return Rolls(ChanceOf(C::Kidnap)) && EventScoutChild(Kidnapping, "QuestEventKidnapScout");
    case 16:
        // A success point is added only when the trap child quest actually started.
        if (Rolls(ChanceOf(C::Trap)) && StartsChild(TownTraps))
            success += 1;
        return false;
    case 17: return Rolls(ChanceOf(C::SiegeAttack)) && EventSiege();
    case 18:
        // Only a Renegade quest, and only while the host already has an open RenegadeAttack quest,
        // starts another one and then ends itself.
        return Rolls(ChanceOf(C::GroupAttack)) && type == Renegade && host->HasOpenQuestOfType(RenegadeAttack) &&
               StartsChild(RenegadeAttack) && EndedHere();
    // The end event has no entry in the chance table; EventEnd rolls the definition's own
    // endChance.
    case 19: return EventEnd();
    case 20:
        if (Rolls(ChanceOf(C::MonsterQuest)))
            StartsChild(MonsterQuest);
        return false;
    case 21:
        if (Rolls(ChanceOf(C::DragIntoWar)))
            StartsChild(War);
        return false;
    case 22:
        // Growth stops once multiplier reaches maxMult. For example, 1.0 with change 0.25 and max
        // 1.5 goes 1.25, then 1.5, then no further.
        if (Rolls(ChanceOf(C::SupplyChange)) && multiplier < definition->maxMult) {
            SetSupplyMultiplier(multiplier, multiplier + definition->multChange);
            SendNews(MakeLocToken("QuestEventSupplyChange", "$$%s$$", TitleListEntry().c_str()), kNewsKind);
        }
        return false;
    case 23: return Rolls(ChanceOf(C::Rescue)) && EventRescue();
    case 24:
        // IsEscortAdrift has already confirmed the target is an Actor, so zeroing its health here
        // always has an entity to act on.
        if (Rolls(ChanceOf(C::Death)) && IsEscortAdrift())
            target.GetAs<Entity>()->health = 0;
        return false;
    case 25: return Rolls(ChanceOf(C::NpcGatherSuccess)) && IsReturnNpcAlive() && EventGatherSuccess();
    case 26:
        if (Rolls(ChanceOf(C::NpcGatherFailure)))
            AnnounceGather("QuestEventGatherFailureLevelItem", "QuestEventGatherFailureMonsterItem",
                           host->RandomNpcName());
        return false;
    // Rescue only happens while success is exactly 0. EventGatherRescue then lowers it to -1,
    // which blocks further rescues until success rises back to 0.
    case 27: return Rolls(ChanceOf(C::NpcGatherRescue)) && success == 0 && EventGatherRescue();
    case 28: case 29: case 30:
        // Events 28, 29 and 30 map to ghost revenge, revenge and general revenge. The general one
        // starts a KillMonsters quest.
        if (Rolls(ChanceOf(event == 28 ? C::GhostRevenge : event == 29 ? C::Revenge : C::GeneralRevenge))) {
            host->StartQuestOfType(event == 28 ? GhostRevenge : event == 29 ? Revenge : KillMonsters, this);
            // The success point is added whether or not the revenge quest was started.
            success += 1;
        }
        return false;
    case 31: return Rolls(ChanceOf(C::Recruit)) && EventRecruitTurns();
    case 32:
        if (Rolls(ChanceOf(C::Projectile)))
            FireSiegeProjectiles();
        return false;
    default:
        return false;
    }
}

// A child counts as started when the host returns a quest; this quest is passed as its parent.
bool Quest::StartsChild(int32_t questType)
{
    return host->StartQuestOfType(questType, this) != nullptr;
}

// Lets an event end the quest and report true to RunWorldEvent in a single expression.
bool Quest::EndedHere()
{
    EndEverywhere();
    return true;
}

// True only when the target is an Actor whose monster type carries the thief flag.
bool Quest::IsThiefTarget() const
{
    auto* held = target.GetAs<Entity>();
    const MonsterType* heldType = held ? MonsterTypeOf(*held) : nullptr;
    return heldType && heldType->thief;
}

// Entities that are not Actors have no monster type and give null.
const MonsterType* Quest::MonsterTypeOf(const Entity& entity)
{
    const auto* actor = dynamic_cast<const Actor*>(&entity);
    return actor ? actor->GetMonsterType() : nullptr;
}

// ---- The events ---------------------------------------------------------------------------------------------

bool Quest::EventUprising()
{
    // The uprising child stays started even when it has no first target; only the news and the
    // success point are skipped.
    Quest* uprising = host->StartQuestOfType(QuestType::Uprising, this);
    if (!uprising || !uprising->GetTarget(0))
        return false;
    // For a ClearLevel quest, the news names this quest's location instead of its goal, and no
    // success point is added.
    bool fromClearing = type == QuestType::ClearLevel;
    std::string first = fromClearing ? GetLocationText(false, false) : GoalText(0);
    SendNews(MakeLocToken(fromClearing ? "QuestEventUprisingClearLevel" : "QuestEventUprising", "%s %s %s",
                          first.c_str(), uprising->GoalText(0).c_str(),
                          uprising->GetLocationText(false, false).c_str()),
             kNewsKind);
    if (!fromClearing)
        success += 1;
    // An uprising never ends the quest that started it.
    return false;
}

bool Quest::EventFormGroup()
{
    if (!StartsChild(QuestType::KillMonsterGroup))
        return false;
    // The target is cleared before the quest ends, so the ended quest keeps no reference to the
    // entity.
    target.Clear();
    return EndedHere();
}

bool Quest::EventSpread()
{
    QuestVictim victim = CarrierPick();
    auto* sick = victim.victim.GetAs<Entity>();
    if (!sick)
        return false;
    // The victim is recorded before infection, so IsVictim excludes them from later picks and
    // OnVictimRisen can infect them again.
    members.push_back(victim);
    std::string shown = host->GetEntityDisplayName(*sick);
    SendNews(MakeLocToken("QuestEventSpread", "%s", shown.c_str()), kNewsKind);
    Infect(*sick);
    return false;
}

bool Quest::EventSpawn()
{
    // spawnedCount only grows, because AddGroupMember increments it even when it reuses a slot.
    // The maxMonsters cap therefore limits the total ever spawned, not how many are alive now.
    if (!target || spawnedCount >= definition->maxMonsters || !gSpawnSystem)
        return false;
    AddSpawnedMonster(gSpawnSystem->SpawnQuestMonster(GetTarget(0), level, spawnPosition));
    return false;
}

bool Quest::EventGateIn()
{
    // Choosing the position also sends the attack news. The target and every group member still
    // present are then warped next to that position.
    ChooseGateInPosition();
    if (auto* held = target.GetAs<Entity>())
        Entity::WarpEntityNear(*held, spawnPosition);
    for (const SafePointer& member : spawned)
        if (auto* entity = member.GetAs<Entity>())
            Entity::WarpEntityNear(*entity, spawnPosition);
    hidden = false;
    return false;
}

bool Quest::EventGateOut()
{
    // The visual effect is shown at the spot the group leaves, for kQuestEventsEffectSeconds.
    if (gGameServices && !definition->effectModelName.empty())
        gGameServices->SpawnModelEntity(definition->effectModelName, spawnPosition, kQuestEventsEffectSeconds);
    // Level -1 places the target and group on no level until a later gate-in brings them back.
    const WorldPos nowhere{-1, 0.0f, 0.0f};
    target.GetAs<Entity>()->SetPosition(nowhere);
    for (const SafePointer& member : spawned)
        if (auto* entity = member.GetAs<Entity>())
            entity->SetPosition(nowhere);
    SendNews("$$QuestEventGateOut$$", kNewsKind);
    hidden = true;
    return false;
}

bool Quest::EventTownAttack()
{
    using namespace QuestType;
    // A Renegade quest escalates to a RenegadeAttack and ends; every other type starts a
    // TownAttack and keeps running.
    if (type == Renegade)
        return StartsChild(RenegadeAttack) && EndedHere();
    if (!StartsChild(TownAttack))
        return false;
    std::string goal = GoalText(0);
    switch (type) {
    case Uprising:
        SendNews(MakeLocToken("QuestEventTownAttackUprising", "%s %s", goal.c_str(),
                              GetLocationText(false, false).c_str()),
                 kNewsKind);
        break;
    // Each army story type has its own news key; all of them take the first goal's text.
    case WarAgainstBarbarians: case StoryBemmelArmy: case StoryVarrowHorde: case StoryOskithArmy: {
        const char* key = type == WarAgainstBarbarians ? "QuestEventTownAttackWarAgainstBarbarians"
                          : type == StoryBemmelArmy    ? "QuestEventTownAttackBemmelArmy"
                          : type == StoryVarrowHorde   ? "QuestEventTownAttackVarrowHorde"
                                                       : "QuestEventTownAttackOskithArmy";
        SendNews(MakeLocToken(key, "%s", goal.c_str()), kNewsKind);
        break;
    }
    case TownAttack:
        SendNews("$$QuestEventTownAttackTownAttack$$", kNewsKind);
        break;
    case MonsterScout:
        SendNews("$$QuestEventTownAttackScout$$", kNewsKind);
        break;
    default:
        break;
    }
    // The five success points are added for every non-Renegade type, including the types that send
    // no news.
    success += 5;
    return false;
}

bool Quest::EventScoutChild(int32_t questType, const char* scoutKey)
{
    // The news goes out only when this quest is a MonsterScout, but success still rises by five
    // whenever the child quest started.
    if (!StartsChild(questType))
        return false;
    if (type == QuestType::MonsterScout)
        SendNews(StringFormat("$$%s$$", scoutKey), kNewsKind);
    success += 5;
    return false;
}

bool Quest::EventSiege()
{
    using namespace QuestType;
    // A siege adds no success, and only Uprising and two army types announce it.
    if (!StartsChild(Siege))
        return false;
    std::string goal = GoalText(0);
    if (type == Uprising)
        SendNews(MakeLocToken("QuestEventSiegeUprising", "%s %s", goal.c_str(), GetLocationText(false, false).c_str()),
                 kNewsKind);
    else if (type == StoryBemmelArmy || type == StoryOskithArmy)
        SendNews(MakeLocToken(type == StoryBemmelArmy ? "QuestEventSiegeBemmelArmy" : "QuestEventSiegeOskithArmy",
                              "%s", goal.c_str()),
                 kNewsKind);
    return false;
}

bool Quest::EventEnd()
{
    // The near-player check runs only after the end roll has succeeded.
    if (!Rolls(definition->endChance))
        return false;
    if (definition->dontEndNearPlayer && target && IsPlayerNearTarget())
        return false;
    // A war can only make peace when it has two goals that both have targets. The peace is made
    // between the factions of those two goal targets.
    if (type == QuestType::War && goals.size() >= 2 && goals[0].target && goals[1].target) {
        if (gFactionSystem)
            gFactionSystem->MakePeace(gFactionSystem->GetFactionIndex(goals[0].target->GetFactionName()),
                                      gFactionSystem->GetFactionIndex(goals[1].target->GetFactionName()));
        SendNews(MakeLocToken("QuestEventEndWar", "%s %s", goals[0].target->GetNameToken().c_str(),
                              goals[1].target->GetNameToken().c_str()),
                 kNewsKind);
    }
    return EndedHere();
}

bool Quest::IsEscortAdrift() const
{
    // An escort counts as adrift when its Actor is not following and the nearest player is
    // strictly farther than playerNearDistance. This is the exact opposite of the near test.
    auto* escorted = target.GetAs<Actor>();
    if (type != QuestType::Escort || !escorted || escorted->following || !gGameServices)
        return false;
    Sentient* nearest = gGameServices->FindNearestPlayer(escorted->position);
    return nearest && EntityDistance2D(nearest, escorted, false) > definition->playerNearDistance;
}

bool Quest::EventRescue()
{
    if (type == QuestType::Escort) {
        if (!IsEscortAdrift())
            return false;
        // The rescue message is sent before the child starts, so it still goes out when the host
        // starts no rescue quest.
        SendQuestMessage("QuestEventRescueEscort", GetNpcText(), kNewsKind);
        if (!StartsChild(QuestType::RescueNpc))
            return false;
        target.Clear();
        return EndedHere();
    }
    // For types other than Escort, a rescue is announced only once it has started, and the quest
    // continues.
    if (StartsChild(QuestType::RescueNpc))
        SendQuestMessage("QuestEventRescue", GetLocationText(false, false), kNewsKind);
    return false;
}

void Quest::AnnounceGather(const char* levelKey, const char* monsterKey, const std::string& name)
{
    using namespace QuestType;
    // Level-item types name target 2, and monster-item types name target 0's monster and target 1.
    // All other types send nothing.
    if (IsOfType({LevelQuestItem, ArmorsmithLevelQuestItem, WeaponsmithLevelQuestItem}))
        SendNews(MakeLocToken(levelKey, "%s %s", name.c_str(), GetTargetName(2).c_str()), kNewsKind);
    else if (IsOfType({MonsterQuestItem, ArmorsmithMonsterQuestItem, WeaponsmithMonsterQuestItem}))
        SendNews(MakeLocToken(monsterKey, "%s %s %s", name.c_str(), GetTarget(0) ? GetTarget(0)->name.c_str() : "",
                              GetTargetName(1).c_str()),
                 kNewsKind);
}

bool Quest::EventGatherSuccess()
{
    AnnounceGather("QuestEventGatherSuccessLevelItem", "QuestEventGatherSuccessMonsterItem",
                   host->RandomNpcName());
    return EndedHere();
}

bool Quest::EventGatherRescue()
{
    // The NPC named in the news comes from the rescue quest, not from a random pick.
    Quest* rescue = host->StartQuestOfType(QuestType::RescueNpc, this);
    if (!rescue)
        return false;
    AnnounceGather("QuestEventGatherRescueLevelItem", "QuestEventGatherRescueMonsterItem", rescue->GetNpcText());
    success -= 1;
    return false;
}

bool Quest::EventRecruitTurns()
{
    // The recruit must come from the host's first recruit quest that has not failed, and that
    // quest's target must be an Actor.
    Quest* recruitQuest = host->FindFirstRecruitQuest();
    auto* recruit = recruitQuest && !recruitQuest->failed ? recruitQuest->target.GetAs<Actor>() : nullptr;
    // The Renegade quest is parented to the recruit quest, not to this one.
    if (!recruit || !host->StartQuestOfType(QuestType::Renegade, recruitQuest))
        return false;
    SendNews(MakeLocToken("QuestEventRecruitRenegade", "%s %s", GetNpcText().c_str(), recruit->GetName().c_str()),
             kNewsKind);
    // The recruit quest gives up its targets before it is ended. This quest itself keeps running.
    recruitQuest->RemoveTargets();
    recruitQuest->EndEverywhere();
    return false;
}

// ---- The plague -----------------------------------------------------------------------------------------------

bool Quest::IsVictim(const Entity* entity) const
{
    // Victims are matched by entity identity.
    return std::any_of(members.begin(), members.end(),
                       [entity](const QuestVictim& victim) { return victim.victim.Get() == entity; });
}

void Quest::Infect(Entity& victim) const
{
    // Does nothing when the definition has no status effect; the victim is given as the effect's
    // own source.
    if (definition && definition->statusEffect)
        victim.AddStatusEffect(definition->statusEffect, &victim, 1);
}

void Quest::OnVictimRisen(Entity& risen)
{
    // Only Plague quests infect a recorded victim again when it rises.
    if (type == QuestType::Plague && IsVictim(&risen))
        Infect(risen);
}

QuestVictim Quest::CarrierPick() const
{
    // Candidates are stored as indices. A town NPC gets covenant -1 and its NPC index, a recruit
    // gets its covenant and slot, and the first player gets its own covenant with member -1.
    // ResolveSpreadVictims reads these indices back.
    std::vector<QuestVictim> candidates;
    auto offer = [this, &candidates](Entity* entity, int32_t covenant, int32_t index) {
        // Dead entities and existing victims are never offered, so one entity cannot be infected
        // twice through spread.
        if (entity && QuestEventsIsAlive(entity) && !IsVictim(entity)) {
            QuestVictim victim;
            victim.victim.Set(entity);
            victim.covenantIndex = covenant;
            victim.memberIndex = index;
            candidates.push_back(victim);
        }
    };
    for (int32_t i = 0; i < host->CountTownNpcs(); ++i)
        offer(host->GetTownNpc(i), -1, i);
    for (int32_t c = 0; c < host->GetCovenantCount(); ++c)
        if (Covenant* covenant = host->GetCovenant(c))
            for (int32_t m = 0; m < covenant->GetRecruitSlots(); ++m)
                offer(covenant->GetRecruitActor(m), c, m);
    if (Player* first = host->GetFirstPlayer())
        offer(first, first->covenantIndex, -1);
    // EventSpread stops when the picked victim holds no entity.
    if (candidates.empty())
        return QuestVictim{};
    return candidates[static_cast<size_t>(DrawIndex(static_cast<int32_t>(candidates.size())))];
}

void Quest::ResolveSpreadVictims()
{
    // Without a first player, nothing is rebuilt and eventFlag stays set.
    Player* first = host ? host->GetFirstPlayer() : nullptr;
    if (!first)
        return;
    // Each stored victim's entity is looked up again from its indices and, for a plague, infected
    // again.
    for (QuestVictim& victim : members) {
        Entity* found = nullptr;
        if (victim.covenantIndex == -1)
            found = host->GetTownNpc(victim.memberIndex);
        else if (victim.memberIndex == -1)
            found = first;
        else if (Covenant* covenant = host->GetCovenant(victim.covenantIndex))
            found = victim.memberIndex < covenant->GetRecruitSlots() ? covenant->GetRecruitActor(victim.memberIndex)
                                                                     : nullptr;
        victim.victim.Set(found);
        if (found && type == QuestType::Plague)
            Infect(*found);
    }
    // Cleared only after a pass that had a player to resolve against.
    eventFlag = false;
}

// ---- Gate-in, group, revenge, return NPC ------------------------------------------------------------------------

void Quest::ChooseGateInPosition()
{
    const MonsterType* subject = GetTarget(0);
    const char* subjectName = subject ? subject->name.c_str() : "";
    std::string covenantText;
    WorldPos home;
    // The house form needs a living covenant; without one the group comes to the town centre.
    if (Roll() >= definition->attackTownCenterChance && host->PickCovenantHome(home, covenantText)) {
        spawnPosition = home;
        SendNews(MakeLocToken("QuestTownAttackHouse", "%s %s", subjectName, covenantText.c_str()), kNewsKind);
        return;
    }
    WorldPos centre = host->GetTownCenter();
    float reach = definition->maxDistance;
    // The centre form always uses level 0 and an offset inside a square of half-width maxDistance.
    spawnPosition.level = 0;
    // A roll r gives an offset of (2r - 1) * reach. For example, r = 0.75 with reach 20 moves the
    // position 10 units.
    spawnPosition.x = centre.x + (Roll() * 2.0f - 1.0f) * reach;
    spawnPosition.y = centre.y + (Roll() * 2.0f - 1.0f) * reach;
    spawnPosition.Normalize();
    SendNews(MakeLocToken("QuestTownAttackCenter", "%s", subjectName), kNewsKind);
}

void Quest::AddSpawnedMonster(Actor* monster)
{
    if (!monster)
        return;
    // Every spawned monster is marked as a quest figure before it joins the group.
    monster->questFigure = true;
    monster->questFlag2 = false;
    AddGroupMember(monster);
}

void Quest::AddGroupMember(Entity* member)
{
    if (!member)
        return;
    // The count rises before slot reuse. Empty entries, whose entity is gone, are filled before
    // the list grows.
    ++spawnedCount;
    for (SafePointer& entry : spawned) {
        if (!entry) {
            entry.Set(member);
            return;
        }
    }
    spawned.emplace_back(member);
}

bool Quest::HasMatchingRevenge() const
{
    return host && host->HasMatchingRevenge(*this);
}

bool Quest::IsReturnNpcAlive() const
{
    // Stricter than QuestEventsIsAlive: here a maxHealth of 0 counts as not alive.
    Entity* npc = host ? host->GetTownNpcOfType(definition->returnNpcType) : nullptr;
    return npc && npc->maxHealth > 0 && npc->health > 0;
}

// ---- Supplies ----------------------------------------------------------------------------------------------------

void Quest::SetSupplyMultiplier(float oldValue, float newValue)
{
    if (!host)
        return;
    std::string supply = TitleListEntry();
    // Titles containing "Food" or "food" adjust the food trade value; all others adjust the second
    // value.
    bool food = supply.find("Food") != std::string::npos || supply.find("food") != std::string::npos;
    // The host's value is changed in place through this reference.
    float& value = host->SupplyTradeValue(food);
    // Mended: a broken game value or old multiplier would spread NaN or infinity to every price.
    if (!std::isfinite(value) || value <= 0.0f || !std::isfinite(oldValue) || oldValue <= 0.0f)
        value = 1.0f;
    else
        value /= oldValue;
    // The old factor is divided out before the new one is applied. For example, value 12 with old
    // 1.5 and new 2 becomes 8, then 16. With maxMult above 0, the new factor is capped at it.
    multiplier = definition->maxMult > 0.0f ? std::min(newValue, definition->maxMult) : newValue;
    value *= multiplier;
}

// ---- The siege ------------------------------------------------------------------------------------------------------

void Quest::FireSiegeProjectiles()
{
    // Each group member that is an Actor fires one projectile. The aim stays at level -1 when
    // there is no world level or game data.
    for (const SafePointer& member : spawned) {
        auto* attacker = member.GetAs<Actor>();
        if (!attacker)
            continue;
        WorldPos aim{-1, 0.0f, 0.0f};
        Level* first = gWorld && gWorld->GetLevelCount() > 0 ? gWorld->GetLevel(0) : nullptr;
        if (first && gGameData) {
            const GameSystemTuning& tuning = gGameData->GetTuning();
            // Picks a block in level 0's grid. For example, with 4 per row and 3 per column, block
            // 9 gives column 9 % 4 = 1 and row 9 / 4 = 2.
            int32_t blocks = std::max(1, tuning.blocksPerRow * tuning.blocksPerColumn);
            int32_t block = DrawIndex(blocks);
            aim = LevelQueries::RandomPointInBlock(*first, block % std::max(1, tuning.blocksPerRow),
                                                   block / std::max(1, tuning.blocksPerRow));
        }
        // Mended: the volley multiplies a copy, so the attacker's own damage stays as it was.
        StatPairList damage = attacker->GetDamageList();
        // The copy is scaled by the definition's damageMult.
        damage.Multiply(definition->damageMult);
        ProjectileLaunch launch;
        // The damage list lives on this loop's stack, so it exists only for the duration of the
        // FireProjectile call below.
        launch.damage = &damage;
        launch.source = attacker;
        launch.startPosition = attacker->position;
        launch.targetPosition = aim;
        // The shot's speed (300) is the "ProjSiege" record's own.
        Entity::FireProjectile(kQuestEventsSiegeProjectile, launch);
    }
}
