// GameEndingTest -- the end of a world: the win test by its flags, the victory with every covenant ended and the reward chest placed, a refused chest let go, and the confirmation lines.
#include "server/GameWorld.h"

#include "core/CommandSystem.h"
#include "entities/Chest.h"
#include "entities/Player.h"
#include "server/ServerCommands.h"
#include "server/SpyCovenant.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Records appended after the GameSystem block. The two chest records differ only in their item
// range, so the tests tell which chest was placed by maxItems: 6 means the large chest of a full
// win, and 4 means the medium chest of an allied one.
constexpr const char* kGameEndingRecords = R"(
ClassWanderer
{
    Type Class
}
ChestRewardLarge
{
    Type Object
    ObjectType Chest
    Radius 20
    MinItems 4
    MaxItems 6
}
ChestRewardMedium
{
    Type Object
    ObjectType Chest
    Radius 20
    MinItems 2
    MaxItems 4
}
)";

// The victory check of the step, set by the test.
class EndingGame : public ScriptedGame {
public:
    using Game::SetVictoryPending;
};

// Writes when the game ends it: a fall without a foe, a kill or a credit.
class EndingCovenant : public SpyCovenant {
public:
    // Every covenant of one fixture gets the same vector, so the order of the lines across
    // covenants shows the order in which Eliminate was called. The vector is not owned here.
    explicit EndingCovenant(std::vector<std::string>* ended) : ended(ended) {}
    // Records the call without calling the base, so nothing in this override sets the eliminated
    // flag the tests check. Only a call with no destroyer and both flags false counts as bare. For
    // example, Eliminate(nullptr, false, false) on index 1 writes "end 1", and any other form
    // writes "fall 1".
    void Eliminate(Entity* destroyer, bool killMembers, bool credit) override
    {
        bool bare = !destroyer && !killMembers && !credit;
        ended->push_back((bare ? "end " : "fall ") + std::to_string(index));
    }

private:
    std::vector<std::string>* ended;
};

class GameEnding : public EntityRulesWorld {
protected:
    // Registers the player's event class with the inherited tables before any test builds a
    // Player.
    GameEnding() : row(3) { Player::RegisterEventClass(events, types); }

    // The game is destroyed only after this body runs, so both globals are cleared here to keep
    // them from outliving the world they point at. The null check covers a fixture whose test
    // never called MakeGame.
    ~GameEnding() override
    {
        if (game)
            game->Reset();
        gGame = nullptr;
        gGameServices = nullptr;
    }

    // The player's covenant (the first) in alliance with both rivals.
    void AllyEveryRival()
    {
        // Only the player's covenant, list[0], gets the treaty, and each treaty gets a default
        // timestamp.
        for (size_t rival : {1u, 2u})
            list[0]->SetTreaty(list[rival]->index, CovenantTreaty::Alliance, TimeStamp());
    }
    // Wraps the given lines in a GameSystem record, so an empty string gives a block with no flags
    // at all. Both globals point at the game before the player is built, so they are already set
    // when the player's constructor and SetUpNew run.
    void MakeGame(const std::string& gameSystemLines)
    {
        LoadRecords("GameSystem\n{\n" + gameSystemLines + "\n}\n" + kGameEndingRecords);
        game = std::make_unique<EndingGame>();
        game->ResetLevels();
        gGame = game.get();
        gGameServices = game.get();
        player = new Player();
        player->SetPosition(At(100.0f, 100.0f));
        // The player must take entity slot 0, the first slot of the freshly reset table.
        EXPECT_EQ(game->AddEntity(player), 0);
        player->SetUpNew(0);
        // Covenants 0, 1 and 2 get leader levels 1, 7 and 4. The highest rival leader is therefore
        // 7, which the large-chest test adds to its level bonus, while the player's own leader of
        // 1 is lower.
        for (int32_t leader : {1, 7, 4}) {
            auto covenant = std::make_unique<EndingCovenant>(&ended);
            covenant->leaderLevel = leader;
            // The game owns each covenant, and list keeps only a raw pointer in insertion order.
            // The tests read list[0] as the player's covenant.
            list.push_back(covenant.get());
            game->AddCovenant(std::move(covenant));
        }
        // Puts the player in covenant 0, so list[0]'s worldResults are the counters a victory
        // should raise.
        player->covenantIndex = 0;
        // Drops the lines from setup, so the message and count checks see only what the test
        // itself caused.
        game->GetClientLines().clear();
    }

