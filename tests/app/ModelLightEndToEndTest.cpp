// ModelLightEndToEndTest -- the models of the shipped world drawn offscreen and read back: "Finer lighting" ticked on the Display page lights the town's models at night from six sides, each by its entity's light (a held thing by its wielder's), and leaves the ground as it was; a body's first frame in a new animation lies between the pose it left and the pose it takes.
#include "app/OffscreenShots.h"
#include "client/ClientSight.h"
#include "render/ModelEntity.h"
#include "render/Renderer.h"
#include "render/WorldView.h"
#include "server/Game.h"
#include "world/EntityBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

class ModelLight : public JoinedShotGame {
protected:
    void SetUp() override
    {
        JoinedShotGame::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ClearTheStage();
        Frames(6);
        // No frame-rate cap: its sleep would move the test's clock, and every animation with it,
        // while a picture is taken.
        gUserVarSystem->SetStringByName("maxFpsUnsynced", "0");
    }
    // The Display page of the options opened from the game menu and closed again, its "Finer
    // lighting" box clicked on the way when asked.
    void PassThroughTheDisplayPage(bool tick)
    {
        Tap(SDL_SCANCODE_ESCAPE);
        ASSERT_TRUE(Shown("GameMenu"));
        ClickOn(*gUISystem->FindWidgetByPath("GameMenu::Options"));
        ClickOn(*gUISystem->FindWidgetByPath("Options::Video"));
        UIWidget* box = gUISystem->FindWidgetByPath("OptionsVideo::BetterLighting");
        ASSERT_NE(box, nullptr);
        if (tick)
            ClickOn(*box);
        for (int i = 0; i < 3; ++i)
            Tap(SDL_SCANCODE_ESCAPE);
        ASSERT_FALSE(Shown("GameMenu"));
    }

    // Of the model surfaces the last frame queued for a client entity's own model or for a model
    // it wears or holds, how many carry that entity to light them; and how many there were.
    static std::array<int, 2> SurfacesCarryingTheirEntity()
    {
        std::map<const ModelResource*, std::set<const EntityBase*>> drawnBy;
        for (int32_t number = 0; number < GameClient::kMaxEntities; ++number) {
            EntityClient* entity = gGameClient->GetEntity(number);
            if (!entity)
                continue;
            drawnBy[entity->GetLoadedModel()].insert(entity);
            for (int32_t location = 0; location < EntityClient::kEquipmentLocations; ++location)
                if (const ModelResource* worn = EntityClient::GetModelResource(entity->GetEquipment(location)->model))
                    drawnBy[worn].insert(entity);
        }
        std::vector<const RenderSurface*> queued;
        gRenderer->GetWorldView().GetModelPool().CollectUsed(queued);
        std::array<int, 2> counts{};
        for (const RenderSurface* queuedSurface : queued) {
            const auto* surface = static_cast<const ModelRenderSurface*>(queuedSurface);
            auto found = drawnBy.find(surface->model.Get());
            if (found == drawnBy.end())
                continue;
            ++counts[1];
            counts[0] += surface->entity && found->second.count(&surface->entity->GetEntityBase()) ? 1 : 0;
        }
        return counts;
    }

    // The world's view clear of the bars above and below and of the mini-map.
    static bool InTheView(int x, int y) { return y >= 40 && y < 380 && !(x > 500 && y < 200); }

    static bool Moved(const TargaImage& a, const TargaImage& b, int x, int y, int tolerance)
    {
        return ChangedPixels(a, b, x, y, x + 1, y + 1, tolerance) > 0;
    }

    // The direction the body's pixels lie along, in degrees from the screen's horizontal,
    // anticlockwise, 0 to 180: the main axis of the pixels round its feet that differ from the bare
    // picture. A standing body is near 90, one lying along the screen's diagonals far from it.
    static double BodyAxis(const TargaImage& bare, const TargaImage& body, const std::array<int, 2>& feet)
    {
        double n = 0.0, sx = 0.0, sy = 0.0, sxx = 0.0, syy = 0.0, sxy = 0.0;
        for (int y = feet[1] - 120; y < feet[1] + 20; ++y)
            for (int x = feet[0] - 70; x < feet[0] + 70; ++x) {
                if (!Moved(bare, body, x, y, 30))
                    continue;
                // Upwards positive, so the angle turns anticlockwise as the eye sees it.
                double up = -y;
                n += 1.0;
                sx += x;
                sy += up;
                sxx += x * x;
                syy += up * up;
                sxy += x * up;
            }
        if (n < 50.0)
            return -1.0;
        double cxx = sxx / n - (sx / n) * (sx / n);
        double cyy = syy / n - (sy / n) * (sy / n);
        double cxy = sxy / n - (sx / n) * (sy / n);
        double degrees = 0.5 * std::atan2(2.0 * cxy, cxx - cyy) * 180.0 / 3.14159265358979;
        return degrees < 0.0 ? degrees + 180.0 : degrees;
    }
};

} // namespace

