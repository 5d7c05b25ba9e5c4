// GameServices -- what the entities ask of the game that runs them: the entity table, searches, timed actions, lines for the clients, covenants.
#include "entities/GameServices.h"

#include "core/Event.h"
#include "core/EventSystem.h"
#include "core/ScratchList.h"
#include "core/StringUtil.h"
#include "core/Vector.h"
#include "entities/Entity.h"
#include "entities/EntityQuest.h"
#include "entities/Item.h"
#include "entities/Sentient.h"
#include "entities/StatusEffect.h"
#include "rules/GameData.h"
#include "rules/items/ItemPtrList.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>

// Starts null; every entity call into the game goes through whatever instance is assigned here.
GameServices* gGameServices = nullptr;

namespace {

// Substituted by HasClearLine and IsSpotClearOfBlockers whenever the caller passes a solid mask of
// 0.
constexpr uint32_t kGameServicesDefaultSolidMask = 5;

// Measured along the offset DeltaTo gives from one position to the other, not by subtracting raw
// coordinates.
float GameServicesDistance(const WorldPos& from, const WorldPos& to)
{
    return Vector2Length(from.DeltaTo(to));
}

// The distance from the point to the segment from the origin to the end.
float GameServicesDistanceToSegment(const Vector2& point, const Vector2& end)
{
    // Projects the point onto the segment and clamps the parameter to the segment's ends; for
    // example, point (3,4) and end (10,0) give t = 30/100 = 0.3, closest point (3,0), distance 4,
    // while point (-2,1) clamps t to 0 and measures to the origin, and a zero-length end does the
    // same.
    float lengthSquared = end.x * end.x + end.y * end.y;
    float t = lengthSquared > 0.0f ? (point.x * end.x + point.y * end.y) / lengthSquared : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    return Vector2Length(point - end * t);
}

bool GameServicesIsBlocker(const Entity& other, uint32_t solidMask)
{
    // The range check keeps the shift defined; for example, solidType 2 against mask 5 tests 5 &
    // 4, which is nonzero, so the entity blocks, and an entity without netFlag never blocks.
    return other.netFlag && other.solidType >= 0 && other.solidType < 32 && (solidMask & (1u << other.solidType));
}

} // namespace

// Null entries are skipped and only a strictly nearer player replaces the current one, so the
// first of equally distant players wins; with no players the result is null.
Sentient* GameServices::FindNearestPlayer(const WorldPos& position) const
{
    Sentient* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (Sentient* player : GetPlayers()) {
        if (!player)
            continue;
        float distance = GameServicesDistance(position, player->position);
        if (distance < best) {
            best = distance;
            nearest = player;
        }
    }
    return nearest;
}

void GameServices::FindEntitiesInRadius(const WorldPos& centre, const Entity* source, float radius, uint32_t filter,
                                        std::vector<Entity*>& out, bool addSourceRadius) const
{
    // Cleared first, so out holds only this call's matches even when the search finds nothing.
    out.clear();
    // For example, radius 50 with a source of radius 20 searches 70.
    if (addSourceRadius && source)
        radius += source->radius;
    // Kept between calls: a search in every actor's step allocates nothing once warm. No game's
    // CollectEntitiesNear searches again, so one list serves.
    static thread_local std::vector<int32_t> numbers;
    numbers.clear();
    CollectEntitiesNear(centre, radius, true, numbers);
    // A number whose entity is gone is dropped before the filter runs.
    for (int32_t number : numbers) {
        Entity* entity = GetEntity(number);
        if (entity && PassesFilter(*entity, source, filter))
            out.push_back(entity);
    }
}

// The !nearest test lets the first accepted candidate in despite best starting at 0; a later
// candidate at equal distance does not replace it, and a null accept admits every filtered entity.
Entity* GameServices::FindNearestEntity(const WorldPos& centre, const Entity* source, float radius, uint32_t filter,
                                        bool addSourceRadius, bool (*accept)(const Entity&)) const
{
    ScratchList<Entity*> kept;
    FindEntitiesInRadius(centre, source, radius, filter, *kept, addSourceRadius);
    Entity* nearest = nullptr;
    float best = 0.0f;
    for (Entity* entity : *kept) {
        if (accept && !accept(*entity))
            continue;
        float distance = GameServicesDistance(centre, entity->position);
        if (!nearest || distance < best) {
            nearest = entity;
            best = distance;
        }
    }
    return nearest;
}

