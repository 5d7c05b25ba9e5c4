// GameClient -- the game update's entity records and game part: read whole into staging that keeps its capacity, then applied, then the entities it left out removed.
#include "client/GameClient.h"

#include "client/ClientApp.h"
#include "client/ClientSight.h"
#include "client/ClientUi.h"
#include "client/EntityClient.h"
#include "client/LocalPlayerLink.h"
#include "client/QuestClient.h"
#include "client/WeatherClient.h"
#include "core/Database.h"
#include "client/ClientProfiles.h"
#include "core/MessageBuffer.h"
#include "render/WorldMap.h"
#include "resources/effects/EffectSystem.h"
#include "world/AreaDefinition.h"
#include "world/Level.h"
#include "world/World.h"

namespace {

// A quest-actor entry is at least its value and the NUL of its name; a quest slot its flag.
constexpr size_t kGameClientActorBytes = 5;
constexpr size_t kGameClientQuestSlotBytes = 4;
// The quest type whose new quests show the recruiting help.
constexpr int32_t kGameClientRecruitQuestType = 11;

} // namespace

// ---- Reading -----------------------------------------------------------------------------------------

bool GameClient::ReadGameUpdate(MessageBuffer& buffer, const ClientResourceTable* resources,
                                GameUpdateEnvelope* envelope)
{
    // Both the game part and the envelope's tail are fully parsed before anything is applied. A
    // false from either leaves entities, covenants and quests untouched, and the staging is simply
    // overwritten by the next update.
    if (!ParseGameUpdate(buffer) || (envelope && !envelope->ReadTail(buffer)))
        return false;
    if (envelope)
        envelope->ApplyHead();
    // The order is head, then game part, then tail, then the first-update steps. Each later step
    // relies on what the earlier ones applied.
    ApplyGameUpdate(buffer, resources);
    if (envelope)
        envelope->ApplyTail(buffer);
    // After the player's part: the start steps hang the weather on the player's body.
    if (!started)
        OnFirstUpdate();
    return true;
}

bool GameClient::ParseGameUpdate(MessageBuffer& buffer)
{
    // Only the count is reset; the staged records keep their vectors, so later updates reuse them
    // without reallocating. A failed parse leaves a partial count, but ReadGameUpdate returns
    // before anything applies it.
    staging.entityCount = 0;
    return ParseEntities(buffer) && ParseGamePart(buffer);
}

bool GameClient::ParseEntities(MessageBuffer& buffer)
{
    // Every record takes bytes, so the datagram's end bounds the loop.
    while (true) {
        // The number is peeked to test for the list end and the range, then the position is
        // rewound so ReadEntityHeader reads the header whole, number included.
        size_t at = buffer.GetReadPos();
        int32_t number = buffer.ReadInt();
        if (buffer.Overrun())
            return false;
        if (number == NetMessages::kListEnd)
            return true;
        // The number later indexes the entity table directly in ApplyEntities, so one out-of-range
        // number rejects the whole update.
        if (number < 0 || number >= kMaxEntities)
            return false;
        buffer.SetReadPos(at);
        if (staging.entityCount == staging.entities.size())
            staging.entities.emplace_back();
        StagedEntity& staged = staging.entities[staging.entityCount];
        if (!NetMessages::ReadEntityHeader(buffer, staged.header))
            return false;
        // The state's layout depends on the entity's database kind; with no database or no entry,
        // KindOf is given null.
        const DatabaseEntry* record = gDatabase ? gDatabase->GetEntryByIndex(staged.header.definition) : nullptr;
        if (!NetEntityStates::ReadState(buffer, NetEntityStates::KindOf(record), staged.state))
            return false;
        ++staging.entityCount;
    }
}

