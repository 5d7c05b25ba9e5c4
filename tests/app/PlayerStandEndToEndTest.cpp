// PlayerStandEndToEndTest -- the shipped game offscreen after "start both": loot and a corpse at the player's feet leave it standing where it is, and so does a living creature against it; a chest the world host sets down on it moves it one step to a free cell, and the host's player follows; hemmed in by chests on every neighbouring cell, it steps to the nearest free cell further out; a door clicked from afar is walked up to and opened, and the hero stops where he used it, out of its doorway, so that a second click shuts it; an open door of the town clicked from every cell near it shuts; a trader across a tree is walked round, and a walk up to a thing no way reaches is given up, told.
#include "app/OffscreenShots.h"
#include "client/ClientMessages.h"
#include "client/ClientApp.h"
#include "client/GameClient.h"
#include "client/PlayerClient.h"
#include "client/ScreenConversion.h"
#include "core/Database.h"
#include "core/SafePointer.h"
#include "core/system/GraphicsSystem.h"
#include "entities/Actor.h"
#include "entities/Chest.h"
#include "entities/CombatSystem.h"
#include "entities/Door.h"
#include "entities/Item.h"
#include "entities/ItemGround.h"
#include "entities/Player.h"
#include "render/TextEvents.h"
#include "server/Game.h"
#include "server/WorldHost.h"
#include "world/Level.h"
#include "world/LevelGenerator.h"
#include "world/World.h"
#include "ui/UIMenu.h"
#include "ui/UISystem.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

class PlayerStandEndToEnd : public OffscreenShotGame {
protected:
    // A goblin of the host's own making at the spot.
    static Actor* PlaceGoblin(const WorldPos& where)
    {
        auto* goblin = dynamic_cast<Actor*>(gGame->MakeMonster(nullptr, gDatabase->FindEntryByName("MonsterGoblinScout"), 1, 0));
        if (!goblin)
            return nullptr;
        goblin->SetPosition(where);
        return gGame->AddEntity(goblin) == -1 ? nullptr : goblin;
    }

    static float Apart(const WorldPos& a, const WorldPos& b) { return a.Distance2D(b); }

    // Every plain door of the town, where the hero joins: no key, no secret, no pair.
    static std::vector<Door*> FindTownDoors(int32_t town)
    {
        std::vector<Door*> doors;
        for (int32_t number = 0; number < GameServices::kMaxEntities; ++number) {
            auto* found = dynamic_cast<Door*>(gGame->GetEntity(number));
            if (found && found->position.level == town && found->IsPrimary() && !found->GetPartner() &&
                found->requiredKey.empty() && !found->secret)
                doors.push_back(found);
        }
        return doors;
    }

    // The first plain door of the levels past the town (a hedge's gap): no key, no secret, no pair.
    Door* FindHedgeDoor()
    {
        Door* door = nullptr;
        for (int32_t index = 1; index < gWorld->GetLevelCount() && !door; ++index) {
            Level& level = *gWorld->GetLevel(index);
            LevelGenerator::AddReference(level, kLevelReferenceActive);
            LevelGenerator::EnsureGenerated(level);
            Frame();
            for (int32_t number = 0; number < GameServices::kMaxEntities && !door; ++number) {
                auto* found = dynamic_cast<Door*>(gGame->GetEntity(number));
                if (found && found->IsPrimary() && !found->GetPartner() && found->requiredKey.empty() && !found->secret)
                    door = found;
            }
        }
        return door;
    }
};

} // namespace

