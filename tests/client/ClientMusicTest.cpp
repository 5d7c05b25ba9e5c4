// ClientMusicTest -- the client's music choice (menus first, the theme outside a game, the level's track or the override in one), the same track only changing its volume, the levels' sound banks and the NPC voices, on the real sound system over a recording driver.
#include "client/ClientServicesWorld.h"

#include "client/WeatherClient.h"

#include "core/Database.h"
#include "core/DatabaseEntry.h"
#include "entities/Actor.h"
#include "support/LogLines.h"
#include "support/ShippedGame.h"
#include "world/AreaDefinition.h"
#include "world/Level.h"
#include "world/World.h"

namespace {

// Fixture for the music choice. Before each test it calls WriteTrack for each of the four tracks
// the tests expect to hear: the theme, the level's track, the menus' track and the override.
class ClientMusicChoice : public ClientServicesWorld {
protected:
    void SetUp() override
    {
        for (const char* track : {"Music/theme.ogg", "Music/meadow.ogg", "Music/menu.ogg", "Music/battle.ogg"})
            WriteTrack(track);
    }

    // Joins through JoinWithTuning with a theme and a two-second MusicFadeTime, plus any extra
    // records. It then gives the player's level's area the meadow track, so that UpdateMusic
    // inside a game has a level track to choose. A failed ASSERT_NE here returns only from this
    // helper, not from the calling test.
    void JoinWithMusic(const std::string& records = "")
    {
        JoinWithTuning("ThemeMusicName \"Music/theme.ogg\"\nMusicFadeTime 2", records);
        Level* level = gWorld->GetLevel(link->position.level);
        ASSERT_NE(level, nullptr);
        level->area->musicName = "Music/meadow.ogg";
    }

