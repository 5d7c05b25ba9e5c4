// ClientUiGameView -- the interface's view of the game over the client's mirrors: the game's flags, the local player's entity number and the mirrored entities.
#include "ui/ClientUiGameView.h"

#include "client/ClientApp.h"
#include "client/ClientMessages.h"
#include "client/ClientProfiles.h"
#include "client/EntityClient.h"
#include "client/GameClient.h"
#include "client/GlobalStats.h"
#include "client/InventoryClient.h"
#include "client/LocalPlayerLink.h"
#include "client/PlayerClient.h"
#include "client/ScreenConversion.h"
#include "client/SkillListClient.h"
#include "client/StatusEffectClient.h"
#include "client/UserProfile.h"
#include "core/Database.h"
#include "core/DatabaseEntry.h"
#include "core/EngineEnums.h"
#include "core/UserVarSystem.h"
#include "rules/CharacterClass.h"
#include "rules/GameData.h"
#include "rules/skills/SkillTree.h"
#include "rules/statuseffects/StatusEffectBase.h"

#include <algorithm>

namespace {

// The entity a tooltip or a label tells of; null for a secret, or one hidden with its owners.
const EntityClient* ClientUiGameViewTold(int32_t number)
{
    // An entity is told only if it exists, is not secret, is not hidden and is visible with its
    // owners. Otherwise the label, the hover text and the cursor action all treat it as nothing.
    const EntityClient* shown = gGameClient ? gGameClient->GetEntity(number) : nullptr;
    return shown && !shown->isSecret && !shown->IsHidden() && shown->IsVisibleWithOwners() ? shown : nullptr;
}

} // namespace

void ClientUiGameView::GetHelpEntities(std::vector<int32_t>& out) const
{
    // The list is cleared first, so a game that is not running leaves it empty.
    out.clear();
    if (!IsGameRunning())
        return;
    // Every slot from 0 to kMaxEntities - 1 is tried. Empty slots are skipped, and the numbers
    // come out in ascending order.
    for (int32_t number = 0; number < GameClient::kMaxEntities; ++number) {
        const EntityClient* entity = gGameClient->GetEntity(number);
        if (entity && entity->ShouldShowHelp(true))
            out.push_back(number);
    }
}

bool ClientUiGameView::GetEntityScreenPoint(int32_t number, float& x, float& y) const
{
    const EntityClient* entity = gGameClient ? gGameClient->GetEntity(number) : nullptr;
    // An entity on a negative level, such as -1 outside every level, has no point on the game's
    // screen.
    if (!entity || entity->position.level < 0)
        return false;
    // Where the world is drawn, zoom applied: unzoomed, a label stood off its item and over another.
    Vector2 point = Client::GetTargetScreenInfo(entity->position);
    x = point.x;
    y = point.y;
    return true;
}

bool ClientUiGameView::GetLabelText(int32_t number, std::string& text) const
{
    const EntityClient* shown = ClientUiGameViewTold(number);
    if (!shown)
        return false;
    // The flags choose the label's form of the hover text, which differs from the tooltip's form
    // in GetHoverText. An empty text means no label.
    shown->BuildHoverText(text, true, true, false);
    return !text.empty();
}

bool ClientUiGameView::GetEntityDrawnBox(int32_t number, std::array<float, 4>& box) const
{
    const EntityClient* entity = gGameClient ? gGameClient->GetEntity(number) : nullptr;
    if (!entity || entity->position.level < 0)
        return false;
    ScreenBox drawn = Client::GetEntityDrawnBox(*entity);
    // The box is handed out as x1, y2, x2, y1: the screen box's y values come in swapped order.
    box = {drawn.x1, drawn.y2, drawn.x2, drawn.y1};
    return true;
}

bool ClientUiGameView::UseLeftButtonActionOn(int32_t number)
{
    PlayerClient* player = gClientApp ? gClientApp->GetLocalPlayer() : nullptr;
    EntityClient* entity = gGameClient ? gGameClient->GetEntity(number) : nullptr;
    if (!player || !entity)
        return false;
    // The entity is handed to skill 0 of the player. True means only that both the player and the
    // entity were found.
    player->TrySkill(0, entity);
    return true;
}

