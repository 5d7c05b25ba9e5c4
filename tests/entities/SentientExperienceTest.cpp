// SentientExperienceTest -- experience gains, the debt after deaths and level-ups.
#include "entities/SentientWorld.h"
#include "entities/Attachments.h"

#include "entities/EntityCovenant.h"

#include <gtest/gtest.h>

namespace {

// Fixture whose SetUp appends a ClassWarden record to kRecords and makes a fresh hero from
// MakeTester(0, ...) with each of the five attributes at 10.
class SentientExperience : public SentientWorld {
protected:
    void SetUp() override
    {
        // Class 2 gains fractions a level, one of them a loss.
        LoadRecords(std::string(kRecords) + "ClassWarden\n{\n Type Class\n StrengthPerLevel -0.5\n DexterityPerLevel 1\n"
                                            " IntelligencePerLevel 0.5\n SpiritPerLevel 0.7\n}\n");
        hero = MakeTester(0, 10, 10, 10, 10, 10);
    }

    // 100 points a kill of the same level, scaled by the factor.
    int32_t Gain(float factor) { return hero->GainExperience(hero->GetStat(CharacterStat::Level), 0, factor); }

    // Null until SetUp makes the hero.
    Sentient* hero = nullptr;
};

// Covenant stub that answers every query with a neutral value. It keeps, in call order, each
// multiplier given to RecordMemberExperience and each amount given to OnMemberGainedExperience, so
// a test can see what a gain reported.
class RecordingCovenant : public EntityCovenant {
public:
    bool IsMember(const Sentient&) const override { return true; }
    WorldPos GetHomePosition() const override { return {}; }
    Entity* GetHomeEntity() const override { return nullptr; }
    int32_t GetHomeStat(int32_t) const override { return 0; }
    void RecomputeTotals() override {}
    void ModifyMemberStat(int32_t, int32_t&, int32_t) const override {}
    void OnMemberDied(Sentient&) override {}
    void RecordMemberExperience(int32_t, int32_t, float multiplier) override { multipliers.push_back(multiplier); }
    void OnMemberGainedExperience(Sentient&, int32_t amount) override { gains.push_back(amount); }
    bool IsRaiding() const override { return false; }
    bool IsBeingRaided() const override { return false; }
    int32_t GetRaidTarget() const override { return -1; }
    bool IsRecruitRaiding(const Actor&) const override { return false; }
    bool HasActiveAdventure() const override { return false; }
    bool GetTravelDestination(WorldPos&) const override { return false; }
    std::vector<float> multipliers;
    std::vector<int32_t> gains;
};

} // namespace

TEST_F(SentientExperience, AtLevelOneHundredTheLastPointIsNeverReached)
{
    hero->stats.Set(CharacterStat::Level, 100);
    hero->stats.Set(CharacterStat::XpNeeded, 1000);
    hero->stats.Set(CharacterStat::Xp, 990);
    // The gain is reported in full (100 × 0.5 = 50), but Xp stops at 999, one short of XpNeeded,
    // and the level stays at 100.
    EXPECT_EQ(Gain(0.5f), 50);
    EXPECT_EQ(hero->GetStat(CharacterStat::Xp), 999);
    EXPECT_EQ(hero->GetStat(CharacterStat::Level), 100);
}

TEST_F(SentientExperience, ALargeGainRaisesSeveralLevels)
{
    hero->stats.Set(CharacterStat::Xp, 500);
    // Starting from 500 points, 2500 more take the hero three levels, from 1 to 4, and leave no
    // points over. Dexterity 13 is 10 plus one for each of those three levels.
    EXPECT_EQ(Gain(25.0f), 2500);
    EXPECT_EQ(hero->GetStat(CharacterStat::Level), 4);
    EXPECT_EQ(hero->GetStat(CharacterStat::Xp), 0);
    EXPECT_EQ(hero->GetStat(CharacterStat::BaseStrength), 12) << "capped by MaxBaseStrength 12";
    EXPECT_EQ(hero->GetStat(CharacterStat::BaseDexterity), 13) << "no cap";
    EXPECT_EQ(hero->health, hero->maxHealth);

    // Fractions add up over the levels, taken whole as they pass: from level 1 to 10, -0.5 a
    // level loses floor(-5) - floor(-0.5), 0.5 gains 5 - 0 and 0.7 gains 7 - 0.
    Sentient* warden = MakeTester(2, 10, 10, 10, 10, 10);
    // Factor 90 at level 1 is 9000 points, enough for nine level-ups to level 10.
    warden->GainExperience(1, 0, 90.0f);
    ASSERT_EQ(warden->GetStat(CharacterStat::Level), 10);
    // The nine levels give 10 - 4 = 6 and 10 + 9 = 19. The third attribute has no per-level line
    // in the record and stays 10. The last two give 10 + 5 = 15 and 10 + 7 = 17.
    const int32_t attributes[] = {6, 19, 10, 15, 17};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(warden->GetStat(CharacterStat::BaseStrength + i), attributes[i]) << i;
}

