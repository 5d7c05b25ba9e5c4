// InGameHandlers -- the client commands a running game's menus, keys and NPC dialogs use: requests about NPCs, the party, quests and diplomacy, local selections, and the skill-level and collision tools.
#include "client/InGameHandlers.h"

#include "client/ClientCommandTable.h"
#include "client/ClientMessages.h"
#include "client/ClientMusic.h"
#include "client/CovenantClient.h"
#include "client/EntityClient.h"
#include "client/GameClient.h"
#include "client/PlayerClient.h"
#include "client/PlayerCovenantClient.h"
#include "client/QuestClient.h"
#include "core/DebugSystem.h"
#include "core/EngineEnums.h"
#include "core/LocSystem.h"
#include "core/StringUtil.h"
#include "core/UserVarSystem.h"
#include "resources/ResourceManager.h"
#include "world/World.h"

#include <climits>

namespace {

// One name-to-handler pair in the lookup table below.
struct InGameHandlersEntry {
    const char* name;
    InGameHandlers::Handler handler;
};

} // namespace

InGameHandlers::Handler InGameHandlers::GetHandler(std::string_view name)
{
    using IG = InGameHandlers;
    // The table is fixed at compile time, and the handlers are all static members.
    static constexpr InGameHandlersEntry kInGameHandlers[] = {
        {"calculateSkillLevel", &IG::CalculateSkillLevelCommand},
        {"reloadCollision", &IG::ReloadCollision},
        {"ClientAcceptQuest", &IG::ClientAcceptQuest},
        {"ClientDeclineQuest", &IG::ClientDeclineQuest},
        {"ClientSkipPlayerQuest", &IG::ClientSkipPlayerQuest},
        {"ClientSkipQuest", &IG::ClientSkipQuest},
        {"ClientIncrementAttribute", &IG::ClientIncrementAttribute},
        {"War", &IG::War},
        {"selectPlayer", &IG::SelectPlayer},
        {"npcRecruit", &IG::NpcRecruit},
        {"npcRemove", &IG::NpcRemove},
        {"clientForceFood", &IG::ClientForceFood},
        {"clientForcePotion", &IG::ClientForcePotion},
        {"npcDirectInvite", &IG::NpcDirectInvite},
        {"npcDirectRemove", &IG::NpcDirectRemove},
        {"npcDirectKick", &IG::NpcDirectKick},
        {"npcEquipment", &IG::NpcEquipment},
        {"npcRescue", &IG::NpcRescue},
        {"npcDelivery", &IG::NpcDelivery},
        {"npcEscort", &IG::NpcEscort},
        {"selectPartyMember", &IG::SelectPartyMember},
        {"startRumorClient", &IG::StartRumorClient},
    };
    // The scan compares without case, so "WAR" and "war" both find War. A name not in the table
    // yields null.
    for (const InGameHandlersEntry& entry : kInGameHandlers)
        if (StringEqualsNoCase(entry.name, name))
            return entry.handler;
    return nullptr;
}

void InGameHandlers::RegisterListProviders()
{
    // Without a command system the quest list provider is never registered.
    if (gCommandSystem)
        gCommandSystem->RegisterInfoProc("getAvailableQuests", &InGameHandlers::GetAvailableQuests);
}

// ---- Look-ups -------------------------------------------------------------------------------------------

EntityClient* InGameHandlers::GetSelectedNpc(const PlayerClient& player)
{
    // Only an NPC target counts. A player or object target yields null, so each command built on
    // this queues nothing.
    EntityClient* target = player.GetInteractionTarget();
    return target && target->isNpc ? target : nullptr;
}

int32_t InGameHandlers::GetPartyMember(const PlayerClient& player, const std::string& number)
{
    // The argument is a place in the party list, not an entity number. With party {12, 40}, "1"
    // gives 40, while "2" or "-1" gives -1.
    int32_t place = ParseInt(number);
    if (place < 0 || place >= static_cast<int32_t>(player.party.size()))
        return -1;
    return player.party[static_cast<size_t>(place)];
}

