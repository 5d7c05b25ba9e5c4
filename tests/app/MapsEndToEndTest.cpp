// MapsEndToEndTest -- the shipped game's maps in an offscreen window, driven by keys and clicks pushed through SDL: the mini-map in its ring over the world, the world map opened by M and by its button and closed again, its pins, names and legend and a travel by a pin, the town gate's click hint and its mark on the mini-map, what stays off the open map, the grabbing hand while it is dragged, the explored map written beside the character when it is saved, and a door marked by its planks.
#include "app/OffscreenShots.h"

#include "client/ClientApp.h"
#include "client/ClientMessages.h"
#include "client/CovenantClient.h"
#include "client/EntityClient.h"
#include "client/GameClient.h"
#include "client/ScreenConversion.h"
#include "client/LocalPlayerLink.h"
#include "core/ColorSystem.h"
#include "core/CommandSystem.h"
#include "core/LocSystem.h"
#include "core/UserVarSystem.h"
#include "core/system/GraphicsSystem.h"
#include "core/system/TimerSystem.h"
#include "entities/EntityCovenant.h"
#include "entities/Entity.h"
#include "rules/GameData.h"
#include "rules/RulesEnums.h"
#include "server/Game.h"
#include "world/World.h"
#include "render/Renderer.h"
#include "render/TextEvents.h"
#include "render/TextMeasure.h"
#include "render/WorldMap.h"
#include "ui/UIMenu.h"
#include "ui/UISystem.h"
#include "ui/widgets/UIItemSlot.h"
#include "ui/widgets/UIScrollBar.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

namespace {

class MapsEndToEnd : public OffscreenShotGame {
protected:
    void SetUp() override
    {
        if (!std::getenv("EMBERLODE_GAME_DIR"))
            GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
        StartShippedGame();
    }
    void TearDown() override { KeepFailedFrame("MapsEndToEnd"); }

    // Pixels of the box that differ by more than the tolerance between two pictures.
    static int Differing(const TargaImage& a, const TargaImage& b, int x0, int y0, int x1, int y1)
    {
        return ChangedPixels(a, b, x0, y0, x1, y1, 24);
    }

    // A pixel within a few of the point in the colour: a pin is a small disc.
    static bool ColourNear(const TargaImage& image, const Vector2& at, const std::array<float, 3>& colour)
    {
        int x = static_cast<int>(at.x);
        int y = static_cast<int>(at.y);
        return CountPixels(image, x - 4, y - 4, x + 5, y + 5, [&](const auto& p) {
                   return std::abs(p[0] - colour[0] * 255.0f) < 60.0f && std::abs(p[1] - colour[1] * 255.0f) < 60.0f &&
                          std::abs(p[2] - colour[2] * 255.0f) < 60.0f;
               }) > 0;
    }

    static int Lit(const TargaImage& image, int x0, int y0, int x1, int y1)
    {
        return CountPixels(image, x0, y0, x1, y1, [](const auto& p) { return p[0] + p[1] + p[2] > 30; });
    }
};

} // namespace

TEST_F(MapsEndToEnd, TheMiniMapShowsInItsDiscAndMOpensTheWorldMapWhichTheSaveKeeps)
{
    // The character is saved every 5 seconds of game time, and its explored map with it.
    gUserVarSystem->SetStringByName("autoSaveTime", "5");
    EnterTheWorld("ashguard");
    ASSERT_TRUE(Shown("InGame"));

    // The town's map was revealed whole when the game began; a tile coloured by a thing standing on
    // it (the town's doors) is held just below full, to be visited again.
    const ExploredLevel* town = gWorldMap->FindLevel(0);
    ASSERT_NE(town, nullptr);
    int32_t unexplored = 0;
    for (size_t i = 3; i < town->image.size(); i += 4)
        unexplored += town->image[i] < WorldMap::kEntityFullAlpha;
    EXPECT_EQ(unexplored, 0);

    // The mini-map is drawn inside its disc (centre 576, 64, radius 56) and nowhere else: with the
    // map cleared, the ground away from the player is dark on it.
    gCommandSystem->Execute("clearMap");
    Frames(1);
    TargaImage with = Screenshot();
    gUserVarSystem->SetStringByName("miniMapOn", "0");
    TargaImage without = Screenshot();
    gUserVarSystem->SetStringByName("miniMapOn", "1");
    EXPECT_GT(Differing(with, without, 556, 44, 596, 84), 800) << "the map darkens or colours the disc's middle";
    EXPECT_EQ(Differing(with, without, 520, 8, 530, 18), 0) << "the frame's corner lies outside the mask";
    // The world away from the map (the player, in the middle, breathes between the pictures).
    EXPECT_LT(Differing(with, without, 60, 260, 160, 360), 20);

    // M opens the world map in place of the world: the explored ground round the player, black around it.
    Tap(SDL_SCANCODE_M);
    Frames(2);
    ASSERT_TRUE(Shown("WorldMap"));
    EXPECT_EQ(gUserVarSystem->GetStringByName("drawWorldMap"), "1");
    TargaImage map = Screenshot();
    EXPECT_GT(Lit(map, 280, 200, 360, 280), 400) << "the explored square round the player";
    // Above the legend of covenants, which stands on the quick-use bar on the left and rises a row
    // for each covenant.
    int legendRows = 0;
    for (int32_t index = 0; index < gGameClient->GetCovenantCount(); ++index)
        legendRows += gGameClient->GetCovenant(index, false) ? 1 : 0;
    const UiSettings& settings = gUISystem->GetSettings();
    float legendTop = settings.worldMapKeyPosition[1] - static_cast<float>(legendRows) * settings.worldMapKeyLineSpace;
    int above = std::min(290, static_cast<int>(legendTop) - 2);
    EXPECT_LT(Lit(map, 20, above - 70, 100, above), 50) << "unexplored and beyond the levels, " << legendRows << " rows";
    Tap(SDL_SCANCODE_M);
    Frames(1);
    EXPECT_FALSE(Shown("WorldMap"));
    EXPECT_EQ(gUserVarSystem->GetStringByName("drawWorldMap"), "0");

    // The in-game screen's button opens it, its own button closes it.
    ClickAt(576, 136);
    Frames(1);
    EXPECT_TRUE(Shown("WorldMap"));
    ClickAt(586, 457);
    Frames(1);
    EXPECT_FALSE(Shown("WorldMap"));
    EXPECT_EQ(gUserVarSystem->GetStringByName("drawWorldMap"), "0");

    // Saving the character writes its explored map beside it, and the file reads back the same.
    std::string name = gClientApp->GetLink()->GetCharacterName();
    ASSERT_FALSE(name.empty());
    std::string path = WorldMap::ExploredFilePath(name);
    for (int i = 0; i < 200 && !std::filesystem::exists(folder.Path() / "User" / path); ++i)
        Frames(1);
    ASSERT_TRUE(std::filesystem::exists(folder.Path() / "User" / path)) << path;
    WorldMap loaded;
    ASSERT_TRUE(loaded.LoadExplored(name));
    EXPECT_EQ(loaded.GetIdentitySeed(), gWorldMap->GetIdentitySeed());
    int32_t explored = 0;
    for (int32_t level = 0; level < gWorldMap->GetLevelRecordCount(); ++level) {
        const ExploredLevel* kept = gWorldMap->FindLevel(level);
        const ExploredLevel* read = loaded.FindLevel(level);
        ASSERT_EQ(kept != nullptr, read != nullptr) << level;
        if (!kept)
            continue;
        EXPECT_EQ(kept->image, read->image) << level;
        for (size_t i = 3; i < kept->image.size(); i += 4)
            explored += kept->image[i] > 0;
    }
    EXPECT_GT(explored, 20) << "the ground round the start was explored";
}