// The first group of flags only excludes: an entity failing any one is rejected. After that, Every
// admits everything left. Otherwise the entity must match at least one inclusion flag. For
// example, Living|Hostile rejects a dead entity at the Living check and admits a living one the
// source calls hostile.
bool GameServices::PassesFilter(const Entity& entity, const Entity* source, uint32_t filter) const
{
    if ((filter & RadiusFilter::NotSource) && &entity == source)
        return false;
    if ((filter & RadiusFilter::Living) && (entity.maxHealth < 1 || entity.health < 1))
        return false;
    // With a null source, NotFriendly excludes nothing while Related excludes everything.
    if ((filter & RadiusFilter::NotFriendly) && source && source->IsFriendly(&entity))
        return false;
    if ((filter & RadiusFilter::NoCovenant) && entity.covenantIndex >= 0)
        return false;
    if ((filter & RadiusFilter::Related) && !(source && source->IsRelatedTo(&entity)))
        return false;
    if ((filter & RadiusFilter::Creatures) && !entity.IsCreature())
        return false;
    if (filter & RadiusFilter::Every)
        return true;
    if ((filter & RadiusFilter::Friendly) && source && source->IsFriendly(&entity))
        return true;
    if ((filter & RadiusFilter::Hostile) && source && source->IsHostile(&entity))
        return true;
    // Faction flags apply only when both entity and source are Sentients; because neutral needs 2
    // or more and ally 3 or more, a relationship of 3 passes either flag.
    bool bothSentients = dynamic_cast<const Sentient*>(&entity) && dynamic_cast<const Sentient*>(source);
    if (bothSentients && (filter & (RadiusFilter::FactionAlly | RadiusFilter::FactionNeutral))) {
        int32_t relationship = GetRelationship(source, &entity);
        if (((filter & RadiusFilter::FactionAlly) && relationship >= 3) ||
            ((filter & RadiusFilter::FactionNeutral) && relationship >= 2))
            return true;
    }
    // Requires maxHealth of at least 1, so an entity that never had hit points never counts as
    // dead.
    if ((filter & RadiusFilter::Dead) && entity.maxHealth >= 1 && entity.health <= 0)
        return true;
    if ((filter & RadiusFilter::Projectiles) && entity.IsProjectile())
        return true;
    return (filter & RadiusFilter::Chests) && entity.IsChest();
}

// A null entity never has a clear line, while one with IgnoresObstacles always does, before any
// trace is made.
bool GameServices::HasClearLine(const WorldPos& from, const Entity* entity, uint32_t solidMask) const
{
    if (!entity)
        return false;
    if (entity->flags & EntityFlag::IgnoresObstacles)
        return true;
    if (solidMask == 0)
        solidMask = kGameServicesDefaultSolidMask;
    float fraction = 1.0f;
    // A true result from the trace ends the check as blocked, before any entity is examined.
    if (TraceLine(from, entity->position, nullptr, entity, fraction))
        return false;
    Vector2 way = from.DeltaTo(entity->position);
    // The search reaches at least the target's radius, so an adjacent target still has its
    // surroundings checked.
    float reach = std::max(Vector2Length(way), entity->radius);
    // clearLineScratch is reused on every call, so its contents hold only for the duration of one
    // check.
    FindEntitiesInRadius(from, nullptr, reach, RadiusFilter::Every, clearLineScratch, false);
    for (const Entity* other : clearLineScratch) {
        if (other == entity || !GameServicesIsBlocker(*other, solidMask))
            continue;
        // Mended: the entity's own body was left out at the spot, so a creature stepped on into
        // the one it fought until its middle reached the other's edge.
        Vector2 toOther = from.DeltaTo(other->position);
        // Two bodies already one inside the other (followers that took the same cell) found each
        // other on every way out and stood for good: a step that nowhere comes nearer leaves it.
        float apartNow = Vector2Length(toOther - way);
        float nearest = GameServicesDistanceToSegment(toOther, way);
        // A blocker already overlapping the target that the line never approaches more closely
        // than the target point itself is skipped, so overlapping bodies can still separate.
        if (apartNow < other->radius + entity->radius && nearest >= apartNow)
            continue;
        // For example, a blocker at (5,0) with radius 2 on a way of (10,0) lies 5 from the target,
        // too far for the overlap exception, but the line passes at 0, which is under 2, so the
        // line is blocked.
        if (nearest < other->radius || Vector2Length(toOther) < other->radius + entity->radius)
            return false;
    }
    return true;
}

