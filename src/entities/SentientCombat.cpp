// Sentient -- the combat events of a sentient: their registration and parameters, its reactions to hits, misses and kills, power gained in combat, its attack and its death.
#include "entities/Sentient.h"

#include "core/DatabaseEntry.h"
#include "core/EnumTable.h"
#include "core/Event.h"
#include "core/EventSystem.h"
#include "core/ScratchList.h"
#include "core/TypeRegistry.h"
#include "entities/CombatSystem.h"
#include "entities/EntityCovenant.h"
#include "entities/GameServices.h"
#include "entities/Inventory.h"
#include "entities/Item.h"
#include "entities/StatusEffect.h"
#include "resources/models/Animation.h"
#include "rules/CharacterClass.h"
#include "rules/GameData.h"
#include "rules/GameSystemTuning.h"

#include <array>

namespace {

// Names registered in SentientEvent order. The position of each name is the SentientEvent value
// GetEventId looks up, so the list and the enum must stay in step.
constexpr const char* kSentientEventNames[SentientEvent::kCount] = {
    "SuccessfulHit", "WhenHit",     "WhenMissed", "WhenKilled", "EnemyKilled", "SuccessfulKill",
    "IdentifyItem",  "UseSkill",    "UseEntity",  "Attack",     "CreateGate",  "Resurrect"};

// Holds -1 for every kind until RegisterEventClass runs, so events made before registration come
// out null.
std::array<int, SentientEvent::kCount> gSentientEventIds = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
// The registered "Sentient" type that GetEventClass returns and the four action handlers are
// subscribed to; null until registration.
EventClass* gSentientEventClass = nullptr;

// Animation priority for the attack swing; it plays in ReturnToIdle mode.
constexpr int32_t kSentientAttackPriority = 9;
// Marker in the attack animation whose time, at the sentient's speed, sets when the hit is
// resolved.
constexpr const char* kSentientAttackMarker = "attackMarker";

// The class's power gain for one PowerGain kind. It is zero without a class, and then every caller
// skips GainPower.
float SentientClassGain(const CharacterClass* characterClass, int32_t kind)
{
    return characterClass ? characterClass->powerGainOn[static_cast<size_t>(kind)] : 0.0f;
}

// A fresh record of the sentient event, or null before the events are registered.
Event* SentientMakeEvent(int32_t sentientEvent)
{
    int id = Sentient::GetEventId(sentientEvent);
    return gEventSystem && id >= 0 ? gEventSystem->MakeEvent(id) : nullptr;
}

// An event another class registers ("EnemyHealed", "EnemyBuffed"); null until it has.
Event* SentientMakeNamedEvent(const char* name)
{
    int id = gEventSystem ? gEventSystem->FindEvent(name) : -1;
    return id >= 0 ? gEventSystem->MakeEvent(id) : nullptr;
}

// Runs the listener's own subscribed handler for this event, if it has one, reading the parameters
// from the start.
void SentientOfferEvent(Listener& listener, Event& event)
{
    event.params.SetReadPos(0);
    if (const EventHandler* handler = listener.FindEventHandler(event))
        (*handler)(listener, event);
}

} // namespace

// Event ids are re-registered on every call. The type and its subscriptions are made only when no
// "Sentient" type was registered before.
void Sentient::RegisterEventClass(EventSystem& events, TypeRegistry& types)
{
    for (int32_t i = 0; i < SentientEvent::kCount; ++i)
        gSentientEventIds[static_cast<size_t>(i)] = events.RegisterEvent(kSentientEventNames[i]);
    // The game may have named the class first; its handlers are bound into that table all the same.
    if (gSentientEventClass && types.FindType("Sentient") == gSentientEventClass)
        return;
    gSentientEventClass = types.RegisterType("Sentient", "Entity", nullptr, nullptr);
    // Only the four timed actions get handlers here. The combat kinds reach listeners through
    // ReceiveEvent, queueing and dispatch.
    Listener::Subscribe(gSentientEventClass, GetEventId(SentientEvent::IdentifyItem), &Sentient::OnIdentifyItemEvent);
    Listener::Subscribe(gSentientEventClass, GetEventId(SentientEvent::UseSkill), &Sentient::OnUseSkillEvent);
    Listener::Subscribe(gSentientEventClass, GetEventId(SentientEvent::UseEntity), &Sentient::OnUseEntityEvent);
    Listener::Subscribe(gSentientEventClass, GetEventId(SentientEvent::Attack), &Sentient::OnAttackEvent);
}

