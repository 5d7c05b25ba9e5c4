// ShippedPlayerTest -- a new character of the shipped class joins the fake game from its record, takes its starting items, levels twice and reads its player part back field by field.
#include "core/EventSystem.h"
#include "core/MessageBuffer.h"
#include "core/RandomSystem.h"
#include "core/TypeRegistry.h"
#include "entities/FakeGameServices.h"
#include "entities/Inventory.h"
#include "entities/JoiningCharacter.h"
#include "entities/Player.h"
#include "entities/SkillList.h"
#include "rules/CharacterClass.h"
#include "rules/skills/SkillBase.h"
#include "rules/skills/SkillDefinition.h"
#include "rules/skills/SkillTree.h"
#include "rules/ShippedRulesWorld.h"
#include "support/NewCharacterRecord.h"
#include "support/LogLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ShippedPlayer : public ShippedRulesWorld {
protected:
    ShippedPlayer() : random(0x5eed)
    {
        // The fixture points the four globals at its own members, so they must be set before any
        // Player is made. The destructor clears them before those members are destroyed.
        gEventSystem = &events;
        gTypeRegistry = &types;
        gRandomSystem = &random;
        gGameServices = &fake;
        // Entity's event class is registered before Player's, both against this fixture's event
        // system and type registry.
        Entity::RegisterEventClass(events, types);
        Player::RegisterEventClass(events, types);
        // The fake world offers two levels. Every player in these tests is placed on level 0.
        fake.levelCount = 2;
    }
    ~ShippedPlayer() override
    {
        // The fake's entities are destroyed first, while the globals still point at this fixture's
        // systems. This includes every player the tests created and never deleted.
        fake.DestroyAll();
        gGameServices = nullptr;
        gRandomSystem = nullptr;
        gTypeRegistry = nullptr;
        gEventSystem = nullptr;
    }

    // Lists a bag's occupied slots in slot order as "name xcount", for example "LeatherSatchel x1"
    // for a single satchel. Empty slots are skipped, so the list keeps the order of the items but
    // not their slot numbers.
    std::vector<std::string> ItemNames(const Player& player, int32_t bag) const
    {
        std::vector<std::string> names;
        // The slot count is asked of the inventory on each pass rather than assumed.
        for (int32_t slot = 0; slot < player.inventory->GetSlotCount(bag); ++slot)
            if (const ItemBase* item = player.inventory->GetItem(bag, slot))
                names.push_back(std::string(item->GetEntry()->GetName()) + " x" + std::to_string(item->GetStackCount()));
        return names;
    }

    // A new character of the class, read from the settings a joining client sends.
    Player* JoinNew(int32_t classIndex, const std::string& name)
    {
        // The new player is handed to fake.AddEntity, and -1 means it was not added. Failures here
        // are EXPECTs, not ASSERTs, so the caller still gets the pointer and its own checks report
        // what went wrong.
        auto* player = new Player();
        // Every joining player starts on level 0 at (300, 300).
        WorldPos start;
        start.level = 0;
        start.x = 300.0f;
        start.y = 300.0f;
        player->SetPosition(start);
        EXPECT_NE(fake.AddEntity(player), -1);
        // The record is built from the game data for this class and name, then read back the way a
        // joining client's settings would be.
        MessageBuffer record = NewCharacterRecord(gameData, name, classIndex);
        EXPECT_TRUE(ReadJoiningCharacter(*player, record));
        return player;
    }

    // The skills of the class's trees that the player holds at a level bought with points.
    std::vector<std::string> KnownPointSkills(const Player& player, const CharacterClass& playerClass) const
    {
        // A skill is kept only if its definition is neither basic nor gated by a stat (statReq
        // None) and the player holds it above level 0. That leaves the skills bought with points.
        // Trees and indices are walked in ascending order, so the result can be compared element
        // by element with TreeStarts.
        std::vector<std::string> names;
        for (int32_t tree = 0; tree < kMaxSkillTrees; ++tree) {
            const SkillTree* skills = playerClass.GetSkillTree(tree);
            // The "skills &&" in the loop condition ends the inner loop at once for a tree slot
            // the class does not fill.
            for (int32_t index = 0; skills && index < static_cast<int32_t>(skills->skills.size()); ++index) {
                // FindSkill can give null for a tree and index the player lacks, so each link is
                // checked before use.
                const SkillBase* skill = player.skillList->FindSkill(tree, index);
                if (skill && skill->definition && !skill->definition->basicSkill &&
                    skill->definition->statReq == CharacterStat::None && skill->GetLevel() > 0)
                    names.emplace_back(skill->definition->GetEntry()->GetName());
            }
        }
        return names;
    }

    // The first "StartingSkills" point-bought skills of each of the class's trees.
    std::vector<std::string> TreeStarts(const CharacterClass& playerClass) const
    {
        // Uses the same order and the same filter as KnownPointSkills, but reads the class data.
        // Only indices below the tree's startingSkills count are kept. For example, a tree with
        // startingSkills 2 whose index 1 is basic contributes only index 0's name.
        std::vector<std::string> names;
        for (int32_t tree = 0; tree < kMaxSkillTrees; ++tree)
            if (const SkillTree* skills = playerClass.GetSkillTree(tree))
                for (int32_t index = 0; index < skills->startingSkills; ++index)
                    if (const SkillDefinition* skill = skills->GetSkill(index);
                        skill && !skill->basicSkill && skill->statReq == CharacterStat::None)
                        names.emplace_back(skill->GetEntry()->GetName());
        return names;
    }

    // Declared in this order and destroyed in reverse after the destructor body has already
    // cleared the globals.
    EventSystem events;
    TypeRegistry types;
    RandomSystem random;
    FakeGameServices fake;
};

} // namespace

