// OpenAlSoundDriverTest -- the OpenAL driver on the loopback device: start-up, source ranges, formats, gains and positions.
#include "audio/AlNames.h"
#include "audio/LoopbackDevice.h"
#include "audio/OpenAlErrorReport.h"
#include "audio/OpenAlSoundDriver.h"
#include "audio/WavInfo.h"
#include "core/DebugSystem.h"
#include "core/UserVarSystem.h"
#include "support/LogLines.h"

#include <AL/al.h>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// The listener's reference is wherever the test puts it; levels share one frame.
class PlacedWorld : public SoundWorld {
public:
    // Returns whatever a test stored in reference; the position tests show sound and listener
    // places reaching OpenAL as offsets from it.
    SoundPos GetListenerReference() const override { return reference; }
    SoundPos reference;
};

// Fixture for driver tests: its members hold the debug log, user variables and world, and Start
// builds the driver itself, so each test chooses when and how the device opens.
class DriverWorld : public ::testing::Test {
protected:
    // Points the global debug and user variable systems at this fixture's members before any
    // driver exists, so device choices set through vars and lines counted through debug use the
    // same objects. A cap of 65,536 lines leaves room for every line a test logs.
    DriverWorld()
    {
        gDebugSystem = &debug;
        debug.SetMaxConsoleLines(1 << 16);
        gUserVarSystem = &vars;
    }
    // The driver is reset first, while the globals still point at live members, so anything it
    // does on teardown still reaches them; the globals are then cleared so no later test sees
    // pointers into a destroyed fixture.
    ~DriverWorld() override
    {
        driver.reset();
        gUserVarSystem = nullptr;
        gDebugSystem = nullptr;
    }

    // Builds a new driver on a fresh loopback factory and returns what Init reports. failCount
    // goes to the factory: the device tests pass 100 so every open fails, and 1 so only the first
    // does. The driver owns the factory once it is moved; factory is a raw view of it, valid until
    // the driver is reset or replaced by the next Start, and lets tests read the names tried and
    // render the mix.
    bool Start(int failCount = 0)
    {
        auto made = std::make_unique<LoopbackDeviceFactory>(failCount);
        factory = made.get();
        driver = std::make_unique<OpenAlSoundDriver>(world, std::move(made));
        return driver->Init();
    }

    // Reads one float of the OpenAL source behind a driver handle. FindAlSource plays and stops a
    // marker on that source to find it, so a sound playing there is stopped; -1 comes back if
    // OpenAL writes nothing.
    float SourceFloat(int32_t source, ALenum what) const
    {
        float value = -1.0f;
        alGetSourcef(FindAlSource(*driver, source), what, &value);
        return value;
    }

    // The source's AL_POSITION as x, y and z, found the same way, so this too stops whatever plays
    // on the source.
    std::vector<float> SourcePosition(int32_t source) const
    {
        std::vector<float> at(3, 0.0f);
        alGetSourcefv(FindAlSource(*driver, source), AL_POSITION, at.data());
        return at;
    }

    DebugSystem debug;
    UserVarSystem vars;
    PlacedWorld world;
    LoopbackDeviceFactory* factory = nullptr;
    std::unique_ptr<OpenAlSoundDriver> driver;
};

// A WAV description over sample bytes the test owns.
WavInfo Described(const std::vector<uint8_t>& samples, int32_t channels, int32_t bits, int32_t rate = 22050,
                  int32_t tag = 1)
{
    WavInfo wav;
    wav.formatTag = tag;
    wav.channelCount = channels;
    wav.bitsPerSample = bits;
    wav.sampleRate = rate;
    // sampleCount is bytes divided by bytes per sample, channels not counted: 400 bytes of 16-bit
    // data give 200 for mono and stereo alike. Widths under 8 bits would make bits / 8 zero, so
    // they get a count of 0 instead of a division by zero.
    wav.sampleCount = bits >= 8 ? static_cast<int32_t>(samples.size()) / (bits / 8) : 0;
    // Points at the caller's bytes rather than copying them, so the vector must outlive every call
    // that reads this description.
    wav.samples = samples.data();
    return wav;
}