    // Every test reaches the music object through the game client, so the fixture and the client
    // share one instance.
    ClientMusic& Music() { return gameClient->GetMusic(); }
};

// Checks the choice outside a game and then inside one. With no game joined the theme is chosen;
// after joining, the level's area track replaces it.
TEST_F(ClientMusicChoice, TheThemePlaysOutsideAGameAndTheLevelsTrackInOne)
{
    // Only the GameSystem record is loaded, with no join, so the level has no track and no menu
    // music is set.
    LoadRecords("GameSystem\n{\n    ThemeMusicName \"Music/theme.ogg\"\n    MusicFadeTime 2\n}\n");
    Music().LoadGameSystem(database);
    Music().UpdateMusic();
    EXPECT_EQ(PlayingTrack(), "Music/theme.ogg");
    EXPECT_EQ(Music().GetMusicName(), "Music/theme.ogg");
    // The cross-fade takes the record's two seconds.
    EXPECT_TRUE(sound->GetChannel(sound->GetMusicChannel())->IsFading());

    // Joining sets the level's track, so the next update switches away from the theme.
    JoinWithMusic();
    Music().UpdateMusic();
    EXPECT_EQ(PlayingTrack(), "Music/meadow.ogg");
}

// Menu music wins even while the level has its own track. Clearing it lets the next update fall
// back to the level's track.
TEST_F(ClientMusicChoice, TheMenusMusicComesFirstEvenInAGame)
{
    JoinWithMusic();
    ui.menuMusic = "Music/menu.ogg";
    Music().UpdateMusic();
    EXPECT_EQ(PlayingTrack(), "Music/menu.ogg");
    ui.menuMusic.clear();
    Music().UpdateMusic();
    EXPECT_EQ(PlayingTrack(), "Music/meadow.ogg");
}

// Track names are compared without regard to case. A name that differs only in case counts as the
// playing track, so nothing is restarted.
TEST_F(ClientMusicChoice, TheSameTrackInAnotherCaseOnlyChangesTheVolume)
{
    JoinWithMusic();
    Music().UpdateMusic();
    // The music channel is captured here because a real change of track would move to the other
    // music channel.
    int32_t channel = sound->GetMusicChannel();
    gWorld->GetLevel(link->position.level)->area->musicName = "MUSIC/Meadow.OGG";
    // Three updates show that the case-only difference does not cause a switch on a later frame
    // either.
    for (int frame = 0; frame < 3; ++frame)
        Music().UpdateMusic();
    // PlayMusic would have moved the track to the other music channel.
    EXPECT_EQ(sound->GetMusicChannel(), channel);
    // The name keeps the spelling it was started with, not the new casing.
    EXPECT_EQ(Music().GetMusicName(), "Music/meadow.ogg");
}

// An override record replaces the level's track at its own volume. Setting the same record again
// only changes the volume. An id with no record, or a record whose Music field names another
// record rather than a file, clears the override.
TEST_F(ClientMusicChoice, AnOverrideReplacesTheLevelsTrackAtItsVolumeUntilItsRecordIsGone)
{
    // MusicBattle is a Music record naming a file. ActorOgre's Music field names MusicBattle, a
    // record rather than a file, so it must not count as an override.
    JoinWithMusic("MusicBattle\n{\n    Type Music\n    Music \"Music/battle.ogg\"\n}\n"
                  "ActorOgre\n{\n    Music MusicBattle\n}\n");
    const DatabaseEntry* record = database.FindEntryByName("MusicBattle");
    ASSERT_NE(record, nullptr);
    // The override takes the record's id and a volume of 0.5.
    Music().SetMusicOverride(record->GetId(), 0.5f);
    Music().UpdateMusic();
    EXPECT_EQ(PlayingTrack(), "Music/battle.ogg");
    // At the end of the two seconds' fade-in.
    Advance(2.0f);
    // The sound system must be updated after time advances for the fade to reach its target
    // volume.
    sound->Update();
    EXPECT_FLOAT_EQ(sound->GetChannel(sound->GetMusicChannel())->GetVolume(), 0.5f);
    // The same record again only takes the new volume.
    Music().SetMusicOverride(record->GetId(), 0.25f);
    EXPECT_EQ(Music().GetMusicOverrideName(), "Music/battle.ogg");
    // An id without a record is no override: the level's track returns.
    Music().SetMusicOverride(-1, 1.0f);
    EXPECT_EQ(Music().GetMusicOverrideName(), "");
    // Nor is a creature's, whose "Music" names its music record and no file.
    Music().SetMusicOverride(database.FindEntryByName("ActorOgre")->GetId(), 1.0f);
    EXPECT_EQ(Music().GetMusicOverrideName(), "");
    // With no override left, the level's meadow track plays again.
    Music().UpdateMusic();
    EXPECT_EQ(PlayingTrack(), "Music/meadow.ogg");
}

// Setting the music volume to zero empties the chosen name and fades the playing channel out.
// Further frames must not restart the track. Restoring the volume brings the level's track back.
TEST_F(ClientMusicChoice, AtMusicVolumeZeroTheTrackFadesOutOnceAndReturnsWithTheVolume)
{
    JoinWithMusic();
    Music().UpdateMusic();
    int32_t first = sound->GetMusicChannel();
    // The variable is set as a string, and sound->Update runs before UpdateMusic so the music sees
    // the new volume.
    vars.SetStringByName("s_volumeMusic", "0");
    sound->Update();
    Music().UpdateMusic();
    EXPECT_EQ(Music().GetMusicName(), "");
    EXPECT_TRUE(sound->GetChannel(first)->IsFadingOut());
    // Three one-second frames run past the two-second fade. Each frame updates both systems, which
    // shows the track does not come back while the volume stays at zero.
    for (int frame = 0; frame < 3; ++frame) {
        Advance(1.0f);
        sound->Update();
        Music().UpdateMusic();
    }
    EXPECT_EQ(PlayingTrack(), "");
    // Once the volume is back to 1, a single update of each system restarts the level's track.
    vars.SetStringByName("s_volumeMusic", "1");
    sound->Update();
    Music().UpdateMusic();
    EXPECT_EQ(PlayingTrack(), "Music/meadow.ogg");
}

// With no GameSystem record, loading logs exactly one error, no theme plays, and the interface
// sound slots stay at -1.
TEST_F(ClientMusicChoice, WithoutTheGameSystemRecordOneErrorAndNoTheme)
{
    LoadRecords("Other\n{\n}\n");
    // The count before loading matches the plain text, which also matches lines carrying the
    // colour prefix. So before + 1 means exactly one new error line.
    int before = CountLinesHolding(debug, "GameSystem database entry not found!");
    Music().LoadGameSystem(database);
    EXPECT_EQ(CountLinesHolding(debug, "^c001GameSystem database entry not found!"), before + 1);
    Music().UpdateMusic();
    EXPECT_EQ(PlayingTrack(), "");
    // -1 marks an interface sound with no loaded sound.
    EXPECT_EQ(Music().GetSound(InterfaceSound::ItemPickup), -1);
}

// Each SoundName key in the tuning fills the slot of its InterfaceSound. A sound with no key, such
// as MessageAlert here, stays at -1.
TEST_F(ClientMusicChoice, TheInterfaceSoundsTakeTheirSlotsInTheKeysOrder)
{
    WriteSound("Sounds/pickup.wav");
    WriteSound("Sounds/lost.wav");
    JoinWithTuning("SoundNameItemPickup \"Sounds/pickup.wav\"\nSoundNameLostGame \"Sounds/lost.wav\"");
    EXPECT_EQ(manager->GetName(Music().GetSound(InterfaceSound::ItemPickup)), "Sounds/pickup.wav");
    EXPECT_EQ(manager->GetName(Music().GetSound(InterfaceSound::LostGame)), "Sounds/lost.wav");
    EXPECT_EQ(Music().GetSound(InterfaceSound::MessageAlert), -1);
    // Playing one slot plays only that slot's sound.
    Music().PlayInterfaceSound(InterfaceSound::ItemPickup);
    EXPECT_EQ(PlayingSounds(), std::vector<std::string>{"Sounds/pickup.wav"});
}

// ---- Level sound banks ----

class ClientMusicLevels : public ClientServicesWorld {
protected:
    // Each test here gets a wind sound and a bank file whose baseSound names it. The levels' areas
    // are pointed at that bank by the tests themselves.
    void SetUp() override
    {
        WriteSound("Sounds/wind.wav");
        folder.Write("Assets/Sounds/meadow.lsb", "baseSound \"Sounds/wind.wav\"\n");
    }
};

// Loading level 1 sizes the bank list to index + 1, which is 2. Slot 0 stays -1 because it was
// never loaded. Out-of-range indices leave the list as it is.
TEST_F(ClientMusicLevels, EveryLoadedLevelOfTheWorldHasItsBankAndNoneBeyondIt)
{
    StartAndJoin();
    for (int32_t i = 0; i < gWorld->GetLevelCount(); ++i)
        gWorld->GetLevel(i)->area->soundFileName = "Sounds/meadow.lsb";
    ClientMusic& music = gameClient->GetMusic();
    music.OnLevelLoaded(1);
    EXPECT_EQ(music.GetLevelSoundBankCount(), 2);
    EXPECT_EQ(music.GetLevelSoundBank(0), -1);
    EXPECT_EQ(manager->GetName(music.GetLevelSoundBank(1)), "Sounds/meadow.lsb");
    // An index past the world's list would size the list: it is left out.
    music.OnLevelLoaded(gWorld->GetLevelCount());
    // Indices of 1 << 30 and -1 are also refused, so neither a huge resize nor a negative index
    // reaches the list.
    music.OnLevelLoaded(1 << 30);
    music.OnLevelLoaded(-1);
    EXPECT_EQ(music.GetLevelSoundBankCount(), 2);
    // Unloading clears the slot back to -1.
    music.OnLevelUnloaded(1);
    EXPECT_EQ(music.GetLevelSoundBank(1), -1);
    // Unloading an index beyond the list must do nothing. The test only needs it to return.
    music.OnLevelUnloaded(7);
}

// The base sound of the player's level bank starts only after the bank is loaded and the editor is
// closed. Repeated updates do not start it twice, and a reset of the game client clears it.
TEST_F(ClientMusicLevels, TheBankOfThePlayersLevelStartsItsBaseSoundOnce)
{
    StartAndJoin();
    int32_t here = link->position.level;
    gWorld->GetLevel(here)->area->soundFileName = "Sounds/meadow.lsb";
    ClientMusic& music = gameClient->GetMusic();
    // No bank has been loaded yet, so there is no level sound.
    music.UpdateLevelSounds(0.1f);
    EXPECT_EQ(music.GetLevelSoundName(), "");
    music.OnLevelLoaded(here);
    // The level's sounds wait while the area editor is open.
    bool editorOpen = true;
    // The lambda captures editorOpen by reference, so flipping the local variable changes what the
    // hook answers.
    app->GetHooks().editorOpen = [&editorOpen] { return editorOpen; };
    music.UpdateLevelSounds(0.1f);
    EXPECT_EQ(music.GetLevelSoundName(), "");
    EXPECT_TRUE(PlayingSounds().empty());
    editorOpen = false;
    music.UpdateLevelSounds(0.1f);
    // The second update checks "once": PlayingSounds must still hold a single wind sound.
    music.UpdateLevelSounds(0.1f);
    EXPECT_EQ(music.GetLevelSoundName(), "Sounds/wind.wav");
    EXPECT_EQ(PlayingSounds(), std::vector<std::string>{"Sounds/wind.wav"});
    // A new game forgets the level sound.
    gameClient->Reset();
    EXPECT_EQ(music.GetLevelSoundName(), "");
}

// Covers the path through the world's callbacks rather than direct calls. The world is created and
// the client's callbacks are registered before the game starts. Generating and releasing level 0
// then load and clear its bank.
TEST_F(ClientMusicLevels, TheWorldsLevelCallbacksLoadAndReleaseTheBanks)
{
    gWorld->Create();
    GameClient::RegisterLevelCallbacks();
    StartAndJoin();
    for (int32_t i = 0; i < gWorld->GetLevelCount(); ++i)
        gWorld->GetLevel(i)->area->soundFileName = "Sounds/meadow.lsb";
    gWorld->NotifyLevelGenerated(0, true);
    EXPECT_EQ(manager->GetName(gameClient->GetMusic().GetLevelSoundBank(0)), "Sounds/meadow.lsb");
    gWorld->NotifyLevelReleased(0, true);
    EXPECT_EQ(gameClient->GetMusic().GetLevelSoundBank(0), -1);
}

// ---- NPC voices ----

class ClientMusicVoice : public ClientServicesWorld {
protected:
    // Fixture for NPC voices. It writes the voice file and starts with a DialogSoundSystem record
    // mapping ChatGreeting to it. It runs one client frame so entities are mirrored, and makes the
    // player's own entity the chat partner so a partner exists.
    void SetUp() override
    {
        WriteSound("Sounds/Voices/greeting.wav");
        StartAndJoin("DialogSoundSystem\n{\n    ChatGreeting \"Sounds/Voices/greeting.wav\"\n}\n");
        ClientFrame(0);
        link->chatPartner = link->GetEntityNumber();
    }