// The town at midnight, where the lights standing by the player (its own among them) fall on the
// models beside them from one side (at noon the sun fills every side alike): ticking "Finer
// lighting" on the Display page changes the pixels of those models, each lit by its own entity's
// six-sided light (a held knife by its wielder's), and not one of the ground's, which no model
// covers. The noise is the change between two pictures of the same setting.
TEST_F(ModelLight, FinerLightingTickedAtNightChangesTheTownsModelsAndNotItsGround)
{
    ASSERT_EQ(gUserVarSystem->GetStringByName("r_betterLighting"), "0");
    gGame->SetTimeOfDay(0.5);
    Frames(30 * 20);
    // The game stands paused for a moment after the options close: every picture shows it so.
    ASSERT_NO_FATAL_FAILURE(PassThroughTheDisplayPage(false));
    TargaImage plain = Screenshot();
    TargaImage again = Screenshot();
    gUserVarSystem->SetStringByName("drawModel", "0");
    TargaImage ground = Screenshot();
    gUserVarSystem->SetStringByName("drawModel", "1");
    std::array<int, 2> carried = SurfacesCarryingTheirEntity();
    EXPECT_GT(carried[1], 10);
    EXPECT_EQ(carried[0], carried[1]) << carried[0] << " of " << carried[1]
                                      << " surfaces of the entities' models carry their entity";

    ASSERT_NO_FATAL_FAILURE(PassThroughTheDisplayPage(true));
    ASSERT_EQ(gUserVarSystem->GetStringByName("r_betterLighting"), "1");
    TargaImage finer = Screenshot();

    constexpr int kTolerance = 6;
    std::map<std::string, int> count;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            if (!InTheView(x, y))
                continue;
            std::string part = Moved(plain, ground, x, y, 24) ? "model" : "ground";
            ++count[part];
            count[part + " noise"] += Moved(plain, again, x, y, kTolerance) ? 1 : 0;
            count[part + " changed"] += Moved(plain, finer, x, y, kTolerance) ? 1 : 0;
        }
    ASSERT_GT(count["model"], 2000) << "the town's models cover the view";
    EXPECT_GT(count["model changed"], std::max(600, 20 * count["model noise"]))
        << count["model changed"] << " of " << count["model"] << " model pixels changed, noise "
        << count["model noise"];
    EXPECT_LE(count["ground changed"], count["ground noise"])
        << count["ground changed"] << " of " << count["ground"] << " ground pixels changed, noise "
        << count["ground noise"];
}

// A goblin held dead on the ground by the host, then stood up: the first frame drawn in the new
// animation, half way to its first key frame, blends from the pose it left, so the line the body
// lies along has turned part of the way from the fallen one's to the standing one's.
TEST_F(ModelLight, ABodysFirstFrameInANewAnimationLiesBetweenTheTwoPoses)
{
    gUserVarSystem->SetStringByName("r_shadows", "0");
    gUserVarSystem->SetStringByName("ui_inGameHealthBars", "0");
    gGameClient->GetSight().SetFogOff(true);
    TargaImage bare = Screenshot();
    Actor* goblin = AddGoblin(Vector2{-110.0f, -110.0f});
    ASSERT_NE(goblin, nullptr);
    goblin->SetMoveTarget(goblin->position);
    WorldPos placed = goblin->position;
    EntityClient* shown = MirrorOf(*goblin);
    ASSERT_NE(shown, nullptr);

    // Lying still once its one frame has had its second.
    ASSERT_TRUE(goblin->PlayAnimation("dead", 100, AnimationMode::Hold, true));
    int32_t dead = goblin->anim;
    FramesUntil([&] { return shown->anim == dead; });
    Frames(30);
    TargaImage fallen = Screenshot();

    // Frames of half a key frame each: the first drawn in the new animation is half way into it.
    ASSERT_TRUE(goblin->PlayAnimation("idle", 101, AnimationMode::Loop, true));
    int32_t idle = goblin->anim;
    for (int i = 0; i < 8 && shown->anim != idle; ++i) {
        now += 25;
        app.RunFrame();
    }
    ASSERT_EQ(shown->anim, idle);
    ASSERT_LT(shown->frame, 1.0f) << "the first key frame of the new animation";
    TargaImage first = Screenshot();
    Frames(10);
    TargaImage standing = Screenshot();
    ASSERT_LT(shown->position.Distance2D(placed), 1.0f) << "the goblin stood where it was put";

    Vector2 at = Client::WorldToScreen(shown->position, true);
    std::array<int, 2> feet{static_cast<int>(at.x), static_cast<int>(at.y)};
    double fallenAxis = BodyAxis(bare, fallen, feet);
    double firstAxis = BodyAxis(bare, first, feet);
    double standingAxis = BodyAxis(bare, standing, feet);
    std::string axes = "axes: fallen " + std::to_string(fallenAxis) + ", first " + std::to_string(firstAxis) +
                       ", standing " + std::to_string(standingAxis);
    ASSERT_GE(fallenAxis, 0.0) << axes;
    ASSERT_GE(standingAxis, 0.0) << axes;
    ASSERT_GT(std::fabs(fallenAxis - standingAxis), 30.0) << "the fallen body lies across the standing one; " << axes;
    // A fifth of the turn from each end at least.
    double turned = (firstAxis - fallenAxis) / (standingAxis - fallenAxis);
    EXPECT_GT(turned, 0.2) << axes;
    EXPECT_LT(turned, 0.8) << axes;
}
