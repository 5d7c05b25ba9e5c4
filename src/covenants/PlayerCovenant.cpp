// PlayerCovenant -- the player's covenant: construction and reset, the house, the client's settings, the recruits and the storage the player reaches.
#include "covenants/PlayerCovenant.h"

#include "core/Database.h"
#include "core/DebugSystem.h"
#include "core/MessageBuffer.h"
#include "covenants/CovenantHost.h"
#include "covenants/Recruit.h"
#include "entities/Actor.h"
#include "entities/CharacterSettings.h"
#include "entities/GameServices.h"
#include "entities/Gate.h"
#include "entities/Inventory.h"
#include "entities/Item.h"
#include "entities/ItemGround.h"
#include "entities/Player.h"
#include "entities/Stash.h"
#include "rules/GameData.h"
#include "rules/RulesEnums.h"

#include <cmath>

namespace {

// Every world starts in its town, where the players' houses stand.
constexpr int32_t kPlayerCovenantStartLevel = 0;
// The house gate's tiles to the right of the lifestone.
constexpr int32_t kPlayerCovenantGateTiles = 3;
// The stash bags a covenant stash opens: Stash and StashBag1..8.
constexpr int32_t kPlayerCovenantFirstStashBag = InventoryGroupIndex::Stash;
// Stash+8 is the last of the nine bags GetStorageBag accepts.
constexpr int32_t kPlayerCovenantLastStashBag = InventoryGroupIndex::Stash + 8;

int32_t PlayerCovenantMaxRecruits()
{
    // Zero without game data; a negative tuning value is also held at zero.
    return gGameData ? std::max(0, gGameData->GetTuning().maxRecruits) : 0;
}

// (Xp / XpNeeded + Level)^2, or Level^2 without XpNeeded.
int32_t PlayerCovenantWeight(const IntArray& stats)
{
    return Covenant::RecruitPower(stats.Get(CharacterStat::Level), stats.Get(CharacterStat::Xp),
                                  stats.Get(CharacterStat::XpNeeded));
}

// The worn items' values with their stacks.
int64_t PlayerCovenantWornValue(const InventoryBase* inventory)
{
    // Only the Equipment group counts; a null inventory gives 0.
    int64_t total = 0;
    if (!inventory)
        return total;
    for (int32_t slot = 0; slot < inventory->GetSlotCount(InventoryGroupIndex::Equipment); ++slot)
        if (const ItemBase* item = inventory->GetItem(InventoryGroupIndex::Equipment, slot))
            total += item->GetValue(true);
    return total;
}

} // namespace

// The stash is sized and the recruit slots set before Reset, and the definition is set last; the
// candidate exists from construction on.
PlayerCovenant::PlayerCovenant() : candidate(std::make_unique<Recruit>())
{
    // The worlds' results travel in the record: all four from the start.
    worldResults.SetCount(kWorldResultCount);
    inventory->ResizeBag(InventoryGroupIndex::Stash, kStashSlots);
    SetRecruitSlots(PlayerCovenantMaxRecruits());
    Reset();
    SetDefinitionByName(kDefinitionName);
}

// The candidate only points at an NPC of the world: it must not take the NPC with it.
PlayerCovenant::~PlayerCovenant()
{
    Reset();
    candidate->SetActor(nullptr, true);
}

void PlayerCovenant::Reset()
{
    // Reset clears only the gate link, target, elimination flags, relations and think time;
    // recruits, inventory and statistics stay.
    houseGate.Clear();
    targetCovenant = -1;
    eliminated = defeated = false;
    ClearRelations();
    nextThinkTime = TimeStamp{};
}

void PlayerCovenant::SetPlayer(Player* leader)
{
    // The leader is stamped with this covenant's index; clearing the player leaves the former
    // leader's covenantIndex as it was.
    player.Set(leader);
    if (leader)
        leader->covenantIndex = index;
}

Player* PlayerCovenant::GetPlayer() const
{
    return player.GetAs<Player>();
}

Player* PlayerCovenant::GetLeader() const
{
    return player.GetAs<Player>();
}

Gate* PlayerCovenant::GetHouseGate() const
{
    return houseGate.GetAs<Gate>();
}

