// UserProfileTest -- the profile file (the current layout byte for byte, every older version, hostile and cut files refused with nothing changed, a failed save keeping the old file) and the profile's rules (the name rule, trophy bands and points, wins, bestiary counts).
#include "client/ProfileWorld.h"

#include "client/ServerNotifications.h"
#include "core/Database.h"
#include "core/StringUtil.h"
#include "platform/PosixFileSystem.h"
#include "rules/GameData.h"
#include "support/GameFolderFiles.h"
#include "support/LogLines.h"
#include "support/ShippedGame.h"

#include <cstring>
#include <filesystem>
#include <set>

namespace {

// Every write is abandoned at its commit, as a full disk or a failed rename would leave it.
class UserProfileFailingFiles : public PosixFileSystem {
public:
    using PosixFileSystem::PosixFileSystem;
    // Decides by the mode of the most recent Open, not by the file handed in. A null file, or a
    // close whose latest Open had no write flag, goes straight to the base class.
    bool Close(File* file) override
    {
        if (!file || !(lastMode & kFileWrite))
            return PosixFileSystem::Close(file);
        // Abandon drops the unfinished write, so the file on disk keeps its old bytes. Returning
        // false reports the failed commit to the caller.
        Abandon(file);
        return false;
    }
    File* Open(std::string_view path, int modeFlags, FileLocation location) override
    {
        // Kept for Close, which has only the File to go on. The open itself is never refused, so
        // the write runs normally until its commit.
        lastMode = modeFlags;
        return PosixFileSystem::Open(path, modeFlags, location);
    }
    // Zero holds no write flag, so a Close before any Open goes to the base class.
    int lastMode = 0;
};

// Fixture for the file tests: on top of ProfileWorld, it writes hand-made profile files into
// User/chars so that Load can read them.
class UserProfileFile : public ProfileWorld {
protected:
    // A file of the version with one record of "AdvCaves" (and one of a removed adventure),
    // written the way that version laid it out: stats i + 1 at the minimum and i + 2 at the
    // maximum, fun stats 50 + i and 60 + i, the class "ClassKnight", two kills of goblins.
    static MessageBuffer FileOfVersion(int32_t version)
    {
        MessageBuffer file;
        file.WriteInt(version);
        file.WriteString("Bob");
        // The difficulty arrived in version 49. Older files load with difficulty 1, and this one
        // reads 3.
        if (version >= 49)
            file.WriteInt(3);
        file.WriteStringList({"AdvPeaks"});
        // From version 50, every stat array is preceded by its count, here 114. Older versions
        // wrote the values with no count.
        if (version >= 50)
            file.WriteInt(114);
        // Upgrades arrived in version 48: 114 values, holding 9 unspent skill points and zeros
        // elsewhere. These versions load with 9 points, older ones with 0.
        if (version >= 48)
            for (int32_t i = 0; i < 114; ++i)
                file.WriteInt(i == CharacterStat::SkillPointsLeft ? 9 : 0);
        // Files before version 42 end after the unlock list and hold no adventure records.
        if (version < 42)
            return file;
        // Two records. Load drops AdvGone, so the one record left at index 0 is AdvCaves.
        file.WriteInt(2);
        for (const char* adventure : {"AdvGone", "AdvCaves"}) {
            file.WriteString(adventure);
            // Versions 42 and 43 held one value per record where later versions hold stat arrays.
            // Such a record's stats are expected to read 0.
            if (version <= 43)
                file.WriteInt(77);
            if (version >= 44) {
                // Fun stats per array, by version: 29 from 50 on, 28 for 46 to 49, and 25 for 44
                // and 45. Version 48, for example, writes 28 values in each fun array.
                int32_t fun = version >= 50 ? 29 : version >= 46 ? 28 : 25;
                // Minimum first, then maximum. Stat i holds i + 1 and i + 2, so stat 113 reads 114
                // at the minimum and 115 at the maximum.
                for (int32_t base : {1, 2}) {
                    if (version >= 50)
                        file.WriteInt(114);
                    for (int32_t i = 0; i < 114; ++i)
                        file.WriteInt(i + base);
                }
                // Fun minimum, then maximum: fun stat i holds 50 + i and 60 + i. With 29 values,
                // the last reads 78 and 88.
                for (int32_t base : {50, 60}) {
                    if (version >= 50)
                        file.WriteInt(fun);
                    for (int32_t i = 0; i < fun; ++i)
                        file.WriteInt(base + i);
                }
            }
            // Class lists arrived in version 45; older records load without ClassKnight.
            if (version >= 45)
                file.WriteStringList({"ClassKnight"});
        }
        // Kill and death lists arrived in version 51.
        if (version < 51)
            return file;
        // List 0 is the kills and list 1 the deaths, each with two entries. The goblin count is 2,
        // then 1, which the test reads back as 2 kills and 1 death.
        for (int32_t list = 0; list < 2; ++list) {
            file.WriteInt(2);
            file.WriteString("ArchetypeGoblin");
            file.WriteInt(list == 0 ? 2 : 1);
            file.WriteString("ArchetypeUnknown");
            file.WriteInt(40);
        }
        return file;
    }

