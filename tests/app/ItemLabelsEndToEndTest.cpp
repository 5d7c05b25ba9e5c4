// ItemLabelsEndToEndTest -- the shipped game joined in local mode, offscreen: holding Alt frames a label over an item lying beside the player, and a left click on that label has the player pick the item up, while over the open map no label shows, and the cursor on a label is the grasping hand; at every zoom a label stands over its thing where the world draws it; the labels are names clear of the in-game screen's pictures, of what they name and of the hero; what falls is heard landing with its record's sound; the world host takes nothing still falling.
#include "app/OffscreenShots.h"

#include "client/ScreenConversion.h"
#include "client/EntityClient.h"
#include "client/GameClient.h"
#include "audio/SoundSystem.h"
#include "core/Database.h"
#include "core/StringUtil.h"
#include "covenants/PlayerCovenant.h"
#include "entities/Chest.h"
#include "entities/Door.h"
#include "entities/Inventory.h"
#include "entities/Item.h"
#include "entities/ItemGround.h"
#include "entities/Player.h"
#include "resources/ResourceManager.h"
#include "server/Game.h"
#include "ui/UISystem.h"
#include "ui/widgets/UIHelp.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

class ItemLabelsEndToEnd : public OffscreenShotGame {
protected:
    void SetUp() override
    {
        if (!std::getenv("EMBERLODE_GAME_DIR"))
            GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
        StartInANewWorld();
    }
    void TearDown() override { KeepFailedFrame("ItemLabelsEndToEnd"); }

    static UIHelp* Labels() { return dynamic_cast<UIHelp*>(gUISystem->FindWidgetByPath("HelpBottom::Help")); }

    // Pixels of the box that differ by more than a little between two pictures.
    static int Changed(const TargaImage& a, const TargaImage& b, int x0, int y0, int x1, int y1)
    {
        return ChangedPixels(a, b, x0, y0, x1, y1, 40);
    }
};

TEST_F(ItemLabelsEndToEnd, AltShowsTheLabelOfAnItemOnTheGroundAndAClickOnItPicksItUp)
{
    auto knife = std::make_unique<Item>();
    knife->Load(gDatabase->FindEntryByName("EmberKnife"));
    Item* dropped = knife.get();
    ItemGround* ground = ItemGround::Drop(HostPlayer()->position, knife, true, false, false);
    ASSERT_NE(ground, nullptr) << "a free spot beside the player";
    int32_t number = ground->entityNumber;
    for (int i = 0; i < 20 && !gGameClient->GetEntity(number); ++i)
        Frame();
    const EntityClient* mirrored = gGameClient->GetEntity(number);
    ASSERT_NE(mirrored, nullptr) << "the client sees the knife";
    // Only read, to know where to look and click.
    Vector2 anchor = Client::WorldToScreen(mirrored->position, false);
    ASSERT_GE(anchor.x, 0.0f);
    ASSERT_LT(anchor.x, 640.0f);

    TargaImage plain = Screenshot();
    Push(SDL_SCANCODE_LALT, true);
    Frame();
    TargaImage labelled = Screenshot();
    UIHelp* labels = Labels();
    ASSERT_NE(labels, nullptr);
    // The knife's box is centred over the knife; other things may have labels too.
    const UIHelp::PlacedBox* box = nullptr;
    float middle = anchor.x;
    for (const UIHelp::PlacedBox& placed : labels->GetPlacedBoxes()) {
        if (std::fabs((placed.left + placed.right) / 2.0f - middle) < 1.0f &&
            (!box || std::fabs(placed.top - anchor.y) < std::fabs(box->top - anchor.y)))
            box = &placed;
    }
    ASSERT_NE(box, nullptr) << "a label over the knife";
    UIHelp::PlacedBox knifeBox = *box;
    int x0 = static_cast<int>(knifeBox.left) + 2;
    int x1 = static_cast<int>(knifeBox.right) - 2;
    int y0 = static_cast<int>(knifeBox.top) + 2;
    int y1 = static_cast<int>(knifeBox.bottom) - 2;
    EXPECT_GT(Changed(plain, labelled, x0, y0, x1, y1), (x1 - x0) * (y1 - y0) / 3)
        << "the framed label darkens its box";
    // The cursor resting on the label shows what a click there does: the grasping hand.
    PushMotion(static_cast<int32_t>((knifeBox.left + knifeBox.right) / 2.0f),
               static_cast<int32_t>((knifeBox.top + knifeBox.bottom) / 2.0f));
    Frame();
    EXPECT_EQ(gUISystem->GetCurrentCursor(), 3) << "the hand that picks up";
    Push(SDL_SCANCODE_LALT, false);
    Frame();
    EXPECT_LT(Changed(plain, Screenshot(), x0, y0, x1, y1), (x1 - x0) * (y1 - y0) / 10)
        << "letting go of Alt takes the label away";

    // The open map stands in the world's place: Alt frames no label over it, and a click where
    // the knife's label stood stays with the map.
    int32_t bag = -1;
    int32_t slot = -1;
    Tap(SDL_SCANCODE_M);
    Frames(2);
    ASSERT_TRUE(gWorldMap->IsOpen());
    Push(SDL_SCANCODE_LALT, true);
    Frame();
    Screenshot();
    EXPECT_TRUE(labels->GetPlacedBoxes().empty()) << "a label of the world over the map";
    ClickAt(static_cast<int32_t>((knifeBox.left + knifeBox.right) / 2.0f),
            static_cast<int32_t>((knifeBox.top + knifeBox.bottom) / 2.0f));
    Push(SDL_SCANCODE_LALT, false);
    Frames(40);
    EXPECT_FALSE(HostPlayer()->inventory->FindItem(dropped, bag, slot)) << "taken by a click on the map";
    Tap(SDL_SCANCODE_M);
    Frames(2);
    ASSERT_FALSE(gWorldMap->IsOpen());

    // Clicked with Alt held: the player walks to the knife and takes it.
    Push(SDL_SCANCODE_LALT, true);
    Frame();
    ClickAt(static_cast<int32_t>((knifeBox.left + knifeBox.right) / 2.0f),
            static_cast<int32_t>((knifeBox.top + knifeBox.bottom) / 2.0f));
    Push(SDL_SCANCODE_LALT, false);
    for (int i = 0; i < 80 && !HostPlayer()->inventory->FindItem(dropped, bag, slot); ++i)
        Frame();
    EXPECT_TRUE(HostPlayer()->inventory->FindItem(dropped, bag, slot)) << "the knife is carried";
}

