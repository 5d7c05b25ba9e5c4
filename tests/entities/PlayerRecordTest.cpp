// PlayerRecordTest -- the player's part of the game update byte by byte, and the character record a joining client sends: both forms, both world cases, cuts and hostile values.
#include "core/MessageBuffer.h"
#include "entities/CharacterSettings.h"
#include "entities/EntityWorld.h"
#include "entities/Inventory.h"
#include "entities/Item.h"
#include "entities/JoiningCharacter.h"
#include "entities/Player.h"
#include "entities/ScriptedQuest.h"
#include "support/LogLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

// Game records that LoadRecords parses for every test. The tests read ClassWanderer as class 0 and
// ClassSeer as class 1. InventorySize and BookshelfSize set the bag sizes 30 and 12 in the player
// part. MaxMoney caps saved money. Ration's MaxStack lets two starting rations share one stack.
// Grain's CovenantCurrency makes it stay behind in another world. The unknown starting item
// NoSuchItem does not stop a new character from joining. Load can insert extra GameSystem lines
// before GridSize.
constexpr const char* kRecordRecords = R"(
GameSystem
{
    InventorySize 30
    BookshelfSize 12
    MaxMoney 100000
    GridSize 32
}
Lunge
{
    Type Skill
    StatReq Strength
    PointsReq 5
}
Drill
{
    Type SkillTree
    StartingSkills 1
    Skill Lunge
}
ClassWanderer
{
    Type Class
    BaseSpeed 150
    HealthPerVit 5
    StartStrength 11
    StartDexterity 12
    StartVitality 13
    StartIntelligence 14
    StartSpirit 15
    SkillTree Drill
    StartingMoney 75
    StartingItem Satchel
    StartingItem Ration
    StartingItem Ration
    StartingItem NoSuchItem
    AutoStartItem Helm
}
ClassSeer
{
    Type Class
    BaseSpeed 140
    HealthPerVit 4
    StartStrength 5
    StartDexterity 6
    StartVitality 7
    StartIntelligence 8
    StartSpirit 9
}
Ration
{
    Type Item
    ItemType Other
    MaxStack 5
}
Grain
{
    Type Item
    ItemType Food
    CovenantCurrency 1
}
Satchel
{
    Type Item
    ItemType Bag
    BagSize 6
}
Helm
{
    Type Item
    ItemType Head
    Armor 3
}
Bag1
{
    Type Item
    ItemType Bag
    BagSize 4
}
StatusEffectBasicRegen
{
    Type StatusEffect
    BasicRegen 1
    Forever 1
    TickTime 1
    EffectType OnlyOne
    GroupName "BasicRegen"
}
)";

// What the client's writer puts in a loaded character's record; the test writer below lays it
// out in the record's order.
struct LoadedCharacter {
    std::string name = "Ayla";
    // Written into the record, but the join computes its own maximum, so a test can tell a
    // recomputed value from 999.
    int32_t maxHealth = 999;
    int32_t health = 30;
    // Class 1 is ClassSeer.
    int32_t classIndex = 1;
    // Left empty here; Saved() fills it with CharacterStat::Num words. An empty vector would still
    // be written, with a count of zero.
    std::vector<int32_t> stats;
    std::vector<int32_t> statistics;
    // Not owned, and WriteLoaded dereferences it without a check, so it must be set before
    // writing. Saved() points it at the fixture's savedInventory.
    const Inventory* inventory = nullptr;
    // Count-prefixed in the record. The round-trip test reads them back as character flags 0, 1
    // and 2.
    std::vector<int32_t> flags{1, 0, 1};
    // Set for a character coming back to the same world. Only then are the two gates and the
    // explored levels written.
    bool gatesKept = false;
    std::pair<int32_t, std::pair<float, float>> playerGate{-1, {0.0f, 0.0f}};
    std::pair<int32_t, std::pair<float, float>> raidGate{-1, {0.0f, 0.0f}};
    std::vector<int32_t> explored;
    int32_t difficulty = 0;
    uint32_t worldWord = 7;
    // With the party kept, firstFlags, secondFlags and recruits are all written. Without it, only
    // secondFlags are written.
    bool partyKept = false;
    // Written with no count, so the reader must already know their length. The tests give three
    // words, as many as the gate records SetUp adds.
    std::vector<int32_t> firstFlags;
    std::vector<int32_t> secondFlags;
    std::vector<int32_t> recruits;
    // Only when set are the level and the two coordinates written. The level must lie within the
    // four levels SetUp makes.
    bool hasPosition = false;
    int32_t positionLevel = 0;
    float positionX = 0.0f;
    float positionY = 0.0f;
    // {level stat, level} words of the skill gift record.
    std::vector<int32_t> skillGifts{10, 2};
    // Written as the record's last word, 1 or 0.
    bool livesCounted = true;
};

// Writes one empty quest record: seven ints, a float and four more ints, 48 bytes. Both the loaded
// record and the expected player part hold six of them, one per quest slot.
void WriteEmptyQuestWords(MessageBuffer& buffer)
{
    for (int32_t word : {-1, 0, 0, -1, 0, 0, 0})
        buffer.WriteInt(word);
    buffer.WriteFloat(0.0f);
    for (int32_t word : {0, 0, 0, 0})
        buffer.WriteInt(word);
}

