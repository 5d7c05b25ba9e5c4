// ServerCommandsTest -- the server's command table driven through a real command system: its order, hostile lines changing nothing, the trade window's offers, the end of a world and the player's requests.
#include "server/CommandWorld.h"

#include "core/LocSystem.h"
#include "entities/Gate.h"
#include "entities/Skill.h"
#include "entities/SkillList.h"
#include "rules/GameData.h"
#include "rules/covenants/OfferAnswers.h"
#include "server/quests/Quest.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// A townsperson of the recruit kind, as the town's recruit record makes one.
class TownRecruit : public Actor {
public:
    // The recruit-kind NpcType is its only difference from a plain Actor, and it is what the
    // recruit lines test for.
    int32_t GetNpcType() const override { return NpcType::Recruit; }
};

// A world quest that records only being abandoned.
class AbandonedWorldQuest : public Quest {
public:
    // Built with nullptr and records each Abandon call, so a test can see which of the game's
    // world quests was abandoned.
    AbandonedWorldQuest() : Quest(nullptr) {}
    void Abandon() override { calls.emplace_back("abandon"); }
    std::vector<std::string> calls;
};

// Adds nothing to CommandWorld; the helpers below are free functions.
class ServerCommandsTest : public CommandWorld {};

// Records the end of a use, for the skill request that lets an interaction go first.
class UseSpy : public Entity {
public:
    // Keeps the last user whose use ended; nullptr means no use has ended.
    void OnUseEnded(Entity* user) override { endedBy = user; }
    Entity* endedBy = nullptr;
};

// Each word gets a leading space, so appending to a command name gives "name w w ..."; a count of
// 0 gives an empty string and the bare name.
std::string RepeatWords(const std::string& word, size_t count)
{
    std::string words;
    for (size_t i = 0; i < count; ++i)
        words += " " + word;
    return words;
}