void ClientUiGameView::ShowMessage(const std::string& text)
{
    // Without a game client, the text is dropped.
    if (gGameClient)
        gGameClient->GetMessages().ShowMessage(text, false);
}

bool ClientUiGameView::IsGameRunning() const
{
    // A running game needs both the client object and its started flag.
    return gGameClient && gGameClient->IsStarted();
}

bool ClientUiGameView::IsEditorOpen() const
{
    return gClientApp && gClientApp->IsAnEditorOpen();
}

bool ClientUiGameView::IsPaused() const
{
    return Client::IsPaused();
}

bool ClientUiGameView::IsGameWon() const
{
    return gGameClient && gGameClient->victoryPending;
}

bool ClientUiGameView::IsWinConfirmed() const
{
    // A win counts as confirmed only once it is pending and the game-over screen has shown.
    // IsGameWon has already checked gGameClient.
    return IsGameWon() && gGameClient->gameOverShown;
}

bool ClientUiGameView::IsConfirmWinPending() const
{
    return gGameClient && gGameClient->confirmWinShown;
}

int32_t ClientUiGameView::GetActiveItemSet() const
{
    const PlayerClient* player = gClientApp ? gClientApp->GetLocalPlayer() : nullptr;
    // The result is -1 without a local player.
    return player ? player->itemSet : -1;
}

bool ClientUiGameView::IsEquipmentFilled(int32_t location) const
{
    const PlayerClient* player = gClientApp ? gClientApp->GetLocalPlayer() : nullptr;
    // The item pointer is read as a bool: true when that equipment slot holds anything.
    return player && player->GetInventory().GetItem(InventoryGroupIndex::Equipment, location);
}

int32_t ClientUiGameView::GetInteractionMode() const
{
    const PlayerClient* player = gClientApp ? gClientApp->GetLocalPlayer() : nullptr;
    // The result is -1 without a local player.
    return player ? player->GetInteractionMode() : -1;
}

int32_t ClientUiGameView::GetClassIndex() const
{
    // In the world the class is the one the host's player part last told; a resumed character
    // or a random class's draw is not what the new-character screen left in "PlayerClass".
    if (const PlayerClient* player = gClientApp ? gClientApp->GetLocalPlayer() : nullptr)
        return player->rememberedClass;
    // Before a world exists, the class is looked up by the name held in "PlayerClass". The result
    // is -1 without game data or vars.
    if (!gGameData || !gUserVarSystem)
        return -1;
    return gGameData->FindCharacterClassIndex(gUserVarSystem->GetStringByName("PlayerClass"));
}

bool ClientUiGameView::GetWatchedSkillCost(int32_t& cost) const
{
    const PlayerClient* player = gClientApp ? gClientApp->GetLocalPlayer() : nullptr;
    // The skill found at (0, 1) in the player's skill list is the one watched. Anything found
    // there that is not a SkillClient counts as none, and cost is left untouched.
    const auto* skill = player ? dynamic_cast<const SkillClient*>(player->GetSkillList().FindSkill(0, 1)) : nullptr;
    if (!skill)
        return false;
    cost = skill->GetLevelCost();
    return true;
}

bool ClientUiGameView::HasLocalPlayer() const
{
    // A local player needs both a running game and a link with an entity number of 0 or more.
    return IsGameRunning() && GetPlayerEntityNumber() >= 0;
}

// Mended: the view answered no bit, so the hardcore and loner screens never knew their character.
bool ClientUiGameView::GetPlayerFlagBit(int32_t bit) const
{
    const PlayerClient* player = gClientApp ? gClientApp->GetLocalPlayer() : nullptr;
    return player && player->GetCharacterFlag(bit);
}

int32_t ClientUiGameView::GetPlayerEntityNumber() const
{
    LocalPlayerLink* link = gClientApp ? gClientApp->GetLink() : nullptr;
    // The result is -1 without the app or the link.
    return link ? link->GetEntityNumber() : -1;
}

bool ClientUiGameView::GetTargetEntity(UiEntityFacts& out) const
{
    const EntityClient* target = Client::GetTargetEntity();
    // The target's number is looked up again, so a target gets the same facts as any other entity.
    return target && GetEntity(target->entityNumber, out);
}