TEST_F(PlayerStandEndToEnd, ThingsAtThePlayersFeetLeaveItStandingAndAChestSetDownOnItStepsItAside)
{
    if (!std::getenv("EMBERLODE_GAME_DIR"))
        GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
    Player* hostPlayer = JoinByConsole();
    ASSERT_NE(hostPlayer, nullptr);
    PlayerClient* player = gClientApp->GetLocalPlayer();
    Frames(10);
    const WorldPos start = player->GetPosition();
    ASSERT_FALSE(gWorld->IsCellBlocked(start)) << "the player joins on open ground";

    // A corpse and a knife lying where the player stands.
    Actor* corpse = PlaceGoblin(hostPlayer->position);
    ASSERT_NE(corpse, nullptr);
    int32_t corpseNumber = corpse->entityNumber;
    ApplyHit(corpse, hostPlayer, corpse->health + 1000, 0, false, false, false, false, false, true);
    auto knife = std::make_unique<Item>();
    knife->SetEntry(gDatabase->FindEntryByName("EmberKnife"));
    ItemGround* ground = ItemGround::Drop(hostPlayer->position, knife, true, false, false);
    ASSERT_NE(ground, nullptr);
    ground->SetPosition(hostPlayer->position);
    int32_t knifeNumber = ground->entityNumber;
    Frames(20);
    const EntityClient* shownCorpse = gGameClient->GetEntity(corpseNumber);
    const EntityClient* shownKnife = gGameClient->GetEntity(knifeNumber);
    ASSERT_NE(shownCorpse, nullptr);
    ASSERT_NE(shownKnife, nullptr);
    ASSERT_TRUE(shownCorpse->IsDead());
    ASSERT_LT(Apart(shownKnife->position, start), 1.0f);
    EXPECT_TRUE(player->CanMoveTo(start, 5)) << "loot and the dead are stood on, not walked around";
    EXPECT_LT(Apart(player->GetPosition(), start), 0.5f) << "nothing at its feet moved the player";

    // A living creature against it: the player keeps its place for the fight.
    Actor* goblin = PlaceGoblin(hostPlayer->position);
    ASSERT_NE(goblin, nullptr);
    Frames(10);
    EXPECT_LT(Apart(player->GetPosition(), start), 0.5f) << "a creature does not push the player";
    ApplyHit(goblin, hostPlayer, goblin->health + 1000, 0, false, false, false, false, false, true);
    Frames(5);

    // A chest set down on the player: one step to the nearest free cell, and the host follows.
    auto* chest = new Chest();
    chest->SetEntry(gDatabase->FindEntryByName("Chest"));
    chest->SetPosition(hostPlayer->position);
    ASSERT_NE(gGame->AddEntity(chest), -1);
    int32_t chestNumber = chest->entityNumber;
    for (int i = 0; i < 20 && Apart(player->GetPosition(), start) < 0.5f; ++i)
        Frame();
    const EntityClient* shownChest = gGameClient->GetEntity(chestNumber);
    ASSERT_NE(shownChest, nullptr);
    ASSERT_GT(shownChest->radius, 0.0f);
    WorldPos stepped = player->GetPosition();
    EXPECT_GE(Apart(stepped, start), 0.5f) << "the player stayed inside the chest";
    EXPECT_LE(Apart(stepped, start), 32.0f * std::sqrt(2.0f) + 1.0f) << "more than one cell away";
    EXPECT_GT(Apart(stepped, shownChest->position) - shownChest->radius - player->radius, 0.0f);
    EXPECT_FALSE(gWorld->IsCellBlocked(stepped));
    Frames(20);
    EXPECT_LT(Apart(player->GetPosition(), stepped), 0.5f) << "one step, then it stands";
    EXPECT_LT(Apart(hostPlayer->position, stepped), 1.0f) << "the host's player stands where the client put it";

    // Hemmed in, every neighbouring cell under a chest too (as beside a lifestone and its
    // pedestals): the step reaches past the eight neighbours to the nearest free cell further out.
    const WorldPos cell = PlayerClient::SnapToWorldGrid(stepped);
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            auto* hem = new Chest();
            hem->SetEntry(gDatabase->FindEntryByName("Chest"));
            hem->SetPosition(cell.Offset(Vector2{dx * 32.0f, dy * 32.0f}));
            ASSERT_NE(gGame->AddEntity(hem), -1);
        }
    for (int i = 0; i < 20 && Apart(player->GetPosition(), stepped) < 0.5f; ++i)
        Frame();
    WorldPos out = player->GetPosition();
    EXPECT_GE(Apart(out, cell), 2.0f * 32.0f - 1.0f) << "the player stayed among the chests";
    EXPECT_LE(Apart(out, cell), 2.0f * 32.0f * std::sqrt(2.0f) + 1.0f) << "past the second ring";
    EXPECT_TRUE(player->CanMoveTo(out, 5));
}

