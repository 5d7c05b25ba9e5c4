// GameQuests -- the game's list of world quests: the list itself, starting quests, and what the quests ask of the game.
#include "server/quests/GameQuests.h"

#include "core/Database.h"
#include "core/DatabaseEntry.h"
#include "core/DebugSystem.h"
#include "core/RandomSystem.h"
#include "covenants/Covenant.h"
#include "covenants/FactionSystem.h"
#include "entities/Actor.h"
#include "entities/Item.h"
#include "entities/Player.h"
#include "rules/GameData.h"
#include "rules/RulesEnums.h"
#include "rules/monsters/MonsterDefinition.h"
#include "rules/monsters/MonsterType.h"
#include "rules/quests/QuestDefinition.h"
#include "server/Game.h"
#include "server/quests/Quest.h"
#include "server/spawn/SpawnSystem.h"
#include "world/AreaDefinition.h"
#include "world/World.h"

#include <algorithm>

namespace {

// Message kind sent with the full-quest-log notice when a treasure map is used and the player has
// no free quest slot.
constexpr int32_t kGameQuestsNoticeKind = 4;
// Message kind sent with the out-of-range notice when a treasure map's quest could not be begun or
// accepted.
constexpr int32_t kGameQuestsOwnKind = 2;
// Pool entries a quest adds to a level's monsters carry this tag plus the type's index, so
// that its removal takes back exactly what it added.
constexpr int32_t kGameQuestsSpawnTag = 0x51000;

// -1 (no faction: the neutral answers) without the faction system or a faction of that name.
int32_t GameQuestsFaction(const MonsterType& monsterType)
{
    return gFactionSystem ? gFactionSystem->GetFactionIndex(monsterType.GetFactionName()) : -1;
}

// The players list holds Sentient pointers, and a null entry or a sentient that is not a Player
// both come back null here, so every caller tests the result before use.
Player* GameQuestsAsPlayer(Sentient* sentient)
{
    return dynamic_cast<Player*>(sentient);
}

} // namespace

// Pacing is read from the database first; Reset then empties both quest lists and the timers, so a
// new object starts with no quests and no initial quests pending.
GameQuests::GameQuests(Game& game) : game(game)
{
    LoadTuning();
    Reset();
}

GameQuests::~GameQuests() = default;

// Quests that DeleteQuest moved out of the list wait in finished until this point, so this is
// where they are actually destroyed along with the listed ones.
void GameQuests::Reset()
{
    Game::DeleteAllQuests(list);
    Game::DeleteAllQuests(finished);
    for (RandomTimer& timer : timers)
        timer = RandomTimer{};
    initialQuestsPending = false;
}

void GameQuests::LoadTuning()
{
    // The tuning comes from the database entry named "GameSystem"; with no database, Load is given
    // a null entry.
    pacing.Load(gDatabase ? gDatabase->FindEntryByName("GameSystem") : nullptr);
}

// ---- The list ---------------------------------------------------------------------------------------

int32_t GameQuests::FindFreeQuestSlot() const
{
    return Game::FindFreeSlot(list);
}

// A quest's id is its position in list, so ids are reused once a slot frees up. The id is set
// before Announce and the auto-give, so both already see the quest at its number. Example: if
// FindFreeSlot reports slot 1, the quest becomes quest 1; if it reports -1 on a list of three, a
// fourth entry is appended and the quest becomes quest 3.
int32_t GameQuests::AddQuest(std::unique_ptr<Quest> quest)
{
    int32_t index = FindFreeQuestSlot();
    if (index == -1) {
        index = static_cast<int32_t>(list.size());
        list.push_back(nullptr);
    }
    quest->questId = index;
    Quest* added = quest.get();
    list[static_cast<size_t>(index)] = std::move(quest);
    added->Announce();
    Player* first = GetFirstPlayer();
    // Only the first player is given an auto-give quest here, and only when there is a player at
    // all; other players are not given it by this call.
    if (added->definition && added->definition->autoGiveToPlayer && first)
        first->AcceptQuest(index);
    return index;
}