// Only the cell and any ground items or chests within kSpotClearance count here; creatures and
// other blockers do not make the spot taken.
bool GameServices::IsSpotFree(const WorldPos& position) const
{
    if (IsCellBlocked(position))
        return false;
    std::vector<int32_t> numbers;
    CollectEntitiesNear(position, kSpotClearance, false, numbers);
    return std::none_of(numbers.begin(), numbers.end(), [this](int32_t number) {
        const Entity* entity = GetEntity(number);
        return entity && (entity->IsGroundItem() || entity->IsChest());
    });
}

// Terrain is tested at the body's radius first, then other solid entities.
bool GameServices::IsSpotFreeForBody(const WorldPos& position, const Entity* entity, uint32_t solidMask,
                                     const Entity* ignored) const
{
    if (!entity)
        return false;
    if (entity->flags & EntityFlag::IgnoresObstacles)
        return true;
    return !IsBodyBlocked(position, entity->radius) && IsSpotClearOfBlockers(position, entity, solidMask, ignored);
}

// The entity itself and the ignored one never block their own spot; spotScratch is reused, so its
// contents hold only for one call.
bool GameServices::IsSpotClearOfBlockers(const WorldPos& position, const Entity* entity, uint32_t solidMask,
                                         const Entity* ignored) const
{
    if (!entity)
        return false;
    if (solidMask == 0)
        solidMask = kGameServicesDefaultSolidMask;
    std::vector<int32_t>& numbers = spotScratch;
    numbers.clear();
    CollectEntitiesNear(position, entity->radius, false, numbers);
    return std::none_of(numbers.begin(), numbers.end(), [this, entity, ignored, solidMask](int32_t number) {
        const Entity* other = GetEntity(number);
        return other && other != entity && other != ignored && GameServicesIsBlocker(*other, solidMask);
    });
}

// Ring r is the square of cells at distance r in whole cells. Top and bottom rows visit every
// column, while middle rows step by 2r, visiting only columns -r and r. For example, r = 0 tests
// just the centre, and r = 1 tests 3 + 2 + 3 = 8 cells, top row first, left to right.
bool GameServices::FindSpawnPositionInRing(const WorldPos& centre, int32_t r, const SpawnSearch& search,
                                           WorldPos& out) const
{
    if (r < 0)
        return false;
    // Without game data the grid falls back to 32 by 32.
    FloatPair cell = gGameData ? gGameData->GetTuning().gridSize : FloatPair{32.0f, 32.0f};
    for (int32_t row = r; row >= -r; --row) {
        bool edgeRow = row == r || row == -r;
        for (int32_t column = -r; column <= r; column += edgeRow ? 1 : 2 * r) {
            WorldPos candidate = centre;
            candidate.wrap = true;
            candidate.x += static_cast<float>(column) * cell.x;
            candidate.y += static_cast<float>(row) * cell.y;
            candidate.Normalize();
            // A candidate whose normalized level is -1 is skipped, as is one on another level
            // unless otherLevels allows it.
            if (candidate.level == -1 || (!search.otherLevels && candidate.level != centre.level))
                continue;
            // freeSpot selects the item-and-chest test; otherwise the search entity's body and
            // solid mask decide.
            bool free = search.freeSpot ? IsSpotFree(candidate)
                                        : IsSpotFreeForBody(candidate, search.entity, search.solidMask);
            if (free) {
                out = candidate;
                return true;
            }
        }
    }
    return false;
}

// Rings are tried from the centre outward, so the first free cell found is among the nearest; with
// useCentre, the centre is returned as found even when it is not free, and negative rings try
// nothing.
bool GameServices::FindSpawnPosition(const WorldPos& centre, int32_t rings, const SpawnSearch& search, bool useCentre,
                                     WorldPos& out) const
{
    for (int32_t r = 0; r <= rings; ++r)
        if (FindSpawnPositionInRing(centre, r, search, out))
            return true;
    if (!useCentre)
        return false;
    out = centre;
    return true;
}

