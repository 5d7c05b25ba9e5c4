// WorldViewEndToEndTest -- the shipped game joined through "start both" in a 640 x 480 offscreen window: the screenshot key's picture, read before the swap, shows the level's ground; the scene's visibility is the player's sight; an entity with a sprite model stands upright at its place; the host's effects are seen whichever way they face; what the hero wears changes its body, fire makes it glow, its knife trails when it strikes, and an emberwright's cast burns in one hand and trails sparks from the brand in the other; an effect on an entity across a level edge is drawn on it; each prop the levels stand about is drawn once, by the level or by its thing of the world; the town's way out is a road through a gap in a hedge drawn where it blocks; with the shipped line of sight, explored ground out of sight is drawn at half light and the lifestone hides the ground behind it.
#include "app/OffscreenShots.h"
#include "client/ClientApp.h"
#include "client/ClientSight.h"
#include "client/GameClient.h"
#include "client/EntityClient.h"
#include "client/PlayerClient.h"
#include "client/ScreenConversion.h"
#include "core/Database.h"
#include "core/DatabaseEntry.h"
#include "core/EngineEnums.h"
#include "core/StringUtil.h"
#include "core/UserVarSystem.h"
#include "core/system/GraphicsSystem.h"
#include "entities/Actor.h"
#include "entities/Entity.h"
#include "entities/GameServices.h"
#include "entities/Inventory.h"
#include "entities/Player.h"
#include "platform/SdlGraphicsSystem.h"
#include "render/LightingSystem.h"
#include "render/ModelRenderer.h"
#include "render/OpenGLDevice.h"
#include "render/Renderer.h"
#include "render/WorldView.h"
#include "resources/ResourceManager.h"
#include "resources/models/AnimationResource.h"
#include "resources/effects/BeamDefinition.h"
#include "resources/effects/BeamInstance.h"
#include "resources/effects/EffectContext.h"
#include "resources/effects/EffectInstance.h"
#include "resources/effects/EffectSystem.h"
#include "resources/effects/FakeEffectHost.h"
#include "resources/effects/ParticleRenderSurface.h"
#include "resources/effects/SwipeDefinition.h"
#include "resources/effects/SwipeInstance.h"
#include "resources/models/ModelResource.h"
#include "render/TextEvents.h"
#include "resources/fonts/ScreenText.h"
#include "rules/GameData.h"
#include "rules/GameSystemTuning.h"
#include "server/Game.h"
#include "server/WorldHost.h"
#include "world/Level.h"
#include "world/LevelData.h"
#include "world/World.h"
#include "world/WorldPos3.h"

#include <GL/gl.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>
#include <gtest/gtest.h>

namespace {

// After each swap the back buffer is filled with magenta, as a driver may leave it undefined: a
// screenshot read after the swap shows the fill instead of the frame.
class WorldViewScrubbedDisplay : public SdlGraphicsSystem {
public:
    bool SwapBuffers() override
    {
        bool swapped = SdlGraphicsSystem::SwapBuffers();
        GLboolean mask[4] = {};
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        GLfloat clear[4] = {};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(clear[0], clear[1], clear[2], clear[3]);
        glColorMask(mask[0], mask[1], mask[2], mask[3]);
        if (scissor)
            glEnable(GL_SCISSOR_TEST);
        return swapped;
    }
};

class WorldViewEndToEnd : public OffscreenShotGame {
protected:
    WorldViewEndToEnd()
    {
        // The program's window and device, the window scrubbed after each swap.
        app.GetSystem(SystemSlot::Graphics).create = [] {
            auto* window = new WorldViewScrubbedDisplay();
            auto* device = new OpenGLDevice(*window);
            gGraphicsSystem = window;
            gGraphicsDevice = device;
            gRenderer = new Renderer(*window, *device);
            gLightingSystem = new LightingSystem();
            if (auto* platform = dynamic_cast<PosixPlatformSystem*>(gPlatformSystem))
                platform->SetMessagePump([window] { return window->PumpEvents(); });
            gScreenText = new ScreenText();
            gTextEvents = new TextEvents();
        };
    }

    void SetUp() override
    {
        if (!std::getenv("EMBERLODE_GAME_DIR"))
            GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
        StartShippedGame();
        if (!heroClass.empty())
            gUserVarSystem->SetStringByName("PlayerClass", heroClass);
        ASSERT_NO_FATAL_FAILURE(StartBoth());
        // The new character settles and the camera comes to rest on it.
        Frames(6);
    }
    void TearDown() override { KeepFailedFrame("WorldViewEndToEnd"); }

    // The class record the new character takes; the new-character screen's own when empty.
    std::string heroClass;

    static EntityClient* Body()
    {
        PlayerClient* player = gClientApp->GetLocalPlayer();
        return player ? player->GetBody() : nullptr;
    }

    // Pixels of the box that are not near black.
    static int LitPixels(const TargaImage& image, int x0, int y0, int x1, int y1)
    {
        return CountPixels(image, x0, y0, x1, y1, [](const auto& p) { return p[0] + p[1] + p[2] > kTolerance; });
    }

    // Pixels of the box changed by more than the tolerance between two pictures.
    static int ChangedPixels(const TargaImage& a, const TargaImage& b, int x0, int y0, int x1, int y1)
    {
        return OffscreenShotGame::ChangedPixels(a, b, x0, y0, x1, y1, kChangeTolerance);
    }

    // On open grass, clear of the stones, the trees and the gates' running portals.
    static WorldPos OpenGrass()
    {
        WorldPos at = HostPlayer()->position;
        at.x -= gGameData->GetTuning().tileSize;
        at.y -= 3.0f * gGameData->GetTuning().tileSize;
        return at;
    }

    // The place's pixel in a picture of the window (it starts two rows down).
    static std::array<int, 2> PixelOf(const WorldPos& at, const TargaImage& image)
    {
        Vector2 point = Client::WorldToScreen(at, true);
        return {static_cast<int>(point.x * static_cast<float>(image.GetWidth() + 2) / 640.0f),
                static_cast<int>(point.y * static_cast<float>(image.GetHeight() + 2) / 480.0f) - 2};
    }

    // Over six frames (a loop of an effect's frames, which grow and fade), the most pixels changed
    // from the bare picture in a box standing on the pixel, and in the same box beside it.
    int MostChanged(const TargaImage& bare, const std::array<int, 2>& at, int& beside)
    {
        int most = 0;
        for (int i = 0; i < 6; ++i) {
            Frame();
            TargaImage shown = Screenshot();
            most = std::max(most, ChangedPixels(bare, shown, at[0] - 30, at[1] - 80, at[0] + 30, at[1] + 5));
            beside = std::max(beside, ChangedPixels(bare, shown, at[0] + 60, at[1] - 80, at[0] + 120, at[1] + 5));
        }
        return most;
    }

    // Of twenty points along the line between two places of the effects' world, from the share
    // `from` of the way on, how many are brighter in the second picture than in the first by more
    // than a trail's or a flame's glow adds to whatever lies under it.
    static int BrightenedAlong(const TargaImage& before, const TargaImage& after, const EffectPos& a,
                               const EffectPos& b, float from = 0.0f)
    {
        EffectContext& context = gEffectSystem->GetContext();
        Vector3 way = context.Delta(a, b);
        int brighter = 0;
        for (int i = 0; i < 20; ++i) {
            float t = from + (1.0f - from) * (static_cast<float>(i) + 0.5f) / 20.0f;
            std::array<int, 2> at = ScreenPixel(context.Add(a, way * t), after);
            std::array<int, 3> p = PixelAt(before, at[0], at[1]);
            std::array<int, 3> q = PixelAt(after, at[0], at[1]);
            brighter += q[0] + q[1] + q[2] - p[0] - p[1] - p[2] > kGlowGain ? 1 : 0;
        }
        return brighter;
    }

    // Of the points inside a trail's older samples (the newest lies on what leaves it), how many
    // are brighter in the second picture than in the first.
    static int BrightenedBehind(const TargaImage& before, const TargaImage& after, const SwipeInstance& trail)
    {
        EffectContext& context = gEffectSystem->GetContext();
        int brighter = 0;
        for (size_t i = 1; i + 1 < trail.samples.size(); ++i) {
            const SwipeSample& newer = *trail.samples[i];
            const SwipeSample& older = *trail.samples[i + 1];
            EffectPos first = context.Add(newer.point1, context.Delta(newer.point1, older.point1) * 0.5f);
            EffectPos second = context.Add(newer.point2, context.Delta(newer.point2, older.point2) * 0.5f);
            brighter += BrightenedAlong(before, after, first, second);
        }
        return brighter;
    }

