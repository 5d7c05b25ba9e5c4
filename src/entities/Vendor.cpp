// Vendor -- a shopkeeper: an actor whose loot bag is a shop stock of staples, random goods, guards for hire and buy-back slots, renewed on a timer.
#include "entities/Vendor.h"

#include "core/Database.h"
#include "core/DatabaseEntry.h"
#include "core/MessageBuffer.h"
#include "core/RandomSystem.h"
#include "entities/GameServices.h"
#include "entities/Inventory.h"
#include "entities/Item.h"
#include "entities/Player.h"
#include "rules/Formulas.h"
#include "rules/GameData.h"
#include "rules/items/InventoryBag.h"
#include "rules/monsters/MonsterType.h"

#include <algorithm>
#include <cmath>

namespace {

// The staple records of slots 1 to 4.
constexpr const char* kVendorStapleRecords[] = {"BasePotionHealth", "BaseFood", "BasePotionMana", "BaseDrink"};

bool VendorIsWeapon(int32_t kind)
{
    // Weapons are the enum range from WeaponDagger to WeaponStaff.
    return kind >= ItemRequirement::WeaponDagger && kind <= ItemRequirement::WeaponStaff;
}

bool VendorIsArmorOrShield(int32_t kind)
{
    // Armor is the range from ArmorCloth to ArmorPlate, plus Cape and Shield.
    return (kind >= ItemRequirement::ArmorCloth && kind <= ItemRequirement::ArmorPlate) ||
           kind == ItemRequirement::Cape || kind == ItemRequirement::Shield;
}

std::unique_ptr<Item> VendorNewItemOf(const DatabaseEntry* entry)
{
    // An entry whose definition does not resolve makes no item.
    if (!entry)
        return nullptr;
    auto item = std::make_unique<Item>();
    item->SetEntry(entry);
    item->ResolveDefinition();
    return item->GetDefinition() ? std::move(item) : nullptr;
}

} // namespace

Vendor::Vendor()
{
    // The stock bag is sized now. Every slot stays empty in kind until Load assigns the kinds.
    inventory->ResizeBag(kStockBag, stockSize);
    slotKinds.assign(static_cast<size_t>(stockSize), kEmptySlot);
    // The restock timer joins the timers list, which Actor presumably advances.
    restockTimer.listed = 1;
    timers.push_back(&restockTimer);
    // For 24 slots, lastSlots holds 20, 21, 22 and 23.
    for (int32_t i = 0; i < 4; ++i)
        lastSlots[static_cast<size_t>(i)] = stockSize - 4 + i;
}

void Vendor::Load(const DatabaseEntry* record)
{
    Actor::Load(record);
    if (!record)
        return;
    guardVendor = record->GetInt("GuardVendor") != 0;
    gambler = record->GetInt("Gambler") != 0;
    float changeTime = record->GetFloat("ItemChangeTime", 0.0f);
    // A non-finite change time becomes 0.
    restockTimer.minimum = restockTimer.maximum = std::isfinite(changeTime) ? changeTime : 0.0f;
    magicChance = record->GetInt("MagicChance");
    minSpread = record->GetInt("MinSpread");
    maxSpread = record->GetInt("MaxSpread");
    aboveLevelChance = record->GetFloat("AboveLevelChance", 0.0f);
    aboveLevelSpread = record->GetInt("AboveLevelSpread");
    classSkewChance = record->GetFloat("ClassSkewChance", 0.0f);
    useVendorLevel = record->GetInt("UseVendorLevel") != 0;
    maxItemGenerationTries = record->GetInt("MaxItemGenerationTries");
    allowWeapons = record->GetInt("AllowWeapons") != 0;
    allowArmor = record->GetInt("AllowArmor") != 0;
    allowMisc = record->GetInt("AllowMisc") != 0;
    // The keys are spelled so in every record.
    minGambleSuccessChance = record->GetInt("MinGambleSucessChance");
    maxGambleSuccessChance = record->GetInt("MaxGambleSucessChance");
    // The random-goods limit is drawn once, at load.
    randomItemLimit = DrawInclusive(record->GetInt("MinRandomItemsToGenerate"), record->GetInt("MaxRandomItemsToGenerate"));
    // This runs after guardVendor and gambler are read, because the kinds depend on them.
    AssignSlotKinds();
}