    // Writes under the name exactly as given. This writes Bob.usr, while the cut test writes
    // bob.usr and loads it as Bob.
    void Put(const std::string& name, const MessageBuffer& file) { folder.Write("User/chars/" + name + ".usr", Bytes(file)); }
};

TEST_F(UserProfileFile, TheCurrentLayoutIsWrittenByteForByteAndReadsBackTheSame)
{
    vars.SetStringByName("NewUserName", "Bob");
    vars.SetStringByName("UserDifficultyLevel", "Elite");
    UserProfile profile;
    profile.InitFromUserVars();
    profile.AddUnlock("AdvPeaks");
    // Set before the win, since RecordAdventureWin copies the player's stats into the record. A
    // single win makes the minimum and maximum equal, which is why the expected file writes the
    // player's stats twice.
    player->stats.Set(CharacterStat::Score, 600);
    player->stats.Set(CharacterStat::Class, gameData.FindCharacterClassIndex("ClassKnight"));
    player->funStats.Set(3, 8);
    profile.RecordAdventureWin(*player, "AdvCaves");
    // A chief counts under ArchetypeGoblin: the expected kill list holds one goblin, and the two
    // deaths give a death count of 2.
    profile.RecordKill(Id("MonsterGoblinChief"));
    profile.RecordDeath(Id("MonsterGoblin"));
    profile.RecordDeath(Id("MonsterGoblin"));

    MessageBuffer expected;
    expected.WriteInt(52);
    expected.WriteString("Bob");
    expected.WriteInt(WorldDifficultyLevel::Elite);
    // Two unlocks: AdvPeaks, added above, then ClassSeer, which GrantUnlocksForWins adds from the
    // won adventure before the save.
    expected.WriteInt(2);
    expected.WriteString("AdvPeaks");
    expected.WriteString("ClassSeer");
    // A score of 600 puts AdvCaves in the Silver band, worth 3 unspent skill points. Every other
    // upgrade is 0.
    expected.WriteInt(114);
    for (int32_t i = 0; i < 114; ++i)
        expected.WriteInt(i == CharacterStat::SkillPointsLeft ? 3 : 0);
    expected.WriteInt(1);
    expected.WriteString("AdvCaves");
    for (int copy = 0; copy < 2; ++copy) {
        expected.WriteInt(114);
        for (int32_t i = 0; i < 114; ++i)
            expected.WriteInt(player->stats.Get(i));
    }
    for (int copy = 0; copy < 2; ++copy) {
        expected.WriteInt(29);
        for (int32_t i = 0; i < 29; ++i)
            expected.WriteInt(player->funStats.Get(i));
    }
    expected.WriteStringList({"ClassKnight"});
    // Kills, then deaths: one goblin kill and two goblin deaths. Each list is a count, then a name
    // and its number.
    for (int32_t count : {1, 2}) {
        expected.WriteInt(1);
        expected.WriteString("ArchetypeGoblin");
        expected.WriteInt(count);
    }
    // The Silver band's points reached the unspent points; the adventure's "UnlockOnWin" names
    // come with the grant.
    EXPECT_EQ(profile.GetUpgrade(CharacterStat::SkillPointsLeft), 3);
    profile.GrantUnlocksForWins();
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(FileBytes("Bob"), Bytes(expected));

    UserProfile loaded;
    // Loaded by the lower-case name, so finding the file saved as Bob does not depend on case.
    ASSERT_TRUE(loaded.Load("bob"));
    EXPECT_EQ(loaded.GetName(), "Bob");
    EXPECT_EQ(loaded.GetDifficulty(), WorldDifficultyLevel::Elite);
    EXPECT_EQ(loaded.GetKillCount("ArchetypeGoblin"), 1);
    EXPECT_EQ(loaded.GetDeathCount("ArchetypeGoblin"), 2);
    EXPECT_TRUE(loaded.GetNewUnlocks().empty()) << "everything the wins give was held already";
    // Saving what was loaded must give the same bytes again, so the fields read and the fields
    // written match one for one.
    std::string before = FileBytes("Bob");
    ASSERT_TRUE(loaded.Save());
    EXPECT_EQ(FileBytes("Bob"), before);
}

TEST_F(UserProfileFile, EveryVersionReadsTheFieldsItHas)
{
    // Every layout from before records (41) through the current 52. Version 53 is built with every
    // field 52 has and is still expected to load.
    for (int32_t version : {41, 43, 44, 46, 48, 50, 51, 52, 53}) {
        SCOPED_TRACE(version);
        Put("Bob", FileOfVersion(version));
        UserProfile profile;
        ASSERT_TRUE(profile.Load("Bob"));
        EXPECT_EQ(profile.GetName(), "Bob");
        EXPECT_EQ(profile.GetDifficulty(), version >= 49 ? 3 : 1);
        EXPECT_EQ(profile.GetUpgrade(CharacterStat::SkillPointsLeft), version >= 48 ? 9 : 0);
        // The removed adventure is dropped; the other is read.
        EXPECT_EQ(profile.GetRecordCount(), version >= 42 ? 1 : 0);
        int32_t fun = version >= 50 ? 29 : version >= 46 ? 28 : 25;
        if (version >= 44) {
            // The third argument picks the maximum array, and the fourth picks character stats
            // over fun stats. For stat 113, 114 is the minimum's i + 1 and 115 the maximum's i +
            // 2.
            EXPECT_EQ(profile.GetRecordStat(0, 113, false, true), 114);
            EXPECT_EQ(profile.GetRecordStat(0, 113, true, true), 115);
            // The last fun stat of the maximum reads 60 + fun - 1, unless that index is
            // BestTrapDisarmed in a file before 52, where it reads 0.
            EXPECT_EQ(profile.GetRecordStat(0, fun - 1, true, false),
                      fun - 1 == CharacterFunStat::BestTrapDisarmed && version < 52 ? 0 : 60 + fun - 1);
            // Index 28 exists only in the 29-value arrays, where it reads 50 + 28 = 78. Shorter
            // arrays leave it at 0.
            EXPECT_EQ(profile.GetRecordStat(0, 28, false, false), version >= 50 ? 78 : 0);
            // Before version 52 the best trap disarmed held an item's worth: read as 0.
            EXPECT_EQ(profile.GetRecordStat(0, CharacterFunStat::BestTrapDisarmed, false, false),
                      version >= 52 ? 50 + CharacterFunStat::BestTrapDisarmed : 0);
            EXPECT_EQ(profile.GetRecordStat(0, CharacterFunStat::BestTrapDisarmed, true, false),
                      version >= 52 ? 60 + CharacterFunStat::BestTrapDisarmed : 0);
        } else if (version >= 42) {
            // Versions 42 and 43 carry no stats, so the record's score reads 0.
            EXPECT_EQ(profile.GetRecordStat(0, CharacterStat::Score, true, true), 0);
        }
        // The class is matched without regard to case, and only files from 45 on carry it.
        EXPECT_EQ(profile.RecordHasClass(0, "classknight"), version >= 45);
        EXPECT_EQ(profile.GetKillCount("ArchetypeGoblin"), version >= 51 ? 2 : 0);
        EXPECT_EQ(profile.GetDeathCount("ArchetypeGoblin"), version >= 51 ? 1 : 0);
        // The won adventure's unlocks arrive with the load.
        EXPECT_EQ(profile.HasUnlock("ClassSeer"), version >= 42);
        EXPECT_EQ(profile.IsNewUnlock("ClassSeer"), version >= 42);
        EXPECT_FALSE(profile.IsNewUnlock("AdvPeaks")) << "held already in the file";
    }
}

TEST_F(UserProfileFile, CountedArraysLongerAreCutAndShorterLeaveTheRest)
{
    MessageBuffer file;
    file.WriteInt(51);
    file.WriteString("Bob");
    file.WriteInt(1);
    file.WriteStringList({});
    file.WriteInt(0);
    file.WriteInt(1);
    file.WriteString("AdvCaves");
    // Both character stat arrays have a count of 0, so every stat reads 0.
    file.WriteInt(0);
    file.WriteInt(0);
    // Thirty fun values, one more than the 29 kept. The loader keeps 29 and skips the 30th.
    file.WriteInt(30);
    for (int32_t i = 0; i < 30; ++i)
        file.WriteInt(i + 1);
    // Twenty values: fun stats 0 to 19 read 1 to 20, and the rest stay 0.
    file.WriteInt(20);
    for (int32_t i = 0; i < 20; ++i)
        file.WriteInt(i + 1);
    file.WriteStringList({});
    file.WriteInt(0);
    file.WriteInt(0);
    Put("Bob", file);
    UserProfile profile;
    ASSERT_TRUE(profile.Load("Bob"));
    // Fun stat 28 of the minimum is the 29th value, so 28 + 1 = 29.
    EXPECT_EQ(profile.GetRecordStat(0, 28, false, false), 29);
    EXPECT_EQ(profile.GetRecordStat(0, 19, true, false), 20);
    EXPECT_EQ(profile.GetRecordStat(0, 20, true, false), 0);
    // The 30th value was dropped, not read as the next count.
    EXPECT_EQ(profile.GetRecordStat(0, 28, true, false), 0);
}

TEST_F(UserProfileFile, ACutOrHostileFileIsRefusedAndChangesNothing)
{
    UserProfile current = Saved("Ann");
    current.AddUnlock("AdvPeaks");
    MessageBuffer whole = FileOfVersion(52);
    std::string bytes = Bytes(whole);
    // Every prefix of the version 52 file, from empty up to one byte short, must be refused.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        folder.Write("User/chars/bob.usr", bytes.substr(0, cut));
        ASSERT_FALSE(current.Load("Bob")) << cut;
        ASSERT_EQ(current.GetName(), "Ann");
        ASSERT_EQ(current.GetUnlocks(), std::vector<std::string>{"AdvPeaks"});
        // A refused load neither sets the file aside nor rewrites it.
        ASSERT_EQ(folder.Read("User/chars/bob.usr"), bytes.substr(0, cut)) << "the file is left as it was";
    }
    EXPECT_GE(CountLinesHolding(debug, "Profile chars/bob.usr is damaged at byte"), 1);
    // Counts that the bytes cannot hold: the unlock list's, the record count's, the kill count's.
    size_t unlockCount = 4 + 4 + 4;
    // Ints take 4 bytes and each string its characters plus one, as these sums imply. Version, Bob
    // and difficulty give 12 bytes before the unlock count. Then 4 + 9 for the list holding
    // AdvPeaks, and 4 + 114 * 4 for the upgrades, lead to the record count.
    size_t recordCount = unlockCount + 4 + 9 + 4 + 114 * 4;
    // Each bestiary list takes 4 + 16 + 4 + 17 + 4 = 45 bytes, and the two lists end the file, so
    // the kill count starts 90 bytes before the end.
    size_t killCount = bytes.size() - 2 * (4 + 16 + 4 + 17 + 4);
    // The semicolon after the number keeps a longer offset that starts with the same digits from
    // being counted.
    std::string atKills = "Profile chars/bob.usr is damaged at byte " + std::to_string(killCount) + ";";
    int cutLines = CountLinesHolding(debug, atKills);
    for (size_t at : {unlockCount, recordCount, killCount}) {
        // A negative count, and the largest int, each written over the count at that offset.
        for (int32_t hostile : {-1, 0x7FFFFFFF}) {
            std::string bad = bytes;
            std::memcpy(bad.data() + at, &hostile, 4);
            folder.Write("User/chars/bob.usr", bad);
            EXPECT_FALSE(current.Load("Bob")) << at << " " << hostile;
            EXPECT_EQ(current.GetName(), "Ann");
        }
    }
    // Exactly the two changed kill counts add lines at that offset, beyond those the cuts already
    // logged there.
    EXPECT_EQ(CountLinesHolding(debug, atKills), cutLines + 2);
}