// Reads Assets under EMBERLODE_GAME_DIR, or under the working directory when it is unset; a file
// that cannot be opened reads as an empty string.
std::string ReadShippedFile(const std::string& name)
{
    const char* gameDir = std::getenv("EMBERLODE_GAME_DIR");
    std::ifstream file(std::string(gameDir ? gameDir : ".") + "/Assets/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Counts whole-line matches only, so a line with any extra text is not counted.
int32_t CountLines(const std::vector<std::string>& lines, const std::string& wanted)
{
    int32_t count = 0;
    for (const std::string& line : lines)
        count += line == wanted ? 1 : 0;
    return count;
}

} // namespace

// ---- The table --------------------------------------------------------------------------------------

TEST_F(ServerCommandsTest, TableHoldsTheFiftyFourCommandsInRegistrationOrder)
{
    // The order matters beyond this test: later checks reach entries by index, 15 being useSkill
    // and 46 Raid.
    const char* expected[] = {
        "offer", "acceptOffer", "rejectOffer", "cancelTreaty", "cancelTradeRoute", "declareWar", "suggestTrade",
        "alliedVictoryAccept", "alliedVictoryReject", "confirmWin", "switchItemSet", "IdentifyAll", "SkipTutorial",
        "RestartTutorial", "WarpConfirm", "useSkill", "IncAtrb", "increaseSkill", "decreaseSkill", "moveItem",
        "useItem", "dropItem", "sellItem", "buyItem", "forceUse", "forceFood", "forcePotion", "recruit", "rescue",
        "delivery", "escort", "invite", "removeNpc", "kickout", "resurrect", "useEntity", "pickupEntity",
        "acceptQuest", "declineQuest", "skipQuest", "solveQuest", "completeQuest", "gate", "gateToCovenant",
        "gateTown", "entityInfo", "Raid", "stopRaid", "resetNpcIntro", "getNpcChat", "stopSharedAdventure",
        "startRumor", "shiftPowerupsDown", "shiftPowerupsUp"};
    const auto& table = ServerCommands::GetTable();
    // The count is checked first, so indexing expected inside the loop cannot run past its end.
    ASSERT_EQ(std::size(expected), table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_STREQ(table[i].name, expected[i]) << i;
        EXPECT_TRUE(commands.IsCommand(expected[i])) << expected[i];
    }
}

TEST_F(ServerCommandsTest, OnlyTheOfferLinesSkipTheArgumentCheck)
{
    for (const auto& definition : ServerCommands::GetTable()) {
        // "ffer" catches offer, acceptOffer and rejectOffer and no other name in the table;
        // exactly these must carry the no-check flag and an empty argument string.
        bool offerLine = std::string(definition.name).find("ffer") != std::string::npos;
        EXPECT_EQ((definition.flags & kCommandNoArgumentCheck) != 0, offerLine) << definition.name;
        if (offerLine) {
            EXPECT_STREQ(definition.argTypes, "") << definition.name;
        }
    }
    // Raid's eleven letters match the Raid lines below, which accept one number or eleven and
    // refuse twelve; useSkill's six words are those the useSkill tests send.
    EXPECT_STREQ(ServerCommands::GetTable()[46].argTypes, "iIIIIIIIIII");
    EXPECT_STREQ(ServerCommands::GetTable()[15].argTypes, "ddddff");
}

TEST_F(ServerCommandsTest, ConsoleCommandsAreNotServerCommands)
{
    // Run is false for a line whose name is not in the table, as for these console lines.
    EXPECT_FALSE(Run("quit"));
    EXPECT_FALSE(Run("setUserVar zoom 2"));
    EXPECT_FALSE(Run("newWorld 0 0 0 x"));
}

// ---- Hostile lines ------------------------------------------------------------------------------------

// Every command, with arguments missing, one too many, and every argument replaced by text
// that is no number, -1, 1500, the 32-bit extremes, "nan" and "inf": nothing runs that changes
// anything. The player's covenant is index 0 and the player entity 0, so words read as 0 name
// only the player's own.
TEST_F(ServerCommandsTest, HostileArgumentsChangeNothing)
{
    // A second covenant, index 1, so that words reading as 1 name a real covenant too.
    AddCovenant();
    const std::string before = Snapshot();
    const char* hostile[] = {"abc", "-1", "1500", "2147483647", "-2147483648", "nan", "inf", "-1e39", ""};
    for (const auto& definition : ServerCommands::GetTable()) {
        // count is the number of argument letters; each command gets a line with one word too
        // many, one a word short when it takes any, and per hostile word a line of count words (at
        // least one) and a line of five.
        size_t count = std::string(definition.argTypes).size();
        std::vector<std::string> lines;
        lines.push_back(std::string(definition.name) + RepeatWords("1", count + 1));
        if (count > 0)
            lines.push_back(std::string(definition.name) + RepeatWords("1", count - 1));
        for (const char* word : hostile) {
            // Quoting keeps the empty string as a word of its own.
            std::string quoted = std::string("\"") + word + "\"";
            lines.push_back(std::string(definition.name) + RepeatWords(quoted, std::max<size_t>(count, 1)));
            lines.push_back(std::string(definition.name) + RepeatWords(quoted, 5));
        }
        for (const std::string& line : lines) {
            if (std::string(definition.name) == "entityInfo")
                continue;  // prints to the log, whatever the number
            Run(line);
            // ASSERT stops at the first line that changes the snapshot and reports that line.
            ASSERT_EQ(Snapshot(), before) << line;
        }
    }
}

TEST_F(ServerCommandsTest, ChecklessLinesRefuseWrongCounts)
{
    // WarpConfirm is refused with two or four words, useSkill with nan or inf among its last two,
    // confirmWin with any word at all.
    EXPECT_FALSE(Run("WarpConfirm 0 1"));
    EXPECT_FALSE(Run("WarpConfirm 0 1 2 3"));
    EXPECT_FALSE(Run("useSkill 0 0 -1 0 nan 1"));
    EXPECT_FALSE(Run("useSkill 0 0 -1 0 1 inf"));
    EXPECT_FALSE(Run("confirmWin 1"));
    EXPECT_FALSE(Run("Raid 1 2 3 4 5 6 7 8 9 10 11 12"));
    EXPECT_TRUE(Run("Raid 1 2 3 4 5 6 7 8 9 10 11"));
    EXPECT_TRUE(Run("Raid 1"));
    EXPECT_FALSE(Run("Raid x"));
}

TEST_F(ServerCommandsTest, NoPlayerRunsOnlyTheCommandsThatNeedNone)
{
    // The other covenant has an offer waiting for the player's covenant and both victory waits are
    // set, so each line finds something it could act on.
    DealCovenant* other = AddCovenant();
    other->pendingFor = mine->index;
    game->SetVictoryPending(true, true);
    std::string before = Snapshot();
    for (const char* line : {"offer 0 1", "declareWar 1", "stopRaid", "startRumor 1 0", "getNpcChat",
                             "alliedVictoryReject", "resurrect"}) {
        // Run with no player, these seven change nothing.
        commands.Execute(line, nullptr);
        EXPECT_EQ(Snapshot(), before) << line;
    }
    // confirmWin and alliedVictoryAccept, by contrast, do act without a player.
    commands.Execute("confirmWin", nullptr);
    EXPECT_TRUE(game->IsWorldWonConfirmed());
    commands.Execute("alliedVictoryAccept", nullptr);
    EXPECT_FALSE(game->IsAlliedVictoryPending());
}

// ---- The trade window -----------------------------------------------------------------------------------

TEST_F(ServerCommandsTest, OfferWithoutEntriesIsAnEmptyGiftOfTypeTwo)
{
    DealCovenant* other = AddCovenant();
    ASSERT_EQ(other->index, 1);
    // Type 0 with no entries is turned into type 2 with itemsOnly set, and the covenant hears it
    // once.
    Run("offer 0 1");
    EXPECT_EQ(game->GetTradeOffer().type, 2);
    EXPECT_TRUE(game->GetTradeOffer().entries.empty());
    EXPECT_TRUE(game->GetTradeOffer().itemsOnly);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "offer from 0 type 2 items 1 [ ]");
}

TEST_F(ServerCommandsTest, OfferReadsEntriesInThreesAndKeepsATypeThatAsks)
{
    AddCovenant();
    // The first word is the type, the second the covenant offered to, then entries in threes; the
    // log prints each three as a/b/c.
    Run("offer 1 1 0 1 50 1 8 65537");
    EXPECT_EQ(game->GetTradeOffer().type, 1);
    EXPECT_FALSE(game->GetTradeOffer().itemsOnly);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "offer from 0 type 1 items 0 [ 0/1/50 1/8/65537 ]");
}