ALint BufferSize(uint32_t buffer)
{
    // AL_SIZE is the buffer's data in bytes; -1 stays when OpenAL writes nothing.
    ALint size = -1;
    alGetBufferi(buffer, AL_SIZE, &size);
    return size;
}

} // namespace

// With no device choice set, only the default name is tried, and the loopback device yields 40
// sources. Shutdown clears both the source count and the device name.
TEST_F(DriverWorld, OpensTheDefaultDeviceFirstAndTakesEverySourceItCanMake)
{
    ASSERT_TRUE(Start());
    EXPECT_EQ(factory->tried, (std::vector<std::string>{"(default)"}));
    EXPECT_EQ(driver->GetSourceCount(), 40);
    EXPECT_EQ(CountLinesHolding(debug, "Opened OpenAL Soft Device"), 1);
    EXPECT_EQ(CountLinesHolding(debug, "Using 40 sound sources"), 1);
    EXPECT_EQ(driver->GetDeviceName(), "OpenAL Soft");
    driver->Shutdown();
    EXPECT_EQ(driver->GetSourceCount(), 0);
    EXPECT_EQ(driver->GetDeviceName(), "");
}

// Forty sources split as handles 0 and 1 for music and 2 to 39, 38 in all, shared by every other
// kind; kind 5 is outside the kinds and gets a count of 0. Only mono, stream and dialog sources
// are positional.
TEST_F(DriverWorld, FortySourcesGiveMusicTheFirstTwoAndEveryOtherKindTheRest)
{
    ASSERT_TRUE(Start());
    ASSERT_EQ(driver->GetSourceCount(), 40);
    int32_t first = -1;
    int32_t count = -1;
    for (int32_t kind : {kSoundMono, kSoundStereo, kSoundStream, kSoundDialog}) {
        driver->GetSourceRange(kind, first, count);
        EXPECT_EQ(first, 2) << kind;
        EXPECT_EQ(count, 38) << kind;
    }
    driver->GetSourceRange(kSoundMusic, first, count);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(count, 2);
    driver->GetSourceRange(5, first, count);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(driver->IsPositional(kSoundMono));
    EXPECT_FALSE(driver->IsPositional(kSoundStereo));
    EXPECT_TRUE(driver->IsPositional(kSoundStream));
    EXPECT_TRUE(driver->IsPositional(kSoundDialog));
    EXPECT_FALSE(driver->IsPositional(kSoundMusic));
}

// Each row pairs an s_soundDevice value with the full order of names tried when every open fails;
// 100 failures outlast the longest order. Choices 5 and -1 fall back to the same order as 0, which
// tries the default name both first and last.
TEST_F(DriverWorld, EachDeviceChoiceFallsBackInItsOwnOrderAndAnUnknownChoiceActsAsZero)
{
    const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
        {"0", {"(default)", "DirectSound", "MMSYSTEM", "(default)"}},
        {"1", {"DirectSound", "MMSYSTEM", "(default)"}},
        {"2", {"MMSYSTEM", "(default)"}},
        {"5", {"(default)", "DirectSound", "MMSYSTEM", "(default)"}},
        {"-1", {"(default)", "DirectSound", "MMSYSTEM", "(default)"}},
    };
    // Every Start makes a new factory, so tried holds only that attempt's names, while the
    // variable set here stays set for it.
    for (const auto& [choice, order] : cases) {
        vars.SetStringByName("s_soundDevice", choice);
        EXPECT_FALSE(Start(100)) << choice;
        EXPECT_EQ(factory->tried, order) << choice;
    }
    // One failure line for each of the five failed starts, not one for each name tried.
    EXPECT_EQ(CountLinesHolding(debug, "Failed to open sound device!"), 5);
    // The last name of the order is still tried: it opens.
    vars.SetStringByName("s_soundDevice", "2");
    // One forced failure: MMSYSTEM fails and the default after it opens, so Start succeeds.
    ASSERT_TRUE(Start(1));
    EXPECT_EQ(factory->tried, (std::vector<std::string>{"MMSYSTEM", "(default)"}));
}

