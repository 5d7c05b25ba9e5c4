// DiplomacyEventsTest -- treaty changes, trade routes and raids on the real game: both sides written, the follow-ups, the broadcasts and the exact announcement lines.
#include "server/GameWorld.h"
#include "server/SpyCovenant.h"

#include "entities/Sentient.h"

#include "core/LocSystem.h"
#include "rules/covenants/DiplomacyText.h"
#include "support/LogLines.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

// Writes what the game told it into the shared log.
class ToldCovenant : public SpyCovenant {
public:
    // Keeps a pointer to the fixture's log rather than owning it, so every covenant of one fixture
    // writes into the same vector in the order the game calls them.
    explicit ToldCovenant(std::vector<std::string>* told) : told(told) {}

    // Each line reads "<own index> <event> <first> <second>", so a test can check both who heard
    // and which pair was meant; covenant 3 hearing 1 and 2 cancel a treaty logs "3 pact off 1 2".
    void OnTreatyCancelled(Covenant& first, Covenant& second) override { Tell("pact off", first, second); }
    // The route kind is dropped, so cancellations of different kinds log alike.
    void OnTradeRouteCancelled(Covenant& first, Covenant& second, int32_t) override { Tell("route off", first, second); }
    // Logs itself first, so peace between 1 and 2 shows as "1 peace 1 2" and "2 peace 2 1".
    void ForgetCovenant(const Covenant& other) override { Tell("peace", *this, other); }
    // The declarer comes first and the covenant that hears it second, so covenant 0 hearing war
    // from 1 logs "0 war from 1 0".
    void OnWarDeclaredOn(Covenant& declarer) override { Tell("war from", declarer, *this); }
    void OnRaidStarted(Covenant& raider) override { Tell("raided by", raider, *this); }
    // No other covenant is passed here, so only the hearer's own index is written.
    void StopRaid() override { told->push_back(std::to_string(index) + " stop raid"); }

private:
    void Tell(const std::string& what, const Covenant& first, const Covenant& second)
    {
        told->push_back(std::to_string(index) + " " + what + " " + std::to_string(first.index) + " " +
                        std::to_string(second.index));
    }

    // Not owned; it points at the fixture's log.
    std::vector<std::string>* told;
};

class DiplomacyEvents : public GameWorld {
protected:
    // Builds four covenants named C0 to C3 and puts the player in covenant 0, so tests can tell
    // announcements that involve the player's covenant from those between others.
    DiplomacyEvents()
    {
        // Spawned at a fixed point and handed to the game as its only player before any covenant
        // exists.
        player = Spawn<Sentient>(100.0f, 100.0f);
        game->SetPlayers({player});
        for (int32_t i = 0; i < 4; ++i)
            Add("C" + std::to_string(i));
        // Set only after the four covenants are added.
        player->covenantIndex = 0;
    }

    // Adds a covenant that logs into the shared vector and remembers it by position, so C(i) finds
    // the i-th one added.
    ToldCovenant* Add(const std::string& name)
    {
        auto covenant = std::make_unique<ToldCovenant>(&told);
        covenant->name = name;
        // The raw pointer is taken before the move, because afterwards the unique_ptr is empty and
        // the game owns the covenant.
        ToldCovenant* raw = covenant.get();
        game->AddCovenant(std::move(covenant));
        list.push_back(raw);
        return raw;
    }

    // Not bounds-checked, so the index must lie inside list.
    ToldCovenant& C(int32_t index) { return *list[static_cast<size_t>(index)]; }
    static std::string Line(const Covenant& covenant) { return DiplomacyText::CovenantLine(covenant); }
    // Reads one side's view only; Both compares it with the other side's.
    int32_t State(int32_t a, int32_t b) { return C(a).GetTreatyState(b); }
    // The state both ways, or -1 when the two sides differ.
    int32_t Both(int32_t a, int32_t b) { return State(a, b) == State(b, a) ? State(a, b) : -1; }
    // Writes both sides directly, with no announcement and no follow-ups, so tests use it to
    // arrange a state before the call under test.
    void Set(int32_t a, int32_t b, int32_t treaty)
    {
        C(a).SetTreaty(b, treaty, TimeStamp());
        C(b).SetTreaty(a, treaty, TimeStamp());
    }
    // Keeps only client lines that start with "msg " (rfind at position 0 is a prefix test),
    // dropping every other kind of client line.
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> out;
        for (const std::string& line : game->GetClientLines())
            if (line.rfind("msg ", 0) == 0)
                out.push_back(line);
        return out;
    }
    // Clears both logs so that messages and events caused by a test's setup do not show up in its
    // expectations.
    void Forget()
    {
        told.clear();
        game->GetClientLines().clear();
    }

    Sentient* player = nullptr;
    std::vector<ToldCovenant*> list;
    std::vector<std::string> told;
};

