// SkillListBaseTest -- a skill list built from a class's trees: positions, level stats, links, rebuilds, reuse timers and use checks.
#include "rules/CharacterClass.h"
#include "rules/skills/FakeSkillUser.h"
#include "rules/skills/SkillBase.h"
#include "rules/skills/SkillListBase.h"
#include "rules/skills/SkillWorld.h"

namespace {

const char* const kSkillListSkills = R"(
Basic { Type Skill | BasicSkill 1 }
Slash { Type Skill | Power 5 }
Follow { Type Skill | Linked Slash }
Twice { Type Skill }
StrongStep { Type Skill | PointsReq 5 }
Strong { Type Skill | PerLevel StrongStep | StatReq Strength | PointsReq 10 }
Blade { Type Skill | WeaponType WeaponSword | RequiresShield 1 | Power 50 }
Strike { Type Skill | NeedsEnemy 1 }
Sweep { Type Skill | NeedsEnemy 1 | AllEnemies 1 }
Sure { Type Skill | NeedsEnemy 1 | AlwaysWorks 1 }
Ward { Type Skill | MaxSkillLevel 5 }
Hearth { Type Skill | Linked Ward | StartingSkillLevel 1 | BaseCost 2 | CostIncreasePerLevel 1 }
Rites { Type SkillTree | Skill Ward | Skill Hearth }
Heir { Type Class | SkillTree Rites }
First { Type SkillTree | Skill Basic | Skill Slash | Skill Twice }
Second { Type SkillTree | Skill Follow | Skill Nowhere | Skill Strong | Skill Twice }
Hero { Type Class | SkillTree First | SkillTree Missing | SkillTree Second }
Other { Type Class | SkillTree Second | StartStrength 12 | StartSpirit -3 | SpiritPerLevel 0.5 |
    StrengthPerLevel 30000000 | MinDamage 2 | MinDamagePerLevel 1.5 | ArmorPerLevel -0.75 |
    PrimaryColor 0.5 2 -1 | SecondaryColor 0.5 nothing }
)";

// Builds plain SkillBase entries and counts how often a rebuild finishes.
class TestSkillList : public SkillListBase {
public:
    int rebuilds = 0;

protected:
    std::unique_ptr<SkillBase> CreateSkill() override { return std::make_unique<SkillBase>(); }
    void AfterRebuild() override { ++rebuilds; }
};

class SkillListBaseTest : public SkillWorld {
protected:
    SkillListBaseTest() { LoadRecords(kSkillListSkills); }

    // Gives null for an unknown class name.
    const CharacterClass* Class(std::string_view name) const { return gameData.FindCharacterClass(name); }

    FakeSkillUser owner;
    TestSkillList list;
};

TEST_F(SkillListBaseTest, RebuildPlacesEverySkillOfTheClassTrees)
{
    // Hero's trees are First at 0, the unknown Missing at 1 and Second at 2; the five skills are
    // Basic, Slash, Follow, Strong and Twice, with Nowhere and the whole of tree 1 left empty.
    ASSERT_TRUE(list.Update(Class("Hero"), 0.0f, &owner));
    EXPECT_EQ(list.GetSkills().size(), 5u);
    EXPECT_EQ(list.FindSkill(0, 1)->definition, &Skill("Slash"));
    EXPECT_EQ(list.FindSkill(2, 2)->definition, &Skill("Strong"));
    EXPECT_EQ(list.FindSkill(1, 0), nullptr);
    EXPECT_EQ(list.FindSkill(2, 1), nullptr);
    // A skill in two places is one skill, at the last of them.
    EXPECT_EQ(list.FindSkill(0, 2), nullptr);
    EXPECT_EQ(list.FindSkillByName("Twice"), list.FindSkill(2, 3));
    // Skill names in the list match only in their exact case.
    EXPECT_EQ(list.FindSkillByName("twice"), nullptr);
    EXPECT_EQ(list.FindSkillByEntryIndex(Skill("Slash").GetEntry()->GetId()), list.FindSkill(0, 1));
    // Follow's Linked Slash makes the Slash entry its parent.
    EXPECT_EQ(list.FindSkill(2, 0)->parent, list.FindSkill(0, 1));
    EXPECT_EQ(list.FindSkill(0, 1)->owner, &owner);
}

