// WorldHostCovenantJoinTest -- joining a game that uses covenants through the datagram queue: the covenant block read whole before the character, the house and covenant made for the player, its record in every update, hostile blocks refused, a new world keeping the covenant, a join again from the same address, and travel from the covenant's gate.
#include "server/WorldHostWorld.h"

#include "core/LocSystem.h"
#include "core/StringUtil.h"
#include "covenants/ActorCovenant.h"
#include "covenants/PlayerCovenant.h"
#include "entities/Actor.h"
#include "entities/Chest.h"
#include "entities/Door.h"
#include "entities/Gate.h"
#include "entities/Inventory.h"
#include "server/ServerCommands.h"
#include "server/quests/GameQuests.h"
#include "server/quests/Quest.h"
#include "entities/Item.h"
#include "rules/CharacterFlags.h"
#include "rules/covenants/OfferAnswers.h"
#include "rules/items/InventoryBase.h"
#include "covenants/PlayerHouseRecords.h"
#include "server/WorldHostResources.h"
#include "support/LogLines.h"
#include "support/ShippedGame.h"
#include "world/NetEntityState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// The house's records and the pedestals its relics stand on.
const std::string kCovenantJoinRecords = std::string(kPlayerHouseRecords) + "ObjectPedestal\n{\n    Type Object\n}\n";

} // namespace

class WorldHostCovenantJoin : public WorldHostWorld {
protected:
    void SetUp() override
    {
        StartWorld("UsingCovenants 1\nMaxRecruits 4\nStartPosition 0.5 0.5\n", kCovenantJoinRecords);
    }

    int32_t CountEntitiesOf(const char* record) const
    {
        int32_t count = 0;
        for (int32_t number = 0; number < 1500; ++number)
            if (const Entity* entity = game->GetEntity(number);
                entity && entity->GetEntry() && entity->GetEntry()->GetName() == record)
                ++count;
        return count;
    }

    // The covenant's record in the update: its name, home, index and the inventory's bag count
    // (the game part's record of the covenant carries the name and home too, but not the rest).
    static bool HoldsCovenantRecord(const MessageBuffer& update, const std::string& covenantName,
                                    const PlayerCovenant& covenant)
    {
        MessageBuffer expected;
        expected.WriteString(covenantName);
        expected.WriteInt(covenant.homeLevel);
        expected.WriteFloat(covenant.homeX);
        expected.WriteFloat(covenant.homeY);
        expected.WriteInt(covenant.index);
        expected.WriteInt(InventoryBase::kBagCount);
        const uint8_t* begin = update.Data();
        const uint8_t* end = begin + update.Size();
        return std::search(begin, end, expected.Data(), expected.Data() + expected.Size()) != end;
    }
};

TEST_F(WorldHostCovenantJoin, AJoiningClientLeadsANewCovenantWithItsHouseAndRecord)
{
    TestClient client(6101);
    Player* player = JoinWithCovenant(client, "Ember Hall", "Ada");
    ASSERT_NE(player, nullptr);
    std::vector<int32_t> types = client.ReceiveTypes();
    EXPECT_NE(std::find(types.begin(), types.end(), NetMessageType::kWelcome), types.end());
    PlayerCovenant* covenant = CovenantOf(player);
    ASSERT_NE(covenant, nullptr);
    EXPECT_EQ(covenant->GetPlayer(), player);
    EXPECT_EQ(covenant->name, "Ember Hall");
    EXPECT_EQ(covenant->GetDefinitionName(), "Human");
    for (const char* record : {"ObjectCovenantStash", "ObjectBookshelf", "ObjectPlayerStash", "ObjectLifestone",
                               "ObjectGate"})
        EXPECT_EQ(CountEntitiesOf(record), 1) << record;
    EXPECT_EQ(CountEntitiesOf("ObjectPedestal"), 4);
    ASSERT_NE(covenant->GetHomeEntity(), nullptr);
    EXPECT_EQ(covenant->GetHomeEntity()->position.level, 0);
    EXPECT_EQ(covenant->inventory->CountItems(InventoryGroupIndex::Stash), 1);

    Frame(50);
    std::vector<MessageBuffer> received = client.ReceiveAll();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].ReadInt(), NetMessageType::kGameUpdate);
    EXPECT_TRUE(HoldsCovenantRecord(received[0], "Ember Hall", *covenant));
    EXPECT_EQ(CountLinesHolding(debug, "Refused"), 0);
    // A lost world is counted in the first player's covenant, whose record carries it.
    game->LoseWorld();
    EXPECT_EQ(covenant->worldResults.Get(Covenant::kWorldsLost), 1);
}

TEST_F(WorldHostCovenantJoin, TwoClientsLeadTwoCovenants)
{
    TestClient first(6102);
    TestClient second(6103);
    Player* one = JoinWithCovenant(first, "First Hall", "One");
    Player* two = JoinWithCovenant(second, "Second Hall", "Two");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    ASSERT_NE(CovenantOf(one), nullptr);
    ASSERT_NE(CovenantOf(two), nullptr);
    EXPECT_NE(one->covenantIndex, two->covenantIndex);
    EXPECT_EQ(CovenantOf(two)->name, "Second Hall");
    EXPECT_EQ(CountEntitiesOf("ObjectLifestone"), 2);
    first.ReceiveAll();
    second.ReceiveAll();
    Frame(50);
    std::vector<MessageBuffer> toSecond = second.ReceiveAll();
    ASSERT_EQ(toSecond.size(), 1u);
    EXPECT_TRUE(HoldsCovenantRecord(toSecond[0], "Second Hall", *CovenantOf(two)));
    EXPECT_FALSE(HoldsCovenantRecord(toSecond[0], "First Hall", *CovenantOf(one)))
        << "each client hears only its own covenant's record";
}

TEST_F(WorldHostCovenantJoin, ACutCovenantBlockOrARefusedCharacterMakesNothing)
{
    TestClient client(6104);
    SendRequest(client);
    Frame(0);
    client.ReceiveAll();
    MessageBuffer whole = CovenantSettings("Ember Hall", "Ada");
    // Cut inside the covenant block (after the type word and part of the name).
    for (size_t cut : {size_t{4}, size_t{7}, size_t{4 + 11}, size_t{4 + 11 + 4}}) {
        MessageBuffer part;
        part.WriteBytes(whole.Data(), cut);
        client.Send(part);
        Frame(0);
    }
    EXPECT_EQ(CountLinesHolding(debug, "Refused the covenant sent by 127.0.0.1"), 4);
    // A whole covenant block with a character cut short.
    MessageBuffer characterCut;
    characterCut.WriteBytes(whole.Data(), whole.Size() - 2);
    client.Send(characterCut);
    Frame(0);
    EXPECT_EQ(CountLinesHolding(debug, "Refused the character sent by 127.0.0.1"), 1);
    EXPECT_EQ(FindRecord(client), nullptr);
    EXPECT_EQ(game->GetCovenantCount(), 0);
    EXPECT_EQ(CountEntitiesOf("ObjectLifestone"), 0);
    EXPECT_TRUE(client.ReceiveTypes().empty());
    // The whole block still joins.
    client.Send(whole);
    Frame(0);
    ASSERT_NE(FindRecord(client), nullptr);
    EXPECT_EQ(game->GetCovenantCount(), 1);
}

TEST_F(WorldHostCovenantJoin, ANewWorldKeepsTheFirstPlayersCovenantAndBuildsItsHouseAgain)
{
    TestClient client(6105);
    Player* player = JoinWithCovenant(client, "Ember Hall", "Ada");
    ASSERT_NE(player, nullptr);
    PlayerCovenant* covenant = CovenantOf(player);
    ASSERT_NE(covenant, nullptr);
    covenant->statistics.Set(CovenantStat::Money, 300);
    client.ReceiveAll();
    SendUpdate(client, UpdateAt(player->position, {"newWorld 0 Hard Normal 0"}));
    Frame(0);
    EXPECT_EQ(CovenantOf(player), covenant);
    EXPECT_EQ(covenant->GetPlayer(), player);
    EXPECT_EQ(covenant->statistics.Get(CovenantStat::Money), 0);
    EXPECT_EQ(CountEntitiesOf("ObjectLifestone"), 1);
    EXPECT_EQ(CountEntitiesOf("ObjectGate"), 1);
    ASSERT_NE(covenant->GetHomeEntity(), nullptr);
    client.ReceiveAll();
    Frame(50);
    std::vector<MessageBuffer> received = client.ReceiveAll();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_TRUE(HoldsCovenantRecord(received[0], "Ember Hall", *covenant));
}

// Whether one of the datagrams holds the line among its bytes.
bool HeardLine(const std::vector<MessageBuffer>& datagrams, const std::string& line)
{
    for (const MessageBuffer& buffer : datagrams) {
        const uint8_t* begin = buffer.Data();
        const uint8_t* end = begin + buffer.Size();
        if (std::search(begin, end, line.begin(), line.end()) != end)
            return true;
    }
    return false;
}