Quest* GameQuests::GetQuest(int32_t index) const
{
    // Negative ids and ids past the end both give null, and so does a slot whose quest DeleteQuest
    // moved out, because a moved-from unique_ptr is null.
    return index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)].get() : nullptr;
}

// The steps run in a fixed order. Player copies are abandoned first, then the quest's own removal
// runs. Last, ownership moves to finished, which leaves this slot null so GetQuest treats it as
// free, while the object lives on until Reset.
void GameQuests::DeleteQuest(int32_t index)
{
    Quest* quest = GetQuest(index);
    if (!quest)
        return;
    // Mended: the slots let go of their copies first, so none names a number the list reuses.
    for (Sentient* sentient : game.GetPlayers())
        if (Player* player = GameQuestsAsPlayer(sentient); player && player->HasQuest(index))
            player->AbandonQuest(index);
    quest->OnRemove();
    // The removal may have started a follow-up, which never takes this still-held entry.
    // Mended: the quest was freed here while the step that ended it still ran on it.
    finished.push_back(std::move(list[static_cast<size_t>(index)]));
}

// The quest is deleted only if it still sits at its own id. A quest already moved to finished, or
// whose slot now holds another quest, is left alone.
void GameQuests::DeleteQuest(Quest& quest)
{
    if (GetQuest(quest.questId) == &quest)
        DeleteQuest(quest.questId);
}

// OnSolved runs while the quest is still listed and the solver still holds it. DeleteQuest then
// abandons every remaining player copy.
void GameQuests::SolveQuest(int32_t index, Player& solver)
{
    Quest* quest = GetQuest(index);
    if (!quest)
        return;
    quest->OnSolved(solver);
    DeleteQuest(index);
}

// Mended: the first turn-in deleted the quest, and with it every other holder's copy unpaid.
void GameQuests::OnQuestTurnedIn(int32_t index, Player& solver)
{
    // turningIn marks the quest whose payout is in progress. If a holder's TurnInQuest calls back
    // here for the same id, the guard stops a second payout and a second solve.
    Quest* quest = GetQuest(index);
    // Another holder's turn-in inside the solver's: the solver's solves the quest.
    if (!quest || index == turningIn)
        return;
    // The previous value is saved and restored so that nested turn-ins of different quests each
    // keep their own guard. Example: turning in quest 5 inside the turn-in of quest 2 sets the
    // guard to 5, then restores it to 2.
    int32_t outer = turningIn;
    turningIn = index;
    // For recruit quests only the solver's turn-in counts; other holders are not paid here.
    if (quest->type != QuestType::Recruit)
        for (Sentient* sentient : game.GetPlayers())
            if (Player* holder = GameQuestsAsPlayer(sentient); holder && holder != &solver && holder->HasQuest(index)) {
                holder->TurnInQuest(index, false);
                // Mended: only the solver got the story's solved bit, so the story started the
                // quest again for a paid holder. A paid holder's copy is gone.
                if (!holder->HasQuest(index))
                    quest->SetSolvedBit(*holder);
            }
    turningIn = outer;
    // The quest is still listed after the payouts, so the solver's OnSolved runs once, and then
    // the quest is removed.
    SolveQuest(index, solver);
}

// A quest that any player still holds stays listed; otherwise it is deleted together with its
// removal step.
void GameQuests::RemoveQuestIfUnheld(int32_t index)
{
    if (!IsQuestHeldByPlayer(index))
        DeleteQuest(index);
}

// Each player's slots holding this id are marked failed, but the world quest stays in the list.
// Non-players fail the loop condition and are skipped.
void GameQuests::EndQuestForPlayers(int32_t questId)
{
    for (Sentient* sentient : game.GetPlayers()) {
        Player* player = GameQuestsAsPlayer(sentient);
        for (int32_t slot = 0; player && slot < Player::kQuestSlotCount; ++slot) {
            EntityQuest* copy = player->GetQuestSlot(slot);
            if (copy && !copy->IsEmpty() && copy->questId == questId)
                copy->SetFailed();
        }
    }
}