TEST_F(ShippedPlayer, ANewWardenJoinsWithItsStartingItemsLevelsTwiceAndSendsItsPart)
{
    // A negative index means the class is missing from the game data, and the rest of the test
    // depends on it.
    int32_t warden = gameData.FindCharacterClassIndex("ClassWarden");
    ASSERT_GE(warden, 0);
    // The substring "arning" matches both "Warning" and "warning". Joining must not add a single
    // line holding either.
    int warningsBefore = CountLinesHolding(game.debug, "arning");
    // Repeats JoinNew's steps inline, but with ASSERTs, so a failed add or read stops this test
    // before its item checks.
    auto* player = new Player();
    WorldPos start;
    start.level = 0;
    start.x = 300.0f;
    start.y = 300.0f;
    player->SetPosition(start);
    ASSERT_NE(fake.AddEntity(player), -1);

    MessageBuffer record = NewCharacterRecord(gameData, "Ayla", warden);
    ASSERT_TRUE(ReadJoiningCharacter(*player, record));
    EXPECT_EQ(CountLinesHolding(game.debug, "arning"), warningsBefore);

    // The shipped warden starts with 40 money. The item lists are compared in slot order, so a
    // reordering of the starting items fails as surely as a missing one.
    EXPECT_EQ(player->stats.Get(CharacterStat::Money), 40);
    EXPECT_EQ(ItemNames(*player, InventoryGroupIndex::Main), std::vector<std::string>{"LeatherSatchel x1"});
    EXPECT_EQ(ItemNames(*player, InventoryGroupIndex::Bag1),
              (std::vector<std::string>{"HealingDraught x2", "TravelBread x1"}));
    EXPECT_EQ(ItemNames(*player, InventoryGroupIndex::Equipment),
              (std::vector<std::string>{"QuiltedTunic x1", "EmberKnife x1", "HuntingBow x1"}));

    // Two level-ups from a new character must reach level 3. The level is checked before the part
    // is read back.
    player->LevelUp();
    player->LevelUp();
    ASSERT_EQ(player->stats.Get(CharacterStat::Level), 3);

    // The part is read back in exactly the order WritePlayerPart writes it. Each read advances the
    // buffer, so one extra or missing read shifts every comparison after it.
    MessageBuffer part;
    player->WritePlayerPart(part);
    EXPECT_EQ(part.ReadInt(), player->entityNumber);
    EXPECT_EQ(part.ReadInt(), player->anim);
    // The third int is consumed without being compared.
    part.ReadInt();
    EXPECT_EQ(part.ReadInt(), player->mode);
    // The first ten stats are read by index. The listed indices then follow in write order, which
    // is not numeric order.
    for (int32_t stat = 0; stat < 10; ++stat)
        EXPECT_EQ(part.ReadInt(), player->stats.Get(stat)) << "attribute " << stat;
    const int32_t middle[] = {80, 81, 83, 85, 86, 87, 76, 70, 78, 84, 88, 89, 77, 93, 94, 95, 92, 96, 112, 113, 98, 99,
                              100, 101, 102, 110, 111};
    for (int32_t stat : middle)
        EXPECT_EQ(part.ReadInt(), player->stats.Get(stat)) << "stat " << stat;
    // Two groups, each an int that must be -1 followed by two floats whose values are not checked.
    for (int32_t gate = 0; gate < 2; ++gate) {
        EXPECT_EQ(part.ReadInt(), -1);
        part.ReadFloat();
        part.ReadFloat();
    }
    // Stats 10 through 69 follow in ascending order.
    for (int32_t stat = 10; stat < 70; ++stat)
        EXPECT_EQ(part.ReadInt(), player->stats.Get(stat)) << "skill " << stat;
    EXPECT_EQ(part.ReadUInt(), player->flags);
    // The inventory is decoded into a fresh Inventory rather than compared field by field. Its
    // Main slot 0 must hold something, as the satchel did above.
    Inventory mirror;
    ASSERT_TRUE(mirror.Read(part, false, 51));
    EXPECT_NE(mirror.GetItem(InventoryGroupIndex::Main, 0), nullptr);
    EXPECT_EQ(part.ReadString(), "Ayla");
    EXPECT_EQ(part.ReadInt(), 0);  // no party
    for (int32_t i = 0; i < PlayerStatistic::kCount; ++i)
        EXPECT_EQ(part.ReadInt(), player->statistics.Get(i)) << "statistic " << i;
    EXPECT_EQ(part.ReadUInt(), player->entityState);
    // Each quest slot is skipped in turn, and every Skip must succeed for the reads after it to
    // line up.
    for (int32_t slot = 0; slot < Player::kQuestSlotCount; ++slot)
        EXPECT_TRUE(QuestBase::Skip(part, false, 51)) << "quest " << slot;
    // One int per gate record the fake holds, and each must be 0.
    for (int32_t i = 0; i < fake.GetGateRecords().GetCount(); ++i)
        EXPECT_EQ(part.ReadInt(), 0);
    EXPECT_EQ(part.ReadInt(), -1);  // no automatic target
    // Explored levels and character flags come as bool vectors and must equal the player's own.
    std::vector<bool> explored;
    ASSERT_TRUE(part.ReadBoolVector(explored));
    EXPECT_EQ(explored, player->exploredLevels);
    std::vector<bool> flags;
    ASSERT_TRUE(part.ReadBoolVector(flags));
    EXPECT_EQ(flags, player->characterFlags);
    // An int of -1 and a float of 0 follow, then an empty int vector, which is the last field.
    EXPECT_EQ(part.ReadInt(), -1);
    EXPECT_FLOAT_EQ(part.ReadFloat(), 0.0f);
    std::vector<int32_t> gifts;
    ASSERT_TRUE(part.ReadIntVector(gifts));
    EXPECT_TRUE(gifts.empty()) << "no skill level's gift had yet";
    // No read ran past the end and no bytes remain, so the reads above account for the whole part
    // exactly.
    EXPECT_FALSE(part.Overrun());
    EXPECT_EQ(part.BytesLeft(), 0u);
}

