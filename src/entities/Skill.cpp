// Skill -- a skill known by a host entity: its use check with the refusals, its use in stages, its cooldown, its use-check gate and its passive share.
#include "entities/Skill.h"

#include "core/Database.h"
#include "core/DatabaseEntry.h"
#include "core/DebugSystem.h"
#include "core/LocSystem.h"
#include "core/RandomSystem.h"
#include "core/StringUtil.h"
#include "entities/Actor.h"
#include "entities/GameServices.h"
#include "entities/Item.h"
#include "entities/ItemGround.h"
#include "entities/Sentient.h"
#include "entities/StatusEffect.h"
#include "rules/CharacterClass.h"
#include "rules/GameData.h"
#include "rules/skills/SkillDefinition.h"
#include "resources/models/Animation.h"
#include "rules/statuseffects/StatusEffectBase.h"

#include <algorithm>
#include <cmath>

namespace {

// The kind of the notice that a skill's item lies at its owner's feet.
constexpr int32_t kSkillItemNoticeKind = 4;

// One refusal: the message key and the kind passed with it to SendMessage. SendRefusal indexes the
// table below directly by the SkillUseResult code, so the entries must stay in the enum's order.
struct SkillRefusal {
    const char* key;
    int32_t kind;
};

// By SkillUseResult; a null key tells nobody. NoPower is built from the class's power name.
constexpr SkillRefusal kSkillRefusals[SkillUseResult::kCount] = {
    {nullptr, 0},
    {nullptr, 0},
    {nullptr, 0},
    {"$$CantUseWhenDead$$", 5},
    {"$$DontHaveSkill$$", 5},
    {"$$CantUseYet$$", 5},
    {nullptr, 4},
    {"$$NeedAnEnemy$$", 5},
    {"$$CanOnlyUseInCombat$$", 5},
    {"$$OutOfRange$$", 5},
    {"$$MissingRequirement$$", 5},
    {"$$BlockedFromUsing$$", 5},
    {"$$DontMeetRequirements$$", 5},
    {"$$CantSee$$", 5},
    {"$$InViewOfEnemies$$", 5},
};

// Priorities and modes of the animations a use plays.
constexpr int32_t kSkillIdlePriority = 1;
// The skill's own animation plays at priority 11, one above the looping cast animation's 10, and
// both sit above idle's 1.
constexpr int32_t kSkillCastPriority = 10;
constexpr int32_t kSkillAnimationPriority = 11;
// The name of the event looked up in the skill's animation. When that event has a positive time,
// Execute splits the use and applies the effects at that moment.
constexpr const char* kSkillMarker = "skillMarker";

// Only an entity with a health pool can be dead. With maxHealth 0, health 0 still does not count
// as dead.
bool SkillIsDead(const Entity& entity)
{
    return entity.maxHealth > 0 && entity.health <= 0;
}

// The time of the "skillMarker" event in the named animation of the user's model.
float SkillMarkerTime(const Sentient& user, const std::string& animation)
{
    // An empty animation name skips the lookup. A missing record yields 0, which Execute reads as
    // "no marker".
    const Animation* record = animation.empty() ? nullptr : user.FindAnimationRecord(animation);
    return record ? record->GetServerEventTime(kSkillMarker, user.speed) : 0.0f;
}

} // namespace

// ---- Derived values -------------------------------------------------------------------------

int32_t Skill::GetPowerCost(const Sentient* user) const
{
    // With no user, the definition's cost at this level is returned unmodified. A user flagged
    // SkillMarked pays nothing.
    if (!definition)
        return 0;
    if (user && (user->flags & EntityFlag::SkillMarked))
        return 0;
    // The base cost at the skill's level is adjusted by the user's PowerNeeded dynamic stat.
    // Execute and Perform compare and charge this adjusted value.
    int32_t cost = definition->GetPowerAtLevel(GetLevel());
    if (user)
        user->ApplyDynamicStatToInt(DynamicStat::PowerNeeded, cost);
    return cost;
}

// The user's CastTime dynamic stat adjusts the level's base time. A null user gets the raw
// definition value.
float Skill::GetCastTime(const Sentient* user) const
{
    if (!definition)
        return 0.0f;
    float time = definition->GetCastTimeAtLevel(GetLevel());
    if (user)
        user->ApplyDynamicStat(DynamicStat::CastTime, this, time);
    return time;
}

