// ClientEntityDrawGLTest -- the shipped game offscreen after "start both", drawn by real GL and read back: a monster the world host makes stands where the client's conversion puts it, a click far up the screen picks the monster drawn there or walks to the ground drawn there, once the host hurts it its overhead bar is filled to its health and its damage text rises above it, a kill's experience rises over the player in the shipped words, under its own switch, and the words rising at one place keep clear of each other.
#include "app/OffscreenShots.h"
#include "client/ClientApp.h"
#include "client/ClientSight.h"
#include "client/EntityOverlays.h"
#include "client/GameClient.h"
#include "client/PlayerClient.h"
#include "client/ScreenConversion.h"
#include "core/ColorSystem.h"
#include "core/Database.h"
#include "core/LocSystem.h"
#include "core/StringUtil.h"
#include "core/UserVarSystem.h"
#include "covenants/Covenant.h"
#include "entities/Actor.h"
#include "entities/CombatSystem.h"
#include "entities/GameServices.h"
#include "entities/Player.h"
#include "render/Renderer.h"
#include "resources/ResourceManager.h"
#include "resources/fonts/ScreenText.h"
#include "resources/shaders/Shader.h"
#include "resources/textures/TextureResource.h"
#include "server/Game.h"
#include "server/WorldHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

class ClientEntityDrawGL : public OffscreenShotGame {
protected:
    void SetUp() override
    {
        if (!std::getenv("EMBERLODE_GAME_DIR"))
            GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
        StartShippedGame();
        ASSERT_NO_FATAL_FAILURE(StartBoth());
        ASSERT_EQ(gWorldHost->GetClients().size(), 1u);
        hostPlayer = HostPlayer();
        ClearTheStage();
        Frames(6);
    }
    void TearDown() override { KeepFailedFrame("ClientEntityDrawGL"); }

    // A goblin of the host's making a few steps east of the player, once the client mirrors it.
    EntityClient* PlaceMonster()
    {
        monster = AddGoblin(Vector2{110.0f, 0.0f});
        if (!monster)
            return nullptr;
        EntityClient* shown = MirrorOf(*monster);
        Frames(4);
        return shown;
    }

    // A creature of the record at the offset from the player, held where it stands, once the
    // client mirrors it; none when the host made none or the client never shows it.
    EntityClient* PlaceStillMonster(const char* record, Vector2 offset)
    {
        monster = AddMonster(record, offset);
        if (!monster)
            return nullptr;
        monster->SetMoveTarget(monster->position);
        EntityClient* shown = MirrorOf(*monster);
        Frames(4);
        return shown;
    }

    // A point of the 640 x 480 interface in the picture's pixels (the picture starts two rows down).
    static std::array<int, 2> Pixel(const TargaImage& image, float uiX, float uiY)
    {
        return {static_cast<int>(std::lround(uiX * static_cast<float>(image.GetWidth() + 2) / 640.0f)),
                static_cast<int>(std::lround(uiY * static_cast<float>(image.GetHeight() + 2) / 480.0f)) - 2};
    }

    static int ChangedPixels(const TargaImage& a, const TargaImage& b, int x0, int y0, int x1, int y1)
    {
        return OffscreenShotGame::ChangedPixels(a, b, x0, y0, x1, y1, 60);
    }

    // Within a tolerance of the colour table's entry.
    static bool IsColour(const std::array<int, 3>& pixel, int32_t index)
    {
        float rgb[3] = {};
        ColorSystem::GetColorByIndex(rgb[0], rgb[1], rgb[2], index);
        for (int i = 0; i < 3; ++i)
            if (std::abs(pixel[static_cast<size_t>(i)] - static_cast<int>(std::lround(rgb[i] * 255.0f))) > 40)
                return false;
        return true;
    }

    Player* hostPlayer = nullptr;
    Actor* monster = nullptr;
};

