// Player -- the host's entity for a client's character: creation, its step, client positions and exploration, targets, item timers, death and resurrection.
#include "entities/Player.h"

#include "core/Database.h"
#include "core/DatabaseEntry.h"
#include "core/DebugSystem.h"
#include "core/EnumTable.h"
#include "core/Event.h"
#include "core/EventSystem.h"
#include "core/LocSystem.h"
#include "core/StringUtil.h"
#include "core/TypeRegistry.h"
#include "entities/Actor.h"
#include "entities/CharacterSettings.h"
#include "entities/EntityCovenant.h"
#include "entities/EntityQuest.h"
#include "entities/GameServices.h"
#include "entities/Inventory.h"
#include "entities/Item.h"
#include "entities/SoulStone.h"
#include "entities/Vendor.h"
#include "rules/CharacterClass.h"
#include "rules/GameData.h"
#include "rules/GameSystemTuning.h"
#include "world/World.h"

#include <algorithm>
#include <cmath>

// This stays null until RegisterEventClass has run. Until then GetEventClass answers with
// Sentient's class.
EventClass* Player::eventClass = nullptr;

namespace {

// The dead loop is asked at a higher priority (15) than the held dying pose (13).
constexpr int32_t kPlayerDyingPriority = 13;
constexpr int32_t kPlayerDeadPriority = 15;
// These are message kinds passed to SendMessage: 2 for lives announcements and 4 for the reasons a
// rise is refused or delayed.
constexpr int32_t kPlayerLivesKind = 2;
constexpr int32_t kPlayerRiseRefusalKind = 4;
constexpr float kPlayerResurrectVolume = 100.0f;
constexpr const char* kPlayerResurrectSound = "Sounds/Player/resurrect.ogg";
constexpr const char* kPlayerRegenEffect = "StatusEffectBasicRegen";
// The kind of the town NPCs' chat line about a player's death.
constexpr int32_t kPlayerDeathChatKind = 24;
// The bags a new character's inventory sizes itself; bags 0 and 25 take their sizes from the
// game data.
constexpr int32_t kPlayerPackBag = 0;
// The belt holds 18 slots, bags 6 and 24 hold 8 each, and the spare weapon set holds 2.
constexpr int32_t kPlayerBeltBag = 1;
constexpr int32_t kPlayerBeltSize = 18;
constexpr int32_t kPlayerSixthBag = 6;
constexpr int32_t kPlayerCovenantHouseBag = 24;
constexpr int32_t kPlayerSmallBagSize = 8;
constexpr int32_t kPlayerBookshelfBag = 25;
constexpr int32_t kPlayerHands = 2;

// This is null without game data. Each caller checks for that and falls back on its own value, for
// example a 32-unit cell in IsWithinUseReach.
const GameSystemTuning* PlayerTuning()
{
    return gGameData ? &gGameData->GetTuning() : nullptr;
}

// A level of -1 marks a gate position that is not set.
WorldPos PlayerNoGatePosition()
{
    WorldPos where;
    where.level = -1;
    return where;
}

// Modes 18 and 19 use their target while they last.
// Trading: the vendor sets up its stock for the customer.
constexpr int32_t kPlayerTradeMode = 22;

bool PlayerModeUsesTarget(int32_t mode)
{
    return mode == 18 || mode == 19;
}

} // namespace

Player::Player() : statistics(PlayerStatistic::kCount)
{
    // These three kill statistics start at -1 rather than whatever value the statistics table is
    // created with.
    statistics.Set(PlayerStatistic::StrongestKilledType, -1);
    statistics.Set(PlayerStatistic::StrongestKillerType, -1);
    statistics.Set(PlayerStatistic::WeakestKillerType, -1);
    lightIntensity = kLightIntensity;
    sentientLightColor = Color{1.0f, 1.0f, 1.0f};
    // Registered here so that the entity's step counts their remaining time down.
    for (RandomTimer& timer : itemTimers) {
        timer.listed = 1;
        timers.push_back(&timer);
    }
    // Without game services every quest slot is null.
    for (std::unique_ptr<EntityQuest>& quest : questSlots)
        quest = gGameServices ? gGameServices->CreatePlayerQuest() : nullptr;
    // This runs last because ResetState resets the quest slots that were just made.
    ResetState();
}

