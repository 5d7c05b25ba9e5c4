// InventoryBase -- the 27 bags of items of a character, covenant or container: placement, stacks, equipping, copies, the saved form.
#include "rules/items/InventoryBase.h"

#include "core/MessageBuffer.h"
#include "rules/IntArray.h"
#include "rules/items/ItemFormulas.h"

#include <algorithm>
#include <utility>

namespace {

// Cells 0 to 3 of the house take guards; every cell from 4 on takes relics.
constexpr int32_t kHouseGuardSlots = 4;
// Main cells 0 to 3 hold the bags whose contents are groups Bag1 to Bag4.
constexpr int32_t kCarriedBags = 4;
// Stash cells 0 to 7 hold the bags whose contents are groups StashBag1 onward.
constexpr int32_t kStashBags = 8;

// An item with no definition never counts as one that must stay.
bool MustStay(const ItemBase& item)
{
    const ItemDefinition* definition = item.GetDefinition();
    return definition && (definition->noDrop || definition->mustStayInInventory);
}

} // namespace

InventoryBag* InventoryBase::GetBag(int32_t index)
{
    return index >= 0 && index < kBagCount ? &bags[static_cast<size_t>(index)] : nullptr;
}

ItemBase* InventoryBase::GetItem(int32_t bag, int32_t slot) const
{
    const InventoryBag* contents = GetBag(bag);
    return contents ? contents->GetItem(slot) : nullptr;
}

bool InventoryBase::FindItem(const ItemBase* item, int32_t& bag, int32_t& slot) const
{
    // The out parameters are the loop counters themselves, so a hit leaves them at the item's
    // cell. A null item skips the loop and ends at -1, -1. The search is a pointer comparison over
    // every cell of every bag.
    for (bag = 0; item && bag < kBagCount; ++bag) {
        const InventoryBag* contents = GetBag(bag);
        for (slot = 0; contents && slot < contents->GetSlotCount(); ++slot) {
            if (contents->GetItem(slot) == item)
                return true;
        }
    }
    bag = slot = -1;
    return false;
}

int32_t InventoryBase::CountItems(int32_t bag) const
{
    const InventoryBag* contents = GetBag(bag);
    return contents ? contents->CountItems() : 0;
}

int32_t InventoryBase::GetSlotCount(int32_t bag) const
{
    const InventoryBag* contents = GetBag(bag);
    return contents ? contents->GetSlotCount() : 0;
}

bool InventoryBase::ResizeBag(int32_t bag, int32_t count)
{
    InventoryBag* contents = GetBag(bag);
    // The min keeps the first argument within the existing cells. For example, shrinking 10 cells
    // to 6 asks whether cells from 6 on are free, while growing 10 to 12 passes 10 and so has
    // nothing past the end to check.
    if (!contents || count < 0 || count > kMaxBagSlots || !contents->AreSlotsFree(std::min(count, contents->GetSlotCount()), 0))
        return false;
    // Growing adds empty cells. Shrinking destroys the trailing cells, which the check above found
    // free.
    contents->slots.resize(static_cast<size_t>(count));
    return true;
}

int32_t InventoryBase::GetContentGroup(int32_t bag, int32_t slot)
{
    // The mapping relies on Bag1 to Bag4 being consecutive groups. For example, Main cell 2 maps
    // to Bag1 + 2, the third carried bag's contents.
    if (bag == InventoryGroupIndex::Main && slot >= 0 && slot < kCarriedBags)
        return InventoryGroupIndex::Bag1 + slot;
    if (bag == InventoryGroupIndex::Stash && slot >= 0 && slot < kStashBags)
        return InventoryGroupIndex::StashBag1 + slot;
    return -1;
}