// The open map in a world with rival covenants: a pin on each standing covenant's home where the
// host has it, the town's gate where it stands, the level's name over its square, the legend's
// swatches. The gate itself, in the world, names itself under the cursor.
TEST_F(MapsEndToEnd, TheOpenMapPinsTheCovenantsAndTheTownGateAndNamesTheLevel)
{
    EnterTheWorld("ashguard");
    ASSERT_TRUE(Shown("InGame"));
    const EntityClient* gateShown = nullptr;
    for (int32_t number = 0; number < GameClient::kMaxEntities; ++number) {
        const EntityClient* entity = gGameClient->GetEntity(number);
        gateShown = entity && entity->isGate && entity->isTownGate ? entity : gateShown;
    }
    ASSERT_NE(gateShown, nullptr) << "the client knows the town's gate for what it is";
    int32_t gateX = 0;
    int32_t gateY = 0;
    ASSERT_TRUE(FindPickPoint(*gateShown, gateX, gateY));
    PushMotion(gateX, gateY);
    Frames(2);
    EXPECT_NE(ReadTooltip().text.find("$$TownGate$$"), std::string::npos) << ReadTooltip().text;
    // Clicked, it wakes for the player, who then knows a gate on the town's level: its mark too
    // stands on the town's gate.
    ASSERT_FALSE(Local()->GetCurrentLevelGateFlag(0)) << "the town's gate sleeps until clicked";
    ClickOn(*gateShown);
    FramesUntil([] { return Local()->GetCurrentLevelGateFlag(0); }, 200);
    ASSERT_TRUE(Local()->GetCurrentLevelGateFlag(0)) << "the town's gate wakes at a click";
    const TextEvents::Record* told = gTextEvents->FindTextEvent(ClientMessages::kRefusalEventId);
    ASSERT_NE(told, nullptr);
    EXPECT_NE(told->text.find("$$GateActivated$$"), std::string::npos) << told->text;
    Tap(SDL_SCANCODE_M);
    Frames(2);
    ASSERT_TRUE(Shown("WorldMap"));

    // The in-game bar stays on screen under the map: the map's scroll bars lie clear of its slots
    // and buttons instead of cutting across them.
    int32_t bars = 0;
    for (const UIWidget* bar : gUISystem->FindMenu("WorldMap")->GetWidgets()) {
        if (!dynamic_cast<const UIScrollBar*>(bar) || !bar->IsVisible())
            continue;
        ++bars;
        for (const UIWidget* widget : gUISystem->FindMenu("InGame")->GetWidgets()) {
            if (!widget->IsVisible() || !widget->draw)
                continue;
            bool apart = bar->GetScreenPosition().x + bar->size[0] <= widget->GetScreenPosition().x ||
                         widget->GetScreenPosition().x + widget->size[0] <= bar->GetScreenPosition().x ||
                         bar->GetScreenPosition().y + bar->size[1] <= widget->GetScreenPosition().y ||
                         widget->GetScreenPosition().y + widget->size[1] <= bar->GetScreenPosition().y;
            EXPECT_TRUE(apart) << bar->internalName << " lies over InGame::" << widget->internalName;
        }
    }
    EXPECT_EQ(bars, 2);

    std::vector<MapPin> covenants;
    const MapPin* town = nullptr;
    int32_t knownTownGates = 0;
    for (const MapPin& pin : gWorldMap->GetPins()) {
        if (pin.kind == 2)
            covenants.push_back(pin);
        if (pin.kind == 4)
            town = &pin;
        if (pin.kind == 1 && pin.id >= 0 && pin.position.level == 0) {
            ++knownTownGates;
            EXPECT_LT(gateShown->position.Distance2D(pin.position), 1.0f) << pin.text;
        }
    }
    EXPECT_EQ(knownTownGates, 1);
    ASSERT_NE(town, nullptr);
    const FloatPair& townGate = gGameData->GetTuning().townGatePosition;
    EXPECT_EQ(town->position.level, 0);
    EXPECT_EQ(town->position.x, townGate.x);
    EXPECT_EQ(town->position.y, townGate.y);
    EXPECT_LT(gateShown->position.Distance2D(town->position), 1.0f) << "the mark stands on the gate";
    EXPECT_EQ(town->id, 0);
    int32_t standing = 0;
    for (int32_t index = 0; index < gGame->GetCovenantCount(); ++index) {
        EntityCovenant* covenant = gGame->GetCovenant(index);
        standing += covenant && covenant->GetHomeEntity() ? 1 : 0;
    }
    ASSERT_GE(standing, 3);
    ASSERT_EQ(static_cast<int32_t>(covenants.size()), standing);
    for (const MapPin& pin : covenants) {
        const Entity* home = gGame->GetCovenant(pin.id)->GetHomeEntity();
        ASSERT_NE(home, nullptr) << pin.id;
        EXPECT_EQ(pin.position.level, home->position.level) << pin.text;
        EXPECT_NEAR(pin.position.x, home->position.x, 1.0f) << pin.text;
        EXPECT_NE(pin.text.find("$$WorldMapCovenantLocation$$"), std::string::npos) << pin.text;
    }

    // The level's name over the middle of its square, drawn only while "wm_showZoneNames" is on.
    TargaImage named = Screenshot();
    gUserVarSystem->SetStringByName("wm_showZoneNames", "0");
    TargaImage plain = Screenshot();
    gUserVarSystem->SetStringByName("wm_showZoneNames", "1");
    WorldPos player = Local()->GetPosition();
    Vector2 middle = gWorldMap->MapPosition(player.level, Vector2{0.0f, 0.0f}, true, true);
    int mx = static_cast<int>(middle.x);
    int my = static_cast<int>(middle.y);
    EXPECT_GT(Differing(named, plain, mx - 60, my - 12, mx + 60, my + 12), 30) << mx << " " << my;
    EXPECT_EQ(Differing(named, plain, mx - 60, my + 40, mx + 60, my + 80), 0);
    // The player stands where it woke the gate, within reach of it, the gate's mark inside the
    // player's framed square (14 units): the gates' marks lie over the player's own, which hid them.
    Vector2 gateAt = gWorldMap->MapPosition(town->position.level, Vector2{town->position.x, town->position.y}, false, true);
    Vector2 playerAt = gWorldMap->MapPosition(player.level, Vector2{player.x, player.y}, false, true);
    ASSERT_LT(std::hypot(gateAt.x - playerAt.x, gateAt.y - playerAt.y), 7.0f);
    std::array<float, 3> gateColour{};
    ColorSystem::GetColorByIndex(gateColour[0], gateColour[1], gateColour[2], 8);
    EXPECT_TRUE(ColourNear(plain, gateAt, gateColour)) << "the town gate's mark at " << gateAt.x << ", " << gateAt.y;
    // One legend row per covenant of the game, a row apart above y 320: a swatch and a name. A
    // row is as tall as a line of the legend's words, so that no name runs into the next.
    int32_t count = gGame->GetCovenantCount();
    const UiSettings& settings = gUISystem->GetSettings();
    float row = settings.worldMapKeyLineSpace;
    int32_t legendFont = gRenderer->GetStandardHandle(2).GetValue();
    for (int32_t i = 0; i < count; ++i) {
        int top = static_cast<int>(settings.worldMapKeyPosition[1] - static_cast<float>(count - i) * row);
        const CovenantClient* shown = gGameClient->GetCovenant(i, false);
        ASSERT_NE(shown, nullptr) << "row " << i;
        const std::string name = shown->GetName();
        TextSize line = MeasureTextW(legendFont, gLocSystem->TranslateToWide(name));
        EXPECT_GT(line.height, 0.0f) << name;
        EXPECT_LE(line.height, row) << "the legend's name " << name << " is taller than its row";
        if (gGame->GetCovenant(i)->GetHomeEntity()) {
            EXPECT_GT(Lit(named, 24, top, 120, top + static_cast<int>(row) - 2), 10) << "row " << i;
        }
    }
    // Each standing covenant's swatch is a cross in its colour: it colours its square's corners and
    // leaves the middles of its sides to the map; a plus or a plain square would colour them.
    Player* own = HostPlayer();
    float swatch = settings.worldMapKeyMarkerSize;
    float swatchLeft = settings.worldMapKeyPosition[0];
    // The interface's 640 by 480 units to the picture's pixels.
    float toPixelsX = static_cast<float>(plain.GetWidth()) / 640.0f;
    float toPixelsY = static_cast<float>(plain.GetHeight()) / 480.0f;
    for (const MapPin& pin : covenants) {
        SCOPED_TRACE(pin.text);
        auto inColour = [&](int x0, int y0, int x1, int y1) {
            return CountPixels(plain, x0, y0, x1, y1, [&](const auto& p) {
                return std::abs(p[0] - pin.colour[0] * 255.0f) < 40.0f && std::abs(p[1] - pin.colour[1] * 255.0f) < 40.0f &&
                       std::abs(p[2] - pin.colour[2] * 255.0f) < 40.0f;
            });
        };
        // Whether the pixel under a point of the mark is in the colour, u and v from -1 to 1 across it.
        auto near = [&](const Vector2& at) {
            int x = static_cast<int>(std::floor(at.x));
            int y = static_cast<int>(std::floor(at.y));
            return inColour(x, y, x + 1, y + 1);
        };
        auto corners = [&](const auto& onMark) {
            int count = 0;
            for (float u : {-0.6f, 0.6f})
                for (float v : {-0.6f, 0.6f})
                    count += near(onMark(u, v)) > 0 ? 1 : 0;
            return count;
        };
        auto sides = [&](const auto& onMark) {
            int count = 0;
            for (auto [u, v] : {std::pair{0.0f, -0.7f}, {0.0f, 0.7f}, {-0.7f, 0.0f}, {0.7f, 0.0f}})
                count += near(onMark(u, v)) > 0 ? 1 : 0;
            return count;
        };
        float top = settings.worldMapKeyPosition[1] - static_cast<float>(count - pin.id) * row;
        auto onSwatch = [&](float u, float v) {
            return Vector2{(swatchLeft + swatch * (1.0f + u) / 2.0f) * toPixelsX,
                           (top + swatch * (1.0f + v) / 2.0f) * toPixelsY};
        };
        EXPECT_EQ(corners(onSwatch), 4) << "the legend's swatch is no cross";
        EXPECT_EQ(sides(onSwatch), 0) << "the legend's swatch is no cross";
        // The player's own covenant's pin lies under the player's. A rival's is found by its
        // colour on the map's face, right of the legend, between the heading's bar and the in-game
        // bar: a plain square of 8 shows some forty pixels in the colour, a plus some fifteen.
        if (own && own->covenantIndex == pin.id)
            continue;
        int side = static_cast<int>(pin.size);
        int shown = inColour(40, 52, 640, 436);
        EXPECT_GT(shown, side) << "the pin is not drawn";
        EXPECT_LT(shown, side * side * 2 / 5) << "the pin is a plain square";
    }

    // The map put away, the woken gate clicked again takes the player home to the covenant's gate.
    Tap(SDL_SCANCODE_M);
    Frames(2);
    ASSERT_FALSE(gWorldMap->IsOpen());
    const Entity* houseGate = HostCovenant() ? HostCovenant()->GetHouseGate() : nullptr;
    ASSERT_NE(houseGate, nullptr);
    auto home = [&] { return HostPlayer()->position.Distance2D(houseGate->position) < 100.0f; };
    ASSERT_FALSE(home()) << "the player stands by the town's gate, away from home";
    ClickOn(*gateShown);
    FramesUntil(home, 200);
    EXPECT_TRUE(home()) << "the player stands " << HostPlayer()->position.Distance2D(houseGate->position)
                        << " from the house gate";
}