Player::~Player() = default;

void Player::RegisterEventClass(EventSystem& events, TypeRegistry& types)
{
    // Sentient registers first, so the parent type exists when Player is registered under it.
    // Registering a second time with the same registry returns early and subscribes no handlers
    // twice.
    Sentient::RegisterEventClass(events, types);
    if (eventClass && types.FindType("Player") == eventClass)
        return;
    eventClass = types.RegisterType("Player", "Sentient", nullptr, nullptr);
    Listener::Subscribe(eventClass, GetEventId(SentientEvent::Resurrect), &Player::OnResurrectEvent);
    Listener::Subscribe(eventClass, GetEventId(SentientEvent::SuccessfulKill), &Player::OnSuccessfulKillEvent);
    Listener::Subscribe(eventClass, GetEventId(SentientEvent::CreateGate), &Player::OnCreateGateEvent);
}

EventClass* Player::GetEventClass() const
{
    return eventClass ? eventClass : Sentient::GetEventClass();
}

// ---- Creation ---------------------------------------------------------------------------------

void Player::SetUpNew(int32_t classIndex)
{
    // The five base attributes from BaseStrength onward take the class's start values. Health is
    // filled only after RecalculateStats, so it matches the maximum that those attributes give.
    // The regeneration effect is added last, after ResetState.
    SetClass(classIndex, true);
    if (const CharacterClass* playerClass = GetClass())
        for (int32_t i = 0; i < 5; ++i)
            stats.Set(CharacterStat::BaseStrength + i, playerClass->startAttributes[static_cast<size_t>(i)]);
    RecalculateStats(true);
    health = maxHealth;
    ApplyBagSizes();
    ResetState();
    AddStatusEffectByName(kPlayerRegenEffect, this, 1);
}

void Player::ApplyBagSizes()
{
    // The pack and bookshelf sizes come only from game data. Without it those two bags keep
    // whatever size they had.
    if (const GameSystemTuning* tuning = PlayerTuning()) {
        inventory->ResizeBag(kPlayerPackBag, tuning->inventorySize);
        inventory->ResizeBag(kPlayerBookshelfBag, tuning->bookshelfSize);
    }
    inventory->ResizeBag(kPlayerBeltBag, kPlayerBeltSize);
    inventory->ResizeBag(kPlayerSixthBag, kPlayerSmallBagSize);
    inventory->ResizeBag(kPlayerCovenantHouseBag, kPlayerSmallBagSize);
    // The spare weapon set's two hands: there before the first swap, so the inventory can fill them.
    inventory->ResizeBag(InventoryGroupIndex::Backup, kPlayerHands);
}

void Player::ResetState()
{
    interactionMode = 0;
    // Both gate positions go back to level -1 and all four gate pointers are cleared, so no old
    // gate survives a reset.
    playerGatePosition = PlayerNoGatePosition();
    raidGatePosition = PlayerNoGatePosition();
    for (SafePointer* gate : {&playerGate, &homeGate, &raidGate, &raidHomeGate})
        gate->Set(nullptr);
    ReleaseTargets();
    ResetQuestSlots();
    MakeSavedListsReady();
    moveTargetValid = false;
    killingSpree.Clear();
    specificSpree.Clear();
    objectSpree.Clear();
    massacre.Clear();
}

void Player::ReleaseTargets()
{
    selectedTarget.Set(nullptr);
    interactionTarget.Set(nullptr);
    autoTarget.Set(nullptr);
}

// ---- The step -----------------------------------------------------------------------------------

void Player::Update(float seconds)
{
    // The house bag is watched and the auto target chosen before Sentient's step runs. A maxHealth
    // of 0 counts as living, so a player whose health was never computed does not start dying.
    WatchHouseBag();
    ChooseAutoTarget();
    Sentient::Update(seconds);
    AdvancePlayTime(seconds);
    if (health > 0 || maxHealth == 0) {
        AdvanceQuests(seconds);
        CheckHealthBonuses();
        intensity.Update(seconds);
    } else {
        UpdateDying();
    }
}

