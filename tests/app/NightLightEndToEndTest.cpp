// NightLightEndToEndTest -- the shipped world's night seen through the real window: the ground beside the town at midnight keeps two thirds of its noon light, and at midnight in rain the road, the meadow, the hedge and the ground out of sight stay apart.
#include "OffscreenShots.h"
#include "ShippedRain.h"

#include "client/ClientSight.h"
#include "render/LightingSystem.h"
#include "world/Level.h"
#include "world/LevelQueries.h"
#include "world/World.h"

#include <cmath>
#include <map>

namespace {

class NightLight : public OffscreenShotGame {
protected:
    // The mean of red, green and blue over the world's view, clear of the bars above and below.
    static double MeanBrightness(const TargaImage& image)
    {
        double sum = 0.0;
        int count = 0;
        for (int y = 40; y < 380; y += 2)
            for (int x = 0; x < 640; x += 2) {
                std::array<int, 3> p = PixelAt(image, x, y);
                sum += (p[0] + p[1] + p[2]) / 3.0;
                ++count;
            }
        return sum / count;
    }

    // Frames of game time until the client's light has come round to the hour the host keeps.
    void WaitForTheLight() { Frames(30 * 20); }

    // The host's player on the level beside the town, the client following it there.
    void GoBesideTheTown()
    {
        Player* host = HostPlayer();
        int32_t beside = -1;
        for (int32_t direction = 0; direction < 8 && beside == -1; ++direction)
            beside = gWorld->GetNeighbourLevel(host->position.level, direction);
        ASSERT_NE(beside, -1) << "a level beside the town";
        host->Warp(gGame->GetStartPosition(beside));
        for (int i = 0; i < 400 && Local()->GetPosition().level != beside; ++i)
            Frame();
        ASSERT_EQ(Local()->GetPosition().level, beside);
    }

    // The frame's point lights standing at the place, within a hundredth of a unit.
    static int LightsAt(int32_t level, float x, float y)
    {
        int count = 0;
        for (int32_t i = 0; i < gLightingSystem->GetLightCount(); ++i) {
            const LightingSystem::Light& light = gLightingSystem->GetLight(i);
            count += light.type == LightingSystem::kPointLight && light.level == level &&
                     std::fabs(light.x - x) < 0.01f && std::fabs(light.y - y) < 0.01f;
        }
        return count;
    }

    // What the ground shows at a point of the screen: its tile's kind ("road", "meadow", "hedge"
    // or empty for anything else) and whether the hero sees it, or has seen it and does not now.
    struct Ground {
        std::string kind;
        bool seen = false;
        bool remembered = false;
    };

    static Ground GroundAt(int x, int y)
    {
        Ground ground;
        WorldPos at = Client::ScreenToWorld(x, y, false);
        Level* level = gWorld->GetLevel(at.level);
        if (!level)
            return ground;
        float tile = gGameData->GetTuning().tileSize;
        int32_t tileX = static_cast<int32_t>(std::floor(at.x / tile));
        int32_t tileY = static_cast<int32_t>(std::floor(at.y / tile));
        ResourceHandle texture = LevelQueries::GetTileTexture(*level, tileX, tileY);
        std::string name = texture.IsValid() ? gResourceManager->GetName(texture.GetValue()) : std::string();
        name = name.substr(name.find_last_of('/') + 1);
        // A level's edge tile is hedge only over its walled part: the outer three quarters on its
        // high sides, the outer quarter on its low ones; the hedge's pieces hold meadow elsewhere.
        float inX = at.x / tile - static_cast<float>(tileX);
        float inY = at.y / tile - static_cast<float>(tileY);
        if (name.rfind("wall_hedge_01_", 0) == 0) {
            bool hedge = (name.find("up") != std::string::npos && inY > 0.3f) ||
                         (name.find("down") != std::string::npos && inY < 0.2f) ||
                         (name.find("left") != std::string::npos && inX < 0.2f) ||
                         (name.find("right") != std::string::npos && inX > 0.3f);
            ground.kind = hedge ? "hedge" : "meadow";
        } else if (name.rfind("wall_hedge_01", 0) == 0) {
            ground.kind = "hedge";
        } else if (name.rfind("floor_grass", 0) == 0) {
            ground.kind = "meadow";
        } else if (name.rfind("floor_earth_01", 0) == 0) {
            ground.kind = "road";
        }
        ground.seen = gGameClient->GetSight().GetSightFade(at, false) >= 1.0f;
        ground.remembered = !ground.seen && gWorldMap->GetExploredSmoothed(at.level, tileX, tileY) >= 0.75f;
        return ground;
    }