TEST_F(UserProfileFile, AFailedSaveWarnsAndKeepsTheOldFile)
{
    UserProfile profile = Saved("Bob");
    std::string before = FileBytes("Bob");
    profile.AddUnlock("AdvPeaks");
    // A failing file system over the same folder, swapped in as the global for the save alone and
    // put back before the checks.
    UserProfileFailingFiles failing(folder.Path().string());
    failing.SetRootFolders("Assets");
    FileSystem* kept = gFileSystem;
    gFileSystem = &failing;
    EXPECT_FALSE(profile.Save());
    gFileSystem = kept;
    EXPECT_EQ(FileBytes("Bob"), before);
    EXPECT_EQ(CountLinesHolding(debug, "Couldn't save the profile Bob; the old file is kept"), 1);
    // Only bob.usr is left: no temporary file and no set-aside copy remain.
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path() / "User/chars"))
        left.insert(entry.path().filename().string());
    EXPECT_EQ(left, std::set<std::string>{"bob.usr"});
}

// ---- Rules ------------------------------------------------------------------------------------------

using UserProfileRules = ProfileWorld;

TEST_F(UserProfileRules, OneNameRuleRefusesPathsAndFindsTakenNamesBlindToCase)
{
    // Saved as bob, so Bob is refused as taken whatever its case.
    Saved("bob");
    // A damaged profile with every name beside it taken cannot be kept aside for a new one.
    const std::string damaged("\x33\x00\x00\x00Wo", 6);
    folder.Write("User/chars/worn.usr", damaged);
    // Writes worn.usr.bad and .bad2 to .bad9, the nine aside names, so worn.usr has nowhere to be
    // moved.
    for (const char* ending : {"", "2", "3", "4", "5", "6", "7", "8", "9"})
        folder.Write(std::string("User/chars/worn.usr.bad") + ending, "older");
    struct Case {
        std::string name;
        const char* error;
    };
    // Each case must fail with its own error and name NewUserName as the field. The cases are
    // empty, path separators or dots, a leading space, a control character, 64 characters, a taken
    // name, and a damaged file that cannot be set aside.
    for (const Case& c : std::vector<Case>{{"", "$$ErrorUserNameEmpty$$"},
                                           {"../x", "$$ErrorUserNameInvalid$$"},
                                           {"a.b", "$$ErrorUserNameInvalid$$"},
                                           {"a\\b", "$$ErrorUserNameInvalid$$"},
                                           {" lead", "$$ErrorUserNameInvalid$$"},
                                           {"tab\tbed", "$$ErrorUserNameInvalid$$"},
                                           {std::string(64, 'a'), "$$ErrorUserNameInvalid$$"},
                                           {"Bob", "$$ErrorUserNameUsed$$"},
                                           {"Worn", "$$ErrorUserNameDamaged$$"}}) {
        // Cleared so that each expected error comes from this check.
        vars.SetStringByName("LastError", "");
        vars.SetStringByName("NewUserName", c.name);
        EXPECT_FALSE(UserProfile::ValidateNewUserName()) << c.name;
        EXPECT_EQ(vars.GetStringByName("LastError"), c.error) << c.name;
        EXPECT_EQ(vars.GetStringByName("LastErrorField"), "NewUserName") << c.name;
    }
    // The refused check left the damaged file where it was.
    EXPECT_EQ(folder.Read("User/chars/worn.usr"), damaged);
    // With a name free beside it, a damaged file's name is fine, and the check leaves the file be.
    folder.Write("User/chars/torn.usr", damaged);
    for (const std::string& fine :
         {std::string("Bobby"), std::string(63, 'a'), std::string("Ann Lee"), std::string("Torn")}) {
        vars.SetStringByName("NewUserName", fine);
        EXPECT_TRUE(UserProfile::ValidateNewUserName()) << fine;
    }
    EXPECT_EQ(folder.Read("User/chars/torn.usr"), damaged);
    UserProfile profile;
    EXPECT_FALSE(profile.Load("../bob"));
}

