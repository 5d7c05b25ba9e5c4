// GameClient -- the client half's copy of the game: the entities the player sees, the covenants, the world quests, the clock and the game part of each update, and the client's frame of game logic.
#include "client/GameClient.h"

#include "client/CharacterExport.h"
#include "client/CharacterSetUp.h"
#include "client/ClientEffectContext.h"
#include "client/ClientApp.h"
#include "client/ClientMessages.h"
#include "client/ClientMusic.h"
#include "client/ClientProfiles.h"
#include "client/ClientSight.h"
#include "client/CovenantRankings.h"
#include "client/WeatherClient.h"
#include "client/EntityClient.h"
#include "client/LocalPlayerLink.h"
#include "client/PlayerClient.h"
#include "client/QuestClient.h"
#include "client/TradeWindow.h"
#include "core/CommandSystem.h"
#include "core/Database.h"
#include "core/EventSystem.h"
#include "core/TypeRegistry.h"
#include "core/UserVarSystem.h"
#include "render/LightingSystem.h"
#include "resources/effects/EffectSystem.h"
#include "rules/GameData.h"
#include "world/AreaDefinition.h"
#include "world/Level.h"
#include "world/World.h"

#include <cmath>
#include <cstdlib>

GameClient* gGameClient = nullptr;

namespace {

// The three channels must be exactly equal; there is no tolerance.
bool GameClientSameColour(const Color& a, const Color& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

} // namespace

// The subsystems are built in the initialiser list, before the effect context is handed to the
// effect system and before the hooks capture this object.
GameClient::GameClient()
    : music(std::make_unique<ClientMusic>()), messages(std::make_unique<ClientMessages>(*this)),
      rankings(std::make_unique<CovenantRankings>(*this)), sight(std::make_unique<ClientSight>(*this)),
      weatherClient(std::make_unique<WeatherClient>()), profiles(std::make_unique<ClientProfiles>()),
      trade(std::make_unique<TradeWindow>(*this)), effectContext(std::make_unique<ClientEffectContext>())
{
    if (gEffectSystem)
        gEffectSystem->SetContext(effectContext.get());
    profileCountHook = [this](int32_t databaseIndex, bool death) { profiles->Count(databaseIndex, death); };
    profileUnlockedHook = [this](const std::string& className) { return profiles->IsUnlocked(className); };
    // Only the first argument is used; an empty list plays nothing.
    npcChatVoiceHook = [this](const std::vector<std::string>& args) {
        if (!args.empty())
            music->PlayNpcChatVoice(args[0]);
    };
    // A fixed table of empty slots, indexed by entity number. GetEntity's bounds check relies on
    // this size.
    entities.resize(kMaxEntities);
    Reset();
}

// Reset runs before the members are destroyed. The effect context is cleared only if it is still
// this object's, so a context installed by another owner is left alone.
GameClient::~GameClient()
{
    Reset();
    if (gEffectSystem && &gEffectSystem->GetContext() == effectContext.get())
        gEffectSystem->SetContext(nullptr);
}

void GameClient::Init()
{
    // A second Init keeps the existing instance and registers nothing again.
    if (gGameClient)
        return;
    // The global is set before the commands and vars are registered. Their callbacks read
    // gGameClient at the time they are called.
    gGameClient = new GameClient();
    if (gTypeRegistry)
        EntityClient::RegisterEventClass(*gTypeRegistry);
    if (gEventSystem)
        EntityClient::RegisterAnimationEvents(*gEventSystem);
    EntityClient::BuildEventHandlers();
    if (gCommandSystem)
        CharacterSetUp::Register(*gCommandSystem);
    gGameClient->RegisterVars();
    // The developer's look past the walls: every place in sight until switched back or the world
    // is left.
    if (gCommandSystem)
        gCommandSystem->RegisterCommand(
            "fogOff",
            [](const std::vector<std::string>& args) {
                if (gGameClient)
                    gGameClient->GetSight().SetFogOff(std::atoi(args[0].c_str()) != 0);
            },
            "Switches the line of sight off (1) or back on (0)", "off", "b");
    if (gDatabase) {
        gGameClient->music->LoadGameSystem(*gDatabase);
        gGameClient->weatherClient->Init(*gDatabase);
    }
    gGameClient->music->RegisterCommands();
    gGameClient->messages->RegisterCommands();
    gGameClient->trade->RegisterCommands();
    if (gClientApp)
        PlayerClient::RegisterCommands(*gClientApp);
    gGameClient->profiles->BuildUnlockList();
    if (gClientApp) {
        gGameClient->profiles->RegisterCommands(*gClientApp);
        CharacterExport::RegisterCommands(*gClientApp);
    }
    gGameClient->profiles->LoadRemembered();
    RegisterLevelCallbacks();
}

void GameClient::RegisterLevelCallbacks()
{
    if (!gWorld)
        return;
    // Both callbacks check the global when they run, so a level event after Shutdown does nothing.
    gWorld->AddLevelCallback(WorldSide::Client, LevelEvent::Generated, [](int32_t level) {
        if (gGameClient)
            gGameClient->GetMusic().OnLevelLoaded(level);
    });
    gWorld->AddLevelCallback(WorldSide::Client, LevelEvent::Released, [](int32_t level) {
        if (gGameClient)
            gGameClient->GetMusic().OnLevelUnloaded(level);
    });
}

void GameClient::Shutdown()
{
    // The profiles are closed while the instance still exists; deleting a null pointer is a no-op.
    if (gGameClient)
        gGameClient->profiles->Close();
    delete gGameClient;
    gGameClient = nullptr;
}

void GameClient::ApplyProfileUnlocks()
{
    // Without a current profile, nothing is unlocked.
    UserProfile* current = profiles->GetCurrent();
    if (!current)
        return;
    UnlockMenuLists lists = ClientProfiles::GetMenuLists();
    // One pass: an unlock that needs one granted later in this pass waits for the next.
    for (const auto& unlock : profiles->GetUnlocks())
        if (unlock->IsEarned(current, lists))
            current->AddUnlock(unlock->GetName());
}

void GameClient::GetUnlockText(std::string_view name, std::string& out, bool descriptionOnly) const
{
    const UnlockClient* unlock = profiles->FindUnlock(name);
    // An unknown name leaves out untouched; a known one replaces its contents.
    if (!unlock)
        return;
    out.clear();
    unlock->BuildDescription(out, descriptionOnly);
}

void GameClient::RegisterVars()
{
    // Without a user var system the refs stay invalid, and RestartAutosave then treats the
    // interval as 0, which switches autosaving off.
    if (!gUserVarSystem)
        return;
    // Seconds between autosaves; 0 or less switches them off.
    autoSaveTimeVar = gUserVarSystem->RegisterVar("autoSaveTime", "300.0");
    drawHelmetVar = gUserVarSystem->RegisterVar("ui_drawPlayerHelmet", "1");
    simpleTipsVar = gUserVarSystem->RegisterVar("ui_showSimpleTips", "1");
    showUseHintsVar = gUserVarSystem->RegisterVar("ui_showUseHints", "1");
    showTagsVar = gUserVarSystem->RegisterVar("showTags", "0");
}

void GameClient::Reset()
{
    // Resets the game flags, the clock, the covenants, the entity slots and the subsystems. The
    // time of day goes back to noon and no covenant stays selected.
    started = false;
    gameOverShown = false;
    alliedVictoryShown = false;
    confirmWinShown = false;
    clock = TimeStamp{};
    covenantCount = 0;
    covenants.clear();
    ClearEntities();
    timeOfDay = kNoonHours;
    victoryPending = false;
    victoryHeld = false;
    losDirty = false;
    npcChatText.clear();
    selectedCovenant = -1;
    trade->Reset();
    music->Reset();
    rankings->Reset();
    sight->Reset();
}

void GameClient::ClearEntities()
{
    // Each slot is emptied but the table keeps its kMaxEntities size.
    for (auto& entity : entities)
        entity.reset();
}

void GameClient::ResetForNewWorld()
{
    // Only the quest data and the game flags are reset here; entities and covenants are kept.
    quests.clear();
    questActorValues.clear();
    questActorNames.clear();
    gameOverShown = false;
    // Mended: the new world's first update ran none of the start steps, so the rain stayed with
    // the last world's body, the new town was not shown on the map and the unlocks stayed new.
    started = false;
    // Mended: the won world's win stayed pending, and the new world was won at its first frame.
    victoryPending = false;
    victoryHeld = false;
}

EntityClient* GameClient::GetEntity(int32_t number) const
{
    // A negative or too-large number, or an empty slot, gives null.
    return number >= 0 && number < kMaxEntities ? entities[static_cast<size_t>(number)].get() : nullptr;
}

EntityClient* GameClient::FindEntityByOwner(const EntityClient* owner, int32_t ownerSlot) const
{
    // Slot -1 is what every entity that hangs on no tag holds: it names none.
    if (!owner || owner->entityNumber < 0 || ownerSlot == -1)
        return nullptr;
    // A linear scan that returns the first child on that tag.
    for (const auto& entity : entities)
        if (entity && entity->parentNumber == owner->entityNumber && entity->parentTag == ownerSlot)
            return entity.get();
    return nullptr;
}

CovenantClient* GameClient::GetCovenant(int32_t index, bool create)
{
    // Without create, an index past the end gives null.
    if (index >= 0 && static_cast<size_t>(index) < covenants.size())
        return covenants[static_cast<size_t>(index)].get();
    if (!create)
        return nullptr;
    // Appended at the end: the update makes covenants in index order, so it gets the index asked.
    auto covenant = std::make_unique<CovenantClient>();
    // The new covenant gets the next free index, not the one asked for. With 3 covenants, asking
    // for 5 creates index 3.
    covenant->index = static_cast<int32_t>(covenants.size());
    covenants.push_back(std::move(covenant));
    return covenants.back().get();
}

CovenantClient* GameClient::GetLastCovenant() const
{
    // Goes by covenantCount, not by the vector's size. It gives null when the count is 0 or the
    // vector holds fewer covenants.
    int32_t last = covenantCount - 1;
    return last >= 0 && static_cast<size_t>(last) < covenants.size() ? covenants[static_cast<size_t>(last)].get()
                                                                      : nullptr;
}

// ---- The frame -------------------------------------------------------------------------------------

void GameClient::Update(float seconds)
{
    announceTimer.Update(seconds);
    autosaveTimer.Update(seconds);
    for (auto& entity : entities)
        if (entity)
            entity->Update(seconds);
    // The weather client is fed and updated before the ambient light, because the light reads its
    // lightning and sunlight values.
    weatherClient->SetFromUpdate(weather[0], weather[1], weather[2]);
    weatherClient->Update(seconds);
    UpdateGameOver();
    UpdateAmbientLight(seconds);
    rankings->UpdateRankings();
    rankings->UpdateAnnouncements();
    music->UpdateLevelSounds(seconds);
    // Autosaves run only once the game has started.
    if (started)
        UpdateAutosave();
}

void GameClient::UpdateGameOver()
{
    if (!started || gameOverShown)
        return;
    // A pending win is handled before a loss.
    if (messages->IsVictoryPending())
        messages->WinGame();
    // gameOverShown is tested again so that, if WinGame sets it, LoseGame does not also run in the
    // same frame.
    if (!gameOverShown && messages->IsPlayerCovenantEliminated())
        messages->LoseGame();
}

void GameClient::UpdateAutosave()
{
    // The timer is started the first time this runs after the game starts, and again whenever it
    // has stopped.
    if (!autosaveTimer.running)
        RestartAutosave();
    if (!autosaveTimer.IsExpired())
        return;
    if (gClientApp)
        gClientApp->AutoSave();
    RestartAutosave();
}

void GameClient::RestartAutosave()
{
    // With the default "300.0", an autosave happens every 300 seconds.
    float seconds = autoSaveTimeVar.IsValid() ? autoSaveTimeVar.GetFloat() : 0.0f;
    // A var holding no number is no interval.
    if (!(seconds > 0.0f)) {
        autosaveTimer.running = 0;
        return;
    }
    autosaveTimer.running = 1;
    autosaveTimer.total = seconds;
    autosaveTimer.remaining = seconds;
}

void GameClient::UpdateAmbientLight(float seconds)
{
    // The player's level while in a game with the area editor closed, as the camera's: the editor's
    // piece is lit by no level's sun.
    int32_t level = gClientApp ? gClientApp->GetCameraTarget().level : -1;
    Color target;
    float fadeTime = 0.0f;
    if (gWorld) {
        const GameSystemTuning* tuning = gGameData ? &gGameData->GetTuning() : nullptr;
        // Night is before sunrise starts or after sunset ends. Without tuning it is always day.
        bool night = tuning && (timeOfDay < tuning->sunriseStart || timeOfDay > tuning->sunsetEnd);
        gWorld->GetSunColour(level, target, night ? 1.0f : 0.0f);
        const Level* found = gWorld->GetLevel(level);
        fadeTime = found && found->area ? found->area->colorTransitionTime : 0.0f;
    }
    if (!GameClientSameColour(ambientColour, target)) {
        // Each channel moves seconds divided by fadeTime per call. With fadeTime 4 and 0.5-second
        // frames that is 0.125 a frame, so going from 0.2 to 1.0 takes 7 frames, the last of which
        // snaps to the goal. A change while ambientRate is 0 or less jumps straight to the target.
        if (fadeTime > 0.0f && ambientRate > 0.0f) {
            float step = seconds / fadeTime;
            auto approach = [step](float current, float goal) {
                if (std::fabs(goal - current) <= step)
                    return goal;
                return current + (goal > current ? step : -step);
            };
            ambientColour = Color{approach(ambientColour.r, target.r), approach(ambientColour.g, target.g),
                                  approach(ambientColour.b, target.b)};
        } else {
            ambientColour = target;
        }
        // Storing this area's fade time lets the next change fade.
        ambientRate = fadeTime;
    }
    Color lit = GetWeatheredAmbient();
    // A black ambient adds no global light.
    if (gLightingSystem && (lit.r != 0.0f || lit.g != 0.0f || lit.b != 0.0f))
        gLightingSystem->AddLight(level, 0.0f, 0.0f, lit, 0.0f, LightingSystem::kGlobalLight);
}

Color GameClient::GetWeatheredAmbient() const
{
    // Rain darkens the light toward the sunlight floor; a flash brightens it.
    float rain = WeatherClient::GetPlayerAreaWeatherMult() * weather[0];
    if (!(rain > 0.0f))
        return ambientColour;
    // For example, with no lightning, a lowest sunlight multiplier of 0.4 and rain 1, the factor
    // is 0.4; at rain 0.5 it is 0.7.
    float factor = weatherClient->lightningBrightness + 1.0f - (1.0f - weatherClient->lowestSunlightMult) * rain;
    return Color{ambientColour.r * factor, ambientColour.g * factor, ambientColour.b * factor};
}