void WriteWords(MessageBuffer& buffer, const std::vector<int32_t>& words, bool withCount)
{
    // Without the count, the reader cannot tell the list's length from the record itself.
    if (withCount)
        buffer.WriteInt(static_cast<int32_t>(words.size()));
    for (int32_t word : words)
        buffer.WriteInt(word);
}

// Lays out a loaded character's record in the order the reader consumes it. The word 1 marks the
// loaded form, while WriteNew starts with 0. The optional blocks appear only behind their own 1/0
// words: the gates with the explored levels, the party flags with the recruits, and the position.
// Because every word depends on the ones before it, tests that splice in a bad count must know the
// byte offset of each field.
void WriteLoaded(MessageBuffer& buffer, const LoadedCharacter& c)
{
    buffer.WriteInt(1);
    buffer.WriteString(c.name);
    buffer.WriteInt(c.maxHealth);
    buffer.WriteInt(c.health);
    buffer.WriteInt(c.classIndex);
    WriteWords(buffer, c.stats, true);
    WriteWords(buffer, c.statistics, true);
    // The second argument is false, the same flag the party test passes to Inventory::Read.
    c.inventory->Write(buffer, false);
    // Six empty quest records, whether or not the fixture makes quest objects.
    for (int32_t i = 0; i < 6; ++i)
        WriteEmptyQuestWords(buffer);
    WriteWords(buffer, c.flags, true);
    buffer.WriteInt(c.gatesKept ? 1 : 0);
    if (c.gatesKept) {
        for (const auto& gate : {c.playerGate, c.raidGate}) {
            buffer.WriteInt(gate.first);
            buffer.WriteFloat(gate.second.first);
            buffer.WriteFloat(gate.second.second);
        }
        WriteWords(buffer, c.explored, true);
    }
    buffer.WriteInt(c.difficulty);
    buffer.WriteUInt(c.worldWord);
    buffer.WriteInt(c.partyKept ? 1 : 0);
    if (c.partyKept) {
        WriteWords(buffer, c.firstFlags, false);
        WriteWords(buffer, c.secondFlags, false);
        WriteWords(buffer, c.recruits, true);
    } else {
        WriteWords(buffer, c.secondFlags, false);
    }
    buffer.WriteInt(c.hasPosition ? 1 : 0);
    if (c.hasPosition) {
        buffer.WriteInt(c.positionLevel);
        buffer.WriteFloat(c.positionX);
        buffer.WriteFloat(c.positionY);
    }
    WriteWords(buffer, c.skillGifts, true);
    buffer.WriteInt(c.livesCounted ? 1 : 0);
}

// Writes the new-character form. The bonus pairs appear, with their count, only when a list is
// given, so the caller must match whether UseNewCharSkillBonuses is loaded. Without that setting
// the tests pass nullptr; with it they pass a list, even an empty one. hardcore and loner end up
// as the kStaysDead and kLoner character flags.
void WriteNew(MessageBuffer& buffer, const std::string& name, int32_t classIndex,
              const std::vector<std::pair<int32_t, int32_t>>* bonuses, bool hardcore, bool loner)
{
    buffer.WriteInt(0);
    buffer.WriteString(name);
    buffer.WriteInt(classIndex);
    if (bonuses) {
        buffer.WriteInt(static_cast<int32_t>(bonuses->size()));
        for (const auto& [stat, level] : *bonuses) {
            buffer.WriteInt(stat);
            buffer.WriteInt(level);
        }
    }
    buffer.WriteInt(hardcore ? 1 : 0);
    buffer.WriteInt(loner ? 1 : 0);
}

class PlayerRecordWorld : public EntityWorld {
protected:
    // Runs before each test and before any Load. SetUp makes four levels, so a saved position or
    // gate level of -1, 4 or 9 is out of range. It adds three gate records and a quest maker,
    // which the quest test clears before Load so that no quest objects exist.
    void SetUp() override
    {
        Player::RegisterEventClass(events, types);
        game.levelCount = 4;
        game.gateRecords.Add(1, 0);
        game.gateRecords.Add(2, 0);
        game.gateRecords.Add(3, 1);
        game.questMaker = [] { return std::make_unique<ScriptedQuest>(); };
    }

    void Load(const std::string& extraSystem = "")
    {
        std::string records = kRecordRecords;
        // The text is inserted before "GridSize" inside the GameSystem block, followed by the same
        // indent. For example, "LimitedLives 1" becomes a GameSystem setting.
        if (!extraSystem.empty())
            records.insert(records.find("GridSize"), extraSystem + "\n    ");
        LoadRecords(records);
    }

    Player* Fresh()
    {
        auto* player = Spawn<Player>(100.0f, 100.0f);
        // Clears the log so later checks, such as the warp line, see only what the join wrote.
        game.lines.clear();
        return player;
    }