int32_t Vendor::DrawInclusive(int32_t low, int32_t high) const
{
    return DrawRandomIndex(RandomStream::GameData, low, high);
}

void Vendor::AssignSlotKinds()
{
    // For 24 slots: 22-23 are buy-back and 20-21 are kept. A guard vendor fills 0-19 with guards.
    // An ordinary merchant puts health potion, food, mana potion and drink in 0-3, then random
    // goods in 4-19. A gambler has random goods in 0-19.
    for (int32_t slot = 0; slot < stockSize; ++slot) {
        int32_t kind = kRandomGoodsSlot;
        if (slot >= stockSize - 2)
            kind = kBuyBackSlot;
        else if (slot >= stockSize - 4)
            kind = kKeptSlot;
        else if (guardVendor)
            kind = kGuardSlot;
        else if (!gambler && slot < 4)
            kind = kPotionHealthSlot + slot;
        slotKinds[static_cast<size_t>(slot)] = kind;
    }
}

int32_t Vendor::GetSlotKind(int32_t slot) const
{
    // A slot out of range reports kEmptySlot.
    return slot >= 0 && slot < stockSize ? slotKinds[static_cast<size_t>(slot)] : kEmptySlot;
}

Item* Vendor::GetStockItem(int32_t slot) const
{
    return dynamic_cast<Item*>(inventory->GetItem(kStockBag, slot));
}

int32_t Vendor::GetGambleChance(int32_t slot) const
{
    return slot >= 0 && slot < stockSize ? gambleChances[static_cast<size_t>(slot)] : 0;
}

Sentient* Vendor::FirstPlayer() const
{
    // The first player is the front of the game's player list.
    if (!gGameServices || gGameServices->GetPlayers().empty())
        return nullptr;
    return gGameServices->GetPlayers().front();
}

bool Vendor::IsTradingWithFirstPlayer() const
{
    const auto* player = dynamic_cast<const Player*>(FirstPlayer());
    return player && player->GetInteractionTarget() == this;
}

// ---- Filling the stock -------------------------------------------------------------------------

void Vendor::PlaceInStock(int32_t slot, std::unique_ptr<Item> item, int32_t gambleChance)
{
    // The slot is cleared and its chance zeroed first, so a null item leaves the slot empty.
    inventory->DeleteAt(kStockBag, slot);
    gambleChances[static_cast<size_t>(slot)] = 0;
    if (!item)
        return;
    // Only a gambler's goods stay unidentified.
    if (!gambler)
        item->SetIdentified(true);
    std::unique_ptr<ItemBase> placed = std::move(item);
    // The gamble chance is kept only when the placement succeeds.
    if (inventory->PlaceItem(placed, kStockBag, slot, kPlaceAnyGroup))
        gambleChances[static_cast<size_t>(slot)] = gambleChance;
}

void Vendor::RegenerateSlot(int32_t slot)
{
    switch (GetSlotKind(slot)) {
    case kGuardSlot: RegenerateGuard(slot); break;
    case kPotionHealthSlot:
    case kFoodSlot:
    case kPotionManaSlot:
    case kDrinkSlot:
        // The kind minus kPotionHealthSlot gives 0 to 3, which picks the staple record.
        RegenerateStaple(slot, kVendorStapleRecords[GetSlotKind(slot) - kPotionHealthSlot]);
        break;
    case kRandomGoodsSlot: RegenerateRandomGoods(slot); break;
    case kEmptySlot: PlaceInStock(slot, nullptr, 0); break;
    default: break;  // kept and buy-back slots keep what they hold
    }
}

