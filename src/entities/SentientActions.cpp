// Sentient -- the timed actions of a sentient (casts, identifying, using, gates, resurrection) with their timer lines, its handlers of them, skill requests and dropped equipment.
#include "entities/Sentient.h"

#include "core/Event.h"
#include "core/EventSystem.h"
#include "core/StringUtil.h"
#include "entities/CombatSystem.h"
#include "entities/GameServices.h"
#include "entities/Inventory.h"
#include "entities/Item.h"
#include "entities/ItemGround.h"
#include "entities/Skill.h"
#include "entities/SkillList.h"

namespace {

// The pending kinds a new action cancels besides a cast.
constexpr int32_t kSentientOtherActions[] = {SentientEvent::UseEntity, SentientEvent::IdentifyItem,
                                             SentientEvent::CreateGate, SentientEvent::Resurrect};
// Animation priority used when a cancelled cast sends the sentient back to its looping idle
// animation.
constexpr int32_t kSentientIdlePriority = 2;
// The drop kind that DropFromBag refuses when the other entity is a sentient vendor; any other
// kind drops normally.
constexpr int32_t kSentientVendorDropKind = 15;

// Makes a fresh event record for a SentientEvent kind. It gives null when there is no event system
// or the kind is not yet registered (GetEventId gives -1), so every caller checks it before
// writing parameters.
Event* SentientNewAction(int32_t sentientEvent)
{
    int id = Sentient::GetEventId(sentientEvent);
    return gEventSystem && id >= 0 ? gEventSystem->MakeEvent(id) : nullptr;
}

} // namespace

// ---- Starting and cancelling --------------------------------------------------------------

void Sentient::QueueTimerLine(float seconds, int32_t kind) const
{
    // Sends the client a "timer" command with the entity number, the duration and the timer kind.
    // The cancel paths send a zero duration with kCleared. Without game services nothing is sent.
    if (gGameServices)
        gGameServices->QueueClientCommand(StringFormat("timer %d %f %d", entityNumber, seconds, kind));
}

// Cancels this sentient's scheduled use, identify, gate and resurrect actions, but not a skill
// cast. CancelAction handles the cast and also resets the animation, so callers that want
// everything cancelled call both.
void Sentient::CancelPendingKinds()
{
    if (!gGameServices)
        return;
    for (int32_t kind : kSentientOtherActions)
        gGameServices->CancelTimedActions(GetEventId(kind), this);
}

bool Sentient::StartSkillUse(int32_t skillId, float castTime, Entity* target, bool showTimer, int32_t extra)
{
    if (!gGameServices)
        return false;
    // A cast of the same skill already pending is left running and the request is refused. The
    // read starts at 0 because a UseSkill event begins with the skill id, written as an unsigned
    // value.
    if (Event* pending = gGameServices->FindTimedAction(GetEventId(SentientEvent::UseSkill), this)) {
        pending->params.SetReadPos(0);
        if (static_cast<int32_t>(pending->params.ReadUInt()) == skillId)
            return false;
    }
    // Any other pending cast, use, identify, gate or resurrect is dropped, so starting a skill
    // replaces whatever was in flight.
    CancelAction();
    CancelPendingKinds();
    Event* event = SentientNewAction(SentientEvent::UseSkill);
    if (!event)
        return false;
    // Parameter order is skill id, target-present flag, target, extra. OnUseSkillEvent reads them
    // back in exactly this order.
    event->params.WriteUInt(static_cast<uint32_t>(skillId));
    event->params.WriteBool(target != nullptr);
    event->WriteEntity(target);
    event->params.WriteInt(extra);
    // castTime is the delay before OnUseSkillEvent runs. The client timer bar is sent only when
    // showTimer is set.
    gGameServices->ScheduleTimedAction(this, event, castTime);
    if (showTimer)
        QueueTimerLine(castTime, ActionTimerKind::kSkill);
    return true;
}

// Schedules the identify of item after seconds, replacing any pending action through the two
// cancels, and always shows the timer bar.
void Sentient::StartIdentifyItem(Item* item, float seconds)
{
    if (!gGameServices)
        return;
    CancelAction();
    CancelPendingKinds();
    Event* event = SentientNewAction(SentientEvent::IdentifyItem);
    if (!event)
        return;
    event->WriteEntity(item);
    gGameServices->ScheduleTimedAction(this, event, seconds);
    QueueTimerLine(seconds, ActionTimerKind::kIdentify);
}