TEST_F(ClientEntityDrawGL, AMonsterHurtByTheHostShowsItsModelItsBarAtItsHealthAndItsDamageText)
{
    TargaImage bare = Screenshot();
    EntityClient* shown = PlaceMonster();
    ASSERT_NE(shown, nullptr);
    TargaImage placed = Screenshot();
    // The model colours the pixels where the client's conversion puts it; a far corner stays clear.
    Vector2 feet = Client::WorldToScreen(shown->position, true);
    std::array<int, 2> at = Pixel(placed, feet.x, feet.y);
    EXPECT_GT(ChangedPixels(bare, placed, at[0] - 25, at[1] - 70, at[0] + 25, at[1] + 10), 150)
        << "no pixels of the monster's model at its place";
    EXPECT_LT(ChangedPixels(bare, placed, 20, 60, 90, 130), 20) << "a far corner changed";

    // The host takes it down to three tenths of its health, and says so to the client.
    int32_t full = monster->maxHealth;
    ASSERT_GE(full, 10);
    int32_t left = full * 3 / 10;
    ApplyHit(monster, nullptr, full - left, 0, false, false, false, false, false, false);
    ASSERT_EQ(monster->health, left);
    for (int i = 0; i < 6 && (shown->health != left || shown->damageTexts.empty()); ++i)
        Frame();
    ASSERT_EQ(shown->health, left);
    ASSERT_FALSE(shown->damageTexts.empty());
    TargaImage hit = Screenshot();

    // The bar: its row's run of background and fill, the fill's share of it the health's.
    ScreenBox box = Client::GetEntityDrawnBox(*shown);
    float zoom = ScreenConversion::CurrentView().zoom;
    float barWidth = EntityOverlays::kBarWidth / zoom;
    float centreX = (box.x1 + box.x2) * 0.5f;
    float barY = box.y2 - EntityOverlays::kBarLift / zoom + EntityOverlays::kBarHeight / zoom * 0.5f;
    std::array<int, 2> barLeft = Pixel(hit, centreX - barWidth * 0.5f, barY);
    int32_t fillColour = EntityOverlays::GetHealthBarColour(*shown, OverlayFrame{});
    int best = 0;
    int bestFill = 0;
    for (int y = barLeft[1] - 3; y <= barLeft[1] + 3; ++y) {
        int fill = 0;
        int background = 0;
        for (int x = barLeft[0] - 4; x < barLeft[0] + static_cast<int>(barWidth) + 4; ++x) {
            std::array<int, 3> p = PixelAt(hit, x, y);
            fill += IsColour(p, fillColour);
            background += IsColour(p, EntityOverlays::kBarBackgroundColour);
        }
        if (fill + background > best) {
            best = fill + background;
            bestFill = fill;
        }
    }
    ASSERT_GT(best, static_cast<int>(barWidth) - 3) << "no bar over the monster";
    float ratio = static_cast<float>(left) / static_cast<float>(full);
    EXPECT_NEAR(static_cast<float>(bestFill), ratio * static_cast<float>(best), 1.5f)
        << bestFill << " of " << best << " pixels filled";

    // The damage text rises above the bar: pixels there change from the picture before the hit.
    int textBottom = barLeft[1] - 2;
    EXPECT_GT(ChangedPixels(placed, hit, at[0] - 30, textBottom - 40, at[0] + 30, textBottom), 15)
        << "no damage text over the monster";

    // Fresh, the text stands wholly above the bar: with the numbers switched off and no time
    // passed, the picture loses it above the bar and nothing on the bar's rows.
    gUserVarSystem->SetStringByName("ui_showDamageNumbers", "0");
    TargaImage quiet = Screenshot();
    int barTop = Pixel(hit, centreX, box.y2 - EntityOverlays::kBarLift / zoom)[1];
    int barBottom = Pixel(hit, centreX, box.y2 - (EntityOverlays::kBarLift - EntityOverlays::kBarHeight) / zoom)[1];
    EXPECT_GT(ChangedPixels(quiet, hit, at[0] - 30, barTop - 40, at[0] + 30, barTop - 1), 15)
        << "the switch took no text away";
    EXPECT_EQ(ChangedPixels(quiet, hit, at[0] - 30, barTop - 1, at[0] + 30, barBottom + 1), 0)
        << "the damage text is drawn over the bar";
}