    // A record of a loaded Seer at level 7 with 4,321 copper, one helm in the main bag.
    LoadedCharacter Saved()
    {
        // Stats 0 to 4 become 20 to 24, and the round-trip test reads stat 0 as BaseStrength 20.
        LoadedCharacter c;
        c.stats.assign(CharacterStat::Num, 0);
        for (int32_t i = 0; i < 5; ++i)
            c.stats[static_cast<size_t>(i)] = 20 + i;
        c.stats[CharacterStat::Level] = 7;
        c.stats[CharacterStat::Money] = 4321;
        c.stats[CharacterStat::Xp] = 5555;
        c.stats[CharacterStat::Score] = 88;
        c.statistics.assign(PlayerStatistic::kCount, 0);
        c.statistics[PlayerStatistic::Deaths] = 3;
        c.statistics[PlayerStatistic::QuestsCompleted] = 9;
        // savedInventory is shared by every call, so it is emptied first. Otherwise a loop that
        // calls Saved() per case would stack helms. The returned record only points at it, which
        // is why a test can still add grain after Saved() and before WriteLoaded.
        savedInventory.DeleteAll();
        // Bag1 gets six cells, so the helm fits at cell 4.
        savedInventory.ResizeBag(InventoryGroupIndex::Bag1, 6);
        std::unique_ptr<ItemBase> helm = std::make_unique<Item>();
        helm->SetEntryByName("Helm");
        EXPECT_TRUE(savedInventory.PlaceItem(helm, InventoryGroupIndex::Bag1, 4, 0));
        c.inventory = &savedInventory;
        // Three words, read back as the second gate list's flags.
        c.secondFlags = {0, 1, 1};
        return c;
    }

    static std::vector<uint8_t> Bytes(const MessageBuffer& buffer)
    {
        return {buffer.Data(), buffer.Data() + buffer.Size()};
    }

    // Writing the player part is not free of effects: the animation restart word is sent only
    // once. Tests that compare before and after therefore take one throwaway snapshot first.
    static std::vector<uint8_t> Snapshot(Player& player)
    {
        MessageBuffer part;
        player.WritePlayerPart(part);
        return Bytes(part);
    }

    Inventory savedInventory;
};

} // namespace

// ---- The player part of the game update ---------------------------------------------------------

TEST_F(PlayerRecordWorld, PlayerPartLaysOutEveryFieldInOrder)
{
    Load();
    Player* player = Fresh();
    player->SetUpNew(0);
    // Each stat is set to 1000 plus its index, so every int in the expected bytes names the stat
    // it came from.
    for (int32_t stat = 0; stat < CharacterStat::Num; ++stat)
        player->stats.Set(stat, 1000 + stat);
    player->flags = 0x24u;
    player->entityState = 0x81u;
    player->playerName = "Ayla";
    player->gateLists[0].Get(1)->flag = true;
    player->SetCharacterFlag(CharacterFlag::kTutorialOver, true);
    // Index 4 of the gift levels comes out as stat 14 in the gift record, because the skill stats
    // start at 10.
    player->skillGiftLevels[4] = 3;

    MessageBuffer expected;
    expected.WriteInt(player->entityNumber);
    expected.WriteInt(-1);  // no animation plays without a model
    // Byte offset 8, the restart word that the next test watches. It stays zero while no animation
    // has started.
    expected.WriteInt(0);
    expected.WriteInt(0);
    for (int32_t stat = 0; stat < 10; ++stat)
        expected.WriteInt(1000 + stat);
    // After the first ten stats comes a fixed selection of 27 stats, not in index order.
    for (int32_t stat : {80, 81, 83, 85, 86, 87, 76, 70, 78, 84, 88, 89, 77, 93, 94, 95, 92, 96, 112, 113, 98, 99, 100,
                         101, 102, 110, 111})
        expected.WriteInt(1000 + stat);
    // A new player has no player gate and no raid gate. Each gate is written as level -1 and two
    // zero coordinates.
    for (int32_t gate = 0; gate < 2; ++gate) {
        expected.WriteInt(-1);
        expected.WriteFloat(0.0f);
        expected.WriteFloat(0.0f);
    }
    // The sixty skill stats, 10 through 69. The bonus test maps 10 to Skill1 and 69 to Skill60.
    for (int32_t stat = 10; stat < 70; ++stat)
        expected.WriteInt(1000 + stat);
    expected.WriteUInt(0x24u);
    // The inventory: 27 bags, each its slot count and an empty word per slot.
    expected.WriteInt(27);
    for (int32_t bag = 0; bag < 27; ++bag) {
        // Bag 0 has the 30 cells of InventorySize, and bag 25 has the 12 of BookshelfSize. Bags 1,
        // 6, 24 and 26 have their own fixed sizes, and the other bags have none.
        int32_t size = bag == 0 ? 30 : bag == 1 ? 18 : bag == 6 || bag == 24 ? 8 : bag == 25 ? 12 : bag == 26 ? 2 : 0;
        expected.WriteInt(size);
        for (int32_t slot = 0; slot < size; ++slot)
            expected.WriteRaw32(0u);
    }
    expected.WriteString("Ayla");
    // The party count, zero with no companions. The party test reads the count from this position.
    expected.WriteInt(0);
    for (int32_t i = 0; i < PlayerStatistic::kCount; ++i)
        expected.WriteInt(i == 8 || i == 12 || i == 14 ? -1 : 0);
    expected.WriteUInt(0x81u);
    for (int32_t slot = 0; slot < 6; ++slot)
        WriteEmptyQuestWords(expected);
    // The first gate list's flags. Index 1 is set by the gate flag raised above.
    for (int32_t flag : {0, 1, 0})
        expected.WriteInt(flag);
    expected.WriteInt(-1);
    WriteWords(expected, {1}, true);  // level 0, where the player stands
    std::vector<int32_t> characterFlags(CharacterFlag::kCount, 0);
    // kTutorialOver, set above, is character flag 0.
    characterFlags[0] = 1;
    WriteWords(expected, characterFlags, true);
    expected.WriteInt(-1);
    expected.WriteFloat(0.0f);
    WriteWords(expected, {14, 3}, true);  // the gift record: Skill5 has had level 3's gifts

    EXPECT_EQ(Snapshot(*player), Bytes(expected));
}