int Sentient::GetEventId(int32_t sentientEvent)
{
    // Kinds outside 0..kCount-1 give -1, the same value as an unregistered kind, so callers treat
    // both alike.
    if (sentientEvent < 0 || sentientEvent >= SentientEvent::kCount)
        return -1;
    return gSentientEventIds[static_cast<size_t>(sentientEvent)];
}

EventClass* Sentient::GetEventClass() const
{
    // Before registration the sentient answers with the Entity class, so no sentient handler can
    // run yet.
    return gSentientEventClass ? gSentientEventClass : Entity::GetEventClass();
}

void Sentient::ReceiveEvent(Event& event, bool queue)
{
    // The carried effects react to events with their own rules, each reading from the start;
    // by index, since a skill an effect fires may add effects to the end of the list.
    for (size_t i = 0; i < statusEffects.size(); ++i)
        if (!statusEffects[i]->IsExpired())
            statusEffects[i]->OnOwnerEvent(event);
    // Reset so the queued delivery reads the parameters from the start. A kept event is not queued
    // here; OnSuccessfulKill queues its own event once, after every party member has seen it.
    event.params.SetReadPos(0);
    if (!queue || event.kept || !gEventSystem)
        return;
    gEventSystem->QueueEvent(&event);
}

// "AttackSound" or "CombatEffect" + the kind's name; the bare stem for a kind outside the table.
// Spelt once: every swing asks for both.
// Keys made: "AttackSound" + AttackSoundType; "CombatEffect" + AttackSoundType; "AttackSound"; "CombatEffect".
const std::string& Sentient::AttackSoundKey(bool effect, int32_t kind)
{
    using Keys = std::array<std::string, AttackSoundType::kCount + 1>;
    auto spell = [](const char* stem) {
        Keys keys;
        const EnumTable* kinds = EnumTable::Find("AttackSoundType");
        for (int32_t k = 0; k < AttackSoundType::kCount; ++k)
            keys[static_cast<size_t>(k)] = kinds ? stem + kinds->GetName(k) : stem;
        keys.back() = stem;
        return keys;
    };
    // Built on the first call only. If the AttackSoundType table is missing then, every entry
    // stays the bare stem for the rest of the run.
    static const Keys kSoundKeys = spell("AttackSound");
    static const Keys kEffectKeys = spell("CombatEffect");
    const Keys& keys = effect ? kEffectKeys : kSoundKeys;
    // Any out-of-range kind, negative or too large, gets the last slot, which holds the bare stem.
    return kind < 0 || kind >= AttackSoundType::kCount ? keys.back() : keys[static_cast<size_t>(kind)];
}

// The primary weapon's database record may name its own sound for the kind; otherwise the tuning
// default is used. An out-of-range kind leaves out empty.
void Sentient::GetAttackSound(int32_t kind, std::string& out) const
{
    out.clear();
    if (kind < 0 || kind >= AttackSoundType::kCount)
        return;
    const Item* weapon = GetItem(InventoryGroupIndex::Equipment, EquipedLocation::HandPrimary);
    if (const DatabaseEntry* record = weapon ? weapon->GetEntry() : nullptr)
        if (const DatabaseField* field = record->FindField(AttackSoundKey(false, kind)))
            out.assign(field->value);
    if (out.empty() && gGameData)
        out.assign(gGameData->GetTuning().attackSound[static_cast<size_t>(kind)]);
}

// ---- Reactions -------------------------------------------------------------------------------