TEST_F(SkillListBaseTest, LevelStatsFollowTreeAndIndexAndLinks)
{
    // In these rows the slot is 10 + 15·tree + index, so tree 2 index 4 is 44 and tree 3 index 14
    // is 69; tree 4 or index 15 gives 0. A basic skill gets 0 wherever it sits.
    const std::tuple<int32_t, int32_t, int32_t> slots[] = {{2, 4, 44}, {0, 0, 10}, {3, 14, 69}, {4, 0, 0}, {0, 15, 0}};
    for (auto [tree, index, slot] : slots) {
        list.Clear();
        EXPECT_EQ(list.AddSkill(&Skill("Slash"), &owner, tree, index)->GetSlotNumber(), slot);
    }
    EXPECT_EQ(list.AddSkill(&Skill("Basic"), &owner, 0, 0)->GetSlotNumber(), 0);
    EXPECT_EQ(list.AddSkill(nullptr, &owner, 0, 1), nullptr);

    // Follow takes its parent Slash's slot, Skill2, so both read level 3 from it; Basic is level 1
    // without any stat.
    list.Update(Class("Hero"), 0.0f, &owner);
    owner.stats[CharacterStat::Skill2] = 3;
    EXPECT_EQ(list.FindSkill(0, 1)->GetLevel(), 3);
    EXPECT_EQ(list.FindSkill(2, 0)->GetSlotNumber(), CharacterStat::Skill2);
    EXPECT_EQ(list.FindSkill(2, 0)->GetLevel(), 3);
    EXPECT_EQ(list.FindSkill(0, 0)->GetLevel(), 1);
    // Strong's level comes from Strength, not its slot: 10 reaches level 1 and each 5 more
    // another, so 20 is level 3.
    owner.stats[CharacterStat::Strength] = 20;
    EXPECT_EQ(list.FindSkill(2, 2)->GetLevel(), 3);
}

TEST_F(SkillListBaseTest, LinksThatLoopHaveNoLevelStat)
{
    list.Update(Class("Hero"), 0.0f, &owner);
    // Pointing Slash's parent at Follow, whose parent is Slash, makes a loop; the slot lookup then
    // gives 0 and the level 0 rather than a slot from the chain.
    SkillBase* slash = list.FindSkill(0, 1);
    slash->parent = list.FindSkill(2, 0);
    EXPECT_EQ(slash->GetSlotNumber(), 0);
    EXPECT_EQ(slash->GetLevel(), 0);
}

// Class values at a level truncate toward zero; levels past MaxLevel (100) count as MaxLevel and
// products past the int32 range saturate. Colours keep to 0..1; a short one is logged and black.
TEST_F(SkillListBaseTest, ClassStartAndLevelValuesTruncateClampAndSaturate)
{
    // Values are the start plus the per-level amount times the level, truncated toward zero:
    // spirit at level 1 is -3 + 0.5 = -2.5, kept as -2, and armor at level 3 is -2.25, kept as -2.
    // Level -4 counts as 0 and INT32_MAX as 100, where strength 12 + 100·30000000 passes INT32_MAX
    // and stops there and spirit is -3 + 50 = 47.
    const CharacterClass& other = *Class("Other");
    struct Case {
        int32_t level;
        int32_t strength;
        int32_t spirit;
        int32_t minDamage;
        int32_t armor;
    };
    const Case cases[] = {
        {0, 12, -3, 2, 0}, {1, 30000012, -2, 3, 0}, {3, 90000012, -1, 6, -2}, {-4, 12, -3, 2, 0},
        {INT32_MAX, INT32_MAX, 47, 152, -75},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(other.GetAttributeAtLevel(0, c.level), c.strength) << c.level;
        EXPECT_EQ(other.GetAttributeAtLevel(4, c.level), c.spirit) << c.level;
        EXPECT_EQ(other.minDamage.At(c.level), c.minDamage) << c.level;
        EXPECT_EQ(other.armor.At(c.level), c.armor) << c.level;
    }
    EXPECT_EQ(other.GetAttributeAtLevel(5, 1), 0);
    EXPECT_EQ(other.startAttributes[0], 12);
    // Hero never sets maxDamage, so it stays 0 at any level.
    EXPECT_EQ(Class("Hero")->maxDamage.At(9), 0);
    // PrimaryColor 0.5 2 -1 reads back as 0.5, 1, 0: each part is pulled to the nearer end of
    // 0..1.
    EXPECT_EQ(other.primaryColor.r, 0.5f);
    EXPECT_EQ(other.primaryColor.g, 1.0f);
    EXPECT_EQ(other.primaryColor.b, 0.0f);
    EXPECT_EQ(other.secondaryColor.r, 0.0f);
    EXPECT_EQ(CountLogged("^c005Class Other: SecondaryColor needs three numbers\n"), 1);
}