TEST_F(ServerCommandsTest, OfferDropsACutThreeAndSurplusWords)
{
    AddCovenant();
    // "0 1" is a cut three and is dropped; with no entries left the offer becomes type 2 with
    // items set, like the empty offer above.
    Run("offer 1 1 0 1");
    EXPECT_EQ(log.back(), "offer from 0 type 2 items 1 [ ]");
    // "0 7" after a whole three is surplus and dropped, keeping type 1 and the one entry.
    Run("offer 1 1 2 6 5 0 7");
    EXPECT_EQ(log.back(), "offer from 0 type 1 items 1 [ 2/6/5 ]");
}

TEST_F(ServerCommandsTest, BadOffersAreRefusedWhole)
{
    AddCovenant();
    // An accepted offer comes first so the snapshot holds it; each bad line must leave it
    // untouched, so no line is taken in part.
    Run("offer 1 1 0 1 50");
    const std::string before = Snapshot();
    for (const char* line : {"offer 1 1 0 1 -1", "offer 1 1 0 0 5", "offer 1 1 0 12 5", "offer 1 1 3 1 5",
                             "offer 1 1 -1 1 5", "offer 1 1 0 1 5 0 -7 5", "offer 1 0", "offer 1 2", "offer 1 -1",
                             "offer 1", "acceptOffer 1 1", "rejectOffer 1 1 0 11 -65536", "offer 1 1 0 7 65537",
                             "offer 1 1 0 11 2097153", "offer 1 1 0 11 65540", "rejectOffer 1 1 1 7 1"}) {
        Run(line);
        EXPECT_EQ(Snapshot(), before) << line;
    }
}

TEST_F(ServerCommandsTest, ARouteOfAKindOutsideTheRouteKindsIsRefusedWhenRead)
{
    AddCovenant();
    Run("offer 1 1 0 1 50");
    const std::string before = Snapshot();
    size_t heard = log.size();
    // A route entry of value 6 or INT_MAX is refused before the covenant hears of it, even after a
    // valid entry; value 2 is passed on.
    for (const char* line : {"offer 1 1 0 9 6", "offer 1 1 0 9 2147483647", "offer 1 1 0 1 5 1 9 7"}) {
        Run(line);
        EXPECT_EQ(Snapshot(), before) << line;
        EXPECT_EQ(log.size(), heard) << "the covenant never hears of it: " << line;
    }
    Run("offer 1 1 0 9 2");
    ASSERT_EQ(log.size(), heard + 1);
    EXPECT_NE(log.back().find("[ 0/9/2 ]"), std::string::npos) << log.back();
}

TEST_F(ServerCommandsTest, ThirtyTwoEntriesAreTheMost)
{
    AddCovenant();
    // 32 threes are accepted; 33 or 100000 are refused whole, leaving the 32-entry offer in place.
    Run("offer 0 1" + RepeatWords("0 1 1", 32));
    EXPECT_EQ(game->GetTradeOffer().entries.size(), 32u);
    const std::string before = Snapshot();
    Run("offer 0 1" + RepeatWords("0 1 1", 33));
    EXPECT_EQ(Snapshot(), before);
    Run("offer 0 1" + RepeatWords("0 1 1", 100000));
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(ServerCommandsTest, AcceptOfferTakesOnlyTheTermsOfThePendingOfferAsTheServerHoldsIt)
{
    DealCovenant* other = AddCovenant();
    // With no offer pending nothing reaches the log.
    Run("acceptOffer 0 1 1 6 900");
    EXPECT_TRUE(log.empty());
    other->hasPending = true;
    other->pendingFor = mine->index;
    other->pending.type = 3;
    // The pending entry prints as 1/6/4 in the log, LeaderMoney reading as 6.
    other->pending.entries = {{1, TradeOfferKind::LeaderMoney, 4}};
    // Terms the covenant never offered are no acceptance of its offer, goods of an empty cell
    // among them.
    for (const char* changed : {"acceptOffer 0 1 1 6 900", "acceptOffer 3 1 1 6 5", "acceptOffer 0 1 1 6 4",
                                "acceptOffer 3 1 1 6 4 1 6 4", "acceptOffer 3 1", "acceptOffer 3 1 1 7 65537",
                                "acceptOffer 3 1 0 7 65537 1 6 4"})
        Run(changed);
    // None of those changed terms reaches the log.
    EXPECT_TRUE(log.empty());
    // The player, its covenant's leader, must still hold what the offer asks of it.
    mine->leader = player;
    player->stats.Set(CharacterStat::Money, 4);
    Run("acceptOffer 3 1 1 6 4");
    ASSERT_EQ(log.size(), 1u);
    // The rival passes the player's answer back to it: in the words of an offer taken.
    EXPECT_EQ(log[0], "result from 0 type 3 items 1 [ 1/6/4 ] accepted 1 21");
    // The game's trade offer ends up with the entries as the server held them.
    EXPECT_EQ(game->GetTradeOffer().entries, other->pending.entries);
}

TEST_F(ServerCommandsTest, AcceptOfferForAnotherCovenantsPendingOfferIsRefused)
{
    DealCovenant* other = AddCovenant();
    other->hasPending = true;
    // Pending for covenant 5, not the player's: the accept is refused.
    other->pendingFor = 5;
    Run("acceptOffer 0 1");
    EXPECT_TRUE(log.empty());
}

TEST_F(ServerCommandsTest, RejectOfferReportsTheLinesOffer)
{
    AddCovenant();
    // rejectOffer needs no pending offer; the result carries the line's own terms with accepted 0.
    Run("rejectOffer 0 1 0 6 10");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "result from 0 type 0 items 1 [ 0/6/10 ] accepted 0 22");
}

