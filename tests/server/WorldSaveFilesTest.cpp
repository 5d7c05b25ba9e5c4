// WorldSaveFilesTest -- where the world save lives and what becomes of it on disk: names with dots and hostile names, a commit that fails, and a resumed world that is missing, unreadable or read in part.
#include "server/WorldSaveWorld.h"

#include "platform/PosixFileSystem.h"
#include "support/LogLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

namespace {

// Every write is abandoned at its commit, as a full disk or a failed rename would leave it.
class WorldSaveFailingFiles : public PosixFileSystem {
public:
    using PosixFileSystem::PosixFileSystem;
    File* Open(std::string_view path, int modeFlags, FileLocation location) override
    {
        File* file = PosixFileSystem::Open(path, modeFlags, location);
        if (file && (modeFlags & kFileWrite))
            writing.insert(file);
        return file;
    }
    bool Close(File* file) override
    {
        if (writing.erase(file) == 0)
            return PosixFileSystem::Close(file);
        Abandon(file);
        return false;
    }

    std::set<File*> writing;
};

} // namespace

class WorldSaveFiles : public WorldSaveWorld {
protected:
    bool Exists(const std::string& relative) const { return std::filesystem::exists(folder.Path() / relative); }

    // The host resumes the character's world into a fresh game; the lines of the first client's
    // first game update.
    std::vector<std::string> Resume(const std::string& name)
    {
        RemakeGame();
        host->SetUpServer(true, 0, 1, 1, 0, name);
        EXPECT_TRUE(host->IsActive());
        EXPECT_TRUE(game->IsWorldRunning());
        EXPECT_GT(gWorld->GetLevelCount(), 0) << "a world runs, made anew or loaded";
        TestClient joining{6392};
        SendRequest(joining);
        Frame(0);
        SendSettings(joining, name);
        Frame(0);
        std::vector<std::string> lines;
        for (MessageBuffer& datagram : joining.ReceiveAll()) {
            datagram.ReadInt();
            NetGameUpdateHead head;
            if (NetMessages::ReadGameUpdateHead(datagram, head))
                lines.insert(lines.end(), head.lines.begin(), head.lines.end());
        }
        return lines;
    }
};

TEST_F(WorldSaveFiles, ANameWithDotsSavesAndLoadsUnderTheSameFile)
{
    StartSavedWorld();
    FillEntities();
    ASSERT_TRUE(game->SaveWorld("J.R."));
    EXPECT_TRUE(Exists("User/chars/jr.wld"));
    RemakeGame();
    EXPECT_EQ(game->LoadWorld("J.R."), Game::WorldLoadResult::Loaded);
    EXPECT_EQ(game->CountEntities(), 9) << "the six objects, the trinkets and the town's two NPCs";
}

TEST_F(WorldSaveFiles, HostileNamesStayInsideTheCharacterFolderOrAreRefused)
{
    StartSavedWorld();
    ASSERT_TRUE(game->SaveWorld("../x"));
    EXPECT_TRUE(Exists("User/chars/x.wld"));
    EXPECT_FALSE(Exists("x.wld"));
    EXPECT_FALSE(Exists("User/x.wld"));
    std::string path;
    for (const std::string& refused : {std::string(), std::string("..."), std::string("/\\."), std::string(64, 'a')}) {
        EXPECT_FALSE(Game::MakeWorldSavePath(refused, path)) << refused;
        EXPECT_TRUE(path.empty());
        EXPECT_FALSE(game->SaveWorld(refused)) << refused;
        EXPECT_EQ(game->LoadWorld(refused), Game::WorldLoadResult::Refused) << refused;
    }
    EXPECT_TRUE(Game::MakeWorldSavePath(std::string(63, 'a'), path));
    EXPECT_EQ(path, "chars/" + std::string(63, 'a') + ".wld");
    EXPECT_GE(CountLinesHolding(debug, "A character name of 0 bytes names no world save"), 1);
}

