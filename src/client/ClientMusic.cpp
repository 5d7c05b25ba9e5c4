// ClientMusic -- the client's tuning of the "GameSystem" record: the interface sounds, the music chosen each frame and its cross-fades, the levels' ambient sound banks and the NPCs' recorded voices.
#include "client/ClientMusic.h"

#include "audio/LevelSoundBankResource.h"
#include "audio/SoundSystem.h"
#include "client/ClientApp.h"
#include "client/ClientCommandTable.h"
#include "client/ClientSoundWorld.h"
#include "client/ClientUi.h"
#include "client/EntityClient.h"
#include "client/GameClient.h"
#include "client/LocalPlayerLink.h"
#include "core/Database.h"
#include "core/DatabaseEntry.h"
#include "core/DebugSystem.h"
#include "core/StringUtil.h"
#include "core/UserVarSystem.h"
#include "resources/ResourceManager.h"
#include "world/World.h"

#include <cstdlib>

namespace {

// Entry i names the GameSystem field whose sound is loaded into sounds[i]. The player list fills
// playerSounds the same way.
constexpr const char* kClientMusicSoundKeys[ClientMusic::kSoundCount] = {
    "SoundNameItemPickup",    "SoundNameQuestComplete", "SoundNameQuestFailed",      "SoundNameMessageAlert",
    "SoundNameInvalidAction", "SoundNameLostEffect",    "SoundNameBuyItem",          "SoundNameSellItem",
    "SoundNameUseSlot",       "SoundNameSkillIncrease", "SoundNameAttributeIncrease", "SoundNameWonGame",
    "SoundNameLostGame",
};

constexpr const char* kClientMusicPlayerSoundKeys[ClientMusic::kPlayerSoundCount] = {
    "SoundNameIdentifying",      "SoundNameDoneIdentifying", "SoundNameOpeningChest", "SoundNameSearchingSecretStash",
    "SoundNameSearchingDeadBody", "SoundNameCreatingGate",   "SoundNameTimeTick",     "SoundNameLowHealth",
};

void ClientMusicLoadSounds(const DatabaseEntry& entry, const char* const* keys, ResourceHandle* handles, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        std::string name = entry.GetString(keys[i]);
        // Each handle is reset first, so an empty field, or no resource manager, leaves that slot
        // empty rather than keeping an earlier load.
        handles[i].Reset();
        if (!name.empty() && gResourceManager)
            gResourceManager->Load(name, handles[i]);
    }
}

bool ClientMusicSoundOn()
{
    return gSoundSystem && gSoundSystem->IsInitialised();
}

LocalPlayerLink* ClientMusicLink()
{
    return gClientApp ? gClientApp->GetLink() : nullptr;
}

bool ClientMusicInGame()
{
    return gClientApp && gClientApp->IsActive();
}

} // namespace

void ClientMusic::LoadGameSystem(const Database& database)
{
    const DatabaseEntry* entry = database.FindEntryByName("GameSystem");
    // Without the entry, an error is printed and every sound, name and precached handle from an
    // earlier load stays as it was.
    if (!entry) {
        DebugSystem::Print(kPrintError, "GameSystem database entry not found!\n");
        return;
    }
    ClientMusicLoadSounds(*entry, kClientMusicSoundKeys, sounds.data(), kSoundCount);
    ClientMusicLoadSounds(*entry, kClientMusicPlayerSoundKeys, playerSounds.data(), kPlayerSoundCount);
    themeMusicName = entry->GetString("ThemeMusicName");
    // A record without MusicFadeTime gets 0, so tracks switch at once.
    musicFadeTime = entry->GetFloat("MusicFadeTime", 0.0f);
    std::vector<std::string> names;
    entry->GetStringList("precache", names, true, false);
    for (const std::string& name : names) {
        // Without a resource manager, nothing is precached.
        if (!gResourceManager)
            break;
        // Held for the whole run, so that the first use never waits for the loader.
        ResourceHandle held;
        gResourceManager->Load(name, held);
        precached.push_back(std::move(held));
    }
}