int32_t InGameHandlers::GetSelectedCovenant()
{
    if (!ClientCommandTable::GetLocalPlayer() || !gGameClient)
        return -1;
    int32_t covenant = gGameClient->selectedCovenant;
    // A selection counts only while the game client still knows that covenant. Otherwise every
    // diplomacy command stays silent.
    return gGameClient->GetCovenant(covenant, false) ? covenant : -1;
}

void InGameHandlers::QueueForSelectedNpc(const char* format)
{
    PlayerClient* player = ClientCommandTable::GetLocalPlayer();
    EntityClient* npc = player ? GetSelectedNpc(*player) : nullptr;
    // The format receives the NPC's entity number.
    if (npc)
        ClientCommandTable::Queue(StringFormat(format, npc->entityNumber));
}

void InGameHandlers::QueueForSelectedRecruit(const char* format)
{
    PlayerClient* player = ClientCommandTable::GetLocalPlayer();
    EntityClient* npc = player ? GetSelectedNpc(*player) : nullptr;
    PlayerCovenantClient* covenant = player ? player->GetCovenant() : nullptr;
    // Invite and kick name the NPC by its recruit slot in the player's covenant. An NPC with no
    // slot sends nothing.
    int32_t slot = npc && covenant ? covenant->FindRecruitSlot(npc->entityNumber) : -1;
    if (slot >= 0)
        ClientCommandTable::Queue(StringFormat(format, slot));
}

void InGameHandlers::QueueForPartyMember(const char* format, const Args& args)
{
    PlayerClient* player = ClientCommandTable::GetLocalPlayer();
    // Only the first argument is read, and extra ones are ignored.
    int32_t member = player && !args.empty() ? GetPartyMember(*player, args[0]) : -1;
    if (member >= 0)
        ClientCommandTable::Queue(StringFormat(format, member));
}

void InGameHandlers::QueueQuestLine(const char* format, const char* userVar)
{
    if (!ClientCommandTable::GetLocalPlayer() || !gUserVarSystem)
        return;
    // The world host reads a quest number: text that is none would stand for quest 0.
    std::string text = gUserVarSystem->GetStringByName(userVar);
    // For example, a user var of "12" queues "acceptQuest 12", while "" or "abc" queues nothing.
    if (IsIntegerText(text))
        ClientCommandTable::Queue(StringFormat(format, ParseInt(text)));
}

// ---- NPCs and the party ---------------------------------------------------------------------------------

void InGameHandlers::NpcRecruit(const Args& args)
{
    PlayerClient* player = ClientCommandTable::GetLocalPlayer();
    EntityClient* npc = player ? GetSelectedNpc(*player) : nullptr;
    if (npc && !args.empty())
        ClientCommandTable::Queue(StringFormat("recruit %d %d", npc->entityNumber, ParseInt(args[0])));
}

void InGameHandlers::NpcRemove(const Args& args)
{
    // This queues the same command as NpcDirectRemove. This one names the NPC by its place in the
    // party, the other by the selection.
    QueueForPartyMember("removeNpc %d", args);
}

void InGameHandlers::ClientForceFood(const Args& args)
{
    QueueForPartyMember("forceFood %d", args);
}

void InGameHandlers::ClientForcePotion(const Args& args)
{
    QueueForPartyMember("forcePotion %d", args);
}

void InGameHandlers::NpcDirectRemove(const Args&)
{
    QueueForSelectedNpc("removeNpc %d");
}

void InGameHandlers::NpcDirectInvite(const Args&)
{
    QueueForSelectedRecruit("invite %d");
}

void InGameHandlers::NpcDirectKick(const Args&)
{
    QueueForSelectedRecruit("kickout %d");
}

void InGameHandlers::NpcRescue(const Args&)
{
    // Rescue, delivery and escort send the selected NPC's entity number, not a recruit slot.
    QueueForSelectedNpc("rescue %d");
}

void InGameHandlers::NpcDelivery(const Args&)
{
    QueueForSelectedNpc("delivery %d");
}

void InGameHandlers::NpcEscort(const Args&)
{
    QueueForSelectedNpc("escort %d");
}

// ---- Local selections -----------------------------------------------------------------------------------