void GameQuests::CompletePlayerQuests(int32_t questId)
{
    Quest* quest = GetQuest(questId);
    if (!quest)
        return;
    // If the definition does not auto-give on completion, only players who already hold the quest
    // turn it in.
    bool give = quest->definition && quest->definition->autoGiveToPlayerWhenCompleted;
    // Every player takes it first: the first turn-in pays every holder and solves the quest,
    // which leaves nothing to take after it.
    for (Sentient* sentient : game.GetPlayers())
        if (Player* player = GameQuestsAsPlayer(sentient); player && give)
            player->AcceptQuest(questId);
    for (Sentient* sentient : game.GetPlayers())
        if (Player* player = GameQuestsAsPlayer(sentient))
            player->TurnInQuest(questId, false);
}

// Returns false when the quest is no longer listed, even if a player copy still carries the id.
bool GameQuests::IsQuestHeldByPlayer(int32_t questId) const
{
    if (!GetQuest(questId))
        return false;
    const std::vector<Sentient*>& players = game.GetPlayers();
    return std::any_of(players.begin(), players.end(), [questId](Sentient* sentient) {
        Player* player = GameQuestsAsPlayer(sentient);
        return player && player->HasQuest(questId);
    });
}

// Unlike IsQuestHeldByPlayer, this does not require the quest to still be listed.
bool GameQuests::IsQuestCompleteForAnyPlayer(int32_t questId) const
{
    const std::vector<Sentient*>& players = game.GetPlayers();
    return std::any_of(players.begin(), players.end(), [questId](Sentient* sentient) {
        Player* player = GameQuestsAsPlayer(sentient);
        return player && player->IsQuestComplete(questId);
    });
}

// Only quests that are neither complete nor ended count as open.
bool GameQuests::HasOpenQuestOfType(int32_t questType) const
{
    return std::any_of(list.begin(), list.end(), [questType](const std::unique_ptr<Quest>& quest) {
        return quest && quest->type == questType && !quest->IsComplete() && !quest->ended;
    });
}

// There are two ways to match. The quest's target entity can be this very entity, or the entity
// can be an Actor whose monster type is the quest's type target. The first match in list order
// wins, and a null entity never matches.
Quest* GameQuests::FindQuestForTarget(int32_t questType, const Entity* entity) const
{
    const auto* actor = dynamic_cast<const Actor*>(entity);
    for (const auto& quest : list) {
        if (!quest || quest->type != questType || !entity)
            continue;
        if (quest->GetTargetEntity() == entity)
            return quest.get();
        if (actor && quest->QuestBase::target && quest->QuestBase::target == actor->GetMonsterType())
            return quest.get();
    }
    return nullptr;
}

// Returns the recruit quest with the lowest index, or null if there is none.
Quest* GameQuests::FindFirstRecruitQuest() const
{
    for (const auto& quest : list)
        if (quest && quest->type == QuestType::Recruit)
            return quest.get();
    return nullptr;
}

// The definitions flagged "ActiveQuest" are the ones the pacing counts (our reading of the
// counted kind: the quests a player takes on, not the world's events).
int32_t GameQuests::CountCountedQuests() const
{
    // Empty slots and quests without a definition are not counted.
    return static_cast<int32_t>(std::count_if(list.begin(), list.end(), [](const std::unique_ptr<Quest>& quest) {
        return quest && quest->definition && quest->definition->activeQuest;
    }));
}

void GameQuests::SkipQuestByIndex(int32_t questId)
{
    // With no players, SkipIfSolved is given a null player.
    if (Quest* quest = GetQuest(questId))
        quest->SkipIfSolved(GetFirstPlayer());
}

// The quest first hears which covenant solved it. Then the players' copies are marked failed, and
// the quest is removed only if no player still holds it.
void GameQuests::QuestSolvedByOtherCovenant(int32_t index, int32_t covenantIndex)
{
    Quest* quest = GetQuest(index);
    if (!quest)
        return;
    quest->OnSolvedByOtherCovenant(covenantIndex);
    EndQuestForPlayers(index);
    RemoveQuestIfUnheld(index);
}