    // The channel that plays the voice; null when none does.
    SoundInstance* VoiceChannel()
    {
        // Scans every channel and returns the first active one in the dialog slot.
        for (int32_t i = 0; i < SoundSystem::kChannelCount; ++i) {
            SoundInstance* channel = sound->GetChannel(i);
            if (channel->IsActive() && channel->GetSlot() == kSoundSlotDialog)
                return channel;
        }
        return nullptr;
    }
};

// Three shapes of line all resolve to ChatGreeting: text before the $$ marker with a tilde suffix,
// the marker alone, and no marker but a tilde suffix. Each one plays the voice owned by the chat
// partner.
TEST_F(ClientMusicVoice, TheVoiceKeyIsCutAfterTheMarkerAndBeforeTheTilde)
{
    ASSERT_NE(gameClient->GetEntity(link->chatPartner), nullptr);
    for (const char* text : {"Elder: $$ChatGreeting~2", "$$ChatGreeting", "ChatGreeting~anything"}) {
        gameClient->GetMusic().PlayNpcChatVoice(text);
        SoundInstance* voice = VoiceChannel();
        ASSERT_NE(voice, nullptr) << text;
        EXPECT_EQ(voice->GetOwner(), link->chatPartner);
        EXPECT_EQ(manager->GetName(voice->GetResource()), "Sounds/Voices/greeting.wav");
        // The console command stops the voice and resets the stored voice handle to -1 before the
        // next shape is tried.
        ExecuteCommandLine("stopNpcChatSound");
        EXPECT_EQ(VoiceChannel(), nullptr) << text;
        EXPECT_EQ(gameClient->GetMusic().GetNpcChatSound(), -1);
    }
}

TEST_F(ClientMusicVoice, AnUnknownKeyOrNoPartnerPlaysNothingAndANewLineReplacesTheOld)
{
    // ChatFarewell has no entry in the DialogSoundSystem record, so nothing plays.
    gameClient->GetMusic().PlayNpcChatVoice("$$ChatFarewell~1");
    EXPECT_EQ(VoiceChannel(), nullptr);
    gameClient->GetMusic().PlayNpcChatVoice("$$ChatGreeting");
    // Playing the same line twice leaves one sound, because the new voice replaces the old one.
    gameClient->GetMusic().PlayNpcChatVoice("$$ChatGreeting");
    EXPECT_EQ(PlayingSounds().size(), 1u);
    ExecuteCommandLine("stopNpcChatSound");
    // Without a chat partner, no voice is played even for a known key.
    link->chatPartner = -1;
    gameClient->GetMusic().PlayNpcChatVoice("$$ChatGreeting");
    EXPECT_EQ(VoiceChannel(), nullptr);
}

} // namespace