TEST_F(SkillListBaseTest, RebuildsOnlyWhenTheClassChangesAndTheListIsNotFixed)
{
    // A null class builds nothing; the first real class rebuilds, and asking for the same class
    // again does not, so AfterRebuild ran once.
    EXPECT_FALSE(list.Update(nullptr, 0.0f, &owner));
    EXPECT_TRUE(list.Update(Class("Hero"), 0.0f, &owner));
    EXPECT_FALSE(list.Update(Class("Hero"), 0.0f, &owner));
    EXPECT_EQ(list.rebuilds, 1);
    // Other has only Second, which becomes tree 0 with Follow, Strong and Twice, the unknown
    // Nowhere adding nothing. Slash is gone, so Follow has no parent.
    EXPECT_TRUE(list.Update(Class("Other"), 0.0f, &owner));
    EXPECT_EQ(list.GetSkills().size(), 3u);
    EXPECT_EQ(list.FindSkill(0, 0)->definition, &Skill("Follow"));
    EXPECT_EQ(list.FindSkill(0, 0)->parent, nullptr);

    // A fixed list does not rebuild, even when it is empty.
    TestSkillList fixed;
    fixed.fixed = true;
    EXPECT_FALSE(fixed.Update(Class("Hero"), 0.0f, &owner));
    EXPECT_TRUE(fixed.GetSkills().empty());
}

TEST_F(SkillListBaseTest, ReuseTimerCountsDownToZeroAndKeepsRunning)
{
    list.Update(Class("Hero"), 0.0f, &owner);
    SkillBase* slash = list.FindSkill(0, 1);
    EXPECT_TRUE(slash->IsReady());
    // Starting the timer by hand with 0.3 s left makes the skill not ready.
    slash->reuseTimer.running = 1;
    slash->reuseTimer.remaining = 0.3f;
    EXPECT_FALSE(slash->IsReady());
    // An update of 0.5 s stops the count at 0 rather than below it; the timer still reads as
    // running, yet the skill is ready and the fraction left is 0.
    list.Update(Class("Hero"), 0.5f, &owner);
    EXPECT_FLOAT_EQ(slash->GetRemainingReuseTime(), 0.0f);
    EXPECT_TRUE(slash->IsReady());
    EXPECT_TRUE(slash->reuseTimer.running);
    EXPECT_FLOAT_EQ(slash->GetReuseFraction(), 0.0f);
}

TEST_F(SkillListBaseTest, EquipmentIsCheckedBeforeAnythingElse)
{
    // Blade needs a sword in the primary hand and a shield in the secondary; only with both does
    // the check move on to power, where 0 is below 50. Swapping the sword for an axe fails the
    // equipment test again.
    SkillBase* blade = list.AddSkill(&Skill("Blade"), &owner, 0, 0);
    IntArray stats = Stats();
    EXPECT_EQ(blade->CanUse(&owner, stats, nullptr, 0), SkillUse::MissingEquipment);
    owner.Hold(EquipedLocation::HandPrimary, ItemRequirement::WeaponSword);
    EXPECT_EQ(blade->CanUse(&owner, stats, nullptr, 0), SkillUse::MissingEquipment);
    owner.Hold(EquipedLocation::HandSecondary, ItemRequirement::Shield);
    EXPECT_EQ(blade->CanUse(&owner, stats, nullptr, 0), SkillUse::NotEnoughPower);
    owner.Hold(EquipedLocation::HandPrimary, ItemRequirement::WeaponAxe);
    EXPECT_FALSE(blade->HasRequiredEquipment(&owner));
}