bool GameClient::ParseGamePart(MessageBuffer& buffer)
{
    buffer.ReadTimeStamp(staging.clock);
    staging.gameValue = buffer.ReadInt();
    staging.covenantCount = buffer.ReadInt();
    // The count is bounded to 0..kMaxCovenants before it sizes anything. The staged covenant
    // vector only grows, so a smaller count reuses the front records.
    if (buffer.Overrun() || staging.covenantCount < 0 || staging.covenantCount > kMaxCovenants)
        return false;
    if (staging.covenants.size() < static_cast<size_t>(staging.covenantCount))
        staging.covenants.resize(static_cast<size_t>(staging.covenantCount));
    for (int32_t i = 0; i < staging.covenantCount; ++i)
        if (!CovenantClient::ReadRecord(buffer, staging.covenantCount, staging.covenants[static_cast<size_t>(i)]))
            return false;
    staging.timeOfDay = buffer.ReadFloat();
    int32_t actors = 0;
    // Overrun is checked here so that a truncated time of day fails now rather than feeding a
    // garbage count.
    if (buffer.Overrun() || !buffer.ReadCount(actors, kGameClientActorBytes))
        return false;
    staging.actorValues.resize(static_cast<size_t>(actors));
    staging.actorNames.resize(static_cast<size_t>(actors));
    for (int32_t i = 0; i < actors; ++i) {
        staging.actorValues[static_cast<size_t>(i)] = buffer.ReadInt();
        buffer.ReadString(staging.actorNames[static_cast<size_t>(i)]);
    }
    int32_t questCount = 0;
    if (buffer.Overrun() || !buffer.ReadCount(questCount, kGameClientQuestSlotBytes))
        return false;
    staging.questAt.resize(static_cast<size_t>(questCount));
    // Quests are not built here. Skip only validates each record and finds its end, and the start
    // position is remembered so ApplyQuests can read the record again. Position 0 can mark an
    // empty slot because the entity list and game part always come before any record.
    for (size_t& at : staging.questAt) {
        at = 0;
        if (buffer.ReadRaw32() == 0)
            continue;
        at = buffer.GetReadPos();
        if (buffer.Overrun() || !QuestBase::Skip(buffer, false, QuestBase::kNamedReferencesVersion))
            return false;
    }
    for (float& factor : staging.priceFactors)
        factor = buffer.ReadFloat();
    for (float& value : staging.weather)
        value = buffer.ReadFloat();
    staging.alliedVictory = buffer.ReadBool();
    staging.confirmWin = buffer.ReadBool();
    // A truncation in the trailing floats or bools shows up only in this final check.
    return !buffer.Overrun();
}

// ---- Applying ----------------------------------------------------------------------------------------

void GameClient::ApplyGameUpdate(MessageBuffer& buffer, const ClientResourceTable* resources)
{
    // ApplyQuests moves the read position back into the quest records, so the end of the game part
    // is saved and restored before the tail is read.
    size_t end = buffer.GetReadPos();
    // The stamp is bumped before ApplyEntities marks each entity, so RemoveStaleEntities drops
    // whatever this update left out. For example, entity 7 last seen in update 5 still carries
    // stamp 5 during update 6 and is reset.
    ++updateStamp;
    ApplyEntities(resources);
    clock = staging.clock;
    gameValue = staging.gameValue;
    covenantCount = staging.covenantCount;
    // Covenants are appended as needed. Ones past the count stay allocated, but GetCovenantName
    // and GetCovenantText ignore them.
    for (int32_t i = 0; i < covenantCount; ++i)
        GetCovenant(i, true)->Apply(staging.covenants[static_cast<size_t>(i)]);
    timeOfDay = staging.timeOfDay;
    questActorValues = staging.actorValues;
    questActorNames = staging.actorNames;
    ApplyQuests(buffer);
    // ResolveQuestItems runs after ApplyQuests because it looks quests up by slot.
    ResolveQuestItems();
    foodPriceFactor = staging.priceFactors[0];
    drinkPriceFactor = staging.priceFactors[1];
    std::copy(std::begin(staging.weather), std::end(staging.weather), weather);
    // The game is saved before the allied victory is offered: accepting it ends the world.
    if (staging.alliedVictory && !alliedVictoryShown && gClientApp)
        gClientApp->AutoSave();
    // A menu line is sent only on a change. For example, true while already shown sends nothing,
    // and false after shown sends "hideMenu AlliedVictory".
    ApplyMenuFlag(staging.alliedVictory, alliedVictoryShown, "AlliedVictory");
    ApplyMenuFlag(staging.confirmWin, confirmWinShown, "ConfirmWin");
    RemoveStaleEntities();
    victoryHeld = false;
    // The tail after the game part is read from where the game part ended.
    buffer.SetReadPos(end);
}

void GameClient::ApplyEntities(const ClientResourceTable* resources)
{
    LocalPlayerLink* link = gClientApp ? gClientApp->GetLink() : nullptr;
    for (size_t i = 0; i < staging.entityCount; ++i) {
        const StagedEntity& staged = staging.entities[i];
        std::unique_ptr<EntityClient>& slot = entities[static_cast<size_t>(staged.header.number)];
        // Only an entity that was just made gets the pickup help and the initial Turn(0, true).
        bool made = !slot;
        if (made) {
            slot = std::make_unique<EntityClient>();
            slot->entityNumber = staged.header.number;
        }
        slot->ApplyState(staged.header, staged.state, resources);
        slot->updateStamp = updateStamp;
        // The flag is consumed here, so sight hears about each solidity change once.
        if (slot->solidChanged) {
            sight->OnSightBlockerChanged(*slot);
            slot->solidChanged = false;
        }
        if (!made)
            continue;
        if (link)
            link->ShowPickupHelp(*slot);
        slot->Turn(0.0f, true);
    }
}