TEST_F(WorldHostCovenantJoin, TwoPlayersTradeThroughTheirClientsEachDealCarriedOutOnceOnItsOwnTerms)
{
    ServerCommands::Register(host->GetClientCommands());
    TestClient first(6106);
    TestClient second(6107);
    Player* one = JoinWithCovenant(first, "First Hall", "One");
    Player* two = JoinWithCovenant(second, "Second Hall", "Two");
    ASSERT_NE(CovenantOf(one), nullptr);
    ASSERT_NE(CovenantOf(two), nullptr);
    one->stats.Set(CharacterStat::Money, 100);
    two->stats.Set(CharacterStat::Money, 50);
    std::string a = std::to_string(one->covenantIndex);
    std::string b = std::to_string(two->covenantIndex);
    // One gives 30 coppers for 10 of Two's; the offer reaches Two's client.
    SendUpdate(first, UpdateAt(one->position, {"offer 0 " + b + " 0 6 30 1 6 10"}));
    Frame(50);
    EXPECT_TRUE(HeardLine(second.ReceiveAll(), "offerToPlayer 0 " + a + " 0 6 30 1 6 10"));
    // Terms Two writes itself are not the offer: nothing moves.
    SendUpdate(second, UpdateAt(two->position, {"acceptOffer 0 " + a + " 0 6 90 1 6 10"}));
    Frame(50);
    EXPECT_EQ(one->stats.Get(CharacterStat::Money), 100);
    EXPECT_EQ(two->stats.Get(CharacterStat::Money), 50);
    first.ReceiveAll();

    // Two accepts the offer as made: the deal is carried out, and One hears it was accepted.
    SendUpdate(second, UpdateAt(two->position, {"acceptOffer 0 " + a + " 0 6 30 1 6 10"}));
    Frame(50);
    EXPECT_EQ(one->stats.Get(CharacterStat::Money), 80);
    EXPECT_EQ(two->stats.Get(CharacterStat::Money), 70);
    std::vector<MessageBuffer> toFirst = first.ReceiveAll();
    EXPECT_TRUE(HeardLine(toFirst, "dipRes 8 " + b)) << "in the words of an accepted trade";
    EXPECT_FALSE(HeardLine(toFirst, "dipRes 0 " + b)) << "not in those of a refusal";
    // The same acceptance again pays nothing more.
    SendUpdate(second, UpdateAt(two->position, {"acceptOffer 0 " + a + " 0 6 30 1 6 10"}));
    Frame(50);
    EXPECT_EQ(one->stats.Get(CharacterStat::Money), 80);
    EXPECT_EQ(two->stats.Get(CharacterStat::Money), 70);

    // A gift refused is refused in words, and cannot be taken afterwards.
    first.ReceiveAll();
    SendUpdate(first, UpdateAt(one->position, {"offer 2 " + b + " 0 6 5"}));
    Frame(50);
    SendUpdate(second, UpdateAt(two->position, {"rejectOffer 2 " + a + " 0 6 5"}));
    Frame(50);
    EXPECT_TRUE(HeardLine(first.ReceiveAll(), "dipRes 9 " + b));
    SendUpdate(second, UpdateAt(two->position, {"acceptOffer 2 " + a + " 0 6 5"}));
    Frame(50);
    EXPECT_EQ(one->stats.Get(CharacterStat::Money), 80);
    // A preview while the player edits is not an offer: the other player neither hears it nor
    // may take it, and the offer made before it still stands.
    second.ReceiveAll();
    SendUpdate(first, UpdateAt(one->position, {"offer 2 " + b + " 0 6 5"}));
    Frame(50);
    SendUpdate(first, UpdateAt(one->position, {"offer 4 " + b + " 0 6 7"}));
    Frame(50);
    std::vector<MessageBuffer> toSecond = second.ReceiveAll();
    EXPECT_TRUE(HeardLine(toSecond, "offerToPlayer 2 " + a + " 0 6 5"));
    EXPECT_FALSE(HeardLine(toSecond, "offerToPlayer 4 ")) << "an edit reaches no other player";
    SendUpdate(second, UpdateAt(two->position, {"acceptOffer 4 " + a + " 0 6 7"}));
    Frame(50);
    EXPECT_EQ(one->stats.Get(CharacterStat::Money), 80);
    SendUpdate(second, UpdateAt(two->position, {"acceptOffer 2 " + a + " 0 6 5"}));
    Frame(50);
    EXPECT_EQ(one->stats.Get(CharacterStat::Money), 75);
    EXPECT_EQ(two->stats.Get(CharacterStat::Money), 75);
    EXPECT_TRUE(HeardLine(first.ReceiveAll(), "dipRes 20 " + b)) << "in the words of an accepted gift";
}

TEST_F(WorldHostCovenantJoin, AClientJoiningAgainPlaysTheCharacterAndCovenantItSendsNow)
{
    TestClient client(6130);
    Player* before = JoinWithCovenant(client, "Ember Hall", "Ada");
    ASSERT_NE(before, nullptr);
    before->stats.Set(CharacterStat::Money, 777);
    PlayerCovenant* oldCovenant = CovenantOf(before);
    ASSERT_NE(oldCovenant, nullptr);
    int32_t oldIndex = before->covenantIndex;
    // It plays a frame: settings from it after that are no second hello of the same join.
    SendUpdate(client, UpdateAt(before->position));
    Frame(0);
    client.ReceiveAll();

    // The client left for its title screen unheard and joins again from the same address.
    Player* again = JoinWithCovenant(client, "Ash Hall", "Bea");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(host->GetClients().size(), 1u);
    EXPECT_EQ(again->playerName, "Bea");
    EXPECT_NE(again->stats.Get(CharacterStat::Money), 777);
    ASSERT_NE(CovenantOf(again), nullptr);
    EXPECT_EQ(CovenantOf(again)->name, "Ash Hall");
    EXPECT_EQ(again->covenantIndex, oldIndex) << "the new covenant takes the place of the one that left";
    EXPECT_EQ(game->GetCovenantCount(), oldIndex + 1);
    EXPECT_EQ(std::count_if(game->GetPlayers().begin(), game->GetPlayers().end(),
                            [](const Sentient* player) { return player != nullptr; }),
              1);
    EXPECT_EQ(CountLinesHolding(debug, "Ada left the world from 127.0.0.1:6130"), 1);

    // The world goes on without the old covenant, and the client hears its new one.
    client.ReceiveAll();
    for (int i = 0; i < 40; ++i)
        Frame(50);
    std::vector<MessageBuffer> received = client.ReceiveAll();
    ASSERT_FALSE(received.empty());
    EXPECT_TRUE(HoldsCovenantRecord(received.back(), "Ash Hall", *CovenantOf(again)));
}

// Mended: the old player went before the new one had a slot, so a full table left the client
// with no player and its covenant with no leader.
TEST_F(WorldHostCovenantJoin, JoiningAgainIntoAFullTableKeepsTheOldPlayerAndItsCovenantLed)
{
    TestClient client(6133);
    Player* before = JoinWithCovenant(client, "Ember Hall", "Ada");
    ASSERT_NE(before, nullptr);
    PlayerCovenant* covenant = CovenantOf(before);
    ASSERT_NE(covenant, nullptr);
    SendUpdate(client, UpdateAt(before->position));
    Frame(0);
    client.ReceiveAll();
    std::vector<Entity*> filling;
    for (;;) {
        auto* stone = new Entity();
        stone->SetPosition(At(50.0f, 50.0f));
        if (game->AddEntity(stone) == -1) {
            delete stone;
            break;
        }
        filling.push_back(stone);
    }
    ASSERT_FALSE(filling.empty());

    EXPECT_EQ(JoinWithCovenant(client, "Ash Hall", "Bea"), before) << "the join is refused";
    EXPECT_EQ(CountLinesHolding(debug, "Refused the client at 127.0.0.1:6133: the entity table is full"), 1);
    EXPECT_EQ(game->GetEntity(before->entityNumber), before);
    EXPECT_EQ(CovenantOf(before), covenant);
    EXPECT_EQ(covenant->GetPlayer(), before);
    EXPECT_EQ(CountLinesHolding(debug, "Ada left the world"), 0);

    // One slot free: the new player takes it, then the old one goes.
    game->RemoveEntity(filling.back());
    delete filling.back();
    SendUpdate(client, UpdateAt(before->position));
    Frame(0);
    Player* again = JoinWithCovenant(client, "Ash Hall", "Bea");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->playerName, "Bea");
    ASSERT_NE(CovenantOf(again), nullptr);
    EXPECT_EQ(CovenantOf(again)->GetPlayer(), again);
    EXPECT_EQ(CountLinesHolding(debug, "Ada left the world from 127.0.0.1:6133"), 1);
}

