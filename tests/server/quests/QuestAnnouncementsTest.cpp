// QuestAnnouncementsTest -- what the world hears of a new quest: the title, the kind's news line and the announcement sound, or nothing.
#include "server/quests/QuestKindWorld.h"

namespace {

// Every record but Silent sets Announce 1, so in the first test only the Boss and EventOnly flags
// can account for LoudBoss and LoudEvent staying quiet.
constexpr const char* kQuestAnnouncementsRecords = R"(
Loud
{
    Type Quest
    QuestType KillMonsters
    Announce 1
    AnnounceSound "Sounds/horn.ogg"
    DuplicatesAllowed 1
}
LoudBoss
{
    Type Quest
    QuestType BossKing
    Boss 1
    Announce 1
    DuplicatesAllowed 1
}
LoudEvent
{
    Type Quest
    QuestType Siege
    EventOnly 1
    Announce 1
    DuplicatesAllowed 1
}
Silent
{
    Type Quest
    QuestType Siege
    DuplicatesAllowed 1
}
Sieged
{
    Type Quest
    QuestType Siege
    Announce 1
    DuplicatesAllowed 1
}
Tainted
{
    Type Quest
    QuestType PoisonedSupply
    Announce 1
    TitleList "SupplyAle"
    DuplicatesAllowed 1
}
Warring
{
    Type Quest
    QuestType War
    Announce 1
    DuplicatesAllowed 1
}
)";

class QuestAnnouncements : public QuestKindWorld {
protected:
    QuestAnnouncements() { Load(kQuestAnnouncementsRecords); }

    // Counts client lines holding "msg 3 ", which these tests treat as one per announced line: the
    // title, then the kind's news line if it has one.
    int32_t CountNews() const { return CountLinesWith("msg 3 "); }
};

} // namespace

TEST_F(QuestAnnouncements, ABossOrEventOnlyQuestIsNeverAnnounced)
{
    // Cleared first, so any counted line can only come from the quests made below.
    game->GetClientLines().clear();
    Make("LoudBoss");
    Make("LoudEvent");
    Make("Silent");
    EXPECT_EQ(CountNews(), 0);
    // Loud's AnnounceSound is never played here, so an empty sound list means none of the three
    // announced at all.
    EXPECT_TRUE(game->GetSounds().empty());
}

TEST_F(QuestAnnouncements, AKindWithoutANewsLineStillSendsItsTitle)
{
    game->GetClientLines().clear();
    Quest* loud = Make("Loud");
    ASSERT_NE(loud, nullptr);
    // Loud is a KillMonsters quest and gets no news line of its own, so one line means the title
    // alone.
    EXPECT_EQ(CountNews(), 1) << "the title alone";
}

TEST_F(QuestAnnouncements, EachKindSpeaksItsOwnLineAfterItsTitle)
{
    game->GetClientLines().clear();
    Make("Sieged");
    // Two lines, title first, so back() is the kind's line.
    ASSERT_EQ(CountNews(), 2);
    EXPECT_NE(game->GetClientLines().back().find("$$QuestAnnounceSiege$$"), std::string::npos);

    game->GetClientLines().clear();
    Quest* tainted = Make("Tainted");
    ASSERT_NE(tainted, nullptr);
    EXPECT_NE(game->GetClientLines().back().find("QuestAnnouncePoisonedSupply"), std::string::npos);
    // npcId picks the title from TitleList: 0 is its only entry, SupplyAle, while 5 lies outside
    // the list and gives no name.
    tainted->npcId = 0;
    EXPECT_NE(tainted->BuildAnnouncement().find("SupplyAle"), std::string::npos);
    tainted->npcId = 5;
    EXPECT_EQ(tainted->BuildAnnouncement().find("SupplyAle"), std::string::npos) << "outside the list: no name";

    Quest* war = Make("Warring");
    ASSERT_NE(war, nullptr);
    // Two goals with wolf and bear targets, whose names the war line joins.
    war->goals.assign(2, QuestGoal{});
    war->goals[0].target = gameData.FindMonsterType("MonsterWolf");
    war->goals[1].target = gameData.FindMonsterType("MonsterBear");
    std::string line = war->BuildAnnouncement();
    EXPECT_NE(line.find("QuestAnnounceWar"), std::string::npos);
    // Mended: a name the records give as a token was wrapped in another, and a name of two words
    // ("Restless Ghost") showed its marks.
    EXPECT_NE(line.find("~<$$Wolf$$@@$$Bear$$@@>~"), std::string::npos) << line;
}