// A shipped door clicked from five cells off: the hero walks up, the door opens, and he stands
// where he used it. He walked on to the door's middle once the use was sent, into the doorway,
// and a door does not shut on whoever stands in it: his second click left it open.
TEST_F(PlayerStandEndToEnd, ADoorClickedFromAfarIsOpenedFromItsSideAndShutByASecondClick)
{
    if (!std::getenv("EMBERLODE_GAME_DIR"))
        GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
    Player* hostPlayer = JoinByConsole();
    ASSERT_NE(hostPlayer, nullptr);
    hostPlayer->flags |= EntityFlag::Invulnerable;
    Door* door = FindHedgeDoor();
    ASSERT_NE(door, nullptr) << "a level holds the hedge's door";
    ASSERT_EQ(door->GetState(), DoorState::Closed);
    // Five cells off the gap, out of reach, on open ground with nothing between.
    const float cell = 32.0f;
    WorldPos spot;
    bool open = false;
    for (Vector2 way : {Vector2{1.0f, 0.0f}, Vector2{-1.0f, 0.0f}, Vector2{0.0f, 1.0f}, Vector2{0.0f, -1.0f}}) {
        open = true;
        for (int step = 2; step <= 10 && open; ++step)
            open = !gWorld->IsBlockedNear(door->position.Offset(Vector2{way.x * step * cell * 0.5f, way.y * step * cell * 0.5f}),
                                          hostPlayer->radius);
        spot = door->position.Offset(Vector2{way.x * 5.0f * cell, way.y * 5.0f * cell});
        if (open)
            break;
    }
    ASSERT_TRUE(open) << "no open ground before the door";
    hostPlayer->Warp(spot);
    FramesUntil([&spot] { return Local()->GetPosition().Distance2D(spot) < 4.0f; }, 60);
    ClearTheStage();
    const EntityClient* shown = MirrorOf(*door);
    ASSERT_NE(shown, nullptr);
    Frames(4);
    const float doorway = door->radius + hostPlayer->radius;

    ASSERT_NO_FATAL_FAILURE(ClickOn(*shown));
    FramesUntil([door] { return door->GetState() == DoorState::Open; }, 120);
    ASSERT_EQ(door->GetState(), DoorState::Open) << "the click opened the door";
    Frames(40);
    EXPECT_FALSE(Local()->IsMoving()) << "the hero walks on past the use";
    EXPECT_GT(Local()->GetPosition().Distance2D(door->position), doorway) << "the hero walked into the doorway";
    EXPECT_GT(hostPlayer->position.Distance2D(door->position), doorway);

    ASSERT_NO_FATAL_FAILURE(ClickOn(*shown));
    FramesUntil([door] { return door->GetState() == DoorState::Closed; }, 120);
    EXPECT_EQ(door->GetState(), DoorState::Closed) << "the second click shut the door";
}