int32_t ClientUiGameView::GetPartyMember(int32_t n) const
{
    const EntityClient* member = Client::GetPlayerListEntity(n);
    // The result is -1 when no entity is listed at n.
    return member ? member->entityNumber : -1;
}

bool ClientUiGameView::GetEntity(int32_t number, UiEntityFacts& out) const
{
    if (!gGameClient)
        return false;
    const EntityClient* entity = gGameClient->GetEntity(number);
    if (!entity)
        return false;
    // out is reset to its defaults first, so no field from an earlier call carries over.
    out = UiEntityFacts{};
    out.health = entity->health;
    out.maxHealth = entity->maxHealth;
    out.power = entity->power;
    out.maxPower = entity->maxPower;
    out.level = entity->level;
    out.rank = entity->rank;
    out.covenant = entity->covenantIndex;
    out.kind = entity->GetNpcType();
    // An entity offers a quest whenever its list of offers is not empty.
    out.offersQuest = !entity->questOffers.empty();
    // Mended: left unset, the trader-kind conditions of the layouts were never true.
    out.isVendor = entity->isVendor;
    out.isGuardVendor = entity->isGuardVendor;
    out.isGambler = entity->isGambler;
    // The host's last "timer" line, until it runs out. Mended: never told, the widgets that show a
    // running action (the fallen hero's wait among them) never showed.
    out.hasTimedEvent = entity->timerDuration > 0.0f;
    out.timedEvent = entity->timerElapsed;
    out.maxTimedEvent = entity->timerDuration;
    // The stat tooltips and the class tint need the class; a player whose power is not rising
    // wears its class's second colour.
    if (const CharacterClass* characterClass = GetEntityClass(number)) {
        // rising starts at 1, so a missing stat never picks the second colour. Only the local
        // player's own entity can get it.
        int32_t rising = 1;
        bool second =
            number == GetPlayerEntityNumber() && GetPlayerStat(CharacterStat::PowerRising, rising) && rising == 0;
        out.hasClass = true;
        out.classColor = second ? characterClass->secondaryColor : characterClass->primaryColor;
    }
    return true;
}

std::string ClientUiGameView::GetSkillTreeName(int32_t tree) const
{
    int32_t playerClass = 0;
    // The tree is taken from the class in the player's class stat. A failure at any step gives an
    // empty name.
    if (!gGameData || !GetPlayerStat(CharacterStat::Class, playerClass))
        return {};
    const CharacterClass* characterClass = gGameData->GetCharacterClass(playerClass);
    const SkillTree* skillTree = characterClass ? characterClass->GetSkillTree(tree) : nullptr;
    return skillTree ? skillTree->name : std::string();
}

bool ClientUiGameView::GetPlayerStat(int32_t index, int32_t& out) const
{
    // The stats come from the link cast to PlayerClient, not from GetLocalPlayer. A link of
    // another type counts as no player.
    const auto* player = dynamic_cast<const PlayerClient*>(gClientApp ? gClientApp->GetLink() : nullptr);
    const IntArray* stats = player ? player->GetStats() : nullptr;
    // The index must lie in [0, count). Outside that range the result is false and out is left
    // untouched.
    if (!stats || index < 0 || index >= stats->GetCount())
        return false;
    out = stats->Get(index);
    return true;
}

std::string ClientUiGameView::GetPlayerName() const
{
    LocalPlayerLink* link = gClientApp ? gClientApp->GetLink() : nullptr;
    return link ? link->GetCharacterName() : std::string();
}

std::string ClientUiGameView::GetPlayerClassName() const
{
    int32_t index = -1;
    // The result is empty without game data or the class stat.
    if (!gGameData || !GetPlayerStat(CharacterStat::Class, index))
        return {};
    return gGameData->GetCharacterClassDisplayName(index);
}

int32_t ClientUiGameView::GetGlobalStatBest(int32_t statType, int32_t index) const
{
    // The result is 0 without global stats; otherwise it is the best recorded value for that stat
    // type and index.
    return gGlobalStats ? gGlobalStats->GetRecordHolder(statType, index).value : 0;
}

std::string ClientUiGameView::GetGlobalStatHolder(int32_t statType, int32_t index) const
{
    return gGlobalStats ? gGlobalStats->GetRecordHolder(statType, index).label : std::string();
}

