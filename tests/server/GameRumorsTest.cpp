// GameRumorsTest -- rumours between covenants on a scripted stream: the cost, success, the four failures drawn by weight, the damage cap and the averages.
#include "server/GameWorld.h"

#include "core/LocSystem.h"
#include "core/StringUtil.h"
#include "entities/Sentient.h"
#include "server/ServerCommands.h"
#include "server/SpyCovenant.h"

#include "core/CommandSystem.h"
#include "entities/Player.h"

#include <string>
#include <vector>

namespace {

// Writes the rumours it hears of.
class RumorCovenant : public SpyCovenant {
public:
    // Keeps a pointer to the fixture's vector, which must outlive the covenant; the statistics are
    // sized so every CovenantStat can be set and read.
    explicit RumorCovenant(std::vector<std::string>* heard) : heard(heard)
    {
        statistics.SetCount(CovenantStat::kCount);
    }
    void OnRumorStartedBy(Covenant& source, int32_t amount) override
    {
        // Lines take the form target, source, amount: "1 rumor from 0 250".
        heard->push_back(std::to_string(index) + " rumor from " + std::to_string(source.index) + " " +
                         std::to_string(amount));
    }

private:
    std::vector<std::string>* heard;
};

class GameRumors : public GameWorld {
protected:
    GameRumors()
    {
        // A sentient player set as the only player before the covenants are added.
        player = Spawn<Sentient>(100.0f, 100.0f);
        game->SetPlayers({player});
        for (int32_t i = 0; i < 3; ++i) {
            auto covenant = std::make_unique<RumorCovenant>(&heard);
            covenant->name = "C" + std::to_string(i);
            // The game owns each covenant; list keeps raw pointers for C() to reach them by index.
            list.push_back(covenant.get());
            game->AddCovenant(std::move(covenant));
        }
        player->covenantIndex = 0;
        // Influence 1,000, 2,000 and 3,000: an average of 2,000.
        for (int32_t i = 0; i < 3; ++i)
            C(i).statistics.Set(CovenantStat::InfluenceWorld, 1000 * (i + 1));
        C(0).statistics.Set(CovenantStat::Money, 100);
        C(1).leaderLevel = 4;
    }

    // Fixes the quick cost at 5 per level: against C1's leader level 4 a rumour costs 20.
    void Tune(const std::string& lines) { LoadGameSystem("RumorCostPerLevelQuick 5\nMaxInfluence 100000\n" + lines); }

    RumorCovenant& C(int32_t index) { return *list[static_cast<size_t>(index)]; }
    std::string Line(const char* key, int32_t amount, int32_t source = 0, int32_t target = 1)
    {
        // The expected localized line names the source, the amount with thousands separators, and
        // the target.
        return MakeLocToken(key, "%s %s %s", game->GetCovenantText(source).c_str(), FormatThousands(amount).c_str(),
                            game->GetCovenantText(target).c_str());
    }
    Sentient* player = nullptr;
    std::vector<RumorCovenant*> list;
    std::vector<std::string> heard;
};

using RumorLines = std::vector<std::string>;

} // namespace

TEST_F(GameRumors, AnUnaffordableRumorChangesNothing)
{
    Tune("RumorChanceQuick 1");
    // 19 is one short of the cost of 20.
    C(0).statistics.Set(CovenantStat::Money, 19);
    game->StartRumor(RumorLevel::Quick, &C(0), &C(1));
    EXPECT_EQ(C(0).statistics.Get(CovenantStat::Money), 19);
    EXPECT_EQ(C(1).GetTotalInfluence(), 2000);
    EXPECT_TRUE(game->GetClientLines().empty());
    EXPECT_TRUE(heard.empty());
}

TEST_F(GameRumors, ASuccessCostsTakesAShareOfTheAverageAndTellsTheTarget)
{
    Tune("RumorChanceQuick 1\nRumorMinPercentChange 0.125\nRumorMaxPercentChange 0.125");
    game->StartRumor(RumorLevel::Quick, &C(0), &C(1));
    // 100 less the cost of 20.
    EXPECT_EQ(C(0).statistics.Get(CovenantStat::Money), 80);
    // 0.125 of the average influence of 2,000 is 250.
    EXPECT_EQ(C(1).statistics.Get(CovenantStat::InfluenceTransferred), -250);
    EXPECT_EQ(game->GetClientLines(), (RumorLines{"msg 2 \"" + Line("RumorSuccess", 250) + "\""}));
    EXPECT_EQ(heard, (RumorLines{"1 rumor from 0 250"}));
}