// The first recruit quest that has not failed and targets this recruit is used. Only the first
// player of the taking covenant who holds that quest acts: a completed copy is completed,
// otherwise that player solves the world quest. If no such holder exists, the quest counts as
// solved by another covenant.
void GameQuests::OnRecruitTaken(const Entity& recruit, int32_t covenantIndex)
{
    auto about = std::find_if(list.begin(), list.end(), [&recruit](const std::unique_ptr<Quest>& quest) {
        return quest && quest->type == QuestType::Recruit && !quest->failed && quest->GetTargetEntity() == &recruit;
    });
    if (about == list.end())
        return;
    // The number is read before any call that may delete the quest or reuse its slot.
    int32_t number = (*about)->questId;
    // Mended: a holder taking on its own quest's recruit heard it had sworn to its own house,
    // and its quest failed.
    for (Sentient* sentient : game.GetPlayers()) {
        Player* holder = GameQuestsAsPlayer(sentient);
        if (!holder || holder->covenantIndex != covenantIndex || !holder->HasQuest(number))
            continue;
        if (holder->IsQuestComplete(number))
            holder->CompleteQuest(number);
        else
            SolveQuest(number, *holder);
        return;
    }
    QuestSolvedByOtherCovenant(number, covenantIndex);
}

bool GameQuests::IsNpcBusyWithQuest(const Entity* npc) const
{
    // A null NPC counts as busy, so nobody picks it as a quest NPC.
    if (!npc)
        return true;
    return std::any_of(list.begin(), list.end(), [npc](const std::unique_ptr<Quest>& quest) {
        // Quests whose questId is -1 do not keep an NPC busy.
        return quest && quest->questId != -1 && quest->GetTargetEntity() == npc;
    });
}

void GameQuests::CollectFreeMonsterTypes(int32_t kind, int32_t minLevel, int32_t maxLevel,
                                         std::vector<MonsterType*>& out) const
{
    out.clear();
    // Only the unique, legend and boss rarities map to a filter; any other kind leaves the output
    // empty.
    int32_t filter = kind == MonsterRarity::Unique   ? GameData::kMonsterFilterUnique
                     : kind == MonsterRarity::Legend ? GameData::kMonsterFilterLegend
                     : kind == MonsterRarity::Boss   ? GameData::kMonsterFilterBoss
                                                     : -1;
    if (filter == -1 || !gGameData)
        return;
    gGameData->CollectMonsterTypes(filter, out, minLevel, maxLevel);
    // Monster types that a listed quest is already about are dropped. Example: if three bosses are
    // in the level range and one is already a quest target, two remain.
    auto used = [this](const MonsterType* type) {
        return std::any_of(list.begin(), list.end(), [type](const std::unique_ptr<Quest>& quest) {
            return quest && quest->IsAboutMonsterType(type);
        });
    };
    out.erase(std::remove_if(out.begin(), out.end(), used), out.end());
}

// ---- Starting quests --------------------------------------------------------------------------------

int32_t GameQuests::PickQuestLevel(int32_t requested)
{
    Player* first = GetFirstPlayer();
    if (!first)
        return std::max(requested, 0);
    int32_t playerLevel = first->stats.Get(CharacterStat::Level);
    int32_t low = playerLevel - pacing.easyQuestLevelDiff;
    int32_t high = playerLevel;
    if (playerLevel >= pacing.minLevelForHardQuests)
        high += pacing.hardQuestLevelDiff;
    // A world laid out without monster levels has no range to hold the window to.
    if (gWorld && gWorld->GetHighestMonsterLevel() > 0 &&
        gWorld->GetLowestMonsterLevel() <= gWorld->GetHighestMonsterLevel()) {
        low = std::max(low, gWorld->GetLowestMonsterLevel());
        high = std::min(high, gWorld->GetHighestMonsterLevel());
    }
    // Mended: a window the world cuts below its low end would give a level below the low bound.
    high = std::max(high, low);
    if (requested != -1)
        return std::clamp(requested, low, high);
    // A request of -1 draws a random level from the window.
    float roll = DrawRandomFloat();
    return RandomSystem::IndexFromFraction(roll, low, high);
}