TEST_F(UserProfileRules, WinsWidenTheRecordNoteOfficialClassesAndPayTheTrophyDifference)
{
    UserProfile profile = Saved("Bob");
    player->stats.Set(CharacterStat::Class, gameData.FindCharacterClassIndex("ClassKnight"));
    // A score of 150 on AdvCaves is Bronze, worth 1 point; level 9 and ClassKnight go into the
    // record.
    player->stats.Set(CharacterStat::Score, 150);
    player->stats.Set(CharacterStat::Level, 9);
    profile.RecordAdventureWin(*player, "AdvCaves");
    EXPECT_EQ(profile.GetUpgrade(CharacterStat::SkillPointsLeft), 1) << "Bronze";
    // A better score with a lower level and another class: the record widens each stat's minimum
    // and maximum rather than replacing them.
    player->stats.Set(CharacterStat::Score, 1200);
    player->stats.Set(CharacterStat::Level, 4);
    player->stats.Set(CharacterStat::Class, gameData.FindCharacterClassIndex("ClassSeer"));
    profile.RecordAdventureWin(*player, "AdvCaves");
    // Bronze to Gold pays Gold's points less Bronze's.
    EXPECT_EQ(profile.GetUpgrade(CharacterStat::SkillPointsLeft), 1 + 7 - 1);
    EXPECT_EQ(profile.GetRecordCount(), 1);
    // The level's minimum comes from the second win and its maximum from the first; the score's
    // minimum stays at 150.
    EXPECT_EQ(profile.GetRecordStat(0, CharacterStat::Level, false, true), 4);
    EXPECT_EQ(profile.GetRecordStat(0, CharacterStat::Level, true, true), 9);
    EXPECT_EQ(profile.GetRecordStat(0, CharacterStat::Score, false, true), 150);
    EXPECT_TRUE(profile.RecordHasClass(0, "CLASSKNIGHT"));
    EXPECT_FALSE(profile.RecordHasClass(0, "ClassSeer")) << "not an official class";
    EXPECT_TRUE(profile.IsInTrophyBand(0, "Gold", ""));
    // A maximum score of 1200 is Gold, so it is not in the band between Silver and Gold.
    EXPECT_FALSE(profile.IsInTrophyBand(0, "Silver", "Gold"));
    // A win of an adventure that is not official records nothing.
    profile.RecordAdventureWin(*player, "AdvHomebrew");
    EXPECT_EQ(profile.GetRecordCount(), 1);
    // Each win was saved.
    UserProfile loaded;
    ASSERT_TRUE(loaded.Load("Bob"));
    EXPECT_EQ(loaded.GetUpgrade(CharacterStat::SkillPointsLeft), 7);
    EXPECT_EQ(loaded.GetTrophyPoints("AdvCaves"), 7);
}

