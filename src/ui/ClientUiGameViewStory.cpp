// ClientUiGameViewStory -- the interface's view of the story texts: the world's name and history, the player's, and the history and rescue texts of the entities the client holds, from their database records.
#include "ui/ClientUiGameView.h"

#include "client/ClientApp.h"
#include "client/EntityClient.h"
#include "client/GameClient.h"
#include "client/PlayerClient.h"
#include "core/Database.h"
#include "core/DatabaseEntry.h"
#include "core/UserVarSystem.h"
#include "world/World.h"

namespace {

// The adventure a world set up without a name plays.
constexpr const char* kStoryDefaultAdventure = "World";

const EntityClient* StoryEntity(int32_t number)
{
    const EntityClient* entity = gGameClient && number >= 0 ? gGameClient->GetEntity(number) : nullptr;
    return entity && entity->GetRecord() ? entity : nullptr;
}

// A creature is named by its monster type while its story keys may sit on the actor record its
// body comes from: the type's own value first, else the actor's.
std::string StoryEntityString(const EntityClient& entity, const char* key)
{
    std::string value = entity.GetRecord()->GetString(key);
    if (value.empty() && entity.GetKeyRecord() != entity.GetRecord())
        value = entity.GetKeyRecord()->GetString(key);
    return value;
}

// The adventure the running world plays; between games, the one the new-character screen has
// chosen for the next ("WorldName"), whatever world was played last.
const DatabaseEntry* StoryAdventureRecord(const ClientUiGameView& view)
{
    if (!gWorld || !gDatabase)
        return nullptr;
    std::string chosen = view.GetAdventureName();
    const DatabaseEntry* adventure = chosen.empty() ? nullptr : gDatabase->FindEntryByName(chosen);
    if (!adventure || adventure->GetType() != DatabaseEntryType::Adventure)
        adventure = gDatabase->FindEntryByName(kStoryDefaultAdventure);
    return adventure;
}

} // namespace

std::string ClientUiGameView::GetWorldTextFile() const
{
    if (IsGameRunning() && gWorld && !gWorld->GetTextFile().empty())
        return gWorld->GetTextFile();
    const DatabaseEntry* adventure = StoryAdventureRecord(*this);
    return adventure ? adventure->GetString("TextFile") : std::string();
}

std::string ClientUiGameView::GetAdventureName() const
{
    if (IsGameRunning())
        return gWorld ? gWorld->GetAdventureName() : std::string();
    return gUserVarSystem ? gUserVarSystem->GetStringByName("WorldName") : std::string();
}

std::string ClientUiGameView::GetWorldName() const
{
    const DatabaseEntry* adventure = StoryAdventureRecord(*this);
    return adventure ? adventure->GetString("Name") : std::string();
}

std::string ClientUiGameView::GetPlayerTextFile() const
{
    PlayerClient* player = gClientApp ? gClientApp->GetLocalPlayer() : nullptr;
    const EntityClient* body = player ? player->GetBody() : nullptr;
    return body && body->GetRecord() ? body->GetRecord()->GetString("TextFile") : std::string();
}

std::string ClientUiGameView::GetEntityHistoryFile(int32_t entity) const
{
    const EntityClient* shown = StoryEntity(entity);
    return shown ? StoryEntityString(*shown, "TextFile") : std::string();
}

bool ClientUiGameView::GetEntityRescue(int32_t entity, std::string& textFile, std::string& sound) const
{
    const EntityClient* shown = StoryEntity(entity);
    if (!shown)
        return false;
    textFile = StoryEntityString(*shown, "RescueTextFile");
    sound = StoryEntityString(*shown, "RescueSound");
    return true;
}