TEST_F(GameRumors, ARumorsEffectOutlastsTheCovenantsStep)
{
    // The step sums the total afresh from the four counters; a rumour that moved the total
    // itself was gone by the next step.
    struct Case {
        const char* tuning;
        int32_t total;  // the target's total after its step
    };
    const Case cases[] = {
        {"RumorChanceQuick 1\n", 1750},
        {"RumorChanceQuick 0\nRumorFailureChanceCompleteBackfire 1\n", 2250},
    };
    for (const Case& test : cases) {
        Tune(std::string(test.tuning) + "RumorMinPercentChange 0.125\nRumorMaxPercentChange 0.125");
        C(0).statistics.Set(CovenantStat::Money, 100);
        C(1).statistics.Set(CovenantStat::InfluenceTransferred, 0);
        game->StartRumor(RumorLevel::Quick, &C(0), &C(1));
        // Two steps, so the result must survive more than one recount.
        C(1).Covenant::Update(1.0f);
        C(1).Covenant::Update(1.0f);
        EXPECT_EQ(C(1).statistics.Get(CovenantStat::AbsoluteInfluence), test.total) << test.tuning;
        // Integer division: with the success case, 1000 + 1750 + 3000 = 5750, and 5750 / 3 = 1916.
        EXPECT_EQ(game->AverageCovenantValue(CovenantStat::AbsoluteInfluence), (1000 + test.total + 3000) / 3)
            << test.tuning;
    }
}

TEST_F(GameRumors, AnotherCovenantsRumorIsNews)
{
    Tune("RumorChanceQuick 1\nRumorMinPercentChange 0.125\nRumorMaxPercentChange 0.125");
    C(2).statistics.Set(CovenantStat::Money, 100);
    game->StartRumor(RumorLevel::Quick, &C(2), &C(1));
    // The source is no longer the player's covenant, and the line's first number changes with it.
    EXPECT_EQ(game->GetClientLines(), (RumorLines{"msg 3 \"" + Line("RumorSuccess", 250, 2, 1) + "\""}));
}

TEST_F(GameRumors, DamageIsCappedAtTheTargetsResources)
{
    Tune("RumorChanceQuick 1\nRumorMinPercentChange 0.875\nRumorMaxPercentChange 0.875");
    game->StartRumor(RumorLevel::Quick, &C(0), &C(1));
    // 0.875 of 2,000 is 1,750, within the target's 2,000; the poorer covenant 0 loses all it has.
    EXPECT_EQ(heard, (RumorLines{"1 rumor from 0 1750"}));
    // Reversed: C1 pays, and C0's leader level of 1 makes the cost 5.
    C(1).statistics.Set(CovenantStat::Money, 100);
    C(0).leaderLevel = 1;
    heard.clear();
    game->StartRumor(RumorLevel::Quick, &C(1), &C(0));
    // 0.875 of 2,000 is 1,750, more than C0's 1,000, so the loss stops at 1,000.
    EXPECT_EQ(C(0).statistics.Get(CovenantStat::InfluenceTransferred), -1000);
}

TEST_F(GameRumors, EachFailureByItsWeight)
{
    struct Case {
        const char* weights;
        const char* key;
        int32_t influence;  // the target's transferred counter afterwards
        bool heard;
    };
    const Case cases[] = {
        {"RumorFailureChancePartial 1", "RumorPartialFailure", -125, false},
        {"RumorFailureChanceComplete 1", "RumorCompleteFailure", 0, false},
        {"RumorFailureChanceUnknownBackfire 1", "RumorUnknownBackfire", 125, true},
        {"RumorFailureChanceCompleteBackfire 1", "RumorCompleteBackfire", 125, false},
        {"", "RumorCompleteBackfire", 125, false},
    };
    for (const Case& test : cases) {
        // A chance of 0 forces failure; 0.0625 of the average 2,000 is 125 in every case.
        Tune(std::string("RumorChanceQuick 0\nRumorMinPercentChange 0.0625\nRumorMaxPercentChange 0.0625\n") +
             test.weights);
        C(1).statistics.Set(CovenantStat::InfluenceTransferred, 0);
        game->GetClientLines().clear();
        heard.clear();
        game->StartRumor(RumorLevel::Quick, &C(0), &C(1));
        // The line shows the amount unsigned, whichever way the influence moved.
        int32_t amount = test.influence < 0 ? -test.influence : test.influence;
        EXPECT_EQ(game->GetClientLines(), (RumorLines{"msg 2 \"" + Line(test.key, amount) + "\""})) << test.key;
        EXPECT_EQ(C(1).statistics.Get(CovenantStat::InfluenceTransferred), test.influence) << test.key;
        EXPECT_EQ(heard.size(), test.heard ? 1u : 0u) << test.key;
    }
}

