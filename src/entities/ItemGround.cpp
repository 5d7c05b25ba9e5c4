// ItemGround -- the entity that shows one item lying in the world: its drop near a spot, its fall, its time on the ground and its state for the clients.
#include "entities/ItemGround.h"

#include "core/DatabaseEntry.h"
#include "core/MessageBuffer.h"
#include "core/RandomSystem.h"
#include "entities/GameServices.h"
#include "entities/Item.h"
#include "rules/GameData.h"
#include "rules/RulesEnums.h"

namespace {

// The fall is asked at priority 9 and the idle that Update asks for on every step at priority 2.
// CanBePickedUp refuses the item for as long as the animation named fall is reported as playing.
constexpr int32_t kItemGroundFallPriority = 9;
constexpr int32_t kItemGroundIdlePriority = 2;

} // namespace

ItemGround::ItemGround()
{
    alwaysBlocks = false;
}

// When itemKept is set, the pointer gives up the item without deleting it, so whoever kept the
// item holds it alone. The disappear sound is skipped as well.
ItemGround::~ItemGround()
{
    if (itemKept) {
        (void)item.release();
        return;
    }
    const ItemDefinition* definition = item ? item->GetDefinition() : nullptr;
    // The sound plays only for an item that had a timer. A timer exists only when Lay ran without
    // withoutTimer and the item's own time was above 0. The item must also not be in the middle of
    // a pickup, and its definition must name a sound. A display, or an item already handed over by
    // TakeItem, has no definition here and stays silent.
    if (definition && timeOnGround > 0.0f && !beingPickedUp && !definition->disappearSoundName.empty())
        QueueWorldEvent(definition->disappearSoundName, kDisappearSoundRadius, 0.0f);
    item.reset();
}

// With searchWidely, the whole search uses levelTileWidth rings (taken from the default tuning
// when no game data is loaded). Otherwise rings 0 to kNearRings are tried one at a time and the
// first ring with a free spot wins, so the nearest ring is the one used.
bool ItemGround::FindSpot(const WorldPos& near, bool searchWidely, WorldPos& out)
{
    if (!gGameServices)
        return false;
    SpawnSearch search;
    search.freeSpot = true;
    search.otherLevels = true;
    if (searchWidely) {
        int32_t rings = gGameData ? gGameData->GetTuning().levelTileWidth : GameSystemTuning().levelTileWidth;
        return gGameServices->FindSpawnPosition(near, rings, search, false, out);
    }
    for (int32_t ring = 0; ring <= kNearRings; ++ring)
        if (gGameServices->FindSpawnPositionInRing(near, ring, search, out))
            return true;
    return false;
}

// A level of -1 means nowhere. Lay runs only once a spot has been found, so on any refusal here
// the caller's item is left untouched.
ItemGround* ItemGround::Drop(const WorldPos& near, std::unique_ptr<Item>& item, bool withoutTimer,
                             bool searchWidely, bool fall)
{
    WorldPos spot;
    if (!item || near.level == -1 || !FindSpot(near, searchWidely, spot))
        return nullptr;
    return Lay(spot, item, withoutTimer, fall);
}

