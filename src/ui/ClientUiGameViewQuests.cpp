// ClientUiGameView -- the player's quests as the quest window and the NPC talk screen read them: slot titles and texts, the quests an NPC offers, and the last line an NPC said.
#include "ui/ClientUiGameView.h"

#include "client/ClientApp.h"
#include "client/EntityClient.h"
#include "client/GameClient.h"
#include "client/PlayerClient.h"
#include "client/QuestClient.h"
#include "core/EngineEnums.h"
#include "rules/RulesEnums.h"
#include "rules/quests/QuestDefinition.h"

#include <algorithm>

namespace {

// Yields the local player only while both the app and the game client exist, so every view method
// below gives its empty answer between games; a non-null player also means gGameClient is set.
PlayerClient* QuestViewPlayer()
{
    return gClientApp && gGameClient ? gClientApp->GetLocalPlayer() : nullptr;
}

QuestClient* QuestViewSlot(int32_t slot)
{
    PlayerClient* player = QuestViewPlayer();
    return player ? player->GetQuestSlot(slot) : nullptr;
}

// Looks up the game's quest table by number, so with 10 quests only 0 to 9 are valid. An entry
// whose level is -1 counts as unknown, and is treated like an out-of-range number.
QuestClient* QuestViewWorldQuest(int32_t number)
{
    if (!gGameClient || number < 0 || number >= gGameClient->GetQuestCount())
        return nullptr;
    QuestClient* quest = gGameClient->GetQuests()[static_cast<size_t>(number)].get();
    return quest && quest->level != -1 ? quest : nullptr;
}

// The text is built for this reader and this moment: the player's level, the game clock and the
// character name all go into it.
std::string QuestViewBody(QuestClient& quest, PlayerClient& player)
{
    return quest.BuildText(player.GetStat(CharacterStat::Level), gGameClient->clock, player.GetCharacterName());
}

} // namespace

int32_t ClientUiGameView::GetSelectedEntityNumber() const
{
    PlayerClient* player = QuestViewPlayer();
    const EntityClient* target = player ? player->GetInteractionTarget() : nullptr;
    // -1 when there is no player or nothing is being interacted with.
    return target ? target->entityNumber : -1;
}

bool ClientUiGameView::IsQuestSlotFilled(int32_t slot) const
{
    return QuestViewSlot(slot) != nullptr;
}

bool ClientUiGameView::IsQuestSlotComplete(int32_t slot) const
{
    const QuestClient* quest = QuestViewSlot(slot);
    return quest && quest->IsComplete();
}

bool ClientUiGameView::HoldsQuest(int32_t questNumber) const
{
    const PlayerClient* player = QuestViewPlayer();
    return player && player->HoldsQuest(questNumber);
}

std::string ClientUiGameView::GetQuestSlotTitle(int32_t slot) const
{
    PlayerClient* player = QuestViewPlayer();
    // Out of range, the title is empty. An in-range slot with no quest gets the
    // "$$QuestSlotEmpty$$" text key, so the window shows a placeholder.
    if (!player || slot < 0 || slot >= PlayerClient::kQuestSlots)
        return {};
    QuestClient* quest = player->GetQuestSlot(slot);
    return quest ? quest->BuildLogTitle(*player) : "$$QuestSlotEmpty$$";
}

std::string ClientUiGameView::GetQuestSlotText(int32_t slot) const
{
    PlayerClient* player = QuestViewPlayer();
    QuestClient* quest = player ? player->GetQuestSlot(slot) : nullptr;
    return quest ? QuestViewBody(*quest, *player) : std::string();
}

bool ClientUiGameView::KnowsWorldQuest(int32_t questNumber) const
{
    return QuestViewWorldQuest(questNumber) != nullptr;
}

bool ClientUiGameView::GetOfferedQuestText(int32_t entity, int32_t questNumber, std::string& out) const
{
    PlayerClient* player = QuestViewPlayer();
    const EntityClient* giver = gGameClient ? gGameClient->GetEntity(entity) : nullptr;
    QuestClient* quest = QuestViewWorldQuest(questNumber);
    // A quest counts as offered only if this giver lists it in questOffers and the player does not
    // already hold it. On false, out is left untouched.
    if (!player || !giver || !quest || HoldsQuest(questNumber) ||
        std::find(giver->questOffers.begin(), giver->questOffers.end(), questNumber) == giver->questOffers.end())
        return false;
    out = QuestViewBody(*quest, *player);
    return true;
}

int32_t ClientUiGameView::FindQuestSlotSolvedBy(int32_t entity) const
{
    PlayerClient* player = QuestViewPlayer();
    const EntityClient* npc = gGameClient ? gGameClient->GetEntity(entity) : nullptr;
    return player && npc ? player->FindQuestForNpc(*npc) : -1;
}

int32_t ClientUiGameView::FindShortestTimeQuestSlot(float& secondsLeft) const
{
    // Only running timed quests compete: those with a definition, a positive maxTime, not failed
    // and not complete. For example, slot 0 with 30 s left and slot 2 with 12 s left gives 2 and
    // secondsLeft 12.
    int32_t shortest = -1;
    for (int32_t slot = 0; slot < PlayerClient::kQuestSlots; ++slot) {
        const QuestClient* quest = QuestViewSlot(slot);
        if (!quest || !quest->definition || quest->definition->maxTime <= 0.0f || quest->failed ||
            quest->IsComplete())
            continue;
        float left = quest->GetTimeRemaining(gGameClient->clock);
        // The first candidate overwrites secondsLeft whatever the caller passed in. The strict "<"
        // keeps the earlier slot on a tie. When no slot qualifies, secondsLeft is never written.
        if (shortest == -1 || left < secondsLeft) {
            shortest = slot;
            secondsLeft = left;
        }
    }
    return shortest;
}

std::string ClientUiGameView::GetNpcChatText() const
{
    return gGameClient ? gGameClient->npcChatText : std::string();
}

bool ClientUiGameView::HasActiveWorldEvent(int32_t kind) const
{
    return gGameClient && gGameClient->HasOpenWorldEvent(kind);
}

bool ClientUiGameView::HasRunningTimedQuest() const
{
    // Only whether a slot was found matters here; the time left is thrown away.
    float secondsLeft = 0.0f;
    return FindShortestTimeQuestSlot(secondsLeft) != -1;
}

bool ClientUiGameView::CanSkipQuestSlot(int32_t slot) const
{
    PlayerClient* player = QuestViewPlayer();
    const QuestClient* quest = player ? player->GetQuestSlot(slot) : nullptr;
    return quest && quest->MayBeSkippedBy(*player);
}

bool ClientUiGameView::CanSkipQuest(int32_t questNumber) const
{
    PlayerClient* player = QuestViewPlayer();
    const QuestClient* quest = QuestViewWorldQuest(questNumber);
    // Checks the world quest by number, whether or not the player holds it.
    return player && quest && quest->MayBeSkippedBy(*player);
}
