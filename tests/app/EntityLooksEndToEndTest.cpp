// EntityLooksEndToEndTest -- the shipped game offscreen after "start both": how a monster the world host makes looks to the player: the line the interface shows while the mouse, moved through SDL, rests on it (with what each button does), and where that line stands: above a monster, at the help box's own place for a covenant's home; a townsperson the host turns swings round over some frames; a goblin out of the hero's sight behind a lifestone is not drawn, nor a rare one's mark; the hero's body stands turned the way the player walked it.
#include "app/OffscreenShots.h"
#include "client/ClientApp.h"
#include "client/GameClient.h"
#include "client/PlayerClient.h"
#include "client/ClientSight.h"
#include "client/ScreenConversion.h"
#include "core/Database.h"
#include "covenants/Covenant.h"
#include "core/system/GraphicsSystem.h"
#include "entities/Actor.h"
#include "entities/Chest.h"
#include "entities/Player.h"
#include "server/Game.h"
#include "server/WorldHost.h"
#include "server/spawn/SpawnSystem.h"
#include "ui/UISystem.h"
#include "ui/widgets/UIHelp.h"
#include "ui/widgets/UIStatusEffectIcons.h"

#include <gtest/gtest.h>

namespace {

class EntityLooksEndToEnd : public OffscreenShotGame {
protected:
    // The pointer moved onto the entity at a point the client's own pick answers with it (given
    // back), and the hover taken.
    void HoverOn(const EntityClient& entity, int32_t& x, int32_t& y)
    {
        ASSERT_TRUE(FindPickPoint(entity, x, y));
        PushMouse(SDL_MOUSEMOTION, x, y);
        Frames(3);
        ASSERT_EQ(gClientApp->GetHoverEntity(), &entity);
    }