// The spares' list is made whole at once: keeping an effect never grows it.
GameServices::GameServices()
{
    // Model names up to this length fit without a later allocation.
    constexpr size_t kModelNameRoom = 64;
    // The entities a body's spot can hold at once (a pile of loot on it); more grow the list at
    // their peak.
    constexpr size_t kSpotRoom = 16;
    spotScratch.reserve(kSpotRoom);
    spareEffects.reserve(kMaxSpareEffects);
    spareModelEntities.reserve(kMaxSpareModelEntities);
    // The prepared entities let the first hits draw from the spares instead of allocating.
    for (size_t i = 0; i < kPreparedModelEntities; ++i) {
        auto entity = std::make_unique<Entity>();
        entity->modelName.reserve(kModelNameRoom);
        spareModelEntities.push_back(std::move(entity));
    }
}

GameServices::~GameServices() = default;

std::unique_ptr<StatusEffect> GameServices::TakeSpareEffect()
{
    // A take that finds no spare has reached a new peak of effects (auras that overlap where
    // they did not before): a few more are made with it, so that the steps near that peak find
    // spares rather than each making its own.
    constexpr size_t kSpareEffectBatch = 16;
    // The batch is made only when the spares are empty; the caller owns the effect it takes.
    if (spareEffects.empty())
        for (size_t i = 0; i < kSpareEffectBatch; ++i)
            spareEffects.push_back(std::make_unique<StatusEffect>());
    std::unique_ptr<StatusEffect> effect = std::move(spareEffects.back());
    spareEffects.pop_back();
    return effect;
}

void GameServices::KeepSpareEffect(std::unique_ptr<StatusEffect> effect)
{
    if (!effect)
        return;
    // Recycled before storing; once kMaxSpareEffects are held, the effect is destroyed as its
    // pointer leaves scope.
    effect->Recycle();
    if (spareEffects.size() < kMaxSpareEffects)
        spareEffects.push_back(std::move(effect));
}

void GameServices::KeepSpareModelEntity(Entity* entity)
{
    if (!entity)
        return;
    // Only exact Entity objects are kept, since Renew is for a plain Entity; subclasses, and any
    // entity beyond the cap, are deleted.
    if (typeid(*entity) != typeid(Entity) || spareModelEntities.size() >= kMaxSpareModelEntities) {
        delete entity;
        return;
    }
    entity->Renew();
    spareModelEntities.emplace_back(entity);
}

// Every hit shows one: the entity comes from the spares once they hold any.
Entity* GameServices::SpawnModelEntity(std::string_view modelName, const WorldPos& position, float seconds)
{
    Entity* entity = nullptr;
    if (spareModelEntities.empty()) {
        entity = new Entity();
    } else {
        entity = spareModelEntities.back().release();
        spareModelEntities.pop_back();
    }
    // With this set, the entity's scheduled delete hands it back to the spares rather than
    // destroying it.
    entity->spareAfterDelete = true;
    entity->LoadModels(modelName);
    entity->SetPosition(position);
    // When the table is full, the entity goes straight back to the spares and no delete is
    // scheduled.
    if (AddEntity(entity) == -1) {
        KeepSpareModelEntity(entity);
        return nullptr;
    }
    entity->ScheduleDelete(seconds);
    return entity;
}

// The event is freed on every path, even with a null source or no hearers, so the caller must not
// touch it afterwards.
void GameServices::BroadcastEventInRadius(Event* event, Entity* source, float radius, uint32_t filter)
{
    if (!event)
        return;
    if (source) {
        ScratchList<Entity*> hearers;
        FindEntitiesInRadius(source->position, source, radius, filter, *hearers, false);
        // A handler may delete others: each is looked up again by number before it hears.
        ScratchList<int32_t> numbers;
        // Numbers are copied first so that entities deleted by an earlier handler are found
        // missing rather than used.
        for (Entity* hearer : *hearers)
            numbers->push_back(hearer->entityNumber);
        for (int32_t number : *numbers) {
            Entity* hearer = GetEntity(number);
            if (!hearer)
                continue;
            if (const EventHandler* handler = hearer->FindEventHandler(*event)) {
                // Each hearer reads the parameters from the start; only entities with a handler
                // for the event hear it.
                event->params.SetReadPos(0);
                (*handler)(*hearer, *event);
            }
        }
    }
    if (gEventSystem)
        gEventSystem->FreeEvent(event);
}

