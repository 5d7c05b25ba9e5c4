// SoundBankResourceTest -- ".snd" banks, ".lsb" level banks and the sound files behind them, through the resource manager.
#include "audio/AudioWorld.h"
#include "audio/LevelSoundBankResource.h"
#include "audio/MusicResource.h"
#include "audio/SoundBankResource.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <random>

namespace {

// Fixture for resource tests on top of AudioWorld; WriteSounds runs on construction, so each test
// starts with what it writes. Tests that do not call Start check only what parsing and loading
// produce.
class BankWorld : public AudioWorld {
protected:
    BankWorld() { WriteSounds(); }

    // Loads through the fixture and casts the managed resource to T; the result is null when the
    // resource is of another type, so tests assert it before use.
    template <class T>
    T* LoadAs(const std::string& name, ResourceHandle& handle)
    {
        Load(name, handle);
        return dynamic_cast<T*>(manager->Get(handle));
    }

    // A bank parsed straight from text, outside the manager.
    static std::unique_ptr<SoundBankResource> ParsedBank(const std::string& text)
    {
        // The text's bytes are passed with their length and no terminator, so the parser works
        // from the length alone.
        auto bank = std::make_unique<SoundBankResource>();
        bank->Parse(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
        return bank;
    }
};

} // namespace

// The WAV's sample count of 200 is what the driver is asked to make a buffer of, and the handle
// the test driver returns, 101, is what the sound keeps; that buffer is deleted exactly once at
// Shutdown.
TEST_F(BankWorld, AWavBecomesADriverBufferWhileSoundIsOn)
{
    ASSERT_TRUE(Start());
    ResourceHandle handle;
    auto* sound = LoadAs<SoundResource>("Sounds/stereo.wav", handle);
    ASSERT_NE(sound, nullptr);
    EXPECT_FALSE(sound->IsFailed());
    EXPECT_TRUE(sound->IsStereo());
    EXPECT_EQ(sound->GetSampleCount(), 200);
    EXPECT_EQ(sound->GetBitsPerSample(), 16);
    EXPECT_EQ(sound->GetSampleRate(), 22050);
    EXPECT_EQ(sound->GetBuffer(), 101u);
    EXPECT_EQ(driver->buffersMade, (std::vector<int32_t>{200}));
    // Freed with the resources, while the driver is still there.
    handle.Reset();
    manager->Shutdown();
    EXPECT_EQ(driver->CountCalls("DeleteBuffer 101"), 1);
}

// Samples the driver cannot take as they are would play as noise or silence: each kind is
// refused with one line that names the file and the kind, and plain PCM plays as it is.
TEST_F(BankWorld, AWavOfAKindNotReadIsRefusedWithOneLineAndPlainPcmPlays)
{
    ASSERT_TRUE(Start());
    struct Row {
        const char* kind;
        WavLayout layout;
    };
    // Each row gives the kind the refusal line should name, empty for layouts that play, and the
    // layout BuildWav writes; the four rows with an empty kind are the only ones expected to make
    // buffers.
    const Row rows[] = {
        {"a-law", {1, 8, 8000, 0, -1, -1, 6}},
        {"mu-law", {1, 8, 8000, 0, -1, -1, 7}},
        {"ADPCM", {1, 4, 22050, 0, -1, -1, 2}},
        {"ADPCM", {2, 4, 22050, 0, -1, -1, 0x11}},
        {"floating-point", {1, 32, 44100, 0, -1, -1, 3}},
        {"floating-point", {2, 32, 44100, 24, -1, -1, 0xFFFE, 3}},
        {"24-bit", {2, 24, 44100}},
        {"4-channel", {4, 16, 44100}},
        {"6-channel", {6, 16, 44100, 24, -1, -1, 0xFFFE, 1}},
        {"", {1, 8, 11025}},
        {"", {2, 8, 11025}},
        {"", {1, 16, 22050}},
        {"", {2, 16, 44100, 24, -1, -1, 0xFFFE, 1}},
    };
    // Rows are numbered into their file names so no two rows share a file.
    int number = 0;
    for (const Row& row : rows) {
        std::string name = "Sounds/kind" + std::to_string(++number) + ".wav";
        WriteAsset(name, AsText(BuildWav(std::vector<uint8_t>(480, 0x40), row.layout)));
        // Buffer and refusal counts are taken before each load so the checks below see only this
        // row's change.
        size_t made = driver->buffersMade.size();
        int refusals = CountLogged("is not read");
        ResourceHandle handle;
        auto* sound = LoadAs<SoundResource>(name, handle);
        ASSERT_NE(sound, nullptr) << name;
        bool plays = std::string(row.kind).empty();
        // A sound plays exactly when it got a non-zero buffer, which the empty-kind rows alone
        // expect.
        EXPECT_EQ(sound->GetBuffer() != 0, plays) << name << " " << row.kind;
        EXPECT_EQ(driver->buffersMade.size(), made + (plays ? 1 : 0)) << name;
        EXPECT_EQ(CountLogged("is not read"), refusals + (plays ? 0 : 1)) << name;
        if (!plays) {
            // The refusal line carries the file name and the row's kind in this exact wording.
            EXPECT_EQ(CountLogged(name + " is " + row.kind + " sound, which is not read"), 1) << name;
        }
    }
}

// An Ogg file is kept as bytes and handed to the driver as a stream, not as a buffer; the stream
// is made over the file's full byte count, and the test driver's handle 501 is deleted once at
// Shutdown.
TEST_F(BankWorld, AnOggFileKeepsItsBytesAndGetsAStream)
{
    ASSERT_TRUE(Start());
    ResourceHandle handle;
    auto* music = LoadAs<MusicResource>("Music/first.ogg", handle);
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->IsStream());
    EXPECT_TRUE(music->KeepsBytes());
    EXPECT_GT(music->GetByteCount(), 0u);
    EXPECT_EQ(music->GetStream(), 501);
    EXPECT_EQ(driver->streamsMade, (std::vector<uint32_t>{music->GetByteCount()}));
    handle.Reset();
    manager->Shutdown();
    EXPECT_EQ(driver->CountCalls("DeleteStream 501"), 1);
}