namespace {

struct MapWindow {
    int width;
    int height;
    uint8_t button;
};

class MapsTravel : public MapsEndToEnd, public ::testing::WithParamInterface<MapWindow> {
protected:
    void SetUp() override
    {
        if (!std::getenv("EMBERLODE_GAME_DIR"))
            GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
        ASSERT_NO_FATAL_FAILURE(StartShippedGameAt(GetParam().width, GetParam().height));
    }
};

} // namespace

// In the mode the player's house gate opens, a rival's mark found where the map draws it, by its
// colour on the picture: the cursor resting there shows the mark's text, and a click there (either
// button) takes the player to the rival's home. The mark farthest above or below the middle,
// where a mark answering off its drawn place would miss the most; the map is first dragged down,
// for the rivals' marks stand too near the middle for such a miss to pass the hover's reach.
TEST_P(MapsTravel, ARivalsMarkAnswersWhereItIsDrawnAndAClickThereTravels)
{
    int width = GetParam().width;
    int height = GetParam().height;
    EnterTheWorld("ashguard");
    ASSERT_NO_FATAL_FAILURE(OpenTheMapAtTheGate());
    Frames(2);
    PushMotion(width / 2, height / 2);
    Frame();
    PushButton(true, width / 2, height / 2);
    Frame();
    PushMotion(width / 2, height / 2 + height / 30);
    Frames(2);
    PushButton(false, width / 2, height / 2 + height / 30);
    Frames(2);
    ASSERT_TRUE(gWorldMap->IsOpen()) << "a drag is no click";
    TargaImage map = Screenshot(width - 1, height - 1);
    int32_t own = Local()->GetCovenant()->index;
    int32_t rival = -1;
    Vector2 drawn{};
    for (const MapPin& pin : gWorldMap->GetPins()) {
        if (pin.kind != 2 || pin.id == own)
            continue;
        // The map's face right of the legend's swatches, between the heading's bar and the in-game bar.
        float count = 0.0f;
        Vector2 sum{};
        for (int y = 52 * height / 480; y < 436 * height / 480; ++y)
            for (int x = 40 * width / 640; x < width; ++x) {
                std::array<int, 3> p = PixelAt(map, x, y);
                bool same = true;
                for (size_t c = 0; c < 3; ++c)
                    same = same && std::abs(static_cast<float>(p[c]) - pin.colour[c] * 255.0f) < 30.0f;
                // The picture lacks the window's top two rows: its row y is the window's y + 2.
                if (same) {
                    count += 1.0f;
                    sum = {sum.x + static_cast<float>(x) + 0.5f, sum.y + static_cast<float>(y + 2) + 0.5f};
                }
            }
        ASSERT_GT(count, 10.0f) << "the mark of covenant " << pin.id << " is drawn";
        Vector2 at{sum.x / count, sum.y / count};
        if (rival < 0 || std::abs(at.y - static_cast<float>(height) / 2.0f) > std::abs(drawn.y - static_cast<float>(height) / 2.0f)) {
            rival = pin.id;
            drawn = at;
        }
    }
    ASSERT_GE(rival, 0);
    // The game's own screen conversion sets a ground point about a fifth farther above or below the
    // middle than the map's view draws it: 60 pixels off, a mark answering there misses by 13, past
    // the 10 of the reach.
    ASSERT_GT(std::abs(drawn.y - static_cast<float>(height) / 2.0f), 60.0f)
        << "a rival's mark stands well above or below the middle";

    auto x = static_cast<int32_t>(drawn.x);
    auto y = static_cast<int32_t>(drawn.y);
    PushMotion(x, y);
    Frames(1);
    ShownTooltip tip = ReadTooltip();
    const CovenantClient* shown = gGameClient->GetCovenant(rival, false);
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(tip.text.find(shown->GetShownName()), std::string::npos) << tip.text;
    EXPECT_NE(tip.text.find("$$WorldMapTeleportToCovenant$$"), std::string::npos) << tip.text;

    ClickAt(x, y, GetParam().button);
    const Entity* home = gGame->GetCovenant(rival)->GetHomeEntity();
    ASSERT_NE(home, nullptr);
    auto there = [&] {
        return HostPlayer()->position.level == home->position.level &&
               HostPlayer()->position.Distance2D(home->position) < 300.0f;
    };
    FramesUntil(there, 20);
    EXPECT_TRUE(there()) << "the player stands " << HostPlayer()->position.Distance2D(home->position) << " from the home";
    EXPECT_FALSE(gWorldMap->IsOpen());
}