TEST_F(ShippedPlayer, ANewCharacterOfEachClassKnowsExactlyItsTreesStartingSkills)
{
    // The loop condition declares the class pointer, so the loop stops at the first index with no
    // class. Classes without skill trees are skipped.
    int32_t classesWithTrees = 0;
    for (int32_t index = 0; const CharacterClass* playerClass = gameData.GetCharacterClass(index); ++index) {
        if (playerClass->GetSkillTreeCount() == 0)
            continue;
        ++classesWithTrees;
        // Each class gets its own name, for example "Starter0" for index 0.
        Player* player = JoinNew(index, "Starter" + std::to_string(index));
        // Compared in order, so a missing skill, an extra skill or a different order all fail, and
        // the message names the class.
        EXPECT_EQ(KnownPointSkills(*player, *playerClass), TreeStarts(*playerClass)) << playerClass->name;
    }
    // At least one class must have trees, or the loop above checked nothing.
    EXPECT_GE(classesWithTrees, 1);

    // A new warden fights with a blade and a bow and can mend its wounds, and learns the rest.
    const CharacterClass* warden = gameData.FindCharacterClass("ClassWarden");
    ASSERT_NE(warden, nullptr);
    // The warden holds exactly these three point-bought skills. Strike is at level 1 yet absent
    // from the list, so the filter excludes it as basic or stat-gated.
    Player* player = JoinNew(gameData.FindCharacterClassIndex("ClassWarden"), "Ayla");
    EXPECT_EQ(KnownPointSkills(*player, *warden),
              (std::vector<std::string>{"SkillWardenCleave", "SkillWardenAimedShot", "SkillWardenMend"}));
    EXPECT_EQ(player->skillList->FindSkillByName("SkillWardenStrike")->GetLevel(), 1);
}