    // The median brightness (the mean of red, green and blue) of the world's view by what the
    // ground shows there: "road", "meadow" and "hedge" in sight, "meadow out of sight" where seen
    // before. The median passes over the trees, stones and rain drawn over the ground.
    static std::map<std::string, double> GroundBrightness(const TargaImage& image)
    {
        std::map<std::string, std::vector<double>> samples;
        for (int y = 40; y < 380; y += 3)
            for (int x = 0; x < 640; x += 3) {
                if (x > 500 && y < 200)
                    continue;  // the mini-map and its buttons
                Ground ground = GroundAt(x, y);
                if (ground.kind.empty() || (!ground.seen && !ground.remembered))
                    continue;
                std::array<int, 3> p = PixelAt(image, x, y);
                samples[ground.seen ? ground.kind : ground.kind + " out of sight"].push_back((p[0] + p[1] + p[2]) / 3.0);
            }
        std::map<std::string, double> medians;
        for (auto& [kind, values] : samples) {
            if (values.size() < 40)
                continue;
            std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
            medians[kind] = values[values.size() / 2];
        }
        return medians;
    }

    // The mean of each of red, green and blue over the box.
    static std::array<double, 3> MeanColour(const TargaImage& image, int x0, int y0, int x1, int y1)
    {
        std::array<double, 3> sum{};
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                std::array<int, 3> p = PixelAt(image, x, y);
                for (int c = 0; c < 3; ++c)
                    sum[static_cast<size_t>(c)] += p[static_cast<size_t>(c)];
                ++count;
            }
        for (double& channel : sum)
            channel /= count;
        return sum;
    }
};

} // namespace

// The moon lights the level beside the town at two thirds of the sun's light: a darker night left
// a new player unable to tell the ground from its creatures, and at half the day's light (ground
// out of sight at half of that again) a new player lost the town walking back.
TEST_F(NightLight, TheLevelBesideTheTownAtMidnightKeepsTwoThirdsOfItsNoonLight)
{
    StartShippedGame();
    StartBoth();
    ASSERT_NO_FATAL_FAILURE(GoBesideTheTown());

    gGame->SetTimeOfDay(12.0);
    WaitForTheLight();
    double noon = MeanBrightness(Screenshot());
    const std::string noonShot = lastShot.string();
    gGame->SetTimeOfDay(0.5);
    WaitForTheLight();
    double midnight = MeanBrightness(Screenshot());
    ASSERT_GT(noon, 20.0) << "the noon picture shows the ground: " << noonShot;
    EXPECT_LT(midnight, noon) << "the night is darker than the day";
    EXPECT_GT(midnight, 0.65 * noon) << "midnight " << midnight << " against noon " << noon << " (" << lastShot.string()
                                    << ", " << noonShot << ")";
}

// In the dark beside the town every lit thing shines once: each lit entity's light stands once in
// the frame's lights, the player's own too; and the ground in the player's light is lit by the
// night's light plus the player's light taken once, read as the picture against the same picture
// with lighting off.
TEST_F(NightLight, EveryLightShinesOnceAndThePlayersLightAddsItsColourOnce)
{
    StartShippedGame("r_bloom 0\nr_shadows 0\n");
    StartBoth();
    ASSERT_NO_FATAL_FAILURE(GoBesideTheTown());
    ClearTheStage();
    // A dim light of the player's that reaches far: the ground round the player lies wholly in its
    // full strength, and its colour added twice would not be clipped at white.
    Player* host = HostPlayer();
    host->lightColor = Color{0.2f, 0.2f, 0.2f};
    host->lightFalloff = 400.0f;
    gGame->SetTimeOfDay(0.5);
    WaitForTheLight();
    ASSERT_FLOAT_EQ(Local()->lightColor.r, 0.2f) << "the client shows the player's light";
    ASSERT_FLOAT_EQ(Local()->lightFalloff, 400.0f);

    Frame();
    for (int32_t number = 0; number < GameClient::kMaxEntities; ++number) {
        const EntityClient* entity = gGameClient->GetEntity(number);
        if (!entity || entity->isPlayerBody || entity->IsHidden() || !(entity->lightFalloff > 0.0f) ||
            (entity->lightColor.r == 0.0f && entity->lightColor.g == 0.0f && entity->lightColor.b == 0.0f))
            continue;
        int shining = LightsAt(entity->position.level, entity->position.x + entity->lightOffset[0],
                               entity->position.y + entity->lightOffset[1]);
        EXPECT_LE(shining, 1) << "entity " << number << " shines " << shining << " times";
    }
    const WorldPos& feet = Local()->GetPosition();
    EXPECT_EQ(LightsAt(feet.level, feet.x + Local()->lightOffset[0], feet.y + Local()->lightOffset[1]), 1)
        << "the player's own light";

    // The night's light, the one global light of the frame.
    Color night;
    for (int32_t i = 0; i < gLightingSystem->GetLightCount(); ++i)
        if (gLightingSystem->GetLight(i).type == LightingSystem::kGlobalLight)
            night = gLightingSystem->GetLight(i).color;
    ASSERT_GT(night.r + night.g + night.b, 0.0f) << "the night has a light";

    Vector2 at = Client::WorldToScreen(feet, true);
    int x0 = static_cast<int>(at.x) + 50;
    int y0 = static_cast<int>(at.y) - 10;
    TargaImage lighted = Screenshot();
    const std::string lightedShot = lastShot.string();
    gUserVarSystem->SetStringByName("r_fullbright", "1");
    TargaImage unlit = Screenshot();
    gUserVarSystem->SetStringByName("r_fullbright", "0");
    std::array<double, 3> seen = MeanColour(lighted, x0, y0, x0 + 40, y0 + 30);
    std::array<double, 3> plain = MeanColour(unlit, x0, y0, x0 + 40, y0 + 30);
    // The sum of the two lights, scaled down when its brightest channel passes white.
    std::array<float, 3> sum = {night.r + 0.2f, night.g + 0.2f, night.b + 0.2f};
    float brightest = std::max({sum[0], sum[1], sum[2]});
    for (size_t c = 0; c < 3; ++c) {
        ASSERT_GT(plain[c], 20.0) << "the ground shows, channel " << c << " (" << lastShot.string() << ")";
        float expected = brightest >= 1.0f ? sum[c] / brightest : sum[c];
        EXPECT_NEAR(seen[c] / plain[c], expected, 0.06)
            << "channel " << c << ": the lit ground at " << seen[c] << " of " << plain[c] << " (" << lightedShot << ", "
            << lastShot.string() << ")";
    }
}