// Missing files of each kind still yield resources, marked failed; playing them by handle, as
// owned sounds or as music, leaves the driver with no Play or Start call and the music channel at
// -1.
TEST_F(BankWorld, MissingFilesBecomeFailedPlaceholdersThatPlayNothing)
{
    ASSERT_TRUE(Start());
    ResourceHandle wav;
    ResourceHandle ogg;
    ResourceHandle bank;
    EXPECT_TRUE(LoadAs<SoundResource>("Sounds/none.wav", wav)->IsFailed());
    auto* music = LoadAs<MusicResource>("Sounds/none.ogg", ogg);
    EXPECT_TRUE(music->IsFailed());
    EXPECT_EQ(music->GetStream(), 0);
    EXPECT_TRUE(LoadAs<SoundBankResource>("Sounds/none.snd", bank)->IsFailed());
    for (int32_t handle : {wav.GetValue(), ogg.GetValue(), bank.GetValue()})
        sound->PlayOwnedSound(handle, {}, -1, 0, false, 0.0f, 0.0f);
    sound->PlayMusic(ogg, 0.0f, 1.0f);
    EXPECT_EQ(driver->CountCalls("Play"), 0);
    EXPECT_EQ(driver->CountCalls("Start"), 0);
    EXPECT_EQ(sound->GetMusicChannel(), -1);
}

