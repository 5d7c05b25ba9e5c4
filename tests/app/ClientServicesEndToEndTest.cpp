// ClientServicesEndToEndTest -- the shipped game joined through "start both" in an offscreen window, sound on the null device: the theme's stream is not refilled under the busy cursor, which "start" shows while it sets the game up, the level's track takes over from the theme, a message of the world host shows among the text events, a rain front over the player plays a rain loop, darkens the ambient light and falls, driven by its wind, an open town attack sounds the town's alarm, a goblin's cry at the hero it sights is heard, and so is its giving up a chase it tired of (a renegade's and a thief's their own), and the knives left lying in one world are not heard fading in the next.
#include "app/OffscreenShots.h"
#include "app/ShippedRain.h"
#include "audio/SoundSystem.h"
#include "client/ClientApp.h"
#include "client/GameClient.h"
#include "client/PlayerClient.h"
#include "client/WeatherClient.h"
#include "core/Database.h"
#include "entities/Actor.h"
#include "entities/Item.h"
#include "entities/ItemGround.h"
#include "entities/Player.h"
#include "render/TextEvents.h"
#include "resources/ResourceManager.h"
#include "rules/RulesEnums.h"
#include "server/Game.h"
#include "server/quests/GameQuests.h"
#include "ui/UISystem.h"
#include "world/World.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace {

// How many of the effect channels play the named sound now.
int32_t ChannelsPlaying(const std::string& sound)
{
    int32_t count = 0;
    for (int32_t i = SoundSystem::kMusicChannels; i < SoundSystem::kChannelCount; ++i) {
        SoundInstance* channel = gSoundSystem->GetChannel(i);
        count += channel->IsActive() && gResourceManager->GetName(channel->GetResource()) == sound;
    }
    return count;
}

class ClientServicesEndToEnd : public OffscreenShotGame {
protected:
    std::string PlayingTrack() const
    {
        SoundInstance* channel = gSoundSystem->GetChannel(gSoundSystem->GetMusicChannel());
        return channel && channel->IsActive() ? gResourceManager->GetName(channel->GetResource()) : std::string();
    }

    // The OpenAL source that streams what plays, 0 for none: at the title, the theme alone. A
    // stream run dry under a hold (its buffers spent, stopped) is still the one that plays: a slow
    // frame spends a track's first buffers. The sound system's own stop rewinds a source to no
    // type, so the theme's old source is not taken for it.
    static ALuint StreamingSource()
    {
        for (ALuint name = 1; name < (1u << 16); ++name) {
            ALint type = 0;
            ALint state = 0;
            ALint queued = 0;
            if (!alIsSource(name))
                continue;
            alGetSourcei(name, AL_SOURCE_TYPE, &type);
            alGetSourcei(name, AL_SOURCE_STATE, &state);
            alGetSourcei(name, AL_BUFFERS_QUEUED, &queued);
            if (type == AL_STREAMING && queued > 0 && (state == AL_PLAYING || state == AL_STOPPED))
                return name;
        }
        return 0;
    }
    static ALint StateOf(ALuint source)
    {
        ALint state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state;
    }

    // The cells of a 4 x 3 grid over the world's part of the screen (above the bars) in which at
    // least twenty pixels are brighter in the second picture than in the first: drops drawn
    // across the screen light most of them, a figure walking about one or two.
    static int CellsBrightened(const TargaImage& dry, const TargaImage& wet)
    {
        int cells = 0;
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column) {
                int brighter = CountCells(dry, wet, column * 160, 20 + row * 120, column * 160 + 160, 20 + row * 120 + 120);
                cells += brighter >= 20 ? 1 : 0;
            }
        return cells;
    }
    static int CountCells(const TargaImage& dry, const TargaImage& wet, int x0, int y0, int x1, int y1)
    {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                std::array<int, 3> before = PixelAt(dry, x, y);
                std::array<int, 3> after = PixelAt(wet, x, y);
                count += after[0] + after[1] + after[2] - before[0] - before[1] - before[2] > 45 ? 1 : 0;
            }
        return count;
    }
};