// A hidden player picks no fights; otherwise the nearest engaged enemy, its own or its party's.
void Player::ChooseAutoTarget()
{
    // A living current target is kept. Otherwise the player's own nearest engaged enemy is tried
    // first, then each companion in turn until one answers. When the player is hidden or auto
    // targeting is off, the target is cleared.
    Entity* current = autoTarget.GetAs<Entity>();
    if (current && !current->IsDead())
        return;
    const GameSystemTuning* tuning = PlayerTuning();
    Entity* chosen = nullptr;
    if (tuning && tuning->autoTarget && !(flags & kFlagHidden)) {
        chosen = GetNearestEngaged();
        std::vector<int32_t> party;
        CollectCompanionNumbers(party);
        for (size_t i = 0; !chosen && i < party.size(); ++i)
            if (auto* member = dynamic_cast<Sentient*>(gGameServices ? gGameServices->GetEntity(party[i]) : nullptr))
                chosen = member->GetNearestEngaged();
    }
    autoTarget.Set(chosen);
}

void Player::AdvancePlayTime(float seconds)
{
    // A negative step counts as 0. A total strictly above kMillisecondsPerDay loses one day's
    // worth and adds one to DaysPlayed, and at most one day is counted per step. For example, 400
    // ms short of a day plus a 0.5 s step leaves 100 ms stored and one more day played.
    int64_t milliseconds = static_cast<int64_t>(statistics.Get(PlayerStatistic::PlayMilliseconds)) +
                           static_cast<int64_t>(std::floor(std::max(seconds, 0.0f) * 1000.0f));
    if (milliseconds > kMillisecondsPerDay) {
        milliseconds = std::max<int64_t>(milliseconds - kMillisecondsPerDay, 0);
        statistics.Add(PlayerStatistic::DaysPlayed, 1);
    }
    statistics.Set(PlayerStatistic::PlayMilliseconds, static_cast<int32_t>(milliseconds));
}

void Player::UpdateDying()
{
    // The dying pose is started once, on the first step at no health. The state becomes kDead only
    // on a step where finished is set and the dead loop is accepted.
    if (dyingState == PlayerDying::kAlive) {
        PlayAnimation("dying", kPlayerDyingPriority, AnimationMode::Hold, false);
        dyingState = PlayerDying::kDying;
    }
    if (finished && PlayAnimation("dead", kPlayerDeadPriority, AnimationMode::Loop, false))
        dyingState = PlayerDying::kDead;
}

// ---- Moving and exploring ----------------------------------------------------------------------

bool Player::SetClientPosition(const WorldPos& where)
{
    // An unknown level or a non-finite coordinate is refused and logged at debug level 2. The
    // player stays where it was.
    bool known = gGameServices && gGameServices->IsKnownLevel(where.level);
    if (!known || !std::isfinite(where.x) || !std::isfinite(where.y)) {
        DebugSystem::Print(2, "Refused a client position (level %d) for player %d\n", where.level, entityNumber);
        return false;
    }
    SetPosition(where);
    return true;
}

void Player::SetPosition(const WorldPos& newPosition)
{
    // A move smaller than kMinimumMove on both axes within the same level is ignored completely:
    // there is no notification, no target drop and no exploration. Any real move drops the auto
    // target, so the next step chooses a new one.
    if (newPosition.level == position.level && std::fabs(newPosition.x - position.x) < kMinimumMove &&
        std::fabs(newPosition.y - position.y) < kMinimumMove)
        return;
    Sentient::SetPosition(newPosition);
    Notify(1, nullptr);
    autoTarget.Set(nullptr);
    RecordExplored(newPosition.level);
}

bool Player::IsLevelExplored(int32_t level) const
{
    // A negative level, or one beyond the recorded ones, reads as unexplored.
    return level >= 0 && level < static_cast<int32_t>(exploredLevels.size()) &&
           exploredLevels[static_cast<size_t>(level)];
}

void Player::RecordExplored(int32_t level)
{
    if (level < 0 || IsLevelExplored(level))
        return;
    // The list grows to reach the new level, and every level in the gap is left unexplored.
    if (level >= static_cast<int32_t>(exploredLevels.size()))
        exploredLevels.resize(static_cast<size_t>(level) + 1, false);
    exploredLevels[static_cast<size_t>(level)] = true;
    // Level 0 is marked but gives no experience. Each other level pays once, at its monster level
    // (1 without a world). The client line is sent only when some experience was gained.
    if (level == 0)
        return;
    int32_t monsterLevel = gWorld ? gWorld->GetLevelMonsterLevel(level) : 1;
    int32_t gained = GainExperience(monsterLevel, ExperienceKind::kLevel, 1.0f);
    if (gained > 0)
        QueueLine(StringFormat("dmg %d +%d$$xp$$", entityNumber, gained));
}

