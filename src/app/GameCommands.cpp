// GameCommands -- the top-level commands that start, resume and end a game: "start", "resumeGame", "saveAndExit" and "exitWithoutSave".
#include "app/GameCommands.h"

#include "client/CharacterSetUp.h"
#include "client/ClientApp.h"
#include "client/PlayerClient.h"
#include "client/LocalPlayerLink.h"
#include "core/Application.h"
#include "core/CommandSystem.h"
#include "core/DebugSystem.h"
#include "core/EngineEnums.h"
#include "core/FileSystem.h"
#include "core/Database.h"
#include "core/DatabaseEntry.h"
#include "core/StringUtil.h"
#include "core/UserVarSystem.h"
#include "server/Game.h"
#include "server/WorldHost.h"
#include "world/World.h"
#include "ui/UISystem.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using GameCommandArgs = std::vector<std::string>;

// A hand-edited settings file can ask for any number; rivals past the game's levels would roll
// their goods at levels no record has.
constexpr int32_t kRivalsMaxStartingLevel = 100;

bool GameCommandsInGame()
{
    return gClientApp && (gClientApp->IsConnected() || gClientApp->IsActive());
}

std::string GameCommandsVar(const char* name)
{
    return gUserVarSystem ? gUserVarSystem->GetStringByName(name) : std::string();
}

std::string GameCommandsAdventure()
{
    std::string name = GameCommandsVar("WorldName");
    const DatabaseEntry* entry = gDatabase && !name.empty() ? gDatabase->FindEntryByName(name) : nullptr;
    return entry && entry->GetType() == DatabaseEntryType::Adventure ? name : std::string();
}

// A resume plays on at the difficulty of the character's last world: the saved world's head when
// it reads, else the character's own record of it; never harder than its level and beaten
// stories open, as the screens bound a choice. Mended: a resume whose world was lost took the
// new-character screen's difficulty, another character's choice.
int32_t GameCommandsResumeDifficulty(int32_t saved, int32_t chosen)
{
    const PlayerClient* character = gClientApp ? gClientApp->GetLocalPlayer() : nullptr;
    if (!character)
        return saved >= 0 ? saved : chosen;
    int32_t last = saved >= 0 ? saved : character->worldDifficulty;
    return std::clamp(last, 0, CharacterSetUp::HardestPlayableDifficulty(*character));
}

// The world is made as "newWorld" makes one, from the new-game screen's vars and the rivals'
// starting level, or loaded from the character's save. A world a lost game left running ends
// first: the next one is its own.
void GameCommandsSetUpWorld(bool resume, bool saved, const std::string& characterName)
{
    if (!gWorldHost)
        return;
    if (gWorldHost->IsActive())
        gWorldHost->EndServer();
    // A new character's world plays the adventure the new-character screen chose; a name that is
    // no adventure falls back to the game's own, as the world's reading does. A saved character
    // sets out in the adventure of its saved world, as a winner's new world keeps the won one:
    // the screen's choice was another character's. So does a resume whose world cannot be
    // loaded; one that loads takes it from the file again.
    int32_t savedDifficulty = -1;
    if (gWorld)
        gWorld->SetAdventureName(saved ? Game::ReadSavedAdventure(characterName, &savedDifficulty)
                                       : GameCommandsAdventure());
    // Mended: the rivals always started at level 0, with no purse, recruits or goods.
    int32_t rivalsLevel = std::clamp(ParseInt(GameCommandsVar("CovenantStartingLevel")), 0, kRivalsMaxStartingLevel);
    int32_t worldDifficulty = GetWorldDifficultyLevelByName(GameCommandsVar("WorldDifficultyLevel"));
    if (resume)
        worldDifficulty = GameCommandsResumeDifficulty(savedDifficulty, worldDifficulty);
    // The covenants' difficulty, chosen on the new-character screen, is the game's difficulty too.
    gWorldHost->SetUpServer(resume, rivalsLevel, GetDifficultyLevelByName(GameCommandsVar("CovenantDifficultyLevel")),
                            worldDifficulty, ParseInt(GameCommandsVar("NumCovenants")), characterName);
}

// A saved character is loaded before any screen closes: one that cannot be read leaves the
// player on the screen that named it, told why.
bool GameCommandsLoadCharacter(const std::string& name)
{
    if (Client::StartClient(true, name))
        return true;
    DebugSystem::Print(kPrintWarning, "Couldn't load the character %s\n", name.c_str());
    if (gUserVarSystem)
        gUserVarSystem->SetLastError("$$ErrorCharacterLoad$$", "");
    return false;
}