// A kill's experience rises over the player in the shipped words, the amount and a blank before
// "xp", not the name of the stat; "ui_showXpNumbers" off takes that text away and leaves the score
// the same kill brought, a text of the damage numbers.
TEST_F(ClientEntityDrawGL, AKillsExperienceShowsAsXpOverThePlayerAndItsSwitchTakesAwayOnlyIt)
{
    // The screen's canvas, keeping each text it draws in the words it shows.
    struct ShownWords : ScreenOverlayCanvas {
        void DrawText(const std::string& text, float x, float y, int32_t colour, float alpha) override
        {
            words.push_back(gLocSystem->Translate(text));
            ScreenOverlayCanvas::DrawText(text, x, y, colour, alpha);
        }
        std::vector<std::string> words;
    } screen;
    EntityClient* shown = PlaceMonster();
    ASSERT_NE(shown, nullptr);
    EntityClient* body = Local()->GetBody();
    ApplyHit(monster, hostPlayer, monster->maxHealth, 0, false, false, false, false, false, false);
    auto sent = [body](const char* key) {
        for (const auto& [when, text] : body->damageTexts)
            if (text.find(key) != std::string::npos)
                return text;
        return std::string();
    };
    for (int i = 0; i < 6 && (sent("$$xp$$").empty() || sent("$$ScorePrint$$").empty()); ++i)
        Frame();
    std::string gain = sent("$$xp$$");
    std::string score = sent("$$ScorePrint$$");
    ASSERT_FALSE(gain.empty()) << "no experience for the kill";
    ASSERT_FALSE(score.empty()) << "no score for the kill";
    std::string xp = gain.substr(0, gain.find("$$xp$$")) + " xp";
    std::string points = gLocSystem->Translate(score);
    auto drawn = [&](const std::string& words) {
        screen.words.clear();
        Frame();
        return std::find(screen.words.begin(), screen.words.end(), words) != screen.words.end();
    };
    gClientApp->SetOverlayCanvas(&screen);
    EXPECT_TRUE(drawn(xp)) << gLocSystem->Translate(gain);
    EXPECT_TRUE(drawn(points));
    gUserVarSystem->SetStringByName("ui_showXpNumbers", "0");
    EXPECT_FALSE(drawn(gLocSystem->Translate(gain))) << "the switch leaves the experience";
    EXPECT_TRUE(drawn(points)) << "the switch took the score too";
    gClientApp->SetOverlayCanvas(nullptr);
}

// The words that rise over a hero and the foe at his side keep clear of each other and of the
// figures of a struck stone: each is drawn above the one drawn before it where they would meet.
// Mended: each creature's words rose for themselves, so a foe's misses and the hero's blows piled
// into one line ("0 Deflection Dodge") with a stone's figures printed over them.
TEST_F(ClientEntityDrawGL, RisingWordsAtOnePlaceKeepClearOfEachOther)
{
    // The screen's canvas, keeping the boxes of the lines each overlay text is drawn in.
    struct RisingWords : ScreenOverlayCanvas, ScreenTextWatcher {
        void DrawText(const std::string& text, float x, float y, int32_t colour, float alpha) override
        {
            drawing = text;
            ScreenOverlayCanvas::DrawText(text, x, y, colour, alpha);
            drawing.clear();
        }
        void OnText(std::u16string_view, const std::vector<Box>& lines) override
        {
            for (const Box& line : lines)
                if (!drawing.empty() && !line.IsEmpty())
                    drawn.emplace_back(gLocSystem->Translate(drawing), line);
        }
        void OnRect(int32_t, float, float, float, float, float) override {}
        std::string drawing;
        std::vector<std::pair<std::string, Box>> drawn;
    } canvas;
    monster = AddGoblin(Vector2{12.0f, 0.0f});
    ASSERT_NE(monster, nullptr);
    monster->SetMoveTarget(monster->position);
    ASSERT_NE(MirrorOf(*monster), nullptr);
    Frames(2);
    // Blows both ways in one moment, as a fight's exchange lands.
    for (int blow = 0; blow < 3; ++blow) {
        ApplyHit(monster, hostPlayer, 1, 0, false, false, false, false, false, false);
        ApplyHit(hostPlayer, monster, 1, 0, false, false, false, false, false, false);
    }
    Frames(3);
    auto watchAFrame = [&] {
        canvas.drawn.clear();
        gClientApp->SetOverlayCanvas(&canvas);
        gScreenText->SetWatcher(&canvas);
        Frame();
        gScreenText->SetWatcher(nullptr);
        gClientApp->SetOverlayCanvas(nullptr);
    };
    auto expectClear = [&] {
        for (size_t a = 0; a < canvas.drawn.size(); ++a)
            for (size_t b = a + 1; b < canvas.drawn.size(); ++b) {
                const auto& [one, p] = canvas.drawn[a];
                const auto& [two, q] = canvas.drawn[b];
                // One word stacked on another shares the gap of their boxes' blank edges, as one
                // creature's words always have.
                constexpr float kDown = EntityOverlays::kTextGap + 0.5f;
                bool meet = p.x0 + 0.5f < q.x1 && q.x0 + 0.5f < p.x1 && p.y0 + kDown < q.y1 && q.y0 + kDown < p.y1;
                EXPECT_FALSE(meet) << "\"" << one << "\" at " << p.x0 << "," << p.y0 << " and \"" << two
                                   << "\" at " << q.x0 << "," << q.y0;
            }
    };
    watchAFrame();
    ASSERT_GE(canvas.drawn.size(), 6u) << "the blows' words are drawn";
    expectClear();

    // A rival's stone struck: the words of the blows rise clear of its figures under its bar.
    Covenant* rival = gGame->GetCovenant(0);
    auto* stone = rival ? const_cast<Entity*>(rival->GetHomeEntity()) : nullptr;
    ASSERT_NE(stone, nullptr) << "a rival's lifestone";
    hostPlayer->Warp(stone->position.Offset(Vector2{-60.0f, 0.0f}));
    Frames(20);
    EntityClient* stoneShown = MirrorOf(*stone);
    ASSERT_NE(stoneShown, nullptr);
    for (int blow = 0; blow < 3; ++blow)
        ApplyHit(stone, hostPlayer, 5, 0, false, false, false, false, false, false);
    Frames(3);
    watchAFrame();
    const std::string figures = StringFormat("%d/%d", stoneShown->health, stoneShown->maxHealth);
    auto isFigures = [&](const auto& one) { return one.first == figures; };
    ASSERT_TRUE(std::any_of(canvas.drawn.begin(), canvas.drawn.end(), isFigures)) << "the struck stone's figures " << figures << " are not drawn";
    ASSERT_GE(canvas.drawn.size(), 2u) << "no words rise over the stone";
    expectClear();
}