// ---- Targets ------------------------------------------------------------------------------------

void Player::SetInteraction(int32_t mode, int32_t targetNumber)
{
    Entity* target = gGameServices ? gGameServices->GetEntity(targetNumber) : nullptr;
    Entity* old = interactionTarget.GetAs<Entity>();
    // Asking again for the same mode and target does nothing.
    if (mode == interactionMode && target == old)
        return;
    // For modes 18 to 21, a target out of reach refuses the whole request, and the old mode and
    // target stay.
    if (target && mode >= 18 && mode <= 21 && !IsWithinUseReach(*target))
        return;
    // The old target hears that its use has ended only when the old mode was 18 or 19.
    if (PlayerModeUsesTarget(interactionMode) && old)
        old->OnUseEnded(this);
    interactionMode = mode;
    SetInteractionTarget(target);
    if (!target)
        return;
    // With a null target, the mode changes and nothing is used. Modes 18 and 19 call OnUsedBy,
    // modes 20 and 21 call Use, and the trade mode meets a vendor only when the target is one.
    if (PlayerModeUsesTarget(mode))
        target->OnUsedBy(this);
    else if (mode == 20 || mode == 21)
        target->Use(this);
    else if (auto* vendor = dynamic_cast<Vendor*>(target); vendor && mode == kPlayerTradeMode)
        vendor->MeetCustomer(this);
}

bool Player::IsWithinUseReach(const Entity& target) const
{
    const GameSystemTuning* tuning = PlayerTuning();
    float cell = tuning ? tuning->gridSize.x : 32.0f;
    // The reach is both radii plus two cells. For example, radii of 10 and 12 with a 32-unit cell
    // give 86, which is compared against the squared distance.
    float reach = radius + target.radius + 2.0f * cell;
    // A level that does not touch the player's lies far away in the player's frame.
    Vector2 delta = target.position.DeltaTo(position);
    return std::isfinite(delta.x) && std::isfinite(delta.y) && delta.x * delta.x + delta.y * delta.y <= reach * reach;
}

void Player::SetInteractionTarget(Entity* target)
{
    selectedTarget.Set(target);
    interactionTarget.Set(target);
}

Entity* Player::GetCurrentTarget() const
{
    // A selected target is kept while it is not dead. The auto target counts only in mode 3 and
    // only while it is alive.
    Entity* selected = selectedTarget.GetAs<Entity>();
    if (selected && !selected->IsDead())
        return selected;
    Entity* automatic = autoTarget.GetAs<Entity>();
    if (interactionMode == 3 && automatic && automatic->IsAlive())
        return automatic;
    return nullptr;
}

void Player::OnAttackedBy(Entity* attacker)
{
    // An attack by the player on itself changes neither Sentient's reaction nor the auto target.
    if (attacker == this)
        return;
    Sentient::OnAttackedBy(attacker);
    RetargetOn(attacker);
}

void Player::RetargetOn(Entity* attacker)
{
    const GameSystemTuning* tuning = PlayerTuning();
    Entity* current = autoTarget.GetAs<Entity>();
    if (!tuning || !tuning->autoTarget || !attacker || attacker == current)
        return;
    // The attacker replaces the current target only when there is none, when it is dead, or when
    // it is at least kAutoTargetRange cells away, measured with the cell's x size.
    bool replace = !current || current->IsDead();
    if (!replace) {
        float dx = current->position.x - position.x;
        float dy = current->position.y - position.y;
        replace = std::sqrt(dx * dx + dy * dy) >= kAutoTargetRange * tuning->gridSize.x;
    }
    if (!replace)
        return;
    autoTarget.Set(attacker);
    // The retarget timer is started only when it is not already counting, so repeated hits do not
    // lengthen it.
    if (!retargetTimer.running || retargetTimer.remaining <= 0.0f) {
        retargetTimer.total = kRetargetSeconds;
        retargetTimer.remaining = kRetargetSeconds;
        retargetTimer.running = 1;
    }
}