// The road out of the town at midnight in the heaviest rain, seen from just beyond the gap in the
// town's hedge: the road reads against the meadow, the hedge against the meadow, and the town's
// meadow behind the hedge, seen on the way out and now out of sight, stays lighter than the hedge,
// so that dimmed ground is not taken for a wall. A newcomer lost the road in such a night three
// times, and never found the gap in the hedge.
TEST_F(NightLight, AtMidnightInRainTheRoadTheMeadowTheHedgeAndTheGroundOutOfSightStayApart)
{
    StartShippedGame();
    StartBoth();
    Player* host = HostPlayer();
    // The town's road runs out through the gap in the middle of its upper edge (tiles 27 and 28,
    // the gap from 24 to 31): the hero is set down at three places on the town's side of the
    // hedge by the gap, so that the ground there is explored, then just outside the town beside
    // the road, the hedge to one side.
    const float tile = gGameData->GetTuning().tileSize;
    auto walkTo = [&](float tileX, float tileY) {
        WorldPos at{0, tileX * tile, tileY * tile, true};
        at.Normalize();
        host->Warp(at);
        FramesUntil([&] { return Local()->GetPosition().Distance2D(host->position) < 1.0f; }, 60);
        Frames(10);
        return at;
    };
    for (float x : {20.0f, 28.0f, 36.0f})
        walkTo(x, 60.0f);
    WorldPos outside = walkTo(26.0f, 65.5f);
    ASSERT_NE(outside.level, 0) << "past the town's edge";
    ClearTheStage();
    gGame->SetTimeOfDay(0.5);
    ASSERT_NO_FATAL_FAILURE(RainOver(host->position));
    WaitForTheLight();
    ASSERT_GT(gGameClient->GetWeather().GetEffectiveIntensity(), 0.9f) << "the heaviest rain";

    TargaImage night = Screenshot();
    std::map<std::string, double> brightness = GroundBrightness(night);
    for (const char* kind : {"road", "meadow", "hedge", "meadow out of sight"})
        ASSERT_EQ(brightness.count(kind), 1u) << kind << " in view (" << lastShot.string() << ")";
    const double road = brightness["road"];
    const double meadow = brightness["meadow"];
    const double hedge = brightness["hedge"];
    const double dimmed = brightness["meadow out of sight"];
    std::string seen = "road " + std::to_string(road) + ", meadow " + std::to_string(meadow) + ", hedge " +
                       std::to_string(hedge) + ", meadow out of sight " + std::to_string(dimmed) + " (" +
                       lastShot.string() + ")";
    EXPECT_GT(road, 1.25 * meadow) << seen;
    EXPECT_GT(road - meadow, 8.0) << seen;
    EXPECT_GT(meadow, 2.0 * hedge) << seen;
    EXPECT_GT(dimmed, 1.5 * hedge) << seen;
    EXPECT_GT(dimmed - hedge, 5.0) << seen;
    KeepFailedFrame("nightlight-rain");
}