// 400 bytes go in for each of the four accepted layouts and AL_SIZE shows all 400 came through;
// each buffer is deleted before the next is made.
TEST_F(DriverWorld, BuffersTakeOnlyEightAndSixteenBitMonoAndStereo)
{
    ASSERT_TRUE(Start());
    std::vector<uint8_t> samples(400, 0x40);
    for (auto [channels, bits] : {std::pair{1, 8}, {1, 16}, {2, 8}, {2, 16}}) {
        uint32_t buffer = driver->CreateBuffer(nullptr, 0, Described(samples, channels, bits));
        ASSERT_NE(buffer, 0u) << channels << "x" << bits;
        EXPECT_EQ(BufferSize(buffer), 400) << channels << "x" << bits;
        driver->DeleteBuffer(buffer);
    }
    // Each of these returns 0: 24 bits, four channels, no channels, 4 bits (whose sample count
    // Described sets to 0) and a rate of 0.
    EXPECT_EQ(driver->CreateBuffer(nullptr, 0, Described(samples, 1, 24)), 0u);
    EXPECT_EQ(driver->CreateBuffer(nullptr, 0, Described(samples, 4, 16)), 0u);
    EXPECT_EQ(driver->CreateBuffer(nullptr, 0, Described(samples, 0, 16)), 0u);
    EXPECT_EQ(driver->CreateBuffer(nullptr, 0, Described(samples, 1, 4)), 0u);
    EXPECT_EQ(driver->CreateBuffer(nullptr, 0, Described(samples, 1, 16, 0)), 0u);
    // a-law and mu-law: 8 bits a sample, but not PCM.
    EXPECT_EQ(driver->CreateBuffer(nullptr, 0, Described(samples, 1, 8, 8000, 6)), 0u);
    EXPECT_EQ(driver->CreateBuffer(nullptr, 0, Described(samples, 1, 8, 8000, 7)), 0u);
}

TEST_F(DriverWorld, DataThatEndsInsideAFrameIsCutToWholeFrames)
{
    ASSERT_TRUE(Start());
    // 402 bytes of 16-bit stereo: 100 whole frames and half of another.
    std::vector<uint8_t> samples(402, 0);
    uint32_t buffer = driver->CreateBuffer(nullptr, 0, Described(samples, 2, 16));
    ASSERT_NE(buffer, 0u);
    // Stereo 16-bit frames are 4 bytes each, so 402 bytes leave 400 in the buffer and the trailing
    // 2 are dropped.
    EXPECT_EQ(BufferSize(buffer), 400);
}

// A negative gain is clamped to 0 before it reaches OpenAL; a gain inside the range passes
// unchanged, read back within float rounding.
TEST_F(DriverWorld, GainsBelowZeroAreSentAsZero)
{
    ASSERT_TRUE(Start());
    driver->SetSourceGain(5, -0.5f);
    EXPECT_EQ(SourceFloat(5, AL_GAIN), 0.0f);
    driver->SetSourceGain(5, 0.75f);
    EXPECT_FLOAT_EQ(SourceFloat(5, AL_GAIN), 0.75f);
}

// Traced from the expectations, each offset from the reference is sent as (dx, dz, -max(|dy|,
// 16)). (105, 103, 7) gives dx 5, dy 3, dz 7, so (5, 7, -16); dy -3 also gives -16; dy -40 and 40
// both give -40, so the sign of dy does not carry over.
TEST_F(DriverWorld, SoundsLieAtLeastSixteenUnitsInFrontWithHeightAsUp)
{
    ASSERT_TRUE(Start());
    world.reference = {3, 100.0f, 100.0f, 0.0f};
    driver->SetSourcePosition(4, {3, 105.0f, 103.0f, 7.0f});
    EXPECT_EQ(SourcePosition(4), (std::vector<float>{5.0f, 7.0f, -16.0f}));
    driver->SetSourcePosition(4, {3, 100.0f, 97.0f, 0.0f});
    EXPECT_EQ(SourcePosition(4), (std::vector<float>{0.0f, 0.0f, -16.0f}));
    driver->SetSourcePosition(4, {3, 90.0f, 60.0f, -2.0f});
    EXPECT_EQ(SourcePosition(4), (std::vector<float>{-10.0f, -2.0f, -40.0f}));
    driver->SetSourcePosition(4, {3, 100.0f, 140.0f, 0.0f});
    EXPECT_EQ(SourcePosition(4), (std::vector<float>{0.0f, 0.0f, -40.0f}));
}