    // The trail the entity's events started, sampled on the model its key names; null for none.
    static SwipeInstance* TrailOf(EntityClient& entity, const std::function<bool(const SwipeInstance&)>& kind)
    {
        for (SwipeInstance* trail : gEffectSystem->GetLiveSwipes())
            if (trail->GetOwner() == &entity.GetEffectHost() && kind(*trail))
                return trail;
        return nullptr;
    }

    // Where two pictures differ in a box: the first and last rows, and the most pixels of one row.
    struct ChangedSpan {
        int top = -1;
        int bottom = -1;
        int widest = 0;
    };
    static ChangedSpan SpanOfChange(const TargaImage& a, const TargaImage& b, int x0, int y0, int x1, int y1)
    {
        ChangedSpan span;
        for (int y = y0; y < y1; ++y) {
            int changed = ChangedPixels(a, b, x0, y, x1, y + 1);
            if (changed == 0)
                continue;
            span.top = span.top < 0 ? y : span.top;
            span.bottom = y;
            span.widest = std::max(span.widest, changed);
        }
        return span;
    }

    // A place of the effects' world in a picture's pixels.
    static std::array<int, 2> ScreenPixel(const EffectPos& at, const TargaImage& image)
    {
        Vector2 point = gEffectSystem->GetContext().WorldToScreen(at);
        return {static_cast<int>(point.x * static_cast<float>(image.GetWidth() + 2) / 640.0f),
                static_cast<int>(point.y * static_cast<float>(image.GetHeight() + 2) / 480.0f) - 2};
    }

    // The red, green and blue a picture gained over another round a pixel, the nine pixels' mean.
    static int Gain(const TargaImage& before, const TargaImage& after, int x, int y)
    {
        int sum = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                std::array<int, 3> p = PixelAt(before, x + dx, y + dy);
                std::array<int, 3> q = PixelAt(after, x + dx, y + dy);
                sum += q[0] + q[1] + q[2] - p[0] - p[1] - p[2];
            }
        return sum / 9;
    }

    static constexpr float kRootHalf = 0.70710678f;
    static constexpr int kTolerance = 24;
    static constexpr int kChangeTolerance = 60;
    static constexpr int kGlowGain = 90;
};

TEST_F(WorldViewEndToEnd, TheScreenshotIsReadBeforeTheSwapAndShowsTheLevelsGround)
{
    TargaImage shown = Screenshot();
    ASSERT_EQ(shown.GetWidth(), 638);
    ASSERT_EQ(shown.GetHeight(), 478);

    // The frame was read before its swap: none of the scrubbing fill shows.
    int fill = 0;
    for (int y = 0; y < shown.GetHeight(); ++y)
        for (int x = 0; x < shown.GetWidth(); ++x)
            fill += PixelAt(shown, x, y) == std::array<int, 3>{255, 0, 255};
    EXPECT_EQ(fill, 0);

    // The ground covers the lower half of the screen around the player.
    EXPECT_GT(LitPixels(shown, 100, 260, 540, 470), 440 * 210 * 3 / 4);
}

// The plain ground, without blending, is seen from above as the blended ground is.
TEST_F(WorldViewEndToEnd, ThePlainGroundIsDrawnWhenBlendingIsOff)
{
    gUserVarSystem->SetStringByName("blendedTiles", "0");
    for (int i = 0; i < 2; ++i)
        Frame();
    TargaImage shown = Screenshot();
    EXPECT_GT(LitPixels(shown, 100, 260, 540, 470), 440 * 210 * 3 / 4);
}

TEST_F(WorldViewEndToEnd, ThePlayersOwnModelStandsAtItsScreenPlaceAndGoesWhenTheHostHidesIt)
{
    // Where the client puts the player on the 640 x 480 screen, in the picture's pixels (it
    // starts two rows down).
    TargaImage shown = Screenshot();
    Vector2 at = Client::WorldToScreen(Body()->position, true);
    int px = static_cast<int>(at.x * static_cast<float>(shown.GetWidth() + 2) / 640.0f);
    int py = static_cast<int>(at.y * static_cast<float>(shown.GetHeight() + 2) / 480.0f) - 2;
    int x0 = px - 30;
    int x1 = px + 30;
    int y0 = py - 80;
    int y1 = py + 15;

    HostPlayer()->flags |= EntityFlag::HideModel;
    for (int i = 0; i < 4 && !(Body()->flags & EntityBase::kFlagHideModel); ++i)
        Frame();
    ASSERT_TRUE(Body()->flags & EntityBase::kFlagHideModel);
    TargaImage hidden = Screenshot();
    EXPECT_GT(ChangedPixels(shown, hidden, x0, y0, x1, y1), 150) << "no pixels of the player's model at its place";
    // A box of ground and stones beside it stays as it was.
    EXPECT_LT(ChangedPixels(shown, hidden, x0 - 80, y0, x1 - 80, y1), 20);

    HostPlayer()->flags &= ~EntityFlag::HideModel;
    for (int i = 0; i < 4 && (Body()->flags & EntityBase::kFlagHideModel); ++i)
        Frame();
    TargaImage back = Screenshot();
    EXPECT_GT(ChangedPixels(hidden, back, x0, y0, x1, y1), 150) << "the player's model did not come back";
}

TEST_F(WorldViewEndToEnd, AHelmetTheHostPutsOnHangsOnThePlayersModel)
{
    TargaImage bare = Screenshot();
    Vector2 at = Client::WorldToScreen(Body()->position, true);
    int px = static_cast<int>(at.x * static_cast<float>(bare.GetWidth() + 2) / 640.0f);
    int py = static_cast<int>(at.y * static_cast<float>(bare.GetHeight() + 2) / 480.0f) - 2;
    // The player's place, from above the helmet's crest down to the feet.
    int x0 = px - 40;
    int x1 = px + 40;
    int y0 = py - 110;
    int y1 = py + 15;

    // The hero's own pixels, seen as his model is hidden, in the columns he stands in.
    HostPlayer()->flags |= EntityFlag::HideModel;
    for (int i = 0; i < 4 && !(Body()->flags & EntityBase::kFlagHideModel); ++i)
        Frame();
    ChangedSpan hero = SpanOfChange(bare, Screenshot(), px - 15, y0, px + 15, y1);
    HostPlayer()->flags &= ~EntityFlag::HideModel;
    for (int i = 0; i < 4 && (Body()->flags & EntityBase::kFlagHideModel); ++i)
        Frame();
    ASSERT_GT(hero.bottom - hero.top, 30) << "the hero stands in his columns";

    std::unique_ptr<ItemBase> cap = HostPlayer()->inventory->CreateItem();
    cap->Load(gDatabase->FindEntryByName("PaddedCap"));
    ASSERT_TRUE(HostPlayer()->inventory->PlaceItem(cap, InventoryGroupIndex::Equipment, EquipedLocation::Head, 0));
    for (int i = 0; i < 6 && !Body()->GetEquipment(EntityClient::kLocationHead)->model.IsValid(); ++i)
        Frame();
    ASSERT_TRUE(Body()->GetEquipment(EntityClient::kLocationHead)->model.IsValid());
    TargaImage dressed = Screenshot();
    EXPECT_GT(ChangedPixels(bare, dressed, x0, y0, x1, y1), 40) << "no pixels of the helmet";
    EXPECT_LT(ChangedPixels(bare, dressed, x0 - 100, y0, x1 - 100, y1), 20) << "the ground beside changed";
    // Mended: the helmet was worn as a cone as wide as the hero, its crest half his height over
    // his head. Worn, it sits on the head: little above it, and narrower than his shoulders.
    ChangedSpan helmet = SpanOfChange(bare, dressed, px - 15, y0, px + 15, y1);
    int height = hero.bottom - hero.top;
    EXPECT_LE(hero.top - helmet.top, height / 5) << "rows above the head: hero " << hero.top << ".." << hero.bottom;
    EXPECT_LE(helmet.widest, hero.widest * 3 / 4) << "the hero's widest row " << hero.widest;
}