// ---- Relations --------------------------------------------------------------------------------

namespace {

// An actor whose definition says it cannot be attacked.
bool PlayerActorIsProtected(const Actor& actor)
{
    // Only an actor with a definition can be protected.
    return actor.GetDefinition() && !actor.DefBool("CanBeAttacked");
}

} // namespace

bool Player::IsRelatedTo(const Entity* other) const
{
    // For a non-actor, the answer is true when it is alive and does not share the player's
    // covenant. A covenant index of -1 never counts as shared. For an actor, a protected one is
    // false, a non-NPC is true, and an NPC is true only at relationship 0.
    if (!other || other == this || !other->CanBeAttacked())
        return false;
    const auto* actor = dynamic_cast<const Actor*>(other);
    if (!actor)
        return other->IsAlive() && !(covenantIndex >= 0 && other->covenantIndex == covenantIndex);
    if (PlayerActorIsProtected(*actor))
        return false;
    if (!actor->npc)
        return true;
    return gGameServices && gGameServices->GetRelationship(this, other) == 0;
}

bool Player::IsNeverHostileTo(const Entity* other) const
{
    // A player without a covenant is never counted as never-hostile to anyone. For another member
    // of a covenant the relationship must be above 0. For an NPC actor it must be above 1. A
    // protected actor is always counted, and any other non-actor never is.
    if (!other || !GetCovenant())
        return false;
    if (other->GetCovenant())
        return gGameServices && gGameServices->GetRelationship(this, other) > 0;
    const auto* actor = dynamic_cast<const Actor*>(other);
    if (!actor)
        return false;
    if (PlayerActorIsProtected(*actor))
        return true;
    return actor->npc && gGameServices && gGameServices->GetRelationship(this, other) > 1;
}

bool Player::TalksToOwnCovenantNpc() const
{
    const auto* npc = dynamic_cast<const Actor*>(GetInteractionTarget());
    // A player without a covenant (index -1) never counts as talking to its own covenant's NPC.
    return npc && npc->npc && covenantIndex >= 0 && npc->covenantIndex == covenantIndex;
}

// ---- Small answers ----------------------------------------------------------------------------

void Player::GetCombatEffect(int32_t kind, std::string& out) const
{
    // The output is cleared first, so any refusal leaves it empty.
    out.clear();
    const DatabaseEntry* record = GetClass() ? GetClass()->GetEntry() : nullptr;
    const EnumTable* kinds = EnumTable::Find("AttackSoundType");
    if (!record || !kinds || kind < 0 || kind >= AttackSoundType::kCount)
        return;
    // Keys asked for: "CombatEffect" + AttackSoundType.
    out = record->GetString("CombatEffect" + kinds->GetName(kind));
}

void Player::GetAnchorPosition(WorldPos& out) const
{
    out = skillTargetPosition;
    out.wrap = true;
}

void Player::ReportDamageDealt(int32_t total)
{
    // These best-of statistics only ever rise: each report keeps the larger of the stored value
    // and the new one.
    statistics.Set(PlayerStatistic::LargestSkillDamage, std::max(statistics.Get(PlayerStatistic::LargestSkillDamage), total));
}

void Player::ReportHealingDone(int32_t amount)
{
    statistics.Set(PlayerStatistic::LargestHeal, std::max(statistics.Get(PlayerStatistic::LargestHeal), amount));
}

void Player::OnTrapDisarmed(int32_t level)
{
    statistics.Set(PlayerStatistic::BestTrapDisarmed, std::max(statistics.Get(PlayerStatistic::BestTrapDisarmed), level));
}

namespace {

// The covenant this player's covenant adventures with; null without either.
EntityCovenant* PlayerPartnerCovenant(const Player& player)
{
    const EntityCovenant* own = player.GetCovenant();
    return own && gGameServices ? gGameServices->GetCovenant(own->GetPartnerIndex()) : nullptr;
}

} // namespace

float Player::GetLootMoneyFactor() const
{
    // Loot money is halved whenever the player's covenant has a partner covenant that can be
    // found.
    return PlayerPartnerCovenant(*this) ? 0.5f : 1.0f;
}