TEST_F(ClientServicesEndToEnd, AJoinedGamePlaysTheLevelsTrackShowsTheHostsMessageAndHearsTheRain)
{
    if (!std::getenv("EMBERLODE_GAME_DIR"))
        GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
    ASSERT_TRUE(app.StartUp());
    gUserVarSystem->SetStringByName("r_screenshotType", "2");
    Frame();
    EXPECT_EQ(PlayingTrack(), "Music/theme.ogg");

    // Under the busy cursor ("uiBusy") the theme's stream is not refilled: run dry (stopped,
    // every buffer spent), it stays silent until the cursor goes, then plays on.
    ALuint theme = StreamingSource();
    ASSERT_NE(theme, 0u);
    Tap(SDL_SCANCODE_GRAVE);
    TypeLine("uiBusy");
    ASSERT_EQ(gUISystem->GetCurrentCursor(), UISystem::kCursorBusy);
    alSourceStop(theme);
    Frame();
    EXPECT_EQ(StateOf(theme), AL_STOPPED) << "refilled under the busy cursor";
    for (int i = 0; i < 20 && gUISystem->GetCurrentCursor() == UISystem::kCursorBusy; ++i)
        Frame();
    ASSERT_NE(gUISystem->GetCurrentCursor(), UISystem::kCursorBusy);
    Frame();
    EXPECT_EQ(StateOf(theme), AL_PLAYING);
    EXPECT_EQ(PlayingTrack(), "Music/theme.ogg");

    // "start" shows the busy cursor while the game is set up, and the music waits under it too.
    TypeLine("start both");
    ASSERT_EQ(gUISystem->GetCurrentCursor(), UISystem::kCursorBusy) << "no busy cursor while the game is set up";
    // The level's track takes the channel in the first frame, its new stream replacing the
    // theme's; stopped in the next, still under the busy cursor, it is not refilled.
    std::string titleTrack = PlayingTrack();
    for (int i = 0; i < 4 && PlayingTrack() == titleTrack; ++i)
        Frame();
    ASSERT_NE(PlayingTrack(), titleTrack);
    ASSERT_EQ(gUISystem->GetCurrentCursor(), UISystem::kCursorBusy);
    ALuint waiting = StreamingSource();
    ASSERT_NE(waiting, 0u);
    alSourceStop(waiting);
    Frame();
    ASSERT_EQ(gUISystem->GetCurrentCursor(), UISystem::kCursorBusy);
    EXPECT_EQ(StateOf(waiting), AL_STOPPED) << "refilled while the game is set up";
    Tap(SDL_SCANCODE_GRAVE);
    for (int i = 0; i < 40 && !(gClientApp->IsActive() && gClientApp->GetLocalPlayer()->GetBody()); ++i)
        Frame();
    EXPECT_NE(gUISystem->GetCurrentCursor(), UISystem::kCursorBusy);
    PlayerClient* player = gClientApp->GetLocalPlayer();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->GetBody(), nullptr);

    // The level's track follows the theme on the music channel.
    std::string track = gWorld->GetLevelMusicName(player->GetPosition().level);
    ASSERT_FALSE(track.empty());
    EXPECT_NE(track, "Music/theme.ogg");
    EXPECT_EQ(PlayingTrack(), track);

    // A message of the world host arrives with the next update and shows in the log.
    gGame->SendMessage("$$LeadingCovenantInPowerIsNow$$", 3);
    bool shown = false;
    for (int i = 0; i < 4 && !shown; ++i) {
        Frame();
        for (const TextEvents::Record& record : gTextEvents->GetRecords())
            shown = shown || record.text == "$$LeadingCovenantInPowerIsNow$$";
    }
    EXPECT_TRUE(shown);

    // Rain over the player: a loop in one of the rain slots, and a darker ambient light.
    ASSERT_GT(WeatherClient::GetPlayerAreaWeatherMult(), 0.0f) << "the start level has no weather";
    TargaImage dry = Screenshot();
    RainOver(player->GetPosition());
    for (int i = 0; i < 4; ++i)
        Frame();
    int32_t owner = player->GetEntityNumber();
    SoundInstance* rain = gSoundSystem->FindOwnerChannel(owner, WeatherClient::kRainSlotA);
    if (!rain)
        rain = gSoundSystem->FindOwnerChannel(owner, WeatherClient::kRainSlotB);
    ASSERT_NE(rain, nullptr);
    EXPECT_TRUE(rain->IsLooping());
    EXPECT_EQ(gResourceManager->GetName(rain->GetResource()).rfind("Sounds/Weather/rain", 0), 0u);
    Color clear = gGameClient->GetAmbientColour();
    Color lit = gGameClient->GetWeatheredAmbient();
    EXPECT_GT(clear.r + clear.g + clear.b, 0.0f);
    EXPECT_LT(lit.r + lit.g + lit.b, clear.r + clear.g + clear.b);
    // The listener is the player, and the loop lives with the player's mirror.
    EXPECT_EQ(gSoundSystem->GetWorld().GetLocalPlayerEntity(), owner);
    EXPECT_EQ(gSoundSystem->GetWorld().GetListenerReference().level, player->GetPosition().level);
    Frames(10);
    ExpectTheRainFallsInTheWind();
    // Seen: the drops brighten the darkened world across the screen, not only at the player.
    // Where the drops stand in one given frame is chance: a join a frame slower, as under load,
    // moves them all. So frames run, a second at most, until one that no lightning lights shows
    // them.
    int brightened = 0;
    FramesUntil(
        [&] {
            bool flash = gGameClient->GetWeather().lightningBrightness > 0.0f;
            brightened = flash ? 0 : CellsBrightened(dry, Screenshot());
            return brightened >= 9;
        },
        20);
    EXPECT_GE(brightened, 9) << "no rain is seen";
    KeepFailedFrame("ClientServicesEndToEnd");
}