// Starts an action given by raw event id. It refuses, returning false, while an event of the same
// id is already pending for this sentient, so a repeated request does not restart it.
bool Sentient::StartTimedEvent(int eventId, int32_t kind, float seconds)
{
    if (!gGameServices || !gEventSystem || eventId < 0 || gGameServices->FindTimedAction(eventId, this))
        return false;
    CancelAction();
    CancelPendingKinds();
    // The event is made with no parameters, so handlers of these ids have nothing to read from it.
    gGameServices->ScheduleTimedAction(this, gEventSystem->MakeEvent(eventId), seconds);
    QueueTimerLine(seconds, kind);
    return true;
}

void Sentient::CancelAction()
{
    // CancelTimedActions reports whether a cast was really cancelled. Only then does the sentient
    // go idle, send kActionCancelled and clear the client timer, so calling this with nothing
    // pending has no visible effect.
    if (!gGameServices || !gGameServices->CancelTimedActions(GetEventId(SentientEvent::UseSkill), this))
        return;
    PlayAnimation("idle", kSentientIdlePriority, AnimationMode::Loop, true);
    Notify(SentientNotice::kActionCancelled, nullptr);
    QueueTimerLine(0.0f, ActionTimerKind::kCleared);
}

// Unlike CancelAction, this clears the client's timer line even when no use was pending.
void Sentient::CancelUseEntity()
{
    if (!gGameServices)
        return;
    gGameServices->CancelTimedActions(GetEventId(SentientEvent::UseEntity), this);
    QueueTimerLine(0.0f, ActionTimerKind::kCleared);
}

void Sentient::CancelAllActions()
{
    // The cast is cancelled first, so its idle animation and notice still happen when other kinds
    // are also pending.
    CancelAction();
    CancelPendingKinds();
}

// ---- Handlers of the scheduled actions -----------------------------------------------------

void Sentient::OnIdentifyItemEvent(Event& event)
{
    // Reads the item StartIdentifyItem wrote. If the entity is gone or is not an Item, nothing is
    // identified.
    event.params.SetReadPos(0);
    if (auto* item = dynamic_cast<Item*>(event.ReadEntity())) {
        item->SetIdentified(true);
        OnItemIdentified(item);
    }
}

void Sentient::OnUseSkillEvent(Event& event)
{
    event.params.SetReadPos(0);
    // Reads back in the order StartSkillUse wrote. The present flag is read only to step past it,
    // keeping the position aligned for the target and the extra value.
    auto skillId = static_cast<int32_t>(event.params.ReadUInt());
    event.params.ReadBool();
    auto* target = dynamic_cast<Entity*>(event.ReadEntity());
    // The extra value written at start reaches the skill as its stage.
    int32_t stage = event.params.ReadInt();
    // A skill id the list no longer finds makes the event do nothing.
    if (Skill* skill = GetSkill(skillId))
        UseScheduledSkill(*skill, target, stage);
}

void Sentient::UseScheduledSkill(Skill& skill, Entity* target, int32_t stage)
{
    // The timed path of a cast, reached from OnUseSkillEvent with the stored stage. UseSkillOn
    // instead uses SkillStage::Request directly.
    skill.Use(this, target, stage, false);
}

void Sentient::OnUseEntityEvent(Event&)
{
    // The event carries nothing; the target is whatever GetUseTarget gives when the timer fires,
    // not when the use was started.
    if (Entity* target = GetUseTarget())
        target->Use(this);
}

void Sentient::OnAttackEvent(Event& event)
{
    event.params.SetReadPos(0);
    // Resolves the swing that Attack scheduled at its animation marker, against the target
    // recorded then, with a factor of 1.0, and reports the damage dealt.
    if (auto* target = dynamic_cast<Entity*>(event.ReadEntity()))
        ReportDamageDealt(ResolveAttack(this, target, nullptr, false, 1.0f));
}

// ---- Requests ------------------------------------------------------------------------------

void Sentient::UseEntityByNumber(int32_t number)
{
    // Numbers outside 0..kMaxEntities-1 are ignored before the entity lookup.
    if (number < 0 || number >= GameServices::kMaxEntities || !gGameServices)
        return;
    if (Entity* entity = gGameServices->GetEntity(number))
        entity->Use(this);
}

