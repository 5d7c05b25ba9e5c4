// RefusalsEndToEndTest -- what a player is told when a request does nothing, each through the real path (the console's lines, keys and clicks pushed through SDL, the world host's answer over the in-process datagrams): every answer names its reason.
#include "app/OffscreenShots.h"

#include "client/ClientMessages.h"
#include "client/EntityClient.h"
#include "core/CommandSystem.h"
#include "core/StringUtil.h"
#include "core/Database.h"
#include "core/TextParser.h"
#include "core/VirtualKeys.h"
#include "core/UserVarSystem.h"
#include "entities/Door.h"
#include "entities/Inventory.h"
#include "entities/Item.h"
#include "render/TextEvents.h"
#include "render/WorldMap.h"
#include "rules/items/ItemFormulas.h"

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

class RefusalsEndToEnd : public NewWorldShotGame {
protected:
    // The line in the refusal place; empty when none shows.
    static std::string Told()
    {
        const TextEvents::Record* shown = gTextEvents ? gTextEvents->FindTextEvent(ClientMessages::kRefusalEventId) : nullptr;
        return shown ? shown->text : std::string();
    }

    void PressAt(int32_t x, int32_t y, uint8_t which)
    {
        PushMotion(x, y);
        Frames(1);
        ClickAt(x, y, which);
        Frames(3);
    }

    // Level and wits enough for the ashwood staff, and the oak buckler with it.
    static void AbleToWieldTheStaff(Player& host)
    {
        host.stats.Set(CharacterStat::Level, 6);
        host.stats.Set(CharacterStat::BaseIntelligence, 20);
        host.RecalculateStats(false);
    }

    // The item in the first carried bag's cell dropped by two clicks on a place of the spare set
    // that refuses it: the place stays empty and the item goes back to the pack.
    void DropRefusedOnTheSpareSet(Player& host, int32_t cell, int32_t spare)
    {
        gTextEvents->RemoveAll();
        ClickOn(*gUISystem->FindWidgetByPath(StringFormat("Inventory::Bag1Cell%d", cell)));
        ClickOn(*gUISystem->FindWidgetByPath(spare == 0 ? "Inventory::BackupPrimary" : "Inventory::BackupSecondary"));
        Frames(4);
        EXPECT_EQ(host.inventory->GetItem(InventoryGroupIndex::Backup, spare), nullptr);
        ASSERT_NE(host.inventory->GetItem(InventoryGroupIndex::Bag1, cell), nullptr) << "back in the pack";
    }

    // A new item of the record in the first carried bag's cell; false when the cell is taken.
    static bool Give(Player& host, const char* record, int32_t cell)
    {
        std::unique_ptr<ItemBase> item = std::make_unique<Item>();
        item->SetEntry(gDatabase->FindEntryByName(record));
        return host.inventory->PlaceItem(item, InventoryGroupIndex::Bag1, cell, 0);
    }

    // A point of the open map's middle that lies far from every pin, so that a click there is
    // on no gate.
    static bool FindEmptyMapPoint(int32_t& x, int32_t& y)
    {
        for (y = 120; y < 360; y += 20)
            for (x = 120; x < 500; x += 20) {
                bool clear = true;
                for (const MapPin& pin : gWorldMap->GetPins()) {
                    Vector2 at = gWorldMap->MapPosition(pin.position.level, Vector2{pin.position.x, pin.position.y},
                                                        false, true);
                    clear = clear && std::hypot(at.x - static_cast<float>(x), at.y - static_cast<float>(y)) > 40.0f;
                }
                if (clear)
                    return true;
            }
        return false;
    }
};

} // namespace

