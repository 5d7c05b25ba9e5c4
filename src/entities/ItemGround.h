// ItemGround -- the entity that shows one item lying in the world: its drop near a spot, its fall, its time on the ground and its state for the clients.
#pragma once

#include "entities/Entity.h"

#include <memory>

class Item;

class ItemGround : public Entity {
public:
    static constexpr int32_t kNearRings = 4;
    // The world save version from which an item lying for good is kept with the world.
    static constexpr int32_t kSavedVersion = 58;
    static constexpr float kDisappearSoundRadius = 300.0f;

    ItemGround();
    // Destroys the item unless kept; an item that leaves by its time plays its disappear sound.
    ~ItemGround() override;

    // A ground entity for the item at a free spot near the position, added to the game. On
    // success the item is taken (and null); otherwise it stays with the caller and null is
    // returned: on no level, no free spot, or a full entity table.
    static ItemGround* Drop(const WorldPos& near, std::unique_ptr<Item>& item, bool withoutTimer, bool searchWidely,
                            bool fall);
    // As Drop, but at the spot itself, free or not: an item whose place is known (one read back
    // with its world, on a level whose cells may not be there to say what is free).
    static ItemGround* Lay(const WorldPos& spot, std::unique_ptr<Item>& item, bool withoutTimer, bool fall);

    // An entity that only shows the item (a relic on its pedestal): never picked up, never
    // timed out, not yet in the game.
    static ItemGround* MakeDisplay(std::unique_ptr<Item> item);
    bool TraitL() const override { return false; }
    void PlayFall();
    // Not being picked up and not falling.
    bool CanBePickedUp() const;

    void Update(float seconds) override;
    // One word by the record's entry type: Item its quality, Money its amount, QuestItem its
    // quest's number (-1 without one); nothing for other types.
    void WriteNetState(MessageBuffer& buffer) const override;
    // Only an item that lies on the ground for good is saved with the world: not one that vanishes
    // by its time, one hung on a pedestal to show a relic, or one already taken and fading out.
    bool IsFree() const override;
    // The item's own record (its affixes, levels and stack) and the quest it belongs to.
    void WriteSaved(MessageBuffer& buffer) const override;
    // False, the item as it was, for a record cut short, of another item or of a bad quest number.
    // A file older than kSavedVersion holds no state of it: nothing is read, the item stays as laid.
    bool ReadSaved(MessageBuffer& buffer, int32_t version) override;
    bool IsGroundItem() const override { return true; }

    // The entity's look-up of a carried item stays beside this one.
    using Entity::GetItem;
    Item* GetItem() const { return item.get(); }
    // Hands the item over (to the player who picks it up); the entity then carries none.
    std::unique_ptr<Item> TakeItem();

    bool itemKept = false;
    bool beingPickedUp = false;
    bool display = false;
    float timeOnGround = 0.0f;

private:
    static bool FindSpot(const WorldPos& near, bool searchWidely, WorldPos& out);

    std::unique_ptr<Item> item;
};
