// CommandWorld -- the server command tests' world: the real game with its later answers scripted, a player with a covenant, and the commands registered in a command system of their own.
#pragma once

#include "server/GameWorld.h"
#include "server/SpyCovenant.h"

#include "entities/ScriptedQuest.h"

#include "core/CommandSystem.h"
#include "entities/Actor.h"
#include "entities/Player.h"
#include "server/ServerCommands.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

// Writes every deal, answer and covenant request into the shared log.
class DealCovenant : public SpyCovenant {
public:
    // Hands the log to SpyCovenant as well, and sizes statistics to CovenantStat::kCount so there
    // is a value for each covenant stat.
    explicit DealCovenant(std::vector<std::string>* log) : SpyCovenant(log), log(log)
    {
        statistics.SetCount(CovenantStat::kCount);
    }

    // Each log line starts with the event and the other covenant's index, followed by the offer in
    // Describe's form.
    void ReceiveOffer(Covenant& from, const TradeOffer& offer) override
    {
        Note("offer from " + std::to_string(from.index) + " " + Describe(offer));
    }
    void OnOfferAnswered(Covenant& from, const TradeOffer& offer, bool accepted, int32_t extra) override
    {
        Note("result from " + std::to_string(from.index) + " " + Describe(offer) + " accepted " +
             std::to_string(accepted) + " " + std::to_string(extra));
    }
    // Answers only for the covenant set in pendingFor, and only while hasPending is true; any
    // other covenant gets null.
    const TradeOffer* GetPendingOffer(int32_t other) const override
    {
        return hasPending && other == pendingFor ? &pending : nullptr;
    }
    // A null partner is written as -1.
    void OnOfferExecuted(const TradeOffer&, int32_t party, Covenant* other) override
    {
        Note("executed " + std::to_string(index) + " as " + std::to_string(party) + " with " +
             std::to_string(other ? other->index : -1));
    }
    void StartAdventuringWith(Covenant& other) override
    {
        Note("adventure " + std::to_string(index) + " " + std::to_string(other.index));
    }
    void StopAdventuringWith(Covenant&) override { Note("stop adventure " + std::to_string(index)); }
    // Counted, not logged: every deal of the others reaches every onlooker.
    void OnKillReport(const TradeOffer&, Covenant& maker, Covenant& accepter) override
    {
        reportsHeard.emplace_back(maker.index, accepter.index);
    }
    void JoinSharedRaid(Covenant& partner, Covenant& target) override
    {
        Note("joint raid " + std::to_string(index) + " " + std::to_string(partner.index) + " " +
             std::to_string(target.index));
    }
    // Compares by address, so only the very object stored in recruit counts.
    bool IsRecruit(const Sentient& sentient) const override { return &sentient == recruit; }
    // Gives recruitHome whatever entity is asked about.
    WorldPos FindSpotNearHome(const Entity*) const override { return recruitHome; }
    void KickOut(int32_t number) override { Note("kick out " + std::to_string(number)); }
    // Counted, not logged: a trade route's change calls the hook too.
    void OnCovenantHook(int32_t value) override { hooks.push_back(value); }
    void StopRaid() override { Note("stop raid " + std::to_string(index)); }
    // Logs the request either way; suggests decides the answer.
    bool SuggestTrade(Covenant& to) override
    {
        Note("suggest " + std::to_string(index) + " to " + std::to_string(to.index));
        return suggests;
    }
    // Kept, not logged: every answer to the player's deals reaches it too.
    void OnOfferResult(Covenant& from, int32_t response) override { resultsHeard.emplace_back(from.index, response); }
    Entity* GetLeader() const override { return leader; }
    Entity* GetHomeEntity() const override { return homeEntity; }
    int32_t CountRecruits() const override { return static_cast<int32_t>(recruits.size()); }
    // Out-of-range places, negative ones included, give null instead of indexing recruits.
    Actor* GetRecruitActor(int32_t place) const override
    {
        return place >= 0 && place < CountRecruits() ? recruits[static_cast<size_t>(place)] : nullptr;
    }
    // Taking and releasing recruits log the NPC's entity number and always report success.
    bool TakeRecruit(Sentient& npc) override
    {
        Note("take recruit " + std::to_string(npc.entityNumber));
        return true;
    }
    void SendRecruitToHouse(Sentient& npc) override { Note("to house " + std::to_string(npc.entityNumber)); }
    bool ReleaseFromHouse(Sentient& npc) override
    {
        Note("release " + std::to_string(npc.entityNumber));
        return true;
    }