void InGameHandlers::SelectPartyMember(const Args& args)
{
    PlayerClient* player = ClientCommandTable::GetLocalPlayer();
    int32_t member = player && !args.empty() ? GetPartyMember(*player, args[0]) : -1;
    EntityClient* entity = member >= 0 && gGameClient ? gGameClient->GetEntity(member) : nullptr;
    // This only changes the local target: nothing goes to the host.
    if (entity)
        player->SetTarget(entity, false);
}

void InGameHandlers::SelectPlayer(const Args&)
{
    PlayerClient* player = ClientCommandTable::GetLocalPlayer();
    EntityClient* body = player ? player->GetBody() : nullptr;
    // The body is re-targeted only when it is not already the target.
    if (body && player->GetInteractionTarget() != body)
        player->SetTarget(body, false);
}

void InGameHandlers::NpcEquipment(const Args&)
{
    PlayerClient* player = ClientCommandTable::GetLocalPlayer();
    // Equipment mode opens for any interaction target, not just an NPC.
    if (player && player->GetInteractionTarget())
        player->SetInteractionMode(true, kModeNpcEquipment, false);
}

// ---- Quests ---------------------------------------------------------------------------------------------

void InGameHandlers::ClientAcceptQuest(const Args&)
{
    // With nothing on offer (the last offer taken, the window left open) the press would say nothing.
    std::string chosen = gUserVarSystem ? gUserVarSystem->GetStringByName("SelectedQuest") : std::string();
    const PlayerClient* player = ClientCommandTable::GetLocalPlayer();
    // Here "held" means the chosen quest already sits in one of the player's slots.
    bool held = player && IsIntegerText(chosen) && player->HoldsQuest(ParseInt(chosen));
    // Without user vars or a game client this check is skipped. QueueQuestLine then returns for
    // lack of user vars, or queues as usual.
    if (gUserVarSystem && gGameClient && (!IsIntegerText(chosen) || held)) {
        gGameClient->GetMessages().ShowMessage("$$NoQuestToTakeOn$$", false);
        return;
    }
    QueueQuestLine("acceptQuest %d", "SelectedQuest");
}

void InGameHandlers::ClientDeclineQuest(const Args&)
{
    // Declining reads QuestToDecline, not SelectedQuest.
    QueueQuestLine("declineQuest %d", "QuestToDecline");
}

void InGameHandlers::ClientSkipQuest(const Args&)
{
    // Skipping reads the same user var as accepting, but with no held-quest check.
    QueueQuestLine("skipQuest %d", "SelectedQuest");
}

void InGameHandlers::ClientSkipPlayerQuest(const Args&)
{
    PlayerClient* player = ClientCommandTable::GetLocalPlayer();
    if (!player || !gUserVarSystem)
        return;
    // A slot that holds no quest asks the host to skip none.
    const QuestClient* quest = player->GetQuestSlot(gUserVarSystem->GetIntByName("QuestToSkip"));
    // QuestToSkip names a slot, and the quest id found in that slot is what is sent. An
    // out-of-range index also sends -1.
    ClientCommandTable::Queue(StringFormat("skipQuest %d", quest ? quest->questId : -1));
}

void InGameHandlers::GetAvailableQuests(std::vector<ListEntry>& rows)
{
    // Clearing first means an early return leaves an empty list, not stale rows.
    rows.clear();
    PlayerClient* player = ClientCommandTable::GetLocalPlayer();
    EntityClient* giver = player ? player->GetInteractionTarget() : nullptr;
    // A dead giver, or one with a negative entity number, offers nothing.
    if (!giver || !giver->IsAlive() || giver->entityNumber < 0 || !gGameClient)
        return;
    const auto& quests = gGameClient->GetQuests();
    for (int32_t number : giver->questOffers) {
        // Offers naming a quest number outside the list, or an empty entry, are skipped.
        if (number < 0 || number >= static_cast<int32_t>(quests.size()) || !quests[static_cast<size_t>(number)])
            continue;
        // Held quests are hidden here, as ClientAcceptQuest also refuses them.
        if (player->HoldsQuest(number))
            continue;
        ListEntry row;
        row.name = quests[static_cast<size_t>(number)]->BuildLogTitle(*player);
        // The row's value is the quest number as decimal text, the form QueueQuestLine accepts.
        row.value = StringFormat("%d", number);
        rows.push_back(std::move(row));
    }
}