TEST_F(PlayerRecordWorld, PlayerPartSendsTheRestartWordOnceAfterAnAnimationStarts)
{
    Load();
    Player* player = Fresh();
    player->SetUpNew(0);
    constexpr size_t kRestartOffset = 8;
    // Consumes any restart word already pending, so the next snapshot shows only the start
    // signalled below.
    Snapshot(*player);
    player->OnAnimationEvent(0, AnimationSignal::Started, -1);
    // Low byte of the third int. The word is 1 in the first part after the start and 0 in every
    // part after that, so it is sent once.
    EXPECT_EQ(Snapshot(*player)[kRestartOffset], 1);
    EXPECT_EQ(Snapshot(*player)[kRestartOffset], 0);
    player->OnAnimationEvent(0, AnimationSignal::Ended, -1);
    // An animation ending raises no restart word.
    EXPECT_EQ(Snapshot(*player)[kRestartOffset], 0);
}

TEST_F(PlayerRecordWorld, PlayerPartNamesTheAutoTargetAndThePartyByNumber)
{
    Load();
    Player* player = Fresh();
    player->SetUpNew(0);
    auto* companion = Spawn<Sentient>(110.0f, 100.0f);
    // Gives the companion health before it joins the party.
    companion->health = companion->maxHealth = 10;
    player->AddCompanion(companion, 4);
    MessageBuffer part;
    player->WritePlayerPart(part);
    // Past the fixed head (4 + 10 + 27 ints, two gates, 60 skills, the flags), the inventory
    // and the name come the party's count and numbers.
    part.SetReadPos(4 * (4 + 10 + 27 + 6 + 60 + 1));
    Inventory scratch;
    ASSERT_TRUE(scratch.Read(part, false, 51));
    // The name is empty because the player was set up without one.
    EXPECT_EQ(part.ReadString(), "");
    EXPECT_EQ(part.ReadInt(), 1);
    EXPECT_EQ(part.ReadInt(), companion->entityNumber);
}

// ---- A new character -----------------------------------------------------------------------------

TEST_F(PlayerRecordWorld, NewCharacterTakesClassNameFlagsAndStartingEquipment)
{
    Load();
    Player* player = Fresh();
    MessageBuffer record;
    WriteNew(record, "Brannoc", 0, nullptr, true, true);
    // Read as class 0, ClassWanderer, hardcore and loner.
    ASSERT_TRUE(ReadJoiningCharacter(*player, record));
    EXPECT_EQ(player->playerName, "Brannoc");
    EXPECT_EQ(player->stats.Get(CharacterStat::Class), 0);
    EXPECT_EQ(player->stats.Get(CharacterStat::BaseSpirit), 15);
    EXPECT_TRUE(player->GetCharacterFlag(CharacterFlag::kStaysDead));
    EXPECT_TRUE(player->GetCharacterFlag(CharacterFlag::kLoner));
    EXPECT_EQ(player->stats.Get(CharacterStat::Money), 75);
    // The satchel goes into the main bag's first cell and opens Bag1 with its BagSize of 6. The
    // rations then land in that bag, and the unknown item is passed over.
    const ItemBase* satchel = player->inventory->GetItem(InventoryGroupIndex::Main, 0);
    ASSERT_NE(satchel, nullptr);
    EXPECT_EQ(satchel->GetEntry()->GetName(), "Satchel");
    EXPECT_EQ(player->inventory->GetSlotCount(InventoryGroupIndex::Bag1), 6);
    const ItemBase* rations = player->inventory->GetItem(InventoryGroupIndex::Bag1, 0);
    ASSERT_NE(rations, nullptr);
    EXPECT_EQ(rations->GetEntry()->GetName(), "Ration");
    EXPECT_EQ(rations->GetStackCount(), 2);  // the second merged into the first
    EXPECT_EQ(player->inventory->GetItem(InventoryGroupIndex::Bag1, 1), nullptr);
    // The AutoStartItem is equipped in the head slot instead of being packed.
    const ItemBase* helm = player->inventory->GetItem(InventoryGroupIndex::Equipment, EquipedLocation::Head);
    ASSERT_NE(helm, nullptr);
    EXPECT_EQ(helm->GetEntry()->GetName(), "Helm");
    EXPECT_EQ(player->health, player->maxHealth);
}