// Each creature's bar sits just over its head, whether the creature stands tall or low: the bar's
// bottom row lies a few pixels above the highest pixel its drawn body changed.
TEST_F(ClientEntityDrawGL, AMonstersBarSitsJustOverItsDrawnHead)
{
    gUserVarSystem->SetStringByName("r_shadows", "0");
    gGameClient->GetSight().SetFogOff(true);
    struct Row {
        const char* record;
        Vector2 offset;
    };
    for (const Row& row : {Row{"MonsterGoblinScout", {-110.0f, -110.0f}}, Row{"MonsterWolf", {0.0f, -110.0f}}}) {
        const char* record = row.record;
        SCOPED_TRACE(record);
        gUserVarSystem->SetStringByName("ui_inGameHealthBars", "0");
        TargaImage bare = Screenshot();
        EntityClient* shown = PlaceStillMonster(record, row.offset);
        ASSERT_NE(shown, nullptr);
        TargaImage body = Screenshot();
        gUserVarSystem->SetStringByName("ui_inGameHealthBars", "1");
        TargaImage barred = Screenshot();

        Vector2 feet = Client::WorldToScreen(shown->position, true);
        std::array<int, 2> at = Pixel(body, feet.x, feet.y);
        // The body's top: up from its feet, the last row changed before three unchanged ones (what
        // stands beyond it up the screen is not its body).
        int bodyTop = -1;
        for (int y = at[1] + 4, still = 0; y > at[1] - 150 && still < 3; --y) {
            bool changed = ChangedPixels(bare, body, at[0] - 20, y, at[0] + 20, y + 1) > 1;
            bodyTop = changed ? y : bodyTop;
            still = changed || bodyTop < 0 ? 0 : still + 1;
        }
        ASSERT_GE(bodyTop, 0) << "no pixels of the monster's body";
        // The bar's lowest row: the lowest with a bar's width of the bar's colours round the middle.
        int32_t fill = EntityOverlays::GetHealthBarColour(*shown, OverlayFrame{});
        int barWidth = Pixel(barred, EntityOverlays::kBarWidth / ScreenConversion::CurrentView().zoom, 0)[0];
        int barBottom = -1;
        for (int y = at[1] - 200; y < at[1]; ++y) {
            int run = CountPixels(barred, at[0] - 40, y, at[0] + 40, y + 1, [&](const auto& p) {
                return IsColour(p, fill) || IsColour(p, EntityOverlays::kBarBackgroundColour);
            });
            if (run > barWidth - 3 && ChangedPixels(body, barred, at[0] - 40, y, at[0] + 40, y + 1) > barWidth - 3)
                barBottom = y;
        }
        ASSERT_GE(barBottom, 0) << "no bar over the monster";
        EXPECT_GT(bodyTop - barBottom, 0) << "the bar lies on the body";
        EXPECT_LT(bodyTop - barBottom, 30) << "the bar floats over the head: its bottom at " << barBottom
                                           << ", the head at " << bodyTop;
        gGame->RemoveEntity(monster);
        delete monster;
        monster = nullptr;
        Frames(6);
    }
}