TEST_F(ShippedPlayer, AWardenLowersABoughtSkillButNeverAStartingOne)
{
    Player* player = JoinNew(gameData.FindCharacterClassIndex("ClassWarden"), "Ayla");
    // Three points and 1000 money, so neither limits the raise below.
    player->stats.Set(CharacterStat::SkillPointsLeft, 3);
    player->stats.Set(CharacterStat::Money, 1000);
    const SkillBase* cleave = player->skillList->FindSkillByName("SkillWardenCleave");
    const SkillBase* hamstring = player->skillList->FindSkillByName("SkillWardenHamstring");
    ASSERT_TRUE(cleave && hamstring);
    // Hamstring starts at 0, so it is not a starting skill.
    ASSERT_EQ(hamstring->GetLevel(), 0);
    player->RaiseSkill(hamstring->treeIndex, hamstring->indexInTree);
    EXPECT_EQ(hamstring->GetLevel(), 1);
    // The points after buying are kept to check that lowering the skill gives some back.
    int32_t points = player->stats.Get(CharacterStat::SkillPointsLeft);
    player->LowerSkill(hamstring->treeIndex, hamstring->indexInTree);
    EXPECT_EQ(hamstring->GetLevel(), 0);
    // The refund only has to be greater than zero; its exact size is not fixed here.
    EXPECT_GT(player->stats.Get(CharacterStat::SkillPointsLeft), points) << "a bought level gives its points back";
    points = player->stats.Get(CharacterStat::SkillPointsLeft);
    // Cleave is a starting skill at level 1, so lowering it changes neither its level nor the
    // points.
    player->LowerSkill(cleave->treeIndex, cleave->indexInTree);
    EXPECT_EQ(cleave->GetLevel(), 1);
    EXPECT_EQ(player->stats.Get(CharacterStat::SkillPointsLeft), points) << "no free points from a starting skill";
}