TEST_F(WorldHostCovenantJoin, JoiningAgainPastTheCovenantLimitIsTakenEachTimeAndLeavesNoCovenantUnled)
{
    // A rival at war with the first covenant and trading with it.
    auto made = std::make_unique<ActorCovenant>();
    ActorCovenant* rival = made.get();
    game->AddCovenant(std::move(made));
    TestClient client(6132);
    Player* player = JoinWithCovenant(client, "Hall 0", "Ada");
    ASSERT_NE(player, nullptr);
    int32_t place = player->covenantIndex;
    for (Covenant* side : {static_cast<Covenant*>(rival), static_cast<Covenant*>(CovenantOf(player))}) {
        int32_t other = side == rival ? place : rival->index;
        side->SetTreaty(other, CovenantTreaty::War, TimeStamp{});
        side->SetTradeRoute(other, TradeRouteType::Small, TimeStamp{});
    }

    // The client plays, goes back to its title screen unheard and joins again as another
    // character, more often than the game holds covenants.
    for (int32_t i = 1; i <= kMaxCovenants + 2; ++i) {
        SendUpdate(client, UpdateAt(player->position));
        Frame(50);
        std::string hall = "Hall " + std::to_string(i);
        player = JoinWithCovenant(client, hall, "Hero" + std::to_string(i));
        ASSERT_NE(player, nullptr) << "join " << i << " was refused";
        ASSERT_NE(CovenantOf(player), nullptr);
        EXPECT_EQ(CovenantOf(player)->name, hall);
        EXPECT_EQ(player->covenantIndex, place);
    }
    for (int i = 0; i < 4; ++i)
        Frame(50);
    EXPECT_EQ(game->GetCovenantCount(), 2);
    for (int32_t index = 0; index < game->GetCovenantCount(); ++index) {
        const auto* own = dynamic_cast<const PlayerCovenant*>(game->GetCovenant(index));
        EXPECT_TRUE(!own || own->GetPlayer()) << "covenant " << index << " is led by no one";
    }
    // One house stands: the ones left behind went with their covenants.
    for (const char* record : {"ObjectCovenantStash", "ObjectBookshelf", "ObjectPlayerStash", "ObjectLifestone"})
        EXPECT_EQ(CountEntitiesOf(record), 1) << record;
    EXPECT_EQ(CountEntitiesOf("ObjectPedestal"), 4);
    // The rival fights and trades with no one at the place the first covenant left.
    EXPECT_EQ(rival->GetTreatyState(place), CovenantTreaty::Peace);
    EXPECT_EQ(rival->GetTradeRouteKind(place), TradeRouteType::None);
    EXPECT_EQ(CountLinesHolding(debug, "Refused"), 0);
}

TEST_F(WorldHostCovenantJoin, APlayersAnswerToARivalsOfferIsToldBackInItsOwnWords)
{
    ServerCommands::Register(host->GetClientCommands());
    TestClient client(6131);
    Player* player = JoinWithCovenant(client, "Ember Hall", "Ada");
    ASSERT_NE(player, nullptr);
    PlayerCovenant* mine = CovenantOf(player);
    ASSERT_NE(mine, nullptr);
    auto made = std::make_unique<ActorCovenant>();
    ActorCovenant* rival = made.get();
    game->AddCovenant(std::move(made));
    for (Covenant* covenant : {static_cast<Covenant*>(mine), static_cast<Covenant*>(rival)})
        covenant->EnsureRelationSlots(2);
    player->stats.Set(CharacterStat::Money, 100);
    std::string r = std::to_string(rival->index);
    client.ReceiveAll();

    // The rival asks 5 of the player's money; the player's client takes the offer as made.
    TradeOffer offer;
    offer.entries = {{1, TradeOfferKind::LeaderMoney, 5}};
    offer.itemsOnly = true;
    rival->SendOffer(*mine, offer);
    SendUpdate(client, UpdateAt(player->position, {"acceptOffer 0 " + r + " 1 6 5"}));
    Frame(0);
    EXPECT_EQ(player->stats.Get(CharacterStat::Money), 95);
    std::vector<MessageBuffer> heard = client.ReceiveAll();
    EXPECT_TRUE(HeardLine(heard, "offerToPlayer 0 " + r + " 1 6 5"));
    EXPECT_TRUE(HeardLine(heard, "dipRes " + std::to_string(kAnswerTheirOfferAccepted) + " " + r))
        << "in the words of the deal made";
    EXPECT_FALSE(HeardLine(heard, "dipRes 0 " + r)) << "not in those of a refusal";

    // The same offer again, turned down: nothing moves, and the player hears it was turned down.
    rival->SendOffer(*mine, offer);
    SendUpdate(client, UpdateAt(player->position, {"rejectOffer 0 " + r + " 1 6 5"}));
    Frame(0);
    EXPECT_EQ(player->stats.Get(CharacterStat::Money), 95);
    EXPECT_TRUE(HeardLine(client.ReceiveAll(), "dipRes " + std::to_string(kAnswerTheirOfferRefused) + " " + r));
    EXPECT_EQ(rival->GetPendingOffer(mine->index), nullptr);
}

// The shipped database, whose game uses covenants, behind the same world host.
class WorldHostShippedJoin : public WorldHostCovenantJoin {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LinkShippedGame(folder.Path())) << "EMBERLODE_GAME_DIR names the staged game folder";
        ASSERT_TRUE(gFileSystem->MountArchive("assets001.zip"));
        database.Load();
        gameData.Load(database);
        ASSERT_TRUE(gameData.GetTuning().usingCovenants);
        host->SetUpServer(false, 0, 1, 1, 0, "Tester");
    }
};

TEST_F(WorldHostShippedJoin, TheShippedGameTakesAJoiningClientWithItsCovenant)
{
    TestClient client(6106);
    Player* player = JoinWithCovenant(client, "Ember Hall", "Ada");
    ASSERT_NE(player, nullptr);
    PlayerCovenant* covenant = CovenantOf(player);
    ASSERT_NE(covenant, nullptr);
    EXPECT_EQ(covenant->GetDefinitionName(), "Human");
    for (const char* record : {"ObjectCovenantStash", "ObjectBookshelf", "ObjectPlayerStash", "ObjectLifestone"})
        EXPECT_EQ(CountEntitiesOf(record), 1) << record;
    ASSERT_NE(covenant->GetHouseGate(), nullptr);
    ASSERT_NE(covenant->GetInventoryItem(InventoryGroupIndex::Stash, 0), nullptr);
    EXPECT_EQ(covenant->GetInventoryItem(InventoryGroupIndex::Stash, 0)->GetEntry()->GetName(), "Bag1");
    client.ReceiveAll();
    Frame(50);
    std::vector<MessageBuffer> received = client.ReceiveAll();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_TRUE(HoldsCovenantRecord(received[0], "Ember Hall", *covenant));
    EXPECT_EQ(CountLinesHolding(debug, "Refused"), 0);
    EXPECT_EQ(CountLinesHolding(debug, "no Object"), 0);
}

// Two covenants' houses and the town's gate, for the travel the map of a covenant's gate offers.
class WorldHostTravel : public WorldHostCovenantJoin {
protected:
    void SetUp() override
    {
        StartWorld("UsingCovenants 1\nMaxRecruits 4\nStartPosition 0.5 0.5\nTownGatePosition 1200 1300\n",
                   kCovenantJoinRecords + "ObjectTownGate\n{\n    Type Object\n    Base ObjectGate\n    TownGate 1\n}\n");
        ServerCommands::Register(host->GetClientCommands());
        one = JoinWithCovenant(first, "First Hall", "One");
        two = JoinWithCovenant(second, "Second Hall", "Two");
        ASSERT_NE(CovenantOf(one), nullptr);
        ASSERT_NE(CovenantOf(two), nullptr);
        ownGate = CovenantOf(one)->GetHouseGate();
        ASSERT_NE(ownGate, nullptr);
    }

    // One's client stands at the place in the mode toward the target and sends the line, if any.
    void Send(const WorldPos& at, int32_t mode, const Entity* target, const std::string& line = "")
    {
        NetClientUpdate update = UpdateAt(at, line.empty() ? std::vector<std::string>{} : std::vector<std::string>{line});
        update.interactionMode = mode;
        update.target = target ? target->entityNumber : -1;
        SendUpdate(first, update);
        Frame(0);
    }

    // Beside the own covenant's gate, within reach of it.
    WorldPos AtOwnGate() const
    {
        WorldPos spot = ownGate->position;
        spot.x += 20.0f;
        return spot;
    }

    // One's client reports the arrival of a warp, then walks back to its gate.
    void BackToOwnGate()
    {
        Send(one->position, 0, nullptr);
        Send(AtOwnGate(), 0, nullptr);
        ASSERT_LT(one->position.Distance2D(AtOwnGate()), 1.0f);
    }

    TestClient first{6120};
    TestClient second{6121};
    Player* one = nullptr;
    Player* two = nullptr;
    Gate* ownGate = nullptr;
};