    // Scans every slot up to kMaxEntities. A null or non-chest slot fails the dynamic_cast and is
    // skipped.
    std::vector<Chest*> Chests() const
    {
        std::vector<Chest*> out;
        for (int32_t i = 0; i < GameServices::kMaxEntities; ++i)
            if (auto* chest = dynamic_cast<Chest*>(game->GetEntity(i)))
                out.push_back(chest);
        return out;
    }

    RowWorld row;
    std::unique_ptr<EndingGame> game;
    Player* player = nullptr;
    std::vector<EndingCovenant*> list;
    // Shared by every EndingCovenant, it collects their Eliminate lines in call order.
    std::vector<std::string> ended;
};

using EndingLines = std::vector<std::string>;

} // namespace

// ---- The win test -----------------------------------------------------------------------------------

TEST_F(GameEnding, WithoutAFlagAWorldIsNeverWon)
{
    // An empty GameSystem block sets no win condition. The world is not won before it runs, after
    // it runs, or even with both rivals eliminated.
    MakeGame("");
    EXPECT_FALSE(game->IsWorldWon());
    game->SetWorldRunning();
    EXPECT_FALSE(game->IsWorldWon());
    list[1]->eliminated = list[2]->eliminated = true;
    EXPECT_FALSE(game->IsWorldWon()) << "not even with every rival gone";
}

TEST_F(GameEnding, EliminationWaitsForEveryRival)
{
    // Only the two rivals must fall. The player's own covenant, list[0], stays alive and the world
    // is still won.
    MakeGame("WinConditionCovenantsEliminated 1");
    game->SetWorldRunning();
    list[1]->eliminated = true;
    EXPECT_FALSE(game->IsWorldWon());
    list[2]->eliminated = true;
    EXPECT_TRUE(game->IsWorldWon());
}

TEST_F(GameEnding, AllQuestsSolvedNeedsHeldQuests)
{
    // The player holds no quests, so "all solved" over none is not taken as a win.
    MakeGame("WinConditionAllQuestsSolved 1");
    game->SetWorldRunning();
    EXPECT_FALSE(game->IsWorldWon());
}

// ---- Winning ----------------------------------------------------------------------------------------

TEST_F(GameEnding, AVictoryEndsEveryCovenantCountsAndPlacesTheLargeChest)
{
    MakeGame("UsingCovenants 1\nRewardChestLevelBonus 2\nWarpRings 3");
    // true asks for a full victory. The ended lines must all be bare and in index order, and they
    // include the player's own covenant.
    game->WinWorld(true);
    EXPECT_TRUE(game->IsGameOver());
    EXPECT_EQ(ended, (EndingLines{"end 0", "end 1", "end 2"}));
    for (const EndingCovenant* covenant : list)
        EXPECT_TRUE(covenant->eliminated);
    EXPECT_EQ(list[0]->worldResults.Get(Covenant::kWorldsWon), 1);
    EXPECT_EQ(list[0]->worldResults.Get(Covenant::kWorldsWonAllied), 0);
    std::vector<Chest*> chests = Chests();
    // Exactly one chest, and it must be the only Chest in the whole entity table.
    ASSERT_EQ(chests.size(), 1u);
    EXPECT_EQ(chests[0]->level, 9);  // the highest rival leader 7, and 2
    EXPECT_EQ(chests[0]->facing, 5);
    EXPECT_EQ(chests[0]->position.level, 0);
    // The tolerance is 3 × 32 + 1 = 97 units on each axis around (1944, 2016).
    EXPECT_NEAR(chests[0]->position.x, 1944.0f, 3 * 32.0f + 1.0f);
    EXPECT_NEAR(chests[0]->position.y, 2016.0f, 3 * 32.0f + 1.0f);
    EXPECT_EQ(chests[0]->maxItems, 6);
    std::vector<std::string> messages;
    // rfind(prefix, 0) == 0 is a prefix test, so only lines starting with "msg " are kept, in the
    // order they were sent.
    for (const std::string& line : game->GetClientLines())
        if (line.rfind("msg ", 0) == 0)
            messages.push_back(line);
    EXPECT_EQ(messages, (EndingLines{"msg 2 \"$$YouHaveConqueredThisWorld$$\"", "msg 3 \"$$RewardChestAvailable$$\""}));
}