// The first skill point a new warden earns buys a skill with the money it started with: neither
// the point nor the purse is wasted on a price no new character can pay.
TEST_F(ShippedPlayer, ANewWardensFirstSkillPointBuysASkillWithTheMoneyItStartedWith)
{
    Player* player = JoinNew(gameData.FindCharacterClassIndex("ClassWarden"), "Ayla");
    // One level-up from the join is expected to bring at least one skill point.
    player->LevelUp();
    // Money and points are read before the purchase so both changes can be measured.
    int32_t money = player->stats.Get(CharacterStat::Money);
    int32_t points = player->stats.Get(CharacterStat::SkillPointsLeft);
    ASSERT_GE(points, 1) << "the new level brings a skill point";
    const SkillBase* hamstring = player->skillList->FindSkillByName("SkillWardenHamstring");
    ASSERT_NE(hamstring, nullptr);
    ASSERT_EQ(hamstring->GetLevel(), 0);
    player->RaiseSkill(hamstring->treeIndex, hamstring->indexInTree);
    // On failure the message prints the tuning's price per point next to the money held.
    EXPECT_EQ(hamstring->GetLevel(), 1) << "a price of " << gameData.GetTuning().moneyPerSkillPoint
                                        << " a point is beyond the " << money << " a new warden holds";
    // Exactly one point is spent. Money falls but stays above zero.
    EXPECT_EQ(player->stats.Get(CharacterStat::SkillPointsLeft), points - 1);
    EXPECT_LT(player->stats.Get(CharacterStat::Money), money) << "the skill is paid for";
    EXPECT_GT(player->stats.Get(CharacterStat::Money), 0) << "and the purse is not emptied by it";
}

// The warden's toughness takes its level from total vitality: the base point that completes the
// next level names the skill once, by its own text, and a point short of that says nothing.
TEST_F(ShippedPlayer, TheVitalityPointThatBringsToughnessALevelNamesTheSkill)
{
    Player* player = JoinNew(gameData.FindCharacterClassIndex("ClassWarden"), "Ayla");
    ASSERT_NE(player->skillList, nullptr);
    const SkillBase* toughness = player->skillList->FindSkillByName("SkillWardenToughness");
    ASSERT_NE(toughness, nullptr);
    ASSERT_EQ(toughness->definition->statReq, CharacterStat::Vitality);
    // The number of requirement-stat points still missing for toughness's next level at its
    // current level.
    int32_t missing = toughness->definition->GetMissingRequirementPoints(toughness->GetLevel(), player->stats);
    ASSERT_GT(missing, 0);
    int32_t level = toughness->GetLevel();
    // Base vitality is raised to two points short, and stats are recalculated so the total
    // includes it. For example, with 5 missing it adds 3. Two attribute points then pay for the
    // two raises below.
    player->stats.Add(CharacterStat::BaseVitality, missing - 2);
    player->RecalculateStats(false);
    player->stats.Set(CharacterStat::AttributePointsLeft, 2);
    // Collects the fake's output lines that hold "HaveReceivedBonusSkill". The lines are cleared
    // first so nothing from the join is counted.
    auto notices = [this] {
        std::vector<std::string> found;
        for (const std::string& line : fake.lines)
            if (line.find("HaveReceivedBonusSkill") != std::string::npos)
                found.push_back(line);
        return found;
    };
    fake.lines.clear();
    // The first raise leaves one point missing, so no notice may appear.
    player->RaiseAttribute("Vitality");
    EXPECT_TRUE(notices().empty()) << "two points were missing";
    player->RaiseAttribute("Vitality");
    std::vector<std::string> told = notices();
    ASSERT_EQ(told.size(), 1u);
    // The skill's name sits between $$ markers and its new level between @@ markers. For example,
    // from level 1: "$$SkillWardenToughness$$@@2@@".
    std::string expected = "$$SkillWardenToughness$$@@" + std::to_string(level + 1) + "@@";
    EXPECT_NE(told[0].find("HaveReceivedBonusSkillXLevelY"), std::string::npos) << told[0];
    EXPECT_NE(told[0].find(expected), std::string::npos) << told[0];
    // The name markers must never appear with nothing between them.
    EXPECT_EQ(told[0].find("$$$$"), std::string::npos) << told[0];
}