int32_t InventoryBase::CanPlace(const ItemBase& item, int32_t bag, int32_t slot, int32_t flags) const
{
    const InventoryBag* target = GetBag(bag);
    // Checks run in this order: range, then the group's rules, then the occupant. An occupant
    // matters only once the cell itself would accept the item.
    if (!target || !target->IsValidSlot(slot))
        return kPlaceRefused;
    if (!(flags & kPlaceAnyGroup) && !GroupAccepts(item, bag, slot, flags))
        return kPlaceRefused;
    const ItemBase* occupant = target->GetItem(slot);
    // The item's own cell counts as empty, so judging an item where it already lies is not refused
    // by itself.
    if (!occupant || occupant == &item || (flags & kPlaceIgnoreOccupant))
        return kPlaceEmpty;
    // A stack that is already full refuses, even for an item of its kind.
    bool room = occupant->CanStackWith(item) && occupant->GetStackCount() < occupant->GetMaxStack();
    return room ? kPlaceMerge : kPlaceRefused;
}

bool InventoryBase::GroupAccepts(const ItemBase& item, int32_t bag, int32_t slot, int32_t flags) const
{
    // This relies on the group order: Main through Bag4 are the groups numbered at or below Bag4.
    if (MustStay(item) && bag > InventoryGroupIndex::Bag4)
        return false;
    int32_t type = item.GetItemType();
    switch (bag) {
    case InventoryGroupIndex::Main:
    case InventoryGroupIndex::Stash: return type == ItemType::Bag;
    case InventoryGroupIndex::Equipment: return EquipmentAccepts(item, slot, flags);
    case InventoryGroupIndex::House: return type == (slot < kHouseGuardSlots ? ItemType::Guard : ItemType::Relic);
    case InventoryGroupIndex::Bookshelf:
        // A tome with a forced slot fits only there; a negative forced slot fits any shelf cell.
        return type == ItemType::Tome &&
               (item.GetDefinition()->forcedItemSlot < 0 || item.GetDefinition()->forcedItemSlot == slot);
    // The spare weapon set goes into the hands as it stands, so it holds only what the hand of its
    // place may wield.
    case InventoryGroupIndex::Backup: return BackupAccepts(item, slot, flags);
    // Any other group takes any item.
    default: return true;
    }
}

bool InventoryBase::EquipmentAccepts(const ItemBase& item, int32_t slot, int32_t flags) const
{
    if (!item.FitsEquipSlot(slot))
        return false;
    // Requirements are tested only when the owner supplies stats.
    if (const IntArray* stats = GetOwnerStats(); stats && !item.MeetsRequirements(*stats))
        return false;
    if (flags & kPlaceIgnoreOffHand)
        return true;
    const ItemBase* primary = GetItem(InventoryGroupIndex::Equipment, EquipedLocation::HandPrimary);
    const ItemBase* secondary = GetItem(InventoryGroupIndex::Equipment, EquipedLocation::HandSecondary);
    // A two-handed weapon leaves the off hand empty.
    if (slot == EquipedLocation::HandSecondary && primary && primary != &item && primary->GetItemType() == ItemType::HandBoth)
        return false;
    // This is the mirror case: a two-hander entering the primary hand is refused while another
    // item fills the off hand.
    return !(slot == EquipedLocation::HandPrimary && item.GetItemType() == ItemType::HandBoth && secondary &&
             secondary != &item);
}

bool InventoryBase::BackupAccepts(const ItemBase& item, int32_t slot, int32_t flags) const
{
    // Spare cell 0 is tested as the primary hand, and cell 1 as the location after it.
    if (slot < 0 || slot > 1 || !item.FitsEquipSlot(EquipedLocation::HandPrimary + slot))
        return false;
    if (const IntArray* stats = GetOwnerStats(); stats && !item.MeetsRequirements(*stats))
        return false;
    if (flags & kPlaceIgnoreOffHand)
        return true;
    // The set is taken into the hands whole: it pairs only what the hands pair.
    const ItemBase* other = GetItem(InventoryGroupIndex::Backup, 1 - slot);
    if (!other || other == &item)
        return true;
    // Whichever cell is being filled, the item bound for cell 0 decides. So the set is refused
    // only when cell 0 would hold a two-hander and cell 1 is occupied by something else.
    const ItemBase& primary = slot == 0 ? item : *other;
    return primary.GetItemType() != ItemType::HandBoth;
}