// A trader a tree away, clicked: the hero walks round the tree and the trader's window opens. He
// stood a cell off across the tree, in the walk up, silent, for good. A chest set down deep in the
// town's edge wall, where no way leads, clicked: the walk up is given up and told as a click on
// such ground is. It stood in the walk up, silent, for good.
TEST_F(PlayerStandEndToEnd, ATraderATreeAwayIsWalkedRoundAndAThingNoWayReachesIsGivenUpSayingSo)
{
    if (!std::getenv("EMBERLODE_GAME_DIR"))
        GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
    Player* hostPlayer = JoinByConsole();
    ASSERT_NE(hostPlayer, nullptr);
    hostPlayer->flags |= EntityFlag::Invulnerable;
    const float cell = 32.0f;
    const int32_t town = hostPlayer->position.level;
    auto at = [town, cell](int32_t x, int32_t y) { return WorldPos{town, x * cell, y * cell, true}; };
    // Whether every cell round (x, y) is a wall, or every one open.
    auto ringAll = [&](int32_t x, int32_t y, bool blocked) {
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx)
                if ((dx != 0 || dy != 0) && gWorld->IsCellBlocked(at(x + dx, y + dy)) != blocked)
                    return false;
        return true;
    };
    // A tree (a wall cell with open ground all round it), and a cell deep in a wall with open
    // ground two cells off it.
    WorldPos tree{-1, 0.0f, 0.0f, true};
    WorldPos deep{-1, 0.0f, 0.0f, true};
    WorldPos besideDeep;
    for (int32_t y = 2; y < 200; ++y)
        for (int32_t x = 2; x < 200; ++x) {
            if (!gWorld->IsCellBlocked(at(x, y)))
                continue;
            if (tree.level < 0 && ringAll(x, y, false))
                tree = at(x, y);
            if (deep.level < 0 && ringAll(x, y, true) && !gWorld->IsCellBlocked(at(x - 2, y))) {
                deep = at(x, y);
                besideDeep = at(x - 2, y);
            }
        }
    ASSERT_GE(tree.level, 0) << "the town has a tree";
    ASSERT_GE(deep.level, 0) << "the town's edge wall is thick";

    auto* trader = dynamic_cast<Actor*>(gGame->GetTownNpc(NpcType::VendorWeapon));
    ASSERT_NE(trader, nullptr);
    trader->SetPosition(tree.Offset(Vector2{0.0f, -cell}));
    const WorldPos across = tree.Offset(Vector2{0.0f, cell});
    hostPlayer->Warp(across);
    FramesUntil([&across] { return Local()->GetPosition().Distance2D(across) < 1.0f; }, 60);
    const EntityClient* shownTrader = MirrorOf(*trader);
    ASSERT_NE(shownTrader, nullptr);
    Frames(2);
    ASSERT_NO_FATAL_FAILURE(ClickOn(*shownTrader));
    // The trade mode, in which the trader's window stands open.
    constexpr int32_t kTrade = 22;
    FramesUntil([] { return Local()->GetInteractionMode() == kTrade; }, 100);
    EXPECT_EQ(Local()->GetInteractionMode(), kTrade)
        << "the hero stands " << Local()->GetPosition().Distance2D(shownTrader->position) << " off the trader, "
        << (Local()->IsMoving() ? "walking" : "still");
    EXPECT_TRUE(Shown("VendorMenuWithQuests") || Shown("VendorMenu")) << "the trader's window";
    Tap(SDL_SCANCODE_ESCAPE);
    Frames(2);

    hostPlayer->Warp(besideDeep);
    FramesUntil([&besideDeep] { return Local()->GetPosition().Distance2D(besideDeep) < 1.0f; }, 60);
    auto* chest = new Chest();
    chest->SetEntry(gDatabase->FindEntryByName("Chest"));
    chest->SetPosition(deep);
    ASSERT_NE(gGame->AddEntity(chest), -1);
    const EntityClient* shownChest = MirrorOf(*chest);
    ASSERT_NE(shownChest, nullptr);
    Frames(2);
    gTextEvents->RemoveAll();
    ASSERT_NO_FATAL_FAILURE(ClickOn(*shownChest));
    Frames(10);
    const TextEvents::Record* told = gTextEvents->FindTextEvent(ClientMessages::kRefusalEventId);
    EXPECT_TRUE(told && told->text == "$$NoWayThere$$") << (told ? told->text : "nothing told");
    EXPECT_EQ(Local()->GetInteractionMode(), 0) << "the walk up is given up";
}