// ---- The house ----------------------------------------------------------------------------------

WorldPos PlayerCovenant::HouseTile(int32_t tilesRight, int32_t tilesDown)
{
    WorldPos where;
    // Without game data the default WorldPos comes back unchanged.
    if (!gGameData)
        return where;
    const GameSystemTuning& tuning = gGameData->GetTuning();
    // The house is anchored at the start tile: the level's tile size times startPosition, floored.
    // With a width of 64 and startPosition.x of 0.5, the anchor column is 32, so HouseTile(3, 0)
    // lies in column 35, times tileSize, then snapped to the grid.
    auto hx = static_cast<int32_t>(std::floor(static_cast<float>(tuning.levelTileWidth) * tuning.startPosition.x));
    auto hy = static_cast<int32_t>(std::floor(static_cast<float>(tuning.levelTileHeight) * tuning.startPosition.y));
    where.level = kPlayerCovenantStartLevel;
    where.x = static_cast<float>(hx + tilesRight) * tuning.tileSize;
    where.y = static_cast<float>(hy + tilesDown) * tuning.tileSize;
    Actor::SnapToWorldGrid(where);
    return where;
}

WorldPos PlayerCovenant::GetHouseGateSpot()
{
    return HouseTile(kPlayerCovenantGateTiles, 0);
}

template <class Kind>
Kind* PlayerCovenant::PlaceHouseObject(const char* record, const WorldPos& where)
{
    const DatabaseEntry* entry = gDatabase ? gDatabase->FindEntryByName(record) : nullptr;
    if (!entry) {
        DebugSystem::Print(kPrintWarning, "Covenant %d: no %s record for its house\n", index, record);
        return nullptr;
    }
    // Only an object the world refuses is deleted here; an added one is not freed here, and
    // BuildHouse and the gate link keep its raw pointer.
    auto* made = new Kind();
    made->SetEntry(entry);
    made->SetPosition(where);
    made->covenantIndex = index;
    if (gGameServices && gGameServices->AddEntity(made) != -1)
        return made;
    delete made;
    return nullptr;
}

void PlayerCovenant::BuildHouse()
{
    if (!gGameData)
        return;
    // The three stashes stand five tiles left of the anchor, two tiles apart; a missing record
    // only skips that object, so a house can be built in part.
    PlaceHouseObject<Stash>(kCovenantStashRecord, HouseTile(-5, -2));
    PlaceHouseObject<Stash>(kBookshelfRecord, HouseTile(-5, 0));
    PlaceHouseObject<Stash>(kPlayerStashRecord, HouseTile(-5, 2));
    if (Entity* lifestone = PlaceHouseObject<Entity>(kLifestoneRecord, HouseTile(0, 0))) {
        // Without health until the client's settings give it some: it stands whatever strikes it.
        lifestone->maxHealth = -1;
        lifestone->health = std::min(lifestone->health, -1);
        // The home coordinates are taken from the lifestone after placement, so they hold its
        // snapped position.
        homeLevel = lifestone->position.level;
        homeX = lifestone->position.x;
        homeY = lifestone->position.y;
        SetHome(lifestone);
    }
    // A refused or missing gate leaves the link empty, and FindSpotNearHouseGate then reports no
    // spot.
    houseGate.Set(PlaceHouseObject<Gate>(kHouseGateRecord, GetHouseGateSpot()));
    CreatePedestals();
}

void PlayerCovenant::SetLifestoneHealth(int32_t health, int32_t maxHealth)
{
    if (Entity* lifestone = GetHomeEntity()) {
        lifestone->maxHealth = maxHealth;
        // Health is capped at the maximum; -1 and -1 leave the lifestone without health, as
        // BuildHouse made it.
        lifestone->health = std::min(health, maxHealth);
    }
}

// ---- The client's settings ------------------------------------------------------------------------