using DiplomacyLines = std::vector<std::string>;

} // namespace

// ---- Treaty changes -------------------------------------------------------------------------------

TEST_F(DiplomacyEvents, AWarOnThePlayerIsTheirOwnNewsAndTheRouteGoes)
{
    // Opens a route of kind 2 between 1 and the player's covenant; Forget then drops the opening
    // message so only the war's effects are checked.
    game->SetTradeRoute(&C(1), &C(0), 2, true);
    Forget();
    game->AnnounceDiplomacy(1, 0, CovenantTreaty::War, false);
    EXPECT_EQ(Both(1, 0), CovenantTreaty::War);
    // War removes the route on both sides.
    EXPECT_EQ(C(1).GetTradeRouteKind(0), 0);
    EXPECT_EQ(C(0).GetTradeRouteKind(1), 0);
    std::string war = MakeLocToken("XDeclaresWarOnY", "%s %s %s", Line(C(1)).c_str(), "$$TreatyWar$$",
                                   Line(C(0)).c_str());
    std::string route = MakeLocToken("XCancelledYTradeRouteWithZ", "%s %s %s", Line(C(1)).c_str(),
                                     DiplomacyText::TradeRoute(2).c_str(), Line(C(0)).c_str());
    // The war's announcement comes before the route's cancellation, and the two lines carry
    // different numbers after "msg".
    EXPECT_EQ(Messages(), (DiplomacyLines{"msg 2 \"" + war + "\"", "msg 3 \"" + route + "\""}));
    // Every covenant, bystanders included, hears the route cancelled in index order, and only the
    // target hears the war, after all four route events.
    EXPECT_EQ(told, (DiplomacyLines{"0 route off 1 0", "1 route off 1 0", "2 route off 1 0", "3 route off 1 0",
                           "0 war from 1 0"}));
    // A declaration by another covenant against the player does not end the start level; compare
    // ThePlayerActingStartsTheGame.
    EXPECT_FALSE(game->HasLeftStartLevel());
}

TEST_F(DiplomacyEvents, TheExactLineOfAWarBetweenOthers)
{
    game->AnnounceDiplomacy(2, 3, CovenantTreaty::War, false);
    ASSERT_EQ(Messages().size(), 1u);
    // Spells out the token encoding in full: the key between "$$" and "~<", the arguments
    // separated by "@@", and the line closed with ">~$$".
    EXPECT_EQ(Messages()[0], "msg 3 \"$$XDeclaresWarOnY~<" + Line(C(2)) + "@@$$TreatyWar$$@@" + Line(C(3)) +
                                 "@@>~$$\"");
}

TEST_F(DiplomacyEvents, ThePlayerActingStartsTheGame)
{
    game->AnnounceDiplomacy(0, 1, CovenantTreaty::NonAggressionPact, true);
    EXPECT_TRUE(game->HasLeftStartLevel());
}

TEST_F(DiplomacyEvents, AWarOnARaiderStaysAQuietRaid)
{
    // Covenant 2 targeting 1 makes it 1's raider, so the war declared on it is kept as the raid.
    C(2).targetCovenant = 1;
    game->AnnounceDiplomacy(1, 2, CovenantTreaty::War, false);
    EXPECT_EQ(Both(1, 2), CovenantTreaty::Raid);
    EXPECT_TRUE(Messages().empty());
    // The war's follow-up still runs.
    EXPECT_EQ(told, (DiplomacyLines{"2 war from 1 2"}));
}