void GameClient::ApplyQuests(MessageBuffer& buffer)
{
    LocalPlayerLink* link = gClientApp ? gClientApp->GetLink() : nullptr;
    // When the list shrinks, every quest object is dropped and rebuilt, so each filled slot counts
    // as made again and a recruit-type quest fires its hint again.
    if (staging.questAt.size() < quests.size())
        quests.clear();
    quests.resize(staging.questAt.size());
    for (size_t i = 0; i < quests.size(); ++i) {
        if (staging.questAt[i] == 0) {
            quests[i].reset();
            continue;
        }
        bool made = !quests[i];
        if (made)
            quests[i] = std::make_unique<QuestClient>();
        buffer.SetReadPos(staging.questAt[i]);
        // The record is re-read from the position that ParseGamePart validated.
        quests[i]->Read(buffer, true, false, QuestBase::kNamedReferencesVersion);
        quests[i]->index = static_cast<int32_t>(i);
        if (made && quests[i]->type == kGameClientRecruitQuestType && link)
            link->TriggerHint("Recruit");
    }
}

void GameClient::ResolveQuestItems()
{
    // Only quest items staged in this update are resolved; other entities keep their record.
    for (size_t i = 0; i < staging.entityCount; ++i) {
        if (staging.entities[i].state.kind != NetStateKind::QuestItem)
            continue;
        EntityClient* item = GetEntity(staging.entities[i].header.number);
        int32_t number = item ? item->questNumber : -1;
        // Numbers outside the quest list resolve to null, and so does an empty slot, since get()
        // on a reset pointer yields null.
        QuestClient* quest = number >= 0 && number < GetQuestCount() ? quests[static_cast<size_t>(number)].get() : nullptr;
        if (item)
            item->SetQuestRecord(quest ? quest->GetItemRecord() : nullptr);
    }
}

void GameClient::ApplyMenuFlag(bool value, bool& shown, const char* menu)
{
    if (value == shown)
        return;
    shown = value;
    ClientUi* ui = gClientApp ? gClientApp->GetUi() : nullptr;
    if (ui)
        ui->RunMenuLine(std::string(value ? "showMenu " : "hideMenu ") + menu);
}

void GameClient::RemoveStaleEntities()
{
    // Any entity whose stamp differs from the current updateStamp is freed, so this must run only
    // after ApplyEntities has stamped this update's entities.
    for (auto& entity : entities)
        if (entity && entity->updateStamp != updateStamp)
            entity.reset();
}

void GameClient::OnFirstUpdate()
{
    // Started is set first, so these steps run once until ResetForNewWorld or Reset clears the
    // flag.
    started = true;
    if (gWorld)
        gWorld->CreateLevelAnchor();
    LocalPlayerLink* link = gClientApp ? gClientApp->GetLink() : nullptr;
    ClientUi* ui = gClientApp ? gClientApp->GetUi() : nullptr;
    // With no interface or an empty start topic, no start hint is shown.
    std::string topic = ui ? ui->GetStartTopic() : std::string();
    if (link && !topic.empty())
        link->TriggerHint(topic);
    EntityClient* body = gClientApp ? gClientApp->GetLocalPlayerEntity() : nullptr;
    if (body && gEffectSystem)
        gEffectSystem->EnterWorld(&body->GetEffectHost());
    // Mended: the rain loop went silent with the last body while the weather still counted it
    // as playing, and stayed silent until the rain changed strength.
    weatherClient->StopRainSound();
    RevealWorldMapStart();
    // What the last game unlocked has been shown on its closing screens by now.
    if (UserProfile* profile = profiles->GetCurrent())
        profile->ClearNewUnlocks();
    if (!ui)
        return;
    for (const std::string& line : ui->GetGameStartLines())
        ui->RunMenuLine(line);
}

void GameClient::RevealWorldMapStart()
{
    // The level count is checked before level 0 is asked for, so an empty world reveals nothing.
    const Level* first = gWorld && gWorld->GetLevelCount() > 0 ? gWorld->GetLevel(0) : nullptr;
    if (first && first->area && first->area->autoMap && gWorldMap)
        gWorldMap->RevealFirstLevel();
}