TEST_F(ServerCommandsTest, OffersToTheOwnCovenantAreRefused)
{
    // Covenant 0 is the player's own, so neither line reaches the log.
    Run("offer 0 0");
    Run("rejectOffer 0 0");
    EXPECT_TRUE(log.empty());
}

// ---- Treaties, routes, rumours and the covenant's undertakings ----------------------------------------------

TEST_F(ServerCommandsTest, DiplomacyLinesNameThePlayersCovenantFirst)
{
    AddCovenant();
    // Each valid line logs the player's covenant 0 before the other; declareWar on 0, its own, and
    // on 2, no covenant, logs nothing.
    Run("cancelTreaty 1");
    Run("declareWar 1");
    Run("cancelTradeRoute 1");
    Run("declareWar 0");
    Run("declareWar 2");
    std::vector<std::string> expected = {"treaty 0 1 1 0", "treaty 0 1 2 0", "route 0 1 0 0"};
    EXPECT_EQ(log, expected);
}

TEST_F(ServerCommandsTest, RumorLevelsZeroToTwoOnly)
{
    AddCovenant();
    // Levels 3, -1 and INT_MAX and covenant 0 are all refused; accepted lines log the level, the
    // player's covenant, then the target.
    for (const char* line : {"startRumor 1 3", "startRumor 1 -1", "startRumor 1 2147483647", "startRumor 0 1"})
        Run(line);
    EXPECT_TRUE(log.empty());
    Run("startRumor 1 0");
    Run("startRumor 1 2");
    std::vector<std::string> expected = {"rumor 0 0 1", "rumor 2 0 1"};
    EXPECT_EQ(log, expected);
}

TEST_F(ServerCommandsTest, SuggestTradeAsksTheCovenantOfTheEntityDealtWith)
{
    DealCovenant* other = AddCovenant();
    auto* envoy = Spawn<Actor>(200.0f, 200.0f);
    envoy->covenantIndex = other->index;
    // With no interaction target nothing happens, and nothing with an envoy of the player's own
    // covenant; only an envoy of covenant 1 gets it asked.
    Run("suggestTrade");
    player->SetInteractionTarget(envoy);
    envoy->covenantIndex = mine->index;
    Run("suggestTrade");
    EXPECT_TRUE(log.empty());
    envoy->covenantIndex = other->index;
    Run("suggestTrade");
    std::vector<std::string> expected = {"suggest 1 to 0"};
    EXPECT_EQ(log, expected);
    // Named, the covenant asked is that one whoever the player deals with; the player's own or
    // none is no one to ask; one that offers nothing has the player told so.
    DealCovenant* third = AddCovenant();
    third->suggests = false;
    // 0 is its own and 9 does not exist: nothing. 2 does not suggest: it is asked and the player
    // told NoOfferForGoods. 1 is asked again.
    for (const char* line : {"suggestTrade 0", "suggestTrade 9", "suggestTrade 2", "suggestTrade 1"})
        Run(line);
    expected = {"suggest 1 to 0", "suggest 2 to 0", "suggest 1 to 0"};
    EXPECT_EQ(log, expected);
    std::vector<std::pair<int32_t, int32_t>> told = {{2, kAnswerNoOfferForGoods}};
    EXPECT_EQ(mine->resultsHeard, told);
    // While the covenant's own offer waits for the player's word, it is not asked again (a new
    // offer would sweep the waiting one away); the player is told to answer first.
    other->hasPending = true;
    other->pendingFor = mine->index;
    // A pending offer from covenant 1 blocks the ask and the player is told AnswerTheirsFirst
    // instead.
    Run("suggestTrade 1");
    EXPECT_EQ(log, expected) << "not asked";
    told.emplace_back(1, kAnswerAnswerTheirsFirst);
    EXPECT_EQ(mine->resultsHeard, told);
}

TEST_F(ServerCommandsTest, CovenantRequestsGoToThePlayersCovenant)
{
    auto* recruit = Spawn<Actor>(200.0f, 200.0f);
    // The number is the recruit's place in the covenant's list; a place holding no one is no request.
    Run("kickout 0");
    mine->recruits = {recruit};
    Run("kickout 1");
    Run("kickout 0");
    Run("stopRaid");
    Run("stopSharedAdventure");
    std::vector<std::string> expected = {"kick out " + std::to_string(recruit->entityNumber), "stop raid 0",
                                         "stop adventure 0"};
    EXPECT_EQ(log, expected);
    // With no covenant the player's stopRaid logs nothing more.
    player->covenantIndex = -1;
    Run("stopRaid");
    EXPECT_EQ(log, expected);
}

// ---- The end of a world -------------------------------------------------------------------------------------