bool InventoryBase::MayLeave(int32_t bag, int32_t slot, int32_t toBag) const
{
    int32_t content = GetContentGroup(bag, slot);
    // For example, the bag in Main cell 0 may not move while Bag1 holds anything, and even when
    // Bag1 is empty it may not move into Bag1 itself.
    return content < 0 || (CountItems(content) == 0 && toBag != content);
}

void InventoryBase::Put(std::unique_ptr<ItemBase> item, int32_t bag, int32_t slot)
{
    item->SetLocation(bag, slot);
    // The definition is read before the move, because the pointer is empty afterwards. The cell is
    // expected to be one CanPlace already accepted.
    const ItemDefinition* definition = item->GetDefinition();
    GetBag(bag)->slots[static_cast<size_t>(slot)] = std::move(item);
    // A bag set into a bag place opens its cells there, so a bag bought or stored has room at
    // once; a place already roomier keeps its cells.
    int32_t content = GetContentGroup(bag, slot);
    if (content >= 0 && definition && GetSlotCount(content) < definition->bagSize)
        ResizeBag(content, definition->bagSize);
}

void InventoryBase::Merge(int32_t fromBag, int32_t fromSlot, int32_t toBag, int32_t toSlot)
{
    ItemBase* source = GetItem(fromBag, fromSlot);
    ItemBase* target = GetItem(toBag, toSlot);
    // The amount moved is the source count capped by the target's room. With a target at 18 of 20,
    // a source of 7 moves 2 and keeps 5, while a source of 2 moves both and its cell is deleted.
    int32_t moved = std::min(source->GetStackCount(), target->GetMaxStack() - target->GetStackCount());
    target->SetStackCount(target->GetStackCount() + moved);
    if (moved == source->GetStackCount())
        DeleteAt(fromBag, fromSlot);
    else
        source->SetStackCount(source->GetStackCount() - moved);
}

bool InventoryBase::PlaceItem(std::unique_ptr<ItemBase>& item, int32_t bag, int32_t slot, int32_t flags)
{
    if (!item)
        return false;
    // The ignore-occupant flag is stripped so a caller can never overwrite an occupant here.
    int32_t result = CanPlace(*item, bag, slot, flags & ~kPlaceIgnoreOccupant);
    if (result == kPlaceEmpty) {
        Put(std::move(item), bag, slot);
        return true;
    }
    ItemBase* target = GetItem(bag, slot);
    // Unlike MoveItem, the whole stack must fit. A target at 18 of 20 refuses an item of 5 and
    // leaves both unchanged.
    if (result != kPlaceMerge || target->GetMaxStack() - target->GetStackCount() < item->GetStackCount())
        return false;
    target->SetStackCount(target->GetStackCount() + item->GetStackCount());
    item.reset();
    return true;
}

bool InventoryBase::HasRoom(const ItemBase& item, int32_t bag) const
{
    // Room is summed in 64 bits so that many near-empty stacks cannot overflow the sum.
    int64_t room = 0;
    for (int32_t slot = 0; slot < GetSlotCount(bag); ++slot) {
        int32_t result = CanPlace(item, bag, slot, 0);
        // A single accepting empty cell takes the whole stack, so there is no need to count
        // further.
        if (result == kPlaceEmpty)
            return true;
        if (result == kPlaceMerge)
            room += GetItem(bag, slot)->GetMaxStack() - GetItem(bag, slot)->GetStackCount();
    }
    return room >= item.GetStackCount();
}