TEST_F(UserProfileRules, TrophyBandsWithoutAnUpperLimitAndTheRecordStatsOfNoRecords)
{
    UserProfile profile = Saved("Bob");
    // With no records, the best is -1 and the sum is 0.
    EXPECT_EQ(profile.BestRecordStat(CharacterStat::Score, true, true), -1);
    EXPECT_EQ(profile.SumRecordStat(CharacterStat::Score, true, true), 0);
    EXPECT_EQ(profile.GetTrophyPoints("AdvPeaks"), 0);
    player->stats.Set(CharacterStat::Score, 50000);
    profile.RecordAdventureWin(*player, "AdvPeaks");
    // The Peaks' Silver minimum of 1 leaves Bronze without an upper limit.
    EXPECT_TRUE(profile.IsInTrophyBand(0, "Bronze", "Silver"));
    EXPECT_EQ(profile.GetTrophyPoints("AdvPeaks"), 1);
    player->stats.Set(CharacterStat::Score, 120);
    profile.RecordAdventureWin(*player, "AdvCaves");
    // Summed over both records: 50000 + 120.
    EXPECT_EQ(profile.SumRecordStat(CharacterStat::Score, true, true), 50120);
    // For the minimum array the best is the lowest across records (120), and for the maximum array
    // the highest (50000).
    EXPECT_EQ(profile.BestRecordStat(CharacterStat::Score, false, true), 120);
    EXPECT_EQ(profile.BestRecordStat(CharacterStat::Score, true, true), 50000);
    // An index past the records is in no band, and a negative index reads 0.
    EXPECT_FALSE(profile.IsInTrophyBand(5, "Bronze", ""));
    EXPECT_EQ(profile.GetRecordStat(-1, CharacterStat::Score, true, true), 0);
}