// Each try builds a fresh quest with a new seed from the GameData stream. A failed Setup ends
// every try at once. A quest that has not ended and is not event-only is added and returned, and
// an ended quest is tried again. If createQuestTries is zero or below, nothing is built and the
// result is null.
Quest* GameQuests::Begin(const QuestDefinition& definition, Quest* origin, int32_t questLevel)
{
    if (!gRandomSystem)
        return nullptr;
    for (int32_t attempt = 0; attempt < pacing.createQuestTries; ++attempt) {
        auto quest = std::make_unique<Quest>(this);
        uint32_t questSeed = gRandomSystem->Next(RandomStream::GameData);
        if (!quest->Setup(definition.GetEntry(), questLevel, questSeed, 0, game.GetElapsed()))
            return nullptr;
        // The seeded choices: the NPC, then the target levels the start conditions ask about.
        quest->RollParameters(false);
        quest->AssignTargetLevels();
        quest->Generate(false, origin);
        quest->Generate();
        bool ended = quest->ended;
        if (!ended && !definition.eventOnly)
            return GetQuest(AddQuest(std::move(quest)));
        // Mended: every failed try started the follow-up, so a chain's later steps started once
        // per try of each step before them. A try that is tried again goes without it; the
        // last one starts it once.
        bool triedAgain = ended && attempt + 1 < pacing.createQuestTries;
        quest->OnRemove(!triedAgain);
        // A world event has happened by now: only one that failed is tried again.
        if (!ended)
            return nullptr;
    }
    return nullptr;
}

Quest* GameQuests::StartQuest(int32_t definitionIndex, Quest* origin, int32_t level)
{
    const QuestDefinition* definition = gGameData ? gGameData->GetQuestDefinitions().Get(definitionIndex) : nullptr;
    // The level goes through PickQuestLevel, so -1 means a random level in the window and any
    // other value is clamped to it.
    return definition ? Begin(*definition, origin, PickQuestLevel(level)) : nullptr;
}

void GameQuests::StartQuest(const DatabaseEntry* definition, Quest* origin, int32_t level)
{
    const QuestDefinition* found = gGameData ? gGameData->FindQuestDefinition(definition) : nullptr;
    if (!found) {
        // A null entry, as StartQuestByName passes for an unknown name, warns with an empty name.
        DebugSystem::Print(kPrintWarning, "Couldn't start quest %s: it is no quest definition\n",
                           definition ? std::string(definition->GetName()).c_str() : "");
        return;
    }
    Begin(*found, origin, PickQuestLevel(level));
}

Quest* GameQuests::StartQuestOfType(int32_t questType, Quest* origin)
{
    // FindWeightedEntry gives a definition index for the type, or -1 when there is none.
    int32_t index = gGameData ? gGameData->FindWeightedEntry(questType) : -1;
    return index == -1 ? nullptr : StartQuest(index, origin, -1);
}

Quest* GameQuests::StartQuestFromDefinition(const QuestDefinition* definition)
{
    return definition ? Begin(*definition, nullptr, PickQuestLevel(-1)) : nullptr;
}

Quest* GameQuests::StartWorldEvent()
{
    const DatabaseEntry* entry = gGameData ? gGameData->PickRandomEvent() : nullptr;
    const QuestDefinition* definition = entry ? gGameData->FindQuestDefinition(entry) : nullptr;
    return definition ? Begin(*definition, nullptr, PickQuestLevel(-1)) : nullptr;
}

void GameQuests::StartQuestByName(const std::string& name)
{
    const DatabaseEntry* entry = gDatabase ? gDatabase->FindEntryByName(name) : nullptr;
    StartQuest(entry, nullptr, -1);
}

