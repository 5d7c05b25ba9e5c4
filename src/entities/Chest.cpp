// Chest -- the level object that holds loot: opened through a timed action or broken, locked by a key, trapped, or the way into a secret level.
#include "entities/Chest.h"

#include "core/Database.h"
#include "core/DatabaseEntry.h"
#include "core/EventSystem.h"
#include "core/LocSystem.h"
#include "core/MessageBuffer.h"
#include "core/RandomSystem.h"
#include "entities/Gate.h"
#include "entities/GameServices.h"
#include "entities/Item.h"
#include "entities/ItemGround.h"
#include "entities/Sentient.h"
#include "entities/Trap.h"
#include "world/AreaDefinition.h"
#include "world/Level.h"
#include "world/World.h"

#include <algorithm>
#include <cmath>

namespace {

// Priorities handed to PlayAnimation: the break animation 13, the looping broken state 12, the
// opening 9 and the still states 2.
constexpr int32_t kChestOpeningPriority = 9;
constexpr int32_t kChestBreakPriority = 13;
constexpr int32_t kChestBrokenPriority = 12;
constexpr int32_t kChestStillPriority = 2;

// False when there is no world, no such level, or the level has no area.
bool ChestIsSecretLevel(int32_t levelIndex)
{
    const Level* level = gWorld ? gWorld->GetLevel(levelIndex) : nullptr;
    return level && level->area && level->area->secretLevel;
}

} // namespace

Chest::Chest() = default;

// The trap goes with the chest.
Chest::~Chest() = default;

// Entity::Load runs first, even for a null record. CanAttack only ever sets breakable and never
// clears it. MinHealth and MaxHealth are kept for RollHealth.
void Chest::Load(const DatabaseEntry* record)
{
    Entity::Load(record);
    if (!record)
        return;
    itemChance = record->GetFloat("ItemChance", 0.0f);
    trapChance = record->GetFloat("TrapChance", 0.0f);
    minItems = record->GetInt("MinItems");
    maxItems = record->GetInt("MaxItems");
    increasedMagicChance = record->GetInt("IncreasedMagicChance");
    secretLevelChance = record->GetFloat("SecretLevelChance", 0.0f);
    anyDirection = record->GetInt("AnyDirection") != 0;
    alwaysBlocks = record->GetInt("Solid") != 0;
    if (record->GetInt("CanAttack") != 0)
        breakable = true;
    timedAction = GetTimedActionByName(record->GetString("TimedAction"));
    fadeTime = record->GetFloat("FadeTime", 0.0f);
    collectDistance = record->GetFloat("CollectDist", 0.0f);
    requiredKey = record->GetString("RequiresKey");
    healthLow = record->GetInt("MinHealth");
    healthHigh = record->GetInt("MaxHealth");
}

// ---- Placement ---------------------------------------------------------------------------------

void Chest::Randomize(int32_t levelIndex)
{
    // The trap draw is made before AreTrapsAllowed is asked, so the random stream advances the
    // same whether or not traps are allowed. With trapChance 0.25, a draw of 0.1 arms the trap.
    if (trapChance > DrawRandomFloat(RandomStream::GameData, 1.0f) && gWorld && gWorld->AreTrapsAllowed(levelIndex))
        ArmTrap();
    // In a secret level the test stops before drawing, so no secret-link draw is used there.
    if (!ChestIsSecretLevel(levelIndex) && secretLevelChance > DrawRandomFloat(RandomStream::GameData, 1.0f))
        secretLink = true;
    RollFacing();
    if (breakable)
        RollHealth();
}

void Chest::ArmTrap()
{
    // The chest owns the trap and is set as its owner. Without services, or without a record from
    // PickTrapRecord, the trap is kept unloaded.
    trap = std::make_unique<Trap>();
    trap->SetOwner(this);
    if (const DatabaseEntry* record = gGameServices ? gGameServices->PickTrapRecord(level) : nullptr)
        trap->Load(record);
}

// Without anyDirection, facing 4 takes about a third of placements and the rest split evenly:
// about 33.5 percent each for 5 and 6.
void Chest::RollFacing()
{
    if (anyDirection) {
        // A scaled draw of 8.0 would floor to 8, so it is held at 7.
        facing = std::min(7, static_cast<int32_t>(std::floor(DrawRandomScaled(RandomStream::GameData, 8.0f, 1.0f))));
        return;
    }
    // South mostly, else south-west or west: the chest faces the viewer.
    if (DrawRandomFloat(RandomStream::GameData, 1.0f) < 0.33f)
        facing = 4;
    else
        facing = DrawRandomFloat(RandomStream::GameData, 1.0f) < 0.5f ? 5 : 6;
}