// Each request that used to end in silence, or in a reason-less line, and the words it now gets.
TEST_F(RefusalsEndToEnd, EveryRefusalSaysWhy)
{
    Player* host = HostPlayer();
    ASSERT_EQ(GetIdentifyAllCost(*host->inventory), 0) << "a new character carries only known things";
    ASSERT_EQ(gUserVarSystem->GetStringByName("SelectedQuest"), "");
    int32_t emptyX = 0;
    int32_t emptyY = 0;
    struct Row {
        const char* what;
        std::function<void()> act;
        std::vector<const char*> told;
    };
    // The map opened by its key, a click on it where no pin is, and the map closed again.
    auto clickTheLookingMap = [&](uint8_t button) {
        Tap(SDL_SCANCODE_M);
        Frames(2);
        gTextEvents->RemoveAll();
        ASSERT_TRUE(FindEmptyMapPoint(emptyX, emptyY));
        PressAt(emptyX, emptyY, button);
        EXPECT_TRUE(Shown("WorldMap")) << "told, not closed";
        Tap(SDL_SCANCODE_M);
        Frames(2);
    };
    const Row rows[] = {
        {"identify all with nothing to identify", [&] { TypeOnConsole("serverCommand IdentifyAll"); },
         {"$$NothingToIdentify$$"}},
        {"take it on with nothing offered", [&] { TypeOnConsole("ClientAcceptQuest"); }, {"$$NoQuestToTakeOn$$"}},
        {"a right click on the map opened by its key", [&] { clickTheLookingMap(SDL_BUTTON_RIGHT); },
         {"$$WorldMapTravelFromGate$$"}},
        {"a left click on a level of the map opened by its key: it only looks",
         [&] { clickTheLookingMap(SDL_BUTTON_LEFT); }, {"$$WorldMapTravelFromGate$$"}},
        // The map says it in its heading, clear of the marks a notice over the map hid.
        {"the covenant gate opening the map", [&] {
             ASSERT_NO_FATAL_FAILURE(OpenTheMapAtTheGate());
             Frames(1);
             UIWidget* hint = gUISystem->FindWidgetByPath("WorldMap::TravelHint");
             ASSERT_NE(hint, nullptr);
             EXPECT_TRUE(hint->IsVisible() && hint->text == "$$WorldMapChooseGate$$");
             EXPECT_FALSE(gUISystem->FindWidgetByPath("WorldMap::Heading")->IsVisible()) << "in the heading's place";
         }, {}},
        {"a right click on no gate of the travel map",
         [&] {
             ASSERT_TRUE(FindEmptyMapPoint(emptyX, emptyY));
             PressAt(emptyX, emptyY, SDL_BUTTON_RIGHT);
             ASSERT_EQ(gWorldMap->GetHoverIndex(), -1);
         },
         {"$$WorldMapNoGate"}},
        {"a left click on no gate of the travel map",
         [&] {
             gTextEvents->RemoveAll();
             PressAt(emptyX, emptyY, SDL_BUTTON_LEFT);
             EXPECT_TRUE(gWorldMap->IsTeleportMode()) << "the map stays open to choose again";
             Tap(SDL_SCANCODE_ESCAPE);
             Frames(2);
         },
         {"$$WorldMapNoGate"}},
        // A door does not shut on whoever stands in its doorway, the hero himself among them.
        {"an open door clicked by the hero standing in its doorway",
         [&] {
             if (Shown("Inventory"))
                 Tap(SDL_SCANCODE_I);
             Door* door = nullptr;
             for (int32_t number = 0; number < GameServices::kMaxEntities && !door; ++number) {
                 auto* found = dynamic_cast<Door*>(gGame->GetEntity(number));
                 if (found && found->position.level == host->position.level && found->requiredKey.empty())
                     door = found;
             }
             ASSERT_NE(door, nullptr) << "the town's hedges have their doors";
             door->Use(host);
             FramesUntil([door] { return door->GetState() == DoorState::Open; }, 40);
             const WorldPos inside = door->position.Offset(Vector2{door->radius * 0.5f, 0.0f});
             host->Warp(inside);
             FramesUntil([&inside] { return Local()->GetPosition().Distance2D(inside) < 1.0f; }, 40);
             const EntityClient* shown = MirrorOf(*door);
             ASSERT_NE(shown, nullptr);
             gTextEvents->RemoveAll();
             ClickOn(*shown);
             Frames(6);
             EXPECT_EQ(door->GetState(), DoorState::Open) << "the door stays open";
         },
         {"$$DoorwayTaken$$"}},
        {"a skill used while stunned",
         [&] {
             host->AddStatusEffectByName("StatusEffectStunningBlow", host, 1);
             TypeOnConsole("serverCommand useSkill 0 0 -1 0 0 0");
             Frames(3);
         },
         {"$$BlockedBy", "$$StatusEffectStunningBlow$$"}},
        {"a shield the hero may not wear before level 2, dropped on its place",
         [&] {
             std::unique_ptr<ItemBase> buckler = std::make_unique<Item>();
             buckler->SetEntry(gDatabase->FindEntryByName("OakBuckler"));
             ASSERT_TRUE(host->inventory->PlaceItem(buckler, InventoryGroupIndex::Bag1, 5, 0));
             Frames(4);
             Tap(SDL_SCANCODE_I);
             gTextEvents->RemoveAll();
             ClickOn(*gUISystem->FindWidgetByPath("Inventory::Bag1Cell5"));
             ClickOn(*gUISystem->FindWidgetByPath("Inventory::HandSecondary"));
             Frames(4);
             ASSERT_NE(host->inventory->GetItem(InventoryGroupIndex::Bag1, 5), nullptr) << "back in the pack";
             EXPECT_EQ(host->inventory->GetItem(InventoryGroupIndex::Equipment, EquipedLocation::HandSecondary), nullptr);
         },
         {"$$TooltipRequiredLevel"}},
        // The spare set goes into the hands whole: it pairs only what the hands pair, whichever
        // of its hands is filled second.
        {"a two-handed staff dropped on the spare main hand beside the spare set's buckler",
         [&] {
             if (!Shown("Inventory"))
                 Tap(SDL_SCANCODE_I);
             AbleToWieldTheStaff(*host);
             ASSERT_TRUE(host->inventory->MoveItem(InventoryGroupIndex::Bag1, 5, InventoryGroupIndex::Backup, 1));
             ASSERT_TRUE(Give(*host, "AshwoodStaff", 5));
             Frames(4);
             ASSERT_NO_FATAL_FAILURE(DropRefusedOnTheSpareSet(*host, 5, 0));
         },
         {"$$CantEquip2HandedWeaponAndShield$$"}},
        {"the buckler dropped on the spare off hand beside the spare set's staff",
         [&] {
             ASSERT_TRUE(host->inventory->MoveItem(InventoryGroupIndex::Backup, 1, InventoryGroupIndex::Bag1, 6));
             ASSERT_TRUE(host->inventory->MoveItem(InventoryGroupIndex::Bag1, 5, InventoryGroupIndex::Backup, 0));
             Frames(4);
             ASSERT_NO_FATAL_FAILURE(DropRefusedOnTheSpareSet(*host, 6, 1));
             host->inventory->DeleteAt(InventoryGroupIndex::Backup, 0);
             host->inventory->DeleteAt(InventoryGroupIndex::Bag1, 6);
         },
         {"$$CantEquip2HandedWeaponAndShield$$"}},
        // Mended: it was told the place holds only weapons, which a bow is.
        {"a bow dropped on the spare main hand, which holds hand weapons",
         [&] {
             ASSERT_TRUE(Give(*host, "HuntingBow", 5));
             Frames(4);
             ASSERT_NO_FATAL_FAILURE(DropRefusedOnTheSpareSet(*host, 5, 0));
             host->inventory->DeleteAt(InventoryGroupIndex::Bag1, 5);
         },
         {"$$RangedWeaponNotInHand$$"}},
        {"Rise again pressed a second time while the lifestone's wait runs",
         [&] {
             if (Shown("Inventory"))
                 Tap(SDL_SCANCODE_I);
             host->TakeDamage(host->health + 100, nullptr, false, true);
             UIWidget* rise = gUISystem->FindWidgetByPath("PlayerDead::Resurrect");
             ASSERT_NE(rise, nullptr);
             FramesUntil([rise] { return rise->IsVisible(); }, 40);
             ClickOn(*rise);
             Frames(6);
             ASSERT_LE(host->health, 0) << "the lifestone makes its leader wait";
             gTextEvents->RemoveAll();
             ClickOn(*rise);
         },
         {"$$Resurrecting"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.act();
        Frames(3);
        std::string told = Told();
        for (const char* words : row.told)
            EXPECT_NE(told.find(words), std::string::npos) << told;
    }
}

// The weapon-set key, pressed as a player presses it, says where what it moves goes, and never
// puts a two-handed weapon in hand beside an off-hand item: into an empty set the hands stand
// empty and the player is told where his weapons wait; a spare set kept from before its hands
// were judged together (a two-handed staff beside a buckler) sends the buckler to the bags, or with
// the bags full to the spare set's free off hand, told; with no place at all the sets stay, told
// why, and nothing is lost.
TEST_F(RefusalsEndToEnd, TheWeaponSetKeySaysWhereItsItemsGoAndNeverPairsATwoHandedWeaponWithAShield)
{
    Player* host = HostPlayer();
    AbleToWieldTheStaff(*host);
    auto named = [host](int32_t group, int32_t slot) {
        const ItemBase* item = host->inventory->GetItem(group, slot);
        return item ? std::string(item->GetEntry()->GetName()) : std::string("-");
    };
    auto hands = [&] {
        return named(InventoryGroupIndex::Equipment, EquipedLocation::HandPrimary) + " " +
               named(InventoryGroupIndex::Equipment, EquipedLocation::HandSecondary);
    };
    auto spare = [&] { return named(InventoryGroupIndex::Backup, 0) + " " + named(InventoryGroupIndex::Backup, 1); };
    auto carried = [host](const char* record) {
        int count = 0;
        for (int32_t bag = InventoryGroupIndex::Bag1; bag <= InventoryGroupIndex::Bag4; ++bag)
            for (int32_t slot = 0; slot < host->inventory->GetSlotCount(bag); ++slot)
                count += host->inventory->GetItem(bag, slot) &&
                         host->inventory->GetItem(bag, slot)->GetEntry()->GetName() == std::string_view(record);
        return count;
    };
    const std::string weapon = named(InventoryGroupIndex::Equipment, EquipedLocation::HandPrimary);
    ASSERT_NE(weapon, "-") << "the hero starts with a weapon in hand";
    ASSERT_EQ(hands(), weapon + " -");
    // The bags' free cells, filled with knives when the row wants them full.
    std::vector<std::pair<int32_t, int32_t>> filled;
    auto fillBags = [&] {
        for (int32_t bag = InventoryGroupIndex::Bag1; bag <= InventoryGroupIndex::Bag4; ++bag)
            for (int32_t slot = 0; slot < host->inventory->GetSlotCount(bag); ++slot) {
                std::unique_ptr<ItemBase> knife = std::make_unique<Item>();
                knife->SetEntry(gDatabase->FindEntryByName("EmberKnife"));
                if (host->inventory->PlaceItem(knife, bag, slot, 0))
                    filled.emplace_back(bag, slot);
            }
    };
    auto keepFromBefore = [&] {
        for (auto [slot, record] : {std::pair{0, "AshwoodStaff"}, std::pair{1, "OakBuckler"}}) {
            std::unique_ptr<ItemBase> kept = std::make_unique<Item>();
            kept->SetEntry(gDatabase->FindEntryByName(record));
            ASSERT_TRUE(host->inventory->PlaceItem(kept, InventoryGroupIndex::Backup, slot, kPlaceAnyGroup));
        }
    };
    struct Row {
        const char* what;
        std::function<void()> before;
        std::string hands;
        std::string spare;
        int buckledInBags;
        const char* told;
        bool setChanges;
    };
    const Row rows[] = {
        {"into an empty set", [] {}, "- -", weapon + " -", 0, "$$WeaponSetEmptyInHand", true},
        {"back into the hero's own set", [] {}, weapon + " -", "- -", 0, "", true},
        {"to a staff kept beside a buckler, with the bags full",
         [&] {
             keepFromBefore();
             fillBags();
         },
         "AshwoodStaff -", weapon + " OakBuckler", 0, "$$OffHandItemToSpareSetBesideTwoHanded$$", true},
        {"to a staff kept beside a buckler, with the bags full and a buckler in the off hand",
         [&] {
             host->inventory->DeleteAt(InventoryGroupIndex::Equipment, EquipedLocation::HandPrimary);
             ASSERT_TRUE(host->inventory->MoveItem(InventoryGroupIndex::Backup, 0, InventoryGroupIndex::Equipment,
                                                   EquipedLocation::HandPrimary));
             ASSERT_TRUE(host->inventory->MoveItem(InventoryGroupIndex::Backup, 1, InventoryGroupIndex::Equipment,
                                                   EquipedLocation::HandSecondary));
             keepFromBefore();
         },
         weapon + " OakBuckler", "AshwoodStaff OakBuckler", 0, "$$SpareSetTwoHandedNoRoomForOffHand$$", false},
        {"to a staff kept beside a buckler, with room in the bags",
         [&] {
             for (auto [bag, slot] : filled)
                 host->inventory->DeleteAt(bag, slot);
         },
         "AshwoodStaff -", weapon + " OakBuckler", 1, "$$OffHandItemToBagsBesideTwoHanded$$", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.before();
        Frames(4);
        gTextEvents->RemoveAll();
        int32_t set = Local()->itemSet;
        Tap(SDL_SCANCODE_W);
        Frames(6);
        EXPECT_EQ(hands(), row.hands);
        EXPECT_EQ(spare(), row.spare);
        EXPECT_EQ(carried("OakBuckler"), row.buckledInBags);
        EXPECT_EQ(Local()->itemSet != set, row.setChanges) << "the set named in hand follows the host";
        const ItemBase* held = host->inventory->GetItem(InventoryGroupIndex::Equipment, EquipedLocation::HandPrimary);
        EXPECT_FALSE(held && held->GetItemType() == ItemType::HandBoth &&
                     host->inventory->GetItem(InventoryGroupIndex::Equipment, EquipedLocation::HandSecondary))
            << "a two-handed weapon in hand beside another item";
        std::string told = Told();
        if (*row.told)
            EXPECT_NE(told.find(row.told), std::string::npos) << told;
        else
            EXPECT_EQ(told, "");
    }
    // A player's file that names a key this keyboard lacks leaves the sets with no key: the
    // notice of empty hands, the sets switched at the console, names none.
    host->inventory->DeleteAt(InventoryGroupIndex::Backup, 0);
    host->inventory->DeleteAt(InventoryGroupIndex::Backup, 1);
    Frames(4);
    const std::string unbound = "VirtualSwitchItemSet NoSuchKey switchItemSetClient";
    TextParser parser(unbound.data(), unbound.size());
    gVirtualKeys->ReadBinding(parser, "user.cfg");
    gTextEvents->RemoveAll();
    ExecuteCommandLine("switchItemSetClient");
    Frames(6);
    EXPECT_EQ(hands(), "- -");
    EXPECT_NE(Told().find("$$WeaponSetEmptyInHandNoKey"), std::string::npos) << Told();
    ExecuteCommandLine("bind W VirtualSwitchItemSet");
}