TEST_F(GameEnding, AnAlliedVictoryGivesTheMediumChest)
{
    MakeGame("UsingCovenants 1");
    // false asks for an allied victory. It raises only the allied counter and places the chest
    // whose range ends at 4.
    game->WinWorld(false);
    EXPECT_EQ(list[0]->worldResults.Get(Covenant::kWorldsWonAllied), 1);
    ASSERT_EQ(Chests().size(), 1u);
    EXPECT_EQ(Chests()[0]->maxItems, 4);
}

TEST_F(GameEnding, WithoutThePlayersCovenantNothingIsRewarded)
{
    MakeGame("UsingCovenants 1");
    // With the player in no covenant the game still ends, but no covenant gets Eliminate and no
    // chest is placed.
    player->covenantIndex = -1;
    game->WinWorld(true);
    EXPECT_TRUE(game->IsGameOver());
    EXPECT_TRUE(ended.empty());
    EXPECT_TRUE(Chests().empty());
}

TEST_F(GameEnding, AChestTheFullTableRefusesIsLetGo)
{
    MakeGame("UsingCovenants 1");
    // Fills every slot and requires each add to succeed (not -1). The loop stops exactly at
    // kMaxEntities.
    while (game->CountEntities() < GameServices::kMaxEntities)
        ASSERT_NE(game->AddEntity(new Entity()), -1);
    game->WinWorld(true);
    EXPECT_TRUE(Chests().empty());
    // The chest the full table refused must not appear anywhere, and the count must stay at the
    // maximum.
    EXPECT_EQ(game->CountEntities(), GameServices::kMaxEntities);
}

TEST_F(GameEnding, DestroyingPastTheListStopsAtItsEnd)
{
    MakeGame("");
    // An argument of 99, past the three covenants, still ends exactly those three in order. An
    // argument of -3 ends none.
    game->DestroyAllCovenants(99);
    EXPECT_EQ(ended, (EndingLines{"end 0", "end 1", "end 2"}));
    ended.clear();
    game->DestroyAllCovenants(-3);
    EXPECT_TRUE(ended.empty());
}

// ---- The win in the game's step ------------------------------------------------------------------

TEST_F(GameEnding, TheStepWinsOnceTheLastRivalFallsAndOnlyOnce)
{
    MakeGame("UsingCovenants 1\nWinConditionCovenantsEliminated 1");
    game->SetWorldRunning();
    list[1]->eliminated = true;
    // With one rival left the step must neither end the world nor place a chest.
    game->Update(0.1f);
    EXPECT_FALSE(game->IsGameOver());
    EXPECT_TRUE(Chests().empty());
    list[2]->eliminated = true;
    game->Update(0.1f);
    EXPECT_TRUE(game->IsGameOver());
    EXPECT_FALSE(game->IsWinAwaitingConfirm());
    // A third step after the win must not win again: the counter stays at 1, there is one chest
    // and there is one conquest message.
    game->Update(0.1f);
    EXPECT_EQ(list[0]->worldResults.Get(Covenant::kWorldsWon), 1);
    EXPECT_EQ(Chests().size(), 1u);
    std::vector<std::string>& lines = game->GetClientLines();
    // Counts exact matches across every client line since setup, so a repeated announcement would
    // show up as 2.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "msg 2 \"$$YouHaveConqueredThisWorld$$\""), 1);
}

TEST_F(GameEnding, WithConfirmWinTheStepWaitsForTheConfirmation)
{
    // ConfirmWin 1 holds the detected win until the player confirms. The command table is
    // registered so that "confirmWin" reaches the game.
    MakeGame("UsingCovenants 1\nWinConditionCovenantsEliminated 1\nConfirmWin 1");
    CommandSystem commands;
    ServerCommands::Register(commands);
    game->SetWorldRunning();
    list[1]->eliminated = list[2]->eliminated = true;
    // After two steps the win must be waiting, and nothing is ended or rewarded yet.
    game->Update(0.1f);
    game->Update(0.1f);
    EXPECT_TRUE(game->IsWinAwaitingConfirm());
    EXPECT_FALSE(game->IsGameOver());
    EXPECT_TRUE(Chests().empty());
    // The confirmation alone ends the game. The reward is checked after one more step.
    commands.Execute("confirmWin", player);
    EXPECT_TRUE(game->IsGameOver());
    EXPECT_FALSE(game->IsWinAwaitingConfirm());
    game->Update(0.1f);
    EXPECT_EQ(list[0]->worldResults.Get(Covenant::kWorldsWon), 1);
    EXPECT_EQ(Chests().size(), 1u);
}