void Vendor::RegenerateStaple(int32_t slot, const char* recordName)
{
    const DatabaseEntry* record = gDatabase ? gDatabase->FindEntryByName(recordName) : nullptr;
    // A missing record or game services leaves the slot empty.
    std::unique_ptr<Item> item = record && gGameServices ? gGameServices->GenerateItem(record, stockLevel) : nullptr;
    PlaceInStock(slot, std::move(item), 0);
}

std::unique_ptr<Item> Vendor::MakeGuardItem(int32_t level)
{
    // A guard type is picked for the level, and its "GuardItem" string names the writ's record.
    const MonsterType* type = gGameServices ? gGameServices->PickGuardType(level) : nullptr;
    const DatabaseEntry* record = nullptr;
    if (type && type->GetEntry() && gDatabase)
        record = gDatabase->FindEntryByName(type->GetEntry()->GetString("GuardItem"));
    return VendorNewItemOf(record);
}

void Vendor::RegenerateGuard(int32_t slot)
{
    std::unique_ptr<Item> item = MakeGuardItem(stockLevel);
    if (item)
        item->SetStackCount(kGuardQuantity);
    PlaceInStock(slot, std::move(item), 0);
}

bool Vendor::IsAllowedGoods(const Item& item) const
{
    const ItemDefinition* definition = item.GetDefinition();
    // The record must allow spawning on a vendor. Misc means neither weapon nor armor.
    if (!definition || !item.GetEntry() || item.GetEntry()->GetInt("CanSpawnOnVendor") == 0)
        return false;
    int32_t kind = definition->itemRequirement;
    bool weapon = VendorIsWeapon(kind);
    bool armor = VendorIsArmorOrShield(kind);
    if ((weapon && !allowWeapons) || (armor && !allowArmor) || (!weapon && !armor && !allowMisc))
        return false;
    const Sentient* player = FirstPlayer();
    // Only items the first player cannot use are at risk. For example, with classSkewChance 0.7, a
    // draw of 0.4 rejects the item and a draw of 0.8 keeps it.
    if (player && !Item::MeetsItemRequirement(*player, item)) {
        float r = DrawRandomFloat();
        if (classSkewChance > r)
            return false;
    }
    return true;
}

std::unique_ptr<Item> Vendor::MakeRandomGoods() const
{
    ShopItemRequest request;
    request.level = stockLevel;
    request.minSpread = minSpread;
    request.maxSpread = maxSpread;
    request.aboveChance = aboveLevelChance;
    request.aboveSpread = aboveLevelSpread;
    request.magicBonus = magicChance;
    // With maxItemGenerationTries at 0 or less, no item is made.
    for (int32_t attempt = 0; attempt < maxItemGenerationTries; ++attempt) {
        std::unique_ptr<Item> item = gGameServices ? gGameServices->GenerateShopItem(request) : nullptr;
        if (item && IsAllowedGoods(*item))
            return item;
    }
    return nullptr;
}

void Vendor::RegenerateRandomGoods(int32_t slot)
{
    // A limit below 1 means no limit. With no player, nothing is made and nothing is counted.
    if ((randomItemLimit >= 1 && randomItemsGenerated >= randomItemLimit) || !FirstPlayer())
        return;
    std::unique_ptr<Item> item = MakeRandomGoods();
    int32_t gambleChance = 0;
    // Stackable goods get a random count from 1 to their maximum and no gamble chance. Only a
    // gambler's single items get a chance.
    if (item && item->GetMaxStack() > 1)
        item->SetStackCount(DrawInclusive(1, item->GetMaxStack()));
    else if (item && gambler)
        gambleChance = DrawInclusive(minGambleSuccessChance, maxGambleSuccessChance);
    PlaceInStock(slot, std::move(item), gambleChance);
    // This counts even when no allowed item was made.
    ++randomItemsGenerated;
}

void Vendor::RestartRestockTimer()
{
    // Without a random system, the timer is set to its minimum by hand.
    if (gRandomSystem)
        restockTimer.Restart(*gRandomSystem);
    else
        restockTimer.running = 1, restockTimer.total = restockTimer.remaining = restockTimer.minimum;
}