// The draw picks a value between healthLow and healthHigh. At least 1 is kept, since OnAttackedBy
// ignores a chest whose maximum health is below 1. Health and maximum health start equal.
void Chest::RollHealth()
{
    float draw = DrawRandomFloat(RandomStream::GameData, 1.0f);
    int32_t rolled = RandomSystem::IndexFromFraction(draw, healthLow, healthHigh);
    health = EntityBase::maxHealth = std::max(1, rolled);
}

// Only item and quest item records are kept. The reach is a square: with collectDistance 2, an
// item 1.5 east and 1.9 north is taken, but one 2.1 east is not.
bool Chest::TryStoreRecord(const DatabaseEntry* record, const WorldPos& where)
{
    if (!record || (record->GetType() != DatabaseEntryType::Item && record->GetType() != DatabaseEntryType::QuestItem))
        return false;
    Vector2 delta = position.DeltaTo(where);
    if (!(std::fabs(delta.x) <= collectDistance && std::fabs(delta.y) <= collectDistance))
        return false;
    stored.push_back(record);
    return true;
}

// Nothing happens when collectDistance is not positive. Only the database record of each accepted
// item is kept; the ground entity is removed and deleted, and opening makes a new item from the
// record.
void Chest::CollectNearbyItems()
{
    if (collectDistance <= 0.0f || !gGameServices)
        return;
    std::vector<int32_t> numbers;
    gGameServices->CollectEntitiesNear(position, collectDistance, false, numbers);
    for (int32_t number : numbers) {
        auto* ground = dynamic_cast<ItemGround*>(gGameServices->GetEntity(number));
        const Item* item = ground ? ground->GetItem() : nullptr;
        if (!item || !TryStoreRecord(item->GetEntry(), ground->position))
            continue;
        gGameServices->RemoveEntity(ground);
        delete ground;
    }
}

// ---- Opening --------------------------------------------------------------------------------------

void Chest::OnUsedBy(Entity* user)
{
    // The open time comes from the services, by the chest's level and the user's Level stat. The
    // same duration is handed to the trap.
    auto* sentient = dynamic_cast<Sentient*>(user);
    if (!sentient || !gGameServices)
        return;
    float duration = gGameServices->ChestOpenTime(level, sentient->GetStat(CharacterStat::Level));
    sentient->StartTimedEvent(Sentient::GetEventId(SentientEvent::UseEntity), timedAction, duration);
    if (trap)
        trap->TryTrigger(user, duration);
}

// Only a closed chest is used. A missing key plays the locked sound around the chest. Open can
// leave the chest closed when a secret gate could not be placed; then no animation plays and the
// quests are not offered it. Without an opening animation the chest fades at once.
void Chest::Use(Entity* user)
{
    if (!closed || !user || !gGameServices)
        return;
    auto* sentient = dynamic_cast<Sentient*>(user);
    if (!requiredKey.empty() && !(sentient && sentient->HasItemMatching(requiredKey))) {
        // The one who tried hears it, no other client.
        if (sentient)
            sentient->SendMessage(MakeLocToken("RequiresKeyXChest", "$$%s$$", requiredKey.c_str()), 2);
        QueueWorldEvent(kLockedSound, kSoundRadius, 0.0f);
        return;
    }
    Open(sentient);
    if (closed)
        return;
    if (!PlayAnimation("opening", kChestOpeningPriority, AnimationMode::ReturnToIdle, false))
        FadeOutAndDelete(fadeTime);
    if (questNotify)
        gGameServices->OfferChestToQuests(*this, sentient);
}

// Stored items win over the secret link, which wins over generated loot, so a chest holding
// collected items never opens a secret level. Loot chances use the opener's ItemsChance and
// MagicChance, or 0 when there is no opener.
void Chest::Open(Sentient* opener)
{
    if (!stored.empty())
        DropStoredItems();
    else if (secretLink) {
        if (!OpenSecretLevel())
            return;
    } else if (gGameServices)
        gGameServices->GenerateChestLoot(*this, opener ? static_cast<float>(opener->GetStat(CharacterStat::ItemsChance)) : 0.0f,
                                         opener ? static_cast<float>(opener->GetStat(CharacterStat::MagicChance)) : 0.0f);
    closed = false;
    alwaysBlocks = false;
}

void Chest::DropStoredItems()
{
    if (!gGameServices)
        return;
    for (const DatabaseEntry* record : stored) {
        std::unique_ptr<Item> item = gGameServices->GenerateItem(record, -1);
        // An item no spot takes is lost with the unique pointer.
        if (item)
            ItemGround::Drop(position, item, false, false, true);
    }
}