bool PlayerCovenant::ReadSettings(MessageBuffer& buffer)
{
    // Everything is read into locals and committed only once the whole message has read, so a
    // refused message leaves name, inventory, recruits and statistics unchanged. Order: name,
    // inventory flag and inventory, loaded flag, then, if loaded, the recruit count, each
    // recruit's number and settings, the statistics, health and maximum health.
    std::string newName = buffer.ReadString();
    bool hasInventory = buffer.ReadBool();
    auto newInventory = std::make_unique<Inventory>();
    newInventory->ResizeBag(InventoryGroupIndex::Stash, kStashSlots);
    if (hasInventory && !newInventory->Read(buffer, false, CharacterSettings::kRecordVersion)) {
        DebugSystem::Print(kPrintWarning, "Covenant settings: the inventory is refused\n");
        return false;
    }
    bool loaded = buffer.ReadBool();
    std::vector<std::unique_ptr<Recruit>> newRecruits(static_cast<size_t>(GetRecruitSlots()));
    IntArray newStatistics(statistics.GetCount());
    int32_t health = -1;
    int32_t maxHealth = -1;
    if (loaded) {
        int32_t count = buffer.ReadInt();
        // More recruits than the tuning allows refuses the whole message.
        if (buffer.Overrun() || count < 0 || count > PlayerCovenantMaxRecruits()) {
            DebugSystem::Print(kPrintWarning, "Covenant settings: %d recruits are refused\n", count);
            return false;
        }
        for (int32_t i = 0; i < count; ++i) {
            int32_t number = buffer.ReadInt();
            auto recruit = std::make_unique<Recruit>();
            bool whole = false;
            bool read = recruit->ReadSettings(buffer, whole);
            // A recruit not read whole leaves the stream out of step, so the message fails; one
            // read whole but refused is skipped and reading goes on.
            if (!whole || buffer.Overrun())
                return false;
            if (!read)
                continue;
            // A number outside the slots, or one already filled, drops that recruit; the first
            // recruit with a given number wins.
            if (number < 0 || number >= GetRecruitSlots() || newRecruits[static_cast<size_t>(number)]) {
                DebugSystem::Print(kPrintWarning, "Covenant settings: recruit number %d is dropped\n", number);
                continue;
            }
            newRecruits[static_cast<size_t>(number)] = std::move(recruit);
        }
        if (!newStatistics.ReadValues(buffer, statistics.GetCount()))
            return false;
        health = buffer.ReadInt();
        maxHealth = buffer.ReadInt();
    }
    if (buffer.Overrun()) {
        DebugSystem::Print(kPrintWarning, "Covenant settings are cut short\n");
        return false;
    }
    name = std::move(newName);
    inventory = std::move(newInventory);
    // A stash sent without contents gets the first bag item, when its record exists.
    if (!hasInventory) {
        std::unique_ptr<ItemBase> bag = std::make_unique<Item>();
        bag->SetEntryByName(kFirstBagRecord);
        if (bag->GetEntry())
            inventory->AddItem(bag, InventoryGroupIndex::Stash);
    }
    recruits = std::move(newRecruits);
    // Mended: the whole array was taken, and the mirror holds zeros for what it is not sent, so a
    // join wiped out the covenant's influence.
    if (loaded)
        for (int32_t stat : kMirroredStats)
            statistics.Set(stat, newStatistics.Get(stat));
    // The flag and the health pair are kept for PlaceInWorld and AfterHeroApplied, which run
    // later.
    settingsLoaded = loaded;
    readHealth = health;
    readMaxHealth = maxHealth;
    return true;
}

void PlayerCovenant::PlaceInWorld()
{
    // Treaties are copied first; the house must stand before recruits spawn, since their spots are
    // searched around the lifestone, and the saved lifestone health is applied last.
    TakeTreatiesFromOthers();
    BuildHouse();
    if (!settingsLoaded)
        return;
    SpawnRecruits();
    SetLifestoneHealth(readHealth, readMaxHealth);
}

void PlayerCovenant::AfterHeroApplied()
{
    Entity* lifestone = GetHomeEntity();
    // A covenant with no saved settings gets a full lifestone once the hero has given it a
    // positive maximum.
    if (!settingsLoaded && lifestone && lifestone->maxHealth > 0)
        lifestone->health = lifestone->maxHealth;
}