TEST_F(WorldHostTravel, ACovenantIsTravelledToOnlyFromTheOwnGatesMapAndOnlyWhileItStands)
{
    std::string twoIndex = std::to_string(two->covenantIndex);
    // The other covenant's home stands on the third level, far from the own house.
    Entity* home = CovenantOf(two)->GetHomeEntity();
    ASSERT_NE(home, nullptr);
    home->SetPosition(WorldPos{2, 600.0f, 700.0f, true});
    BackToOwnGate();
    // Not in the travel mode, at another covenant's gate, or far from the own gate: no journey.
    Send(AtOwnGate(), 0, ownGate, "gateToCovenant " + twoIndex);
    Send(AtOwnGate(), 14, CovenantOf(two)->GetHouseGate(), "gateToCovenant " + twoIndex);
    WorldPos far = ownGate->position;
    far.x += 600.0f;
    Send(far, 14, ownGate, "gateToCovenant " + twoIndex);
    EXPECT_EQ(one->position.level, 0);
    EXPECT_LT(one->position.Distance2D(far), 1.0f) << "the hostile lines moved no one";
    EXPECT_FALSE(one->moveTargetValid);

    // From the own gate with its map open: beside the other covenant's home.
    Send(AtOwnGate(), 0, nullptr);
    Send(AtOwnGate(), 14, ownGate, "gateToCovenant " + twoIndex);
    EXPECT_TRUE(one->moveTargetValid);
    EXPECT_EQ(one->position.level, 2);
    EXPECT_LT(one->position.Distance2D(home->position), 250.0f);

    // A fallen covenant, or an index of none, is no destination.
    BackToOwnGate();
    for (const std::string& line : {std::string("gateToCovenant 7"), std::string("gateToCovenant -1")}) {
        Send(AtOwnGate(), 14, ownGate, line);
        EXPECT_FALSE(one->moveTargetValid) << line;
    }
    CovenantOf(two)->eliminated = true;
    Send(AtOwnGate(), 14, ownGate, "gateToCovenant " + twoIndex);
    EXPECT_FALSE(one->moveTargetValid);
    EXPECT_LT(one->position.Distance2D(AtOwnGate()), 1.0f);
}

TEST_F(WorldHostTravel, TheTownsGateIsTheOnlyTownDestinationAndAGateOnlyOnceOpened)
{
    // The town's gate, which the new world stood where the tuning says.
    const Entity* townGate = nullptr;
    for (int32_t number = 0; number < GameServices::kMaxEntities && !townGate; ++number)
        if (const auto* gate = dynamic_cast<const Gate*>(game->GetEntity(number));
            gate && gate->position.level == 0 && gate->position.Distance2D(WorldPos{0, 1200.0f, 1300.0f, true}) < 1.0f)
            townGate = gate;
    ASSERT_NE(townGate, nullptr);
    BackToOwnGate();
    Send(AtOwnGate(), 0, ownGate, "gateTown 0");
    EXPECT_FALSE(one->moveTargetValid);
    // Whatever number the pin carries, the journey ends beside the town's one gate.
    Send(AtOwnGate(), 14, ownGate, "gateTown 2");
    EXPECT_TRUE(one->moveTargetValid);
    EXPECT_EQ(one->position.level, 0);
    EXPECT_LT(one->position.Distance2D(townGate->position), 200.0f);
    WorldPos byTownMark = one->position;

    // The town's gate list entry is not open yet: "gate" takes the player nowhere.
    BackToOwnGate();
    int32_t difficulty = gWorld->GetDifficulty();
    int32_t entry = -1;
    for (int32_t i = 0; i < one->gateLists[0].GetCount(); ++i)
        if (one->gateLists[0].Get(i)->value == difficulty)
            entry = i;
    ASSERT_NE(entry, -1);
    ASSERT_FALSE(one->gateLists[0].Get(entry)->flag);
    Send(AtOwnGate(), 14, ownGate, "gate " + std::to_string(entry));
    EXPECT_FALSE(one->moveTargetValid);
    // Used by the player where it stands, it opens, and the map's line then leads to it.
    WorldPos atTownGate = townGate->position;
    atTownGate.x += 20.0f;
    Send(atTownGate, 19, townGate);
    ASSERT_TRUE(one->gateLists[0].Get(entry)->flag);
    Send(AtOwnGate(), 0, nullptr);
    Send(AtOwnGate(), 14, ownGate, "gate " + std::to_string(entry));
    EXPECT_TRUE(one->moveTargetValid);
    EXPECT_LT(one->position.Distance2D(townGate->position), 200.0f) << "the known gate is the town's gate";
    EXPECT_LT(one->position.Distance2D(byTownMark), 1.0f) << "either line lands the player alike";
}

TEST_F(WorldHostTravel, ARaidSetsOutOnlyWithALivingPlayerAgainstACovenantThatStands)
{
    std::string raid = "Raid " + std::to_string(two->covenantIndex);
    Entity* home = CovenantOf(two)->GetHomeEntity();
    ASSERT_NE(home, nullptr);
    home->SetPosition(WorldPos{2, 600.0f, 700.0f, true});
    BackToOwnGate();
    // The own covenant and an index of none are no target; nor is any while the player lies dead.
    for (const std::string& line : {"Raid " + std::to_string(one->covenantIndex), std::string("Raid 7")})
        Send(AtOwnGate(), 0, nullptr, line);
    one->health = 0;
    ASSERT_FALSE(one->IsAlive());
    Send(AtOwnGate(), 0, nullptr, raid);
    EXPECT_FALSE(one->moveTargetValid);
    EXPECT_EQ(CovenantOf(one)->targetCovenant, -1);
    EXPECT_LT(one->position.Distance2D(AtOwnGate()), 1.0f) << "no line moved the player";
    one->health = one->maxHealth;

    // The order sets out from wherever the living player stands, with no gate or map: the player
    // arrives beside the other covenant's home.
    Send(AtOwnGate(), 0, nullptr, raid);
    EXPECT_TRUE(one->moveTargetValid);
    EXPECT_EQ(one->position.level, 2);
    EXPECT_LT(one->position.Distance2D(home->position), 250.0f);
    EXPECT_EQ(CovenantOf(one)->targetCovenant, two->covenantIndex);
    Send(one->position, 0, nullptr, "stopRaid");
    EXPECT_EQ(CovenantOf(one)->targetCovenant, -1);

    // A covenant that fell has no home left to raid.
    BackToOwnGate();
    CovenantOf(two)->eliminated = true;
    Send(AtOwnGate(), 0, nullptr, raid);
    EXPECT_FALSE(one->moveTargetValid);
    EXPECT_EQ(CovenantOf(one)->targetCovenant, -1);
    EXPECT_LT(one->position.Distance2D(AtOwnGate()), 1.0f);
}

// ---- A recruit a quest offers, taken on by another road ------------------------------------------

namespace {

constexpr const char* kRecruitQuestRecords = R"(
ArchetypeWayfarer
{
    Type MonsterArchetype
    FactionName "Townsfolk"
}
ActorWayfarer
{
    Type Actor
    Npc 1
    NpcType Recruit
    GivesQuests 1
}
MonsterWayfarer
{
    Type MonsterType
    Archetype ArchetypeWayfarer
    Definition ActorWayfarer
    Name "Wayfarer"
    MinLevel 1
    MaxLevel 30
}
QuestHire
{
    Type Quest
    QuestType Recruit
    ReturnNpcType Recruit
    ScoreBase 300
}
QuestHunt
{
    Type Quest
    QuestType KillMonsters
    HasWorldLevel 1
    ScoreBase 500
}
QuestStoryHunt
{
    Type Quest
    QuestType KillMonsters
    DefaultMonster MonsterWayfarer
    ScoreBase 500
    QuestSolvedBit 5
}
CovenantStern
{
    Type Covenant
    RelationForPeaceTreatyAverage 60
}
ItemLongNamed
{
    Type Item
    Name "$$ItemWhoseNameRunsLongerThanAnyWeShipEvenWithBothOfItsAffixesAroundIt$$"
}
)";

} // namespace

class WorldHostRecruitQuest : public WorldHostCovenantJoin {
protected:
    void SetUp() override
    {
        StartWorld("UsingCovenants 1\nMaxRecruits 4\nStartPosition 0.5 0.5\n",
                   kCovenantJoinRecords + kRecruitQuestRecords);
        ServerCommands::Register(host->GetClientCommands());
    }

    Actor* Wayfarer(const WorldPos& near)
    {
        auto* wayfarer = new Actor();
        wayfarer->SetUpFromMonsterType(gameData.FindMonsterType("MonsterWayfarer"), 3, false);
        wayfarer->SetPosition(near.Offset(Vector2{30.0f, 0.0f}));
        EXPECT_NE(game->AddEntity(wayfarer), -1);
        return wayfarer;
    }