// Keys match in any case and may share a line; the comment line and words that are no key, such as
// stray and words, are passed over without losing the keys after them. Sound and sound each add
// one name, in order.
TEST_F(BankWorld, ABankReadsEveryKeyInAnyCaseAndPassesOverOtherWords)
{
    WriteAsset("Sounds/bank.snd", "// a comment\nSound Sounds/mono.wav\nsound Sounds/voice.ogg\nMINDIST 12.5\n"
                                  "MaxDist 900 Volume 0.8 VolumeVariation 0.2 stray words Pitch 1.5\n"
                                  "PitchVariation 0.25 PlayDuringPause 1\n");
    ResourceHandle handle;
    auto* bank = LoadAs<SoundBankResource>("Sounds/bank.snd", handle);
    ASSERT_NE(bank, nullptr);
    EXPECT_FALSE(bank->IsFailed());
    ASSERT_EQ(bank->GetSounds().size(), 2u);
    EXPECT_EQ(bank->GetSounds()[0].GetName(), "Sounds/mono.wav");
    EXPECT_EQ(bank->GetSounds()[1].GetName(), "Sounds/voice.ogg");
    EXPECT_EQ(bank->GetMinDistance(), 12.5f);
    EXPECT_EQ(bank->GetMaxDistance(), 900.0f);
    EXPECT_FLOAT_EQ(bank->GetVolume(), 0.8f);
    EXPECT_FLOAT_EQ(bank->GetVolumeVariation(), 0.2f);
    EXPECT_EQ(bank->GetPitch(), 1.5f);
    EXPECT_EQ(bank->GetPitchVariation(), 0.25f);
    EXPECT_TRUE(bank->PlaysDuringPause());
}

// A key with nothing after it, or followed by nan or inf, reads 0 rather than the default;
// PlayDuringPause with no value is false. Empty text leaves the defaults, volume 1 among them.
TEST_F(BankWorld, AKeyWithoutItsValueReadsZeroNotTheDefault)
{
    auto bank = ParsedBank("MinDist\nMaxDist nan\nVolume\nPitch inf\nPlayDuringPause\n");
    EXPECT_EQ(bank->GetMinDistance(), 0.0f);
    EXPECT_EQ(bank->GetMaxDistance(), 0.0f);
    EXPECT_EQ(bank->GetVolume(), 0.0f);
    EXPECT_EQ(bank->GetPitch(), 0.0f);
    EXPECT_FALSE(bank->PlaysDuringPause());
    auto empty = ParsedBank("");
    EXPECT_EQ(empty->GetMinDistance(), SoundBankResource::kDefaultMinDistance);
    EXPECT_EQ(empty->GetMaxDistance(), SoundBankResource::kDefaultMaxDistance);
    EXPECT_EQ(empty->GetVolume(), 1.0f);
}

// Volume 0.8 with variation 0.2 keeps every draw in [0.6, 1.0), the small margin allowing for
// float rounding. 3000 picks over three sounds average 1000 each, so over 800 for each means none
// is starved.
TEST_F(BankWorld, DrawsStayWithinTheVariationAndNeverPickPastTheLastSound)
{
    ASSERT_TRUE(Start());
    WriteAsset("Sounds/three.snd", "Sound Sounds/mono.wav Sound Sounds/other.wav Sound Sounds/stereo.wav\n"
                                   "Volume 0.8 VolumeVariation 0.2\n");
    ResourceHandle handle;
    auto* bank = LoadAs<SoundBankResource>("Sounds/three.snd", handle);
    ASSERT_NE(bank, nullptr);
    int picks[3] = {};
    for (int draw = 0; draw < 3000; ++draw) {
        float volume = bank->GetRandomVolume();
        ASSERT_GE(volume, 0.6f - 1e-6f);
        ASSERT_LT(volume, 1.0f);
        SoundResource* picked = bank->PickSound();
        ASSERT_NE(picked, nullptr);
        // A pick is matched to its index by comparing it with the manager's resource for each of
        // the bank's sounds.
        for (int i = 0; i < 3; ++i)
            picks[i] += manager->Get(bank->GetSounds()[i]) == picked ? 1 : 0;
    }
    for (int count : picks)
        EXPECT_GT(count, 800);
    // The largest draw the stream can make still picks the last sound.
    random.SetState(RandomStream::GameData, 0);
    for (int draw = 0; draw < 70000; ++draw) {
        uint32_t before = random.GetState(RandomStream::GameData);
        if (random.RandomFloat(RandomStream::GameData) >= 32767.0f / 32768.0f) {
            random.SetState(RandomStream::GameData, before);
            EXPECT_EQ(bank->PickSound(), manager->Get(bank->GetSounds()[2]));
            break;
        }
    }
    // With no Pitch key the pitch is 1 and, with no variation, every drawn pitch is 1 too.
    EXPECT_EQ(bank->GetPitch(), 1.0f);
    EXPECT_EQ(bank->GetRandomPitch(), 1.0f);
}