void Vendor::Restock()
{
    for (int32_t slot = 0; slot < stockSize; ++slot)
        RegenerateSlot(slot);
    RestartRestockTimer();
}

void Vendor::MeetCustomer(Entity* customer)
{
    // A stock level of -1 means no customer has been met yet, so only the first customer fills the
    // stock.
    if (stockLevel == -1 && customer) {
        stockLevel = customer->GetStat(CharacterStat::Level);
        Restock();
    }
    if (customer && customer != this)
        FaceEntity(customer, false);
}

// ---- The step -------------------------------------------------------------------------------------

void Vendor::Update(float seconds)
{
    Actor::Update(seconds);
    // Stock only changes while the entity table holds this vendor at its number.
    if (entityNumber < 0 || entityNumber >= GameServices::kMaxEntities || !gGameServices ||
        gGameServices->GetEntity(entityNumber) != this || stockLevel == -1 || !FirstPlayer())
        return;
    FollowStockLevel();
    // Each expiry renews one random slot. A kept or buy-back slot drawn here stays as it is.
    if (!IsTradingWithFirstPlayer() && restockTimer.IsExpired()) {
        RestartRestockTimer();
        RegenerateSlot(DrawInclusive(0, stockSize - 1));
    }
}

void Vendor::FollowStockLevel()
{
    const Sentient* player = FirstPlayer();
    // FirstPlayer is non-null here, because Update returns earlier without one.
    int32_t wanted = useVendorLevel ? stats.Get(CharacterStat::Level) : player->GetStat(CharacterStat::Level);
    if (wanted == stockLevel)
        return;
    stockLevel = wanted;
    // Only the first four slots follow the level; random goods elsewhere stay until their turn.
    if (!guardVendor)
        for (int32_t slot = 0; slot < 4; ++slot)
            RegenerateSlot(slot);
}

// ---- Trade -------------------------------------------------------------------------------------------

std::unique_ptr<Item> Vendor::TakeFromStock(int32_t slot, int32_t mode)
{
    Item* held = GetStockItem(slot);
    if (!held)
        return nullptr;
    int32_t kind = GetSlotKind(slot);
    std::unique_ptr<Item> taken;
    // The fresh staple is made from the held entry before the held one leaves the slot.
    if (kind >= kPotionHealthSlot && kind <= kDrinkSlot) {
        // Staples never run out.
        std::unique_ptr<Item> fresh = VendorNewItemOf(held->GetEntry());
        taken.reset(dynamic_cast<Item*>(inventory->RemoveAt(kStockBag, slot).release()));
        PlaceInStock(slot, std::move(fresh), 0);
    } else if (!(held->IsStackable() && held->GetStackCount() > 1)) {
        taken.reset(dynamic_cast<Item*>(inventory->RemoveAt(kStockBag, slot).release()));
        gambleChances[static_cast<size_t>(slot)] = 0;
    }
    // Other modes return what left the slot; that is null when a stack stayed.
    if (mode != kTakeOneMode)
        return taken;
    // An item that stayed in its slot has more than one unit.
    if (held->GetStackCount() > 1) {
        held->SetStackCount(held->GetStackCount() - 1);
        return taken;
    }
    return nullptr;
}

void Vendor::AcceptSoldItem(std::unique_ptr<Item> item, int32_t quantity)
{
    // For 24 slots, the item in slot 23 moves to 22, and PlaceInStock deletes what 22 held.
    int32_t last = stockSize - 1;
    if (GetStockItem(last)) {
        std::unique_ptr<ItemBase> moved = inventory->RemoveAt(kStockBag, last);
        PlaceInStock(last - 1, std::unique_ptr<Item>(dynamic_cast<Item*>(moved.release())), 0);
    }
    // If the copy's definition does not resolve, the last slot ends empty. With quantity 0, the
    // sold item itself is placed.
    if (item && quantity > 0) {
        std::unique_ptr<Item> copy = VendorNewItemOf(item->GetEntry());
        if (copy)
            copy->SetStackCount(quantity);
        item = std::move(copy);
    }
    PlaceInStock(last, std::move(item), 0);
}