namespace {

// ---- The player's pick-up ----

class ClientMusicPickup : public ClientServices<PlayerClientWorld> {
protected:
    // Records for the pick-up and fight tests: a pebble item with a pickup sound, a Music record
    // with intensity settings, and a monster type whose Music names that record. The player is
    // made before joining.
    void SetUp() override
    {
        WriteSound("Sounds/UI/pebble.wav");
        StartWorldOnly("", "ItemPebble\n{\n    Type Item\n    PickupSoundName \"Sounds/UI/pebble.wav\"\n}\n"
                           "MusicBrawl\n{\n    Type Music\n    Music \"Music/brawl.ogg\"\n    IntensityMult 1\n"
                           "    PainIntensity 5\n    MaxIntensity 10\n    MinVolumeIntensity 1\n"
                           "    MaxVolumeIntensity 10\n}\n"
                           "ArchetypeBrute\n{\n    Type MonsterArchetype\n    InitChance 1\n    SpawnChance 1\n}\n"
                           "ActorBrute\n{\n    Type Actor\n}\n"
                           "MonsterBrute\n{\n    Type MonsterType\n    Archetype ArchetypeBrute\n"
                           "    Definition ActorBrute\n    MinLevel 1\n    MaxLevel 1\n    Music MusicBrawl\n}\n");
        MakePlayer();
        Join();
    }
};

TEST_F(ClientMusicPickup, TheFightMusicTheHostChoosesBecomesTheClientsOverride)
{
    // The brute is spawned 20 units from the host's player on the same level.
    auto* brute = Spawn<Actor>(hostPlayer->position.x + 20.0f, hostPlayer->position.y, hostPlayer->position.level);
    brute->SetUpFromMonsterType(gameData.FindMonsterType("MonsterBrute"), 1, false);
    ASSERT_NE(brute->GetMusic(), nullptr);
    // A pain event from the brute raises the host player's intensity. Three 50-unit client frames
    // then give the host's music choice time to reach the client's override.
    hostPlayer->intensity.Add(brute, IntensityEvent::Pain);
    for (int frame = 0; frame < 3; ++frame)
        ClientFrame(50);
    EXPECT_EQ(gameClient->GetMusic().GetMusicOverrideName(), "Music/brawl.ogg");
}

TEST_F(ClientMusicPickup, ReachingForAnItemPlaysItsPickupSoundAtThePlayerOnce)
{
    Entity* pebble = Spawn<Entity>(hostPlayer->position.x + 20.0f, hostPlayer->position.y, hostPlayer->position.level);
    // Two frames let the pebble reach the client as a mirrored entity.
    ClientFrame(50);
    ClientFrame(50);
    EntityClient* mirror = gameClient->GetEntity(pebble->entityNumber);
    ASSERT_NE(mirror, nullptr);
    // The mirror's record is set directly, so the pickup sound comes from ItemPebble's
    // PickupSoundName.
    mirror->record = database.FindEntryByName("ItemPebble");
    player->SetTarget(mirror, true);
    ASSERT_TRUE(player->SetInteractionMode(false, 23, false));
    EXPECT_EQ(PlayingSounds(), std::vector<std::string>{"Sounds/UI/pebble.wav"});
    SoundInstance* played = nullptr;
    // The scan starts after the music channels, so a music track is never taken for the pickup
    // sound.
    for (int32_t i = SoundSystem::kMusicChannels; i < SoundSystem::kChannelCount && !played; ++i)
        if (sound->GetChannel(i)->IsActive())
            played = sound->GetChannel(i);
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(played->GetOwner(), player->GetEntityNumber());
    // Without a sound named nothing plays.
    mirror->record = nullptr;
    // Releasing the channels first means any sound found afterwards comes from the second
    // interaction.
    sound->ReleaseChannels();
    ASSERT_TRUE(player->SetInteractionMode(false, 23, false));
    EXPECT_TRUE(PlayingSounds().empty());
}

} // namespace