TEST_F(BankWorld, PlayingABankDrawsVolumeThenPitchThenTheSoundFromStreamZero)
{
    ASSERT_TRUE(Start());
    WriteAsset("Sounds/drawn.snd", "Sound Sounds/mono.wav Sound Sounds/other.wav\nMinDist 5 MaxDist 50\n"
                                   "Volume 0.5 VolumeVariation 0.5 Pitch 1 PitchVariation 0.5\n");
    ResourceHandle handle;
    Load("Sounds/drawn.snd", handle);
    // A copy of stream 0 taken after loading predicts the three draws Play makes, in the order
    // volume, pitch, pick. With variation 0.5 each is its base plus (r - 0.5): volume 0.5 + (r -
    // 0.5) and pitch 1 + (r - 0.5); the pick is the draw times two, cut to 0 or 1.
    RandomSystem copy;
    copy.SetState(RandomStream::GameData, random.GetState(RandomStream::GameData));
    float volume = 0.5f + (copy.RandomFloat(RandomStream::GameData) - 0.5f);
    float pitch = 1.0f + (copy.RandomFloat(RandomStream::GameData) - 0.5f);
    int pick = static_cast<int>(copy.RandomFloat(RandomStream::GameData) * 2.0f);
    SoundInstance* channel = sound->FindFreeChannel();
    channel->Play(handle, {}, -1, 0, false, 0.0f, 0.0f);
    ASSERT_TRUE(channel->IsActive());
    EXPECT_FLOAT_EQ(channel->GetVolume(), volume);
    EXPECT_FLOAT_EQ(channel->GetPitch(), pitch);
    // The channel's source handle receives the drawn pitch, and source 2 plays the buffer the test
    // expects at 101 plus the pick.
    EXPECT_FLOAT_EQ(driver->pitches.at(channel->GetSourceHandle()), pitch);
    EXPECT_EQ(channel->GetMinDistance(), 5.0f);
    EXPECT_EQ(channel->GetResource(), handle.GetValue());
    EXPECT_EQ(driver->CountCalls("PlayBuffer 2 " + std::to_string(101 + pick)), 1);
    // A minimum distance given to Play replaces the bank's.
    SoundInstance* near = sound->FindFreeChannel();
    near->Play(handle, {}, -1, 0, false, 9.0f, 0.0f);
    EXPECT_EQ(near->GetMinDistance(), 9.0f);
}

// A bank with only Volume has no sound to pick, so the channel neither starts nor keeps the bank's
// handle, its resource staying -1.
TEST_F(BankWorld, ABankWithoutSoundsPlaysNothing)
{
    ASSERT_TRUE(Start());
    WriteAsset("Sounds/quiet.snd", "Volume 0.5\n");
    ResourceHandle handle;
    Load("Sounds/quiet.snd", handle);
    SoundInstance* channel = sound->FindFreeChannel();
    channel->Play(handle, {}, -1, 0, false, 0.0f, 0.0f);
    EXPECT_FALSE(channel->IsActive());
    EXPECT_EQ(channel->GetResource(), -1);
}