// Every door of the shipped town (the gap in each hedge), open, clicked from each cell within
// three cells of it where the hero can stand clear of its doorway, on both sides of its hedge and
// on the diagonals: the door begins to shut each time. From a few cells
// the walk up cut past the hedge's corner into its wall, the use went from there, and the push
// out of the wall set the hero in the doorway, where the door would not shut on him. The doors
// are shared out among three runs, each a ctest of its own: the frames of a whole town's sweep
// outlast one test's time on a busy machine.
constexpr int kDoorSweepShares = 3;

class PlayerStandDoorSweep : public PlayerStandEndToEnd, public ::testing::WithParamInterface<int> {
protected:
    // The door's own swing and the warps wait in frames of a quarter second, the host's longest
    // step: nothing walks meanwhile. The walk up itself goes in the game's frames.
    template <typename Done>
    void SettleUntil(Done done)
    {
        for (int i = 0; i < 40 && !done(); ++i) {
            now += 250;
            app.RunFrame();
        }
    }
};

TEST_P(PlayerStandDoorSweep, AnOpenDoorClickedFromEveryCellNearItShuts)
{
    if (!std::getenv("EMBERLODE_GAME_DIR"))
        GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
    Player* hostPlayer = JoinByConsole();
    ASSERT_NE(hostPlayer, nullptr);
    hostPlayer->flags |= EntityFlag::Invulnerable;
    const std::vector<Door*> doors = FindTownDoors(hostPlayer->position.level);
    ASSERT_GE(doors.size(), static_cast<size_t>(kDoorSweepShares)) << "the town's hedges have their doors";
    const float cell = 32.0f;
    int tried = 0;
    std::string failed;
    int failures = 0;
    for (size_t index = static_cast<size_t>(GetParam()); index < doors.size(); index += kDoorSweepShares) {
        Door* door = doors[index];
        const float doorway = door->radius + hostPlayer->radius;
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx) {
                const WorldPos spot =
                    PlayerClient::SnapToWorldGrid(door->position.Offset(Vector2{dx * cell, dy * cell}));
                if (gWorld->IsBlockedNear(spot, hostPlayer->radius) || spot.Distance2D(door->position) <= doorway)
                    continue;
                ++tried;
                hostPlayer->Warp(spot);
                SettleUntil([&spot] { return Local()->GetPosition().Distance2D(spot) < 1.0f; });
                ClearTheStage();
                // Shut by the last cell's click, it is opened again from afar.
                SettleUntil([door] { return door->GetState() != DoorState::Closing; });
                if (door->GetState() == DoorState::Closed)
                    door->Use(hostPlayer);
                SettleUntil([door] { return door->GetState() == DoorState::Open; });
                ASSERT_EQ(door->GetState(), DoorState::Open);
                const EntityClient* shown = MirrorOf(*door);
                ASSERT_NE(shown, nullptr);
                ASSERT_NO_FATAL_FAILURE(ClickOn(*shown));
                FramesUntil([door] { return door->GetState() != DoorState::Open; }, 100);
                if (door->GetState() == DoorState::Open) {
                    ++failures;
                    float off = hostPlayer->position.Distance2D(door->position);
                    failed += "door " + std::to_string(index) + " from (" + std::to_string(dx) + ", " +
                              std::to_string(dy) + "): the hero stands " + std::to_string(off) + " off it in mode " +
                              std::to_string(Local()->GetInteractionMode()) + "\n";
                }
            }
    }
    ASSERT_GT(tried, 0);
    EXPECT_EQ(failures, 0) << failures << " of " << tried << " cells left the door open:\n" << failed;
}

INSTANTIATE_TEST_SUITE_P(Shares, PlayerStandDoorSweep, ::testing::Range(0, kDoorSweepShares));

// The same door in windows of both sizes a player has, with the hero stood off so that the door
// stands just above the bars along the bottom edge: once open, the pointer moved onto it by the
// mouse names it with the left click's use, and a click there shuts it.
class PlayerStandDoorWindow : public PlayerStandEndToEnd, public ::testing::WithParamInterface<std::array<int, 2>> {};