// Over the open map only the map and what stands over it answer the pointer: a townsperson's mark
// names the person, without the world's "Left click to talk" a click on the map does not do; a
// window opened over the map answers for its own slots, and a mark beneath its face says nothing.
TEST_P(MapsTravel, OverTheOpenMapOnlyTheMapAndTheWindowsOverItAnswerThePointer)
{
    int width = GetParam().width;
    int height = GetParam().height;
    EnterTheWorld("ashguard");
    ASSERT_NO_FATAL_FAILURE(OpenTheMapAtTheGate());
    Frames(2);
    auto onScreen = [](const MapPin& pin) {
        Vector2 at = gWorldMap->MapPosition(pin.position.level, Vector2{pin.position.x, pin.position.y}, false, true);
        return std::array<int32_t, 2>{static_cast<int32_t>(at.x), static_cast<int32_t>(at.y)};
    };
    const EntityClient* person = nullptr;
    std::vector<MapPin> pins = gWorldMap->GetPins();
    for (const MapPin& pin : pins) {
        const EntityClient* entity = pin.kind == 0 && pin.id >= 0 ? gGameClient->GetEntity(pin.id) : nullptr;
        if (person || !entity || !entity->isNpc)
            continue;
        PushMotion(onScreen(pin)[0], onScreen(pin)[1]);
        Frames(1);
        int32_t hovered = gWorldMap->GetHoverIndex();
        if (hovered >= 0 && gWorldMap->GetPins()[static_cast<size_t>(hovered)].id == pin.id)
            person = entity;
    }
    ASSERT_NE(person, nullptr) << "a townsperson's mark answers under the cursor";
    std::string named = ReadTooltip().text;
    // The mark is named by the townsperson's own name, as the host gave it.
    ASSERT_FALSE(person->GetPersonalName().empty());
    EXPECT_EQ(named, person->GetPersonalName());
    EXPECT_EQ(named.find("$$LeftClickTo"), std::string::npos) << named;

    Tap(SDL_SCANCODE_I);
    Frames(2);
    UIMenu* window = gUISystem->FindMenu("Inventory");
    ASSERT_TRUE(window && window->IsShown());
    ASSERT_TRUE(gWorldMap->IsOpen());
    auto toUi = [&](std::array<int32_t, 2> at) { return std::array<int32_t, 2>{at[0] * 640 / width, at[1] * 480 / height}; };
    const MapPin* beneath = nullptr;
    for (const MapPin& pin : pins) {
        std::array<int32_t, 2> at = toUi(onScreen(pin));
        if (!beneath && pin.kind == 2 && window->HasFaceAt(at[0], at[1]))
            beneath = &pin;
    }
    ASSERT_NE(beneath, nullptr) << "a covenant's mark lies under the window";
    PushMotion(onScreen(*beneath)[0], onScreen(*beneath)[1]);
    Frames(2);
    EXPECT_EQ(ReadTooltip().text.find("$$WorldMapCovenantLocation$$"), std::string::npos) << "a mark under the window";

    const UIItemSlot* slot = nullptr;
    for (const UIWidget* widget : window->GetWidgets())
        if (auto* cell = dynamic_cast<const UIItemSlot*>(widget); !slot && cell && cell->IsVisible() && cell->GetItem())
            slot = cell;
    ASSERT_NE(slot, nullptr) << "the pack holds an item";
    PushMotion(static_cast<int32_t>((slot->GetScreenPosition().x + slot->size[0] / 2) * static_cast<float>(width) / 640.0f),
               static_cast<int32_t>((slot->GetScreenPosition().y + slot->size[1] / 2) * static_cast<float>(height) / 480.0f));
    Frames(2);
    std::string itemTip = ReadTooltip().text;
    EXPECT_FALSE(itemTip.empty()) << "the item's own tooltip over the map";
    EXPECT_EQ(itemTip.find("$$WorldMap"), std::string::npos) << itemTip;
}