// A new character, or the saved character named after the mode, which sets out as it stands in a
// new world.
void GameCommandsStart(const GameCommandArgs& args)
{
    const std::string& mode = args[0];
    bool both = mode == "both";
    if (!both && mode != "client") {
        DebugSystem::Print(kPrintWarning, "Unknown start mode %s: both or client\n", mode.c_str());
        return;
    }
    if (GameCommandsInGame()) {
        DebugSystem::Print(kPrintWarning, "A game is already in progress: end it before starting another\n");
        return;
    }
    bool saved = args.size() > 1 && !args[1].empty();
    std::string name = saved ? args[1] : GameCommandsVar("PlayerName");
    if (saved && !GameCommandsLoadCharacter(name))
        return;
    // The busy cursor stands while the game is set up, and the streams wait under it.
    if (gUISystem) {
        gUISystem->ShowBusyCursor();
        gUISystem->CloseAllMenus();
    }
    if (!saved && !Client::StartClient(false, name))
        return;
    if (both)
        GameCommandsSetUpWorld(false, saved, name);
    Client::Connect();
    if (gUISystem)
        gUISystem->ShowGameMenus();
}

// The client and the world host both end: a later "start" or "resumeGame" makes or loads a
// world of its own rather than rejoining the old one.
void GameCommandsEndGame()
{
    if (gUISystem)
        gUISystem->CloseAllMenus();
    Client::EndGame();
    if (gWorldHost)
        gWorldHost->EndServer();
}

void GameCommandsExitWithoutSave()
{
    if (!GameCommandsInGame()) {
        DebugSystem::Print(kPrintWarning, "No game in progress to end\n");
        return;
    }
    GameCommandsEndGame();
}

void GameCommandsSetVar(const char* name, const std::string& value)
{
    if (gUserVarSystem)
        gUserVarSystem->SetStringByName(name, value);
}

// The character and its world are written before anything ends; a character that could not be
// written keeps the game running, so nothing is lost by a save that only claims to be one.
void GameCommandsSaveAndExit()
{
    if (!GameCommandsInGame() || !gClientApp->GetLink()) {
        DebugSystem::Print(kPrintWarning, "No game in progress to save\n");
        return;
    }
    // A fallen hardcore character is gone: there is nothing to save, only the game to leave.
    if (gClientApp->GetLink()->IsGone()) {
        GameCommandsEndGame();
        if (gUISystem)
            gUISystem->ShowMenu("Main");
        return;
    }
    // The name is asked after the save: a new character's first save chooses its file.
    bool saved = gClientApp->SaveCharacter();
    std::string name = gClientApp->GetLink()->GetSaveName();
    if (name.empty() || !saved) {
        DebugSystem::Print(kPrintWarning, "The character couldn't be saved; the game goes on\n");
        if (gUserVarSystem)
            gUserVarSystem->SetLastError("$$ErrorSaveFailed$$", "");
        return;
    }
    const auto& saveWorld = gClientApp->GetHooks().saveWorld;
    if (saveWorld && !saveWorld(name))
        DebugSystem::Print(kPrintWarning, "The world of %s couldn't be saved; it starts anew when resumed\n",
                           name.c_str());
    // The character's own name when it names its file, else the file's.
    std::string shown = gClientApp->GetLink()->GetCharacterName();
    GameCommandsSetVar("resumeGameChar", CharacterFileBase(shown) == name ? shown : name);
    GameCommandsEndGame();
    // Shown here rather than by the menu: a failed save must leave the game, not the title, on screen.
    if (gUISystem)
        gUISystem->ShowMenu("Main");
}

// The character named by "resumeGameChar" is loaded, then its saved world (a new one when that
// is missing or unreadable, which the world host tells the player), and the client joins it.
void GameCommandsResumeGame()
{
    if (GameCommandsInGame()) {
        DebugSystem::Print(kPrintWarning, "A game is already in progress: end it before resuming another\n");
        return;
    }
    std::string name = GameCommandsVar("resumeGameChar");
    if (name.empty()) {
        DebugSystem::Print(kPrintWarning, "No saved character to resume\n");
        return;
    }
    if (!GameCommandsLoadCharacter(name))
        return;
    if (gUISystem)
        gUISystem->CloseAllMenus();
    GameCommandsSetUpWorld(true, true, name);
    Client::Connect();
    if (gUISystem)
        gUISystem->ShowGameMenus();
}

} // namespace

void InstallGameCommands(Application& app)
{
    app.AddStartUpHook(StartUpStep::Game, [] {
        gCommandSystem->RegisterCommand(
            "start", &GameCommandsStart,
            "Starts a game: both (client and world host) or client; a saved character named after it sets out "
            "in a new world",
            "mode character", "sS");
        gCommandSystem->RegisterCommand(
            "resumeGame", [](const GameCommandArgs&) { GameCommandsResumeGame(); },
            "Resumes the game of the character named by resumeGameChar", "", "");
        gCommandSystem->RegisterCommand(
            "saveAndExit", [](const GameCommandArgs&) { GameCommandsSaveAndExit(); },
            "Saves the game in progress and ends it", "", "");
        gCommandSystem->RegisterCommand(
            "exitWithoutSave", [](const GameCommandArgs&) { GameCommandsExitWithoutSave(); },
            "Ends the game in progress without saving", "", "");
        return true;
    });
}