TEST_F(GameRumors, ADrawEqualToARunningSumFallsToTheNextKind)
{
    // A seed whose failure draw (the second) is at least a half, so that it and one minus it
    // are exact and weigh exactly 1 together: the target then equals the first running sum.
    uint32_t seed = 1;
    float draw = 0.0f;
    for (; seed < 100; ++seed) {
        // Seeds afresh and discards the first draw, which is the success draw, to read the failure
        // draw.
        random.Seed(seed);
        random.RandomFloat(RandomStream::GameData);
        draw = random.RandomFloat(RandomStream::GameData);
        if (draw >= 0.5f)
            break;
    }
    ASSERT_GE(draw, 0.5f);
    // %.9g writes the floats precisely enough to read back the same values.
    Tune("RumorChanceQuick 0\nRumorFailureChancePartial " + StringFormat("%.9g", draw) +
         "\nRumorFailureChanceComplete " + StringFormat("%.9g", 1.0f - draw));
    // Reseeding replays the same two draws inside StartRumor.
    random.Seed(seed);
    game->StartRumor(RumorLevel::Quick, &C(0), &C(1));
    ASSERT_EQ(game->GetClientLines().size(), 1u);
    // The draw equals the partial weight exactly, and the outcome falls to the complete failure.
    EXPECT_NE(game->GetClientLines()[0].find("RumorCompleteFailure"), std::string::npos)
        << game->GetClientLines()[0];
}

TEST_F(GameRumors, AveragesCountOnlyTheLiving)
{
    EXPECT_EQ(game->AverageCovenantValue(CovenantStat::AbsoluteInfluence), 2000);
    C(2).eliminated = true;
    // With C2 eliminated: (1000 + 2000) / 2 = 1500.
    EXPECT_EQ(game->AverageCovenantValue(CovenantStat::AbsoluteInfluence), 1500);
    C(0).statistics.Set(CovenantStat::House, 3);
    C(1).statistics.Set(CovenantStat::House, 4);
    // Integer division: (3 + 4) / 2 = 3.
    EXPECT_EQ(game->AverageCovenantValue(CovenantStat::House), 3);
    C(0).eliminated = C(1).eliminated = true;
    // With every covenant eliminated, or with a stat index that is out of range, the average is 0.
    EXPECT_EQ(game->AverageCovenantValue(CovenantStat::House), 0);
    EXPECT_EQ(game->AverageCovenantValue(-5), 0);
}

TEST_F(GameRumors, TheRumorCommandSpreadsThePlayersCovenantsRumor)
{
    LoadRecords("GameSystem\n{\n    RumorCostPerLevelPlanned 5\n    RumorChancePlanned 1\n"
                "    RumorMinPercentChange 0.125\n    RumorMaxPercentChange 0.125\n}\n"
                "ClassWanderer\n{\n    Type Class\n}\n");
    Player::RegisterEventClass(events, types);
    auto* talker = new Player();
    talker->SetPosition(At(50.0f, 50.0f));
    ASSERT_NE(game->AddEntity(talker), -1);
    talker->SetUpNew(0);
    talker->covenantIndex = 0;
    game->SetPlayers({talker});
    CommandSystem commands;
    ServerCommands::Register(commands);
    // Neither of the first two commands starts a rumour that any covenant hears of.
    commands.Execute("startRumor 1 3", talker);
    commands.Execute("startRumor 0 1", talker);
    EXPECT_TRUE(heard.empty());
    // Costs 20, leader level 4 times the planned cost of 5, and takes 0.125 of 2,000.
    EXPECT_TRUE(commands.Execute("startRumor 1 1", talker));
    EXPECT_EQ(heard, (RumorLines{"1 rumor from 0 250"}));
    EXPECT_EQ(C(0).statistics.Get(CovenantStat::Money), 80);
}