bool InventoryBase::AddItem(std::unique_ptr<ItemBase>& item, int32_t bag)
{
    // Checking room first means the merging below never starts on an item that cannot end up
    // wholly placed.
    if (!item || !HasRoom(*item, bag))
        return false;
    int32_t left = item->GetStackCount();
    for (int32_t slot = 0; slot < GetSlotCount(bag); ++slot) {
        if (CanPlace(*item, bag, slot, 0) != kPlaceMerge)
            continue;
        ItemBase* target = GetItem(bag, slot);
        int32_t moved = std::min(left, target->GetMaxStack() - target->GetStackCount());
        target->SetStackCount(target->GetStackCount() + moved);
        left -= moved;
        if (left == 0) {
            item.reset();
            return true;
        }
    }
    // The leftover count is stored before the search, so the item put into the empty cell carries
    // only the remainder. For example, 10 items with stacks taking 3 place a stack of 7.
    item->SetStackCount(left);
    for (int32_t slot = 0; slot < GetSlotCount(bag); ++slot) {
        if (CanPlace(*item, bag, slot, 0) == kPlaceEmpty) {
            Put(std::move(item), bag, slot);
            return true;
        }
    }
    return false;
}

bool InventoryBase::MoveItem(int32_t fromBag, int32_t fromSlot, int32_t toBag, int32_t toSlot)
{
    ItemBase* item = GetItem(fromBag, fromSlot);
    // A bag row's bag that still holds items cannot move at all, not even by a swap.
    if (!item || (fromBag == toBag && fromSlot == toSlot) || !MayLeave(fromBag, fromSlot, toBag))
        return false;
    int32_t result = CanPlace(*item, toBag, toSlot, 0);
    if (result == kPlaceEmpty) {
        Put(RemoveAt(fromBag, fromSlot), toBag, toSlot);
        return true;
    }
    if (result == kPlaceMerge) {
        // A partial merge still counts as success, and the remainder stays in the source cell.
        Merge(fromBag, fromSlot, toBag, toSlot);
        return true;
    }
    ItemBase* occupant = GetItem(toBag, toSlot);
    // The swap is judged both ways, with each cell treated as empty so that only group rules
    // decide. The occupant must also be free to leave, in case it is a bag row's bag.
    if (!occupant || !MayLeave(toBag, toSlot, fromBag) ||
        CanPlace(*item, toBag, toSlot, kPlaceIgnoreOccupant) != kPlaceEmpty ||
        CanPlace(*occupant, fromBag, fromSlot, kPlaceIgnoreOccupant) != kPlaceEmpty)
        return false;
    // The moving item comes out first, so its cell is empty when the occupant is put there.
    std::unique_ptr<ItemBase> moving = RemoveAt(fromBag, fromSlot);
    Put(RemoveAt(toBag, toSlot), fromBag, fromSlot);
    Put(std::move(moving), toBag, toSlot);
    return true;
}

std::unique_ptr<ItemBase> InventoryBase::RemoveAt(int32_t bag, int32_t slot)
{
    InventoryBag* contents = GetBag(bag);
    if (!contents || !contents->IsValidSlot(slot))
        return nullptr;
    std::unique_ptr<ItemBase> item = std::move(contents->slots[static_cast<size_t>(slot)]);
    if (!item)
        return item;
    // -1, -1 marks an item that lies in no cell.
    item->SetLocation(-1, -1);
    // A bag taken out of its place takes its cells with it: no items go into a place with no bag.
    int32_t content = GetContentGroup(bag, slot);
    // The contents group is cut to zero cells only when it is empty, so a bag still holding items
    // keeps its cells.
    if (content >= 0 && CountItems(content) == 0)
        ResizeBag(content, 0);
    return item;
}