// Bright pixels of the back buffer in a box of the 640 x 480 window, y down.
int WorldViewBrightPixels(int x0, int y0, int x1, int y1)
{
    std::vector<uint8_t> rgba(static_cast<size_t>((x1 - x0) * (y1 - y0) * 4));
    glReadPixels(x0, 480 - y1, x1 - x0, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    int count = 0;
    for (size_t i = 0; i < rgba.size(); i += 4)
        count += rgba[i] + rgba[i + 1] + rgba[i + 2] > 24;
    return count;
}

TEST_F(WorldViewEndToEnd, AModelAndASpriteDrawnAtOnceStandAtTheirProjectedPoint)
{
    ResourceHandle pillar;
    ResourceHandle star;
    gResourceManager->Load("Models/Props/pillar.mdl", pillar);
    gResourceManager->Load("Models/Effects/criticalhit.mdl", star);
    gResourceManager->WaitForLoadQueue();
    // Three tiles east of the player, on the black of a cleared frame.
    WorldPos at = Body()->position;
    at.x += 3.0f * gGameData->GetTuning().tileSize;
    Vector2 point = Client::WorldToScreen(at, true);
    int px = static_cast<int>(point.x);
    int py = static_cast<int>(point.y);
    WorldPos3 place{at.level, at.x, at.y, 0.0f};
    const Matrix3 still{{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};

    gGraphicsDevice->AcquireContext();
    WorldView& view = gRenderer->GetWorldView();
    view.BeginWorldView(Body()->position, 1.0f, true);
    ASSERT_TRUE(gRenderer->DrawModelImmediate(pillar.GetValue(), place, still, 1.0f));
    EXPECT_GT(WorldViewBrightPixels(px - 20, py - 60, px + 20, py + 5), 100);
    EXPECT_EQ(WorldViewBrightPixels(px - 160, py - 60, px - 120, py + 5), 0);

    view.BeginWorldView(Body()->position, 1.0f, true);
    EXPECT_FALSE(gRenderer->DrawSprite(place, 6, 0, star.GetValue(), 0)) << "frame past the sprite's six";
    EXPECT_EQ(WorldViewBrightPixels(px - 30, py - 80, px + 30, py + 5), 0);
    ASSERT_TRUE(gRenderer->DrawSprite(place, 2, 0, star.GetValue(), 0));
    EXPECT_GT(WorldViewBrightPixels(px - 30, py - 80, px + 30, py + 5), 40);
    EXPECT_EQ(WorldViewBrightPixels(px - 160, py - 80, px - 100, py + 5), 0);
    gGraphicsDevice->ReleaseContext();
}

// A host entity whose model is a sprite model (as the shipped effects and arrows are) is drawn
// upright at its place, over the ground drawn before it.
TEST_F(WorldViewEndToEnd, AnEntityWithASpriteModelIsDrawnUprightAtItsPlace)
{
    // Without the words and menus over the world, only the world changes.
    gUserVarSystem->SetStringByName("drawUI", "0");
    Frame();
    WorldPos at = OpenGrass();
    TargaImage bare = Screenshot();
    auto* star = new Entity();
    star->LoadModels("Models/Effects/criticalhit.mdl");
    star->SetPosition(at);
    ASSERT_NE(gGameServices->AddEntity(star), -1);
    for (int i = 0; i < 6 && !gGameClient->GetEntity(star->entityNumber); ++i)
        Frame();
    ASSERT_NE(gGameClient->GetEntity(star->entityNumber), nullptr);
    int beside = 0;
    EXPECT_GT(MostChanged(bare, PixelOf(at, bare), beside), 100) << "no pixels of the sprite";
    EXPECT_LT(beside, 10) << "the ground beside changed";
}

// The effects the host shows are drawn: a bolt's burst where it struck, whichever way the burst
// faces (its frames are drawn as the camera sees them), and a potion's heal hung on the drinker.
TEST_F(WorldViewEndToEnd, AnEffectTheHostShowsIsSeenAtItsPlaceWhicheverWayItFaces)
{
    gUserVarSystem->SetStringByName("drawUI", "0");
    Frame();
    WorldPos at = OpenGrass();
    TargaImage bare = Screenshot();
    std::array<int, 2> pixel = PixelOf(at, bare);
    for (int32_t facing = 0; facing < 8; ++facing) {
        Entity* burst = gGameServices->SpawnModelEntity("effects/emberburst.mdl", at, 1.0f);
        ASSERT_NE(burst, nullptr);
        burst->facing = facing;
        int32_t number = burst->entityNumber;
        for (int i = 0; i < 6 && !gGameClient->GetEntity(number); ++i)
            Frame();
        ASSERT_NE(gGameClient->GetEntity(number), nullptr) << facing;
        EXPECT_EQ(gGameClient->GetEntity(number)->facing, facing);
        int beside = 0;
        EXPECT_GT(MostChanged(bare, pixel, beside), 50) << "no pixels of the burst facing " << facing;
        EXPECT_LT(beside, 10) << "the ground beside changed, facing " << facing;
        // Gone after its second, and the ground is as it was.
        for (int i = 0; i < 30 && gGameClient->GetEntity(number); ++i)
            Frame();
        ASSERT_EQ(gGameClient->GetEntity(number), nullptr) << facing;
        Frame();
        EXPECT_LT(ChangedPixels(bare, Screenshot(), pixel[0] - 30, pixel[1] - 80, pixel[0] + 30, pixel[1] + 5), 10)
            << facing;
    }

    // A potion's heal hangs on its drinker for its seconds: here a bare post on the same grass.
    auto* post = new Entity();
    post->SetPosition(at);
    ASSERT_NE(gGameServices->AddEntity(post), -1);
    Frames(2);
    bare = Screenshot();
    Entity::AttachTemporary(post, "effects/heal.mdl", "", 1.0f);
    int beside = 0;
    EXPECT_GT(MostChanged(bare, pixel, beside), 50) << "no pixels of the heal";
    EXPECT_LT(beside, 10) << "the ground beside the heal changed";
}

TEST_F(WorldViewEndToEnd, TheCollisionGridLaysWhiteAndRedSquaresOverTheWorld)
{
    // Pure white or pure red pixels: the grid's colours, rare on lit ground.
    auto gridPixels = [](const TargaImage& image) {
        int count = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x) {
                std::array<int, 3> p = PixelAt(image, x, y);
                count += p[0] >= 250 && ((p[1] >= 250 && p[2] >= 250) || (p[1] <= 5 && p[2] <= 5));
            }
        return count;
    };
    int before = gridPixels(Screenshot());
    gUserVarSystem->SetStringByName("showCollisionGrid", "1");
    int after = gridPixels(Screenshot());
    // 31 x 31 squares of 4 x 4 units, at least three whole pixels each.
    EXPECT_GT(after - before, 31 * 31 * 3);
}

TEST_F(WorldViewEndToEnd, TheScenesVisibilityIsThePlayersSightUntilTheFogIsLifted)
{
    FrameScene& scene = *gClientApp;
    WorldPos at = Body()->position;
    WorldPos far = at;
    far.x += 40.0f * gGameData->GetTuning().tileSize;
    bool fog = gGameData->GetTuning().showLineOfSight;
    EXPECT_FALSE(scene.IsRevealed());
    EXPECT_FLOAT_EQ(scene.GetVisibility(at), 1.0f);
    EXPECT_FLOAT_EQ(scene.GetVisibility(far), fog ? 0.0f : 1.0f);

    // The reveal shows every place.
    gGameClient->GetSight().SetFogOff(true);
    EXPECT_TRUE(scene.IsRevealed());
    EXPECT_FLOAT_EQ(scene.GetVisibility(far), 1.0f);
}

// The developer's "fogOff" typed at the console: every place is in sight and the world is drawn
// without the shade of the unseen; "fogOff 0" gives the player's sight back.
TEST_F(WorldViewEndToEnd, FogOffTypedAtTheConsoleShowsEveryPlaceUntilSwitchedBack)
{
    ASSERT_TRUE(gGameData->GetTuning().showLineOfSight);
    FrameScene& scene = *gClientApp;
    WorldPos far = Body()->position;
    far.x += 40.0f * gGameData->GetTuning().tileSize;
    ASSERT_FLOAT_EQ(scene.GetVisibility(far), 0.0f);
    TargaImage sighted = Screenshot();
    int width = sighted.GetWidth();
    int height = sighted.GetHeight();
    TypeOnConsole("fogOff 1");
    Frames(2);
    EXPECT_FLOAT_EQ(scene.GetVisibility(far), 1.0f);
    EXPECT_GT(ChangedPixels(sighted, Screenshot(), 0, 0, width, height), width * height / 10)
        << "the shade of the unseen lifted";
    TypeOnConsole("fogOff 0");
    Frames(2);
    EXPECT_FLOAT_EQ(scene.GetVisibility(far), 0.0f);
    EXPECT_LT(ChangedPixels(sighted, Screenshot(), 0, 0, width, height), width * height / 100) << "and back";
}

} // namespace