TEST_F(WorldSaveFiles, AFailedCommitIsLoggedAndKeepsTheOldFileWhole)
{
    StartSavedWorld();
    ASSERT_TRUE(game->SaveWorld("Ada"));
    std::string before = SavedBytes();
    FillEverything();
    WorldSaveFailingFiles failing(folder.Path().string());
    failing.SetRootFolders("Assets");
    FileSystem* kept = gFileSystem;
    gFileSystem = &failing;
    EXPECT_FALSE(game->SaveWorld("Ada"));
    gFileSystem = kept;
    EXPECT_EQ(SavedBytes(), before);
    EXPECT_EQ(CountLinesHolding(debug, "Couldn't replace chars/ada.wld; the old world save is kept"), 1);
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path() / "User/chars"))
        left.insert(entry.path().filename().string());
    EXPECT_EQ(left, std::set<std::string>{"ada.wld"}) << "no temporary file is left behind";
}

TEST_F(WorldSaveFiles, AMissingSaveStartsANewWorldAndTellsTheFirstClient)
{
    StartSavedWorld();
    std::vector<std::string> lines = Resume("Nobody");
    EXPECT_EQ(CountLinesHolding(debug, "No saved world of Nobody can be loaded; a new world is made"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "msg 4 \"$$WorldSaveMissing$$\""), 1);
}

TEST_F(WorldSaveFiles, AnUnreadableSaveIsKeptAsideAndANewWorldStarts)
{
    StartSavedWorld();
    folder.Write("User/chars/ada.wld", "not a world");
    std::vector<std::string> lines = Resume("Ada");
    EXPECT_EQ(CountLinesHolding(debug, "The saved world of Ada cannot be read; a new world is made"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "msg 4 \"$$WorldSaveUnreadable$$\""), 1);
    EXPECT_FALSE(Exists("User/chars/ada.wld"));
    EXPECT_EQ(folder.Read("User/chars/ada.wld.bad"), "not a world");
}

// Mended: the second unreadable save was moved over the first one kept aside. Each damaged save
// in turn is kept under a name of its own.
TEST_F(WorldSaveFiles, UnreadableSavesInTurnAreEachKeptAside)
{
    StartSavedWorld();
    const std::pair<const char*, const char*> saves[] = {{"not a world", "User/chars/ada.wld.bad"},
                                                         {"nor is this one", "User/chars/ada.wld.bad2"}};
    for (const auto& [bytes, aside] : saves) {
        folder.Write("User/chars/ada.wld", bytes);
        Resume("Ada");
        EXPECT_FALSE(Exists("User/chars/ada.wld")) << bytes;
        EXPECT_EQ(folder.Read(aside), bytes);
    }
    EXPECT_EQ(folder.Read("User/chars/ada.wld.bad"), "not a world") << "the first kept as it was";
    EXPECT_EQ(CountLinesHolding(debug, "The saved world of Ada cannot be read; a new world is made"), 2);
}

// Mended: with every name beside it taken the damaged save stayed, and the new world's save
// wrote over it.
TEST_F(WorldSaveFiles, AnUnreadableSaveWithNoNameFreeBesideItIsNeverWrittenOver)
{
    StartSavedWorld();
    folder.Write("User/chars/ada.wld", "not a world");
    for (int number = 1; number <= 9; ++number)
        folder.Write("User/chars/ada.wld.bad" + (number == 1 ? std::string() : std::to_string(number)), "older");
    Resume("Ada");
    EXPECT_EQ(CountLinesHolding(debug, "Couldn't set chars/ada.wld aside"), 1);
    EXPECT_FALSE(game->SaveWorld("Ada"));
    EXPECT_EQ(folder.Read("User/chars/ada.wld"), "not a world");
    EXPECT_EQ(CountLinesHolding(debug, "the world is not saved over it"), 1);
    // Once the damaged file is gone (its character deleted), a world of that name saves again.
    std::filesystem::remove(folder.Path() / "User/chars/ada.wld");
    EXPECT_TRUE(game->SaveWorld("Ada"));
    EXPECT_TRUE(Exists("User/chars/ada.wld"));
}