TEST_F(GameEnding, WithoutAWinConditionTheStepNeverEndsTheWorld)
{
    // ConfirmWin without a win condition has nothing to hold, so both rivals falling changes
    // nothing over three steps.
    MakeGame("UsingCovenants 1\nConfirmWin 1");
    game->SetWorldRunning();
    list[1]->eliminated = list[2]->eliminated = true;
    for (int step = 0; step < 3; ++step)
        game->Update(0.1f);
    EXPECT_FALSE(game->IsGameOver());
    EXPECT_FALSE(game->IsWinAwaitingConfirm());
    EXPECT_TRUE(ended.empty());
    EXPECT_TRUE(Chests().empty());
}

// ---- The confirmation lines ---------------------------------------------------------------------------

TEST_F(GameEnding, ConfirmWinEndsAPendingWinOnceAndNothingElse)
{
    MakeGame("UsingCovenants 1\nConfirmWin 1");
    CommandSystem commands;
    ServerCommands::Register(commands);
    // With no win pending the command is ignored and the world goes on.
    commands.Execute("confirmWin", player);
    EXPECT_FALSE(game->IsGameOver());
    // In these tests the first argument stands for the allied offer and the second for the win
    // awaiting confirmation.
    game->SetVictoryPending(false, true);
    commands.Execute("confirmWin", player);
    // The second confirmation must find nothing pending: the counter stays at 1 and there is one
    // chest.
    commands.Execute("confirmWin", player);
    EXPECT_TRUE(game->IsGameOver());
    EXPECT_TRUE(game->IsWorldWonConfirmed());
    EXPECT_EQ(list[0]->worldResults.Get(Covenant::kWorldsWon), 1);
    EXPECT_EQ(Chests().size(), 1u);
}

TEST_F(GameEnding, AnAcceptedAlliedVictoryEndsOnceWithTheMediumReward)
{
    MakeGame("UsingCovenants 1");
    CommandSystem commands;
    ServerCommands::Register(commands);
    commands.Execute("alliedVictoryAccept", player);
    EXPECT_FALSE(game->IsGameOver());
    // Only the allied offer is set pending. The second accept must not add a second allied win or
    // a second chest.
    game->SetVictoryPending(true, false);
    commands.Execute("alliedVictoryAccept", player);
    commands.Execute("alliedVictoryAccept", player);
    EXPECT_TRUE(game->IsGameOver());
    EXPECT_EQ(list[0]->worldResults.Get(Covenant::kWorldsWonAllied), 1);
    ASSERT_EQ(Chests().size(), 1u);
    EXPECT_EQ(Chests()[0]->maxItems, 4);
}

// ---- The allied victory the step offers -------------------------------------------------------------