// The hero wears its own colours: a purple tabard no ground, stone or townsperson round it shows.
TEST_F(WorldViewEndToEnd, TheHeroWearsAPurpleTabardSeenNowhereBesideIt)
{
    ClearTheStage();
    Frames(2);
    TargaImage shown = Screenshot();
    Vector2 at = Client::WorldToScreen(Body()->position, true);
    int px = static_cast<int>(at.x * static_cast<float>(shown.GetWidth() + 2) / 640.0f);
    int py = static_cast<int>(at.y * static_cast<float>(shown.GetHeight() + 2) / 480.0f) - 2;
    auto tabard = [](const std::array<int, 3>& p) { return p[0] > p[1] + 30 && p[2] > p[1] + 50; };
    EXPECT_GT(CountPixels(shown, px - 30, py - 80, px + 30, py + 15, tabard), 40) << "the tabard at the player";
    EXPECT_LT(CountPixels(shown, px - 130, py - 80, px - 70, py + 15, tabard), 5) << "beside the player";
}

// A studded jerkin the host puts on the hero turns its purple tabard to the jerkin's leather: the
// item names a picture for the hero's class, laid on the body's surface of the hero's own skin.
TEST_F(WorldViewEndToEnd, AJerkinTheHostPutsOnTurnsTheHerosTabardToLeather)
{
    ClearTheStage();
    Frames(2);
    TargaImage tunic = Screenshot();
    Vector2 at = Client::WorldToScreen(Body()->position, true);
    int px = static_cast<int>(at.x * static_cast<float>(tunic.GetWidth() + 2) / 640.0f);
    int py = static_cast<int>(at.y * static_cast<float>(tunic.GetHeight() + 2) / 480.0f) - 2;
    auto tabard = [](const std::array<int, 3>& p) { return p[0] > p[1] + 30 && p[2] > p[1] + 50; };
    // Brown: red over green over blue, blue well below red.
    auto leather = [](const std::array<int, 3>& p) { return p[0] > p[1] + 15 && p[1] > p[2] + 10 && p[0] > 60; };
    ASSERT_GT(CountPixels(tunic, px - 30, py - 80, px + 30, py + 15, tabard), 40) << "the tabard at the player";
    int leatherBefore = CountPixels(tunic, px - 30, py - 80, px + 30, py + 15, leather);

    std::unique_ptr<ItemBase> worn = HostPlayer()->inventory->RemoveAt(InventoryGroupIndex::Equipment, EquipedLocation::Chest);
    ASSERT_NE(worn, nullptr) << "the hero sets out in a tunic";
    std::unique_ptr<ItemBase> jerkin = HostPlayer()->inventory->CreateItem();
    jerkin->Load(gDatabase->FindEntryByName("StuddedJerkin"));
    ASSERT_TRUE(HostPlayer()->inventory->PlaceItem(jerkin, InventoryGroupIndex::Equipment, EquipedLocation::Chest, kPlaceAnyGroup));
    int32_t shown = gDatabase->FindEntryByName("StuddedJerkin")->GetId();
    for (int i = 0; i < 6 && Body()->GetEquipment(EntityClient::kLocationChest)->itemIndex != shown; ++i)
        Frame();
    ASSERT_EQ(Body()->GetEquipment(EntityClient::kLocationChest)->itemIndex, shown);
    TargaImage dressed = Screenshot();
    EXPECT_LT(CountPixels(dressed, px - 30, py - 80, px + 30, py + 15, tabard), 5) << "the tabard still shows";
    EXPECT_GT(CountPixels(dressed, px - 30, py - 80, px + 30, py + 15, leather), leatherBefore + 40)
        << "no leather at the player";
}

// A creature on fire glows with the flames' colour while it burns: the status effect's shader
// drawn over its body a second time.
TEST_F(WorldViewEndToEnd, AHeroOnFireGlowsOrangeWhileItBurns)
{
    ClearTheStage();
    Frames(2);
    TargaImage cool = Screenshot();
    Vector2 at = Client::WorldToScreen(Body()->position, true);
    int px = static_cast<int>(at.x * static_cast<float>(cool.GetWidth() + 2) / 640.0f);
    int py = static_cast<int>(at.y * static_cast<float>(cool.GetHeight() + 2) / 480.0f) - 2;
    auto aflame = [](const std::array<int, 3>& p) { return p[0] > 200 && p[0] > p[1] + 60; };
    int before = CountPixels(cool, px - 30, py - 80, px + 30, py + 15, aflame);

    HostPlayer()->AddStatusEffectByName("StatusEffectBasicFire", nullptr, 1);
    for (int i = 0; i < 6 && Body()->GetStatusEffectList().empty(); ++i)
        Frame();
    ASSERT_FALSE(Body()->GetStatusEffectList().empty()) << "the burning never reached the client";
    TargaImage burning = Screenshot();
    EXPECT_GT(CountPixels(burning, px - 30, py - 80, px + 30, py + 15, aflame), before + 40) << "no glow on the hero";
    EXPECT_LT(ChangedPixels(cool, burning, px - 130, py - 80, px - 70, py + 15), 20) << "the ground beside changed";
}

// A ward or a renewal laid on the hero hangs its record's model on a tag of the hero's body while
// it holds: the client's mirror holds the model on the hero and draws it there; taken off, the
// model goes with it.
TEST_F(WorldViewEndToEnd, AWardOrARenewalOnTheHeroHangsItsModelOnTheHeroWhileItHolds)
{
    struct Row {
        const char* effect;
        const char* model;
    };
    for (const Row& row : {Row{"StatusEffectWard", "block.mdl"}, Row{"StatusEffectRenewal", "heal.mdl"}}) {
        SCOPED_TRACE(row.effect);
        ClearTheStage();
        Frames(2);
        TargaImage bare = Screenshot();
        Vector2 at = Client::WorldToScreen(Body()->position, true);
        int px = static_cast<int>(at.x * static_cast<float>(bare.GetWidth() + 2) / 640.0f);
        int py = static_cast<int>(at.y * static_cast<float>(bare.GetHeight() + 2) / 480.0f) - 2;
        auto hung = [&row]() -> EntityClient* {
            for (int32_t number = 0; number < GameClient::kMaxEntities; ++number) {
                EntityClient* shown = gGameClient->GetEntity(number);
                if (shown && shown->parentNumber == Body()->entityNumber &&
                    StringEndsWithNoCase(gResourceManager->GetName(shown->model.GetValue()), row.model))
                    return shown;
            }
            return nullptr;
        };
        HostPlayer()->AddStatusEffectByName(row.effect, nullptr, 1);
        FramesUntil([&] { return hung() != nullptr; }, 10);
        ASSERT_NE(hung(), nullptr) << "no model on the hero";
        EXPECT_NE(hung()->parentTag, -1) << "hung on no tag of the hero's body";
        Frames(2);
        EXPECT_GT(ChangedPixels(bare, Screenshot(), px - 30, py - 80, px + 30, py + 15), 40) << "not seen on the hero";
        HostPlayer()->RemoveStatusEffect(gDatabase->FindEntryByName(row.effect));
        FramesUntil([&] { return hung() == nullptr; }, 10);
        EXPECT_EQ(hung(), nullptr) << "the model outlasts its effect";
    }
}

// The hero's knife, shown in its hand, leaves a trail from its hilt to its point when the hero
// strikes a goblin clicked beside it: the trail is sampled on the knife's own model.
TEST_F(WorldViewEndToEnd, TheHerosKnifeTrailsFromHiltToPointWhenAClickedGoblinIsStruck)
{
    gUserVarSystem->SetStringByName("drawUI", "0");
    ClearTheStage();
    Actor* goblin = AddGoblin(Vector2{36.0f, 0.0f});
    ASSERT_NE(goblin, nullptr);
    EntityClient* shown = MirrorOf(*goblin);
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(Body()->GetEquipment(EntityClient::kLocationHandPrimary)->model.IsValid()) << "no knife in the hand";
    TargaImage before = Screenshot();
    ASSERT_NO_FATAL_FAILURE(ClickOn(*shown));
    auto bladeTrail = [](const SwipeInstance& trail) {
        return trail.location == EntityClient::kLocationHandPrimary && trail.samples.size() >= 3;
    };
    SwipeInstance* trail = nullptr;
    FramesUntil([&] { return (trail = TrailOf(*Body(), bladeTrail)) != nullptr; }, 60);
    ASSERT_NE(trail, nullptr) << "no trail on the knife";
    EXPECT_EQ(trail->definitionName, "weapon_swipe.swp");
    EXPECT_NE(trail->tagIndex1, -1);
    EXPECT_NE(trail->tagIndex2, -1);
    TargaImage during = Screenshot();
    EXPECT_GT(BrightenedBehind(before, during, *trail), 12) << "the trail is not seen";
}