void Player::OnVictimLooted(Entity* victim)
{
    const EntityCovenant* partner = PlayerPartnerCovenant(*this);
    if (partner && victim)
        partner->CheckMemberItems(*victim);
}

bool Player::IsItemTimerReady(int32_t index) const
{
    // Timer 0 and any index out of range always read as ready. Otherwise a timer is ready when it
    // is not running or has counted down to 0.
    if (index <= 0 || index >= kItemTimerCount)
        return true;
    const RandomTimer& timer = itemTimers[static_cast<size_t>(index)];
    return !timer.running || timer.remaining <= 0.0f;
}

void Player::SetItemTimer(int32_t index, float seconds)
{
    // Timer 0 stands for items without a cooldown.
    if (index <= 0 || index >= kItemTimerCount)
        return;
    RandomTimer& timer = itemTimers[static_cast<size_t>(index)];
    timer.total = seconds;
    timer.remaining = seconds;
    timer.running = 1;
    // This player's client is told of the cooldown, with the seconds rounded to one decimal.
    QueueLine(StringFormat("itemTimer %d %.1f", index, seconds));
}

float Player::GetSizeScale() const
{
    const DatabaseEntry* record = GetClass() ? GetClass()->GetEntry() : nullptr;
    // The class record's Scale is used, or 1 without a class or record.
    return record ? record->GetFloat("Scale", 1.0f) : 1.0f;
}

void Player::SendMessage(std::string_view text, int32_t kind)
{
    // Mended: every client heard each player's refusals, and one client's flood of them pushed
    // the others' own lines out of their updates.
    if (gGameServices)
        gGameServices->SendMessageTo(entityNumber, text, kind);
}

void Player::QueueWarpDirection()
{
    // Only this player's client is told the facing.
    if (gGameServices)
        gGameServices->QueueClientCommandFor(entityNumber, StringFormat("warpDir %d", facing));
}

void Player::Warp(const WorldPos& target)
{
    // Sentient's warp runs first. The check that follows matches the one in SetClientPosition, so
    // the client hears only of warps onto a known level with finite coordinates.
    Sentient::Warp(target);
    // A refused warp left the player where it stood: nothing to tell.
    bool known = gGameServices && gGameServices->IsKnownLevel(target.level);
    if (!known || !std::isfinite(target.x) || !std::isfinite(target.y))
        return;
    if (gGameServices)
        gGameServices->QueueClientCommandFor(entityNumber,
                                             StringFormat("warp %d %.1f %.1f", position.level, position.x, position.y));
    moveTarget = position;
    moveTargetValid = true;
}

void Player::QueueLine(std::string_view text)
{
    // This goes through QueueClientCommand, not the per-player command that the warp lines use.
    if (gGameServices)
        gGameServices->QueueClientCommand(text);
}

// ---- Death and resurrection ------------------------------------------------------------------

void Player::OnDeath(Entity* killer)
{
    // Sentient's death handling and the killer's record come first. A kill by a member of a
    // covenant, other than the player itself, skips the experience debt, the soul stone and the
    // NPC chat. The death line is sent only when the killer has a net record.
    Sentient::OnDeath(killer);
    RecordKiller(killer);
    bool byCovenant = killer && killer != this && killer->GetCovenant();
    // A death at a covenant member's hands costs no experience and leaves no stone.
    if (!byCovenant) {
        LeaveSoulStone(AddXpDebtOnDeath());
        if (gGameServices)
            gGameServices->AddDynamicNpcChat(kPlayerDeathChatKind, playerName, 0);
    }
    if (const DatabaseEntry* named = killer ? killer->GetNetRecord() : nullptr)
        QueueLine(StringFormat("death %d", named->GetId()));
    intensity.Add(killer, IntensityEvent::Killed);
}

void Player::LeaveSoulStone(int32_t debt)
{
    // A soul stone is spawned only when the database holds its record.
    if (gGameServices && gDatabase && gDatabase->FindEntryByName(SoulStone::kRecordName))
        gGameServices->SpawnSoulStone(*this, debt);
}

void Player::OnResurrectEvent(Event&)
{
    Resurrect(true);
}