// The quest to start is named by the map's "QuestName" string, and its level is the map's level
// clamped to the window. A full quest log is checked first and gets its own notice. Any later
// failure, from a missing record through to a rejected accept, gets the out-of-range notice.
bool GameQuests::UseTreasureMap(const Item& map, Sentient& user)
{
    auto* player = dynamic_cast<Player*>(&user);
    if (!player)
        return false;
    if (!player->HasFreeQuestSlot()) {
        player->SendMessage("$$FullQuestSlots$$", kGameQuestsNoticeKind);
        return false;
    }
    const DatabaseEntry* record = map.GetEntry();
    const DatabaseEntry* entry =
        record && gDatabase ? gDatabase->FindEntryByName(record->GetString("QuestName")) : nullptr;
    const QuestDefinition* definition = entry && gGameData ? gGameData->FindQuestDefinition(entry) : nullptr;
    Quest* quest = definition ? Begin(*definition, nullptr, PickQuestLevel(map.GetLevel())) : nullptr;
    if (quest && player->AcceptQuest(quest->questId))
        return true;
    player->SendMessage("$$QuestTreasureMapOutOfRange$$", kGameQuestsOwnKind);
    return false;
}

void GameQuests::EndTutorial(bool skipped)
{
    if (!skipped)
        return;
    // Only a skipped tutorial drops its recruit quests. DeleteQuest moves entries to finished
    // without shrinking list, so the indices stay valid while the loop runs.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] && list[i]->type == QuestType::Recruit)
            DeleteQuest(static_cast<int32_t>(i));
}

void GameQuests::OnPlayerJoined(Player& player)
{
    // Level items still pending for quests the joining player holds are spawned now, and then the
    // story quest is started.
    for (size_t i = 0; i < list.size(); ++i) {
        Quest* quest = list[i].get();
        if (quest && quest->levelItemsPending && player.HasQuest(static_cast<int32_t>(i)))
            quest->SpawnLevelItems();
    }
    StartStoryQuest();
}

// ---- What the quests ask of the game --------------------------------------------------------------------

void GameQuests::ResetRecruitQuests()
{
    // The players' recruit quests are reset by the players; the rival houses keep theirs here.
    game.ResetActorCovenantQuests();
}

void GameQuests::CreateActorCovenantQuests(const Quest& recruitQuest)
{
    game.CreateActorCovenantQuests(recruitQuest);
}

void GameQuests::RefreshPlayerQuests()
{
    for (Sentient* sentient : game.GetPlayers())
        if (sentient)
            RefreshQuestsOf(*sentient);
}

// Each copy's progress is raised to the world quest's progress and never lowered.
void GameQuests::RefreshQuestsOf(Sentient& sentient)
{
    auto* player = dynamic_cast<Player*>(&sentient);
    if (!player)
        return;
    for (int32_t slot = 0; slot < Player::kQuestSlotCount; ++slot) {
        EntityQuest* copy = player->GetQuestSlot(slot);
        const Quest* world = copy && !copy->IsEmpty() ? GetQuest(copy->questId) : nullptr;
        if (world)
            copy->progress = std::max(copy->progress, world->progress);
    }
}

bool GameQuests::CanStartQuest(const Quest& quest) const
{
    return quest.CanStart();
}

bool GameQuests::PlaceQuestAtLevel(Quest& quest, int32_t level)
{
    return quest.PlaceAtLevel(level);
}

bool GameQuests::HasDuplicateQuest(const Quest& quest) const
{
    return std::any_of(list.begin(), list.end(), [&quest](const std::unique_ptr<Quest>& other) {
        return other && quest.IsDuplicateOf(*other);
    });
}

const MonsterType* GameQuests::GetStrongestBossType() const
{
    const Quest* best = nullptr;
    for (const auto& quest : list) {
        // Only unique-monster-spotted quests whose target type can be a boss are considered. Of
        // these, the one with the highest success wins; on a tie the earlier one is kept, because
        // the comparison is strict.
        const MonsterType* type = quest ? quest->QuestBase::target : nullptr;
        if (quest && quest->type == QuestType::UniqueMonsterSpotted && type && type->definition &&
            type->definition->canBeBoss && (!best || quest->success > best->success))
            best = quest.get();
    }
    return best ? best->QuestBase::target : nullptr;
}