// A copy would need room the disk may not have, and a crash between the copy and the delete
// would leave the save twice or not at all.
TEST_F(WorldSaveFiles, AnUnreadableSaveMovesAsideInOneStepWithoutWritingAByte)
{
    StartSavedWorld();
    folder.Write("User/chars/ada.wld", "not a world");
    folder.Write("User/chars/ada.wld.bad", "an older unreadable world");
    WorldSaveFailingFiles failing(folder.Path().string());
    failing.SetRootFolders("Assets");
    FileSystem* kept = gFileSystem;
    gFileSystem = &failing;
    EXPECT_TRUE(game->SetAsideWorldSave("Ada"));
    EXPECT_FALSE(game->SetAsideWorldSave("Nobody")) << "no save, nothing set aside";
    gFileSystem = kept;
    EXPECT_FALSE(Exists("User/chars/ada.wld"));
    EXPECT_EQ(folder.Read("User/chars/ada.wld.bad"), "an older unreadable world");
    EXPECT_EQ(folder.Read("User/chars/ada.wld.bad2"), "not a world");
    EXPECT_FALSE(Exists("User/chars/nobody.wld.bad"));
    EXPECT_EQ(CountLinesHolding(debug, "Couldn't set chars/nobody.wld aside"), 1);
}

TEST_F(WorldSaveFiles, ASavedWorldResumesWithoutAWord)
{
    StartSavedWorld();
    FillEverything();
    ASSERT_TRUE(game->SaveWorld("Ada"));
    std::vector<std::string> lines = Resume("Ada");
    EXPECT_EQ(CountLinesHolding(debug, "World save"), 0);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& line) { return line.find("WorldSave") != std::string::npos; }), 0);
    EXPECT_EQ(game->GetQuests().GetList().size(), 10u);
}

// Mended: one entity record that could not be made again dropped every record after it, the
// load counted as whole, and the next save wrote over the only copy.
TEST_F(WorldSaveFiles, ASaveReadInPartRunsTellsThePlayerAndKeepsTheFileAside)
{
    StartSavedWorld();
    FillEverything();
    ASSERT_TRUE(game->SaveWorld("Ada"));
    std::string bytes = SavedBytes();
    size_t lamp = bytes.find("models/props/torch.mdl");
    ASSERT_NE(lamp, std::string::npos);
    bytes.replace(lamp, 6, "nodels");
    folder.Write("User/chars/ada.wld", bytes);

    std::vector<std::string> lines = Resume("Ada");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "msg 4 \"$$WorldSavePartlyRead$$\""), 1);
    EXPECT_EQ(CountLinesHolding(debug, "The saved world of Ada was read in part; the file is kept aside"), 1);
    EXPECT_EQ(CountLinesHolding(debug, "a new world is made"), 0);
    EXPECT_EQ(game->GetQuests().GetList().size(), 10u) << "the saved world runs, not a new one";
    int32_t objects = 0;
    for (int32_t number = 0; number < Game::kMaxEntities; ++number)
        if (const Entity* entity = game->GetEntity(number); entity && entity->modelName.rfind("models/props/", 0) == 0)
            ++objects;
    EXPECT_EQ(objects, 6) << "every saved object and item but the torch";
    EXPECT_FALSE(Exists("User/chars/ada.wld"));
    EXPECT_EQ(folder.Read("User/chars/ada.wld.bad"), bytes);
    // The next save writes the world as it runs and leaves the kept file alone.
    ASSERT_TRUE(game->SaveWorld("Ada"));
    EXPECT_TRUE(Exists("User/chars/ada.wld"));
    EXPECT_EQ(folder.Read("User/chars/ada.wld.bad"), bytes);
}