// While the world host holds a town attack open, the player hears the town's alarm, as the
// client learns of the attack from the world's quests it is sent.
TEST_F(ClientServicesEndToEnd, AnOpenTownAttackSoundsTheTownsAlarm)
{
    if (!std::getenv("EMBERLODE_GAME_DIR"))
        GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
    ASSERT_NE(JoinByConsole(), nullptr);
    ASSERT_TRUE(gSoundSystem->IsInitialised());
    auto alarms = [] { return ChannelsPlaying("Sounds/town_being_attacked.ogg"); };
    Frames(30);
    EXPECT_EQ(alarms(), 0) << "a quiet town";
    ASSERT_NE(gGame->GetQuests().StartQuestOfType(QuestType::TownAttack, nullptr), nullptr);
    int heard = 0;
    for (int i = 0; i < 60 && heard == 0; ++i) {
        Frame();
        heard = alarms();
    }
    EXPECT_EQ(heard, 1) << "the alarm of a town under attack";
}

// A goblin set down by the hero takes him for a foe by the shipped factions alone and cries out as
// it sights him: the world host's cry plays on the client. Each family's cries, and the blows by
// their kind, are the world host's own tests.
TEST_F(ClientServicesEndToEnd, AGoblinCriesOutAtTheHeroItSights)
{
    if (!std::getenv("EMBERLODE_GAME_DIR"))
        GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
    Player* hero = JoinByConsole();
    ASSERT_NE(hero, nullptr);
    ASSERT_TRUE(gSoundSystem->IsInitialised());
    hero->flags |= EntityFlag::Invulnerable;
    ClearTheStage();
    const std::string cry = "Sounds/Creatures/goblin_sight.wav";
    bool heard = false;
    ASSERT_NE(AddGoblin(Vector2{110.0f, 0.0f}), nullptr);
    for (int i = 0; i < 200 && !heard; ++i) {
        Frame();
        heard = heard || ChannelsPlaying(cry) > 0;
    }
    EXPECT_TRUE(heard) << "no cry at the hero sighted";
}