float Vendor::GetPriceFactor(int32_t slot) const
{
    const Item* item = IsBuyBackSlot(slot) ? GetStockItem(slot) : nullptr;
    if (!item || !gGameData)
        return 1.0f;
    // The sell share comes from the game tuning and the item's value.
    return GetSellPercent(gGameData->GetTuning(), item->GetValue(false));
}

bool Vendor::HasRandomStock()
{
    if (stockLevel == -1)
        MeetCustomer(FirstPlayer());
    for (int32_t slot = 0; slot < stockSize; ++slot)
        if (GetSlotKind(slot) == kRandomGoodsSlot && GetStockItem(slot))
            return true;
    return false;
}

int32_t Vendor::StealItems(int32_t tries, int32_t& totalValue)
{
    totalValue = 0;
    int32_t taken = 0;
    std::vector<int32_t> occupied;
    for (int32_t attempt = 0; attempt < tries; ++attempt) {
        occupied.clear();
        for (int32_t slot = 0; slot < stockSize; ++slot)
            if (GetSlotKind(slot) == kRandomGoodsSlot && GetStockItem(slot))
                occupied.push_back(slot);
        // Nothing left to take: no draw from an empty choice.
        if (occupied.empty())
            break;
        // For example, with occupied slots {5, 9, 12} and a draw of 1, slot 9 is emptied.
        int32_t slot = occupied[static_cast<size_t>(DrawInclusive(0, static_cast<int32_t>(occupied.size()) - 1))];
        const Item* item = GetStockItem(slot);
        // Stackable items count their stack's value.
        totalValue += item->GetValue(item->IsStackable());
        PlaceInStock(slot, nullptr, 0);
        ++taken;
    }
    return taken;
}

// ---- Saved state ---------------------------------------------------------------------------------------

void Vendor::WriteSaved(MessageBuffer& buffer) const
{
    WriteToBuffer(buffer);
}

bool Vendor::ReadSaved(MessageBuffer& buffer, int32_t version)
{
    return ReadFromBuffer(buffer, version);
}

void Vendor::WriteToBuffer(MessageBuffer& buffer) const
{
    Actor::WriteSaved(buffer);
    // The write order must match ReadFromBuffer: actor, level, inventory, then one chance per
    // slot.
    buffer.WriteInt(stockLevel);
    inventory->Write(buffer, true);
    for (int32_t chance : gambleChances)
        buffer.WriteInt(chance);
}

bool Vendor::ReadFromBuffer(MessageBuffer& buffer, int32_t version)
{
    // Every part is read aside first, so a cut record changes nothing.
    int32_t savedHealth = health;
    int32_t savedPower = stats.Get(CharacterStat::Power);
    int32_t level = 0;
    Inventory stock;
    std::array<int32_t, kStockSize> chances{};
    // Actor::ReadSaved may change health and power, so both were saved above for a failed read.
    bool ok = Actor::ReadSaved(buffer, version);
    if (ok) {
        level = buffer.ReadInt();
        // Level -1 is allowed; it marks a vendor that has met no customer.
        ok = !buffer.Overrun() && level >= -1 && stock.Read(buffer, true, version);
    }
    for (int32_t i = 0; ok && i < kStockSize; ++i) {
        // Chances are clamped to 0-100.
        chances[static_cast<size_t>(i)] = std::clamp(buffer.ReadInt(), 0, 100);
        ok = !buffer.Overrun();
    }
    // Health and power go back to their values from before the actor part was read.
    if (!ok) {
        health = savedHealth;
        stats.Set(CharacterStat::Power, savedPower);
        return false;
    }
    stockLevel = level;
    inventory->CopyFrom(stock);
    // The bag is resized after the copy, so the stock keeps stockSize slots.
    inventory->ResizeBag(kStockBag, stockSize);
    gambleChances = chances;
    // The restock interval starts afresh after a load.
    RestartRestockTimer();
    return true;
}