float Skill::GetHateChange(const Sentient& user) const
{
    if (!definition)
        return 0.0f;
    float hate = definition->GetHateChangeAtLevel(GetLevel());
    user.ApplyDynamicStat(DynamicStat::HateChange, this, hate);
    return hate;
}

// Judged by the unmodified cast time. A skill whose cast time a user's stats bring to 0 still
// counts as a spell here, while Execute decides deferral with the adjusted time.
bool Skill::IsSpell() const
{
    return definition && definition->GetCastTimeAtLevel(GetLevel()) > 0.0f;
}

// Returns -1 without a definition or database entry. This id goes into the usedSkill client
// commands and StartSkillUse.
int32_t Skill::GetRecordId() const
{
    return definition && definition->GetEntry() ? definition->GetEntry()->GetId() : -1;
}

// Compares pointers against the service's player list, so any non-player Sentient (or no services
// at all) counts as not a player.
bool Skill::IsPlayerUser(const Sentient* user) const
{
    if (!user || !gGameServices)
        return false;
    const auto& players = gGameServices->GetPlayers();
    return std::find(players.begin(), players.end(), user) != players.end();
}

// ---- The use check ---------------------------------------------------------------------------

bool Skill::HasSkill(const Sentient& user) const
{
    // No definition means not known. A basic skill is known by everyone, whatever their stats.
    if (!definition || definition->basicSkill)
        return definition != nullptr;
    // Without a stat requirement, the skill's slot number is read as a stat index and must hold a
    // positive value. Slot 0 is never known.
    if (definition->statReq == CharacterStat::None) {
        int32_t slot = GetSlotNumber();
        return slot != 0 && user.GetStat(slot) > 0;
    }
    return user.GetStat(definition->statReq) >= definition->pointsReq;
}

bool Skill::CanSeeTarget(const Sentient& user, const Entity* target) const
{
    // Requires a non-null definition, which CheckUse ensures. The test passes for skills that need
    // no enemy, or when there is no target.
    return !definition->needsEnemy || !target || user.CanSee(target);
}

bool Skill::IsAnchorBlocked(const Sentient& user) const
{
    // Only alwaysWorks projectile skills trace from the user to its anchor position. A hit
    // reported by TraceLine blocks the use.
    if (definition->projectile.empty() || !definition->alwaysWorks || !gGameServices)
        return false;
    WorldPos anchor;
    user.GetAnchorPosition(anchor);
    float fraction = 1.0f;
    return gGameServices->TraceLine(user.position, anchor, &user, nullptr, fraction);
}

// Checks 5 to 11: whether the user may use the skill now.
int32_t Skill::CheckReadiness(const Sentient& user, const Entity* target, int32_t stage) const
{
    // The first failing check decides the code, so a user who is both blocked and on cooldown gets
    // the Blocked message.
    if (!user.CanUseSkills(IsSpell()))
        return SkillUseResult::Blocked;
    // Only a request needs the use-check gate to be armed. The CastDone and Marker stages passed
    // it when they were requested. Refused has no key, so it is silent.
    if (stage == SkillStage::Request && !armed)
        return SkillUseResult::Refused;
    if (!CanSeeTarget(user, target) || IsAnchorBlocked(user))
        return SkillUseResult::CantSee;
    if (!IsReady())
        return SkillUseResult::NotReady;
    if (stage == SkillStage::Request && definition->waitForAnim && user.IsPlayingAnimation(definition->animation))
        return SkillUseResult::Busy;
    if (definition->noAttackers && user.HasEnemyNear())
        return SkillUseResult::Watched;
    return SkillUseResult::Ok;
}