TEST_F(UserProfileRules, KillsAndDeathsFromTheHostCountUnderTheArchetype)
{
    vars.SetStringByName("NewUserName", "Bob");
    // newUser makes Bob the current profile, which the host lines then count into.
    commands.Execute("newUser");
    // Host lines carry a monster type id. A goblin and a chief both add to ArchetypeGoblin, giving
    // 2 kills, and the chief's death gives 1.
    app->GetServerLineCommands().Execute(StringFormat("kill %d", Id("MonsterGoblin")));
    app->GetServerLineCommands().Execute(StringFormat("kill %d", Id("MonsterGoblinChief")));
    app->GetServerLineCommands().Execute(StringFormat("death %d", Id("MonsterGoblinChief")));
    // The stray and the unknown id have no archetype. Neither is counted, and each logs one line,
    // two in all.
    app->GetServerLineCommands().Execute(StringFormat("kill %d", Id("MonsterStray")));
    app->GetServerLineCommands().Execute("kill 99999999");
    const UserProfile* profile = gameClient->GetProfiles().GetCurrent();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->GetKillCount("ArchetypeGoblin"), 2);
    EXPECT_EQ(profile->GetDeathCount("ArchetypeGoblin"), 1);
    EXPECT_EQ(profile->GetKillCount("MonsterStray"), 0);
    EXPECT_EQ(CountLinesHolding(debug, "has no archetype; not counted in the profile"), 2);
}