void ClientMusic::RegisterCommands()
{
    if (!gClientApp)
        return;
    ClientCommandTable::Attach(*gClientApp, "stopNpcChatSound", [](const std::vector<std::string>&) {
        if (gGameClient)
            gGameClient->GetMusic().StopNpcChatSound();
    });
    ClientCommandTable::Attach(*gClientApp, "playStoryVoice", [](const std::vector<std::string>& args) {
        // args[0] names a user variable; an optional nonzero args[1] plays the voice even when
        // s_muteVoice is set.
        if (gGameClient && !args.empty())
            gGameClient->GetMusic().PlayStoryVoice(args[0], args.size() > 1 && std::atoi(args[1].c_str()) != 0);
    });
    // The menus' story voice, spoken before a game for no entity.
    ClientCommandTable::Attach(*gClientApp, "stopStoryVoice", [](const std::vector<std::string>&) {
        if (gGameClient)
            gGameClient->GetMusic().StopStoryVoice(-1);
    });
}

// ---- Music ---------------------------------------------------------------------------------------

void ClientMusic::ChooseTrack(float& volume, std::string& out) const
{
    // Chosen in priority order: the menu's music, then the theme outside a game, then the host's
    // override with its own volume, and last the music of the player's level. The track is empty
    // with no link or world, and only the override changes the volume from 1.
    volume = 1.0f;
    ClientUi* ui = gClientApp ? gClientApp->GetUi() : nullptr;
    std::string menuMusic = ui ? ui->GetMenuMusic() : std::string();
    if (!menuMusic.empty()) {
        out = menuMusic;
        return;
    }
    if (!ClientMusicInGame()) {
        out = themeMusicName;
        return;
    }
    if (!musicOverrideName.empty()) {
        volume = musicOverrideVolume;
        out = musicOverrideName;
        return;
    }
    LocalPlayerLink* link = ClientMusicLink();
    if (link && gWorld)
        out = gWorld->GetLevelMusicName(link->GetPosition().level);
    else
        out.clear();
}

void ClientMusic::UpdateMusic()
{
    if (!ClientMusicSoundOn())
        return;
    // Chosen every frame into the kept name: copied over its own room, never a new string.
    std::string& wanted = wantedTrack;
    // With the music volume at 0 nothing is chosen, so the empty name below stops any track
    // playing.
    wanted.clear();
    float volume = 1.0f;
    if (gSoundSystem->GetMusicVolume() > 0.0f)
        ChooseTrack(volume, wanted);
    // Names are compared without case. The same track only moves to its volume over the fade time.
    if (!wanted.empty() && StringEqualsNoCase(wanted, musicName)) {
        gSoundSystem->SetMusicVolume(musicFadeTime, volume);
        return;
    }
    if (!wanted.empty()) {
        if (gResourceManager)
            gResourceManager->Load(wanted, musicHandle);
        // The name is kept even when the load fails, so the next frame matches it and does not try
        // to load again.
        musicName = wanted;
        if (musicHandle.IsValid())
            gSoundSystem->PlayMusic(musicHandle, musicFadeTime, volume);
        return;
    }
    // Stopped once: musicName is cleared, so later frames with no track do nothing.
    if (!musicName.empty()) {
        gSoundSystem->StopMusic(musicFadeTime);
        musicName.clear();
    }
}

void ClientMusic::SetMusicOverride(int32_t recordId, float volume)
{
    // The record is looked up only when the id changes, while the volume is taken every call. An
    // id whose record is not a music record leaves the name empty, which ChooseTrack takes as no
    // override.
    if (recordId != musicOverrideId) {
        musicOverrideId = recordId;
        const DatabaseEntry* record = gDatabase ? gDatabase->GetEntryByIndex(recordId) : nullptr;
        // Only a music record names a track: a creature's "Music" names its music record, and a
        // host's id of one would have the record's name loaded as a file that is nowhere.
        bool music = record && record->GetType() == DatabaseEntryType::Music;
        musicOverrideName = music ? record->GetString("Music") : std::string();
    }
    musicOverrideVolume = volume;
}

// ---- Level sounds --------------------------------------------------------------------------------