// A new character's own stash holds one bag in its first place, whose cells are open at once; a
// loaded character keeps the stash it saved and gets no second bag.
TEST_F(PlayerRecordWorld, NewCharacterFindsOneBagInItsOwnStashAndALoadedOneNoMore)
{
    Load();
    Player* fresh = Fresh();
    MessageBuffer record;
    WriteNew(record, "Brannoc", 0, nullptr, false, false);
    ASSERT_TRUE(ReadJoiningCharacter(*fresh, record));
    const ItemBase* bag = fresh->inventory->GetItem(InventoryGroupIndex::Stash, 0);
    ASSERT_NE(bag, nullptr);
    EXPECT_EQ(bag->GetEntry()->GetName(), "Bag1");
    EXPECT_EQ(fresh->inventory->CountItems(InventoryGroupIndex::Stash), 1);
    // Bag1's BagSize of 4 opens four stash cells. The second stash bag gets none.
    EXPECT_EQ(fresh->inventory->GetSlotCount(InventoryGroupIndex::StashBag1), 4);
    EXPECT_EQ(fresh->inventory->GetSlotCount(InventoryGroupIndex::StashBag2), 0);

    Player* loaded = Fresh();
    MessageBuffer saved;
    WriteLoaded(saved, Saved());
    ASSERT_TRUE(ReadJoiningCharacter(*loaded, saved));
    EXPECT_EQ(loaded->inventory->CountItems(InventoryGroupIndex::Stash), 0);
}

TEST_F(PlayerRecordWorld, NewCharacterNameIsCutTo63Bytes)
{
    Load();
    Player* player = Fresh();
    MessageBuffer record;
    // Class 1 with a 200-byte name. The name is kept only up to 63 bytes.
    WriteNew(record, std::string(200, 'n'), 1, nullptr, false, false);
    ASSERT_TRUE(ReadJoiningCharacter(*player, record));
    EXPECT_EQ(player->playerName, std::string(63, 'n'));
    EXPECT_FALSE(player->GetCharacterFlag(CharacterFlag::kLoner));
}

TEST_F(PlayerRecordWorld, NewCharacterSkillBonusesRaiseTheSkillStats)
{
    // Turns on the bonus list in the new-character record, so WriteNew must be given one.
    Load("UseNewCharSkillBonuses 1");
    Player* player = Fresh();
    // Stat 10 is the first skill and 69 the last, the two ends of the range the reader accepts.
    std::vector<std::pair<int32_t, int32_t>> bonuses{{10, 2}, {69, 3}};
    MessageBuffer record;
    WriteNew(record, "Brannoc", 0, &bonuses, false, false);
    ASSERT_TRUE(ReadJoiningCharacter(*player, record));
    EXPECT_EQ(player->stats.Get(CharacterStat::Skill1), 3);  // one from the class's tree, two given
    EXPECT_EQ(player->stats.Get(CharacterStat::Skill60), 3);
}

TEST_F(PlayerRecordWorld, NewCharacterLivesComeFromTheDifficultyAndTheAdventure)
{
    Load("LimitedLives 1");
    Player* player = Fresh();
    MessageBuffer record;
    WriteNew(record, "Brannoc", 0, nullptr, false, false);
    ASSERT_TRUE(ReadJoiningCharacter(*player, record));
    // No world: no lives of its own and no change, so the one life the player has is the last.
    EXPECT_EQ(player->stats.Get(CharacterStat::Lives), 0);
}

// ---- A loaded character ------------------------------------------------------------------------

TEST_F(PlayerRecordWorld, LoadedCharacterRoundTripsStatsInventoryAndFlags)
{
    Load();
    Player* player = Fresh();
    LoadedCharacter saved = Saved();
    MessageBuffer record;
    WriteLoaded(record, saved);
    ASSERT_TRUE(ReadJoiningCharacter(*player, record));
    EXPECT_EQ(player->playerName, "Ayla");
    EXPECT_EQ(player->stats.Get(CharacterStat::Class), 1);
    EXPECT_EQ(player->stats.Get(CharacterStat::BaseStrength), 20);
    EXPECT_EQ(player->stats.Get(CharacterStat::Level), 7);
    EXPECT_EQ(player->stats.Get(CharacterStat::Money), 4321);
    EXPECT_EQ(player->stats.Get(CharacterStat::Xp), 5555);
    EXPECT_EQ(player->statistics.Get(PlayerStatistic::Deaths), 3);
    EXPECT_EQ(player->statistics.Get(PlayerStatistic::QuestsCompleted), 9);
    const ItemBase* helm = player->inventory->GetItem(InventoryGroupIndex::Bag1, 4);
    ASSERT_NE(helm, nullptr);
    EXPECT_EQ(helm->GetEntry()->GetName(), "Helm");
    // The saved inventory never sized the bookshelf, so its 12 cells come from BookshelfSize.
    EXPECT_EQ(player->inventory->GetSlotCount(InventoryGroupIndex::Bookshelf), 12);
    // Saved before the spare weapon set had cells, the character comes back with both its hands.
    ASSERT_EQ(savedInventory.GetSlotCount(InventoryGroupIndex::Backup), 0);
    EXPECT_EQ(player->inventory->GetSlotCount(InventoryGroupIndex::Backup), 2);
    EXPECT_TRUE(player->GetCharacterFlag(0));
    EXPECT_FALSE(player->GetCharacterFlag(1));
    EXPECT_TRUE(player->GetCharacterFlag(2));
    // Another world: the saved gates and explored levels stay behind, the second list's flags come.
    EXPECT_EQ(player->playerGatePosition.level, -1);
    EXPECT_FALSE(player->gateLists[1].Get(0)->flag);
    EXPECT_TRUE(player->gateLists[1].Get(1)->flag);
    EXPECT_TRUE(player->gateLists[1].Get(2)->flag);
    EXPECT_FALSE(player->gateLists[0].Get(1)->flag);
}