// Without the faction system every faction is neutral toward every other, none is at war and
// none may go to war: the quests that need a war between factions do not start.
float GameQuests::GetFactionRelation(const MonsterType& from, const MonsterType& toward) const
{
    return gFactionSystem ? gFactionSystem->GetReputation(GameQuestsFaction(from), GameQuestsFaction(toward))
                          : FactionSystem::kNeutralReputation;
}

float GameQuests::GetWarThreshold() const
{
    // Without the faction system the threshold is 0.
    return gFactionSystem ? gFactionSystem->maxDislikeReputation : 0.0f;
}

bool GameQuests::AreFactionsAtWar(const MonsterType& first, const MonsterType& second) const
{
    return gFactionSystem && gFactionSystem->IsAtWar(GameQuestsFaction(first), GameQuestsFaction(second));
}

void GameQuests::SetFactionsAtWar(const MonsterType& first, const MonsterType& second)
{
    if (gFactionSystem)
        gFactionSystem->DeclareWar(GameQuestsFaction(first), GameQuestsFaction(second));
}

bool GameQuests::CanFactionsGoToWar(const MonsterType& first, const MonsterType& second) const
{
    return gFactionSystem && gFactionSystem->CanBothGoToWar(GameQuestsFaction(first), GameQuestsFaction(second));
}

TimeStamp GameQuests::GetNow() const
{
    return game.GetElapsed();
}

int32_t GameQuests::GetDifficulty() const
{
    return gWorld ? gWorld->GetDifficulty() : 0;
}

const QuestWorld* GameQuests::GetQuestWorld() const
{
    return &questWorld;
}

bool GameQuests::AreUniqueMonstersAllowed(int32_t level) const
{
    return gWorld && gWorld->AreUniqueMonstersAllowed(level);
}

bool GameQuests::CanMonsterAppear(int32_t level, const MonsterType& monsterType) const
{
    return gWorld && gWorld->IsMonsterTypeListed(level, &monsterType);
}

// Example: a type with index 7 is added under tag 0x51000 + 7, and UndoSpawnChanceChange removes
// that same tag from the level area's pool.
void GameQuests::RaiseSpawnChance(int32_t level, const MonsterType* monsterType, float multiplier)
{
    if (gWorld && monsterType)
        gWorld->AddLevelMonsterCandidate(level, const_cast<MonsterType*>(monsterType), multiplier,
                                         kGameQuestsSpawnTag + monsterType->index);
}

// The multiplier is not needed to undo the change, because removal goes by the tag alone.
void GameQuests::UndoSpawnChanceChange(int32_t level, const MonsterType* monsterType, float)
{
    Level* found = gWorld ? gWorld->GetLevel(level) : nullptr;
    if (found && found->area && monsterType)
        found->area->RemoveFromPoolB(kGameQuestsSpawnTag + monsterType->index);
}

WorldPos GameQuests::GetTownCenter() const
{
    return game.GetTownCenter();
}

// This fails only when there is no living covenant or no random system.
bool GameQuests::PickCovenantHome(WorldPos& home, std::string& covenantText)
{
    const Covenant* covenant = PickRandomCovenant();
    if (!covenant)
        return false;
    // Where the house's visitors arrive, in the open: a gate set against the lifestone stands
    // wedged among the stone, its pedestals and whoever waits by it, and nobody comes within reach.
    home = covenant->GetSpawnPointNearHome();
    covenantText = game.GetCovenantText(covenant->index);
    return true;
}

// A covenant is picked uniformly from those not eliminated, drawn from the GameData stream.
Covenant* GameQuests::PickRandomCovenant()
{
    std::vector<Covenant*> living;
    for (int32_t i = 0; i < game.GetCovenantCount(); ++i)
        if (Covenant* covenant = game.GetCovenant(i); covenant && !covenant->eliminated)
            living.push_back(covenant);
    if (living.empty() || !gRandomSystem)
        return nullptr;
    return living[static_cast<size_t>(
        gRandomSystem->RandomInt(RandomStream::GameData, static_cast<int32_t>(living.size())))];
}

int32_t GameQuests::CountTownNpcs() const
{
    return game.CountNamedActors();
}