// Checks 12 to 17: equipment, power, target, state and range.
int32_t Skill::CheckRequirements(const Sentient& user, const Entity* target) const
{
    // Power is compared with the base cost at this level. Execute later compares with the
    // user-adjusted cost from GetPowerCost.
    if (!HasRequiredEquipment(&user))
        return SkillUseResult::Requirements;
    if (user.GetStat(CharacterStat::Power) < definition->GetPowerAtLevel(GetLevel()))
        return SkillUseResult::NoPower;
    // An enemy skill needs a target the user IsRelatedTo. A combat-only skill only needs some
    // target.
    if (definition->needsEnemy && (!target || !user.IsRelatedTo(target)))
        return SkillUseResult::NeedEnemy;
    if (definition->combatOnly && !target)
        return SkillUseResult::NotInCombat;
    if (!definition->MatchesEntityStates(user.entityState))
        return SkillUseResult::MissingState;
    if (definition->needsEnemy && !IsTargetInReach(&user, target))
        return SkillUseResult::OutOfRange;
    return SkillUseResult::Ok;
}

int32_t Skill::CheckUse(Sentient* user, Entity* target, int32_t stage, bool force) const
{
    // With no user or definition the result is Refused, which sends nothing. force skips every
    // later check, the death check included.
    if (!user || !definition)
        return SkillUseResult::Refused;
    if (force)
        return SkillUseResult::Ok;
    if (SkillIsDead(*user))
        return SkillUseResult::Dead;
    if (!HasSkill(*user))
        return SkillUseResult::NotKnown;
    int32_t code = CheckReadiness(*user, target, stage);
    // Requirements are checked only after every readiness check has passed.
    return code != SkillUseResult::Ok ? code : CheckRequirements(*user, target);
}

bool Skill::IsTargetInReach(const Entity* user, const Entity* target) const
{
    if (!definition || !user || !target)
        return false;
    // The definition's range-and-sight test is used only when both sides are SkillUsers.
    const auto* userSkills = dynamic_cast<const SkillUser*>(user);
    const auto* targetSkills = dynamic_cast<const SkillUser*>(target);
    if (userSkills && targetSkills)
        return definition->IsTargetInRangeAndSight(userSkills, targetSkills);
    // A target that is no sentient (a chest, a door) is judged by the range limits alone.
    float distance = EntityDistance2D(user, target, true);
    // A range limit of 0 means no limit on that side. For example, minRange 0, maxRange 5 and
    // distance 6 gives out of range.
    return !(definition->minRange != 0.0f && distance < definition->minRange) &&
           !(definition->maxRange != 0.0f && distance > definition->maxRange);
}

void Skill::SendRefusal(Sentient* user, int32_t code) const
{
    // Codes outside the table are ignored.
    if (!user || code < 0 || code >= SkillUseResult::kCount)
        return;
    const SkillRefusal& refusal = kSkillRefusals[code];
    // The power message names the class's power. With no class, the name is an empty string.
    if (code == SkillUseResult::NoPower) {
        const CharacterClass* characterClass = user->GetClass();
        std::string powerName = characterClass ? characterClass->powerName : std::string();
        user->SendMessage(MakeLocToken("NotEnoughPower", "%s", powerName.c_str()), refusal.kind);
    } else if (code == SkillUseResult::Blocked) {
        user->SendMessage(BlockedMessage(*user), refusal.kind);
    } else if (refusal.key) {
        user->SendMessage(refusal.key, refusal.kind);
    }
}

// Names the effect in the way, so that a player knows what to wait out or cure.
std::string Skill::BlockedMessage(const Sentient& user) const
{
    // When no blocking effect is found, or it has no name, the generic Blocked key is sent.
    const StatusEffect* blocker = user.FindSkillBlocker(IsSpell());
    if (!blocker || blocker->name.empty())
        return kSkillRefusals[SkillUseResult::Blocked].key;
    // The length is passed with the pointer, so only the name's own characters are formatted.
    return MakeLocToken("BlockedBy", "%.*s", static_cast<int>(blocker->name.size()), blocker->name.data());
}

bool Skill::IsValidTarget(const Entity* candidate) const
{
    if (!definition || !candidate)
        return false;
    // Targets are judged for the skill's owner, not for whoever is using it.
    const Entity* user = ownerSentient;
    if (definition->needsFriend) {
        const auto* actor = dynamic_cast<const Actor*>(candidate);
        bool npc = actor && actor->npc &&
                   (actor->covenantIndex == -1 || (user && actor->covenantIndex == user->covenantIndex));
        return npc || (user && user->IsFriendly(candidate));
    }
    // A skill that needs neither a friend nor an enemy accepts no target here.
    return definition->needsEnemy && ownerSentient && ownerSentient->IsRelatedTo(candidate);
}