    // Writes the offer's type, its itemsOnly flag and each entry as side/kind/value inside
    // brackets, so two offers describe alike only when these fields match; Snapshot uses it for
    // the game's own offer too.
    static std::string Describe(const TradeOffer& offer)
    {
        std::ostringstream text;
        text << "type " << offer.type << " items " << offer.itemsOnly << " [";
        for (const TradeOfferEntry& entry : offer.entries)
            text << " " << entry.side << "/" << entry.kind << "/" << entry.value;
        text << " ]";
        return text.str();
    }

    TradeOffer pending;
    bool hasPending = false;
    int32_t pendingFor = -1;
    // Whether it makes an offer when asked to suggest a trade.
    bool suggests = true;
    const Sentient* recruit = nullptr;
    WorldPos recruitHome;
    Entity* leader = nullptr;
    Entity* homeEntity = nullptr;
    std::vector<Actor*> recruits;
    std::vector<std::pair<int32_t, int32_t>> reportsHeard;
    std::vector<std::pair<int32_t, int32_t>> resultsHeard;
    std::vector<int32_t> hooks;

private:
    // Without a log, notes are dropped.
    void Note(const std::string& line)
    {
        if (log)
            log->push_back(line);
    }
    std::vector<std::string>* log;
};

// The real game, with the answers of its later parts written into the shared log.
class CommandGame : public ScriptedGame {
public:
    // Keeps a reference to the log, which must outlive this game.
    explicit CommandGame(std::vector<std::string>& log) : log(log) {}

    void AnnounceDiplomacy(int32_t first, int32_t second, int32_t treaty, bool silent) override
    {
        log.push_back("treaty " + std::to_string(first) + " " + std::to_string(second) + " " +
                      std::to_string(treaty) + " " + std::to_string(silent));
    }
    // Null covenants are written as -1.
    void SetTradeRoute(Covenant* first, Covenant* second, int32_t kind, bool silent) override
    {
        log.push_back("route " + std::to_string(first ? first->index : -1) + " " +
                      std::to_string(second ? second->index : -1) + " " + std::to_string(kind) + " " +
                      std::to_string(silent));
    }
    // Logs the level and both covenants' indices.
    void StartRumor(int32_t level, Covenant* source, Covenant* target) override
    {
        log.push_back("rumor " + std::to_string(level) + " " + std::to_string(source->index) + " " +
                      std::to_string(target->index));
    }
    // Logs which actor was asked and answers with the scripted chat text.
    std::string GetNpcChat(Sentient&, Actor& actor) override
    {
        log.push_back("chat " + std::to_string(actor.entityNumber));
        return chat;
    }
    // Logs the actor and answers with questTakesDelivery, false unless a test sets it.
    bool OfferQuestDelivery(Actor& actor, Player&) override
    {
        log.push_back("delivery " + std::to_string(actor.entityNumber));
        return questTakesDelivery;
    }
    // Every entity gets the same display name.
    std::string GetEntityDisplayName(Entity&) override { return "Orla the Smith"; }
    // The player's six slots, each kept for the test to read.
    std::unique_ptr<EntityQuest> CreatePlayerQuest() override
    {
        auto quest = std::make_unique<ScriptedQuest>();
        playerQuests.push_back(quest.get());
        return quest;
    }

    using Game::SetVictoryPending;

    std::string chat;
    bool questTakesDelivery = false;
    std::vector<ScriptedQuest*> playerQuests;

private:
    std::vector<std::string>& log;
};