bool ClientUiGameView::HasProfile() const
{
    // A profile counts as present when the current profile pointer is not null.
    return gGameClient && gGameClient->GetProfiles().GetCurrent();
}

std::string ClientUiGameView::GetProfileName() const
{
    return gGameClient ? gGameClient->GetProfiles().GetUserName() : std::string();
}

int32_t ClientUiGameView::GetProfileValue(int32_t index) const
{
    const UserProfile* profile = GetProfile();
    return profile ? profile->GetUpgrade(index) : 0;
}

int32_t ClientUiGameView::GetTrophyBand(std::string_view adventure) const
{
    const UserProfile* profile = GetProfile();
    if (!profile)
        return 0;
    int32_t index = profile->FindRecordIndexByName(adventure);
    // Bands are tested from the highest down, so the first match wins: 3 for Gold, 2 for Silver, 1
    // for Bronze. The result is 0 for no band or no profile.
    if (profile->IsInTrophyBand(index, "Gold", ""))
        return 3;
    if (profile->IsInTrophyBand(index, "Silver", "Gold"))
        return 2;
    return profile->IsInTrophyBand(index, "Bronze", "Silver") ? 1 : 0;
}

bool ClientUiGameView::ClassWonAdventure(std::string_view adventure, std::string_view className) const
{
    const UserProfile* profile = GetProfile();
    // The adventure's database entry finds the profile's record. The result is true only if the
    // class name appears in that record's class list.
    const DatabaseEntry* entry = gDatabase ? gDatabase->FindEntryByName(std::string(adventure)) : nullptr;
    const UserProfile::AdventureRecord* record = profile && entry ? profile->FindRecord(entry) : nullptr;
    return record && std::find(record->classes.begin(), record->classes.end(), className) != record->classes.end();
}

const UserProfile* ClientUiGameView::GetProfile() const
{
    // The result is null without a game client.
    return gGameClient ? gGameClient->GetProfiles().GetCurrent() : nullptr;
}

void ClientUiGameView::GetUnlockText(std::string_view name, std::string& out, bool descriptionOnly) const
{
    if (gGameClient)
        gGameClient->GetUnlockText(name, out, descriptionOnly);
}

std::string ClientUiGameView::GetUnlockReport() const
{
    const UserProfile* profile = gGameClient ? gGameClient->GetProfiles().GetCurrent() : nullptr;
    std::string report;
    // The report stays empty without a profile.
    if (profile)
        UserProfile::BuildUnlockReport(report, *profile);
    return report;
}

int32_t ClientUiGameView::GetTargetEntityNumber(bool allowSelected) const
{
    const auto* player = dynamic_cast<const PlayerClient*>(gClientApp ? gClientApp->GetLink() : nullptr);
    // As in GetPlayerStat, the link cast to PlayerClient stands for the player; the result is -1
    // otherwise.
    return player ? player->GetTargetNumber(allowSelected) : -1;
}

bool ClientUiGameView::GetStatusEffects(int32_t number, std::vector<UiStatusEffectFacts>& out, bool withTexts) const
{
    const EntityClient* entity = gGameClient ? gGameClient->GetEntity(number) : nullptr;
    if (!entity)
        return false;
    // statusEffects is a member scratch list, filled although the method is const. It is cleared
    // and refilled on each call.
    statusEffects.clear();
    entity->CollectStatusEffects(statusEffects);
    size_t count = 0;
    // The entries of out are reused in place: out grows only when more effects come than it held,
    // and the resize after the loop drops the rest. Example: an out of 5 entries and 3 effects
    // with records leaves 3 entries.
    for (const StatusEffectClient* effect : statusEffects) {
        const DatabaseEntry* record = effect ? effect->GetRecord() : nullptr;
        // An effect without a record is skipped and takes no slot.
        if (!record)
            continue;
        if (count == out.size())
            out.emplace_back();
        UiStatusEffectFacts& facts = out[count++];
        facts.record = record->GetId();
        facts.instance = effect->GetInstanceId();
        facts.entryType = static_cast<int32_t>(record->GetType());
        // Assigned over the old text, so an unchanged name keeps its storage.
        const DatabaseField* icon = record->FindField("TextureName");
        facts.iconName.assign(icon ? icon->value : std::string_view());
        facts.displayName.clear();
        facts.description.clear();
        // -1 marks no known time left; DescribeStatusEffect replaces it only for timed effects.
        facts.secondsLeft = -1.0f;
        // The name and description stay empty unless texts were asked for.
        if (withTexts)
            DescribeStatusEffect(*effect, *record, *entity, number, facts);
    }
    out.resize(count);
    return true;
}