TEST_F(DiplomacyEvents, AStateBothSidesHoldChangesAndSaysNothing)
{
    Set(1, 2, CovenantTreaty::Alliance);
    // Both sides already hold Alliance, so nothing is announced and no covenant hears anything.
    game->AnnounceDiplomacy(1, 2, CovenantTreaty::Alliance, false);
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(told.empty());
    // One side differing is a change.
    C(2).SetTreaty(1, CovenantTreaty::Peace, TimeStamp());
    // Only side 2 differs, yet this counts as a change: both sides end at Alliance and one line is
    // sent.
    game->AnnounceDiplomacy(1, 2, CovenantTreaty::Alliance, false);
    EXPECT_EQ(Both(1, 2), CovenantTreaty::Alliance);
    EXPECT_EQ(Messages().size(), 1u);
}

TEST_F(DiplomacyEvents, PeaceEndingAnAllianceCancelsTheTreaty)
{
    Set(1, 2, CovenantTreaty::Alliance);
    // Leaving an alliance for peace is told as a cancellation that names the old treaty; all four
    // covenants hear "pact off", then the two sides forget each other.
    game->AnnounceDiplomacy(1, 2, CovenantTreaty::Peace, false);
    std::string line = MakeLocToken("XCancelledTreatyWithY", "%s %s %s", Line(C(1)).c_str(), "$$TreatyAlliance$$",
                                    Line(C(2)).c_str());
    EXPECT_EQ(Messages(), (DiplomacyLines{"msg 3 \"" + line + "\""}));
    EXPECT_EQ(told, (DiplomacyLines{"0 pact off 1 2", "1 pact off 1 2", "2 pact off 1 2", "3 pact off 1 2", "1 peace 1 2",
                           "2 peace 2 1"}));
}

TEST_F(DiplomacyEvents, PlainPeaceIsDeclared)
{
    Set(1, 2, CovenantTreaty::War);
    // Peace out of war is told with its own token, and no covenant hears a cancelled treaty.
    game->AnnounceDiplomacy(1, 2, CovenantTreaty::Peace, false);
    std::string line = MakeLocToken("XAndYDeclarePeace", "%s %s", Line(C(1)).c_str(), Line(C(2)).c_str());
    EXPECT_EQ(Messages(), (DiplomacyLines{"msg 3 \"" + line + "\""}));
    EXPECT_EQ(told, (DiplomacyLines{"1 peace 1 2", "2 peace 2 1"}));
}

TEST_F(DiplomacyEvents, PactsAndAlliancesAreSignedInTheirOwnWords)
{
    game->AnnounceDiplomacy(2, 3, CovenantTreaty::MutualProtectionPact, false);
    game->AnnounceDiplomacy(1, 3, CovenantTreaty::Alliance, false);
    // The pair starts at Peace (see the check on 1 and 3 in
    // BadIndicesAndTheDestroyedAreSilentlyIgnored), and moving it to None adds no third message.
    game->AnnounceDiplomacy(1, 2, CovenantTreaty::None, false);
    std::string pact = MakeLocToken("XAndYHaveSignedZTreaty", "%s %s %s", Line(C(2)).c_str(), Line(C(3)).c_str(),
                                    "$$TreatyMutualProtectionPact$$");
    std::string alliance = MakeLocToken("XAndYHaveForgedAnAlliance", "%s %s %s", Line(C(1)).c_str(),
                                        Line(C(3)).c_str(), "$$TreatyAlliance$$");
    EXPECT_EQ(Messages(), (DiplomacyLines{"msg 3 \"" + pact + "\"", "msg 3 \"" + alliance + "\""}));
    EXPECT_EQ(Both(1, 2), CovenantTreaty::None);
}

TEST_F(DiplomacyEvents, ASilentChangeStillFollowsUp)
{
    Set(1, 2, CovenantTreaty::Alliance);
    // The last argument is true here, so 3's own declaration is not announced, yet 2, allied with
    // 1, still answers it.
    game->AnnounceDiplomacy(3, 1, CovenantTreaty::War, true);
    EXPECT_EQ(Both(3, 1), CovenantTreaty::War);
    // The ally honours its treaty against the declarer, quietly declared but announced as honoured.
    EXPECT_EQ(Both(2, 3), CovenantTreaty::War);
    std::string honour = MakeLocToken("DeclareWarHonorTreaty", "%s %s %s %s %s", Line(C(2)).c_str(),
                                      "$$TreatyAlliance$$", Line(C(1)).c_str(), "$$TreatyWar$$", Line(C(3)).c_str());
    EXPECT_EQ(Messages(), (DiplomacyLines{"msg 3 \"" + honour + "\""}));
}