TEST_F(SentientExperience, DebtHalvesThePartThatPaysIt)
{
    hero->stats.Set(CharacterStat::XpDebt, 100);
    // With 100 owed, all 40 points go to the debt and only half of them, 20, are kept, so 60 stays
    // owed.
    EXPECT_EQ(hero->PayXpDebt(40), 20);
    EXPECT_EQ(hero->GetStat(CharacterStat::XpDebt), 60);
    hero->stats.Set(CharacterStat::XpDebt, 30);
    // With 30 owed, 30 of the 40 points pay it and give 15, and the last 10 come whole, for 25 in
    // all; the debt is cleared.
    EXPECT_EQ(hero->PayXpDebt(40), 25);
    EXPECT_EQ(hero->GetStat(CharacterStat::XpDebt), 0);
}

TEST_F(SentientExperience, DeathAddsDebtCappedAtALevel)
{
    game.experienceLoss = 0.15f;
    // 0.15 of the hero's 1000-point level adds 150. At 950 owed, the same death adds only 50,
    // because the debt stops at that level's 1000.
    EXPECT_EQ(hero->AddXpDebtOnDeath(), 150);
    hero->stats.Set(CharacterStat::XpDebt, 950);
    EXPECT_EQ(hero->AddXpDebtOnDeath(), 50);
    // Reducing takes the amount off and stops at zero: 1000 - 400 = 600, then 600 - 5000 gives 0.
    hero->ReduceXpDebt(400);
    EXPECT_EQ(hero->GetStat(CharacterStat::XpDebt), 600);
    hero->ReduceXpDebt(5000);
    EXPECT_EQ(hero->GetStat(CharacterStat::XpDebt), 0);
}

TEST_F(SentientExperience, TheDeadRiseALevelButStayDead)
{
    hero->health = 0;
    // LevelUp raises the level but does not bring a hero at 0 health back.
    hero->LevelUp();
    EXPECT_EQ(hero->GetStat(CharacterStat::Level), 2);
    EXPECT_EQ(hero->health, 0);
}

TEST_F(SentientExperience, LevelUpRefillsPowerWhenTheClassSaysSo)
{
    // The class 1 tester is refilled to MaxPower on a level-up; the class 0 hero keeps its Power
    // of 1.
    Sentient* drainer = MakeTester(1, 0, 0, 0, 5, 5);
    drainer->stats.Set(CharacterStat::Power, 1);
    drainer->LevelUp();
    EXPECT_EQ(drainer->GetStat(CharacterStat::Power), drainer->GetStat(CharacterStat::MaxPower));
    hero->stats.Set(CharacterStat::Power, 1);
    hero->LevelUp();
    EXPECT_EQ(hero->GetStat(CharacterStat::Power), 1);
}

TEST_F(SentientExperience, NoPointsNeededMeansNoLevelUp)
{
    // With XpNeeded at 0, the points are still added but no level is taken.
    hero->stats.Set(CharacterStat::XpNeeded, 0);
    EXPECT_EQ(Gain(1.0f), 100);
    EXPECT_EQ(hero->GetStat(CharacterStat::Level), 1);
    EXPECT_EQ(hero->GetStat(CharacterStat::Xp), 100);
}

TEST_F(SentientExperience, ACreatureThatCannotLearnGainsNothing)
{
    // A Sentient whose CanGainExperience is false gets a return of 0 and its Xp stays at 0.
    struct Unteachable : Sentient {
        bool CanGainExperience() const override { return false; }
    };
    auto* mule = Spawn<Unteachable>();
    EXPECT_EQ(mule->GainExperience(1, 0, 1.0f), 0);
    EXPECT_EQ(mule->GetStat(CharacterStat::Xp), 0);
}

TEST_F(SentientExperience, DiscoveryKindsUseTheirOwnFactors)
{
    // At factor 1 and level 1, a secret gives 300 and a level discovery gives 50, against 100 for
    // a kill.
    EXPECT_EQ(hero->GainExperience(1, ExperienceKind::kSecret, 1.0f), 300);
    EXPECT_EQ(hero->GainExperience(1, ExperienceKind::kLevel, 1.0f), 50);
}

TEST_F(SentientExperience, CovenantHearsOfTheGainAndShowsTheLevelUp)
{
    RecordingCovenant covenant;
    game.covenants.push_back(&covenant);
    // Joining covenant 0 routes the gain to the stub: one call carries the 1000 points and one
    // carries the factor 10.
    hero->covenantIndex = 0;
    EXPECT_EQ(Gain(10.0f), 1000);
    EXPECT_EQ(covenant.gains, (std::vector<int32_t>{1000}));
    EXPECT_EQ(covenant.multipliers, (std::vector<float>{10.0f}));
    EXPECT_EQ(CountAttachedTo(game, *hero), 1) << "the level-up effect hangs on the hero";
    // Two seconds of stepping are enough for the level-up attachment to be gone.
    game.StepFor(2.0f);
    EXPECT_EQ(CountAttachedTo(game, *hero), 0);
}