TEST_F(UserProfileRules, UnlockQueriesByCasePrefixAndNewness)
{
    UserProfile profile = Saved("Bob");
    // AddUnlock reports whether the name was new; the second AwardFirstWin returns false and
    // leaves three unlocks.
    EXPECT_TRUE(profile.AddUnlock("AdventurePeaks"));
    EXPECT_TRUE(profile.AddUnlock("AwardFirstWin"));
    EXPECT_TRUE(profile.AddUnlock("AdventureCaves"));
    EXPECT_FALSE(profile.AddUnlock("AwardFirstWin"));
    EXPECT_EQ(profile.GetUnlocks().size(), 3u);
    // Lookups ignore case. The prefix search returns AdventureCaves even though AdventurePeaks was
    // added first.
    EXPECT_TRUE(profile.HasUnlock("awardfirstwin"));
    EXPECT_EQ(profile.FindUnlockByPrefix("adventure"), "AdventureCaves");
    EXPECT_EQ(profile.FindUnlockByPrefix("Class"), "");
    // Unlocks added since the load count as new. NewUnlockContains matches a substring with case,
    // so First matches and first does not.
    EXPECT_TRUE(profile.IsNewUnlock("adventurepeaks"));
    EXPECT_TRUE(profile.NewUnlockContains("First"));
    EXPECT_FALSE(profile.NewUnlockContains("first"));
    // Removal needs the exact spelling.
    profile.RemoveUnlock("awardfirstwin");
    EXPECT_TRUE(profile.HasUnlock("AwardFirstWin")) << "removal compares exactly";
    profile.RemoveUnlock("AwardFirstWin");
    EXPECT_FALSE(profile.HasUnlock("AwardFirstWin"));
}

// ---- Skill upgrades ----------------------------------------------------------------------------------

constexpr const char* kUserProfileSkillRecords = R"(
SkillRally
{
    Type Skill
    MaxSkillLevel 5
    BaseCost 2
    CostIncreasePerLevel 3
}
SkillBrace
{
    Type Skill
    StatReq Strength
    BaseCost 4
}
SkillTreeWarden
{
    Type SkillTree
    Skill SkillRally
    Skill SkillBrace
}
ClassWarden
{
    Type Class
    SkillTree SkillTreeWarden
}
)";

// The menus' display-only player of a class with two skills, and a count of its refreshes.
class UserProfileSkillUpgrades : public ProfileWorld {
protected:
    // Builds the world with the extra records below, so that ClassWarden and its tree exist. It
    // also counts each run of updateFakePlayer, the refresh a purchase triggers.
    UserProfileSkillUpgrades() : ProfileWorld(kUserProfileSkillRecords)
    {
        commands.RegisterCommand(
            "updateFakePlayer", [this](const std::vector<std::string>&) { ++fakeUpdates; }, "", "", "");
        // Only a display-only player takes upgrades; the in-game player buys nothing.
        fake.displayOnly = true;
        int32_t warden = gGameData->FindCharacterClassIndex("ClassWarden");
        fake.stats.Set(CharacterStat::Class, warden);
        // Rebuilt from ClassWarden's tree, so slot 0 is SkillRally and slot 1 is SkillBrace.
        fake.GetSkillList().Rebuild(&fake, gGameData->GetCharacterClass(warden));
    }