// Kinds of one build are told apart at a glance: a wolf and a cave bear, each drawn alone at one
// place in one light, differ in the mean colour of the pixels their bodies change, and not only in
// their size.
TEST_F(ClientEntityDrawGL, AWolfAndACaveBearAreDrawnInColoursOfTheirOwn)
{
    gUserVarSystem->SetStringByName("r_shadows", "0");
    gUserVarSystem->SetStringByName("ui_inGameHealthBars", "0");
    gGameClient->GetSight().SetFogOff(true);
    std::map<std::string, std::array<double, 3>> means;
    for (const char* record : {"MonsterWolf", "MonsterCaveBear"}) {
        SCOPED_TRACE(record);
        TargaImage bare = Screenshot();
        EntityClient* shown = PlaceStillMonster(record, Vector2{0.0f, -110.0f});
        ASSERT_NE(shown, nullptr);
        TargaImage body = Screenshot();
        Vector2 feet = Client::WorldToScreen(shown->position, true);
        std::array<int, 2> at = Pixel(body, feet.x, feet.y);
        std::array<double, 3> sum{};
        int count = 0;
        for (int y = at[1] - 120; y < at[1] + 20; ++y)
            for (int x = at[0] - 60; x < at[0] + 60; ++x) {
                if (ChangedPixels(bare, body, x, y, x + 1, y + 1) == 0)
                    continue;
                std::array<int, 3> pixel = PixelAt(body, x, y);
                for (size_t c = 0; c < 3; ++c)
                    sum[c] += pixel[c];
                ++count;
            }
        ASSERT_GT(count, 100) << "no body drawn";
        for (double& channel : sum)
            channel /= count;
        means[record] = sum;
        gGame->RemoveEntity(monster);
        delete monster;
        monster = nullptr;
        Frames(6);
    }
    const auto& wolf = means["MonsterWolf"];
    const auto& bear = means["MonsterCaveBear"];
    double apart = std::abs(wolf[0] - bear[0]) + std::abs(wolf[1] - bear[1]) + std::abs(wolf[2] - bear[2]);
    EXPECT_GT(apart, 45.0) << "the wolf's mean colour " << wolf[0] << " " << wolf[1] << " " << wolf[2]
                           << ", the bear's " << bear[0] << " " << bear[1] << " " << bear[2];
}