    // A recruit quest about the wayfarer, in the world's list.
    int32_t HireQuest(Actor& wayfarer)
    {
        auto quest = std::make_unique<Quest>(&game->GetQuests());
        quest->Setup(database.FindEntryByName("QuestHire"), 2, 91, 0, TimeStamp{});
        quest->target.Set(&wayfarer);
        return game->GetQuests().AddQuest(std::move(quest));
    }
};

// Mended: a recruit taken on through "recruit" left the quest that offered it open, its holder
// waiting for a recruit already in a covenant. The quest is now solved by the taker's covenant:
// every client hears so, the holder's copy fails, and the quest goes once no one holds it.
TEST_F(WorldHostRecruitQuest, ARecruitTakenByAnotherCovenantEndsTheQuestThatOfferedIt)
{
    TestClient holderClient(6140);
    TestClient takerClient(6141);
    Player* holder = JoinWithCovenant(holderClient, "Ember Hall", "Ada");
    Player* taker = JoinWithCovenant(takerClient, "Ash Hall", "Bea");
    ASSERT_NE(CovenantOf(holder), nullptr);
    ASSERT_NE(CovenantOf(taker), nullptr);
    struct Case {
        const char* name;
        bool quest;
        bool held;
    };
    const Case cases[] = {
        {"a quest its holder waits on", true, true},
        {"a quest no one holds", true, false},
        {"a wayfarer no quest offers", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Actor* wayfarer = Wayfarer(taker->position);
        int32_t id = c.quest ? HireQuest(*wayfarer) : -1;
        if (c.held) {
            ASSERT_NE(holder->AcceptQuest(id), nullptr);
        }
        holderClient.ReceiveAll();
        takerClient.ReceiveAll();

        SendUpdate(takerClient, UpdateAt(taker->position, {StringFormat("recruit %d 0", wayfarer->entityNumber)}));
        Frame(0);
        ASSERT_EQ(wayfarer->covenantIndex, taker->covenantIndex) << "the wayfarer joined";
        std::string news = "msg 3 \"" +
                           MakeLocToken("QuestSolvedRecruitOtherCovenant", "%s %s",
                                        game->GetQuests().GetCovenantText(taker->covenantIndex).c_str(),
                                        wayfarer->GetName().c_str()) +
                           "\"";
        EXPECT_EQ(HeardLine(holderClient.ReceiveAll(), news), c.quest) << "the holder's client";
        EXPECT_EQ(HeardLine(takerClient.ReceiveAll(), news), c.quest) << "the taker's client";
        if (!c.quest)
            continue;
        EXPECT_EQ(game->GetQuests().GetQuest(id) != nullptr, c.held) << "the quest stays while held";
        EXPECT_EQ(holder->HasQuest(id), c.held);
        if (c.held) {
            const EntityQuest* copy = nullptr;
            for (int32_t slot = 0; slot < Player::kQuestSlotCount; ++slot) {
                if (const EntityQuest* held = holder->GetQuestSlot(slot); held && !held->IsEmpty() && held->questId == id)
                    copy = held;
            }
            ASSERT_NE(copy, nullptr);
            EXPECT_TRUE(copy->failed) << "the holder's copy ends";
        }
    }
}

// ---- Two clients with covenants sharing a world: quests both hold, floods of requests ----------

namespace {

int32_t CountHolding(const std::vector<std::string>& lines, const std::string& text)
{
    return static_cast<int32_t>(
        std::count_if(lines.begin(), lines.end(), [&text](const std::string& line) { return line.find(text) != std::string::npos; }));
}

} // namespace

class WorldHostTwoClients : public WorldHostRecruitQuest {
protected:
    void SetUp() override
    {
        WorldHostRecruitQuest::SetUp();
        one = JoinWithCovenant(first, "Ember Hall", "Ada");
        two = JoinWithCovenant(second, "Ash Hall", "Bea");
        ASSERT_NE(CovenantOf(one), nullptr);
        ASSERT_NE(CovenantOf(two), nullptr);
        first.ReceiveAll();
        second.ReceiveAll();
    }

    // A quest of the record in the world's list, at the level and with its target level there,
    // four kills to go.
    int32_t MakeQuest(const char* record, int32_t level)
    {
        auto quest = std::make_unique<Quest>(&game->GetQuests());
        quest->Setup(database.FindEntryByName(record), level, 57, 0, TimeStamp{});
        quest->targetLevel = level;
        quest->count = 4;
        return game->GetQuests().AddQuest(std::move(quest));
    }

    TestClient first{6150};
    TestClient second{6151};
    Player* one = nullptr;
    Player* two = nullptr;
};

// Mended: the first turn-in deleted the quest and with it the other holder's copy, unpaid; and
// the solved news took the quest's level for the viewer's level index, so every client read
// "[Here]" when the two matched. Both clients stand on the quest's level.
TEST_F(WorldHostTwoClients, EveryHolderOfASharedQuestIsPaidOnceAndItsSolvedNewsSaysHereToNoOne)
{
    struct Case {
        const char* name;
        bool complete;
        bool bothHandIn;
    };
    const Case cases[] = {
        {"both hand in the quest they completed", true, true},
        {"one hands it in for both", true, false},
        {"a step handed in before its goals are done", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorldPos onLevel = At(200.0f, 200.0f, 1);
        for (Player* player : {one, two})
            player->SetPosition(onLevel);
        int32_t id = MakeQuest("QuestHunt", 1);
        Quest* quest = game->GetQuests().GetQuest(id);
        ASSERT_NE(quest, nullptr);
        if (c.complete)
            quest->SetComplete();
        ASSERT_NE(one->AcceptQuest(id), nullptr);
        ASSERT_NE(two->AcceptQuest(id), nullptr);
        int32_t scores[] = {one->stats.Get(CharacterStat::Score), two->stats.Get(CharacterStat::Score)};
        int32_t done[] = {one->statistics.Get(PlayerStatistic::QuestsCompleted),
                          two->statistics.Get(PlayerStatistic::QuestsCompleted)};
        Frame(0);
        first.ReceiveAll();
        second.ReceiveAll();

        std::string handIn = "completeQuest " + std::to_string(id);
        SendUpdate(first, UpdateAt(onLevel, {handIn}));
        if (c.bothHandIn)
            SendUpdate(second, UpdateAt(onLevel, {handIn}));
        Frame(0);
        Player* players[] = {one, two};
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(players[i]->stats.Get(CharacterStat::Score), scores[i] + 500) << "player " << i << " paid once";
            EXPECT_EQ(players[i]->statistics.Get(PlayerStatistic::QuestsCompleted), done[i] + 1) << "player " << i;
            EXPECT_FALSE(players[i]->HasQuest(id)) << "player " << i;
        }
        EXPECT_EQ(game->GetQuests().GetQuest(id), nullptr) << "solved and deleted";
        for (TestClient* client : {&first, &second}) {
            std::vector<std::string> lines = UpdateLines(*client);
            EXPECT_EQ(CountHolding(lines, "QuestSolved"), 1) << "solved once";
            EXPECT_EQ(CountHolding(lines, "QuestTitlePlayerInQuestLevel"), 0);
        }
    }
}

// Mended: a holder taking on its own quest's recruit heard it had sworn to its own house, and
// its quest failed. Its recruiting solves the quest (handed in, paid, when its copy is complete);
// the other client hears the same news.
TEST_F(WorldHostTwoClients, ARecruitTakenOnByItsQuestsHolderSolvesThatQuest)
{
    for (bool complete : {true, false}) {
        SCOPED_TRACE(complete ? "its copy complete" : "its goals still open");
        Actor* wayfarer = Wayfarer(one->position);
        int32_t id = HireQuest(*wayfarer);
        EntityQuest* copy = one->AcceptQuest(id);
        ASSERT_NE(copy, nullptr);
        ASSERT_NE(two->AcceptQuest(id), nullptr);
        if (!complete)
            copy->count = 3;
        ASSERT_EQ(one->IsQuestComplete(id), complete);
        int32_t score = one->stats.Get(CharacterStat::Score);
        Frame(0);
        first.ReceiveAll();
        second.ReceiveAll();

        SendUpdate(first, UpdateAt(one->position, {StringFormat("recruit %d 0", wayfarer->entityNumber)}));
        Frame(0);
        ASSERT_EQ(wayfarer->covenantIndex, one->covenantIndex) << "the wayfarer joined";
        std::string news = "msg 3 \"" +
                           MakeLocToken("QuestSolvedRecruit", "%s %s",
                                        game->GetQuests().GetCovenantText(one->covenantIndex).c_str(),
                                        wayfarer->GetName().c_str()) +
                           "\"";
        for (TestClient* client : {&first, &second}) {
            std::vector<std::string> lines = UpdateLines(*client);
            EXPECT_EQ(CountHolding(lines, news), 1);
            EXPECT_EQ(CountHolding(lines, "QuestSolvedRecruitOtherCovenant"), 0);
        }
        EXPECT_EQ(game->GetQuests().GetQuest(id), nullptr);
        EXPECT_FALSE(one->HasQuest(id));
        EXPECT_FALSE(two->HasQuest(id)) << "a recruit joins one covenant";
        EXPECT_EQ(one->stats.Get(CharacterStat::Score), score + (complete ? 300 : 0));
    }
}

// Mended: only the holder who handed a shared story quest in got its solved bit, so a later join
// started the quest again for the first player, paid for it already. Every paid holder gets the
// bit; a story quest nobody solved starts again on the join.
TEST_F(WorldHostTwoClients, EveryPaidHolderOfAStoryQuestGetsItsSolvedBitAndALaterJoinGoesOn)
{
    GameQuests& quests = game->GetQuests();
    quests.GetPacing().beginningQuests = {"QuestStoryHunt"};
    quests.initialQuestsPending = false;
    const int32_t bit = quests.GetSolvedBitBase() + 5;
    struct Case {
        const char* name;
        bool firstHandsIn;
        bool secondHandsIn;
        uint16_t laterPort;
    };
    const Case cases[] = {
        {"the second holder hands it in", false, true, 6160},
        {"the first holder hands it in", true, false, 6161},
        {"nobody hands it in", false, false, 6162},
    };
    auto countStoryQuests = [&quests] {
        return std::count_if(quests.GetList().begin(), quests.GetList().end(), [](const auto& quest) {
            return quest && quest->definition->GetEntry()->GetName() == "QuestStoryHunt";
        });
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (Player* player : {one, two})
            player->SetCharacterFlag(bit, false);
        int32_t id = MakeQuest("QuestStoryHunt", 1);
        quests.GetQuest(id)->SetComplete();
        ASSERT_NE(one->AcceptQuest(id), nullptr);
        ASSERT_NE(two->AcceptQuest(id), nullptr);
        std::string handIn = "completeQuest " + std::to_string(id);
        if (c.firstHandsIn)
            SendUpdate(first, UpdateAt(one->position, {handIn}));
        if (c.secondHandsIn)
            SendUpdate(second, UpdateAt(two->position, {handIn}));
        Frame(0);
        bool solved = c.firstHandsIn || c.secondHandsIn;
        EXPECT_EQ(one->GetCharacterFlag(bit), solved) << "the first player";
        EXPECT_EQ(two->GetCharacterFlag(bit), solved) << "the second player";
        if (!solved)
            quests.DeleteQuest(id);
        ASSERT_EQ(countStoryQuests(), 0);

        TestClient later(c.laterPort);
        ASSERT_NE(JoinWithCovenant(later, "Late Hall", "Cal"), nullptr);
        EXPECT_EQ(countStoryQuests(), solved ? 0 : 1) << "the story on the join";
        for (size_t i = 0; i < quests.GetList().size(); ++i)
            if (quests.GetList()[i])
                quests.DeleteQuest(static_cast<int32_t>(i));
    }
}

// Mended: any client could skip the world's one tutorial, which deletes every recruit quest, or
// restart it, which resets the requester's recruit quests. Only the first player may; another
// client hears why, and nothing changes.
TEST_F(WorldHostTwoClients, OnlyTheFirstPlayerMayTakeOrSkipTheTutorial)
{
    Actor* wayfarer = Wayfarer(one->position);
    int32_t hire = HireQuest(*wayfarer);
    ASSERT_NE(two->AcceptQuest(hire), nullptr);
    Frame(0);
    first.ReceiveAll();
    second.ReceiveAll();
    struct Case {
        const char* line;
        bool fromFirst;
        bool refused;
    };
    const Case cases[] = {
        {"SkipTutorial", false, true},
        {"RestartTutorial", false, true},
        {"SkipTutorial", true, false},
        {"RestartTutorial", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line) + (c.fromFirst ? " from the first client" : " from the second client"));
        Player* sender = c.fromFirst ? one : two;
        bool over[] = {one->GetCharacterFlag(CharacterFlag::kTutorialOver),
                       two->GetCharacterFlag(CharacterFlag::kTutorialOver)};
        SendUpdate(c.fromFirst ? first : second, UpdateAt(sender->position, {c.line}));
        Frame(0);
        std::vector<std::string> toFirst = UpdateLines(first);
        std::vector<std::string> toSecond = UpdateLines(second);
        EXPECT_EQ(CountHolding(toSecond, "$$TutorialFirstPlayerOnly$$"), c.refused ? 1 : 0);
        EXPECT_EQ(CountHolding(toFirst, "$$TutorialFirstPlayerOnly$$"), 0);
        if (c.refused) {
            EXPECT_EQ(CountHolding(toSecond, "$$TutorialSkipped$$"), 0);
            EXPECT_EQ(two->GetCharacterFlag(CharacterFlag::kTutorialOver), over[1]);
            EXPECT_EQ(one->GetCharacterFlag(CharacterFlag::kTutorialOver), over[0]);
            EXPECT_NE(game->GetQuests().GetQuest(hire), nullptr) << "the recruit quest stays";
            EXPECT_TRUE(two->HasQuest(hire)) << "its holder keeps it";
        } else {
            EXPECT_EQ(one->GetCharacterFlag(CharacterFlag::kTutorialOver), std::string(c.line) == "SkipTutorial");
        }
    }
    EXPECT_EQ(game->GetQuests().GetQuest(hire), nullptr) << "the first player's skip took the recruit quest";
}