TEST_F(DiplomacyEvents, AMutualProtectionPactTurnsOnThePartnersRaider)
{
    // 3 is raiding 2, and 1 signs a mutual protection pact with 2.
    C(3).targetCovenant = 2;
    game->AnnounceDiplomacy(1, 2, CovenantTreaty::MutualProtectionPact, true);
    // 1 goes to war with the raider of its partner, and the partner, protected by 1, answers the
    // raider's war on 1 with one of its own, which stays the raid it already is.
    EXPECT_EQ(Both(3, 1), CovenantTreaty::War);
    EXPECT_EQ(Both(3, 2), CovenantTreaty::Raid);
}

TEST_F(DiplomacyEvents, AProtectorOfTheRaiderIsSpared)
{
    C(3).targetCovenant = 2;
    // Here 3 is also 1's ally, so the pact with 2 does not turn 1 against 3.
    Set(1, 3, CovenantTreaty::Alliance);
    game->AnnounceDiplomacy(1, 2, CovenantTreaty::MutualProtectionPact, true);
    EXPECT_EQ(Both(3, 1), CovenantTreaty::Alliance);
}

TEST_F(DiplomacyEvents, AnAllianceTakesUpItsPartnersWars)
{
    // 3 is at war with 2 before 1 allies with 2, and the new ally inherits that war.
    Set(3, 2, CovenantTreaty::War);
    game->AnnounceDiplomacy(1, 2, CovenantTreaty::Alliance, true);
    EXPECT_EQ(Both(3, 1), CovenantTreaty::War);
    EXPECT_EQ(Both(1, 2), CovenantTreaty::Alliance);
    // Told as the new ally's war, kept for its ally, not as one the enemy declared.
    std::string honour = MakeLocToken("DeclareWarHonorTreaty", "%s %s %s %s %s", Line(C(1)).c_str(),
                                      "$$TreatyAlliance$$", Line(C(2)).c_str(), "$$TreatyWar$$", Line(C(3)).c_str());
    EXPECT_EQ(Messages(), (DiplomacyLines{"msg 3 \"" + honour + "\""}));
}

TEST_F(DiplomacyEvents, AnAllianceWebOfThirtyTwoEnds)
{
    // Fills the game up to kMaxCovenants covenants.
    for (int32_t i = 4; i < kMaxCovenants; ++i)
        Add("C" + std::to_string(i));
    // Every pair from 1 upward is bound; for example 1 and 2 give (1+2)%3 == 0 and become allies,
    // while 1 and 3 get a mutual protection pact.
    for (int32_t a = 1; a < kMaxCovenants; ++a)
        for (int32_t b = a + 1; b < kMaxCovenants; ++b)
            Set(a, b, (a + b) % 3 == 0 ? CovenantTreaty::Alliance : CovenantTreaty::MutualProtectionPact);
    game->AnnounceDiplomacy(1, 2, CovenantTreaty::War, false);
    EXPECT_EQ(Both(1, 2), CovenantTreaty::War);
    // Across this dense web of treaties, the war's follow-ups write no debug line holding "nest
    // deeper".
    EXPECT_EQ(CountLinesHolding(debug, "nest deeper"), 0);
    // After all follow-ups, every pair's two sides still agree.
    for (int32_t a = 1; a < kMaxCovenants; ++a)
        for (int32_t b = a + 1; b < kMaxCovenants; ++b)
            EXPECT_NE(Both(a, b), -1) << a << " " << b;
}