ItemGround* ItemGround::Lay(const WorldPos& spot, std::unique_ptr<Item>& item, bool withoutTimer, bool fall)
{
    if (!item || spot.level == -1 || !gGameServices)
        return nullptr;
    // The entity is fully set up before it joins the table: its position and move target are the
    // spot, its facing is random among eight when the item's definition asks for that (South
    // otherwise), and its timer comes from the item.
    auto* ground = new ItemGround();
    ground->SetPosition(spot);
    ground->SetMoveTarget(spot);
    bool randomDirection = item->GetDefinition() && item->GetDefinition()->randomDirection;
    ground->facing = randomDirection && gRandomSystem ? gRandomSystem->RandomIndex8(RandomStream::GameData)
                                                      : Direction::South;
    if (!withoutTimer)
        ground->timeOnGround = item->GetTimeOnGround();
    if (item->GetEntry() && ground->GetEntry() != item->GetEntry())
        ground->SetEntry(item->GetEntry());
    // The raw pointer outlives the move into ground->item. It is needed after AddEntity to set the
    // item's back link.
    Item* carried = item.get();
    ground->item = std::move(item);
    if (gGameServices->AddEntity(ground) == -1) {
        // The table is full: the item goes back to the caller, the entity goes.
        item = std::move(ground->item);
        delete ground;
        return nullptr;
    }
    // The item's link to its ground entity is set only once the entity is in the table, so a
    // refused add leaves the item with no link.
    carried->SetGroundEntity(ground);
    // A time of 0 schedules no deletion, so the item lies until it is taken. That is what IsFree
    // counts as lying for good.
    if (ground->timeOnGround > 0.0f)
        ground->ScheduleDelete(ground->timeOnGround);
    if (fall)
        ground->PlayFall();
    return ground;
}

// The entity is not added to the game and is given no position. The shown item may be null. The
// display flag keeps CanBePickedUp false.
ItemGround* ItemGround::MakeDisplay(std::unique_ptr<Item> shown)
{
    auto* ground = new ItemGround();
    ground->display = true;
    if (shown && shown->GetEntry() && ground->GetEntry() != shown->GetEntry())
        ground->SetEntry(shown->GetEntry());
    ground->item = std::move(shown);
    return ground;
}

void ItemGround::PlayFall()
{
    PlayAnimation("fall", kItemGroundFallPriority, AnimationMode::ReturnToIdle, false);
}

bool ItemGround::CanBePickedUp() const
{
    return !display && !beingPickedUp && !IsPlayingAnimation("fall");
}

void ItemGround::Update(float seconds)
{
    EntityBase::Update(seconds);
    PlayAnimation("idle", kItemGroundIdlePriority, AnimationMode::ReturnToIdle, false);
}

// The word written depends on the record's type alone, so a reader must pick the same branch by
// the same type. The default branch writes nothing.
void ItemGround::WriteNetState(MessageBuffer& buffer) const
{
    switch (GetEntryType()) {
    case DatabaseEntryType::Item:
        buffer.WriteInt(item ? item->GetQuality() : 0);
        break;
    case DatabaseEntryType::Money:
        buffer.WriteInt(item ? item->money : 0);
        break;
    case DatabaseEntryType::QuestItem:
        buffer.WriteInt(item ? item->questNumber : -1);
        break;
    default:
        break;
    }
}

// The back link is cleared before the handover, so the item no longer points at an entity that is
// about to go. Afterwards this entity holds a null item.
std::unique_ptr<Item> ItemGround::TakeItem()
{
    if (item)
        item->SetGroundEntity(nullptr);
    return std::move(item);
}

// An item with time left on the ground, or one in the middle of a pickup, is never free, whatever
// Entity::IsFree says.
bool ItemGround::IsFree() const
{
    return Entity::IsFree() && timeOnGround <= 0.0f && !beingPickedUp;
}

// The order is the item record, then the quest number. ReadSaved reads them back in that same
// order. An entity with no item writes nothing.
void ItemGround::WriteSaved(MessageBuffer& buffer) const
{
    if (!item)
        return;
    item->Write(buffer, true);
    buffer.WriteInt(item->questNumber);
}

bool ItemGround::ReadSaved(MessageBuffer& buffer, int32_t version)
{
    if (!item)
        return false;
    // An older file wrote no state for an item (one whose model shows it as an item): it stands
    // as it was laid for the record.
    if (version < kSavedVersion)
        return true;
    // Read beside the item laid for the record, which a record that does not read leaves as it was.
    Item read;
    if (!read.Read(buffer, true))
        return false;
    int32_t questNumber = buffer.ReadInt();
    if (buffer.Overrun() || !read.GetDefinition() || read.GetEntry() != item->GetEntry() || questNumber < -1)
        return false;
    item->CopyFrom(read);
    item->questNumber = questNumber;
    return true;
}