// Mended: one client's refused offers of peace, each refusal news for every client, filled the
// other client's update and pushed its kill, damage and own news out. What one client's
// requests add to everyone's lines has a budget a frame; past it their lines go to it alone.
TEST_F(WorldHostTwoClients, AFloodOfRefusedOffersLeavesTheOtherClientsKillDamageAndNewsWhole)
{
    // A rival that wants a relation of 60 for peace, at 10 toward the first client's covenant.
    auto made = std::make_unique<ActorCovenant>();
    ActorCovenant* rival = made.get();
    game->AddCovenant(std::move(made));
    for (Covenant* covenant : {static_cast<Covenant*>(CovenantOf(one)), static_cast<Covenant*>(CovenantOf(two)),
                               static_cast<Covenant*>(rival)})
        covenant->EnsureRelationSlots(3);
    rival->SetDefinitionByName("CovenantStern");
    rival->SetRelation(one->covenantIndex, 10.0f);
    auto* monster = Spawn<Sentient>(two->position.x + 40.0f, two->position.y, two->position.level);
    std::string offer = "offer 0 " + std::to_string(rival->index) + " 2 2 0";
    std::vector<std::string> flood(64, offer);
    for (int i = 0; i < 16; ++i)
        SendUpdate(first, UpdateAt(one->position, flood));
    game->QueueClientCommand(StringFormat("kill %d", monster->entityNumber));
    game->QueueClientCommand(StringFormat("dmg %d 12", monster->entityNumber));
    game->QueueClientCommandFor(two->entityNumber, "msg 3 \"its own news\"");
    Frame(0);

    std::vector<std::string> theirs = UpdateLines(second);
    EXPECT_EQ(CountHolding(theirs, StringFormat("kill %d", monster->entityNumber)), 1);
    EXPECT_EQ(CountHolding(theirs, StringFormat("dmg %d 12", monster->entityNumber)), 1);
    EXPECT_EQ(CountHolding(theirs, "its own news"), 1);
    int32_t refusals = CountHolding(theirs, "XRejectsPeaceTreatyFromY");
    size_t refusalBytes = 0;
    for (const std::string& line : theirs)
        refusalBytes += line.find("XRejectsPeaceTreatyFromY") != std::string::npos ? line.size() + 1 : 0;
    EXPECT_GT(refusals, 0) << "the news reaches the others while the budget lasts";
    EXPECT_LE(refusalBytes, WorldHost::kMaxRequestLineBytes);
    std::vector<std::string> mine = UpdateLines(first);
    EXPECT_GT(CountHolding(mine, "XRejectsPeaceTreatyFromY"), refusals) << "the rest reach the flooding client";
    EXPECT_EQ(CountLinesHolding(debug, "of the requests of the client at 127.0.0.1:6150 to it alone"), 1);
    EXPECT_EQ(CountLinesHolding(debug, "of the requests of the client at 127.0.0.1:6151"), 0);

    // The next frame's budget starts again: one offer's refusal reaches the other client.
    SendUpdate(first, UpdateAt(one->position, {offer}));
    Frame(0);
    EXPECT_EQ(CountHolding(UpdateLines(second), "XRejectsPeaceTreatyFromY"), 1);
}

// ---- Floods of offers and of uses from one client ---------------------------------------------------

namespace {

// The entity numbers of the update's records, read up to the end of the list.
std::vector<int32_t> WorldHostFloodEntities(MessageBuffer update, const Database& database)
{
    std::vector<int32_t> numbers;
    update.SetReadPos(4);
    NetGameUpdateHead head;
    if (!NetMessages::ReadGameUpdateHead(update, head))
        return {-2};
    NetEntityHeader header;
    NetEntityState state;
    while (true) {
        size_t at = update.GetReadPos();
        if (update.ReadInt() == NetMessages::kListEnd)
            return numbers;
        update.SetReadPos(at);
        if (!NetMessages::ReadEntityHeader(update, header) ||
            !NetEntityStates::ReadState(update, NetEntityStates::KindOf(database.GetEntryByIndex(header.definition)),
                                        state))
            return {-2};
        numbers.push_back(header.number);
    }
}

} // namespace

