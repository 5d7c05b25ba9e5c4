// SoundResource -- a WAV file decoded once into a driver buffer.
#include "audio/SoundResource.h"

#include "audio/SoundSystem.h"
#include "audio/WavInfo.h"
#include "core/DebugSystem.h"

SoundResource::~SoundResource()
{
    SoundDriver* driver = gSoundSystem ? gSoundSystem->GetDriver() : nullptr;
    if (buffer != 0 && driver)
        driver->DeleteBuffer(buffer);
}

Resource* SoundResource::Create(const std::string& name, uint8_t* bytes, uint32_t byteCount, int32_t)
{
    auto* sound = new SoundResource();
    WavInfo wav;
    ReadWav(bytes, byteCount, wav);
    sound->sampleCount = wav.sampleCount;
    sound->bitsPerSample = wav.bitsPerSample;
    sound->sampleRate = wav.sampleRate;
    sound->stereo = wav.channelCount == 2;
    // Samples of another coding, width or layout would play as noise or not at all: said once here.
    if (std::string kind = WavUnreadKind(wav); !kind.empty()) {
        DebugSystem::Print(kPrintWarning, "%s is %s sound, which is not read; it stays silent\n", name.c_str(),
                           kind.c_str());
        return sound;
    }
    if (SoundDriver* driver = gSoundSystem ? gSoundSystem->GetDriver() : nullptr)
        sound->buffer = driver->CreateBuffer(bytes, byteCount, wav);
    return sound;
}

Resource* SoundResource::CreatePlaceholder(const std::string&)
{
    auto* sound = new SoundResource();
    sound->SetFailed();
    return sound;
}