// With the reference at the listener's own place the listener sits at the origin, looking along -z
// with +y up; a listener gain of 0 goes through unchanged.
TEST_F(DriverWorld, TheListenerStandsAtItsReferenceFacingDownTheDepthAxis)
{
    ASSERT_TRUE(Start());
    world.reference = {2, 50.0f, 50.0f, 0.0f};
    driver->SetListenerPosition({2, 50.0f, 50.0f, 0.0f});
    float at[3] = {-1.0f, -1.0f, -1.0f};
    alGetListenerfv(AL_POSITION, at);
    EXPECT_EQ(std::vector<float>(at, at + 3), (std::vector<float>{0.0f, 0.0f, 0.0f}));
    float orientation[6] = {};
    alGetListenerfv(AL_ORIENTATION, orientation);
    EXPECT_EQ(std::vector<float>(orientation, orientation + 6), (std::vector<float>{0, 0, -1, 0, 1, 0}));
    driver->SetListenerGain(0.0f);
    float gain = -1.0f;
    alGetListenerf(AL_GAIN, &gain);
    EXPECT_EQ(gain, 0.0f);
}

// A minimum distance of 32 is sent as a reference distance of 64; the pitch factor 1.25 becomes
// AL_PITCH as it is, the rate 22050 leaving it unchanged.
TEST_F(DriverWorld, TheReferenceDistanceIsTwiceTheMinimumAndPitchIsTheFactor)
{
    ASSERT_TRUE(Start());
    driver->SetSourceDistances(7, 32.0f, 500.0f);
    EXPECT_EQ(SourceFloat(7, AL_REFERENCE_DISTANCE), 64.0f);
    driver->SetSourcePitch(7, 22050, 1.25f);
    EXPECT_EQ(SourceFloat(7, AL_PITCH), 1.25f);
}

TEST_F(DriverWorld, ABufferPlaysUntilItsSamplesAreMixedAndLoopsWhenAsked)
{
    ASSERT_TRUE(Start());
    // Found before anything plays, since the search plays and stops a marker on the source and
    // would end a sound already there.
    ALuint loopedName = FindAlSource(*driver, 3);
    ASSERT_NE(loopedName, 0u);
    std::vector<uint8_t> samples(4410 * 2, 0x10);  // a tenth of a second at 44.1 kHz
    uint32_t buffer = driver->CreateBuffer(nullptr, 0, Described(samples, 1, 16, 44100));
    // AttachBuffer answers with the handle it bound, here the one asked for.
    int32_t once = driver->AttachBuffer(2, buffer);
    int32_t looped = driver->AttachBuffer(3, buffer);
    ASSERT_EQ(once, 2);
    ASSERT_EQ(looped, 3);
    driver->SetSourceLooping(looped, true);
    driver->PlayBuffer(once, buffer);
    driver->PlayBuffer(looped, buffer);
    EXPECT_EQ(driver->CountPlaying(), 2);
    // 4410 16-bit samples last a tenth of a second; 8000 frames outlast them at the loopback's
    // 44.1 kHz mix, so the unlooped source stops and the looped one keeps playing.
    factory->Render(8000);
    EXPECT_EQ(driver->CountPlaying(), 1);
    EXPECT_FALSE(driver->IsSourcePlaying(once));
    EXPECT_TRUE(driver->IsSourcePlaying(looped));
    driver->StopSource(looped);
    EXPECT_EQ(driver->CountPlaying(), 0);
    // StopSource also detaches the buffer, so the OpenAL source reports no buffer afterwards.
    ALint attached = -1;
    alGetSourcei(loopedName, AL_BUFFER, &attached);
    EXPECT_EQ(attached, 0);
    driver->DeleteBuffer(buffer);
}