// Every prefix of the text, from empty to whole, is parsed from a block one byte longer than the
// length given and not terminated at it, so parsing must stop at the length; at most the one Sound
// key survives and the volume stays finite.
TEST_F(BankWorld, BankTextCutAtEveryOffsetParsesWithoutHarm)
{
    const std::string text = "Sound Sounds/mono.wav\nMinDist 12\nMaxDist 90\nVolume 0.7\nVolumeVariation 0.1\n"
                             "Pitch 1.1\nPitchVariation 0.05\nPlayDuringPause 1\n";
    for (size_t size = 0; size <= text.size(); ++size) {
        std::unique_ptr<uint8_t[]> cut(new uint8_t[size + 1]);
        std::copy_n(text.data(), size, cut.get());
        SoundBankResource bank;
        bank.Parse(cut.get(), static_cast<uint32_t>(size));
        ASSERT_LE(bank.GetSounds().size(), 1u) << size;
        ASSERT_TRUE(std::isfinite(bank.GetVolume())) << size;
    }
}

// Level banks read randomSound as name, rest time, check interval, chance, minimum and maximum
// distance, in any case; values missing from the end read 0, as the second entry with only its
// rest time shows. baseSound is kept by name and loaded, so its handle is not -1.
TEST_F(BankWorld, ALevelBankReadsItsRandomSoundsAndItsBaseSound)
{
    WriteAsset("Sounds/cave.lsb", "randomSound Sounds/mono.wav 20 5 0.5 10 30\nRANDOMSOUND Sounds/other.wav 1\n"
                                  "baseSound Sounds/voice.ogg\n");
    ResourceHandle handle;
    auto* bank = LoadAs<LevelSoundBankResource>("Sounds/cave.lsb", handle);
    ASSERT_NE(bank, nullptr);
    ASSERT_EQ(bank->GetRandomSounds().size(), 2u);
    const RandomSoundEntry& first = bank->GetRandomSounds()[0];
    EXPECT_EQ(first.sound.GetName(), "Sounds/mono.wav");
    EXPECT_EQ(first.restTime, 20.0f);
    EXPECT_EQ(first.checkInterval, 5.0f);
    EXPECT_EQ(first.chance, 0.5f);
    EXPECT_EQ(first.minDistance, 10.0f);
    EXPECT_EQ(first.maxDistance, 30.0f);
    const RandomSoundEntry& second = bank->GetRandomSounds()[1];
    EXPECT_EQ(second.restTime, 1.0f);
    EXPECT_EQ(second.checkInterval, 0.0f);
    EXPECT_EQ(second.maxDistance, 0.0f);
    EXPECT_EQ(bank->GetBaseSoundName(), "Sounds/voice.ogg");
    EXPECT_NE(bank->GetBaseSound(), -1);
}

// Half-second updates for 1000 seconds. A tick counts as a check only when it moves stream 0;
// checks must come 5 seconds apart, or 20 after one that played. Each play must land 10 to 30
// units from the reference at (100, 100), measured on x and y within a thousandth, and its channel
// is stopped before the next tick.
TEST_F(BankWorld, RandomSoundsCheckOnTheirIntervalRestAfterPlayingAndLandBetweenTheirDistances)
{
    ASSERT_TRUE(Start());
    world.reference = {0, 100.0f, 100.0f, 0.0f};
    WriteAsset("Sounds/field.lsb", "randomSound Sounds/mono.wav 20 5 0.5 10 30\n");
    ResourceHandle handle;
    auto* bank = LoadAs<LevelSoundBankResource>("Sounds/field.lsb", handle);
    ASSERT_NE(bank, nullptr);
    float lastCheck = -1.0f;
    bool lastPlayed = false;
    int plays = 0;
    int checks = 0;
    for (int tick = 1; tick <= 2000; ++tick) {
        uint32_t before = random.GetState(RandomStream::GameData);
        int played = driver->CountCalls("PlayBuffer");
        bank->Update(0.5f);
        if (random.GetState(RandomStream::GameData) == before)
            continue;
        // A check draws; the next comes an interval later, or a rest later after a play.
        float time = static_cast<float>(tick) * 0.5f;
        if (lastCheck >= 0.0f) {
            EXPECT_FLOAT_EQ(time - lastCheck, lastPlayed ? 20.0f : 5.0f) << tick;
        }
        lastCheck = time;
        ++checks;
        lastPlayed = driver->CountCalls("PlayBuffer") != played;
        if (!lastPlayed)
            continue;
        ++plays;
        SoundInstance* channel = sound->FindOwnerChannel(-1, 0);
        ASSERT_NE(channel, nullptr);
        float dx = channel->GetPosition().x - 100.0f;
        float dy = channel->GetPosition().y - 100.0f;
        float distance = std::sqrt(dx * dx + dy * dy);
        EXPECT_GE(distance, 10.0f - 1e-3f);
        EXPECT_LE(distance, 30.0f + 1e-3f);
        channel->Stop();
    }
    // Even odds.
    EXPECT_GT(plays, checks / 3);
    // Strictly between a third and two thirds of the checks, a wide band around the chance of 0.5.
    EXPECT_LT(plays, checks * 2 / 3);
}