// ---- Use and execution -----------------------------------------------------------------------

void Skill::Use(Sentient* user, Entity* target, int32_t stage, bool force)
{
    if (!definition)
        return;
    int32_t code = CheckUse(user, target, stage, force);
    // Each refusal is reported as Failed, so FinishUse still runs its failure handling after the
    // message.
    int32_t result = SkillExecution::Failed;
    if (code != SkillUseResult::Ok)
        SendRefusal(user, code);
    else
        result = Execute(user, target, stage, force);
    FinishUse(user, result, stage);
}

void Skill::FinishUse(Sentient* user, int32_t result, int32_t stage)
{
    // Nothing means Defer could not schedule the next stage. Nothing is reported and nothing is
    // reset.
    if (result == SkillExecution::Nothing)
        return;
    bool player = IsPlayerUser(user);
    if (result == SkillExecution::Executed) {
        // A completed use starts the reuse timer at its full length, reports success to a player
        // and restarts the use-check gate.
        float reuse = definition->GetReuseTimeAtLevel(GetLevel());
        reuseTimer.total = reuse;
        reuseTimer.remaining = reuse;
        reuseTimer.running = 1;
        if (player)
            gGameServices->QueueClientCommand(StringFormat("usedSkill %d %d", GetRecordId(), 1));
        RestartUseCheck();
        return;
    }
    // A deferred use is also reported with 0, then returns below because it is not a failure.
    if (player)
        gGameServices->QueueClientCommand(StringFormat("usedSkill %d %d", GetRecordId(), 0));
    if (result != SkillExecution::Failed || !user)
        return;
    // Only failures after the request stage put the model back into looping idle, and only for
    // skills that have an animation.
    if (stage != SkillStage::Request && (!definition->animation.empty() || !definition->castingAnimation.empty()))
        user->PlayAnimation("idle", kSkillIdlePriority, AnimationMode::Loop, false);
    user->Notify(SentientNotice::kActionCancelled, nullptr);
}

int32_t Skill::Execute(Sentient* user, Entity* target, int32_t stage, bool force)
{
    if (!user || !definition)
        return SkillExecution::Failed;
    // The given target is used only for enemy skills. Every other skill takes the user's current
    // target, and CheckUse runs again against that resolved target.
    Entity* resolved = definition->needsEnemy && target ? target : user->GetCurrentTarget();
    if (CheckUse(user, resolved, stage, force) != SkillUseResult::Ok)
        return SkillExecution::Failed;
    // This compares with the user-adjusted cost, which can differ from the base cost
    // CheckRequirements used.
    if (user->GetStat(CharacterStat::Power) < GetPowerCost(user))
        return SkillExecution::Failed;
    user->Notify(SentientNotice::kSkillStarting, nullptr);
    // For example, a spell with a 2 s cast and its marker at 0.5 s goes: Request loops the cast
    // animation and defers 2 s to CastDone. CastDone plays the animation and defers 0.5 s to
    // Marker. Marker performs the effects.
    if (stage == SkillStage::Request && GetCastTime(user) > 0.0f) {
        if (!definition->castingAnimation.empty())
            user->PlayAnimation(definition->castingAnimation, kSkillCastPriority, AnimationMode::Loop, false);
        return Defer(*user, target, SkillStage::CastDone);
    }
    // Request without a cast time, or CastDone, waits for the animation's marker whenever one
    // exists.
    if (stage != SkillStage::Marker && SkillMarkerTime(*user, definition->animation) > 0.0f) {
        user->PlayAnimation(definition->animation, kSkillAnimationPriority, AnimationMode::ReturnToIdle, true);
        return Defer(*user, target, SkillStage::Marker);
    }
    // Without a marker, only a request plays the animation before the effects. A CastDone stage
    // with no marker plays none here.
    if (stage == SkillStage::Request && !definition->animation.empty())
        user->PlayAnimation(definition->animation, kSkillAnimationPriority, AnimationMode::ReturnToIdle, false);
    return Perform(*user, target, resolved);
}