TEST_F(SkillListBaseTest, OnlyAnEnemySkillThatPicksOneTargetableFoeIsASingleEnemyAttack)
{
    // A shrouded foe is one that cannot be targeted.
    FakeSkillUser foe, shrouded;
    shrouded.targetable = false;
    struct Case {
        const char* skill;
        const FakeSkillUser* target;
        bool single;
    };
    // Only Strike is a single enemy attack: it needs an enemy, without AllEnemies or AlwaysWorks.
    // With it a null target still counts, an untargetable one does not; Sweep hits all enemies,
    // Sure always works and Slash needs no enemy.
    const Case cases[] = {{"Strike", nullptr, true}, {"Strike", &foe, true},     {"Strike", &shrouded, false},
                          {"Sweep", &foe, false},    {"Sure", &foe, false},      {"Slash", &foe, false}};
    for (const Case& c : cases) {
        SkillBase skill;
        skill.definition = &Skill(c.skill);
        EXPECT_EQ(skill.IsSingleEnemyAttack(c.target), c.single) << c.skill << (c.target ? " at a foe" : "");
    }
    EXPECT_FALSE(SkillBase().IsSingleEnemyAttack(nullptr)) << "no definition";
}

TEST_F(SkillListBaseTest, CostsAndTheSkillWantingAStat)
{
    list.Update(Class("Hero"), 0.0f, &owner);
    IntArray stats = Stats();
    // With Strength 12, Strong, whose StatReq is Strength, is the skill found; no skill wants
    // Dexterity. Strong sets no BaseCost or CostIncreasePerLevel, so its cost is 0.
    stats.Set(CharacterStat::Strength, 12);
    owner.stats[CharacterStat::Strength] = 12;
    EXPECT_EQ(list.FindSkillWantingStat(stats, CharacterStat::Strength), list.FindSkill(2, 2));
    EXPECT_EQ(list.FindSkillWantingStat(stats, CharacterStat::Dexterity), nullptr);
    EXPECT_EQ(list.FindSkill(2, 2)->GetCostForLevel(2), 0);
}

// A file kept the heir's hearth at 4 from before it shared the ward's level: the level the class
// starts it at was never bought, so three move, two of them up to the ward's highest, 5; the
// third, bought from level 3 (2 points and one more a level), is paid back. Mended: the refund
// was priced a level low, as if the class started the hearth at 0.
TEST_F(SkillListBaseTest, LevelsFoldedFromALinkedSkillCountFromTheLevelItsClassStartsItAt)
{
    // Heir's one tree holds Ward then Hearth; Hearth links to Ward and so shares its slot, Skill1,
    // while Skill2 holds the separate hearth level being folded in.
    list.Update(Class("Heir"), 0.0f, &owner);
    ASSERT_EQ(list.FindSkillByName("Hearth")->GetSlotNumber(), CharacterStat::Skill1);
    IntArray stats = Stats();
    stats.Set(CharacterStat::Skill2, 4);
    stats.Set(CharacterStat::Skill1, 3);
    // FoldLinkedLevels rewrites the stats in place: Hearth's 4 levels less the 1 its class starts
    // it at leave 3 to move; Ward rises from 3 to its MaxSkillLevel 5, Skill2 is emptied, and the
    // third level is refunded at its price from level 3, 2 + 1·3 = 5 points.
    SkillListBase::FoldLinkedLevels(*Class("Heir"), nullptr, stats);
    EXPECT_EQ(stats.Get(CharacterStat::Skill1), 5);
    EXPECT_EQ(stats.Get(CharacterStat::Skill2), 0);
    EXPECT_EQ(stats.Get(CharacterStat::SkillPointsLeft), 5);
}

} // namespace