class WorldHostFloods : public WorldHostTwoClients {
protected:
    // Sounds made from their names alone: the host names them to the clients as the game's.
    WorldHostResources resources{*host, (folder.Path() / "User").string(), {"ogg"}};
};

// Mended: an offer to another player's covenant queued its lines for that player outside the
// budget of what one client's requests add, and a player's own lines fill its update first, so a
// flood of offers pushed out the other's kills and damage; every use of a locked door or chest
// queued a sound for everyone near without bound, until an update passed what a datagram holds.
// Now both count against the requesting client's budget (by line or by a door taken in hand; an
// offer never heard does not wait), and an update for a socket client never passes a datagram:
// past its room the farthest entities and the newest sounds stay out, the lines never. The
// in-process queue still takes the whole update. Mended too: an offer cut by the budget between
// its terms and its items' names reached the other player half heard; and a cut crowd took the
// player's far companions and its target out first, which its client then deleted.
TEST_F(WorldHostFloods, AFloodFromOneClientLeavesTheOthersKillsAndDamageInAnUpdateThatFitsADatagram)
{
    WorldPos here = At(300.0f, 300.0f, 1);
    one->SetPosition(here);
    two->SetPosition(here.Offset(Vector2{30.0f, 0.0f}));
    one->stats.Set(CharacterStat::Money, 100000);
    auto* door = Spawn<Door>(here.x, here.y + 40.0f, 1);
    door->requiredKey = "Crypt";
    auto* chest = Spawn<Chest>(here.x + 40.0f, here.y + 40.0f, 1);
    chest->requiredKey = "Crypt";
    auto* monster = Spawn<Sentient>(here.x + 60.0f, here.y, 1);
    std::string offer = "offer 0 " + std::to_string(two->covenantIndex) + " 0 6 1";
    // Made once the budget is spent, longer than any room a flood leaves: never heard, so it must
    // not replace the offer that was, and its maker is told.
    std::string unheardOffer = "offer 0 " + std::to_string(two->covenantIndex);
    for (int32_t i = 0; i < TradeOfferEntry::kMaxEntries; ++i)
        unheardOffer += " 0 6 3";
    std::string notHeard = StringFormat("dipRes %d %d", kAnswerOfferNotHeard, two->covenantIndex);
    // Its terms and the line naming its item are heard whole or not at all: a flood of them ends
    // between the two lines.
    const int32_t kOfferedPlace = InventoryGroupIndex::Bag1;
    std::string itemOffer = "offer 0 " + std::to_string(two->covenantIndex) + " 0 7 " + std::to_string(kOfferedPlace);
    // As many items as the trade window takes, each of a longer name than any we ship: past the
    // budget, and heard whole all the same as the first offer of its client's frame.
    std::string fullOffer = "offer 0 " + std::to_string(two->covenantIndex);
    for (int32_t slot = 0; slot < TradeOfferEntry::kMaxEntries; ++slot)
        fullOffer += " 0 7 " + std::to_string(TradeOfferEntry::PackItemPlace(kOfferedPlace, slot));
    auto fillFirstBag = [&](Player& player) {
        ASSERT_TRUE(player.inventory->ResizeBag(kOfferedPlace, TradeOfferEntry::kMaxEntries));
        for (int32_t slot = 0; slot < TradeOfferEntry::kMaxEntries; ++slot) {
            auto item = std::make_unique<Item>();
            item->SetEntryByName("ItemLongNamed");
            std::unique_ptr<ItemBase> stored(item.release());
            ASSERT_TRUE(player.inventory->PlaceItem(stored, kOfferedPlace, slot, 0));
        }
    };
    std::string useDoor = StringFormat("useEntity %d", door->entityNumber);
    std::string useChest = StringFormat("useEntity %d", chest->entityNumber);
    const char* kDropWarning = "made by the requests of the client at 127.0.0.1:6150";
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        int32_t stepSounds;
        int32_t crowd;
        bool byHand = false;
        bool once = false;
    };
    const Case cases[] = {
        {"offers", {offer}, 0, 0},
        {"locked doors", {useDoor}, 0, 0},
        {"locked chests", {useChest}, 0, 0},
        {"all at once", {offer, useDoor, useChest}, 0, 0},
        {"a locked door by hand and by line", {useDoor}, 0, 0, true},
        {"the steps' own sounds", {}, 4000, 0},
        {"a crowd", {}, 0, 600},
        {"an item offer landing on the budget's edge", {itemOffer}, 0, 0},
        {"one offer of every entry the window takes, long-named, unflooded", {fullOffer}, 0, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int warned = CountLinesHolding(debug, kDropWarning);
        std::vector<Entity*> crowd;
        for (int32_t i = 0; i < c.crowd; ++i)
            crowd.push_back(Spawn<Sentient>(here.x - 250.0f + static_cast<float>(i % 25) * 20.0f,
                                            here.y - 250.0f + static_cast<float>(i / 25) * 20.0f, 1));
        // Past the box around the player, farther than all the crowd: a companion and the target.
        std::vector<Entity*> tied;
        if (c.crowd > 0) {
            auto* companion = Spawn<Sentient>(two->position.x + 700.0f, two->position.y, 1);
            companion->SetLeader(two);
            auto* target = Spawn<Sentient>(two->position.x - 700.0f, two->position.y, 1);
            two->SetInteractionTarget(target);
            tied = {companion, target};
        }
        bool itemOffers = std::find(c.lines.begin(), c.lines.end(), itemOffer) != c.lines.end();
        if (itemOffers) {
            one->inventory->ResizeBag(kOfferedPlace, 1);
            auto item = std::make_unique<Item>();
            item->SetEntryByName("Bag1");
            std::unique_ptr<ItemBase> stored(item.release());
            ASSERT_TRUE(one->inventory->PlaceItem(stored, kOfferedPlace, 0, 0));
        }
        bool fullOffers = std::find(c.lines.begin(), c.lines.end(), fullOffer) != c.lines.end();
        if (fullOffers)
            fillFirstBag(*one);
        std::vector<std::string> flood;
        size_t floodLines = c.once ? c.lines.size() : static_cast<size_t>(NetMessages::kMaxClientLines);
        for (size_t i = 0; !c.lines.empty() && flood.size() < floodLines; ++i)
            flood.push_back(c.lines[i % c.lines.size()]);
        for (int i = 0; !flood.empty() && i < (c.once ? 1 : 48); ++i) {
            NetClientUpdate update = UpdateAt(one->position, flood);
            // Every other datagram takes the door in hand, as a click on it does, and lets it go.
            if (c.byHand && i % 2 == 0) {
                update.interactionMode = 20;
                update.target = door->entityNumber;
            }
            SendUpdate(first, update);
        }
        bool offers = itemOffers || fullOffers || std::find(c.lines.begin(), c.lines.end(), offer) != c.lines.end();
        bool uses = c.lines.size() > (offers ? 1u : 0u);
        if (offers)
            SendUpdate(first, UpdateAt(one->position, {unheardOffer}));
        game->QueueClientCommandFor(two->entityNumber, "msg 3 \"its own news\"");
        host->Tick(0, false);
        size_t requestSounds = game->GetSounds().size();
        for (int32_t i = 0; i < c.stepSounds; ++i)
            monster->QueueWorldEvent(Door::kLockedSound, 100.0f, 0.0f);
        game->QueueClientCommand(StringFormat("kill %d", monster->entityNumber));
        game->QueueClientCommand(StringFormat("dmg %d 12", monster->entityNumber));
        // The same frame's update as the host writes it for a client over a socket.
        MessageBuffer overSocket;
        PosixNetworkSystem sockets;
        EXPECT_TRUE(sockets.SetLocalMode(false));
        gNetworkSystem = &sockets;
        int cutsTold = CountLinesHolding(debug, "entities out of the update of player");
        EXPECT_TRUE(host->WriteGameUpdate(overSocket, *FindRecord(second)));
        // A cut lasting into the next update is not told again.
        MessageBuffer again;
        EXPECT_TRUE(host->WriteGameUpdate(again, *FindRecord(second)));
        EXPECT_EQ(CountLinesHolding(debug, "entities out of the update of player") - cutsTold, c.crowd > 0 ? 1 : 0);
        gNetworkSystem = &network;
        host->ServerFrame();
        host->ServerFrameEnd();

        std::vector<MessageBuffer> toSecond = second.ReceiveAll();
        std::vector<MessageBuffer> toFirst = first.ReceiveAll();
        ASSERT_EQ(toSecond.size(), 1u);
        ASSERT_EQ(toFirst.size(), 1u);
        if (!c.lines.empty()) {
            // The budget alone keeps a flood's updates within a datagram, whatever the transport.
            EXPECT_LE(toSecond[0].Size(), WorldHost::kMaxUpdateBytes);
            EXPECT_LE(toFirst[0].Size(), WorldHost::kMaxUpdateBytes);
        }
        EXPECT_LE(overSocket.Size(), WorldHost::kMaxUpdateBytes);
        std::string lastHeard;
        for (MessageBuffer* update : {&toSecond[0], &overSocket}) {
            update->SetReadPos(0);
            ASSERT_EQ(update->ReadInt(), NetMessageType::kGameUpdate);
            NetGameUpdateHead head;
            ASSERT_TRUE(NetMessages::ReadGameUpdateHead(*update, head));
            EXPECT_EQ(CountHolding(head.lines, StringFormat("kill %d", monster->entityNumber)), 1);
            EXPECT_EQ(CountHolding(head.lines, StringFormat("dmg %d 12", monster->entityNumber)), 1);
            EXPECT_EQ(CountHolding(head.lines, "its own news"), 1);
            size_t offerBytes = 0;
            size_t namedBytes = 0;
            int32_t terms = 0;
            int32_t named = 0;
            std::string lastNamed;
            for (const std::string& line : head.lines) {
                offerBytes += line.rfind("offerToPlayer", 0) == 0 ? line.size() + 1 : 0;
                terms += line.rfind("offerToPlayer", 0) == 0 ? 1 : 0;
                lastHeard = line.rfind("offerToPlayer", 0) == 0 ? line : lastHeard;
                namedBytes += line.rfind("offerItem", 0) == 0 ? line.size() + 1 : 0;
                named += line.rfind("offerItem", 0) == 0 ? 1 : 0;
                lastNamed = line.rfind("offerItem", 0) == 0 ? line : lastNamed;
            }
            EXPECT_EQ(offerBytes > 0, offers) << "offers reach the other player while the budget lasts";
            EXPECT_EQ(offerBytes + namedBytes > WorldHost::kMaxRequestLineBytes, fullOffers);
            EXPECT_EQ(named, itemOffers ? terms : fullOffers ? TradeOfferEntry::kMaxEntries * terms : 0)
                << "every offer heard names its items, and no other";
            if (itemOffers && !lastNamed.empty()) {
                // On the edge: what the budget had left after the offers heard held the next one's
                // terms, but not the name of its item as well.
                size_t left = WorldHost::kMaxRequestLineBytes - offerBytes - namedBytes;
                EXPECT_GE(left, lastHeard.size() + 1);
                EXPECT_LT(left, lastHeard.size() + 1 + lastNamed.size() + 1);
            }
            std::vector<int32_t> seen = WorldHostFloodEntities(*update, database);
            EXPECT_NE(std::find(seen.begin(), seen.end(), two->entityNumber), seen.end()) << "its own player always";
            EXPECT_EQ(seen.size() < static_cast<size_t>(c.crowd), update == &overSocket && c.crowd > 0)
                << "a socket's update cuts a crowd, the in-process queue takes it whole";
            for (const Entity* entity : tied)
                EXPECT_NE(std::find(seen.begin(), seen.end(), entity->entityNumber), seen.end())
                    << "what is tied to the player is kept with it, however far";
            // The crowd kept is the nearest: none left out is nearer than one kept.
            float farthestKept = 0.0f;
            float nearestLeft = std::numeric_limits<float>::max();
            for (const Entity* entity : crowd) {
                Vector2 delta = entity->position.DeltaTo(two->position);
                float distance = delta.x * delta.x + delta.y * delta.y;
                if (std::find(seen.begin(), seen.end(), entity->entityNumber) != seen.end())
                    farthestKept = std::max(farthestKept, distance);
                else
                    nearestLeft = std::min(nearestLeft, distance);
            }
            EXPECT_LE(farthestKept, nearestLeft);
        }
        EXPECT_EQ(requestSounds > 0, uses) << "uses are heard while the budget lasts";
        EXPECT_LE(requestSounds * NetMessages::kSoundRecordBytes, WorldHost::kMaxRequestLineBytes);
        EXPECT_EQ(CountLinesHolding(debug, kDropWarning) - warned, c.lines.empty() ? 0 : 1);
        toFirst[0].SetReadPos(0);
        ASSERT_EQ(toFirst[0].ReadInt(), NetMessageType::kGameUpdate);
        NetGameUpdateHead own;
        ASSERT_TRUE(NetMessages::ReadGameUpdateHead(toFirst[0], own));
        int32_t told = CountHolding(own.lines, notHeard);
        EXPECT_EQ(told > 0, offers) << "the maker of an offer never heard is told";
        if (fullOffers) {
            EXPECT_EQ(told, 1) << "of the offer after it alone";
        }
        if (offers) {
            // The other player takes the last offer it heard: that one waits, the unheard one not.
            int32_t money = one->stats.Get(CharacterStat::Money);
            ASSERT_EQ(lastHeard.rfind("offerToPlayer ", 0), 0u);
            SendUpdate(second, UpdateAt(two->position, {"acceptOffer" + lastHeard.substr(sizeof("offerToPlayer") - 1)}));
            Frame(0);
            // The gold offers give one copper; the item offers give the item alone.
            EXPECT_EQ(one->stats.Get(CharacterStat::Money), money - (itemOffers || fullOffers ? 0 : 1)) << lastHeard;
            for (int32_t slot = 0; slot < (fullOffers ? TradeOfferEntry::kMaxEntries : itemOffers ? 1 : 0); ++slot)
                EXPECT_EQ(one->inventory->GetItem(kOfferedPlace, slot), nullptr) << lastHeard;
            first.ReceiveAll();
            second.ReceiveAll();
        }
        two->SetInteractionTarget(nullptr);
        crowd.insert(crowd.end(), tied.begin(), tied.end());
        for (Entity* entity : crowd) {
            game->RemoveEntity(entity);
            delete entity;
        }
    }

    // Two clients' first offers of a frame, both past their budgets, to one player: it hears the
    // first whole, and the second's maker is told, so the requests add a bounded share to an update.
    TestClient third{6152};
    Player* three = JoinWithCovenant(third, "Cinder Hall", "Cal");
    ASSERT_NE(three, nullptr);
    three->SetPosition(here);
    fillFirstBag(*one);
    fillFirstBag(*three);
    for (TestClient* client : {&first, &second, &third})
        client->ReceiveAll();
    SendUpdate(first, UpdateAt(one->position, {fullOffer}));
    SendUpdate(third, UpdateAt(three->position, {fullOffer}));
    Frame(0);
    std::vector<std::string> heard = UpdateLines(second);
    EXPECT_EQ(CountHolding(heard, "offerToPlayer"), 1);
    EXPECT_EQ(CountHolding(heard, "offerItem " + std::to_string(one->covenantIndex)), TradeOfferEntry::kMaxEntries);
    EXPECT_EQ(CountHolding(UpdateLines(first), notHeard), 0);
    EXPECT_EQ(CountHolding(UpdateLines(third), notHeard), 1);

    // A deal of One's and Two's in which One agrees to make peace with Three: One's offer of peace
    // to Three comes after Two's flood has spent the room of Two's requests, so Three does not
    // hear it. Two, whose flood it was, is told of its own offers not heard; One, whose requests
    // these were not, is told nothing, and nor is Three.
    std::string ones = std::to_string(one->covenantIndex);
    std::string joint = std::to_string(TradeOfferAction::ProposePeace | (three->covenantIndex << 16));
    SendUpdate(first, UpdateAt(one->position, {"offer 2 " + std::to_string(two->covenantIndex) + " 0 11 " + joint}));
    Frame(0);
    for (TestClient* client : {&first, &second, &third})
        client->ReceiveAll();
    std::vector<std::string> floodThenAccept(NetMessages::kMaxClientLines - 1, "offer 0 " + ones + " 0 6 1");
    floodThenAccept.push_back("acceptOffer 2 " + ones + " 0 11 " + joint);
    SendUpdate(second, UpdateAt(two->position, floodThenAccept));
    Frame(0);
    std::vector<std::string> toOne = UpdateLines(first);
    EXPECT_EQ(CountHolding(toOne, "offerToPlayer 0 " + std::to_string(three->covenantIndex)), 0);
    EXPECT_EQ(CountHolding(toOne, StringFormat("dipRes %d", kAnswerOfferNotHeard)), 0);
    EXPECT_GT(CountHolding(UpdateLines(second), StringFormat("dipRes %d %s", kAnswerOfferNotHeard, ones.c_str())), 0);
    std::vector<std::string> toThree = UpdateLines(third);
    EXPECT_EQ(CountHolding(toThree, "offerToPlayer 0 " + ones), 0);
    EXPECT_EQ(CountHolding(toThree, "dipRes"), 0);
}