INSTANTIATE_TEST_SUITE_P(Sizes, MapsTravel,
                         ::testing::Values(MapWindow{800, 600, SDL_BUTTON_LEFT}, MapWindow{1024, 768, SDL_BUTTON_RIGHT}),
                         [](const ::testing::TestParamInfo<MapWindow>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// The town's people are pinned where the game data sets them down, quest givers in colour 3 and
// traders in the gates' colour 8, over every other pin; the player's own pin wears the player's
// map colour and, hovered, the player's own hover text.
TEST_F(MapsEndToEnd, TheTownFolkArePinnedByKindAndThePlayersPinWearsItsMapColourAndHoverText)
{
    EnterTheWorld("ashguard");
    ASSERT_TRUE(Shown("InGame"));
    Tap(SDL_SCANCODE_M);
    Frames(2);
    ASSERT_TRUE(Shown("WorldMap"));
    TargaImage map = Screenshot();

    const std::pair<const char*, int32_t> kinds[] = {
        {"Warmaster", 3},   {"Apothecary", 3},  {"Steward", 3},     {"Recruit", 3},
        {"VendorBasic", 8}, {"VendorWeapon", 8}, {"VendorArmor", 8}, {"VendorGuard", 8},
    };
    int seen = 0;
    for (const auto& [name, colourIndex] : kinds) {
        std::string text = std::string("$$NpcType") + name + "$$ $$WorldMapArea$$";
        const MapPin* found = nullptr;
        for (const MapPin& pin : gWorldMap->GetPins())
            found = pin.text == text ? &pin : found;
        ASSERT_NE(found, nullptr) << text;
        const TownSpot& spot = gGameData->GetTuning().townSpots[static_cast<size_t>(GetNpcTypeByName(name))];
        EXPECT_EQ(found->position.level, spot.level) << name;
        EXPECT_EQ(found->position.x, spot.x) << name;
        EXPECT_EQ(found->position.y, spot.y) << name;
        EXPECT_EQ(found->kind, 0) << name;
        EXPECT_EQ(found->id, -1) << name;
        std::array<float, 3> colour{};
        ColorSystem::GetColorByIndex(colour[0], colour[1], colour[2], colourIndex);
        Vector2 at = gWorldMap->MapPosition(found->position.level, Vector2{found->position.x, found->position.y}, false, true);
        seen += ColourNear(map, at, colour) ? 1 : 0;
    }
    // Pins of people standing close together may lie under one another, or under the player's own
    // mark and its glow, drawn over them.
    EXPECT_GE(seen, 5);
    // None for the kinds the pin table leaves out.
    for (const char* left : {"OneShot", "Gambler", "Tutor", "VendorWandering"})
        for (const MapPin& pin : gWorldMap->GetPins())
            EXPECT_EQ(pin.text.find(std::string("$$NpcType") + left + "$$"), std::string::npos) << left;

    const MapPin& own = gWorldMap->GetPins().front();
    const EntityClient* body = Local()->GetBody();
    std::array<float, 3> mapColour{};
    ASSERT_TRUE(body->GetMapColor(mapColour[0], mapColour[1], mapColour[2]));
    EXPECT_EQ(own.colour, mapColour);
    EXPECT_NE(mapColour, (std::array<float, 3>{1.0f, 1.0f, 1.0f})) << "not the white every player had";
    Vector2 at = gWorldMap->MapPosition(own.position.level, Vector2{own.position.x, own.position.y}, false, true);
    EXPECT_TRUE(ColourNear(map, at, mapColour)) << "the player's pin at " << at.x << ", " << at.y;
    PushMotion(static_cast<int32_t>(at.x), static_cast<int32_t>(at.y));
    Frames(1);
    ASSERT_EQ(gWorldMap->GetHoverIndex(), 0);
    std::string hover = gWorldMap->GetPins().front().text;
    EXPECT_FALSE(hover.empty());
    EXPECT_EQ(hover, body->GetHoverText(false, true, false));
}

// The town's gate says what a left click on it does, and it is marked on the mini-map in the
// colour of the things a click uses (the world map's gate colour): the mini-map's cyan pixels
// that go when the gate is taken away are its mark. The creatures round the player are taken
// away first: a trader's cyan mark would move between the pictures.
TEST_F(MapsEndToEnd, TheTownsGateSaysAClickUsesItAndIsMarkedOnTheMiniMapInTheColourOfUsableThings)
{
    ASSERT_NO_FATAL_FAILURE(StartBoth());
    ClearTheStage();
    Frames(3);
    const EntityClient* gate = nullptr;
    for (int32_t number = 0; number < GameClient::kMaxEntities; ++number) {
        const EntityClient* entity = gGameClient->GetEntity(number);
        gate = entity && entity->isGate && entity->isTownGate ? entity : gate;
    }
    ASSERT_NE(gate, nullptr);
    ASSERT_TRUE(RestCursorOn(*gate));
    std::string text = ReadTooltip().text;
    EXPECT_NE(text.find("$$TownGate$$"), std::string::npos) << text;
    EXPECT_NE(text.find("\n$$LeftClickToUse$$"), std::string::npos) << text;

    TargaImage marked = Screenshot();
    TakeTheTownGateAway();
    Frames(3);
    TargaImage unmarked = Screenshot();
    const UiSettings& settings = gUISystem->GetSettings();
    auto x0 = static_cast<int>(settings.miniMapMaskPosition[0]);
    auto y0 = static_cast<int>(settings.miniMapMaskPosition[1]);
    auto x1 = x0 + static_cast<int>(settings.miniMapMaskSize[0]);
    auto y1 = y0 + static_cast<int>(settings.miniMapMaskSize[1]);
    // The mark is a dot of a few pixels, blended at its edges: its pixels are told by their hue,
    // green and blue well above red as in the table's cyan (colour 8).
    std::array<float, 3> usable{};
    ColorSystem::GetColorByIndex(usable[0], usable[1], usable[2], 8);
    ASSERT_LT(usable[0], 0.2f);
    ASSERT_GT(std::min(usable[1], usable[2]), 0.8f);
    int gone = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            std::array<int, 3> p = PixelAt(marked, x, y);
            bool cyan = p[1] - p[0] > 60 && p[2] - p[0] > 60;
            gone += cyan && p != PixelAt(unmarked, x, y) ? 1 : 0;
        }
    EXPECT_GE(gone, 2) << "the gate's mark on the mini-map (" << lastShot.string() << ")";
}

// The player's pin stands out from the covenants' marks: drawn over its own covenant's mark at the
// lifestone it starts by, larger than the rest, framed white and black in its own colour; no
// covenant's mark wears such a frame.
TEST_F(MapsEndToEnd, ThePlayersPinStandsFramedAboveItsCovenantsMark)
{
    EnterTheWorld("ashguard");
    Tap(SDL_SCANCODE_M);
    Frames(2);
    ASSERT_TRUE(Shown("WorldMap"));
    const MapPin* own = nullptr;
    std::vector<MapPin> covenants;
    for (const MapPin& pin : gWorldMap->GetPins()) {
        own = pin.player ? &pin : own;
        if (pin.kind == 2)
            covenants.push_back(pin);
    }
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(own, &gWorldMap->GetPins().front()) << "one pin is the player's, the first";
    int32_t ownCovenant = Local()->GetCovenant()->index;
    auto onScreen = [](const MapPin& pin) {
        return gWorldMap->MapPosition(pin.position.level, Vector2{pin.position.x, pin.position.y}, false, true);
    };
    Vector2 at = onScreen(*own);
    const MapPin* home = nullptr;
    for (const MapPin& pin : covenants)
        home = pin.id == ownCovenant ? &pin : home;
    ASSERT_NE(home, nullptr);
    Vector2 mark = onScreen(*home);
    ASSERT_LT(std::hypot(mark.x - at.x, mark.y - at.y), 6.0f) << "the player starts on its covenant's mark";

    TargaImage map = Screenshot();
    auto frame = [&](const Vector2& point) {
        int x = static_cast<int>(point.x);
        int y = static_cast<int>(point.y);
        int black = CountPixels(map, x - 10, y - 8, x + 11, y + 9, [](const auto& p) {
            return std::max({p[0], p[1], p[2]}) < 40;
        });
        int white = CountPixels(map, x - 10, y - 8, x + 11, y + 9, [](const auto& p) {
            return std::min({p[0], p[1], p[2]}) > 215;
        });
        return std::pair(black, white);
    };
    auto [black, white] = frame(at);
    EXPECT_GT(black, 12) << "the black edge round the player's pin";
    EXPECT_GT(white, 12) << "the white frame within it";
    EXPECT_TRUE(ColourNear(map, at, own->colour)) << "the player's colour at its middle, over its covenant's mark";
    for (const MapPin& pin : covenants) {
        Vector2 point = onScreen(pin);
        if (pin.id == ownCovenant || std::hypot(point.x - at.x, point.y - at.y) < 40.0f)
            continue;
        EXPECT_LT(frame(point).first, 3) << "no frame round the mark of covenant " << pin.id;
    }
}

// The world map takes the world's place: the player's overhead health bar, drawn over the world
// where the player stands, is not drawn over the map, where it would float over another square.
TEST_F(MapsEndToEnd, TheWorldsOverheadBarsStayOffTheOpenMap)
{
    EnterTheWorld("ashguard");
    ASSERT_TRUE(Shown("InGame"));
    ClearTheStage();
    // The player's own bar is the one option that shows it.
    gUserVarSystem->SetStringByName("ui_playerHealthBar", "1");
    Frames(4);
    const EntityClient* body = gGameClient->GetEntity(HostPlayer()->entityNumber);
    ASSERT_NE(body, nullptr);
    ScreenBox box = Client::GetEntityDrawnBox(*body);
    // Over the player's head, where its bar is drawn.
    int x0 = static_cast<int>(box.x1) - 30;
    int x1 = static_cast<int>(box.x2) + 30;
    int y0 = static_cast<int>(std::min(box.y1, box.y2)) - 40;
    int y1 = static_cast<int>(std::min(box.y1, box.y2)) + 6;
    int32_t full = HostPlayer()->health;
    ASSERT_GT(full, 9);

    // In the world, a blow that takes a third of the health moves the bar.
    TargaImage whole = Screenshot();
    HostPlayer()->TakeDamage(full / 3, nullptr, false, true);
    Frames(3);
    TargaImage hurt = Screenshot();
    EXPECT_GT(Differing(whole, hurt, x0, y0, x1, y1), 10) << "the bar is not where the test looks";

    // Over the map, another such blow shows nothing there.
    Tap(SDL_SCANCODE_M);
    Frames(2);
    ASSERT_TRUE(Shown("WorldMap"));
    TargaImage mapWhole = Screenshot();
    HostPlayer()->TakeDamage(full / 3, nullptr, false, true);
    Frames(3);
    TargaImage mapHurt = Screenshot();
    EXPECT_LT(Differing(mapHurt, mapWhole, x0, y0, x1, y1), 3) << "the bar is drawn over the map";
}

// A help topic's button stands over the world, and the open map stands in the world's place: the
// button is seen over the world and not over the map. It blinks, so each is looked at for more
// than a whole blink.
TEST_F(MapsEndToEnd, AHelpTopicsButtonIsSeenOverTheWorldAndNotOverTheOpenMap)
{
    EnterTheWorld("ashguard");
    ExecuteCommandLine("addHelpTopic Welcome");
    UIMenu* buttonMenu = gUISystem->FindMenu("WelcomeButton");
    ASSERT_TRUE(buttonMenu && buttonMenu->IsShown() && !buttonMenu->GetWidgets().empty());
    const UIWidget& button = *buttonMenu->GetWidgets().front();
    float scaleX = static_cast<float>(gGraphicsSystem->GetViewWidth()) / 640.0f;
    float scaleY = static_cast<float>(gGraphicsSystem->GetViewHeight()) / 480.0f;
    int x0 = static_cast<int>(button.GetScreenPosition().x * scaleX);
    int y0 = static_cast<int>(button.GetScreenPosition().y * scaleY);
    int x1 = static_cast<int>((button.GetScreenPosition().x + button.size[0]) * scaleX);
    int y1 = static_cast<int>((button.GetScreenPosition().y + button.size[1]) * scaleY);
    // The most pixels of the button's blue in one picture over a second and a half of pictures.
    auto bluest = [&] {
        int most = 0;
        float start = gTimerSystem->GetClock().GetTotalSeconds();
        for (int shot = 0; shot < 40 && (shot < 3 || gTimerSystem->GetClock().GetTotalSeconds() - start < 1.5f); ++shot)
            most = std::max(most, CountPixels(Screenshot(), x0, y0, x1, y1, [](const auto& p) {
                                return p[2] > 120 && p[2] > p[0] + 70 && p[2] > p[1] + 30;
                            }));
        return most;
    };
    EXPECT_GT(bluest(), (x1 - x0) * (y1 - y0) / 8) << "the button is not where the test looks";
    Tap(SDL_SCANCODE_M);
    Frames(2);
    ASSERT_TRUE(Shown("WorldMap"));
    EXPECT_EQ(bluest(), 0) << "the help topic's button is drawn over the map";
}

// The buttons under the mini-map go with it while the map fills the screen (the map's names ran
// under them), and their keys still open their windows over the map and close it.
TEST_F(MapsEndToEnd, TheButtonsUnderTheMiniMapGoWhileTheMapIsOpenAndTheirKeysStillWork)
{
    EnterTheWorld("ashguard");
    ClearTheStage();
    Frames(4);
    float scaleX = static_cast<float>(gGraphicsSystem->GetViewWidth()) / 640.0f;
    float scaleY = static_cast<float>(gGraphicsSystem->GetViewHeight()) / 480.0f;
    const struct {
        const char* button;
        const char* label;
        SDL_Scancode key;
        const char* opens;
    } buttons[] = {{"InGame::MapButton", "InGame::MapLabel", SDL_SCANCODE_M, nullptr},
                   {"InGame::QuestsButton", "InGame::QuestsLabel", SDL_SCANCODE_Q, "Quests"},
                   {"InGame::RecruitsButton", "InGame::RecruitsLabel", SDL_SCANCODE_P, "NpcList"}};
    for (const auto& row : buttons) {
        SCOPED_TRACE(row.button);
        UIWidget* button = gUISystem->FindWidgetByPath(row.button);
        UIWidget* label = gUISystem->FindWidgetByPath(row.label);
        ASSERT_TRUE(button && label);
        Vector2 at = button->GetScreenPosition();
        int x0 = static_cast<int>(at.x * scaleX);
        int y0 = static_cast<int>(at.y * scaleY);
        int x1 = static_cast<int>((at.x + button->size[0]) * scaleX);
        int y1 = static_cast<int>((at.y + button->size[1]) * scaleY);
        int area = (x1 - x0) * (y1 - y0);
        EXPECT_TRUE(button->IsVisible() && label->IsVisible());
        EXPECT_GT(Lit(Screenshot(), x0, y0, x1, y1), area / 2) << "the button is not where the test looks";

        Tap(SDL_SCANCODE_M);
        Frames(2);
        ASSERT_TRUE(Shown("WorldMap"));
        EXPECT_FALSE(button->IsVisible() || label->IsVisible());
        EXPECT_LT(Lit(Screenshot(), x0, y0, x1, y1), area / 50) << "the button is drawn over the map";
        Tap(row.key);
        Frames(2);
        if (row.opens) {
            EXPECT_TRUE(Shown(row.opens)) << "its key over the map";
            Tap(SDL_SCANCODE_ESCAPE);
            Frames(2);
            EXPECT_FALSE(Shown(row.opens));
            ASSERT_TRUE(Shown("WorldMap"));
            Tap(SDL_SCANCODE_M);
            Frames(2);
        }
        EXPECT_FALSE(Shown("WorldMap"));
        EXPECT_TRUE(button->IsVisible() && label->IsVisible()) << "back with the world";
    }
}

// The map's Close stands in the place of the game menu's button, which stays under it: drawn any
// narrower, the button's edge showed beside it as a sliver of a second button.
TEST_F(MapsEndToEnd, TheMapsCloseButtonCoversTheMenuButtonUnderIt)
{
    EnterTheWorld("ashguard");
    ClearTheStage();
    Frames(4);
    const UIWidget* menu = gUISystem->FindWidgetByPath("InGame::MenuButton");
    ASSERT_NE(menu, nullptr);
    Vector2 at = menu->GetScreenPosition();
    // The button's left end, frame and face, clear of either label.
    int x0 = static_cast<int>(at.x);
    int y0 = static_cast<int>(at.y) + 2;
    int y1 = static_cast<int>(at.y + menu->size[1]) - 2;
    TargaImage world = Screenshot();
    Tap(SDL_SCANCODE_M);
    Frames(2);
    ASSERT_TRUE(Shown("WorldMap"));
    TargaImage map = Screenshot();
    EXPECT_LT(Differing(world, map, x0, y0, x0 + 18, y1), 3) << "an edge shows beside the map's Close";
}

// The open map held and dragged shows the grabbing hand; let go, the plain arrow again.
TEST_F(MapsEndToEnd, TheOpenMapShowsTheGrabbingHandWhileItIsDragged)
{
    constexpr int32_t kArrow = 1;
    constexpr int32_t kGrabbingHand = 5;
    EnterTheWorld();
    Tap(SDL_SCANCODE_M);
    Frames(2);
    ASSERT_TRUE(gWorldMap->IsOpen());
    PushMotion(320, 240);
    Frame();
    EXPECT_EQ(gUISystem->GetCurrentCursor(), kArrow);
    PushButton(true, 320, 240);
    Frame();
    PushMotion(320, 270);
    Frames(2);
    EXPECT_EQ(gUISystem->GetCurrentCursor(), kGrabbingHand) << "the map in the hand";
    PushButton(false, 320, 270);
    Frames(2);
    ASSERT_TRUE(gWorldMap->IsOpen()) << "a drag is no click";
    EXPECT_EQ(gUISystem->GetCurrentCursor(), kArrow);
}

// The legend's words over a level's lit ground, the town dragged under them, stand on a dark ground
// of their own: no pixel between its letters is the grass's green. Mended: said straight over the
// ground, the white names were lost in it.
TEST_F(MapsEndToEnd, TheLegendsWordsStandOnADarkGroundOverALevel)
{
    EnterTheWorld();
    // The levels of the town's depth known, as after a journey: the map scrolls over all of them.
    int32_t side = gWorldMap->GetMapSide() / 2;
    for (int32_t level = 1; level < gWorld->GetLevelCount(); ++level)
        if (gWorldMap->IsLevelShown(level))
            gWorldMap->SetExploredPixel(level, side, side, 255);
    Tap(SDL_SCANCODE_M);
    Frames(2);
    ASSERT_TRUE(gWorldMap->IsOpen());
    const UiSettings& settings = gUISystem->GetSettings();
    auto rows = static_cast<float>(gGameClient->GetCovenantCount());
    float left = settings.worldMapKeyPosition[0] + settings.worldMapKeyTextOffset;
    float bottom = settings.worldMapKeyPosition[1];
    float top = bottom - rows * settings.worldMapKeyLineSpace;
    // The town's middle dragged to the legend's: a short drag each way measures how far the map
    // follows, and each further drag is aimed by it.
    auto middle = [] { return gWorldMap->MapPosition(0, Vector2{0.0f, 0.0f}, true, true); };
    auto drag = [this](float dx, float dy) {
        PushMotion(320, 260);
        Frame();
        PushButton(true, 320, 260);
        Frame();
        PushMotion(static_cast<int32_t>(320.0f + dx), static_cast<int32_t>(260.0f + dy));
        Frames(2);
        PushButton(false, static_cast<int32_t>(320.0f + dx), static_cast<int32_t>(260.0f + dy));
        Frames(2);
    };
    // It moves only as far as its scroll bars go: where one way is at its end, the other is taken.
    float followX = 0.0f;
    float followY = 0.0f;
    for (float probe : {8.0f, -8.0f}) {
        Vector2 before = middle();
        if (followX == 0.0f) {
            drag(probe, 0.0f);
            followX = (middle().x - before.x) / probe;
        }
        before = middle();
        if (followY == 0.0f) {
            drag(0.0f, probe);
            followY = (middle().y - before.y) / probe;
        }
    }
    ASSERT_TRUE(std::abs(followX) > 0.1f && std::abs(followY) > 0.1f) << "the map follows a drag " << followX << " " << followY;
    Vector2 target{left + 60.0f, (top + bottom) / 2.0f};
    for (int step = 0; step < 8; ++step) {
        Vector2 miss = target - middle();
        drag(std::clamp(miss.x / followX, -100.0f, 100.0f), std::clamp(miss.y / followY, -100.0f, 100.0f));
    }
    ASSERT_LT(Vector2Length(target - middle()), 20.0f) << "the town's middle under the legend";
    TargaImage map = Screenshot();
    // A mark under the legend shows through dimmed, darker than any grass.
    int grass = CountPixels(map, static_cast<int>(left), static_cast<int>(top), static_cast<int>(left) + 120,
                            static_cast<int>(bottom), [](const auto& p) {
                                int most = std::max({p[0], p[1], p[2]});
                                return most > 60 && most < 200 && p[1] > p[0] + 15 && p[1] > p[2] + 15;
                            });
    EXPECT_EQ(grass, 0) << "the grass shows between the legend's words";
}

TEST_F(MapsEndToEnd, TheOptionsScreenListsTheDisplaySizesAndTheGroundDetailAndKeepsTheChoice)
{
    ClickAt(320, 238);
    ASSERT_TRUE(Shown("Options"));
    // The display's page, from its button.
    ClickAt(434 + 75, 110 + 15);
    ASSERT_TRUE(Shown("OptionsVideo"));
    // The ground detail's box opens into its three rows, 20 units each under it; the first is Low.
    ClickAt(280 + 40, 180 + 10);
    ClickAt(280 + 40, 200 + 10);
    EXPECT_EQ(gUserVarSystem->GetStringByName("r_groundDetail"), "0");
    ClickAt(280 + 40, 180 + 10);
    ClickAt(280 + 40, 200 + 50);
    EXPECT_EQ(gUserVarSystem->GetStringByName("r_groundDetail"), "2");
    // The window's box: the current size first, kept as it is.
    ClickAt(280 + 40, 96 + 10);
    ClickAt(280 + 40, 116 + 10);
    EXPECT_EQ(gUserVarSystem->GetStringByName("r_mode"), "0");
    Tap(SDL_SCANCODE_ESCAPE);
    EXPECT_TRUE(Shown("Options"));
    EXPECT_FALSE(Shown("OptionsVideo"));
    Tap(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(Shown("Options"));
    EXPECT_EQ(gGraphicsSystem->GetViewWidth(), 640);
    std::string settings = folder.Read("User/user.cfg");
    EXPECT_NE(settings.find("r_groundDetail 2"), std::string::npos) << settings;
}

// A door is marked on the open map by its planks: the door in the hedge of a level beside the
// town, seen on the map redder than its doorway's meadow is once the door is taken away.
TEST_F(MapsEndToEnd, ADoorIsMarkedOnTheOpenMapByItsPlanks)
{
    EnterTheWorld("ashguard");
    ASSERT_TRUE(Shown("InGame"));
    Player* host = HostPlayer();
    const int32_t town = host->position.level;
    Entity* door = nullptr;
    for (int32_t direction = 0; direction < 8 && !door; ++direction) {
        int32_t beside = gWorld->GetNeighbourLevel(town, direction);
        if (beside == -1)
            continue;
        host->Warp(gGame->GetStartPosition(beside));
        FramesUntil([beside] { return Local()->GetPosition().level == beside; }, 400);
        for (int32_t number = 0; number < GameServices::kMaxEntities && !door; ++number) {
            Entity* entity = gGame->GetEntity(number);
            if (entity && entity->position.level == beside && entity->GetEntry() &&
                entity->GetEntry()->GetName() == "Door")
                door = entity;
        }
    }
    ASSERT_NE(door, nullptr) << "a door on a level beside the town";
    // Beyond the map's reach of the door first, as a player coming up to it is, then beside it.
    const int32_t number = door->entityNumber;
    const WorldPos place = door->position;
    const float tile = gGameData->GetTuning().tileSize;
    host->Warp(place.Offset(Vector2{-8.0f * tile, 0.0f}));
    FramesUntil([&] { return gGameClient->GetEntity(number) != nullptr; }, 400);
    ASSERT_NE(gGameClient->GetEntity(number), nullptr) << "the client knows the door";
    host->Warp(place.Offset(Vector2{-2.0f * tile, 0.0f}));
    FramesUntil([&] { return Local()->GetPosition().Distance2D(place) < 3.0f * tile; }, 400);
    Frames(4);
    auto mapShot = [&] {
        Tap(SDL_SCANCODE_M);
        Frames(2);
        EXPECT_TRUE(Shown("WorldMap"));
        TargaImage map = Screenshot();
        Tap(SDL_SCANCODE_M);
        Frames(2);
        return map;
    };
    TargaImage marked = mapShot();
    const std::string markedShot = lastShot.string();
    gGame->RemoveEntity(door);
    delete door;
    FramesUntil([&] { return gGameClient->GetEntity(number) == nullptr; }, 100);
    Frames(4);
    TargaImage bare = mapShot();
    // The map's tiles and its marks are drawn a few pixels apart: a box round the door's place.
    Vector2 at = gWorldMap->MapPosition(place.level, Vector2{place.x, place.y}, false, true);
    int redder = 0;
    for (int y = static_cast<int>(at.y) - 6; y <= static_cast<int>(at.y) + 6; ++y)
        for (int x = static_cast<int>(at.x) - 6; x <= static_cast<int>(at.x) + 6; ++x) {
            std::array<int, 3> was = PixelAt(marked, x, y);
            std::array<int, 3> now = PixelAt(bare, x, y);
            redder += (was[0] - was[1]) - (now[0] - now[1]) > 20 ? 1 : 0;
        }
    EXPECT_GT(redder, 4) << redder << " pixels redder: the door's place is not marked by its planks (" << markedShot << ", " << lastShot.string() << ")";
}