// Player 42 stands at (3, 4); the base sound plays on that player's level-base slot, looping and
// fading in from volume 0, placed at the player. After 5 seconds it is at full volume;
// StopBaseSound starts a fade out and the slot lookup no longer finds it, and 5 more seconds end
// the sound.
TEST_F(BankWorld, TheBaseSoundFadesInAsTheLocalPlayersLoopAndFadesOutOnStop)
{
    ASSERT_TRUE(Start());
    world.player = 42;
    world.entities[42] = {0, 3.0f, 4.0f, 0.0f};
    WriteAsset("Sounds/hall.lsb", "baseSound Sounds/mono.wav\n");
    ResourceHandle handle;
    auto* bank = LoadAs<LevelSoundBankResource>("Sounds/hall.lsb", handle);
    bank->StartBaseSound();
    SoundInstance* base = sound->FindOwnerChannel(42, kSoundSlotLevelBase);
    ASSERT_NE(base, nullptr);
    EXPECT_TRUE(base->IsLooping());
    EXPECT_TRUE(base->IsFading());
    EXPECT_EQ(base->GetVolume(), 0.0f);
    EXPECT_EQ(base->GetPosition().x, 3.0f);
    Advance(5.0f);
    sound->Update();
    EXPECT_EQ(base->GetVolume(), 1.0f);
    bank->StopBaseSound();
    EXPECT_TRUE(base->IsFadingOut());
    EXPECT_EQ(sound->FindOwnerChannel(42, kSoundSlotLevelBase), nullptr);
    Advance(5.0f);
    sound->Update();
    EXPECT_FALSE(base->IsActive());
}

// Sizes up to the text's length cut it; sizes past it take the whole text with three random bit
// flips, seeded so each run is the same. Each version is parsed from an unterminated block of its
// exact length plus one byte; at most two entries come out, their chance and maximum distance
// finite, and one Update of a second runs over the result.
TEST_F(BankWorld, LevelBankTextCutOrFlippedParsesWithoutHarm)
{
    const std::string text = "randomSound Sounds/mono.wav 20 5 0.5 10 30\nbaseSound Sounds/voice.ogg\n";
    std::mt19937 random(99);
    for (size_t size = 0; size <= text.size() + 60; ++size) {
        std::string cut = text.substr(0, std::min(size, text.size()));
        if (size > text.size()) {
            for (int flip = 0; flip < 3; ++flip)
                cut[random() % cut.size()] ^= static_cast<char>(1u << (random() % 8));
        }
        std::unique_ptr<uint8_t[]> bytes(new uint8_t[cut.size() + 1]);
        std::copy_n(cut.data(), cut.size(), bytes.get());
        LevelSoundBankResource bank;
        bank.Parse(bytes.get(), static_cast<uint32_t>(cut.size()));
        ASSERT_LE(bank.GetRandomSounds().size(), 2u) << size;
        for (const RandomSoundEntry& entry : bank.GetRandomSounds()) {
            ASSERT_TRUE(std::isfinite(entry.chance)) << size;
            ASSERT_TRUE(std::isfinite(entry.maxDistance)) << size;
        }
        bank.Update(1.0f);
    }
}