// The step offers an allied victory once every living rival is the player covenant's ally, and
// only in a running world where no full win came first.
TEST_F(GameEnding, TheStepOffersAnAlliedVictoryOnlyWhenEveryLivingRivalIsAnAlly)
{
    // One case per world state: whether it runs, which rivals are allied, which have fallen, and
    // whether an offer is expected.
    struct Case {
        const char* name;
        bool running;
        std::vector<size_t> allies;
        std::vector<size_t> fallen;
        bool offered;
    };
    const Case cases[] = {
        {"a world not running yet", false, {1, 2}, {}, false},
        {"no ally", true, {}, {}, false},
        {"one ally, one rival at peace", true, {1}, {}, false},
        {"both allied", true, {1, 2}, {}, true},
        {"the one who is no ally fell", true, {1}, {2}, true},
        {"every rival fell: the full win comes first", true, {}, {1, 2}, false},
    };
    // One game serves all the cases in order. Treaties, eliminated flags and pending flags are
    // rewritten before every case, so only the running state carries over.
    MakeGame("UsingCovenants 1\nWinConditionCovenantsEliminated 1");
    for (const Case& c : cases) {
        if (c.running)
            game->SetWorldRunning();
        for (size_t rival : {1u, 2u}) {
            bool allied = std::find(c.allies.begin(), c.allies.end(), rival) != c.allies.end();
            // A rival that is not an ally is set to Peace, not war, so the refusals tested later
            // do not come into play here.
            list[0]->SetTreaty(list[rival]->index, allied ? CovenantTreaty::Alliance : CovenantTreaty::Peace,
                               TimeStamp());
            list[rival]->eliminated = std::find(c.fallen.begin(), c.fallen.end(), rival) != c.fallen.end();
        }
        // Clears both pending flags, so each case's offer comes from its own step alone.
        game->SetVictoryPending(false, false);
        game->Update(0.1f);
        EXPECT_EQ(game->IsAlliedVictoryPending(), c.offered) << c.name;
    }
    // Only the last case may end the world. Any earlier end would have left the following cases
    // running in an ended world.
    EXPECT_TRUE(game->IsGameOver()) << "the last case was won outright";
}

// A refused offer makes every living rival an enemy, so the next step offers nothing.
TEST_F(GameEnding, ARefusedAlliedVictoryIsNotOfferedAgain)
{
    MakeGame("UsingCovenants 1");
    CommandSystem commands;
    ServerCommands::Register(commands);
    game->SetWorldRunning();
    AllyEveryRival();
    game->Update(0.1f);
    ASSERT_TRUE(game->IsAlliedVictoryPending());
    // The rejection withdraws the pending offer at once, before any step.
    commands.Execute("alliedVictoryReject", player);
    EXPECT_FALSE(game->IsAlliedVictoryPending());
    game->Update(0.1f);
    EXPECT_FALSE(game->IsAlliedVictoryPending());
    EXPECT_FALSE(game->IsGameOver());
}

// A refusal stands while nothing changed: only once the alliance it was made on breaks is the
// offer made again, and with no rival left alive it never breaks.
TEST_F(GameEnding, ARefusedAlliedVictoryComesBackOnlyAfterItsAllianceBroke)
{
    MakeGame("UsingCovenants 1");
    CommandSystem commands;
    ServerCommands::Register(commands);
    game->SetWorldRunning();
    // Re-allies both rivals, the action of the turns that expect the offer to come back.
    auto allyBoth = [this] { AllyEveryRival(); };
    struct Turn {
        const char* name;
        std::function<void()> act;
        int steps;
        bool offered;
    };
    // Each turn acts once, then runs its number of steps and checks the offer. "both rivals fell"
    // gives an offer because no living rival is left that is not an ally. There is no elimination
    // win condition, so no full win takes that case.
    const Turn turns[] = {
        {"both rivals allied", allyBoth, 1, true},
        {"refused: war with both", [&] { commands.Execute("alliedVictoryReject", player); }, 1, false},
        {"the war goes on", [] {}, 5, false},
        {"allied again", allyBoth, 1, true},
        {"refused again", [&] { commands.Execute("alliedVictoryReject", player); }, 1, false},
        {"both rivals fell", [this] { list[1]->eliminated = list[2]->eliminated = true; }, 1, true},
        {"refused with no rival left", [&] { commands.Execute("alliedVictoryReject", player); }, 1, false},
        {"nothing changes after it", [] {}, 20, false},
    };
    // The turns run in order on one game, so each one starts from the treaties and refusals the
    // turns before it left.
    for (const Turn& turn : turns) {
        turn.act();
        for (int step = 0; step < turn.steps; ++step)
            game->Update(0.1f);
        EXPECT_EQ(game->IsAlliedVictoryPending(), turn.offered) << turn.name;
    }
    // No turn may end the world or place a chest. Offers are only made here, never accepted.
    EXPECT_FALSE(game->IsGameOver());
    EXPECT_TRUE(Chests().empty());
}

// ---- An offer outlived by the world's end ---------------------------------------------------------------