// A chest set down a step to the player's left, or an item dropped there, at the zooms the wheel
// sets, found by its drawn pixels: its label stands over it as drawn, also when it is drawn near
// the screen's edge.
TEST_F(ItemLabelsEndToEnd, ALabelStandsOverItsThingAsDrawnAtEveryZoom)
{
    ClearTheStage();
    struct Case {
        float zoom;
        float step;
        const char* record;
    };
    const Case cases[] = {{0.6f, 80.0f, "Chest"}, {1.4f, 110.0f, "Chest"}, {1.4f, 250.0f, "Chest"}, {1.0f, 110.0f, "QuiltedTunic"}};
    for (const Case& c : cases) {
        auto [zoom, step, record] = c;
        SCOPED_TRACE(testing::Message() << zoom << " " << step << " " << record);
        for (int i = 0; i < 8 && std::fabs(ScreenConversion::CurrentView().zoom - zoom) > 0.05f; ++i)
            ASSERT_NO_FATAL_FAILURE(WheelAt(320, 200, ScreenConversion::CurrentView().zoom > zoom));
        ASSERT_NEAR(ScreenConversion::CurrentView().zoom, zoom, 0.01f) << "the wheel zooms";
        TargaImage bare = Screenshot();
        WorldPos at = HostPlayer()->position.Offset(Vector2{-step, -step});
        Entity* thing = nullptr;
        if (std::string_view(record) == "Chest") {
            auto* chest = new Chest();
            chest->SetEntry(gDatabase->FindEntryByName(record));
            chest->SetPosition(at);
            ASSERT_NE(gGame->AddEntity(chest), -1);
            thing = chest;
        } else {
            // Dropped as the pack drops it, its fall over before the picture.
            auto item = std::make_unique<Item>();
            item->Load(gDatabase->FindEntryByName(record));
            thing = ItemGround::Drop(at, item, true, false, true);
            ASSERT_NE(thing, nullptr) << "a free spot there";
        }
        Frames(12);
        TargaImage shown = Screenshot();
        // The middle of what changed left of the player's gate, clear of the message lines.
        int found = 0;
        float drawnX = 0.0f;
        for (int y = 100; y < 340; ++y)
            for (int x = 0; x < 230; ++x)
                if (Changed(bare, shown, x, y, x + 1, y + 1) > 0) {
                    ++found;
                    drawnX += static_cast<float>(x);
                }
        ASSERT_GT(found, 100) << "the " << record << " is drawn";
        drawnX /= static_cast<float>(found);

        Push(SDL_SCANCODE_LALT, true);
        Frame();
        UIHelp* labels = Labels();
        ASSERT_NE(labels, nullptr);
        // Centred over the thing as drawn, held 5 units inside the screen's sides; the nearest of
        // all labels.
        float middle = drawnX;
        float nearest = 640.0f;
        for (const UIHelp::PlacedBox& placed : labels->GetPlacedBoxes()) {
            float width = placed.right - placed.left;
            float left = std::clamp(middle - width / 2.0f, 5.0f, 635.0f - width);
            nearest = std::min(nearest, std::fabs(placed.left - left));
        }
        EXPECT_LT(nearest, 8.0f) << "a label over the " << record << " drawn about x = " << drawnX;
        Push(SDL_SCANCODE_LALT, false);
        gGame->RemoveEntity(thing);
        delete thing;
        Frames(2);
    }
}