void Sentient::RaiseWhenHit(Entity* attacker, bool flag)
{
    // Taking a hit gains power first. Then WhenHit, carrying the attacker and flag, goes through
    // the status effects and into the event queue.
    float gain = SentientClassGain(characterClass, PowerGain::Damage);
    if (gain > 0.0f)
        GainPower(gain);
    if (Event* event = SentientMakeEvent(SentientEvent::WhenHit)) {
        event->WriteEntity(attacker);
        event->params.WriteBool(flag);
        ReceiveEvent(*event, true);
    }
}

void Sentient::OnMissedBy(Entity* attacker, int32_t missKind)
{
    float gain = SentientClassGain(characterClass, PowerGain::BlockOrParry);
    // Only miss kinds 1 and 2 earn the block-or-parry gain; the WhenMissed event is raised for
    // every miss kind.
    if (gain > 0.0f && (missKind == 1 || missKind == 2))
        GainPower(gain);
    if (Event* event = SentientMakeEvent(SentientEvent::WhenMissed)) {
        event->WriteEntity(attacker);
        ReceiveEvent(*event, true);
    }
}

void Sentient::OnSuccessfulHit(int32_t damage, Entity* target, bool hit, bool critical, bool crushing, bool deep,
                               bool last)
{
    // Adds the class gain of each kind that applies to this hit. For example, hit with gain 2 and
    // critical with gain 3, the others false, sums to 5.
    float sum = 0.0f;
    const std::pair<bool, int32_t> terms[] = {{hit, PowerGain::Hit},
                                              {critical, PowerGain::CriticalHit},
                                              {crushing, PowerGain::CrushingBlow},
                                              {deep, PowerGain::DeepWounds}};
    for (const auto& [applies, kind] : terms) {
        float gain = SentientClassGain(characterClass, kind);
        if (applies && gain > 0.0f)
            sum += gain;
    }
    if (sum > 0.0f) {
        // A slow weapon gains more power a hit than a quick one.
        if (const Item* weapon = GetItem(InventoryGroupIndex::Equipment, EquipedLocation::HandPrimary)) {
            float speed = weapon->GetEntry() ? weapon->GetEntry()->GetFloat("Speed", 0.0f) : 0.0f;
            // Scales by the weapon's speed less its bonus share. Speed 2.0 with bonus 0.25 gives
            // 2.0 - 0.5 = 1.5, so a sum of 5 becomes 7.5. With no weapon in the primary hand the
            // sum is used unscaled.
            sum *= speed - weapon->GetWeaponSpeedBonus() * speed;
        }
        GainPower(sum);
    }
    if (Event* event = SentientMakeEvent(SentientEvent::SuccessfulHit)) {
        event->WriteEntity(target);
        event->params.WriteInt(damage);
        event->params.WriteBool(hit);
        event->params.WriteBool(last);
        ReceiveEvent(*event, true);
    }
}

void Sentient::OnSuccessfulKill(Entity* victim)
{
    if (Event* event = SentientMakeEvent(SentientEvent::SuccessfulKill)) {
        event->WriteEntity(victim);
        // kept stops ReceiveEvent from queueing the event while each party member gets it. It is
        // cleared afterwards so the event is queued exactly once.
        event->kept = true;
        std::vector<Sentient*> party;
        // The party is the leader, or this sentient when it has no leader, followed by the
        // leader's live companions. Each member first gets its own handler, then its status
        // effects.
        Sentient* head = GetLeader() ? GetLeader() : this;
        party.push_back(head);
        for (const SafePointer& pointer : head->companions)
            if (Sentient* companion = pointer.GetAs<Sentient>())
                party.push_back(companion);
        for (Sentient* member : party) {
            SentientOfferEvent(*member, *event);
            member->ReceiveEvent(*event, false);
        }
        event->kept = false;
        if (gEventSystem)
            gEventSystem->QueueEvent(event);
    }
    // A kill's gain also marks PowerRising. For classes with a power direction, HoldPowerRising
    // restarts the decay timer, and RegeneratePower does not decay power while PowerRising is set.
    float gain = SentientClassGain(characterClass, PowerGain::Kill);
    if (gain > 0.0f) {
        GainPower(gain);
        if (characterClass->powerDirection)
            HoldPowerRising();
        stats.Set(CharacterStat::PowerRising, 1);
    }
}