TEST_F(PlayerRecordWorld, LoadedCharacterHealthIsClampedToTheRecomputedMaximum)
{
    Load();
    Player* player = Fresh();
    LoadedCharacter saved = Saved();
    // Health far above any maximum. The join recomputes the maximum from the stats and holds
    // health to it, ignoring the saved 999.
    saved.health = 1000000;
    MessageBuffer record;
    WriteLoaded(record, saved);
    ASSERT_TRUE(ReadJoiningCharacter(*player, record));
    EXPECT_GT(player->maxHealth, 0);
    EXPECT_EQ(player->health, player->maxHealth);
    EXPECT_NE(player->maxHealth, saved.maxHealth);
}

TEST_F(PlayerRecordWorld, LoadedCharacterOfTheSameWorldKeepsGatesExploredLevelsFlagsAndPosition)
{
    Load();
    Player* player = Fresh();
    LoadedCharacter saved = Saved();
    saved.gatesKept = true;
    // Gate level 2 lies within the four levels SetUp makes.
    saved.playerGate = {2, {40.0f, 50.0f}};
    saved.raidGate = {-1, {0.0f, 0.0f}};
    saved.explored = {1, 0, 1};
    saved.partyKept = true;
    saved.firstFlags = {1, 0, 1};
    // Level 3 is the highest the reader takes, since 4 is refused.
    saved.hasPosition = true;
    saved.positionLevel = 3;
    saved.positionX = 12.5f;
    saved.positionY = 7.5f;
    MessageBuffer record;
    WriteLoaded(record, saved);
    ASSERT_TRUE(ReadJoiningCharacter(*player, record));
    EXPECT_EQ(player->playerGatePosition.level, 2);
    EXPECT_FLOAT_EQ(player->playerGatePosition.x, 40.0f);
    EXPECT_EQ(player->raidGatePosition.level, -1);
    EXPECT_TRUE(player->gateLists[0].Get(0)->flag);
    EXPECT_FALSE(player->gateLists[0].Get(1)->flag);
    EXPECT_TRUE(player->gateLists[0].Get(2)->flag);
    EXPECT_EQ(player->position.level, 3);
    EXPECT_FLOAT_EQ(player->position.x, 12.5f);
    EXPECT_TRUE(player->moveTargetValid);
    // The join logs a warp line to the saved position.
    EXPECT_NE(std::find(game.lines.begin(), game.lines.end(), "warp 3 12.5 7.5"), game.lines.end());
    // The saved explored levels came back, and level 3 where the player now stands joined them,
    // with no experience for the levels seen before.
    ASSERT_GE(player->exploredLevels.size(), 4u);
    EXPECT_TRUE(player->IsLevelExplored(0));
    EXPECT_FALSE(player->IsLevelExplored(1));
    EXPECT_TRUE(player->IsLevelExplored(2));
    EXPECT_TRUE(player->IsLevelExplored(3));
}

// ---- Hostile records ---------------------------------------------------------------------------

TEST_F(PlayerRecordWorld, EveryCutOfALoadedRecordIsRefusedAndChangesNothing)
{
    Load();
    Player* player = Fresh();
    player->SetUpNew(0);
    LoadedCharacter saved = Saved();
    saved.gatesKept = true;
    saved.playerGate = {1, {4.0f, 5.0f}};
    saved.explored = {1, 1};
    saved.partyKept = true;
    saved.firstFlags = {1, 1, 1};
    saved.recruits = {0, 2};
    saved.hasPosition = true;
    MessageBuffer whole;
    WriteLoaded(whole, saved);
    // Takes the throwaway snapshot that clears the one-shot restart word, so that "before" matches
    // the part written after the refused reads.
    Snapshot(*player);
    std::vector<uint8_t> before = Snapshot(*player);
    size_t entities = game.GetPlayers().size();
    // Every prefix shorter than the whole record, down to an empty one, must be refused. The
    // player must be left exactly as before, so the reader never applies a partly read record.
    for (size_t cut = 0; cut < whole.Size(); ++cut) {
        MessageBuffer part;
        part.WriteBytes(whole.Data(), cut);
        EXPECT_FALSE(ReadJoiningCharacter(*player, part)) << "cut at " << cut;
    }
    EXPECT_EQ(Snapshot(*player), before);
    // A refused join must not add or remove players.
    EXPECT_EQ(game.GetPlayers().size(), entities);
}

TEST_F(PlayerRecordWorld, EveryCutOfANewRecordIsRefused)
{
    Load("UseNewCharSkillBonuses 1");
    Player* player = Fresh();
    // A different class from the one in the record, so a partial read would show in the snapshot.
    player->SetUpNew(1);
    std::vector<std::pair<int32_t, int32_t>> bonuses{{12, 1}};
    MessageBuffer whole;
    WriteNew(whole, "Brannoc", 0, &bonuses, false, true);
    std::vector<uint8_t> before = Snapshot(*player);
    for (size_t cut = 0; cut < whole.Size(); ++cut) {
        MessageBuffer part;
        part.WriteBytes(whole.Data(), cut);
        EXPECT_FALSE(ReadJoiningCharacter(*player, part)) << "cut at " << cut;
    }
    EXPECT_EQ(Snapshot(*player), before);
}