// A goblin chasing the hero, who runs from it round a wide ring faster than it can follow, tires of
// the chase after its time and grumbles off; a quest's renegade and thief, townsfolk gone over to
// the goblins, curse as persons do, not as goblins.
TEST_F(ClientServicesEndToEnd, AGoblinThatTiresOfTheChaseIsHeardGivingItUp)
{
    if (!std::getenv("EMBERLODE_GAME_DIR"))
        GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
    Player* hero = JoinByConsole();
    ASSERT_NE(hero, nullptr);
    hero->flags |= EntityFlag::Invulnerable;
    struct Row {
        const char* chaser;
        const char* gaveUp;
    };
    const Row rows[] = {
        {"MonsterGoblinScout", "Sounds/Creatures/goblin_giveup.wav"},
        {"NpcRenegadeClassWarden", "Sounds/Creatures/outlaw_giveup.wav"},
        {"NpcThief", "Sounds/Creatures/outlaw_giveup.wav"},
    };
    const std::string grumble = "Sounds/Creatures/goblin_giveup.wav";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.chaser);
        ClearTheStage();
        Frames(40);
        Actor* chaser = AddMonster(row.chaser, Vector2{110.0f, 0.0f});
        ASSERT_NE(chaser, nullptr);
        for (int i = 0; i < 40 && chaser->GetCurrentTarget() != hero; ++i)
            Frame();
        ASSERT_EQ(chaser->GetCurrentTarget(), hero) << "it never went for the hero";
        const std::string gaveUp = row.gaveUp;
        bool heard = false;
        bool grumbled = false;
        constexpr float kRing = 300.0f;
        constexpr float kSpeed = 200.0f;
        WorldPos centre = hero->position.Offset(Vector2{-kRing, 0.0f});
        for (int frame = 0; frame < 500 && !heard; ++frame) {
            float angle = kSpeed / kRing * static_cast<float>(frame) * 0.05f;
            hero->Warp(centre.Offset(Vector2{kRing * std::cos(angle), kRing * std::sin(angle)}));
            Frame();
            heard = heard || ChannelsPlaying(gaveUp) > 0;
            grumbled = grumbled || (gaveUp != grumble && ChannelsPlaying(grumble) > 0);
        }
        EXPECT_TRUE(heard) << "it gave up the chase without its own cry";
        EXPECT_FALSE(grumbled) << "a person gave up the chase with a goblin's grumble";
        hero->Warp(centre.Offset(Vector2{kRing, 0.0f}));
    }
}

// Knives the hero left lying on the ground go with their world: a new world's first moments are
// not filled with their fading.
TEST_F(ClientServicesEndToEnd, TheKnivesLeftInOneWorldAreNotHeardFadingInTheNext)
{
    if (!std::getenv("EMBERLODE_GAME_DIR"))
        GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
    Player* hero = JoinByConsole();
    ASSERT_NE(hero, nullptr);
    ASSERT_TRUE(gSoundSystem->IsInitialised());
    const std::string fade = "Sounds/Items/fade.wav";
    int32_t lying = 0;
    for (int i = 0; i < 49; ++i) {
        auto knife = std::make_unique<Item>();
        knife->Load(gDatabase->FindEntryByName("EmberKnife"));
        lying += ItemGround::Drop(hero->position, knife, false, true, false) ? 1 : 0;
    }
    ASSERT_GT(lying, 40) << "the knives lie round the hero";
    Frames(10);
    ASSERT_EQ(ChannelsPlaying(fade), 0) << "none has faded yet";
    ASSERT_TRUE(ExecuteCommandLine("newWorld 0 Average Normal 0"));
    int32_t heard = 0;
    for (int i = 0; i < 40; ++i) {
        Frame();
        heard = std::max(heard, ChannelsPlaying(fade));
    }
    EXPECT_TRUE(gGameClient->IsStarted()) << "the new world began";
    EXPECT_EQ(heard, 0) << "the old world's knives were heard fading in the new one";
}

} // namespace