void PlayerCovenant::TakeTreatiesFromOthers()
{
    // Mended: a player's covenant is made anew as it joins and the world file keeps no record of
    // it, so a resumed world held each war, pact and trade route on the rivals' side only: the
    // player's covenant stood at peace with its enemies and drew nothing from its routes.
    if (!gCovenantHost)
        return;
    for (int32_t other = 0; other < gCovenantHost->GetCovenantCount() && other < kMaxCovenants; ++other) {
        const Covenant* covenant = gCovenantHost->GetCovenant(other);
        // Each rival that holds a relation toward this covenant gives its treaty state and trade
        // route, with their time stamps, so both sides agree.
        if (!covenant || other == index || !covenant->HasRelation(index))
            continue;
        SetTreaty(other, covenant->GetTreatyState(index), covenant->GetTreatyTimeStamp(index));
        SetTradeRoute(other, covenant->GetTradeRouteKind(index), covenant->GetRelationTimeStamp(index));
    }
}

void PlayerCovenant::SpawnRecruits()
{
    for (const auto& recruit : recruits) {
        if (!recruit)
            continue;
        recruit->covenantIndex = index;
        // An eliminated covenant keeps its recruits as records stamped with its index but puts no
        // actor in the world.
        if (!eliminated)
            SpawnRecruit(*recruit);
    }
}

void PlayerCovenant::SpawnRecruit(Recruit& recruit)
{
    Actor* actor = recruit.Spawn(this, true);
    if (!actor)
        return;
    WorldPos spot = FindSpotNearHome(actor);
    // Without a lifestone there is no house to stand in: the recruit stays a record.
    if (spot.level < 0 || !gGameServices) {
        // On either failure, the record is detached before the actor is deleted.
        recruit.SetActor(nullptr, true);
        delete actor;
        return;
    }
    actor->SetPosition(spot);
    // The spot also becomes the actor's home, which GetRespawnPosition uses for a party member.
    actor->homePosition = spot;
    actor->homeSet = true;
    if (gGameServices->AddEntity(actor) == -1) {
        recruit.SetActor(nullptr, true);
        delete actor;
    }
}

// ---- A new world ---------------------------------------------------------------------------------

void PlayerCovenant::ResetForNewWorld()
{
    // The house is rebuilt and recruits respawned before the statistics, guards and home health
    // are cleared.
    Reset();
    BuildHouse();
    SpawnRecruits();
    ClearForNewWorld();
}

void PlayerCovenant::ClearForNewWorld()
{
    // Money and every influence stat from InfluenceAdventure to InfluenceTransferred go to zero;
    // bonuses and statistics are recomputed after, and the home is healed to its maximum.
    statistics.Set(CovenantStat::Money, 0);
    for (int32_t stat = CovenantStat::InfluenceAdventure; stat <= CovenantStat::InfluenceTransferred; ++stat)
        statistics.Set(stat, 0);
    RecomputeBonuses();
    UpdateStatistics();
    SetHomeHealth(GetHomeMaxHealth());
    // Each guard slot loses both its item and its guard actor.
    for (int32_t slot = 0; slot < kGuardSlots; ++slot) {
        DeleteInventoryItem(InventoryGroupIndex::House, slot);
        RemoveGuard(slot);
    }
}

// ---- Recruits ------------------------------------------------------------------------------------

Actor* PlayerCovenant::GetRecruitActor(int32_t i, const Entity* requester) const
{
    // Without a requester no actor is returned.
    return requester ? GetRecruitActor(i) : nullptr;
}

void PlayerCovenant::ReleaseRecruitActor(Actor& actor)
{
    Recruit* recruit = FindRecruitByActor(&actor);
    if (!recruit)
        return;
    // The actor's state is captured into the record before its deletion is scheduled, so the
    // record keeps what the actor gained.
    recruit->CaptureFromActor(&actor);
    actor.ScheduleDelete(0.0f);
    recruit->SetActor(nullptr, true);
}

void PlayerCovenant::RemoveRecruit(int32_t i)
{
    if (!GetRecruitRecord(i))
        return;
    if (Actor* actor = GetRecruitActor(i)) {
        // The recruit leaves its companion before release; the slot stays, emptied, so the slot
        // count does not change.
        actor->RemoveCompanion();
        ReleaseRecruitActor(*actor);
    }
    recruits[static_cast<size_t>(i)].reset();
}