// The brand's trail fades along its length as its samples do, its colour darkened by their fade
// as well as blended by it: swept sideways over open grass by two points the test moves, it is
// bright by its newest sample and dim by its oldest (its picture is the same the whole way along).
TEST_F(WorldViewEndToEnd, ABrandsTrailDarkensAlongItsLengthAsItsSamplesFade)
{
    gUserVarSystem->SetStringByName("drawUI", "0");
    ClearTheStage();
    Local()->Teleport(OpenGrass());
    Frames(6);
    WorldPos ground = HostPlayer()->position;
    FakeHost stand;
    stand.points = {{"Tip", 1}, {"Hilt", 2}};
    // Upright, left of the hero, moved towards him along the screen's right (+x +y).
    auto sweep = [&](float along) {
        float x = ground.x + (along - 130.0f) * kRootHalf;
        float y = ground.y + (along - 130.0f) * kRootHalf;
        stand.Place(1, {x, y, 44.0f}, ground.level);
        stand.Place(2, {x, y, 8.0f}, ground.level);
    };
    sweep(0.0f);
    TargaImage before = Screenshot();
    gEffectSystem->StartSwipe(&stand, "", "firebrand_swipe.swp", "Tip", "Hilt");
    ASSERT_FALSE(gEffectSystem->GetLiveSwipes().empty());
    SwipeInstance* trail = gEffectSystem->GetLiveSwipes().back();
    ASSERT_EQ(trail->GetOwner(), &stand);
    for (int i = 1; i <= 6; ++i) {
        sweep(12.0f * static_cast<float>(i));
        Frame();
    }
    // Held as it is while the picture is taken: let go, it takes no more samples, and with the
    // game paused it does not fade.
    gEffectSystem->StopSwipe(&stand, "", "firebrand_swipe.swp", "Tip", "Hilt");
    gUserVarSystem->SetStringByName("paused", "1");
    ASSERT_GE(trail->samples.size(), 3u);
    TargaImage during = Screenshot();
    // Half way up the band and half way between two samples, the trail's fade is the two samples'
    // mean. Its shader blends by that fade over its colour darkened by it: the colour added is the
    // file's colour times the fade twice over.
    EffectContext& context = gEffectSystem->GetContext();
    const SwipeDefinition* def = trail->GetDefinition();
    ASSERT_NE(def, nullptr);
    float full = 255.0f * (def->color.r + def->color.g + def->color.b);
    auto check = [&](size_t newer, const char* where) {
        const SwipeSample& a = *trail->samples[newer];
        const SwipeSample& b = *trail->samples[newer + 1];
        EffectPos middle = context.Add(a.point1, (context.Delta(a.point1, a.point2) + context.Delta(a.point1, b.point1) +
                                                  context.Delta(a.point1, b.point2)) * 0.25f);
        std::array<int, 2> at = ScreenPixel(middle, during);
        float fade = (a.alpha + b.alpha) / 2.0f;
        EXPECT_NEAR(static_cast<float>(Gain(before, during, at[0], at[1])), full * fade * fade, 10.0f + full * 0.05f)
            << where << ", at a fade of " << fade;
    };
    check(0, "by the newest sample");
    check(trail->samples.size() - 2, "by the oldest sample");
}

// The flame's beam is as wide as its file says: its start width where it leaves the hand, its own
// width along its middle and its end width at its tip, each a half-width either side of its line,
// measured across it on the screen.
TEST_F(WorldViewEndToEnd, AFlamesBeamTakesItsStartMiddleAndEndWidthsFromItsFile)
{
    gUserVarSystem->SetStringByName("drawUI", "0");
    gUserVarSystem->SetStringByName("zoom", "0.3");
    ClearTheStage();
    Local()->Teleport(OpenGrass());
    Frames(6);
    WorldPos ground = HostPlayer()->position;
    FakeHost stand;
    stand.points["Hand"] = 1;
    // The hand left of the hero, its first axis (the beam's way) the screen's right.
    stand.Place(1, {ground.x - 60.0f * kRootHalf, ground.y - 60.0f * kRootHalf, 30.0f}, ground.level);
    stand.transforms[1].orientation = Matrix3{{{kRootHalf, kRootHalf, 0}, {-kRootHalf, kRootHalf, 0}, {0, 0, 1}}};
    TargaImage before = Screenshot();
    gEffectSystem->StartBeam(&stand, "ember_tongue.bem", "Hand");
    ASSERT_FALSE(gEffectSystem->GetLiveBeams().empty());
    BeamInstance* beam = gEffectSystem->GetLiveBeams().back();
    ASSERT_EQ(beam->GetOwner(), &stand);
    Frames(2);
    TargaImage during = Screenshot();
    const BeamDefinition* def = beam->GetDefinition();
    ASSERT_NE(def, nullptr);
    EffectContext& context = gEffectSystem->GetContext();
    // Pixels a unit across the beam spans: the camera's up axis through the client's conversion.
    const Vector3 up{-0.40824829f, 0.40824829f, 0.81649658f};
    Vector2 from = context.WorldToScreen(beam->start);
    Vector2 raised = context.WorldToScreen(context.Add(beam->start, up));
    float unit = std::hypot(raised.x - from.x, raised.y - from.y) * static_cast<float>(during.GetWidth() + 2) / 640.0f;
    ASSERT_GT(unit, 2.0f) << "not zoomed in";
    // The changed pixels of the column through the beam's line at a share of its way.
    Vector3 way = context.Delta(beam->start, beam->end);
    auto across = [&](float share) {
        std::array<int, 2> at = ScreenPixel(context.Add(beam->start, way * share), during);
        return OffscreenShotGame::ChangedPixels(before, during, at[0], at[1] - 40, at[0] + 1, at[1] + 40, 20);
    };
    std::vector<int> middle;
    for (int i = 0; i <= 20; ++i)
        middle.push_back(across(0.3f + 0.4f * static_cast<float>(i) / 20.0f));
    std::nth_element(middle.begin(), middle.begin() + 10, middle.end());
    auto expected = [unit](float halfWidth) { return 2.0f * halfWidth * unit; };
    EXPECT_NEAR(static_cast<float>(middle[10]), expected(def->size), expected(def->size) * 0.3f) << "along its middle";
    EXPECT_NEAR(static_cast<float>(across(0.01f)), expected(def->startSize), expected(def->startSize) * 0.25f)
        << "at its start";
    EXPECT_NEAR(static_cast<float>(across(0.99f)), expected(def->endSize), expected(def->endSize) * 0.4f + 1.0f)
        << "at its tip";
}