int32_t InventoryBase::ChooseEquipSlot(const ItemBase& item, bool second) const
{
    // Kinds with two slots: the second slot is always the one after the first.
    int32_t first = BagForSlotType(item.GetItemType());
    // Either-hand items start from the primary hand. Kinds other than rings, jewelry and
    // either-hand items have one slot and return it directly.
    if (item.GetItemType() == ItemType::HandEither)
        first = EquipedLocation::HandPrimary;
    else if (item.GetItemType() != ItemType::Ring && item.GetItemType() != ItemType::Jewelry)
        return first;
    int32_t other = first + 1;
    if (second)
        return other;
    bool firstTaken = GetItem(InventoryGroupIndex::Equipment, first) != nullptr;
    // For example, a ring with its first slot taken and the second free goes to the second; with
    // both taken it goes to the first, where MoveItem swaps.
    return firstTaken && !GetItem(InventoryGroupIndex::Equipment, other) ? other : first;
}

bool InventoryBase::Equip(ItemBase* item, bool second)
{
    int32_t bag = -1, slot = -1;
    if (!FindItem(item, bag, slot))
        return false;
    int32_t target = ChooseEquipSlot(*item, second);
    if (target == EquipedLocation::None)
        return false;
    // An item already worn in the chosen slot counts as equipped.
    if (bag == InventoryGroupIndex::Equipment && slot == target)
        return true;
    const int32_t equipment = InventoryGroupIndex::Equipment;
    ItemBase* offHand = GetItem(equipment, EquipedLocation::HandSecondary);
    // Only a two-hander facing another item in the off hand needs the detour below. Anything else
    // is a plain move, which may swap out the slot's wearer.
    if (item->GetItemType() != ItemType::HandBoth || !offHand || offHand == item)
        return MoveItem(bag, slot, equipment, target);
    for (int32_t freeBag = InventoryGroupIndex::Bag1; freeBag <= InventoryGroupIndex::Bag4; ++freeBag) {
        int32_t freeSlot = GetBag(freeBag)->FindEmptySlot();
        // A carried bag whose free cell refuses the off-hand item is skipped, and the next bag is
        // tried.
        if (freeSlot < 0 || !MoveItem(equipment, EquipedLocation::HandSecondary, freeBag, freeSlot))
            continue;
        if (MoveItem(bag, slot, equipment, target))
            return true;
        // The weapon itself was refused: the off-hand item goes back as it was.
        Put(RemoveAt(freeBag, freeSlot), equipment, EquipedLocation::HandSecondary);
        return false;
    }
    return false;
}

bool InventoryBase::MayTakeUpSpareSet() const
{
    const ItemBase* primary = GetItem(InventoryGroupIndex::Backup, 0);
    const ItemBase* offHand = GetItem(InventoryGroupIndex::Backup, 1);
    // Only a spare set pairing a two-hander in cell 0 with an item in cell 1 can block the
    // exchange.
    if (!primary || !offHand || primary->GetItemType() != ItemType::HandBoth)
        return true;
    // The set in hand becomes the spare: its empty off-hand cell beside a one-handed weapon takes it.
    const ItemBase* worn = GetItem(InventoryGroupIndex::Equipment, EquipedLocation::HandPrimary);
    if (!GetItem(InventoryGroupIndex::Equipment, EquipedLocation::HandSecondary) &&
        (!worn || worn->GetItemType() != ItemType::HandBoth))
        return true;
    // The off-hand item would have to go to a carried bag, so any room there is enough.
    for (int32_t bag = InventoryGroupIndex::Bag1; bag <= InventoryGroupIndex::Bag4; ++bag)
        if (HasRoom(*offHand, bag))
            return true;
    return false;
}

void InventoryBase::DeleteAll()
{
    for (InventoryBag& contents : bags) {
        // Only the items go. Slot counts and shared flags stay.
        for (auto& item : contents.slots)
            item.reset();
    }
}