namespace {

// One parameter set: the GameSystem lines, what happens after the offer, whether the offer must
// still stand, the commands sent within a single step, and the expected won, allied-won and lost
// counters.
struct OutlivedOffer {
    const char* name;
    std::string tuning;
    // What ends the world, or leaves both answers standing, once the step made the offer.
    std::function<void(EndingGame&, std::vector<EndingCovenant*>&)> then;
    bool standing;
    std::vector<const char*> answers;
    int32_t won;
    int32_t wonAllied;
    int32_t lost;
};

// Found by the test framework through argument-dependent lookup, so a failing case is printed by
// its name rather than by its bytes.
void PrintTo(const OutlivedOffer& offer, std::ostream* out)
{
    *out << offer.name;
}

class GameEndingOutlivedOffer : public GameEnding, public testing::WithParamInterface<OutlivedOffer> {};

} // namespace

// No answer wins a world twice: a world that ended takes back the offer standing, and of two
// answers standing in one update only the first is carried out.
TEST_P(GameEndingOutlivedOffer, NoAnswerWinsAnEndedWorld)
{
    const OutlivedOffer& c = GetParam();
    MakeGame(c.tuning);
    CommandSystem commands;
    ServerCommands::Register(commands);
    game->SetWorldRunning();
    AllyEveryRival();
    // One step with both rivals allied must produce the offer before the case's own action runs.
    game->Update(0.1f);
    ASSERT_TRUE(game->IsAlliedVictoryPending());
    c.then(*game, list);
    EXPECT_EQ(game->IsAlliedVictoryPending(), c.standing);
    // Every answer is executed before the single step that follows, so they compete within one
    // update.
    for (const char* answer : c.answers)
        commands.Execute(answer, player);
    game->Update(0.1f);
    EXPECT_TRUE(game->IsGameOver());
    EXPECT_FALSE(game->IsAlliedVictoryPending());
    EXPECT_EQ(list[0]->worldResults.Get(Covenant::kWorldsWon), c.won);
    EXPECT_EQ(list[0]->worldResults.Get(Covenant::kWorldsWonAllied), c.wonAllied);
    EXPECT_EQ(list[0]->worldResults.Get(Covenant::kWorldsLost), c.lost);
    // Each victory places one chest and a loss places none, so the chest count equals won +
    // wonAllied.
    EXPECT_EQ(Chests().size(), static_cast<size_t>(c.won + c.wonAllied));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, GameEndingOutlivedOffer,
    testing::Values(
        OutlivedOffer{"the player's covenant fell", "UsingCovenants 1",
                      [](EndingGame& game, std::vector<EndingCovenant*>& list) {
                          // The player's covenant falls and the next step settles it: the world is
                          // lost (lost 1), and both answers find nothing to carry out.
                          list[0]->eliminated = true;
                          game.Update(0.1f);
                      },
                      false, {"alliedVictoryAccept", "confirmWin"}, 0, 0, 1},
        OutlivedOffer{"a full win awaits its confirmation",
                      "UsingCovenants 1\nWinConditionCovenantsEliminated 1\nConfirmWin 1",
                      [](EndingGame& game, std::vector<EndingCovenant*>& list) {
                          // Both rivals fall with ConfirmWin set, so the full win waits. The offer
                          // is withdrawn, and only confirmWin counts: won 1, while both accepts do
                          // nothing.
                          list[1]->eliminated = list[2]->eliminated = true;
                          game.Update(0.1f);
                      },
                      false, {"alliedVictoryAccept", "confirmWin", "alliedVictoryAccept"}, 1, 0, 0},
        OutlivedOffer{"confirmed first", "UsingCovenants 1",
                      [](EndingGame& game, std::vector<EndingCovenant*>&) { game.SetVictoryPending(true, true); },
                      true, {"confirmWin", "alliedVictoryAccept"}, 1, 0, 0},
        OutlivedOffer{"accepted first", "UsingCovenants 1",
                      [](EndingGame& game, std::vector<EndingCovenant*>&) { game.SetVictoryPending(true, true); },
                      true, {"alliedVictoryAccept", "confirmWin"}, 0, 1, 0}),
    [](const testing::TestParamInfo<OutlivedOffer>& info) {
        // Test names may hold only letters and digits, so "the player's covenant fell" becomes
        // "theplayerscovenantfell". The cast to unsigned char keeps isalnum defined for negative
        // chars.
        std::string name;
        for (char ch : std::string(info.param.name))
            if (std::isalnum(static_cast<unsigned char>(ch)))
                name += ch;
        return name;
    });