TEST_F(ServerCommandsTest, ConfirmWinTwiceEndsTheWorldOnce)
{
    // With no win waiting nothing ends; once it waits, two lines end the world once and send the
    // win message one time.
    Run("confirmWin");
    EXPECT_FALSE(game->IsGameOver());
    game->SetVictoryPending(false, true);
    Run("confirmWin");
    Run("confirmWin");
    EXPECT_TRUE(game->IsGameOver());
    EXPECT_TRUE(game->IsWorldWonConfirmed());
    EXPECT_FALSE(game->IsWinAwaitingConfirm());
    EXPECT_EQ(CountLines(game->GetClientLines(), "msg 2 \"$$YouHaveConqueredThisWorld$$\""), 1);
}

TEST_F(ServerCommandsTest, ConfirmedWinIsNotWonAgainByTheStep)
{
    game->SetVictoryPending(false, true);
    Run("confirmWin");
    // A step after the confirmation sends no second win message.
    game->Update(0.05f);
    EXPECT_EQ(CountLines(game->GetClientLines(), "msg 2 \"$$YouHaveConqueredThisWorld$$\""), 1);
}

TEST_F(ServerCommandsTest, AlliedVictoryAcceptOnlyWhilePending)
{
    // The same shape for allied victory: nothing while none waits, then two accepts end the game
    // once.
    Run("alliedVictoryAccept");
    EXPECT_FALSE(game->IsGameOver());
    game->SetVictoryPending(true, false);
    Run("alliedVictoryAccept");
    Run("alliedVictoryAccept");
    EXPECT_TRUE(game->IsGameOver());
    EXPECT_FALSE(game->IsAlliedVictoryPending());
    EXPECT_EQ(CountLines(game->GetClientLines(), "msg 2 \"$$YouHaveConqueredThisWorld$$\""), 1);
}

TEST_F(ServerCommandsTest, AlliedVictoryRejectGoesToWarWithEveryLivingCovenant)
{
    // Covenants 1, 2 (eliminated) and 3.
    AddCovenant();
    DealCovenant* destroyed = AddCovenant();
    destroyed->eliminated = true;
    AddCovenant();
    // Rejecting while nothing waits does nothing; once waiting, two rejects log war only with 1
    // and 3, once each, clear the wait and leave the game running.
    Run("alliedVictoryReject");
    EXPECT_TRUE(log.empty());
    game->SetVictoryPending(true, false);
    Run("alliedVictoryReject");
    Run("alliedVictoryReject");
    std::vector<std::string> expected = {"treaty 1 0 2 0", "treaty 3 0 2 0"};
    EXPECT_EQ(log, expected);
    EXPECT_FALSE(game->IsAlliedVictoryPending());
    EXPECT_FALSE(game->IsGameOver());
}

// ---- The player's requests ---------------------------------------------------------------------------------

TEST_F(ServerCommandsTest, WarpConfirmWithinHalfAUnitEndsTheWait)
{
    // The wait is a valid move target on level 1 at (500, 600).
    player->moveTarget = At(500.0f, 600.0f, 1);
    player->moveTargetValid = true;
    // 0.6 off in x, 0.6 off in y and the wrong level all keep the wait; 0.5 off on both axes ends
    // it, so half a unit counts as within.
    Run("WarpConfirm 1 500.6 600");
    Run("WarpConfirm 1 500 599.4");
    Run("WarpConfirm 2 500 600");
    EXPECT_TRUE(player->moveTargetValid);
    Run("WarpConfirm 1 500.5 599.5");
    EXPECT_FALSE(player->moveTargetValid);
}

TEST_F(ServerCommandsTest, WarpConfirmOutsideTheWorldIsNoRequest)
{
    player->moveTarget = At(0.0f, 0.0f, 0);
    player->moveTargetValid = true;
    // Level -1, level 3 and a nan x are all refused, leaving the wait.
    Run("WarpConfirm -1 0 0");
    Run("WarpConfirm 3 0 0");
    Run("WarpConfirm 0 nan 0");
    EXPECT_TRUE(player->moveTargetValid);
}

TEST_F(ServerCommandsTest, UseSkillKeepsTheMousePositionAndEndsAUseFirst)
{
    auto* chest = Spawn<UseSpy>(120.0f, 100.0f);
    // With the chest as interaction target, the skill line ends that use with the player as user
    // and stores level 1 and (250.5, 300).
    player->interactionMode = 18;
    player->SetInteractionTarget(chest);
    Run("useSkill 0 0 1500 1 250.5 300");
    EXPECT_EQ(player->skillTargetPosition.level, 1);
    EXPECT_FLOAT_EQ(player->skillTargetPosition.x, 250.5f);
    EXPECT_FLOAT_EQ(player->skillTargetPosition.y, 300.0f);
    EXPECT_EQ(chest->endedBy, player);
}