void ClientUiGameView::DescribeStatusEffect(const StatusEffectClient& effect, const DatabaseEntry& record,
                                            const EntityClient& entity, int32_t number,
                                            UiStatusEffectFacts& facts) const
{
    facts.displayName = record.GetString("Name");
    // The description is built for the entity that carries the effect, at the definition's level.
    const StatusEffectBase* definition = gGameData ? gGameData->FindStatusEffect(record.GetName()) : nullptr;
    if (!definition)
        return;
    definition->BuildDescription(facts.description, nullptr, definition->level, entity.level, GetEntityClass(number));
    // The time left is figured only for effects with a total time while a game client exists. The
    // time since arrival, by the game clock, is subtracted from the total and clamped.
    if (definition->totalTime > 0.0f && gGameClient) {
        float gone = TimeStamp::Difference(effect.arrived, gGameClient->clock).GetTotalSeconds();
        // Example: a total of 30 s with 12 s gone gives 18, and 40 s gone gives 0.
        facts.secondsLeft = std::clamp(definition->totalTime - gone, 0.0f, definition->totalTime);
    }
}

std::string ClientUiGameView::GetDiplomacyResponse() const
{
    // The response is empty without a game client.
    return gGameClient ? gGameClient->GetMessages().GetDiplomacyResponse() : std::string();
}

std::string ClientUiGameView::GetPlayerTitle(bool withName) const
{
    const PlayerClient* player = gClientApp ? gClientApp->GetLocalPlayer() : nullptr;
    if (!player)
        return {};
    // withName picks the name and title together; otherwise the title comes alone.
    return withName ? player->GetNameAndTitle() : player->GetTitle();
}

int32_t ClientUiGameView::GetHoveredEntity() const
{
    // A hovered entity counts only while the app is active; otherwise, or with nothing hovered,
    // the result is -1.
    const EntityClient* hovered = gClientApp && gClientApp->IsActive() ? gClientApp->GetHoverEntity() : nullptr;
    return hovered ? hovered->entityNumber : -1;
}

int32_t ClientUiGameView::GetInteractionFor(int32_t entity) const
{
    // The cursor keeps what the tooltip keeps: a secret door showed the use hand.
    const EntityClient* shown = ClientUiGameViewTold(entity);
    // An entity that is not told gives action 0.
    return shown ? shown->GetClickAction(true, false) : 0;
}

bool ClientUiGameView::GetHoverText(int32_t entity, std::string& text, bool& placed, float& x, float& y) const
{
    const EntityClient* shown = ClientUiGameViewTold(entity);
    if (!shown)
        return false;
    shown->BuildHoverText(text, false, true, true);
    if (text.empty())
        return false;
    // placed takes the entity's own tooltip flag. x and y come from the same screen conversion as
    // GetEntityScreenPoint, but without its level check.
    placed = shown->IsTooltipPlaced();
    Vector2 target = Client::GetTargetScreenInfo(shown->position);
    x = target.x;
    y = target.y;
    return true;
}

// ---- Help topics read ----

bool ClientUiGameView::IsHelpTopicRead(int32_t index) const
{
    // Each help-topic method does nothing, or answers false, without a local player.
    const PlayerClient* player = gClientApp ? gClientApp->GetLocalPlayer() : nullptr;
    return player && player->HasHintBeenSeen(index);
}

void ClientUiGameView::SetHelpTopicRead(int32_t index) const
{
    if (PlayerClient* player = gClientApp ? gClientApp->GetLocalPlayer() : nullptr)
        player->SetHintSeen(index);
}

void ClientUiGameView::SetAllHelpTopicsRead() const
{
    if (PlayerClient* player = gClientApp ? gClientApp->GetLocalPlayer() : nullptr)
        player->SetAllHintsSeen();
}

void ClientUiGameView::ResetHelpTopics() const
{
    if (PlayerClient* player = gClientApp ? gClientApp->GetLocalPlayer() : nullptr)
        player->ResetHints();
}