TEST_F(PlayerRecordWorld, UnknownClassesAndSkillStatsOutsideTheSkillsAreRefused)
{
    Load("UseNewCharSkillBonuses 1");
    Player* player = Fresh();
    player->SetUpNew(1);
    std::vector<uint8_t> before = Snapshot(*player);
    // Only classes 0 and 1 exist, so 2 is just past the end.
    for (int32_t classIndex : {-1, 2, 999, std::numeric_limits<int32_t>::min()}) {
        MessageBuffer record;
        std::vector<std::pair<int32_t, int32_t>> none;
        WriteNew(record, "Brannoc", classIndex, &none, false, false);
        EXPECT_FALSE(ReadJoiningCharacter(*player, record)) << "class " << classIndex;
    }
    // 9 and 70 lie just outside the skill stats 10 to 69.
    for (int32_t stat : {9, 70, -1}) {
        MessageBuffer record;
        std::vector<std::pair<int32_t, int32_t>> bonus{{stat, 1}};
        WriteNew(record, "Brannoc", 0, &bonus, false, false);
        EXPECT_FALSE(ReadJoiningCharacter(*player, record)) << "stat " << stat;
    }
    for (int32_t count : {61, -1, std::numeric_limits<int32_t>::max()}) {
        MessageBuffer record;
        record.WriteInt(0);
        record.WriteString("Brannoc");
        record.WriteInt(0);
        record.WriteInt(count);
        // 130 words cover 61 pairs, so the count of 61 is refused on its own value and not because
        // the data runs out.
        for (int32_t i = 0; i < 130; ++i)
            record.WriteInt(10);
        EXPECT_FALSE(ReadJoiningCharacter(*player, record)) << "count " << count;
    }
    EXPECT_EQ(Snapshot(*player), before);
}

TEST_F(PlayerRecordWorld, HostileValuesOfALoadedRecordAreRefused)
{
    Load();
    Player* player = Fresh();
    player->SetUpNew(0);
    std::vector<uint8_t> before = Snapshot(*player);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each fault breaks one field of an otherwise valid record. Level must lie between 1 and 100,
    // and money between 0 and MaxMoney. Recruit numbers must not be negative, and coordinates must
    // not be NaN. Gate and position levels must lie in 0 to 3. The gift list must come in pairs of
    // a skill stat from 10 to 69 and a non-negative level, and must hold no more than sixty pairs,
    // where 122 words make 61.
    std::vector<std::function<void(LoadedCharacter&)>> faults = {
        [](LoadedCharacter& c) { c.classIndex = 999; },
        [](LoadedCharacter& c) { c.stats[CharacterStat::Level] = 0; },
        [](LoadedCharacter& c) { c.stats[CharacterStat::Level] = 101; },
        [](LoadedCharacter& c) { c.stats[CharacterStat::Money] = -1; },
        [](LoadedCharacter& c) { c.stats[CharacterStat::Money] = 100001; },
        [](LoadedCharacter& c) { c.recruits = {-1}; c.partyKept = true; c.firstFlags = {0, 0, 0}; },
        [&](LoadedCharacter& c) { c.gatesKept = true; c.playerGate = {1, {nan, 0.0f}}; },
        [](LoadedCharacter& c) { c.gatesKept = true; c.raidGate = {9, {1.0f, 1.0f}}; },
        [&](LoadedCharacter& c) { c.hasPosition = true; c.positionY = nan; },
        [](LoadedCharacter& c) { c.hasPosition = true; c.positionLevel = -1; },
        [](LoadedCharacter& c) { c.hasPosition = true; c.positionLevel = 4; },
        [](LoadedCharacter& c) { c.skillGifts = {10}; },
        [](LoadedCharacter& c) { c.skillGifts = {9, 2}; },
        [](LoadedCharacter& c) { c.skillGifts = {70, 2}; },
        [](LoadedCharacter& c) { c.skillGifts = {12, -1}; },
        [](LoadedCharacter& c) { c.skillGifts.assign(122, 10); },
    };
    for (size_t i = 0; i < faults.size(); ++i) {
        LoadedCharacter saved = Saved();
        faults[i](saved);
        MessageBuffer record;
        WriteLoaded(record, saved);
        // The index in the message names the fault that was wrongly accepted.
        EXPECT_FALSE(ReadJoiningCharacter(*player, record)) << "fault " << i;
    }
    EXPECT_EQ(Snapshot(*player), before);
}