// A tree between the camera and the player (the camera stands off to +x, -y) fades while the
// player stands behind it, so that he is seen through it, and comes back when the player steps in
// front of it; zoomed in too, where its crown alone covers a player farther back.
TEST_F(WorldViewEndToEnd, ATreeInFrontOfThePlayerFadesAndOneBehindThePlayerDoesNot)
{
    float tile = gGameData->GetTuning().tileSize;
    WorldPos player = HostPlayer()->position;
    int32_t cx = static_cast<int32_t>(std::floor(player.x / tile));
    int32_t cy = static_cast<int32_t>(std::floor(player.y / tile));
    int32_t treeX = 0;
    int32_t treeY = 0;
    bool found = false;
    for (int32_t r = 0; r <= 30 && !found; ++r) {
        for (int32_t y = cy - r; y <= cy + r && !found; ++y) {
            for (int32_t x = cx - r; x <= cx + r && !found; ++x) {
                ResourceHandle model;
                TileObjectInstance instance;
                gWorld->GetTileDrawData(player.level, x, y, model, instance);
                if (model.IsValid() && gResourceManager->GetName(model.GetValue()).find("tree") != std::string::npos) {
                    treeX = x;
                    treeY = y;
                    found = true;
                }
            }
        }
    }
    ASSERT_TRUE(found) << "a tree near the town's start";
    auto opacity = [&] {
        ResourceHandle model;
        TileObjectInstance instance;
        gWorld->GetTileDrawData(player.level, treeX, treeY, model, instance);
        return instance.opacity;
    };
    WorldPos cell{player.level, (static_cast<float>(treeX) + 0.5f) * tile, (static_cast<float>(treeY) + 0.5f) * tile};
    // Zoomed in, the player so far behind that only the tree's crown covers it: the line of sight
    // through four fifths of the tree's height, from the back of its bounds, meets the ground there.
    ResourceHandle model;
    TileObjectInstance instance;
    gWorld->GetTileDrawData(player.level, treeX, treeY, model, instance);
    auto* tree = dynamic_cast<ModelResource*>(gResourceManager->Get(model.GetValue()));
    ASSERT_NE(tree, nullptr);
    const AnimationResource* bounds = ModelAnimationFile(*tree, 0);
    ASSERT_NE(bounds, nullptr);
    Vector3 low = bounds->GetFrameBoundsMin(0);
    Vector3 high = bounds->GetFrameBoundsMax(0);
    float crown = (high.y - low.x) * 0.5f + 0.8f * high.z * ScreenConversion::CurrentView().ratio / std::sqrt(2.0f);
    // The hero's own pixels where he stands, seen as his model is hidden.
    auto heroPixels = [&] {
        TargaImage shown = Screenshot();
        Vector2 at = Client::WorldToScreen(Body()->position, true);
        int px = static_cast<int>(at.x * static_cast<float>(shown.GetWidth() + 2) / 640.0f);
        int py = static_cast<int>(at.y * static_cast<float>(shown.GetHeight() + 2) / 480.0f) - 2;
        HostPlayer()->flags |= EntityFlag::HideModel;
        for (int i = 0; i < 4 && !(Body()->flags & EntityBase::kFlagHideModel); ++i)
            Frame();
        TargaImage hidden = Screenshot();
        HostPlayer()->flags &= ~EntityFlag::HideModel;
        for (int i = 0; i < 4 && (Body()->flags & EntityBase::kFlagHideModel); ++i)
            Frame();
        return ChangedPixels(shown, hidden, px - 40, py - 110, px + 40, py + 15);
    };
    for (auto [zoom, behind] : {std::pair{1.0f, 24.0f}, {0.6f, crown}}) {
        SCOPED_TRACE(zoom);
        for (int step = 0; step < 8 && ScreenConversion::CurrentView().zoom > zoom + 0.05f; ++step)
            ASSERT_NO_FATAL_FAILURE(WheelAt(320, 200, true));
        ASSERT_NEAR(ScreenConversion::CurrentView().zoom, zoom, 0.01f) << "the wheel zooms in";
        HostPlayer()->Warp(cell.Offset(Vector2{behind, -behind - 200.0f}));
        Frames(12);
        int open = heroPixels();
        ASSERT_GT(open, 100) << "the hero is not seen even in the open";
        HostPlayer()->Warp(cell.Offset(Vector2{-behind, behind}));
        Frames(12);
        EXPECT_LT(opacity(), 0.6f) << "behind the tree, the tree fades";
        // Through the faded tree the hero is seen: the tree was drawn a second time, whole, as a
        // thing of the world, over him.
        EXPECT_GT(heroPixels(), open / 2) << "of " << open << " pixels of the hero in the open";
        HostPlayer()->Warp(cell.Offset(Vector2{24.0f, -24.0f}));
        Frames(12);
        EXPECT_FLOAT_EQ(opacity(), 1.0f) << "in front of the tree, it is whole again";
    }
}

// Each prop the level's pieces stand about, on the town or a level beside it, is drawn once where it
// stands: a tree by the level alone, which fades it in the hero's way, a prop whose model names an
// object record by the thing of the world made for it alone, which shows it lit or put out, open or
// shut. Drawn by both, a boulder lay twice in one spot at two angles, and a torch or a door stood on,
// whole, with its thing hidden.
TEST_F(WorldViewEndToEnd, EachPropOfTheLevelsIsDrawnOnceWhereItStands)
{
    // A thing's prop's least pixels at 640 x 480, by the day's light: all of it is gone when its thing
    // is hidden, where a copy the level drew left all but a few, or a boulder at its own angle.
    struct Row {
        const char* model;
        bool thing;
        int pixels;
    };
    const Row rows[] = {
        {"/tree.mdl", false, 0}, {"/boulder.mdl", true, 1000}, {"/torch.mdl", true, 60}, {"/door.mdl", true, 1000}};
    const float tile = gGameData->GetTuning().tileSize;
    const int32_t tilesX = gGameData->GetTuning().levelTileWidth;
    const int32_t tilesY = gGameData->GetTuning().levelTileHeight;
    const int32_t town = HostPlayer()->position.level;
    auto modelAt = [](int32_t level, int32_t x, int32_t y) {
        ResourceHandle model;
        TileObjectInstance instance;
        gWorld->GetTileDrawData(level, x, y, model, instance);
        return model.IsValid() ? StringToLower(gResourceManager->GetName(model.GetValue())) : std::string();
    };
    // The things of the world made for the cell's prop.
    auto thingsOn = [&](const WorldPos& cell, const char* model) {
        std::vector<Entity*> things;
        for (int32_t number = 0; number < GameServices::kMaxEntities; ++number) {
            Entity* entity = gGame->GetEntity(number);
            if (entity && !entity->IsPlayer() && entity->position.level == cell.level &&
                StringToLower(entity->modelName).ends_with(model) && std::abs(entity->position.x - cell.x) < tile / 2 &&
                std::abs(entity->position.y - cell.y) < tile / 2)
                things.push_back(entity);
        }
        return things;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.model);
        std::optional<WorldPos> cell;
        for (int32_t direction = -1; direction < 8 && !cell; ++direction) {
            int32_t level = direction < 0 ? town : gWorld->GetNeighbourLevel(town, direction);
            if (level == -1)
                continue;
            HostPlayer()->Warp(direction < 0 ? gGame->GetStartPosition(town) : gGame->GetStartPosition(level));
            FramesUntil([level] { return Local()->GetPosition().level == level; }, 400);
            for (int32_t y = 0; y < tilesY && !cell; ++y)
                for (int32_t x = 0; x < tilesX && !cell; ++x)
                    if (modelAt(level, x, y).ends_with(row.model))
                        cell = WorldPos{level, (static_cast<float>(x) + 0.5f) * tile,
                                        (static_cast<float>(y) + 0.5f) * tile, true};
        }
        ASSERT_TRUE(cell) << "on the town or a level beside it";
        // The hero two tiles off along the screen's width, clear of the prop's picture.
        HostPlayer()->Warp(cell->Offset(Vector2{2.0f * tile, 2.0f * tile}));
        FramesUntil([&] { return Local()->GetPosition().Distance2D(*cell) < 4.0f * tile; }, 400);
        ClearTheStage();
        Frames(12);
        std::vector<Entity*> things = thingsOn(*cell, row.model);
        if (!row.thing) {
            EXPECT_TRUE(things.empty()) << "the level draws it, and a thing of the world made for it too";
            continue;
        }
        ASSERT_FALSE(things.empty()) << "it stands as a thing of the world";
        TargaImage shown = Screenshot();
        std::array<int, 2> at = PixelOf(*cell, shown);
        auto hidden = [&](bool hide) {
            for (Entity* thing : things) {
                EntityClient* mirror = gGameClient->GetEntity(thing->entityNumber);
                if (!mirror || ((mirror->flags & EntityBase::kFlagHideModel) != 0) != hide)
                    return false;
            }
            return true;
        };
        for (Entity* thing : things)
            thing->flags |= EntityFlag::HideModel;
        FramesUntil([&] { return hidden(true); }, 20);
        ASSERT_TRUE(hidden(true)) << "the client hides its thing";
        Frames(2);
        TargaImage without = Screenshot();
        for (Entity* thing : things)
            thing->flags &= ~EntityFlag::HideModel;
        FramesUntil([&] { return hidden(false); }, 20);
        // With its thing hidden, the prop is gone from its spot: the level does not draw it again. A
        // torch's thin post on the trodden earth differs from it by less than a figure on grass does.
        int gone =
            OffscreenShotGame::ChangedPixels(shown, without, at[0] - 40, at[1] - 110, at[0] + 40, at[1] + 15, 24);
        EXPECT_GT(gone, row.pixels) << "pixels of the prop gone with its thing hidden";
    }
}