TEST_F(ServerCommandsTest, UseSkillWithATargetNamingNothingUsesItWithoutOne)
{
    game->SetPlayers({player});
    auto* skill = static_cast<Skill*>(
        player->skillList->AddSkill(gameData.FindSkillDefinition("Plain"), player, 1, 2));
    player->stats.Set(CharacterStat::Strength, 5);
    player->stats.Set(CharacterStat::Power, 50);
    game->GetClientLines().clear();
    // Neither of the first two lines sends anything.
    Run("useSkill 0 2 -1 0 10 10");
    Run("useSkill 1 3 -1 0 10 10");
    EXPECT_TRUE(game->GetClientLines().empty());
    // Target 1500 names no entity, yet the skill is used: one usedSkill line with its record id,
    // and Power drops from 50 to 40.
    Run("useSkill 1 2 1500 0 10 10");
    std::vector<std::string> expected = {"usedSkill " + std::to_string(skill->GetRecordId()) + " 1"};
    EXPECT_EQ(game->GetClientLines(), expected);
    EXPECT_EQ(player->stats.Get(CharacterStat::Power), 40);
}

TEST_F(ServerCommandsTest, UseSkillOutsideTheWorldIsNoRequest)
{
    auto* chest = Spawn<UseSpy>(120.0f, 100.0f);
    player->interactionMode = 19;
    player->SetInteractionTarget(chest);
    const std::string before = Snapshot();
    // Level 3, level -1 and an x of 1e39, beyond float range: the snapshot is unchanged and the
    // chest's use is not ended.
    Run("useSkill 0 0 -1 3 1 1");
    Run("useSkill 0 0 -1 -1 1 1");
    Run("useSkill 0 0 -1 0 1e39 1");
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(chest->endedBy, nullptr);
}

TEST_F(ServerCommandsTest, DeliveryNobodyTakesTellsThePlayer)
{
    auto* npc = Spawn<Actor>(150.0f, 100.0f);
    game->GetClientLines().clear();
    game->GetPlayerLines().clear();
    // The refusal goes by the player lines alone, to the player's entity, as a msg 4 whose loc
    // token carries the creature's name.
    Run("delivery " + std::to_string(npc->entityNumber));
    EXPECT_TRUE(game->GetClientLines().empty()) << "no other client hears the refusal";
    ASSERT_EQ(game->GetPlayerLines().size(), 1u);
    EXPECT_EQ(game->GetPlayerLines()[0].first, player->entityNumber);
    EXPECT_EQ(game->GetPlayerLines()[0].second,
              "msg 4 \"" + MakeLocToken("DontHavePackageForX", "%s", "Orla the Smith") + "\"");
    game->GetPlayerLines().clear();
    // Once a quest takes the delivery no refusal is sent at all.
    game->questTakesDelivery = true;
    Run("delivery " + std::to_string(npc->entityNumber));
    EXPECT_TRUE(game->GetClientLines().empty());
    EXPECT_TRUE(game->GetPlayerLines().empty());
}

TEST_F(ServerCommandsTest, DeliveryRefusalReadsInTheShippedEnglish)
{
    // The four shipped files are copied into the test folder's Assets so LocSystem can load
    // English from there.
    for (const char* file : {"Loc/English.loc", "Loc/layout.loc", "Loc/keyNames.loc", "Loc/codePageToUnicode.map"})
        folder.Write(std::string("Assets/") + file, ReadShippedFile(file));
    LocSystem loc;
    // The global is pointed at this system for the translation and cleared at the end.
    gLocSystem = &loc;
    ASSERT_TRUE(loc.Load("English"));
    auto* npc = Spawn<Actor>(150.0f, 100.0f);
    game->GetPlayerLines().clear();
    Run("delivery " + std::to_string(npc->entityNumber));
    ASSERT_EQ(game->GetPlayerLines().size(), 1u);
    // The line parses to msg, 4 and the token; only the token is translated.
    std::vector<std::string> words = CommandSystem::ParseLine(game->GetPlayerLines()[0].second);
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(loc.Translate(words[2]), "You carry no letter for Orla the Smith: take the errand on from the steward in town.");
    gLocSystem = nullptr;
}

TEST_F(ServerCommandsTest, DeliveryToAnythingButAnActorIsNoRequest)
{
    auto* thing = Spawn<UseSpy>(150.0f, 100.0f);
    // Neither a UseSpy nor entity 0, the player itself, is an Actor to deliver to: nothing is
    // logged.
    Run("delivery " + std::to_string(thing->entityNumber));
    Run("delivery 0");
    EXPECT_TRUE(log.empty());
}

TEST_F(ServerCommandsTest, RemoveNpcSendsARecruitHome)
{
    auto* recruit = Spawn<Actor>(150.0f, 100.0f);
    recruit->SetLeader(player);
    // Being the covenant's recruit is what makes removeNpc send it to recruitHome, level 2 at
    // (700, 800), set its home there and mark it sent home.
    mine->recruit = recruit;
    mine->recruitHome = At(700.0f, 800.0f, 2);
    Run("removeNpc " + std::to_string(recruit->entityNumber));
    EXPECT_EQ(recruit->GetLeader(), nullptr);
    EXPECT_EQ(recruit->position.level, 2);
    EXPECT_FLOAT_EQ(recruit->position.x, 700.0f);
    EXPECT_TRUE(recruit->homeSet);
    EXPECT_FLOAT_EQ(recruit->homePosition.y, 800.0f);
    EXPECT_TRUE(recruit->sentHome);
}

TEST_F(ServerCommandsTest, RemoveNpcOfACompanionThatIsNoRecruitOnlyDetachesIt)
{
    auto* companion = Spawn<Actor>(150.0f, 100.0f);
    companion->SetLeader(player);
    // Not the covenant's recruit, so only the leader link goes and it stays at x 150.
    Run("removeNpc " + std::to_string(companion->entityNumber));
    EXPECT_EQ(companion->GetLeader(), nullptr);
    EXPECT_FLOAT_EQ(companion->position.x, 150.0f);
    EXPECT_FALSE(companion->sentHome);
}