int32_t ClientMusic::GetLevelSoundBank(int32_t level) const
{
    // Levels outside the list give -1, which UpdateLevelSounds takes as no bank.
    if (level < 0 || level >= GetLevelSoundBankCount())
        return -1;
    return levelSoundBanks[static_cast<size_t>(level)];
}

void ClientMusic::OnLevelLoaded(int32_t level)
{
    // Only levels of the world's list: the index sizes the bank list, and a stray one would grow
    // it without bound.
    if (!gWorld || level < 0 || level >= gWorld->GetLevelCount())
        return;
    std::string bankName = gWorld->GetLevelSoundFileName(level);
    if (bankName.empty() || !gResourceManager)
        return;
    if (level >= GetLevelSoundBankCount())
        levelSoundBanks.resize(static_cast<size_t>(level) + 1);
    gResourceManager->Load(bankName, levelSoundBanks[static_cast<size_t>(level)]);
}

void ClientMusic::OnLevelUnloaded(int32_t level)
{
    // The handle is released but the list keeps its size, so indices stay fixed.
    if (level >= 0 && level < GetLevelSoundBankCount())
        levelSoundBanks[static_cast<size_t>(level)].Reset();
}

void ClientMusic::UpdateLevelSounds(float dt)
{
    LocalPlayerLink* link = ClientMusicLink();
    // While the area editor is open the level's own sounds wait.
    if (!ClientMusicInGame() || gClientApp->IsAreaEditorOpen() || !link || link->GetEntityNumber() == -1 ||
        !gResourceManager)
        return;
    int32_t handle = GetLevelSoundBank(link->GetPosition().level);
    if (handle == -1)
        return;
    auto* bank = dynamic_cast<LevelSoundBankResource*>(gResourceManager->Get(handle));
    if (!bank)
        return;
    bank->Update(dt);
    // The base sound restarts only when the bank's base name differs from the last one started.
    // Reset clears levelSoundName, which forces a restart after it.
    if (bank->GetBaseSoundName() == levelSoundName)
        return;
    bank->StopBaseSound();
    bank->StartBaseSound();
    levelSoundName = bank->GetBaseSoundName();
}

// ---- Voices and interface sounds -----------------------------------------------------------------

std::string ClientMusic::VoiceKey(const std::string& text)
{
    // Everything up to and including the first "$$" is dropped, then everything from the first
    // "~". For example, "Hi $$Greet01~extra" gives "Greet01". Text with neither marker is kept
    // whole.
    std::string key = text;
    size_t marker = key.find("$$");
    if (marker != std::string::npos)
        key.erase(0, marker + 2);
    size_t cut = key.find('~');
    if (cut != std::string::npos)
        key.resize(cut);
    return key;
}

void ClientMusic::PlayNpcChatVoice(const std::string& text)
{
    LocalPlayerLink* link = ClientMusicLink();
    // The speaker is the player's chat partner; without a link, game client or that entity, no
    // voice plays.
    EntityClient* speaker = link && gGameClient ? gGameClient->GetEntity(link->GetChatPartner()) : nullptr;
    if (!speaker)
        return;
    // Keys asked for: @ChatText.
    std::string soundName = gDatabase ? gDatabase->GetEntryFieldString("DialogSoundSystem", VoiceKey(text)) : "";
    if (soundName.empty() || !gResourceManager)
        return;
    ResourceHandle voice;
    gResourceManager->Load(soundName, voice);
    // The previous chat voice is stopped only once a new voice name exists. npcChatSound then
    // keeps the new resource so StopNpcChatSound can find its channel.
    StopNpcChatSound();
    if (!ClientMusicSoundOn() || !voice.IsValid())
        return;
    gSoundSystem->PlayOwnedSound(voice, ClientSoundPos(speaker->position), speaker->entityNumber,
                                 kSoundSlotDialog, false, 0.0f, 0.0f);
    npcChatSound = voice;
}