// A way out of the town as a newcomer meets it: a road runs from the open ground through the
// gap in the hedge to the level's edge, and along every walled side the hedge is drawn over
// exactly the cells that stop a walker there, with the ground over the cells beside them.
TEST_F(WorldViewEndToEnd, TheTownsWayOutIsARoadThroughAGapInAHedgeDrawnWhereItBlocks)
{
    gUserVarSystem->SetStringByName("drawUI", "0");
    const GameSystemTuning& tuning = gGameData->GetTuning();
    Level* town = gWorld->GetLevel(HostPlayer()->position.level);
    ASSERT_NE(town, nullptr);
    auto passage = std::find(town->sideKinds.begin(), town->sideKinds.end(), kLevelSidePassage);
    size_t passageSide = static_cast<size_t>(passage - town->sideKinds.begin());
    ASSERT_LT(passageSide, town->sideKinds.size()) << "the town has a passage";
    const float tile = tuning.tileSize;
    const float size = static_cast<float>(tuning.levelTileWidth);
    // A place on the side by its distance in from the side's edge and along the side, in tiles.
    auto at = [&](size_t side, float in, float along) {
        const Vector2 places[4] = {{along, size - in}, {in, along}, {size - in, along}, {along, in}};
        return WorldPos{town->index, places[side].x * tile, places[side].y * tile, true};
    };
    TargaImage shown;
    auto look = [&](const WorldPos& from) {
        HostPlayer()->Warp(from);
        HostPlayer()->flags |= EntityFlag::HideModel;
        ClearTheStage();
        Frames(10);
        shown = Screenshot();
    };
    // The mean colour of 5 x 5 pixels round a place; none off the picture, or where a placed model
    // may stand in front of it (the camera stands off to +x, -y).
    auto colour = [&](const WorldPos& place) -> std::optional<std::array<int, 3>> {
        auto tx = static_cast<int32_t>(place.x / tile);
        auto ty = static_cast<int32_t>(place.y / tile);
        for (int32_t y = ty - 2; y <= ty + 1; ++y)
            for (int32_t x = tx - 1; x <= tx + 2; ++x) {
                ResourceHandle model;
                TileObjectInstance instance;
                gWorld->GetTileDrawData(town->index, x, y, model, instance);
                if (model.IsValid())
                    return std::nullopt;
            }
        std::array<int, 2> pixel = PixelOf(place, shown);
        if (pixel[0] < 2 || pixel[1] < 2 || pixel[0] >= shown.GetWidth() - 2 || pixel[1] >= shown.GetHeight() - 2)
            return std::nullopt;
        std::array<int, 3> mean{};
        for (int y = pixel[1] - 2; y <= pixel[1] + 2; ++y)
            for (int x = pixel[0] - 2; x <= pixel[0] + 2; ++x)
                for (size_t c = 0; c < 3; ++c)
                    mean[c] += PixelAt(shown, x, y)[c];
        return std::array<int, 3>{mean[0] / 25, mean[1] / 25, mean[2] / 25};
    };
    const float opening = static_cast<float>(town->sideOpenings[passageSide] * tuning.blockTileWidth);
    look(at(passageSide, 3.5f, opening + 1.5f));
    // The road's two tiles from the edge through the block, but for its last tile, where the
    // meadow fades over it: brown earth.
    int road = 0;
    for (float in = 0.125f; in < static_cast<float>(tuning.blockTileWidth - 1); in += 0.25f)
        for (float along : {opening + 3.5f, opening + 4.5f})
            if (auto mean = colour(at(passageSide, in, along))) {
                ++road;
                EXPECT_GT((*mean)[0], (*mean)[1]) << "no road " << in << " tiles in, " << along << " along";
            }
    EXPECT_GT(road, 40) << "the road is in the picture";

    // Each walled side, seen from a walled block of it: the hedge over the cells that block, far
    // darker than the ground over the free cells beside them. The cells that block are found
    // from the edge inwards a unit at a time; the two places lie a few units either side of
    // where they end.
    constexpr float kApart = 8.0f;
    auto light = [](const std::array<int, 3>& c) { return c[0] + c[1] + c[2]; };
    int sidesSeen = 0;
    for (size_t side = 0; side < town->sideKinds.size(); ++side) {
        if (town->sideKinds[side] == kLevelSideOpen)
            continue;
        SCOPED_TRACE("side " + std::to_string(side));
        int32_t block = town->sideOpenings[side] == 1 ? 2 : 1;
        float middle = static_cast<float>(block * tuning.blockTileWidth) + 4.0f;
        look(at(side, 3.5f, middle));
        int hedge = 0;
        for (float along = middle - 3.5f; along < middle + 3.6f; along += 1.0f) {
            float blocked = 0.0f;
            while (blocked < 2.0f * tile && gWorld->IsCellBlocked(at(side, blocked / tile, along)))
                blocked += 1.0f;
            ASSERT_GT(blocked, 0.0f) << "the edge blocks at " << along;
            auto outer = colour(at(side, (blocked - kApart) / tile, along));
            auto inner = colour(at(side, (blocked + kApart) / tile, along));
            if (!outer || !inner)
                continue;
            ++hedge;
            EXPECT_GT(light(*inner), light(*outer) * 3 / 2)
                << "the cells that block end " << blocked << " units in, " << along << " along";
        }
        sidesSeen += hedge > 2;
    }
    EXPECT_GE(sidesSeen, 2) << "the hedge is in the pictures";
}

// A use hint's icon rises at its place beside the player, as wide as the tuning says, over
// whatever lies there, and fades away again; the other place stays as it was.
TEST_F(WorldViewEndToEnd, AUseHintsIconRisesAtItsPlaceBesideThePlayerAndFadesAway)
{
    ClearTheStage();
    Frames(2);
    const GameSystemTuning& tuning = gGameData->GetTuning();
    ASSERT_GE(tuning.useHintOffsets.size(), 2u);
    TargaImage bare = Screenshot();
    Vector2 origin = Client::GetTargetScreenInfo(Body()->position);
    // The inside of the square at each place, two pixels in from its edges (the picture starts
    // two rows down), where the white icon has lightened every colour of the picture beneath.
    const int side = static_cast<int>(tuning.useHintSize);
    const int inside = (side - 4) * (side - 4);
    auto lightened = [&](const TargaImage& image, const FloatPair& offset) {
        int x0 = static_cast<int>(origin.x + offset.x) + 2;
        int y0 = static_cast<int>(origin.y + offset.y);
        int count = 0;
        for (int y = y0; y < y0 + side - 4; ++y)
            for (int x = x0; x < x0 + side - 4; ++x) {
                std::array<int, 3> was = PixelAt(bare, x, y);
                std::array<int, 3> now = PixelAt(image, x, y);
                count += now[0] > was[0] + 40 && now[1] > was[1] + 40 && now[2] > was[2] + 40 ? 1 : 0;
            }
        return count;
    };
    int marker = 0;
    Local()->QueueUseHint(&marker, gRenderer->GetStandardHandle(Renderer::kHandleWhite).GetValue());
    Frames(2);
    TargaImage risen = Screenshot();
    EXPECT_GT(lightened(risen, tuning.useHintOffsets[0]), inside * 3 / 4) << "the icon at the first place";
    EXPECT_LT(lightened(risen, tuning.useHintOffsets[1]), inside / 10) << "nothing at the second place";
    Frames(30);
    TargaImage gone = Screenshot();
    EXPECT_LT(lightened(gone, tuning.useHintOffsets[0]), inside / 10) << "faded away";
}

// A torch the host lights 20 units into the next level, seen from the player's level: its flame
// is drawn at the torch, in the frame of the camera's level as its model is, not a level away;
// and the steps the effects take across that edge are the world's.
TEST_F(WorldViewEndToEnd, AnEffectOnAnEntityAcrossALevelEdgeIsDrawnOnIt)
{
    WorldPos near = Body()->position;
    near.y = 3980.0f;
    Local()->Teleport(near);
    WorldPos across{near.level, near.x + 64.0f, 4116.0f};
    across.Normalize();
    ASSERT_NE(across.level, near.level) << "no level north of the player's";
    Entity* torch = gGameServices->SpawnModelEntity("props/torch.mdl", across, 100.0f);
    ASSERT_NE(torch, nullptr);
    int32_t number = torch->entityNumber;
    Frames(10);
    EntityClient* mirror = gGameClient->GetEntity(number);
    ASSERT_NE(mirror, nullptr);
    EffectInstance* flame = nullptr;
    for (EffectInstance* effect : gEffectSystem->GetLiveEffects())
        if (effect->GetOwner() == &mirror->GetEffectHost())
            flame = effect;
    ASSERT_NE(flame, nullptr);
    ASSERT_GT(flame->particles.size(), 5u);
    WorldView& view = gRenderer->GetWorldView();
    ASSERT_EQ(view.GetCamera().lookAt.level, near.level);
    Vector3 drawn = Renderer::ToCameraLevel(view, WorldPos3{across.level, across.x, across.y, 0.0f});
    int onTheTorch = 0;
    for (const RenderSurface* surface : view.GetQueue().GetFrameSurfaces())
        if (const auto* particle = dynamic_cast<const ParticleRenderSurface*>(surface))
            onTheTorch += std::abs(particle->center.x - drawn.x) < 4.0f && std::abs(particle->center.y - drawn.y) < 4.0f;
    EXPECT_GT(onTheTorch, 5) << "the flame is drawn away from its torch";

    EffectContext& context = gEffectSystem->GetContext();
    EffectPos edge{near.level, {near.x, 4086.0f, 0.0f}};
    EffectPos past = context.Add(edge, {0.0f, 30.0f, 0.0f});
    EXPECT_EQ(past.level, across.level);
    EXPECT_FLOAT_EQ(past.point.y, 20.0f);
    EffectPos beyond{across.level, {near.x, 20.0f, 0.0f}};
    EXPECT_FLOAT_EQ(context.Delta(edge, beyond).y, 30.0f);
    EXPECT_FLOAT_EQ(context.Delta(beyond, edge).y, -30.0f);
    // A place of the model views, in no level, crosses no edge.
    EffectPos shown = context.Add({-1, {2.0f, 2.0f, 0.0f}}, {-3.0f, 0.0f, 0.0f});
    EXPECT_EQ(shown.level, -1);
    EXPECT_FLOAT_EQ(shown.point.x, -1.0f);
    // The client's own projection: the player's place where the player stands on the screen,
    // a raised point higher on it.
    Vector2 player = Client::WorldToScreen(Body()->position, true);
    Vector2 ground = context.WorldToScreen({near.level, {near.x, near.y, 0.0f}});
    Vector2 raised = context.WorldToScreen({near.level, {near.x, near.y, 40.0f}});
    EXPECT_NEAR(ground.x, player.x, 0.5f);
    EXPECT_NEAR(ground.y, player.y, 0.5f);
    EXPECT_NEAR(raised.x, ground.x, 0.01f);
    EXPECT_LT(raised.y, ground.y - 10.0f);
}