// Appends only the engaged entries whose entity still resolves. Out is appended to, not cleared.
void Sentient::CollectEngagedListeners(std::vector<Listener*>& out) const
{
    for (const EngagedEntry& entry : engaged)
        if (Entity* entity = entry.entity.GetAs<Entity>())
            out.push_back(entity);
}

void Sentient::RaiseBuffed(Entity* other, uint32_t value)
{
    // Buffing oneself raises nothing. Otherwise the event carries this, other and value, and goes
    // only to the entities engaged with this sentient.
    if (other == this)
        return;
    ScratchList<Listener*> listeners;
    CollectEngagedListeners(*listeners);
    Event* event = SentientMakeNamedEvent("EnemyBuffed");
    if (!event)
        return;
    event->WriteEntity(this);
    event->WriteEntity(other);
    event->params.WriteUInt(value);
    gEventSystem->DispatchEvent(event, *listeners);
}

void Sentient::RaiseHealed(Entity* healer, int32_t amount)
{
    // Carries this sentient, the healer and the amount, dispatched only to the entities engaged
    // with this sentient.
    Event* event = SentientMakeNamedEvent("EnemyHealed");
    if (!event)
        return;
    ScratchList<Listener*> listeners;
    CollectEngagedListeners(*listeners);
    event->WriteEntity(this);
    event->WriteEntity(healer);
    event->params.WriteInt(amount);
    gEventSystem->DispatchEvent(event, *listeners);
}

// ---- Attack and death ----------------------------------------------------------------------

void Sentient::Attack()
{
    // A missing or hidden target means no swing, not even the animation.
    if (!CanAttack())
        return;
    Entity* target = GetCurrentTarget();
    if (!target || (target->flags & EntityFlag::Hidden))
        return;
    const char* animation = GetAttackAnimationName();
    PlayAnimation(animation, kSentientAttackPriority, AnimationMode::ReturnToIdle, false);
    if (target != this)
        FaceEntity(target, false);
    if (!gGameServices)
        return;
    // A new swing replaces a pending one, so only the latest scheduled hit resolves.
    gGameServices->CancelTimedActions(GetEventId(SentientEvent::Attack), this);
    Event* event = SentientMakeEvent(SentientEvent::Attack);
    if (!event)
        return;
    event->WriteEntity(target);
    const Animation* record = FindAnimationRecord(animation);
    // The hit waits for the animation's attack marker at the current speed. Without the animation
    // record it is scheduled with no delay.
    float delay = record ? record->GetServerEventTime(kSentientAttackMarker, speed) : 0.0f;
    gGameServices->ScheduleTimedAction(this, event, delay);
}

void Sentient::OnDeath(Entity* killer)
{
    // The covenant is told first, before pending actions are cancelled and the death events are
    // raised.
    if (EntityCovenant* covenant = GetCovenant())
        covenant->OnMemberDied(*this);
    CancelAction();
    CancelUseEntity();
    CancelAction();
    CancelPendingKinds();
    netFlag = false;
    // WhenKilled, carrying the killer, goes through this sentient's own effects and into the
    // queue. EnemyKilled, carrying this sentient, goes to the engaged entities.
    if (Event* event = SentientMakeEvent(SentientEvent::WhenKilled)) {
        event->WriteEntity(killer);
        ReceiveEvent(*event, true);
    }
    Event* event = SentientMakeEvent(SentientEvent::EnemyKilled);
    if (!event)
        return;
    event->WriteEntity(this);
    ScratchList<Listener*> listeners;
    CollectEngagedListeners(*listeners);
    gEventSystem->DispatchEvent(event, *listeners);
}