TEST_F(ServerCommandsTest, RemoveNpcLeavesAnotherLeadersCompanionWithItsLeader)
{
    auto* otherLeader = Spawn<Actor>(300.0f, 100.0f);
    auto* companion = Spawn<Actor>(310.0f, 100.0f);
    companion->SetLeader(otherLeader);
    // Led by another actor, the companion keeps that leader.
    Run("removeNpc " + std::to_string(companion->entityNumber));
    EXPECT_EQ(companion->GetLeader(), otherLeader);
}

// The line goes to the asker's client alone, only when the actor it talks with stands in its
// reach and says something.
TEST_F(ServerCommandsTest, NpcChatComesFromTheActorTalkedToAndGoesToTheAskerOnly)
{
    auto* near = Spawn<Actor>(150.0f, 100.0f);
    auto* far = Spawn<Actor>(900.0f, 100.0f);
    const std::string said = "$$Greeting$$ \"friend\"";
    // The expected line escapes the inner quotes; parsing it back must give said unchanged, as the
    // last checks show.
    const std::string line = "npcChat \"$$Greeting$$ \\\"friend\\\"\"";
    struct Case {
        const char* state;
        Entity* partner;
        std::string chat;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"no partner", nullptr, said, {}},
        {"a partner in reach", near, said, {line}},
        {"a partner with nothing to say", near, "", {}},
        {"a partner out of reach", far, said, {}},
    };
    for (const Case& c : cases) {
        // Each case sets partner and chat and clears both lists; only a partner in reach with
        // something to say yields a line, one, to the player, and no case writes to every client.
        player->SetInteractionTarget(c.partner);
        game->chat = c.chat;
        game->GetClientLines().clear();
        game->GetPlayerLines().clear();
        Run("getNpcChat");
        EXPECT_TRUE(game->GetClientLines().empty()) << c.state << ": nothing for every client";
        std::vector<std::string> mine;
        for (const auto& [number, text] : game->GetPlayerLines())
            if (number == player->entityNumber)
                mine.push_back(text);
        EXPECT_EQ(mine, c.lines) << c.state;
        EXPECT_EQ(game->GetPlayerLines().size(), mine.size()) << c.state;
    }
    std::vector<std::string> words = CommandSystem::ParseLine(line);
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[1], said);
}

TEST_F(ServerCommandsTest, DeclineQuestAbandonsTheGamesQuestThenTheSlots)
{
    // Two world quests are pushed; the one kept as original is the last.
    auto world = std::make_unique<AbandonedWorldQuest>();
    AbandonedWorldQuest* original = world.get();
    game->GetWorldQuests().push_back(std::make_unique<AbandonedWorldQuest>());
    game->GetWorldQuests().push_back(std::move(world));
    // The player has six quest slots.
    ASSERT_EQ(game->playerQuests.size(), 6u);
    ScriptedQuest* slot = game->playerQuests[4];
    slot->level = 2;
    slot->questId = 1;
    // Declining slot 4 abandons the last world quest and the slot, each once.
    Run("declineQuest 4");
    std::vector<std::string> abandoned = {"abandon"};
    EXPECT_EQ(original->calls, abandoned);
    EXPECT_EQ(slot->calls, abandoned);
}

TEST_F(ServerCommandsTest, DeclineQuestOfAnEmptySlotOrNoSlotChangesNothing)
{
    game->GetWorldQuests().push_back(std::make_unique<AbandonedWorldQuest>());
    auto* original = static_cast<AbandonedWorldQuest*>(game->GetWorldQuests()[0].get());
    // Every slot is emptied, then only slot 5 holds quest 7.
    for (ScriptedQuest* slot : game->playerQuests)
        slot->questId = 0;
    game->playerQuests[5]->level = 3;
    game->playerQuests[5]->questId = 7;
    // Slot 0 is empty, and 6, -1 and INT_MAX name no slot: nothing is abandoned.
    for (const char* line : {"declineQuest 0", "declineQuest 6", "declineQuest -1", "declineQuest 2147483647"})
        Run(line);
    EXPECT_TRUE(original->calls.empty());
    // With a single world quest listed, declining slot 5 abandons the slot alone.
    Run("declineQuest 5");
    EXPECT_TRUE(original->calls.empty());
    std::vector<std::string> abandoned = {"abandon"};
    EXPECT_EQ(game->playerQuests[5]->calls, abandoned);
}

TEST_F(ServerCommandsTest, ResetNpcIntroClearsTheActorsFlag)
{
    auto* npc = Spawn<Actor>(150.0f, 100.0f);
    npc->introShown = true;
    // With no interaction target the line leaves the flag set; with the npc as target it clears
    // it.
    Run("resetNpcIntro");
    EXPECT_TRUE(npc->introShown);
    player->SetInteractionTarget(npc);
    Run("resetNpcIntro");
    EXPECT_FALSE(npc->introShown);
}

// ---- Requests the player's own operations carry out --------------------------------------------------