    PlayerClient fake;
    int fakeUpdates = 0;
};

TEST_F(UserProfileSkillUpgrades, TrophyPointsBuyUpgradesAtRisingPricesForTheFakePlayerAndEachIsSaved)
{
    UserProfile profile = Saved("Bob");
    // A score of 1000 on AdvCaves is Gold, giving 7 points to spend.
    player->stats.Set(CharacterStat::Score, 1000);
    profile.RecordAdventureWin(*player, "AdvCaves");
    ASSERT_EQ(profile.GetUpgrade(CharacterStat::SkillPointsLeft), 7) << "a gold trophy";
    // Rally and Brace, in tree order, map to Skill1 and the stat after it.
    const int32_t rally = CharacterStat::Skill1;
    const int32_t brace = CharacterStat::Skill1 + 1;
    // 2, then 1 x 3 + 2 = 5; the third at 2 x 3 + 2 = 8 is more than is left.
    for (int i = 0; i < 3; ++i)
        profile.IncreaseSkill(fake, 0, 0);
    // Two levels of Rally cost 2 + 5 = 7, which is every point.
    EXPECT_EQ(profile.GetUpgrade(rally), 2);
    EXPECT_EQ(profile.GetUpgrade(CharacterStat::SkillPointsLeft), 0);
    // One refresh per purchase; the refused third purchase adds none.
    EXPECT_EQ(fakeUpdates, 2);
    profile.IncreaseSkill(fake, 0, 1);
    EXPECT_EQ(profile.GetUpgrade(brace), 0) << "a skill whose level follows a stat has no upgrade to buy";
    EXPECT_EQ(profile.GetUpgradeCost(fake, 0, 1), -1) << "so its button offers none";
    // Skill index 2 is past the tree's two skills.
    profile.IncreaseSkill(fake, 0, 2);
    profile.IncreaseSkill(*player, 0, 0);
    EXPECT_EQ(fakeUpdates, 2) << "no skill there, and the player in the game buys nothing";

    // Each purchase was saved: a fresh load sees two levels and no points left.
    UserProfile loaded;
    ASSERT_TRUE(loaded.Load("Bob"));
    EXPECT_EQ(loaded.GetUpgrade(rally), 2);
    EXPECT_EQ(loaded.GetUpgrade(brace), 0);
    EXPECT_EQ(loaded.GetUpgrade(CharacterStat::SkillPointsLeft), 0);
}

// The host names a slain monster by its monster type: each one the shipped game has is counted in
// the bestiary, under its archetype.
TEST(UserProfileShipped, EveryShippedMonsterTypeCountsUnderAnArchetype)
{
    // Runs only against the shipped game folder; an empty path fails at once.
    ASSERT_FALSE(ShippedGameFolder().empty());
    GameFolderFiles shipped(ShippedGameFolder());
    Database database;
    // The global points at this local database for the test and is cleared before the database
    // goes out of scope.
    gDatabase = &database;
    database.Load();
    UserProfile profile;
    int32_t monsters = 0;
    // Records one kill per monster type, counting the types in the loop's step.
    for (const DatabaseEntry* e = database.GetNextEntryOfType(DatabaseEntryType::MonsterType); e;
         e = database.GetNextEntryOfType(DatabaseEntryType::MonsterType, e), ++monsters)
        profile.RecordKill(e->GetId());
    int32_t counted = 0;
    // The kills summed over every archetype must equal the number of types killed, one kill each.
    for (const DatabaseEntry* e = database.GetNextEntryOfType(DatabaseEntryType::MonsterArchetype); e;
         e = database.GetNextEntryOfType(DatabaseEntryType::MonsterArchetype, e))
        counted += profile.GetKillCount(e->GetName());
    gDatabase = nullptr;
    // More than 20 types keeps the match from passing on a nearly empty database.
    EXPECT_GT(monsters, 20);
    EXPECT_EQ(counted, monsters);
}

} // namespace