class CommandWorld : public EntityRulesWorld {
protected:
    // The Player event class is registered and the records loaded before the game is made, and
    // gGameServices and gGame point at the game before any entity is created.
    CommandWorld() : row(3)
    {
        Player::RegisterEventClass(events, types);
        LoadRecords(R"(
GameSystem
{
    GridSize 32
    MaxMoney 1000
    MaxInfluence 100000
    MaxRecruits 4
    MaxAdventureGroupSize 3
    IdentifyCost 10
    MinIdentifyTime 1
    BaseIdentifyTime 4
    IdentifyTimeIncreasePerLevel 2
    IdentifyTimeDecreasePerLevel 1
    SellFractionStart 0.5
    SellFractionEnd 0.5
}
ClassWanderer
{
    Type Class
    HealthPerVit 5
    StartVitality 10
}
Pebble
{
    Type Item
    ItemType Other
    MaxStack 5
    Value 4
}
Blade
{
    Type Item
    ItemType HandPrimary
    Value 60
}
Keepsake
{
    Type Item
    ItemType Other
    PickupText KeepsakeFound
}
Satchel
{
    Type Item
    ItemType Bag
    BagSize 2
}
Coins
{
    Type Money
}
Amulet
{
    Type Item
    ItemType Neck
    ModifiersAllowed 1
    MinLevel 3
}
Glinting
{
    Type MagicModifier
    Prefix 1
}
BaseFood
{
    Type Item
    BaseOnly 1
}
Ration
{
    Type Item
    Base BaseFood
    ItemType Other
    CanBeUsed 1
}
CovenantStern
{
    Type Covenant
    RelationForPeaceTreatyAverage 60
}
Plain
{
    Type Skill
    StatReq Strength
    PointsReq 5
    Power 10
    ReuseTime 3
}
)");
        game = std::make_unique<CommandGame>(log);
        game->ResetLevels();
        gGameServices = game.get();
        gGame = game.get();
        player = new Player();
        player->SetPosition(At(100.0f, 100.0f));
        // The player must be the game's first entity, index 0; it is set up only after being
        // added, and its covenant index comes from the first covenant added.
        EXPECT_EQ(game->AddEntity(player), 0);
        player->SetUpNew(0);
        mine = AddCovenant();
        player->covenantIndex = mine->index;
        // Commands are registered last, once the player and its covenant exist.
        ServerCommands::Register(commands);
    }

    ~CommandWorld() override
    {
        // The game is reset while the globals still point at it, then both are cleared so no later
        // test reaches this game through them.
        game->Reset();
        gGame = nullptr;
        gGameServices = nullptr;
    }

    // The covenant is handed to the game and a raw pointer kept for the test; every covenant
    // writes into the same shared log.
    DealCovenant* AddCovenant()
    {
        auto covenant = std::make_unique<DealCovenant>(&log);
        DealCovenant* raw = covenant.get();
        game->AddCovenant(std::move(covenant));
        return raw;
    }

    // Creates an entity of type T at (x, y) and passes it to the game, expecting an index rather
    // than -1.
    template <class T>
    T* Spawn(float x, float y)
    {
        auto* entity = new T();
        entity->SetPosition(At(x, y));
        EXPECT_NE(game->AddEntity(entity), -1);
        return entity;
    }

    // Executes a command line on the player's behalf; the result is whatever the command system
    // returns.
    bool Run(const std::string& line) { return commands.Execute(line, player); }

    // Everything a command could change, as one text.
    std::string Snapshot() const
    {
        // Sections are split by '|': the game's trade offer, the four victory flags as digits run
        // together, the entity count, the player's movement, skill target, health and position,
        // the shared log and the client lines each ending in ';', then each player quest's call
        // count, level and id. Equal snapshots before and after a command mean it changed none of
        // these.
        std::ostringstream text;
        text << DealCovenant::Describe(game->GetTradeOffer()) << "|" << game->IsAlliedVictoryPending()
             << game->IsWinAwaitingConfirm() << game->IsWorldWonConfirmed() << game->IsGameOver() << "|"
             << game->CountEntities() << "|" << player->moveTargetValid << " " << player->skillTargetPosition.level
             << " " << player->skillTargetPosition.x << " " << player->skillTargetPosition.y << " "
             << player->health << " " << player->IsDead() << " " << player->position.level << " "
             << player->position.x << " " << player->position.y << " " << player->GetCharacterFlag(0) << "|";
        for (const std::string& line : log)
            text << line << ";";
        text << "|";
        for (const std::string& line : game->GetClientLines())
            text << line << ";";
        for (const ScriptedQuest* quest : game->playerQuests)
            text << "|" << quest->calls.size() << " " << quest->level << " " << quest->questId;
        return text.str();
    }

    // Members are destroyed in reverse order, so game, which holds a reference to log, goes before
    // log does.
    RowWorld row;
    std::vector<std::string> log;
    std::unique_ptr<CommandGame> game;
    CommandSystem commands;
    // Raw pointers into what the game holds, both set in the constructor.
    Player* player = nullptr;
    DealCovenant* mine = nullptr;
};