namespace {

// ---- What the game ships ----

class ClientMusicShipped : public ClientServicesWorld {
protected:
    // Links the shipped game into the test folder and mounts its archive, then loads the database
    // and the game data. A failed assert ends SetUp, so the test body is not reached when the
    // shipped files are missing.
    void SetUp() override
    {
        ASSERT_TRUE(LinkShippedGame(folder.Path()));
        ASSERT_TRUE(DatabaseWorld::game.files.MountArchive("assets001.zip"));
        database.Load();
        gameData.Load(database);
    }
};

TEST_F(ClientMusicShipped, EveryInterfaceSoundTheWeatherAndTheVoicedLinePlay)
{
    ClientMusic& music = gameClient->GetMusic();
    music.LoadGameSystem(database);
    // Every interface sound has a slot and plays on its own. Channels are released before each
    // play, so a count of 1 is that sound's.
    for (int32_t i = 0; i < ClientMusic::kSoundCount; ++i) {
        auto which = static_cast<InterfaceSound>(i);
        ASSERT_NE(music.GetSound(which), -1) << i;
        sound->ReleaseChannels();
        music.PlayInterfaceSound(which);
        EXPECT_EQ(PlayingSounds().size(), 1u) << i;
    }
    EXPECT_EQ(music.GetThemeMusicName(), "Music/theme.ogg");

    WeatherClient weather;
    // Weather setup from the shipped database must find its thunder sound, keep lowest sunlight
    // above zero, and log no line holding the checked text.
    weather.Init(database);
    EXPECT_NE(weather.GetThunderSound(), -1);
    EXPECT_GT(weather.lowestSunlightMult, 0.0f);
    EXPECT_EQ(CountLinesHolding(debug, "outside a to z"), 0);

    const DatabaseEntry* voices = database.FindEntryByName("DialogSoundSystem");
    ASSERT_NE(voices, nullptr);
    // The voice record carries a non-empty entry for the vendor trade line.
    EXPECT_NE(voices->GetString("ChatVendorTrade1"), "");
}

} // namespace