int32_t Skill::Defer(Sentient& user, Entity* target, int32_t nextStage)
{
    // A cast waits for the adjusted cast time, and a marker stage waits for the marker's event
    // time.
    bool cast = nextStage == SkillStage::CastDone;
    float delay = cast ? GetCastTime(&user) : SkillMarkerTime(user, definition->animation);
    bool scheduled = user.StartSkillUse(GetRecordId(), delay, target, cast, nextStage);
    return scheduled ? SkillExecution::Deferred : SkillExecution::Nothing;
}

int32_t Skill::Perform(Sentient& user, Entity* target, Entity* resolved)
{
    user.Notify(SentientNotice::kActionCancelled, nullptr);
    // The user turns only for single-enemy attacks, and only when it has a resolved target and is
    // able to turn.
    if (IsSingleEnemyAttack(nullptr) && resolved && user.CanTurn())
        user.FaceEntity(resolved, false);
    if (definition->needsEnemy || definition->allEnemies) {
        // alwaysWorks lets the use go on when no enemy was affected. OnSkillUsedOn goes to the
        // given target, not the resolved one.
        if (!ApplyToEnemies(user, target) && !definition->alwaysWorks)
            return SkillExecution::Failed;
        if (target)
            target->OnSkillUsedOn(&user, this);
    }
    if (definition->self || definition->needsFriend || definition->allAllies || definition->statusEffectOnSelf) {
        if (!ApplyToAllies(user, target))
            return SkillExecution::Failed;
    }
    // Power is taken only after both target groups succeeded, so a failed use costs nothing.
    // useAllRage empties the stat instead of subtracting the cost.
    if (definition->useAllRage)
        user.stats.Set(CharacterStat::Power, 0);
    else
        user.stats.SubtractFloored(CharacterStat::Power, GetPowerCost(&user));
    ApplyFurtherEffects(user, resolved);
    user.QueueWorldEvent(definition->soundName, kSoundRadius, 0.0f);
    return SkillExecution::Executed;
}

// ---- Steps, owner and levels -----------------------------------------------------------------

void Skill::Update(float seconds)
{
    SkillBase::Update(seconds);
    // The gate and the passive effect are updated after the base step, in that order.
    UpdateUseCheckGate(seconds);
    KeepPassiveEffect();
}

void Skill::RestartUseCheck()
{
    float time = definition ? definition->GetUseCheckTimeAtLevel(GetLevel()) : 0.0f;
    if (time <= 0.0f)
        return;
    // The offset is up to 10% of the time either way. With time 4 and a draw in 0 to 1, the total
    // lies between 3.6 and 4.4.
    float offset = (DrawRandomFloat() * 2.0f - 1.0f) * 0.1f * time;
    useCheckTimer.total = time + offset;
    useCheckTimer.remaining = time + offset;
    useCheckTimer.running = 1;
    // The skill stays disarmed until the gate timer runs out and the chance roll succeeds.
    armed = false;
}

void Skill::UpdateUseCheckGate(float seconds)
{
    // Players, ownerless skills and skills without a Sentient owner are always armed.
    if (!definition || !ownerSentient || IsPlayerUser(ownerSentient)) {
        armed = true;
        return;
    }
    // An armed NPC that cannot use the skill right now is disarmed and re-timed, so it does not
    // stay armed through the refusal.
    if (armed && CheckUse(ownerSentient, ownerSentient->GetCurrentTarget(), SkillStage::Request, false) !=
                     SkillUseResult::Ok)
        RestartUseCheck();
    float time = definition->GetUseCheckTimeAtLevel(GetLevel());
    if (time <= 0.0f)
        return;
    // The first update with a positive time starts the timer instead of counting down.
    if (!useCheckTimer.running) {
        RestartUseCheck();
        return;
    }
    useCheckTimer.Update(seconds);
    if (useCheckTimer.remaining > 0.0f)
        return;
    // On each expiry the gate rolls against the level's chance. With chance 0.25 it arms about one
    // expiry in four, then reloads the timer with a fresh offset.
    armed = DrawRandomFloat() < definition->GetUseCheckChanceAtLevel(GetLevel());
    float offset = (DrawRandomFloat() * 2.0f - 1.0f) * 0.1f * time;
    useCheckTimer.total = time + offset;
    useCheckTimer.remaining = time + offset;
}