// Far up the screen, where a wrong foreshortening of the ground is largest: a click low on a
// monster's drawn body picks it, and a click where its feet were drawn walks the player to its
// place. Each row is a place far from the player; the body is found by the pixels it changed.
TEST_F(ClientEntityDrawGL, AClickFarUpTheScreenReachesWhatIsDrawnUnderIt)
{
    // The world alone, and no shadow widening the feet: only the monster changes the picture. All
    // of it in sight, with the line of sight switched off as the developer's tools do: a monster
    // out of the player's sight is not drawn.
    gUserVarSystem->SetStringByName("drawUI", "0");
    gUserVarSystem->SetStringByName("r_shadows", "0");
    gGameClient->GetSight().SetFogOff(true);
    // The town's gate stands far up the screen too, where a click would pick it.
    TakeTheTownGateAway();
    Frames(2);
    const WorldPos start = hostPlayer->position;
    for (Vector2 offset : {Vector2{-180.0f, 180.0f}, Vector2{-240.0f, 70.0f}}) {
        SCOPED_TRACE(offset.x);
        hostPlayer->Warp(start);
        Frames(6);
        TargaImage bare = Screenshot();
        monster = AddGoblin(offset);
        ASSERT_NE(monster, nullptr);
        monster->SetGridPosition(monster->position);
        monster->SetMoveTarget(monster->position);
        EntityClient* shown = MirrorOf(*monster);
        ASSERT_NE(shown, nullptr);
        Frames(2);
        TargaImage placed = Screenshot();
        // The changed pixels above the player's head: those round their middle column, in rows
        // of more than one (a flicker of the ground elsewhere is not the monster), in interface
        // units.
        std::vector<std::array<int, 2>> changed;
        for (int y = 30; y < 170; ++y)
            for (int x = 40; x < 600; ++x)
                if (ChangedPixels(bare, placed, x, y, x + 1, y + 1) == 1)
                    changed.push_back({x, y});
        ASSERT_GT(changed.size(), 150u) << "no pixels of the monster far up the screen";
        std::vector<int> columns;
        for (const auto& p : changed)
            columns.push_back(p[0]);
        std::nth_element(columns.begin(), columns.begin() + columns.size() / 2, columns.end());
        int middle = columns[columns.size() / 2];
        std::map<int, int> rows;
        for (const auto& p : changed)
            rows[p[1]] += std::abs(p[0] - middle) < 35 ? 1 : 0;
        float top = 480.0f;
        float bottom = 0.0f;
        for (auto [row, inRow] : rows)
            if (inRow > 1) {
                float uiY = static_cast<float>(row + 2) * 480.0f / static_cast<float>(placed.GetHeight() + 2);
                top = std::min(top, uiY);
                bottom = std::max(bottom, uiY);
            }
        auto x = static_cast<int32_t>(std::lround(static_cast<float>(middle) * 640.0f /
                                                  static_cast<float>(placed.GetWidth() + 2)));
        ASSERT_GT(bottom - top, 30.0f);
        ASSERT_LT(bottom - top, 80.0f) << "more than the monster changed";

        // Low on its drawn body, clear of the feet, the click picks it.
        ClickAtUi(x, static_cast<int32_t>(std::lround(top + (bottom - top) * 0.7f)));
        EXPECT_EQ(Local()->GetInteractionTarget(), shown) << "the click missed the drawn monster";

        // Taken away, and the player back where the picture was taken, the ground under its
        // feet is walked to.
        int32_t number = monster->entityNumber;
        gGame->RemoveEntity(monster);
        delete monster;
        monster = nullptr;
        hostPlayer->Warp(start);
        Frames(6);
        ASSERT_EQ(gGameClient->GetEntity(number), nullptr);
        ASSERT_LT(Local()->GetPosition().Distance2D(start), 1.0f);
        WorldPos spot = start.Offset(offset);
        ClickAtUi(x, static_cast<int32_t>(std::lround(bottom)));
        EXPECT_LT(Local()->GetMoveTarget().Distance2D(spot), 12.0f)
            << "the click walks to " << Local()->GetMoveTarget().x - start.x << ", " << Local()->GetMoveTarget().y - start.y;
        float before = hostPlayer->position.Distance2D(spot);
        FramesUntil([&] { return hostPlayer->position.Distance2D(spot) < before - 60.0f; }, 60);
        EXPECT_LT(hostPlayer->position.Distance2D(spot), before - 60.0f) << "the host's player does not walk there";
    }
}

// The shadow under entities, the hover tints and the equipment glows are laid on the ground and
// on models as shaders: a picture loaded as a plain texture would draw nothing.
TEST_F(ClientEntityDrawGL, TheStockShadowTintsAndGlowsAreShadersOverShippedPictures)
{
    constexpr int32_t kShadowHandle = 4;
    std::vector<const ResourceHandle*> stock = {&gRenderer->GetStandardHandle(kShadowHandle)};
    for (int32_t colour : {1, 2, 3, 6, 8, 0})
        stock.push_back(&gRenderer->GetOutlineTexture(colour));
    for (int32_t glow : {5, 6, 7})
        stock.push_back(&gRenderer->GetGlowTexture(glow));
    for (const ResourceHandle* handle : stock) {
        SCOPED_TRACE(handle->GetName());
        const auto* shader = dynamic_cast<const Shader*>(gResourceManager->Get(handle->GetValue()));
        ASSERT_NE(shader, nullptr);
        ASSERT_FALSE(shader->stages.empty());
        const auto* picture = dynamic_cast<const TextureResource*>(gResourceManager->Get(shader->stages[0]->texture));
        ASSERT_NE(picture, nullptr);
        EXPECT_FALSE(picture->IsPlaceholder()) << "the generator writes it";
    }
}

} // namespace