TEST_F(DiplomacyEvents, BadIndicesAndTheDestroyedAreSilentlyIgnored)
{
    // Marks 2 as eliminated so that pairs involving it must be ignored as well.
    C(2).eliminated = true;
    // Covers negative, equal, eliminated, out-of-range and extreme index pairs.
    const std::vector<std::pair<int32_t, int32_t>> pairs = {{-1, 1}, {1, -1}, {1, 1}, {1, 2}, {2, 1}, {1, 99},
                                                            {INT32_MIN, INT32_MAX}};
    for (auto [a, b] : pairs)
        game->AnnounceDiplomacy(a, b, CovenantTreaty::War, false);
    // Treaty values outside the known range are ignored as well.
    game->AnnounceDiplomacy(1, 3, 99, false);
    game->AnnounceDiplomacy(1, 3, -1, false);
    game->StartRaid(1, 1);
    game->StartRaid(-1, 3);
    // 7 is beyond the four covenants this test has.
    game->StopRaid(7, 3);
    // The lifestone warning is skipped both for the eliminated covenant 2 and for index 40.
    game->AnnounceLifestone(2, 0.1f);
    game->AnnounceLifestone(40, 0.1f);
    game->SetTradeRoute(&C(1), &C(2), 3, false);
    // A null first covenant is ignored.
    game->SetTradeRoute(nullptr, &C(1), 3, false);
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(told.empty());
    // The pair's default state is Peace, and neither bad treaty value changed it.
    EXPECT_EQ(State(1, 3), CovenantTreaty::Peace);
    EXPECT_EQ(C(1).GetTradeRouteKind(2), 0);
}

// ---- Trade routes ---------------------------------------------------------------------------------

TEST_F(DiplomacyEvents, ARouteOpensOnceAndKeepsItsStart)
{
    // Opening a route from 0 to 1 sends one line and sets the kind on the other side too.
    game->SetTradeRoute(&C(0), &C(1), 3, false);
    std::string line = MakeLocToken("XAndYStartZTradeRoute", "%s %s %s", Line(C(0)).c_str(), Line(C(1)).c_str(),
                                    DiplomacyText::TradeRoute(3).c_str());
    EXPECT_EQ(Messages(), (DiplomacyLines{"msg 2 \"" + line + "\""}));
    EXPECT_EQ(C(1).GetTradeRouteKind(0), 3);
    TimeStamp start = C(0).GetRelationTimeStamp(1);
    // Time is advanced so that a refreshed timestamp would differ; the ASSERT makes sure it really
    // did.
    Step(40);
    ASSERT_NE(game->GetElapsed().seconds, start.seconds);
    // Reopening the same kind in the other direction is not a new route: no line is sent and the
    // start time is kept.
    game->SetTradeRoute(&C(1), &C(0), 3, false);
    EXPECT_EQ(Messages().size(), 1u);
    EXPECT_EQ(C(0).GetRelationTimeStamp(1).seconds, start.seconds);
    EXPECT_TRUE(told.empty());
}

TEST_F(DiplomacyEvents, CancellingNoRouteDoesNothingVisible)
{
    // Kind 0 on a pair with no route neither announces nor notifies anyone.
    game->SetTradeRoute(&C(1), &C(2), 0, false);
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(told.empty());
}

// ---- Raids ----------------------------------------------------------------------------------------

TEST_F(DiplomacyEvents, ARaidIsAnnouncedAndFollowedByWar)
{
    game->StartRaid(2, 0);
    EXPECT_EQ(Both(2, 0), CovenantTreaty::Raid);
    std::string line = MakeLocToken("XIsRaidingY", "%s %s", Line(C(2)).c_str(), Line(C(0)).c_str());
    EXPECT_EQ(Messages(), (DiplomacyLines{"msg 2 \"" + line + "\""}));
    // The raided covenant hears the raid first and then the war that follows it.
    EXPECT_EQ(told, (DiplomacyLines{"0 raided by 2 0", "0 war from 2 0"}));
}

TEST_F(DiplomacyEvents, StoppingARaidLeavesWar)
{
    // The raider's target must already be set, because StopRaid resets it to -1.
    C(2).targetCovenant = 3;
    game->StartRaid(2, 3);
    Forget();
    game->StopRaid(2, 3);
    EXPECT_EQ(C(2).targetCovenant, -1);
    EXPECT_EQ(Both(2, 3), CovenantTreaty::War);
    // The raid's end is told, and no declaration of the war it leaves: the raid was that war.
    std::string stop = MakeLocToken("XHasStoppedRaidingY", "%s %s", Line(C(2)).c_str(), Line(C(3)).c_str());
    EXPECT_EQ(Messages(), (DiplomacyLines{"msg 3 \"" + stop + "\""}));
    // Stopping the raid tells the target of the war, then both sides hear that the raid stopped,
    // raider first.
    EXPECT_EQ(told, (DiplomacyLines{"3 war from 2 3", "2 stop raid", "3 stop raid"}));
    // Stopping again: no raid, no word.
    Forget();
    // With the target already cleared and no raid left, the second stop sends nothing.
    game->StopRaid(2, 3);
    EXPECT_TRUE(Messages().empty());
}