TEST_F(PlayerRecordWorld, EveryStatAtTheExtremesIsRefusedOrLeavesTheFormulasInRange)
{
    Load();
    Player* player = Fresh();
    for (int32_t value : {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min(), -1}) {
        for (int32_t stat = 0; stat < CharacterStat::Num; ++stat) {
            LoadedCharacter saved = Saved();
            saved.stats[static_cast<size_t>(stat)] = value;
            MessageBuffer record;
            WriteLoaded(record, saved);
            bool read = ReadJoiningCharacter(*player, record);
            // Base attributes and skills never take a negative or an absurd value; no stat is
            // larger than a formula can take. The current attributes, which the join computes
            // afresh from the base ones, may have been saved weakened below 0.
            bool current = stat >= CharacterStat::Strength && stat <= CharacterStat::Spirit;
            bool trained = stat <= CharacterSettings::kLastSkillStat && !current;
            // Base attributes and skills are refused at every extreme, including -1. Other stats
            // are refused at the int limits but pass at -1, except level and money.
            bool refused = trained || value != -1 || stat == CharacterStat::Level || stat == CharacterStat::Money;
            EXPECT_EQ(read, !refused) << "stat " << stat << " at " << value;
            // Whether the record was refused or accepted, health and regeneration computed from
            // the stats never go below zero.
            EXPECT_GE(player->stats.Get(CharacterStat::MaxHealth), 0) << stat;
            EXPECT_GE(player->stats.Get(CharacterStat::HealthRegen), 0) << stat;
        }
    }
    // Each refusal is logged once with its reason: 65 base attributes and skills three times,
    // the other 49 stats twice, and level and money at -1.
    EXPECT_EQ(CountLinesHolding(debug, "Character record refused: "), 65 * 3 + 49 * 2 + 2);
    // A record with more stats than the table has is refused whole.
    LoadedCharacter longer = Saved();
    // One stat word more than the reader takes, so the whole record must be refused.
    longer.stats.resize(static_cast<size_t>(CharacterStat::kCount) + 1, 0);
    MessageBuffer record;
    WriteLoaded(record, longer);
    EXPECT_FALSE(ReadJoiningCharacter(*player, record));
}

TEST_F(PlayerRecordWorld, TheStatFormulasSaturateInsteadOfOverflowing)
{
    Load();
    Player* player = Fresh();
    player->SetUpNew(0);
    // Vitality, intelligence, spirit and level at the int maximum push the health, regeneration
    // and power formulas to their limit.
    for (int32_t stat : {CharacterStat::BaseVitality, CharacterStat::BaseIntelligence, CharacterStat::BaseSpirit})
        player->stats.Set(stat, std::numeric_limits<int32_t>::max());
    player->stats.Set(CharacterStat::Level, std::numeric_limits<int32_t>::max());
    player->RecalculateStats(true);
    EXPECT_GT(player->stats.Get(CharacterStat::MaxHealth), 2000000000) << "held at the top, not wrapped";
    EXPECT_GE(player->stats.Get(CharacterStat::HealthRegen), 0);
    EXPECT_GE(player->stats.Get(CharacterStat::MaxPower), 0);
}

TEST_F(PlayerRecordWorld, HugeAndNegativeCountsOfALoadedRecordAreRefused)
{
    Load();
    Player* player = Fresh();
    player->SetUpNew(0);
    std::vector<uint8_t> before = Snapshot(*player);
    LoadedCharacter saved = Saved();
    MessageBuffer whole;
    WriteLoaded(whole, saved);
    // The stats count sits after the marker, the name, and three ints.
    size_t statsCount = 4 + saved.name.size() + 1 + 12;
    // 1 << 28 is positive but asks for far more words than the record holds.
    for (int32_t count : {-1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), 1 << 28}) {
        MessageBuffer record;
        record.WriteBytes(whole.Data(), statsCount);
        record.WriteInt(count);
        // Skips the original 4-byte count and copies everything after it, so only the count
        // differs from a valid record.
        record.WriteBytes(whole.Data() + statsCount + 4, whole.Size() - statsCount - 4);
        EXPECT_FALSE(ReadJoiningCharacter(*player, record)) << "count " << count;
    }
    EXPECT_EQ(Snapshot(*player), before);
}

TEST_F(PlayerRecordWorld, QuestSlotsWithoutQuestObjectsTravelAsEmptyRecords)
{
    // Cleared before Load, so the player is made with empty quest slots.
    game.questMaker = nullptr;
    Load();
    Player* player = Fresh();
    EXPECT_EQ(player->GetQuestSlot(0), nullptr);
    LoadedCharacter saved = Saved();
    MessageBuffer record;
    WriteLoaded(record, saved);
    // The six empty quest records are still read when the player has no quest objects.
    EXPECT_TRUE(ReadJoiningCharacter(*player, record));
    EXPECT_EQ(player->stats.Get(CharacterStat::Money), 4321);
}

TEST_F(PlayerRecordWorld, CovenantGoodsStayBehindWhenACharacterEntersAnotherWorld)
{
    Load();
    Player* player = Fresh();
    LoadedCharacter saved = Saved();
    std::unique_ptr<ItemBase> grain = std::make_unique<Item>();
    grain->SetEntryByName("Grain");
    // Placed after Saved(), through the pointer the record keeps. Cell 0 lies clear of the helm at
    // cell 4.
    ASSERT_TRUE(savedInventory.PlaceItem(grain, InventoryGroupIndex::Bag1, 0, 0));
    MessageBuffer record;
    WriteLoaded(record, saved);
    // gatesKept is false, so the record is read as coming from another world.
    ASSERT_TRUE(ReadJoiningCharacter(*player, record));
    EXPECT_EQ(player->inventory->GetItem(InventoryGroupIndex::Bag1, 0), nullptr);
    EXPECT_NE(player->inventory->GetItem(InventoryGroupIndex::Bag1, 4), nullptr);  // the helm stays
}