void InventoryBase::CopyFrom(const InventoryBase& other)
{
    for (int32_t bag = 0; bag < kBagCount; ++bag) {
        const InventoryBag& source = other.bags[static_cast<size_t>(bag)];
        InventoryBag& target = bags[static_cast<size_t>(bag)];
        // Clearing before the resize keeps no old item in any cell.
        target.slots.clear();
        target.slots.resize(source.slots.size());
        target.shared = source.shared;
        for (int32_t slot = 0; slot < source.GetSlotCount(); ++slot) {
            if (const ItemBase* item = source.GetItem(slot)) {
                // Clones are made through this inventory's CreateItem, so they are of its item
                // class, whatever the source's class is.
                std::unique_ptr<ItemBase> clone = CreateItem();
                clone->CopyFrom(*item);
                clone->SetLocation(bag, slot);
                target.slots[static_cast<size_t>(slot)] = std::move(clone);
            }
        }
    }
}

void InventoryBase::Write(MessageBuffer& buffer, bool byName) const
{
    Write(buffer, byName, -1, nullptr);
}

void InventoryBase::Write(MessageBuffer& buffer, bool byName, int32_t shownBag, const InventoryBag* shown) const
{
    // A null shown bag is written as a bag of zero cells.
    static const InventoryBag kEmpty;
    buffer.WriteInt(kBagCount);
    for (int32_t bag = 0; bag < kBagCount; ++bag) {
        const InventoryBag& contents = bag != shownBag ? bags[static_cast<size_t>(bag)] : shown ? *shown : kEmpty;
        buffer.WriteInt(contents.GetSlotCount());
        for (const auto& item : contents.slots) {
            // A one-word presence flag comes before each item record.
            buffer.WriteRaw32(item ? 1 : 0);
            if (item)
                item->Write(buffer, byName);
        }
    }
}

bool InventoryBase::Read(MessageBuffer& buffer, bool byName, [[maybe_unused]] int32_t version)
{
    int32_t bagCount = 0;
    // Fewer than 27 bags are accepted, and the bags beyond the count read as empty.
    if (!buffer.ReadCount(bagCount, sizeof(int32_t)) || bagCount > kBagCount)
        return false;
    // Read into the kept bags, whose items are those the last read replaced: an update that
    // sends the same inventory again reads each item into the one that held it before, and the
    // heap is not touched. Until the swap below the inventory itself is not touched either.
    for (int32_t bag = 0; bag < kBagCount; ++bag) {
        InventoryBag& contents = readBags[static_cast<size_t>(bag)];
        if (bag >= bagCount) {
            contents.slots.clear();
            continue;
        }
        int32_t slotCount = 0;
        // Each cell takes at least its 4-byte flag word, which is the size given for the slot
        // count's check.
        if (!buffer.ReadCount(slotCount, sizeof(uint32_t)) || slotCount > kMaxBagSlots)
            return false;
        contents.slots.resize(static_cast<size_t>(slotCount));
        for (int32_t slot = 0; slot < slotCount; ++slot) {
            std::unique_ptr<ItemBase>& item = contents.slots[static_cast<size_t>(slot)];
            uint32_t word = buffer.ReadRaw32();
            if (word > 1)
                return false;
            if (word == 0) {
                item.reset();
                continue;
            }
            // An item object already in the kept cell is reused; a new one is made only for an
            // empty cell.
            if (!item)
                item = CreateItem();
            if (!item->Read(buffer, byName))
                return false;
            // An item whose definition is unknown is dropped, leaving its cell empty.
            if (!item->GetDefinition()) {
                item.reset();
                continue;
            }
            item->SetLocation(bag, slot);
        }
    }
    // Reads that ran past the end of the buffer show only here, so a cut block fails before the
    // swap.
    if (buffer.Overrun())
        return false;
    for (int32_t bag = 0; bag < kBagCount; ++bag) {
        InventoryBag& read = readBags[static_cast<size_t>(bag)];
        // Shared flags stay those of the live bags, because the saved form carries none.
        read.shared = bags[static_cast<size_t>(bag)].shared;
        // After the swap the replaced bags become readBags, ready for reuse by the next read.
        std::swap(bags[static_cast<size_t>(bag)], read);
    }
    return true;
}