WorldPos PlayerCovenant::FindSpotNear(const Entity* centre, const Entity* entity) const
{
    WorldPos spot;
    if (!centre) {
        // Level -1 marks no spot, and callers test for it.
        spot.level = -1;
        return spot;
    }
    // The centre's own position is the answer when gGameServices is null.
    spot = centre->position;
    SpawnSearch search;
    search.entity = entity;
    search.otherLevels = true;
    if (gGameServices)
        gGameServices->FindSpawnPosition(centre->position, kSpotRings, search, true, spot);
    return spot;
}

WorldPos PlayerCovenant::FindSpotNearHome(const Entity* entity) const
{
    return FindSpotNear(GetHomeEntity(), entity);
}

WorldPos PlayerCovenant::FindSpotNearHouseGate(const Entity* entity) const
{
    return FindSpotNear(GetHouseGate(), entity);
}

bool PlayerCovenant::FindSpotNearHouseGate(const Sentient& entity, WorldPos& out) const
{
    if (!GetHouseGate())
        return false;
    // The bool variant reports false only when there is no house gate.
    out = FindSpotNearHouseGate(&entity);
    return true;
}

void PlayerCovenant::SendRecruitHome(Actor& actor)
{
    if (!FindRecruitByActor(&actor))
        return;
    WorldPos spot = FindSpotNearHome(&actor);
    if (spot.level < 0)
        return;
    // The home becomes the position actually reached after the warp.
    actor.Warp(spot);
    actor.homePosition = actor.position;
    actor.homeSet = true;
}

void PlayerCovenant::SendRecruitToHouse(Sentient& recruit)
{
    if (auto* actor = dynamic_cast<Actor*>(&recruit))
        SendRecruitHome(*actor);
}

void PlayerCovenant::CaptureRecruits()
{
    for (const auto& recruit : recruits)
        if (recruit && recruit->GetActor())
            recruit->CaptureFromActor(recruit->GetActor());
}

// ---- Statistics ----------------------------------------------------------------------------------

void PlayerCovenant::UpdatePeopleStatistic()
{
    // A recruit with a live actor counts by the actor's stats, else by its record's; the sum is
    // kept in 64 bits and clamped to the int32 range.
    int64_t total = 0;
    for (const auto& recruit : recruits) {
        if (!recruit)
            continue;
        const Actor* actor = recruit->GetActor();
        total += PlayerCovenantWeight(actor ? actor->stats : recruit->stats);
    }
    if (const Player* leader = GetPlayer())
        total += PlayerCovenantWeight(leader->stats);
    statistics.Set(CovenantStat::People, static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX)));
}

void PlayerCovenant::UpdateItemsStatistic()
{
    int64_t total = 0;
    for (const auto& recruit : recruits) {
        if (!recruit)
            continue;
        const Actor* actor = recruit->GetActor();
        // Worn values are taken from the live actor's inventory when one exists.
        total += PlayerCovenantWornValue(actor ? actor->inventory.get() : recruit->inventory.get());
    }
    if (const Player* leader = GetPlayer())
        total += PlayerCovenantWornValue(leader->inventory.get());
    statistics.Set(CovenantStat::Items, static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX)));
}

// ---- Storage -------------------------------------------------------------------------------------

Item* PlayerCovenant::GetInventoryItem(int32_t bag, int32_t slot) const
{
    // For this covenant the House bag is the leader's own inventory; with no leader or inventory,
    // items are null and deletes do nothing.
    if (bag != InventoryGroupIndex::House)
        return Covenant::GetInventoryItem(bag, slot);
    const Player* leader = GetPlayer();
    return leader && leader->inventory ? dynamic_cast<Item*>(leader->inventory->GetItem(bag, slot)) : nullptr;
}

void PlayerCovenant::DeleteInventoryItem(int32_t bag, int32_t slot)
{
    if (bag != InventoryGroupIndex::House) {
        Covenant::DeleteInventoryItem(bag, slot);
        return;
    }
    if (Player* leader = GetPlayer(); leader && leader->inventory)
        leader->inventory->DeleteAt(bag, slot);
}