// ---- Diplomacy and play ---------------------------------------------------------------------------------

void InGameHandlers::War(const Args&)
{
    int32_t covenant = GetSelectedCovenant();
    if (covenant >= 0)
        ClientCommandTable::Queue(StringFormat("declareWar %d", covenant));
}

void InGameHandlers::StartRumorClient(const Args& args)
{
    int32_t covenant = GetSelectedCovenant();
    // The level goes on as it was typed, once it is known to be one number.
    if (covenant < 0 || args.empty() || !IsIntegerText(args[0]))
        return;
    // The world host spreads nothing a purse cannot pay, and says nothing: the price is told here.
    PlayerClient* player = ClientCommandTable::GetLocalPlayer();
    const PlayerCovenantClient* own = player ? player->GetCovenant() : nullptr;
    const CovenantClient* mirror = own ? gGameClient->GetCovenant(own->index, false) : nullptr;
    const CovenantClient* target = gGameClient->GetCovenant(covenant, false);
    int32_t cost = 0;
    // For example, a cost of 300 with 120 money shows the message with 300 and 120 and queues
    // nothing. If either mirror is missing, or no cost is known, the command is queued unchecked.
    if (mirror && target && target->GetRumorCost(ParseInt(args[0]), cost) &&
        mirror->statistics.Get(CovenantStat::Money) < cost) {
        gGameClient->GetMessages().ShowMessage(
            MakeLocToken("NotEnoughCrystalsForRumor", "%d %d", cost, mirror->statistics.Get(CovenantStat::Money)),
            false);
        return;
    }
    // The level text goes as typed, so "07" stays "07".
    ClientCommandTable::Queue(StringFormat("startRumor %d %s", covenant, args[0].c_str()));
}

void InGameHandlers::ClientIncrementAttribute(const Args& args)
{
    // A name of blanks or quotes would reach the host as other words.
    if (!ClientCommandTable::GetLocalPlayer() || args.empty() || args[0].empty() ||
        args[0].find_first_of(" \t\"") != std::string::npos)
        return;
    ClientCommandTable::Queue(StringFormat("IncAtrb %s", args[0].c_str()));
    // The sound plays once the command is queued, before any reply from the host.
    if (gGameClient)
        gGameClient->GetMusic().PlayInterfaceSound(InterfaceSound::AttributeIncrease);
}

// ---- Tools ----------------------------------------------------------------------------------------------

int32_t InGameHandlers::CalculateSkillLevel(int32_t baseCost, int32_t skillPoints)
{
    // A cost below 0 would pay the points back and count on until the level overflows.
    if (baseCost < 0)
        return 0;
    // The 64-bit sums keep the subtraction and the rising cost from overflowing. For example, base
    // 3 with 10 points pays 3 (7 left), then 4 (3 left), then stops at 5, giving level 2.
    int64_t points = skillPoints;
    int64_t cost = baseCost;
    int32_t level = 0;
    // Negative points give 0. A base of 0 makes the first level free, with each later one costing
    // one more.
    while (points >= cost && level < INT32_MAX) {
        points -= cost;
        ++cost;
        ++level;
    }
    return level;
}

void InGameHandlers::CalculateSkillLevelCommand(const Args& args)
{
    if (args.size() < 2)
        return;
    // The arguments are the base cost, then the points.
    DebugSystem::Print(kPrintPlain, "Skill level = %d\n", CalculateSkillLevel(ParseInt(args[0]), ParseInt(args[1])));
}

void InGameHandlers::ReloadCollision(const Args&)
{
    // The collision footprint is read with the rest of the model file: the models are read again.
    if (!gResourceManager)
        return;
    gResourceManager->ReloadExtension("mdl", true, -1);
    // The levels' cells are built from the footprints: once the models are back, build them again.
    gResourceManager->WaitForLoadQueue();
    if (gWorld)
        gWorld->InvalidateCachedBlocksOf(nullptr);
}