namespace {

// The same game with an emberwright for a hero.
class WorldViewEmberwright : public WorldViewEndToEnd {
protected:
    WorldViewEmberwright() { heroClass = "ClassEmberwright"; }
};

} // namespace

// The emberwright calls her cinder bolt at a goblin (the use typed on the console, as the host
// takes it from any client): while the fire is called, a tongue of flame burns along the casting
// hand and the ember brand in her other hand trails sparks from its haft to its flame (the trail
// sampled on the brand she holds); both go with the cast.
TEST_F(WorldViewEmberwright, WhileTheCinderBoltIsCalledAFlameBurnsInOneHandAndTheBrandTrailsInTheOther)
{
    gUserVarSystem->SetStringByName("drawUI", "0");
    ClearTheStage();
    // On open grass, clear of the stones round the start.
    Local()->Teleport(OpenGrass());
    Frames(6);
    // Stunned where it stands, so that it stays clear of the hands to be seen.
    Actor* goblin = AddGoblin(Vector2{160.0f, 0.0f});
    ASSERT_NE(goblin, nullptr);
    goblin->AddStatusEffectByName("StatusEffectStunningBlow", nullptr, 20);
    ASSERT_NE(MirrorOf(*goblin), nullptr);
    TargaImage before = Screenshot();
    TypeOnConsole(StringFormat("serverCommand useSkill 0 1 %d %d %f %f", goblin->entityNumber, goblin->position.level,
                               static_cast<double>(goblin->position.x), static_cast<double>(goblin->position.y)));
    auto flame = [] {
        for (BeamInstance* beam : gEffectSystem->GetLiveBeams())
            if (beam->GetOwner() == &Body()->GetEffectHost() && beam->active)
                return beam;
        return static_cast<BeamInstance*>(nullptr);
    };
    auto brandTrail = [](const SwipeInstance& trail) { return trail.modelKey != -1 && trail.samples.size() >= 3; };
    FramesUntil([&] { return flame() && TrailOf(*Body(), brandTrail); }, 80);
    BeamInstance* beam = flame();
    ASSERT_NE(beam, nullptr) << "no flame while the bolt is called";
    EXPECT_EQ(beam->definitionName, "ember_tongue.bem");
    SwipeInstance* trail = TrailOf(*Body(), brandTrail);
    ASSERT_NE(trail, nullptr) << "no trail on the brand";
    EXPECT_EQ(trail->definitionName, "firebrand_swipe.swp");
    EXPECT_NE(trail->tagIndex1, -1);
    EXPECT_NE(trail->tagIndex2, -1);
    TargaImage during = Screenshot();
    // The flame's far half: the hands' glow burns at its near end.
    EXPECT_GT(BrightenedAlong(before, during, beam->start, beam->end, 0.5f), 8) << "the flame is not seen";
    EXPECT_GT(BrightenedBehind(before, during, *trail), 12) << "the brand's trail is not seen";
    FramesUntil([&] { return flame() == nullptr; }, 60);
    EXPECT_EQ(flame(), nullptr) << "the flame outlasts the cast";
}

namespace {

// The shipped game with the player's line of sight shown, as the shipped rules have it.
class WorldViewInSight : public WorldViewEndToEnd {
protected:
    void SetUp() override
    {
        WorldViewEndToEnd::SetUp();
        gUserVarSystem->SetStringByName("drawUI", "0");
        gUserVarSystem->SetStringByName("zoom", "3");
    }

    // The mean brightness of the pixels round a place of the picture.
    static float LightAround(const TargaImage& shown, const WorldPos& at)
    {
        std::array<int, 2> pixel = PixelOf(at, shown);
        int sum = 0;
        int count = 0;
        for (int y = pixel[1] - 6; y <= pixel[1] + 6; ++y)
            for (int x = pixel[0] - 6; x <= pixel[0] + 6; ++x, ++count) {
                std::array<int, 3> p = PixelAt(shown, x, y);
                sum += (p[0] + p[1] + p[2]) / 3;
            }
        return static_cast<float>(sum) / static_cast<float>(count);
    }
};

} // namespace

// Out of the player's sight, ground the world map calls explored (the whole town is, from the
// start) is drawn at half light: darker than ground in sight, and not as dark as the unknown.
TEST_F(WorldViewInSight, ExploredGroundOutOfSightIsDrawnAtHalfLight)
{
    ASSERT_TRUE(gGameData->GetTuning().showLineOfSight);
    Frames(3);
    TargaImage shown = Screenshot();
    // The mean brightness of the pixels round a place so far from the player.
    auto light = [&](const Vector2& step) { return LightAround(shown, Body()->position.Offset(step)); };
    float inSight = light({0.0f, -150.0f});
    // Twenty tiles south: past the player's sight, inside the town.
    float outOfSight = light({0.0f, -1300.0f});
    ASSERT_GT(inSight, 30.0f);
    EXPECT_GT(outOfSight, 10.0f) << "explored ground out of sight is drawn as dark as the unknown";
    EXPECT_LT(outOfSight, inSight * 0.75f) << "ground out of sight is not darkened";
}

// A lifestone is a standing stone that hides what lies behind it: open ground south of the player
// is drawn lit, and at half light, as ground out of sight, once the player's lifestone stands two
// cells and a half from the player between them.
TEST_F(WorldViewInSight, ALifestoneHidesTheGroundBehindIt)
{
    Entity* stone = nullptr;
    for (int32_t number = 0; number < GameServices::kMaxEntities && !stone; ++number) {
        Entity* entity = gGame->GetEntity(number);
        if (entity && entity->GetEntry() && entity->GetEntry()->GetName() == "ObjectLifestone" &&
            entity->covenantIndex == HostPlayer()->covenantIndex)
            stone = entity;
    }
    ASSERT_NE(stone, nullptr) << "the player's covenant has a lifestone";
    const ClientSight& sight = gGameClient->GetSight();
    WorldPos feet = Body()->position;
    WorldPos ground = feet.Offset(Vector2{0.0f, -300.0f});
    ASSERT_TRUE(sight.IsVisibleToPlayer(ground)) << "the ground south of the start lies open";
    float open = LightAround(Screenshot(), ground);
    ASSERT_GT(open, 30.0f) << lastShot.string();

    // The player steps on the spot, so that its sight is traced again round the stone.
    stone->SetPosition(feet.Offset(Vector2{0.0f, -80.0f}));
    HostPlayer()->Warp(feet.Offset(Vector2{0.0f, 4.0f}));
    auto settled = [&] {
        const EntityClient* shown = gGameClient->GetEntity(stone->entityNumber);
        return shown && shown->position.Distance2D(stone->position) < 1.0f &&
               Body()->position.Distance2D(HostPlayer()->position) < 1.0f && sight.GetCurrentCentre().y != feet.y;
    };
    FramesUntil(settled, 100);
    ASSERT_TRUE(settled());
    Frames(4);
    float hidden = LightAround(Screenshot(), ground);
    EXPECT_LT(hidden, open * 0.75f) << "the ground behind the stone is not darkened (" << lastShot.string() << ")";
}