// ---- Lifestones, broadcasts, netting and resets -----------------------------------------------------

TEST_F(DiplomacyEvents, LifestoneWarningsByBand)
{
    // Six fractions in this order must yield exactly two "threatened" lines followed by two "in
    // danger" lines.
    for (float fraction : {0.5f, 1.0f, 0.25f, 0.4999f, 0.2499f, 0.0f})
        game->AnnounceLifestone(1, fraction);
    std::string threat = "msg 3 \"" + Line(C(1)) + " $$CovenantsLifestoneIsThreatened$$\"";
    std::string danger = "msg 3 \"" + Line(C(1)) + " $$CovenantsLifestoneInDanger$$\"";
    EXPECT_EQ(Messages(), (DiplomacyLines{threat, threat, danger, danger}));
}

TEST_F(DiplomacyEvents, NettingCancelsWhatBothSidesGiveFirstEntriesFirst)
{
    TradeOffer offer;
    // Entries are {side, kind, amount}: side 0 gives 30 and 40 of kind 1 against side 1's 50, so
    // the first 30 and the 50 drop to 0 and the 40 drops to 20.
    offer.entries = {{0, 1, 30}, {1, 1, 50}, {0, 1, 40}, {2, 6, 5}, {0, 6, 9}, {1, 8, 4}, {0, 3, 10}, {1, 3, 10},
                     {0, 8, -5}, {1, 1, 0}};
    // Static, so netting needs no game state.
    Game::NetTradeOffer(offer);
    // Influence: 70 against 50 leaves 20 on the giver's second entry; money: 9 against 5 (side 2
    // counts with the second party); crystals: nothing against 4; pacts untouched.
    std::vector<TradeOfferEntry> expected = {{0, 1, 0},  {1, 1, 0},  {0, 1, 20}, {2, 6, 0}, {0, 6, 4},
                                             {1, 8, 4},  {0, 3, 10}, {1, 3, 10}, {0, 8, -5}, {1, 1, 0}};
    // The negative entry {0, 8, -5} stays as it is and does not offset side 1's 4, and a zero
    // entry stays zero.
    EXPECT_EQ(offer.entries, expected);
}

TEST_F(DiplomacyEvents, AResetCovenantMakesPeaceAndDropsRoutesQuietly)
{
    Set(1, 0, CovenantTreaty::War);
    Set(1, 3, CovenantTreaty::Alliance);
    game->SetTradeRoute(&C(1), &C(2), 2, true);
    Forget();
    // Unlike AnnounceDiplomacy, these two calls change both sides with no message and no covenant
    // event.
    game->SetPeaceWithAll(1);
    game->ClearTradeRoutesOfAll(1);
    for (int32_t other : {0, 2, 3}) {
        EXPECT_EQ(Both(1, other), CovenantTreaty::Peace);
        EXPECT_EQ(C(1).GetTradeRouteKind(other), 0);
        EXPECT_EQ(C(other).GetTradeRouteKind(1), 0);
    }
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(told.empty());
}

TEST_F(DiplomacyEvents, AFallenCovenantIsLeftAtPeaceWithAllAndItsRoutesEnd)
{
    Set(1, 0, CovenantTreaty::War);
    Set(1, 3, CovenantTreaty::Alliance);
    game->SetTradeRoute(&C(1), &C(2), 2, true);
    // Elimination reaches the same end as the reset in the test above it: peace with every other
    // covenant and no routes on either side.
    C(1).Eliminate(nullptr, false, false);
    EXPECT_TRUE(C(1).eliminated);
    for (int32_t other : {0, 2, 3}) {
        EXPECT_EQ(Both(1, other), CovenantTreaty::Peace) << other;
        EXPECT_EQ(C(1).GetTradeRouteKind(other), 0) << other;
        EXPECT_EQ(C(other).GetTradeRouteKind(1), 0) << other;
    }
}