// Alt names the things around in small labels of one line each: a chest set down under the Map
// button, a tunic dropped under the quick-use bar, a knife at the hero's feet and a draught at his
// side, with the gates of the town, are named where no picture of the in-game screen covers the
// name, and no name covers the chest or the tunic (found by their drawn pixels) or the hero.
TEST_F(ItemLabelsEndToEnd, AltNamesTheThingsAroundClearOfTheScreensPicturesTheThingsAndTheHero)
{
    ClearTheStage();
    Frames(4);
    TargaImage bare = Screenshot();
    // Only read, to know where the hero stands on the screen.
    Vector2 hero = Client::WorldToScreen(Local()->GetPosition(), true);
    auto* chest = new Chest();
    chest->SetEntry(gDatabase->FindEntryByName("Chest"));
    chest->SetPosition(Client::ScreenToWorld(575, 205, false));
    ASSERT_NE(gGame->AddEntity(chest), -1);
    auto owned = std::make_unique<Item>();
    owned->Load(gDatabase->FindEntryByName("QuiltedTunic"));
    ASSERT_NE(ItemGround::Drop(Client::ScreenToWorld(150, 405, false), owned, true, false, true), nullptr);
    // A knife at the hero's feet, whose name would stand over the hero.
    auto knife = std::make_unique<Item>();
    knife->Load(gDatabase->FindEntryByName("EmberKnife"));
    ASSERT_NE(ItemGround::Drop(Client::ScreenToWorld(static_cast<int32_t>(hero.x), static_cast<int32_t>(hero.y) + 24, false),
                               knife, false, false, true),
              nullptr);
    // A draught a step to his right, whose name would reach over his side.
    auto draught = std::make_unique<Item>();
    draught->Load(gDatabase->FindEntryByName("HealingDraught"));
    ASSERT_NE(ItemGround::Drop(Client::ScreenToWorld(static_cast<int32_t>(hero.x) + 60, static_cast<int32_t>(hero.y) + 10, false),
                               draught, false, false, true),
              nullptr);
    Frames(20);
    TargaImage shown = Screenshot();
    // The box of the pixels that changed near a screen point: the thing as drawn there.
    auto drawnNear = [&](int cx, int cy) {
        UIHelp::PlacedBox box{640.0f, 480.0f, 0.0f, 0.0f};
        for (int y = std::max(0, cy - 70); y < std::min(480, cy + 30); ++y)
            for (int x = std::max(0, cx - 50); x < std::min(640, cx + 50); ++x)
                if (Changed(bare, shown, x, y, x + 1, y + 1) > 0) {
                    box.left = std::min(box.left, static_cast<float>(x));
                    box.right = std::max(box.right, static_cast<float>(x));
                    box.top = std::min(box.top, static_cast<float>(y));
                    box.bottom = std::max(box.bottom, static_cast<float>(y));
                }
        return box;
    };
    const UIHelp::PlacedBox things[] = {drawnNear(575, 205), drawnNear(150, 405)};
    for (const UIHelp::PlacedBox& thing : things)
        ASSERT_LT(thing.left, thing.right) << "the thing is drawn";

    Push(SDL_SCANCODE_LALT, true);
    Frame();
    Screenshot();
    std::vector<UIHelp::PlacedBox> boxes = Labels()->GetPlacedBoxes();
    ASSERT_GE(boxes.size(), 6u) << "the chest, the tunic, the knife, the draught and the two gates";
    std::vector<std::array<float, 4>> faces;
    gUISystem->GetScreenFaces(faces);
    ASSERT_FALSE(faces.empty()) << "the in-game screen's pictures";
    auto meets = [](const UIHelp::PlacedBox& a, const UIHelp::PlacedBox& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    float lowest = 480.0f;
    for (const UIHelp::PlacedBox& box : boxes)
        lowest = std::min(lowest, box.bottom - box.top);
    for (const UIHelp::PlacedBox& box : boxes) {
        SCOPED_TRACE(testing::Message() << box.left << ", " << box.top << " .. " << box.right << ", " << box.bottom);
        EXPECT_NEAR(box.bottom - box.top, lowest, 0.5f) << "a name of one line, no hints beneath it";
        EXPECT_LT(box.right - box.left, 160.0f) << "a name, not a paragraph";
        for (const std::array<float, 4>& face : faces)
            EXPECT_FALSE(meets(box, UIHelp::PlacedBox{face[0], face[1], face[2], face[3]}))
                << "under the picture at " << face[0] << ", " << face[1];
        for (const UIHelp::PlacedBox& thing : things)
            EXPECT_FALSE(meets(box, UIHelp::PlacedBox{thing.left + 2, thing.top + 2, thing.right - 2, thing.bottom - 2}))
                << "over the thing drawn at " << thing.left << ", " << thing.top;
        // The hero's body rises some 43 units from its feet up the middle of the screen (his head's
        // top stands at 197 in the shot).
        for (float up = 10.0f; up <= 40.0f; up += 10.0f)
            for (float side = -6.0f; side <= 6.0f; side += 6.0f)
                EXPECT_FALSE(box.Contains(hero.x + side, hero.y - up))
                    << "over the hero, " << up << " above its feet, " << side << " aside";
    }
    // Each of the two is named: a label stands beside it, its middle over the thing's width.
    for (const UIHelp::PlacedBox& thing : things) {
        bool named = std::any_of(boxes.begin(), boxes.end(), [&](const UIHelp::PlacedBox& box) {
            float middle = (box.left + box.right) / 2.0f;
            return middle > thing.left - 40.0f && middle < thing.right + 40.0f &&
                   std::fabs((box.top + box.bottom) / 2.0f - (thing.top + thing.bottom) / 2.0f) < 90.0f;
        });
        EXPECT_TRUE(named) << "the thing drawn at " << thing.left << ", " << thing.top;
    }
    // The cursor resting on a label finds it without undoing the record of the labels drawn.
    PushMotion(static_cast<int32_t>((boxes.front().left + boxes.front().right) / 2.0f),
               static_cast<int32_t>((boxes.front().top + boxes.front().bottom) / 2.0f));
    Frame();
    EXPECT_EQ(Labels()->GetPlacedBoxes().size(), boxes.size());
    Push(SDL_SCANCODE_LALT, false);
}

// Only what a click takes is offered: coins and a quest item still falling, and a relic shown on a
// pedestal of the house, get no label while Alt is held, and the cursor resting on them neither the
// pick-up hint nor the grasping hand; the coins, once landed, get all three.
TEST_F(ItemLabelsEndToEnd, OnlyWhatAClickTakesIsOfferedToBePickedUp)
{
    constexpr int32_t kGraspingHand = 3;
    PlayerCovenant* own = HostCovenant();
    ASSERT_NE(own, nullptr);
    Entity* pedestal = own->GetPedestal(0);
    ASSERT_NE(pedestal, nullptr);
    Local()->Teleport(pedestal->position.Offset(Vector2{40.0f, 40.0f}));
    Frames(6);
    Item relic;
    relic.Load(gDatabase->FindEntryByName("RelicEmberHeart"));
    own->PlaceRelic(&relic, Covenant::kFirstRelicSlot);
    const Entity* shown = own->GetRelicDisplay(Covenant::kFirstRelicSlot);
    ASSERT_NE(shown, nullptr);
    auto drop = [&](const char* record, const Vector2& offset) {
        auto item = std::make_unique<Item>();
        item->Load(gDatabase->FindEntryByName(record));
        item->money = 25;
        return ItemGround::Drop(HostPlayer()->position.Offset(offset), item, true, false, true);
    };
    ItemGround* coins = drop("CoinPile", {70.0f, -70.0f});
    ItemGround* page = drop("QuestItemLedgerPage", {110.0f, 0.0f});
    ASSERT_TRUE(coins && page) << "free spots beside the player";
    // Frames until each dropped thing's mirror is there and falling.
    FramesUntil([&] {
        const EntityClient* a = gGameClient->GetEntity(coins->entityNumber);
        const EntityClient* b = gGameClient->GetEntity(page->entityNumber);
        return a && b && a->IsPlayingAnimation("fall") && b->IsPlayingAnimation("fall");
    }, 10);
    // Whether a label stands by the thing, centred over its anchor square, while Alt is held.
    auto labelled = [&](const EntityClient& thing) {
        PushMotion(639, 479);
        Push(SDL_SCANCODE_LALT, true);
        app.RunFrame();
        Push(SDL_SCANCODE_LALT, false);
        Vector2 anchor = Client::GetTargetScreenInfo(thing.position);
        float middle = anchor.x;
        for (const UIHelp::PlacedBox& placed : Labels()->GetPlacedBoxes())
            if (std::fabs((placed.left + placed.right) / 2.0f - middle) < 1.0f &&
                std::max({placed.top - anchor.y, anchor.y - placed.bottom, 0.0f}) < 40.0f)
                return true;
        return false;
    };
    struct Row {
        const char* what;
        int32_t entity;
        bool offered;
    };
    const Row rows[] = {
        {"coins in their fall", coins->entityNumber, false},
        {"a quest item in its fall", page->entityNumber, false},
        {"a relic shown on its pedestal", shown->entityNumber, false},
        {"the coins landed", coins->entityNumber, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.offered)
            FramesUntil([&] { return !gGameClient->GetEntity(row.entity)->IsPlayingAnimation("fall"); }, 40);
        // Looked at without the game's clock moving: what falls is still falling.
        const EntityClient* thing = gGameClient->GetEntity(row.entity);
        ASSERT_NE(thing, nullptr);
        EXPECT_EQ(labelled(*thing), row.offered);
        // Where the pointer picks it, else (looked through) the middle of its box.
        ScreenBox box = Client::GetEntityScreenBox(*thing);
        auto x = static_cast<int32_t>((box.x1 + box.x2) / 2.0f);
        auto y = static_cast<int32_t>((box.y1 + box.y2) / 2.0f);
        FindPickPoint(*thing, x, y);
        PushMotion(x, y);
        for (int i = 0; i < 3; ++i)
            app.RunFrame();
        std::string tip = ReadTooltip().text;
        EXPECT_EQ(tip.find("$$LeftClickToPickUp$$") != std::string::npos, row.offered) << tip;
        EXPECT_EQ(gUISystem->GetCurrentCursor() == kGraspingHand, row.offered) << gUISystem->GetCurrentCursor();
        ASSERT_EQ(thing->IsPlayingAnimation("fall"), !row.offered && row.entity != shown->entityNumber);
    }
}

// A door set beside the hero, the cursor on it: a plain door tells of itself and the cursor offers
// the use hand, a secret one neither. Over the secret door the cursor showed the use hand while its
// tooltip kept the secret.
TEST_F(ItemLabelsEndToEnd, ASecretDoorShowsNeitherItsTooltipNorTheUseHand)
{
    constexpr int32_t kUseHand = 4;
    ClearTheStage();
    const WorldPos beside = HostPlayer()->position.Offset(Vector2{100.0f, 0.0f});
    for (const char* record : {"Door", "DoorSecret"}) {
        SCOPED_TRACE(record);
        bool tells = std::string(record) == "Door";
        auto* door = new Door();
        door->SetEntry(gDatabase->FindEntryByName(record));
        door->SetPosition(beside);
        ASSERT_NE(gGame->AddEntity(door), -1);
        door->OnPlaced();
        const EntityClient* shown = MirrorOf(*door);
        ASSERT_TRUE(shown && RestCursorOn(*shown)) << "the cursor is not on the door";
        EXPECT_EQ(ReadTooltip().text.empty(), !tells) << ReadTooltip().text;
        EXPECT_EQ(gUISystem->GetCurrentCursor() == kUseHand, tells) << gUISystem->GetCurrentCursor();
        PushMotion(639, 479);
        gGame->RemoveEntity(door);
        delete door;
        Frames(4);
    }
}

// What falls beside the player is heard landing, each kind of thing with the sound its record
// names, from the thing's own place: seen falling first in silence, then heard.
TEST_F(ItemLabelsEndToEnd, EachThingDroppedIsHeardLandingWithTheSoundItsRecordNames)
{
    ASSERT_TRUE(gSoundSystem && gSoundSystem->IsInitialised()) << "sound on the null device";
    struct Row {
        const char* record;
        Vector2 offset;
        const char* sound;
        int32_t entity = -1;
        bool fellUnheard = false;
        std::string heard{};
    };
    Row rows[] = {
        {"CoinPile", {70.0f, -70.0f}, "sounds/items/drop_coins.wav"},
        {"EmberKnife", {-70.0f, 70.0f}, "sounds/items/drop_steel.wav"},
        {"HealingDraught", {110.0f, 0.0f}, "sounds/items/drop.wav"},
        {"QuestItemLedgerPage", {-110.0f, 0.0f}, "sounds/items/drop.wav"},
    };
    for (Row& row : rows) {
        auto item = std::make_unique<Item>();
        item->Load(gDatabase->FindEntryByName(row.record));
        item->money = 25;
        ItemGround* ground = ItemGround::Drop(HostPlayer()->position.Offset(row.offset), item, true, false, true);
        ASSERT_NE(ground, nullptr) << row.record << ": a free spot beside the player";
        row.entity = ground->entityNumber;
    }
    // The sound an entity's channel plays, empty for none.
    auto soundOf = [](int32_t entity) {
        for (int32_t i = 0; i < SoundSystem::kChannelCount; ++i) {
            SoundInstance* channel = gSoundSystem->GetChannel(i);
            if (channel && channel->IsActive() && channel->GetOwner() == entity)
                return StringToLower(gResourceManager->GetName(channel->GetResource()));
        }
        return std::string();
    };
    for (int frame = 0; frame < 60; ++frame) {
        Frame();
        for (Row& row : rows) {
            const EntityClient* thing = gGameClient->GetEntity(row.entity);
            std::string sound = thing ? soundOf(row.entity) : std::string();
            if (row.heard.empty())
                row.heard = sound;
            row.fellUnheard = row.fellUnheard || (thing && sound.empty() && thing->IsPlayingAnimation("fall"));
        }
    }
    for (const Row& row : rows) {
        EXPECT_EQ(row.heard, row.sound) << row.record;
        EXPECT_TRUE(row.fellUnheard) << row.record << " heard as it began to fall";
    }
}

// The world host itself takes nothing still falling: the request a click sends, typed while the
// knife falls, leaves it lying; the same request once it lies takes it.
TEST_F(ItemLabelsEndToEnd, TheHostTakesNothingStillFallingAndTheSameRequestOnceItLies)
{
    auto owned = std::make_unique<Item>();
    owned->Load(gDatabase->FindEntryByName("EmberKnife"));
    Item* knife = owned.get();
    ItemGround* ground = ItemGround::Drop(HostPlayer()->position.Offset(Vector2{40.0f, 0.0f}), owned, true, false, true);
    ASSERT_NE(ground, nullptr) << "a free spot beside the player";
    int32_t number = ground->entityNumber;
    const std::string request = "pickupEntity " + std::to_string(number);
    int32_t bag = -1;
    int32_t slot = -1;
    // Typed and carried to the host in frames of no game time: the fall goes on meanwhile.
    TypeOnConsole(request);
    app.RunFrame();
    app.RunFrame();
    ASSERT_TRUE(ground->IsPlayingAnimation("fall")) << "asked while it falls";
    EXPECT_EQ(gGame->GetEntity(number), ground) << "still on the ground";
    EXPECT_FALSE(HostPlayer()->inventory->FindItem(knife, bag, slot)) << "taken in its fall";
    for (int i = 0; i < 40 && ground->IsPlayingAnimation("fall"); ++i)
        Frame();
    ASSERT_FALSE(ground->IsPlayingAnimation("fall"));
    TypeOnConsole(request);
    Frames(3);
    EXPECT_TRUE(HostPlayer()->inventory->FindItem(knife, bag, slot)) << "taken once it lies";
}

} // namespace