void GameServices::BroadcastNewEvent(Entity* entity, Entity* source, float radius)
{
    // The living around the source, the source itself and projectiles left out.
    constexpr uint32_t kNoiseHearers = RadiusFilter::Every | RadiusFilter::NotSource | RadiusFilter::Living;
    int id = gEventSystem ? gEventSystem->FindEvent(kHeardSoundEvent) : -1;
    // Returns before making an event, so nothing needs freeing when the source is null or the
    // event name is unknown.
    if (!source || id < 0)
        return;
    Event* event = gEventSystem->MakeEvent(id);
    event->WriteEntity(entity);
    BroadcastEventInRadius(event, source, radius, kNoiseHearers);
}

namespace {

// Double quotes become single quotes and line breaks become spaces, so the text cannot end the
// quoted field or split the command; for example, kind 2 with say "hi" and a newline becomes msg 2
// "say 'hi' ".
std::string GameServicesMessageLine(std::string_view text, int32_t kind)
{
    std::string mended(text);
    for (char& c : mended) {
        if (c == '"')
            c = '\'';
        else if (c == '\n' || c == '\r')
            c = ' ';
    }
    return StringFormat("msg %d \"%s\"", kind, mended.c_str());
}

} // namespace

void GameServices::SendMessage(std::string_view text, int32_t kind)
{
    QueueClientCommand(GameServicesMessageLine(text, kind));
}

void GameServices::SendMessageTo(int32_t playerNumber, std::string_view text, int32_t kind)
{
    QueueClientCommandFor(playerNumber, GameServicesMessageLine(text, kind));
}

// Always null: no player quest is made.
std::unique_ptr<EntityQuest> GameServices::CreatePlayerQuest()
{
    return nullptr;
}

// Each of these returns an empty list that lives for the whole program.
const ItemPtrList& GameServices::GetGateRecords() const
{
    static const ItemPtrList kGameServicesNoGates;
    return kGameServicesNoGates;
}

// Until the game's quests, tutorial, soul stones and chat exist, a player's calls into them
// change nothing and find nothing.
const QuestBase* GameServices::GetGameQuest(int32_t) const
{
    return nullptr;
}

void GameServices::OnQuestAccepted(int32_t, Sentient&) {}
void GameServices::OnQuestTurnedIn(int32_t, Sentient&) {}

int32_t GameServices::FindTalkQuestFor(const Entity&) const
{
    return -1;
}

void GameServices::OfferRescueToQuests(Entity&) {}
void GameServices::OfferNpcQuest(Entity&, Entity*) {}
void GameServices::OnPlayerLevelUp(Sentient&) {}
void GameServices::EndTutorial(bool) {}
void GameServices::StartTutorial() {}
void GameServices::AddUnlock(std::string_view) {}

const std::vector<std::string>& GameServices::GetUnlocks() const
{
    static const std::vector<std::string> kGameServicesNoUnlocks;
    return kGameServicesNoUnlocks;
}

void GameServices::SpawnSoulStone(Sentient&, int32_t) {}
void GameServices::AddDynamicNpcChat(int32_t, std::string_view, int32_t) {}

const BehaviorStackList& GameServices::GetBehaviorStacks() const
{
    static const BehaviorStackList kGameServicesNoStacks;
    return kGameServicesNoStacks;
}

// ---- Spawning ------------------------------------------------------------------------------

std::unique_ptr<Item> GameServices::GenerateShopItem(const ShopItemRequest&)
{
    return nullptr;
}

const MonsterType* GameServices::PickGuardType(int32_t) const
{
    return nullptr;
}

std::unique_ptr<Item> GameServices::DrawRandomItem(int32_t)
{
    return nullptr;
}

// Hearers receive the heard-sound event carrying entity, within radius of source, excluding the
// source itself and anything not alive.
void GameServices::MakeNoise(Entity* entity, Entity* source, float radius)
{
    BroadcastNewEvent(entity, source, radius);
}