TEST_F(ServerCommandsTest, QuestRequestsReachThePlayersSlots)
{
    // Slot 3 holds quest 9 at level 4.
    ScriptedQuest* held = game->playerQuests[3];
    held->level = 4;
    held->questId = 9;
    // skipQuest 4 and 6 and completeQuest -1 and 8 reach nothing; completeQuest names the quest,
    // so 9 rewards slot 3 and the player no longer holds it.
    Run("skipQuest 4");
    Run("skipQuest 6");
    Run("completeQuest -1");
    Run("completeQuest 8");
    EXPECT_TRUE(held->calls.empty());
    EXPECT_TRUE(player->HasQuest(9));
    Run("completeQuest 9");
    std::vector<std::string> rewarded = {"reward"};
    EXPECT_EQ(held->calls, rewarded);
    EXPECT_FALSE(player->HasQuest(9));
    held->level = 4;
    // Skipping slot 3 afterwards leaves quest 9 unheld.
    Run("skipQuest 3");
    EXPECT_FALSE(player->HasQuest(9));
}

TEST_F(ServerCommandsTest, RecruitsAndInvitationsGoThroughTheCovenant)
{
    auto* npc = Spawn<TownRecruit>(150.0f, 100.0f);
    auto* plain = Spawn<UseSpy>(160.0f, 100.0f);
    // A UseSpy is no recruit, and invite with an empty list has no one: the log stays empty.
    Run("recruit " + std::to_string(plain->entityNumber) + " 0");
    Run("invite 0");
    EXPECT_TRUE(log.empty());
    Run("recruit " + std::to_string(npc->entityNumber) + " 0");
    mine->recruits = {npc};
    // With the recruit listed, invite 1 then invite 0 log "to house" and "release" in that order,
    // after the recruit line's "take recruit"; the player leads it.
    Run("invite 1");
    Run("invite 0");
    std::string number = std::to_string(npc->entityNumber);
    std::vector<std::string> expected = {"take recruit " + number, "to house " + number, "release " + number};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(npc->GetLeader(), player);
}

// Only a living town recruit beside the player who serves no covenant joins; anyone else is
// refused with a word to the player, and the covenant takes no one.
TEST_F(ServerCommandsTest, ARecruitLineForAnyoneButAFreeTownRecruitBesideThePlayerIsRefused)
{
    // A plain Actor of no recruit kind, a recruit at x 900, one sworn to covenant 3 and one at 0
    // health.
    auto* trader = Spawn<Actor>(150.0f, 100.0f);
    auto* far = Spawn<TownRecruit>(900.0f, 100.0f);
    auto* sworn = Spawn<TownRecruit>(150.0f, 110.0f);
    sworn->covenantIndex = 3;
    auto* dead = Spawn<TownRecruit>(150.0f, 120.0f);
    dead->maxHealth = 10;
    dead->health = 0;
    game->GetClientLines().clear();
    for (Actor* refused : std::initializer_list<Actor*>{trader, far, sworn, dead})
        Run("recruit " + std::to_string(refused->entityNumber) + " 1");
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(sworn->covenantIndex, 3);
    EXPECT_EQ(far->GetLeader(), nullptr);
    int32_t refusals = 0;
    for (const auto& [number, line] : game->GetPlayerLines())
        refusals += number == player->entityNumber && line.find("NpcWontJoin") != std::string::npos ? 1 : 0;
    // Each of the four gets its own NpcWontJoin line: four.
    EXPECT_EQ(refusals, 4);

    // A free, living town recruit in reach at (150, 130) joins and is led by the player.
    auto* willing = Spawn<TownRecruit>(150.0f, 130.0f);
    Run("recruit " + std::to_string(willing->entityNumber) + " 1");
    std::string number = std::to_string(willing->entityNumber);
    EXPECT_EQ(log, (std::vector<std::string>{"take recruit " + number}));
    EXPECT_EQ(willing->GetLeader(), player);
}

TEST_F(ServerCommandsTest, GateToCovenantTakesThePlayerToItsHome)
{
    DealCovenant* other = AddCovenant();
    auto* house = Spawn<UseSpy>(900.0f, 900.0f);
    house->SetPosition(At(900.0f, 900.0f, 2));
    // Covenant 1's home is the UseSpy on level 2.
    other->homeEntity = house;
    // The player stands at its own covenant's gate with the travel map open.
    auto* gate = Spawn<Gate>(120.0f, 100.0f);
    gate->covenantIndex = mine->index;
    // The player deals with its own covenant's gate; gateToCovenant 5 names no covenant and leaves
    // it on level 0, while 1 takes it to level 2 where the home stands.
    player->SetInteraction(14, gate->entityNumber);
    Run("gateToCovenant 5");
    EXPECT_EQ(player->position.level, 0);
    Run("gateToCovenant 1");
    EXPECT_EQ(player->position.level, 2);
}

TEST_F(ServerCommandsTest, TheTutorialIsSkippedAndStartedAgain)
{
    // SkipTutorial sets kTutorialOver and RestartTutorial clears it.
    Run("SkipTutorial");
    EXPECT_TRUE(player->GetCharacterFlag(CharacterFlag::kTutorialOver));
    Run("RestartTutorial");
    EXPECT_FALSE(player->GetCharacterFlag(CharacterFlag::kTutorialOver));
}