// A paused source keeps its place while the mix goes on and plays out once resumed; the reserved
// hook touches no source; handles outside the table are answered true without a call to OpenAL.
TEST_F(DriverWorld, APausedSourceWaitsUntilResumedAndTheReservedHookTouchesNothing)
{
    ASSERT_TRUE(Start());
    // Found before the sound starts: the search plays and stops a marker on the source.
    ALuint name = FindAlSource(*driver, 2);
    ASSERT_NE(name, 0u);
    std::vector<uint8_t> samples(4410 * 2, 0x10);  // a tenth of a second at 44.1 kHz
    uint32_t buffer = driver->CreateBuffer(nullptr, 0, Described(samples, 1, 16, 44100));
    int32_t source = driver->AttachBuffer(2, buffer);
    ASSERT_EQ(source, 2);
    // Reads the state straight from OpenAL, apart from the driver's own idea of what is playing.
    auto state = [name] {
        ALint value = 0;
        alGetSourcei(name, AL_SOURCE_STATE, &value);
        return value;
    };
    driver->PlayBuffer(source, buffer);
    EXPECT_TRUE(driver->PauseSource(source));
    EXPECT_EQ(state(), AL_PAUSED);
    factory->Render(8000);
    driver->ReservedHook();
    EXPECT_EQ(state(), AL_PAUSED) << "a paused sound does not run out";
    EXPECT_FALSE(driver->IsSourcePlaying(source));
    // Resume brings the source back with the rest of its samples unplayed, so the next render
    // plays them out.
    EXPECT_TRUE(driver->ResumeSource(source));
    EXPECT_TRUE(driver->IsSourcePlaying(source));
    factory->Render(8000);
    EXPECT_EQ(state(), AL_STOPPED) << "resumed, it plays out";
    EXPECT_TRUE(driver->PauseSource(99));
    EXPECT_TRUE(driver->ResumeSource(-1));
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    driver->StopSource(source);
    driver->DeleteBuffer(buffer);
}

// With 40 sources the valid handles are 0 to 39, so 40, -1 and 99 are refused. Stream 12345 was
// never made, so starting and deleting it leaves source 0 idle; no call leaves an OpenAL error
// behind.
TEST_F(DriverWorld, HandlesOutsideTheTableAreRefusedWithoutTouchingOpenAl)
{
    ASSERT_TRUE(Start());
    EXPECT_EQ(driver->AttachBuffer(40, 1), -1);
    EXPECT_EQ(driver->AttachStream(-1, 1), -1);
    EXPECT_FALSE(driver->IsSourcePlaying(-1));
    driver->SetSourceGain(99, 1.0f);
    driver->StopStream(99, 1);
    driver->StartStream(0, 12345);
    driver->DeleteStream(12345);
    EXPECT_FALSE(driver->IsSourcePlaying(0));
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

// The five codes map to their AL_ names; 0 and the code after the last have no name, so the lookup
// returns null rather than a string.
TEST(OpenAlErrorReport, TheFiveErrorCodesHaveNamesAndOthersNone)
{
    EXPECT_STREQ(OpenAlErrorName(0xA001), "AL_INVALID_NAME");
    EXPECT_STREQ(OpenAlErrorName(0xA002), "AL_INVALID_ENUM");
    EXPECT_STREQ(OpenAlErrorName(0xA003), "AL_INVALID_VALUE");
    EXPECT_STREQ(OpenAlErrorName(0xA004), "AL_INVALID_OPERATION");
    EXPECT_STREQ(OpenAlErrorName(0xA005), "AL_OUT_OF_MEMORY");
    EXPECT_EQ(OpenAlErrorName(0), nullptr);
    EXPECT_EQ(OpenAlErrorName(0xA006), nullptr);
}

// Setting a negative pitch straight through OpenAL leaves AL_INVALID_VALUE pending; the driver's
// next call, the gain set, finds it and logs its name once with developer output on.
TEST_F(DriverWorld, AnOpenAlErrorIsLoggedByNameAsDeveloperText)
{
    ASSERT_TRUE(Start());
    ALuint name = FindAlSource(*driver, 2);
    ASSERT_NE(name, 0u);
    debug.SetDeveloper(true);
    alSourcef(name, AL_PITCH, -1.0f);
    driver->SetSourceGain(2, 0.5f);
    EXPECT_EQ(CountLinesHolding(debug, "AL_INVALID_VALUE"), 1);
}