Skill* Sentient::GetSkill(int32_t skillId) const
{
    // skillId is an entry index in the skill list. The result is null when nothing is found or the
    // entry is not a Skill.
    return dynamic_cast<Skill*>(skillList->FindSkillByEntryIndex(skillId));
}

Entity* Sentient::ChooseSkillTarget(const Skill& skill, Entity* named) const
{
    // Prefers the named entity when the skill accepts it, then the current use target, else null,
    // which Skill::Use receives as the target.
    if (named && skill.IsValidTarget(named))
        return named;
    return skill.IsValidTarget(GetUseTarget()) ? GetUseTarget() : nullptr;
}

void Sentient::UseSkillOn(int32_t skillId, Entity* target)
{
    if (Skill* skill = GetSkill(skillId))
        skill->Use(this, ChooseSkillTarget(*skill, target), SkillStage::Request, false);
}

// ---- Dropped equipment ---------------------------------------------------------------------

void Sentient::DropItem(int32_t group, int32_t slot, Entity* other)
{
    // The group number doubles as the drop kind. For example, a drop from group 15 with a vendor
    // sentient as other is refused.
    DropFromBag(group, slot, group, other);
}

void Sentient::DropEquipment(int32_t kind, Entity* other)
{
    // Walks every equipment slot; empty slots return early in DropFromBag.
    for (int32_t slot = 0; slot < inventory->GetSlotCount(InventoryGroupIndex::Equipment); ++slot)
        DropEquipped(slot, kind, other);
}

void Sentient::DropEquipped(int32_t slot, int32_t kind, Entity* other)
{
    DropFromBag(InventoryGroupIndex::Equipment, slot, kind, other);
}

void Sentient::DropFromBag(int32_t bag, int32_t slot, int32_t kind, Entity* other)
{
    // An empty slot, or an item whose definition marks it noDrop, never leaves the inventory.
    const Item* item = GetItem(bag, slot);
    if (!item || (item->GetDefinition() && item->GetDefinition()->noDrop))
        return;
    // A bag still holding items stays: its contents would be left without a bag.
    int32_t contents = InventoryBase::GetContentGroup(bag, slot);
    if (contents >= 0 && inventory->CountItems(contents) > 0)
        return;
    auto* vendor = dynamic_cast<Sentient*>(other);
    // Refused before anything is removed, so the inventory is untouched and only the message is
    // sent.
    if (kind == kSentientVendorDropKind && vendor && vendor->IsVendor()) {
        SendMessage("$$CantDropItem$$", 4);
        return;
    }
    std::unique_ptr<ItemBase> taken = inventory->RemoveAt(bag, slot);
    // Ownership moves from the inventory to ItemGround::Drop through the unique_ptr reference;
    // owned is non-null afterwards only if Drop kept it.
    std::unique_ptr<Item> owned(static_cast<Item*>(taken.release()));
    ItemGround::Drop(position, owned, false, false, true);
    if (owned) {
        // No spot on the ground: the item stays where it was.
        std::unique_ptr<ItemBase> back(owned.release());
        // Returned to the same bag and slot it was removed from.
        inventory->PlaceItem(back, bag, slot, kPlaceAnyGroup);
        return;
    }
    // Only a completed drop recalculates stats, since equipped items feed the shares
    // GatherModifierShares collects.
    RecalculateStats(false);
}

// Counts equipped items whose definition names bonus as its partial or its full set effect. Two
// such pieces count as complete: a ring and a helmet both naming bonus give 2, so true. A null
// bonus is never complete.
bool Sentient::IsItemSetComplete(const DatabaseEntry* bonus) const
{
    if (!bonus)
        return false;
    int32_t wearing = 0;
    for (int32_t slot = 0; slot < inventory->GetSlotCount(InventoryGroupIndex::Equipment); ++slot) {
        const ItemBase* item = inventory->GetItem(InventoryGroupIndex::Equipment, slot);
        const ItemDefinition* definition = item ? item->GetDefinition() : nullptr;
        if (definition && (definition->partialBonusStatusEffect == bonus || definition->fullBonusStatusEffect == bonus))
            ++wearing;
    }
    return wearing >= 2;
}