void Skill::KeepPassiveEffect()
{
    // Only passive skills with a Sentient owner and a status effect that has a database entry keep
    // that effect on their owner.
    if (!definition || !definition->passive || !ownerSentient || !definition->GetStatusEffect())
        return;
    const DatabaseEntry* record = definition->GetStatusEffect()->GetEntry();
    if (!record)
        return;
    int32_t level = GetLevel();
    // Any unexpired instance of the same record at this level or higher is enough. For example, an
    // effect at level 2 under a level 3 skill leads to a new one being added.
    for (const auto& effect : ownerSentient->GetStatusEffects())
        if (effect->GetEntry() == record && !effect->IsExpired() && effect->level >= level)
            return;
    ownerSentient->AddStatusEffect(record, ownerSentient, level);
}

void Skill::SetOwner(SkillUser* newOwner)
{
    SkillBase::SetOwner(newOwner);
    // The pointer is null when the new owner is not a Sentient. That disables the gate logic, the
    // passive effect and ApplyLevel.
    ownerSentient = dynamic_cast<Sentient*>(newOwner);
}

// Upgrading and adding items on a level of 2 or more come with the owner's equipment rules;
// the stat changes are given once for every level.
void Skill::ApplyLevel(int32_t level)
{
    if (!ownerSentient || !definition)
        return;
    // Level 1 never upgrades or adds items.
    if (definition->upgradeItemType != ItemType::Other && level >= 2)
        UpgradeOwnersItem(*ownerSentient);
    if (definition->addItemInList && level >= 2)
        AddItemFromList(*ownerSentient);
    if (!definition->applyStatsOnIncrease)
        return;
    // Only positive changes are added, once per ApplyLevel call. Negative entries are ignored.
    for (int32_t stat = 0; stat < CharacterStat::Num; ++stat) {
        int32_t change = definition->statChange.Get(stat);
        if (change > 0)
            ownerSentient->stats.Add(stat, change);
    }
}

void Skill::UpgradeOwnersItem(Sentient& owner) const
{
    int32_t type = definition->upgradeItemType;
    // Only an item of the upgrade type, worn in that type's equipment slot, is replaced by the
    // same entry one level higher.
    const Item* worn = owner.GetItem(InventoryGroupIndex::Equipment, Sentient::GetEquipSlot(type));
    if (worn && worn->GetItemType() == type)
        owner.EquipNewItems(worn->GetEntry(), worn, true, worn->GetLevel() + 1);
}

void Skill::AddItemFromList(Sentient& owner) const
{
    std::vector<std::string> names;
    definition->addItemInList->GetStringList("Item", names, true, false);
    if (names.empty() || !gGameServices || !gDatabase)
        return;
    // The scaled draw is clamped to the last index in case it reaches the list's size.
    size_t pick =
        std::min(static_cast<size_t>(DrawRandomScaled(RandomStream::GameData, static_cast<float>(names.size()))),
                 names.size() - 1);
    std::unique_ptr<Item> made =
        gGameServices->GenerateItem(gDatabase->FindEntryByName(names[pick]), owner.GetStat(CharacterStat::Level));
    std::unique_ptr<ItemBase> given(made.release());
    // The loop stops as soon as GiveItem takes the item, which leaves given null.
    for (int32_t bag = InventoryGroupIndex::Bag1; given && bag <= InventoryGroupIndex::Bag4; ++bag)
        owner.GiveItem(given, bag);
    if (!given)
        return;
    // Mended: a store that found no room in the bags was destroyed in silence.
    std::unique_ptr<Item> left(static_cast<Item*>(given.release()));
    // A successful drop takes ownership and leaves left null. If left is still set, the warning is
    // printed.
    ItemGround::Drop(owner.position, left, false, false, true);
    if (left)
        DebugSystem::Print(kPrintWarning, "No room for the skill's item %s, in the bags or on the ground\n",
                           left->GetEntry() ? std::string(left->GetEntry()->GetName()).c_str() : "");
    else
        owner.SendMessage("$$NoRoomInInventory$$", kSkillItemNoticeKind);
}

bool Skill::IsActiveFor(const Sentient& user) const
{
    // The skill is active only with a definition, the required equipment and the skill known by
    // HasSkill.
    return definition && HasRequiredEquipment(&user) && HasSkill(user);
}