TEST_P(PlayerStandDoorWindow, AnOpenDoorJustAboveTheBarsIsNamedUnderThePointerAndShutByItsClick)
{
    if (!std::getenv("EMBERLODE_GAME_DIR"))
        GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
    const auto [width, height] = GetParam();
    folder.Write("User/user.cfg", "r_width " + std::to_string(width) + "\nr_height " + std::to_string(height) + "\n");
    Player* hostPlayer = JoinByConsole();
    ASSERT_NE(hostPlayer, nullptr);
    ASSERT_EQ(gGraphicsSystem->GetViewWidth(), width);
    hostPlayer->flags |= EntityFlag::Invulnerable;
    Door* door = FindHedgeDoor();
    ASSERT_NE(door, nullptr) << "a level holds the hedge's door";
    // Where the hero stands for the door to show just above the bars: the world's step from the
    // screen's middle down to there, taken back from the door.
    const Vector2 down = Client::ScreenToWorldOffset(320, 380);
    const Vector2 middle = Client::ScreenToWorldOffset(320, 240);
    bool stood = false;
    for (float share : {1.0f, 0.95f, 1.05f, 0.9f, 1.1f}) {
        WorldPos spot = door->position.Offset(Vector2{(middle.x - down.x) * share, (middle.y - down.y) * share});
        if (stood || gWorld->IsBlockedNear(spot, hostPlayer->radius))
            continue;
        hostPlayer->Warp(spot);
        FramesUntil([&spot] { return Local()->GetPosition().Distance2D(spot) < 4.0f; }, 60);
        stood = true;
    }
    ASSERT_TRUE(stood) << "no open ground for the hero above the door";
    ClearTheStage();
    door->Use(hostPlayer);
    FramesUntil([door] { return door->GetState() == DoorState::Open; }, 120);
    ASSERT_EQ(door->GetState(), DoorState::Open);
    const EntityClient* shown = MirrorOf(*door);
    ASSERT_NE(shown, nullptr);
    Frames(4);
    ScreenBox box = Client::GetEntityScreenBox(*shown);
    ASSERT_GT(box.y1, 340.0f) << "the door stands low on the screen";

    // The lowest point of the door the pointer reaches above the bars: on their frames the click
    // and the tooltip are the interface's.
    UIMenu* screen = gUISystem->FindMenu("InGame");
    ASSERT_NE(screen, nullptr);
    int32_t x = 0;
    int32_t y = -1;
    for (auto row = static_cast<int32_t>(box.y1); row > box.y2 && y < 0; --row)
        for (auto column = static_cast<int32_t>(box.x1); column <= box.x2 && y < 0; ++column)
            if (!screen->HasFaceAt(column, row) && Client::PickEntityAt(column, row, gClientApp->GetLocalPlayer()) == shown) {
                x = column;
                y = row;
            }
    ASSERT_GT(y, 380) << "the door is picked just above the bars";
    MoveCursorToUi(x, y);
    Frames(2);
    EXPECT_EQ(gClientApp->GetHoverEntity(), shown) << "at " << x << "," << y;
    std::string tip = ReadTooltip().text;
    EXPECT_NE(tip.find("$$LeftClickToUse$$"), std::string::npos) << tip;

    ClickAtUi(x, y);
    FramesUntil([door] { return door->GetState() == DoorState::Closed; }, 200);
    EXPECT_EQ(door->GetState(), DoorState::Closed)
        << "the click just above the bars shut the door; the hero stands "
        << hostPlayer->position.Distance2D(door->position) << " off it in mode " << Local()->GetInteractionMode()
        << (Local()->IsMoving() ? ", walking" : ", still");
}

INSTANTIATE_TEST_SUITE_P(Sizes, PlayerStandDoorWindow, ::testing::Values(std::array<int, 2>{800, 600}, std::array<int, 2>{1024, 768}),
                         [](const ::testing::TestParamInfo<std::array<int, 2>>& info) {
                             return std::to_string(info.param[0]) + "x" + std::to_string(info.param[1]);
                         });