    // Pixels of a drawn box, a little wider each way, changed between two pictures.
    static int ChangedAround(const ScreenBox& box, const TargaImage& a, const TargaImage& b)
    {
        return ChangedPixels(a, b, static_cast<int>(std::min(box.x1, box.x2)) - 8, static_cast<int>(std::min(box.y1, box.y2)) - 8,
                             static_cast<int>(std::max(box.x1, box.x2)) + 8, static_cast<int>(std::max(box.y1, box.y2)) + 8,
                             40);
    }
    static int ChangedAround(const EntityClient& entity, const TargaImage& a, const TargaImage& b)
    {
        return ChangedAround(Client::GetEntityDrawnBox(entity), a, b);
    }
};

TEST_F(EntityLooksEndToEnd, TheMouseRestingOnAMonsterShowsItsNameAndTheAttackHintAboveIt)
{
    if (!std::getenv("EMBERLODE_GAME_DIR"))
        GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
    Player* hostPlayer = JoinByConsole();
    ASSERT_NE(hostPlayer, nullptr);
    Actor* goblin = AddGoblin(Vector2{110.0f, 0.0f});
    ASSERT_NE(goblin, nullptr);
    EntityClient* monster = MirrorOf(*goblin);
    ASSERT_NE(monster, nullptr);
    int32_t uiX = 0;
    int32_t uiY = 0;
    ASSERT_TRUE(FindPickPoint(*monster, uiX, uiY));
    PushMouse(SDL_MOUSEMOTION, uiX, uiY);
    Frame();
    Frame();
    ASSERT_EQ(gClientApp->GetHoverEntity(), monster);
    ShownTooltip tip = ReadTooltip();
    const std::string& text = tip.text;
    EXPECT_NE(text.find("$$MonsterGoblin"), std::string::npos) << text;
    EXPECT_NE(text.find("$$LevelAbrev$$ 1"), std::string::npos) << text;
    EXPECT_NE(text.find("\n$$LeftClickToAttack$$"), std::string::npos) << text;
    // The second button's hint follows the first's, as the shipped rules ask.
    EXPECT_NE(text.find("\n$$LeftClickToAttack$$\n$$RightClickToSelectOnly$$"), std::string::npos) << text;
    // Placed over the monster's screen box.
    ScreenBox box = Client::GetEntityScreenBox(*monster);
    EXPECT_NEAR(tip.position[0], (box.x1 + box.x2) * 0.5f, 1.0f);
    EXPECT_LT(tip.position[1], box.y1);

    // The mouse moved off onto bare ground: the monster's line goes.
    PushMouse(SDL_MOUSEMOTION, 160, 240);
    Frame();
    Frame();
    ASSERT_EQ(gClientApp->GetHoverEntity(), nullptr);
    EXPECT_EQ(ReadTooltip().text.find("$$MonsterGoblin"), std::string::npos);
}

// The host's placement flag travels with the entity: a monster's tooltip is framed above a square
// 64 pixels over its feet on the screen, a covenant's home (whose flag the covenant cleared) has
// no square and is framed at the help box's own place; either way the frame stands wholly on the
// screen, and with the world's labels. A chest, drawn lower than the square, has its tooltip just
// over it as drawn (found by its pixels): over the square it floated a hand's breadth above it.
TEST_F(EntityLooksEndToEnd, AWorldTooltipStandsAboveWhatIsPlacedAndAHomesAtTheHelpBoxsPlace)
{
    if (!std::getenv("EMBERLODE_GAME_DIR"))
        GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
    ASSERT_NO_FATAL_FAILURE(StartInANewWorld());
    struct Case {
        const char* what;
        std::function<Entity*()> make;
        bool placed;
        // Drawn lower than the square over the feet.
        bool low = false;
    };
    const Case cases[] = {
        // A step off the player where a frame centred on it, taller by the hint lines, keeps clear
        // of the mini-map.
        {"a goblin", [] { return AddGoblin(Vector2{0.0f, -110.0f}); }, true},
        {"a rival covenant's lifestone",
         [] {
             Covenant* rival = gGame->GetCovenant(0);
             auto* stone = rival ? const_cast<Entity*>(rival->GetHomeEntity()) : nullptr;
             if (stone)
                 HostPlayer()->Warp(stone->position.Offset(Vector2{-60.0f, 0.0f}));
             return stone;
         },
         false},
        {"a chest",
         [] {
             auto* chest = new Chest();
             chest->SetEntry(gDatabase->FindEntryByName("Chest"));
             chest->SetPosition(HostPlayer()->position.Offset(Vector2{-110.0f, -110.0f}));
             if (gGame->AddEntity(chest) != -1)
                 return static_cast<Entity*>(chest);
             delete chest;
             return static_cast<Entity*>(nullptr);
         },
         true, true},
    };
    auto* popup = dynamic_cast<UIHelp*>(gUISystem->helpTopBox);
    ASSERT_NE(popup, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TargaImage bare;
        if (c.low) {
            ClearTheStage();
            Frames(4);
            bare = Screenshot();
        }
        Entity* host = c.make();
        ASSERT_NE(host, nullptr);
        FramesUntil([host] { return Local() && Local()->GetPosition().Distance2D(host->position) < 200.0f; }, 60);
        Frames(4);
        EntityClient* shown = MirrorOf(*host);
        ASSERT_NE(shown, nullptr);
        TargaImage drawn = c.low ? Screenshot() : TargaImage();
        int32_t x = 0;
        int32_t y = 0;
        ASSERT_NO_FATAL_FAILURE(HoverOn(*shown, x, y));
        float position[2] = {-1.0f, -1.0f};
        float extent[2] = {-1.0f, -1.0f};
        std::string text;
        std::string title;
        float flag = 0.0f;
        gUISystem->GetTooltip(text, title, position, extent, flag);
        EXPECT_FALSE(text.empty());
        EXPECT_TRUE(gUISystem->IsWorldTooltip());
        Vector2 feet = Client::GetTargetScreenInfo(shown->position);
        if (c.low) {
            // The chest's topmost drawn row near its feet, in the 640 x 480 units.
            int top = 480;
            for (int py = std::max(0, static_cast<int>(feet.y) - 80); py <= static_cast<int>(feet.y) + 4; ++py)
                for (int px = static_cast<int>(feet.x) - 30; px <= static_cast<int>(feet.x) + 30 && top == 480; ++px)
                    if (ChangedPixels(bare, drawn, px, py, px + 1, py + 1, 60) > 0)
                        top = py;
            ASSERT_LT(top, static_cast<int>(feet.y)) << "the chest is drawn";
            ASSERT_EQ(popup->GetPlacedBoxes().size(), 1u);
            UIHelp::PlacedBox frame = popup->GetPlacedBoxes().front();
            EXPECT_LE(frame.bottom, static_cast<float>(top) + 1.0f) << "over the chest, not on it";
            EXPECT_GT(frame.bottom, static_cast<float>(top) - 30.0f) << "just over the chest drawn from y " << top;
            continue;
        }
        EXPECT_NEAR(position[0], c.placed ? feet.x : 0.0f, 0.5f);
        EXPECT_NEAR(position[1], c.placed ? feet.y - 64.0f : 0.0f, 0.5f);
        EXPECT_EQ(extent[0], c.placed ? 32.0f : 0.0f);
        EXPECT_EQ(extent[1], c.placed ? 32.0f : 0.0f);

        ASSERT_EQ(popup->GetPlacedBoxes().size(), 1u) << "framed with the world's labels";
        UIHelp::PlacedBox frame = popup->GetPlacedBoxes().front();
        EXPECT_GE(frame.left, 0.0f);
        EXPECT_GE(frame.top, 0.0f);
        EXPECT_LE(frame.right, 640.0f);
        EXPECT_LE(frame.bottom, 480.0f);
        if (c.placed) {
            EXPECT_LT(frame.bottom, feet.y - 64.0f) << "above the square over the feet";
            EXPECT_NEAR((frame.left + frame.right) * 0.5f, feet.x + 16.0f, 1.0f) << "centred on the square";
        } else {
            // The top box draws every popup now, so its own place is the top right corner.
            EXPECT_NEAR(frame.right, 630.0f, 0.5f) << "at the help box's own place";
            EXPECT_NEAR(frame.top, 5.0f, 0.5f);
        }
    }
    KeepFailedFrame("entitylooks-tooltipplace");
}

// The world host turns a townsperson half round: a moment after the new facing reaches the client
// the model is still on its way (a half turn takes a quarter of a second), and it comes to stand
// in its new facing. A model that snapped would stand in its new facing at once, and the frames
// after would change only its breathing.
TEST_F(EntityLooksEndToEnd, ATownspersonSwingsRoundToANewFacingOverSomeFramesNotAtOnce)
{
    if (!std::getenv("EMBERLODE_GAME_DIR"))
        GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
    StartShippedGame();
    ASSERT_NO_FATAL_FAILURE(StartBoth());
    Actor* person = nullptr;
    for (int32_t number = 0; number < GameClient::kMaxEntities && !person; ++number) {
        const EntityClient* shown = gGameClient->GetEntity(number);
        if (shown && shown->isNpc && !shown->isVendor && !shown->isGambler)
            person = dynamic_cast<Actor*>(gGame->GetEntity(number));
    }
    ASSERT_NE(person, nullptr) << "a townsperson";
    // The hero a few steps off, clear of the person's box on the screen.
    HostPlayer()->Warp(person->position.Offset(Vector2{-160.0f, -160.0f}));
    Frames(20);
    EntityClient* shown = MirrorOf(*person);
    ASSERT_NE(shown, nullptr);
    person->facing = 0;
    Frames(10);
    ASSERT_EQ(shown->facing, 0);
    TargaImage before = Screenshot();

    person->facing = 4;
    for (int i = 0; i < 40 && shown->facing != 4; ++i)
        app.RunFrame();
    ASSERT_EQ(shown->facing, 4) << "the new facing reached the client";
    TargaImage turning = Screenshot();
    Frames(10);
    TargaImage turned = Screenshot();
    Frames(10);
    TargaImage still = Screenshot();
    ASSERT_EQ(person->facing, 4) << "nothing else turned the person meanwhile";

    int breathing = ChangedAround(*shown, turned, still);
    EXPECT_GT(ChangedAround(*shown, before, turned), 3 * breathing + 20) << "the half turn shows";
    EXPECT_GT(ChangedAround(*shown, turning, turned), 3 * breathing + 20)
        << "a moment after the new facing arrived the person was still on its way (" << lastShot.string() << ")";
    KeepFailedFrame("entitylooks-turning");
}

// The player walks the hero off by a click on the ground: the hero's body, which swings round as
// the creatures' do, stands turned the way the player turned it. The client's updates carry no
// facing, so the host's word for the hero's facing stays where it was before the walk. Mended: the
// body took the host's facing at every update and swung back towards it, so the hero walked and
// stood turned the host's way.
TEST_F(EntityLooksEndToEnd, TheHerosBodyStandsTurnedTheWayThePlayerWalkedIt)
{
    if (!std::getenv("EMBERLODE_GAME_DIR"))
        GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
    StartShippedGame();
    ASSERT_NO_FATAL_FAILURE(StartBoth());
    PlayerClient* player = Local();
    EntityClient* body = player->GetBody();
    ASSERT_GT(body->turnSpeed, 0.0f) << "the hero's body swings round";
    int32_t before = HostPlayer()->facing;
    // Each way in turn until a click sends the hero off turned away from the host's facing.
    bool walked = false;
    for (auto [x, y] : {std::pair{200, 240}, std::pair{440, 240}, std::pair{320, 120}, std::pair{320, 360}}) {
        ClickAt(x, y);
        FramesUntil([player] { return !player->IsMoving(); }, 200);
        Frames(20);
        if (player->facing != HostPlayer()->facing) {
            walked = true;
            break;
        }
    }
    ASSERT_TRUE(walked) << "the hero walked and turned away from facing " << before;
    EXPECT_EQ(body->facing, player->facing);
    // The yaw a body of that facing stands at once turned.
    EntityClient turned;
    turned.turnSpeed = body->turnSpeed;
    turned.facing = player->facing;
    turned.Turn(0.0f, true);
    EXPECT_NEAR(body->modelYaw, turned.modelYaw, 1.0f)
        << "the body stands turned the player's way (" << player->facing << "), not the host's ("
        << HostPlayer()->facing << ")";
}

// A goblin behind a rival's lifestone, on ground the hero has seen, is out of the hero's sight: it
// is not drawn, and its mirror answers no opacity. Set down beside the hero it is drawn again. So
// is a rare shaman with the mark it carries.
// The ground behind the stone is explored first: unexplored ground is drawn black, and a goblin
// drawn on it would be black too.
TEST_F(EntityLooksEndToEnd, AGoblinBehindALifestoneIsNotDrawnUntilItStandsInSight)
{
    if (!std::getenv("EMBERLODE_GAME_DIR"))
        GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
    StartShippedGame();
    ASSERT_NO_FATAL_FAILURE(StartBoth());
    Covenant* rival = gGame->GetCovenant(0);
    const Entity* stone = rival ? rival->GetHomeEntity() : nullptr;
    ASSERT_NE(stone, nullptr) << "a rival's lifestone";
    const WorldPos behind = stone->position.Offset(Vector2{140.0f, 0.0f});
    const WorldPos hidden = stone->position.Offset(Vector2{-70.0f, 0.0f});
    HostPlayer()->Warp(behind.Offset(Vector2{0.0f, -150.0f}));
    FramesUntil([&] { return Local()->GetPosition().Distance2D(HostPlayer()->position) < 1.0f; }, 60);
    Frames(10);
    HostPlayer()->Warp(hidden);
    FramesUntil([&] { return Local()->GetPosition().Distance2D(HostPlayer()->position) < 1.0f; }, 60);
    ClearTheStage();
    Actor* goblin = AddGoblin(HostPlayer()->position.DeltaTo(behind));
    ASSERT_NE(goblin, nullptr);
    EntityClient* shown = MirrorOf(*goblin);
    ASSERT_NE(shown, nullptr);
    // The host keeps the goblin where it was set down.
    auto hold = [&](const WorldPos& at, int frames) {
        for (int i = 0; i < frames; ++i) {
            goblin->SetPosition(at);
            goblin->SetMoveTarget(at);
            Frame();
        }
    };
    hold(behind, 10);
    ASSERT_LT(shown->position.Distance2D(behind), 20.0f);
    ASSERT_FALSE(gGameClient->GetSight().IsVisibleToPlayer(shown->position)) << "the stone hides the goblin";
    EXPECT_EQ(shown->GetAlpha(), 0.0f);
    const ScreenBox box = Client::GetEntityDrawnBox(*shown);
    TargaImage withGoblin = Screenshot();
    const std::string withGoblinShot = lastShot.string();
    gGame->RemoveEntity(goblin);
    delete goblin;
    Frames(3);
    TargaImage without = Screenshot();
    EXPECT_LT(ChangedAround(box, withGoblin, without), 10) << "the goblin behind the stone was drawn (" << withGoblinShot << ")";

    // Beside the hero, in sight, the same goblin is drawn.
    goblin = AddGoblin(HostPlayer()->position.DeltaTo(behind));
    ASSERT_NE(goblin, nullptr);
    shown = MirrorOf(*goblin);
    ASSERT_NE(shown, nullptr);
    const WorldPos beside = hidden.Offset(Vector2{0.0f, -90.0f});
    hold(beside, 10);
    ASSERT_TRUE(gGameClient->GetSight().IsVisibleToPlayer(shown->position));
    EXPECT_EQ(shown->GetAlpha(), 1.0f);
    TargaImage inSight = Screenshot();
    EXPECT_GT(ChangedAround(*shown, without, inSight), 100) << "the goblin in sight is drawn";
    gGame->RemoveEntity(goblin);
    delete goblin;

    // A rare shaman, as the spawn system sets one down, carries the rare mark; behind the stone it
    // is hidden with what it carries, beside the hero the mark is drawn with it.
    Actor* shaman = gSpawnSystem->SpawnMonsterByName("MonsterGoblinShaman", behind, -1);
    ASSERT_NE(shaman, nullptr);
    goblin = shaman;
    hold(behind, 10);
    EntityClient* mark = nullptr;
    for (int32_t number = 0; number < GameClient::kMaxEntities && !mark; ++number)
        if (EntityClient* child = gGameClient->GetEntity(number); child && child->GetOwner() == MirrorOf(*shaman))
            mark = child;
    ASSERT_NE(mark, nullptr) << "the rare shaman's mark";
    EXPECT_EQ(MirrorOf(*shaman)->GetAlpha(), 0.0f);
    EXPECT_EQ(mark->GetAlpha(), 0.0f) << "hidden with its bearer";
    const ScreenBox markBox = Client::GetEntityDrawnBox(*mark);
    TargaImage withShaman = Screenshot();
    const std::string withShamanShot = lastShot.string();
    hold(beside, 10);
    EXPECT_EQ(mark->GetAlpha(), 1.0f) << "in sight with its bearer";
    gGame->RemoveEntity(shaman);
    delete shaman;
    Frames(3);
    TargaImage gone = Screenshot();
    EXPECT_LT(ChangedAround(markBox, withShaman, gone), 10) << "the mark behind the stone was drawn (" << withShamanShot << ")";
    KeepFailedFrame("entitylooks-behindthestone");
}

// A townsperson high on the left of the screen: its tooltip, framed above it and centred on it,
// reaches the top-left corner, where the hero's effects stand as icons. The frame is drawn under
// the in-game screen, so it went under the icons; it keeps clear of them as of the screen's other
// pictures, and the ground under the icons stays as it was. The right button's hint stands under
// the person as under a foe, and does what it says: no skill, the person chosen as by the left
// button, the hero going to talk with it.
TEST_F(EntityLooksEndToEnd, ATownspersonsTooltipKeepsClearOfTheHerosEffectIcons)
{
    if (!std::getenv("EMBERLODE_GAME_DIR"))
        GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
    ASSERT_NO_FATAL_FAILURE(StartInANewWorld());
    auto* effects = dynamic_cast<UIStatusEffectIcons*>(gUISystem->FindWidgetByPath("InGame::StatusEffects"));
    ASSERT_NE(effects, nullptr);
    EntityClient* person = nullptr;
    for (int32_t number = 0; number < GameClient::kMaxEntities && !person; ++number) {
        EntityClient* entity = gGameClient->GetEntity(number);
        if (entity && entity->isNpc && !entity->isVendor && !entity->isGambler)
            person = entity;
    }
    ASSERT_NE(person, nullptr) << "a townsperson";
    // The hero moved so that the person stands a little right of the icons and below them.
    WorldPos there = Client::ScreenToWorld(136, 112, false);
    HostPlayer()->Warp(HostPlayer()->position.Offset(there.DeltaTo(person->position)));
    Frames(8);
    ASSERT_GT(effects->count, 0) << "the hero sets out popup an effect";
    const float iconLeft = effects->GetScreenPosition().x;
    const float iconTop = effects->GetScreenPosition().y;
    const float iconRight = iconLeft + static_cast<float>(effects->count - 1) * effects->offset[0] + effects->iconSize[0];
    const float iconBottom = iconTop + static_cast<float>(effects->count - 1) * effects->offset[1] + effects->iconSize[1];
    TargaImage bare = Screenshot();
    int32_t x = 0;
    int32_t y = 0;
    ASSERT_NO_FATAL_FAILURE(HoverOn(*person, x, y));
    std::string told = ReadTooltip().text;
    EXPECT_NE(told.find("$$LeftClickToTalk$$\n$$RightClickToSelectOnly$$"), std::string::npos) << told;
    auto* popup = dynamic_cast<UIHelp*>(gUISystem->helpTopBox);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->GetPlacedBoxes().size(), 1u);
    UIHelp::PlacedBox frame = popup->GetPlacedBoxes().front();
    Vector2 feet = Client::GetTargetScreenInfo(person->position);
    EXPECT_LT(frame.left, feet.x) << "the frame reaches left of the person, towards the icons";
    // Edges may meet.
    EXPECT_TRUE(frame.right <= iconLeft || frame.left >= iconRight || frame.bottom <= iconTop || frame.top >= iconBottom)
        << "frame " << frame.left << " " << frame.top << " " << frame.right << " " << frame.bottom << " over the icons "
        << iconLeft << " " << iconTop << " " << iconRight << " " << iconBottom;
    TargaImage hovered = Screenshot(x, y);
    // The ground in a band four units high under the icon row, in the picture's pixels.
    auto px = [&](float ui) { return static_cast<int>(ui * static_cast<float>(bare.GetWidth()) / 640.0f); };
    auto py = [&](float ui) { return static_cast<int>(ui * static_cast<float>(bare.GetHeight()) / 480.0f); };
    int band = ChangedPixels(bare, hovered, px(iconLeft - 4.0f), py(iconBottom + 1.0f), px(iconRight - 1.0f),
                             py(iconBottom + 5.0f), 30);
    EXPECT_LT(band, 10) << "the frame is drawn popup the icons";
    KeepFailedFrame("entitylooks-townsperson");

    PlayerClient* me = gClientApp->GetLocalPlayer();
    ASSERT_NE(me, nullptr);
    const int32_t talk = person->GetClickAction(true, false);
    ASSERT_NE(talk, PlayerClient::kModeAttack);
    const WorldPos stood = me->GetPosition();
    PushButton(true, x, y, SDL_BUTTON_RIGHT);
    PushButton(false, x, y, SDL_BUTTON_RIGHT);
    Frames(2);
    EXPECT_EQ(me->GetInteractionTarget(), person) << "chosen";
    FramesUntil([me, talk] { return me->GetInteractionMode() == talk; }, 300);
    EXPECT_EQ(me->GetInteractionMode(), talk) << "the hero went to talk, as a left click sends him";
    EXPECT_GT(me->GetPosition().Distance2D(stood), 16.0f) << "walked up to the person";
}

} // namespace