// Returns true without world, services or either level, so the chest still opens; false only when
// the gate cannot be linked. NextSecretLevel runs only on success, so a failed try peeks the same
// secret level next time. A chest on a level of monster level 7 makes the secret level 8.
bool Chest::OpenSecretLevel()
{
    if (!gWorld || !gGameServices)
        return true;
    const Level* here = gWorld->GetLevel(position.level);
    int32_t secretIndex = gGameServices->PeekSecretLevel();
    Level* secret = gWorld->GetLevel(secretIndex);
    // With every secret level taken the chest opens quietly.
    if (!here || !secret)
        return true;
    // Set before the gate is placed: the level is filled with monsters of its monster level when
    // it is first made, which placing the gate may do.
    const int32_t monsterLevel = secret->monsterLevel;
    secret->monsterLevel = here->monsterLevel + 1;
    if (!Gate::LinkIntoLevel(position, secretIndex, kSecretGateKind)) {
        secret->monsterLevel = monsterLevel;
        return false;
    }
    gGameServices->NextSecretLevel();
    QueueWorldEvent(kSecretSound, kSoundRadius, 0.0f);
    return true;
}

void Chest::OnAttackedBy(Entity* attacker)
{
    // Acts only after a blow has taken a breakable chest's health to 0 or below, and only once.
    if (EntityBase::maxHealth < 1 || health >= 1 || broken)
        return;
    Open(dynamic_cast<Sentient*>(attacker));
    // Gates that could not be made leave it whole for another blow.
    if (closed)
        return;
    PlayAnimation("break", kChestBreakPriority, AnimationMode::ReturnToIdle, false);
    broken = true;
}

void Chest::OnUseEnded(Entity* user)
{
    // Cancels the trap's pending trigger actions only when the one whose use ended is the trap's
    // victim.
    if (auto* sentient = dynamic_cast<Sentient*>(user))
        sentient->CancelUseEntity();
    if (trap && user && trap->GetVictim() == user && gGameServices && gEventSystem)
        gGameServices->CancelTimedActions(gEventSystem->FindEvent(Trap::kTriggerEvent), trap.get());
}

// ---- Each step and the states ----------------------------------------------------------------------

void Chest::Update(float seconds)
{
    Entity::Update(seconds);
    // Breakable chests loop idle or broken; others loop closed or open. Fading is asked only when
    // PlayAnimation returns true for an opened or broken loop and fadeTime is positive.
    const char* name = nullptr;
    int32_t animationPriority = kChestStillPriority;
    if (breakable) {
        name = broken ? "broken" : "idle";
        animationPriority = broken ? kChestBrokenPriority : kChestStillPriority;
    } else {
        name = closed ? "closed" : "open";
    }
    bool started = PlayAnimation(name, animationPriority, AnimationMode::Loop, false);
    bool opened = (breakable && broken) || (!breakable && !closed);
    if (started && opened && fadeTime > 0.0f)
        FadeOutAndDelete(fadeTime);
}

int32_t Chest::GetStat(int32_t stat) const
{
    // Every stat but the level is 0. Against a chest's Defense of 0, the hit chance in
    // CombatChance is 1 for any positive Attack.
    return stat == kLevelStat ? level : 0;
}

void Chest::WriteNetState(MessageBuffer& buffer) const
{
    // Clients receive only whether the chest is closed.
    buffer.WriteInt(closed ? 1 : 0);
}

void Chest::WriteSaved(MessageBuffer& buffer) const
{
    // Written as count, names, then link: the order ReadSaved expects at kSavedLinkVersion and
    // later.
    buffer.WriteInt(static_cast<int32_t>(stored.size()));
    for (const DatabaseEntry* record : stored)
        buffer.WriteString(record->GetName());
    buffer.WriteInt(secretLink ? 1 : 0);
}

bool Chest::ReadSaved(MessageBuffer& buffer, int32_t version)
{
    int32_t count = buffer.ReadInt();
    // Each name takes at least its NUL.
    if (buffer.Overrun() || count < 0 || count > kMaxSavedRecords || static_cast<size_t>(count) > buffer.BytesLeft())
        return false;
    // Names are gathered first and applied only after the link is checked, so a refused record
    // leaves stored and secretLink untouched.
    std::vector<std::string> names;
    for (int32_t i = 0; i < count; ++i)
        names.push_back(buffer.ReadString());
    // An older file kept no link: the one drawn as the chest was placed again stands.
    int32_t link = version >= kSavedLinkVersion ? buffer.ReadInt() : (secretLink ? 1 : 0);
    if (buffer.Overrun() || (link != 0 && link != 1))
        return false;
    secretLink = link == 1;
    // Names the database does not know are dropped without failing. Found records are appended to
    // any already stored.
    for (const std::string& name : names)
        if (const DatabaseEntry* record = gDatabase ? gDatabase->FindEntryByName(name) : nullptr)
            stored.push_back(record);
    return true;
}

bool Chest::IsFree() const
{
    return closed;
}