void ClientMusic::PlayStoryVoice(const std::string& userVar, bool force)
{
    LocalPlayerLink* link = ClientMusicLink();
    int32_t owner = link ? link->GetEntityNumber() : -1;
    // The owner's dialog slot is stopped first, even when the voice is muted or missing.
    StopStoryVoice(owner);
    if (!force && gUserVarSystem && gUserVarSystem->GetBoolByName("s_muteVoice"))
        return;
    // The user variable holds a record's name, and that record's VoiceFile field names the sound.
    std::string voiceFile = gDatabase && gUserVarSystem
                                ? gDatabase->GetEntryFieldString(gUserVarSystem->GetStringByName(userVar), "VoiceFile")
                                : "";
    if (voiceFile.empty() || !gResourceManager || !ClientMusicSoundOn())
        return;
    // The channel holds the sound while it plays; this handle lets go at the end.
    ResourceHandle voice;
    gResourceManager->Load(voiceFile, voice);
    if (voice.IsValid())
        gSoundSystem->PlayOwnedSound(voice, SoundPos{}, owner, kSoundSlotDialog, false, 0.0f, 0.0f);
}

void ClientMusic::StopStoryVoice(int32_t owner)
{
    if (!ClientMusicSoundOn())
        return;
    // Only the one channel that the owner holds in the dialog slot is stopped.
    if (SoundInstance* channel = gSoundSystem->FindOwnerChannel(owner, kSoundSlotDialog))
        channel->Stop();
}

void ClientMusic::StopNpcChatSound()
{
    if (npcChatSound != -1 && ClientMusicSoundOn()) {
        // The first active dialog channel playing the chat resource is stopped. npcChatSound is
        // cleared whether or not one was found.
        for (int32_t i = 0; i < SoundSystem::kChannelCount; ++i) {
            SoundInstance* channel = gSoundSystem->GetChannel(i);
            if (channel && channel->IsActive() && channel->GetSlot() == kSoundSlotDialog &&
                channel->GetResource() == npcChatSound) {
                channel->Stop();
                break;
            }
        }
    }
    npcChatSound = -1;
}

void ClientMusic::FindLocalPlayerSpot(int32_t& owner, SoundPos& where)
{
    LocalPlayerLink* link = ClientMusicLink();
    // The owner is -1 without a link. The body's position is preferred, then the link's, and with
    // neither, where keeps what the caller gave.
    owner = link ? link->GetEntityNumber() : -1;
    EntityClient* body = gGameClient ? gGameClient->GetEntity(owner) : nullptr;
    if (body)
        where = ClientSoundPos(body->position);
    else if (link)
        where = ClientSoundPos(link->GetPosition());
}

void ClientMusic::PlayInterfaceSound(InterfaceSound which) const
{
    int32_t owner = -1;
    SoundPos where;
    FindLocalPlayerSpot(owner, where);
    PlayInterfaceSoundAt(which, owner, where);
}

void ClientMusic::PlayNamedSound(const std::string& name) const
{
    if (name.empty() || !gResourceManager || !ClientMusicSoundOn())
        return;
    ResourceHandle sound;
    gResourceManager->Load(name, sound);
    int32_t owner = -1;
    SoundPos where;
    FindLocalPlayerSpot(owner, where);
    if (sound.IsValid())
        gSoundSystem->PlayOwnedSound(sound, where, owner, 0, false, 0.0f, 0.0f);
}

void ClientMusic::PlayInterfaceSoundAt(InterfaceSound which, int32_t owner, const SoundPos& where) const
{
    // A sound that was never loaded gives -1 and plays nothing; interface sounds use slot 0, not
    // the dialog slot.
    int32_t handle = GetSound(which);
    if (ClientMusicSoundOn() && handle != -1)
        gSoundSystem->PlayOwnedSound(handle, where, owner, 0, false, 0.0f, 0.0f);
}

// ---- Life ----------------------------------------------------------------------------------------

void ClientMusic::Reset()
{
    // Clears only what is chosen again during a game: the level's base sound and the music
    // override. Loaded handles stay until Release.
    levelSoundName.clear();
    musicOverrideName.clear();
    musicOverrideId = -1;
}

void ClientMusic::Release()
{
    // Drops every held resource, precached ones included. musicName is cleared so that the next
    // UpdateMusic starts its track again.
    for (ResourceHandle& sound : sounds)
        sound.Reset();
    for (ResourceHandle& sound : playerSounds)
        sound.Reset();
    precached.clear();
    musicHandle.Reset();
    musicName.clear();
    levelSoundBanks.clear();
}