ItemBase* PlayerCovenant::GetStoredItem(int32_t bag, int32_t slot) const
{
    const Player* leader = GetPlayer();
    // Mended: a deal could name a worn item, a bag with its contents, or the stash's goods.
    bool carried = bag >= InventoryGroupIndex::Bag1 && bag <= InventoryGroupIndex::Bag4;
    // Only items in Bag1 to Bag4 of the leader can be named by a deal.
    return carried && leader && leader->inventory ? leader->inventory->GetItem(bag, slot) : nullptr;
}

std::unique_ptr<ItemBase> PlayerCovenant::RemoveStoredItem(int32_t bag, int32_t slot)
{
    Player* leader = GetPlayer();
    // GetStoredItem has already checked the leader and inventory, so the dereference is only
    // reached with both.
    return GetStoredItem(bag, slot) ? leader->inventory->RemoveAt(bag, slot) : nullptr;
}

bool PlayerCovenant::GiveStoredItem(std::unique_ptr<ItemBase>& item, int32_t)
{
    Player* leader = GetPlayer();
    // Only an Item is taken; a false return leaves it with the caller. The second argument is not
    // used.
    if (!leader || !leader->inventory || !dynamic_cast<Item*>(item.get()))
        return false;
    InventoryBase& carried = *leader->inventory;
    constexpr int32_t kBags[] = {InventoryGroupIndex::Bag1, InventoryGroupIndex::Bag2};
    // Bag1 and Bag2 are tried only when Bag1 has cells; otherwise the item goes straight to the
    // ground.
    if (carried.GetSlotCount(InventoryGroupIndex::Bag1) > 0) {
        // A stack of either bag takes it whole before a free cell does.
        for (int32_t bag : kBags)
            for (int32_t slot = 0; slot < carried.GetSlotCount(bag); ++slot)
                if (const ItemBase* there = carried.GetItem(bag, slot);
                    there && there->CanStackWith(*item) && carried.PlaceItem(item, bag, slot, 0))
                    return true;
        for (int32_t bag : kBags)
            if (carried.AddItem(item, bag))
                return true;
    }
    // The item is dropped at the leader's position; if the drop fails, it is handed back through
    // item.
    std::unique_ptr<Item> dropped(static_cast<Item*>(item.release()));
    if (ItemGround::Drop(leader->position, dropped, false, true, true))
        return true;
    item = std::move(dropped);
    return false;
}

InventoryBag* PlayerCovenant::GetStorageBag(int32_t bag) const
{
    if (bag < kPlayerCovenantFirstStashBag || bag > kPlayerCovenantLastStashBag)
        return nullptr;
    return GetInventoryBag(bag);
}

void PlayerCovenant::OnHouseItemPlaced(int32_t slot, Item& item)
{
    // A guard goes to slots 0..kGuardSlots-1 and spawns unless fallen; a relic goes to
    // kFirstRelicSlot..kHouseSlots-1 and shows unless the covenant is eliminated; bonuses are
    // recomputed in every case.
    if (item.GetItemType() == ItemType::Guard && slot >= 0 && slot < kGuardSlots && !item.IsGuardFallen())
        SpawnGuard(&item, slot);
    else if (item.GetItemType() == ItemType::Relic && slot >= kFirstRelicSlot && slot < kHouseSlots && !eliminated)
        PlaceRelic(&item, slot);
    RecomputeBonuses();
}

void PlayerCovenant::OnHouseItemRemoved(int32_t slot)
{
    // Any slot outside the guard range is treated as a relic slot.
    if (slot >= 0 && slot < kGuardSlots)
        RemoveGuard(slot);
    else
        RemoveRelicDisplay(slot);
    RecomputeBonuses();
}

void PlayerCovenant::AddCurrency(int32_t amount)
{
    // The sum is in 64 bits and held in 0..INT32_MAX: 100 plus -250 gives 0.
    int64_t total = static_cast<int64_t>(statistics.Get(CovenantStat::Money)) + amount;
    statistics.Set(CovenantStat::Money, static_cast<int32_t>(std::clamp<int64_t>(total, 0, INT32_MAX)));
}

int32_t PlayerCovenant::GetCurrency() const
{
    return statistics.Get(CovenantStat::Money);
}