std::string_view Player::WhyNoRise() const
{
    // An empty answer means the player may rise. Running out of lives is checked before the flag
    // that keeps a character dead.
    const GameSystemTuning* tuning = PlayerTuning();
    if (tuning && tuning->limitedLives && stats.Get(CharacterStat::Lives) < 1)
        return "$$NoLivesLeft$$";
    // Mended: a hardcore character rose again at the lifestone, though its one life was spent.
    if (GetCharacterFlag(CharacterFlag::kStaysDead))
        return "$$DeadHardcoreGone$$";
    return {};
}

void Player::Resurrect(bool atHome)
{
    // Only a dead player that is allowed to rise goes on. The warp home happens while the player
    // is still dead.
    if (!IsDead() || !WhyNoRise().empty())
        return;
    const GameSystemTuning* tuning = PlayerTuning();
    bool limitedLives = tuning && tuning->limitedLives;
    EntityCovenant* covenant = GetCovenant();
    if (atHome && covenant)
        Warp(covenant->GetResurrectPosition(*this));
    float healthPercent = tuning ? tuning->resurrectHealthPercent : 0.0f;
    // Health is the tuning's share of the maximum, at least 1. For example, 0.25 of 200 gives 50,
    // and no tuning gives 1.
    health = std::max(1, static_cast<int32_t>(healthPercent * static_cast<float>(maxHealth)));
    if (stats.Get(CharacterStat::MaxPower) > 0 && tuning) {
        int32_t power = static_cast<int32_t>(tuning->resurrectPowerPercent *
                                             static_cast<float>(stats.Get(CharacterStat::MaxPower)));
        // Power is raised to the tuning's share of its maximum but never lowered.
        stats.Set(CharacterStat::Power, std::max(stats.Get(CharacterStat::Power), power));
    }
    PlayAnimation("idle", AnimationPriority::kAlwaysWins, AnimationMode::ReturnToIdle, true);
    dyingState = PlayerDying::kAlive;
    netFlag = true;
    if (gGameServices)
        gGameServices->NotifyObjectsOfKind33(*this);
    QueueWorldEvent(kPlayerResurrectSound, 0.0f, kPlayerResurrectVolume);
    // Lives drop by one, floored, and are then announced. The bonus is awarded only on the rise
    // that leaves 0 lives.
    if (limitedLives) {
        stats.SubtractFloored(CharacterStat::Lives, 1);
        AnnounceLivesLeft();
        if (stats.Get(CharacterStat::Lives) == 0 && tuning->bonusNoLivesLeftScore > 0)
            AwardBonus("BonusNoLivesLeft", tuning->bonusNoLivesLeftScore);
    }
    lowestHealth = 0;
}

void Player::AnnounceLivesLeft()
{
    int32_t lives = stats.Get(CharacterStat::Lives);
    // Exactly one life uses its own text. Any other count, 0 included, goes through the XLivesLeft
    // token.
    if (lives == 1)
        SendMessage("$$OneLifeLeft$$", kPlayerLivesKind);
    else
        SendMessage(MakeLocToken("XLivesLeft", "%d", lives), kPlayerLivesKind);
}

void Player::RequestResurrect()
{
    // Mended: a fallen player who could not rise was made to wait for nothing, and told nothing.
    if (std::string_view why = WhyNoRise(); IsDead() && !why.empty()) {
        SendMessage(why, kPlayerRiseRefusalKind);
        return;
    }
    EntityCovenant* covenant = GetCovenant();
    float wait = covenant ? covenant->GetResurrectionTime(this) : 0.0f;
    // With no covenant, or a wait of 0 or less, the rise happens at once.
    if (wait <= 0.0f) {
        Resurrect(true);
        return;
    }
    double now = gGameServices ? gGameServices->GetGameTime() : 0.0;
    // A rise already under way keeps its own clock: asking again neither restarts nor skips it,
    // and is told how long is left.
    if (StartTimedEvent(GetEventId(SentientEvent::Resurrect), 7, wait))
        riseDue = now + wait;
    else
        SendMessage(MakeLocToken("Resurrecting", "%d", static_cast<int32_t>(std::ceil(riseDue - now))),
                    kPlayerRiseRefusalKind);
}

// A player is never counted as free, whatever Entity's rule is.
bool Player::IsFree() const
{
    return false;
}