Actor* GameQuests::GetTownNpc(int32_t index) const
{
    return game.GetNamedActor(index);
}

Entity* GameQuests::GetTownNpcOfType(int32_t npcType) const
{
    return game.GetTownNpc(npcType);
}

std::string GameQuests::RandomNpcName()
{
    return game.RandomNpcName();
}

std::string GameQuests::GetEntityDisplayName(Entity& entity)
{
    return game.GetEntityDisplayName(entity);
}

float& GameQuests::SupplyTradeValue(bool food)
{
    return game.SupplyTradeValue(food);
}

int32_t GameQuests::GetCovenantCount() const
{
    return game.GetCovenantCount();
}

Covenant* GameQuests::GetCovenant(int32_t index) const
{
    return game.GetCovenant(index);
}

std::string GameQuests::GetCovenantText(int32_t index) const
{
    return game.GetCovenantText(index);
}

void GameQuests::CreateTownNpc(int32_t slot)
{
    game.CreateTownNpc(slot);
}

bool GameQuests::GetTownSpot(int32_t npcType, WorldPos& spot, int32_t& facing) const
{
    return Game::GetTownSpot(npcType, spot, facing);
}

void GameQuests::AddDynamicNpcChat(int32_t dialogType, std::string_view subject, int32_t npcTypeFilter)
{
    game.AddDynamicNpcChat(dialogType, subject, npcTypeFilter);
}

void GameQuests::QueueSoundAtFirstPlayer(std::string_view name, float radius, float value)
{
    game.QueueSoundAtFirstPlayer(name, radius, value);
}

void GameQuests::SpawnLevelBlock(int32_t level, int32_t block)
{
    game.SpawnLevelBlock(level, block);
}

Actor* GameQuests::SpawnMonsterInRandomFreeBlock(int32_t level, int32_t& block, const MonsterType* monsterType,
                                                 int32_t levelOverride)
{
    return game.SpawnMonsterInRandomFreeBlock(level, block, monsterType, levelOverride);
}

void GameQuests::AnnounceDeath(Entity& victim)
{
    game.AnnounceDeath(&victim, nullptr, false);
}

// Null when there are no players or when the first entry is not a Player.
Player* GameQuests::GetFirstPlayer() const
{
    const std::vector<Sentient*>& players = game.GetPlayers();
    return players.empty() ? nullptr : GameQuestsAsPlayer(players.front());
}

float GameQuests::GetGameSeconds() const
{
    return game.GetElapsed().GetTotalSeconds();
}

// The world's bits start at its difficulty: one story bit per difficulty a quest is solved on.
int32_t GameQuests::GetSolvedBitBase() const
{
    return GetDifficulty();
}

bool GameQuests::IsSolvedBitSet(const Player& player, int32_t bit) const
{
    return player.GetCharacterFlag(bit);
}

// Both flag parameters are ignored, and a quest without a definition drops nothing.
void GameQuests::DropRewardItem(const Quest& quest, Player& player, bool, bool)
{
    if (quest.definition)
        quest.GenerateRewardItem(player, quest.definition->classSkewChance);
}

void GameQuests::DropItem(const DatabaseEntry* item, Player& player)
{
    // The item is dropped at the player's position; nothing is dropped without the spawn system.
    if (gSpawnSystem)
        gSpawnSystem->GenerateItemAndDrop(item, player.position);
}

int32_t GameQuests::GetRelationship(const Entity& first, const Entity& second) const
{
    return game.GetRelationship(&first, &second);
}

// The player parameter is unused. The target must be an Actor with a monster type, and its
// faction's standing with the player faction changes by the amount through
// ChangeReputationClamped.
void GameQuests::ChangeFactionRelation(Entity& target, const Player&, float amount)
{
    const auto* actor = dynamic_cast<const Actor*>(&target);
    if (gFactionSystem && actor && actor->GetMonsterType())
        gFactionSystem->ChangeReputationClamped(GameQuestsFaction(*actor->GetMonsterType()),
                                                gFactionSystem->playerFaction, amount);
}
