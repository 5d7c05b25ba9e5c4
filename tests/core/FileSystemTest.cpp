// FileSystemTest -- read order and shadowing, case-blind paths, atomic writes, refusals, listings, archives.
#include "core/FileSystem.h"
#include "core/MessageBuffer.h"
#include "platform/PosixFileSystem.h"
#include "support/GameFolderFiles.h"
#include "support/LogLines.h"
#include "support/OpenDescriptors.h"
#include "support/TempFolder.h"
#include "support/ZipWriter.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh temporary game folder, with Assets and User inside it, and a
// PosixFileSystem over it that the tests call directly.
class FileSystemTest : public ::testing::Test {
protected:
    std::string Load(std::string_view path, FileLocation location = kLocationAssets)
    {
        FileBuffer buffer = files.LoadWholeFile(path, location);
        return buffer.IsValid() ? std::string(buffer.Text()) : std::string("<none>");
    }

    std::string Root() const { return folder.Path().string(); }

    // Every entry of a folder, hidden ones too: an unfinished write must leave nothing behind.
    std::vector<std::string> AllEntries(const std::string& relative) const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder.Path() / relative))
            names.push_back(entry.path().filename().string());
        // Sorted, so comparisons do not depend on the order the directory yields its entries.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Console lines so far; tests compare counts before and after a call to see whether it logged.
    size_t LogLines() const { return gDebugSystem->GetConsoleLines().size(); }

    TempFolder folder;
    // Declared after folder, so the folder exists before the game files are built over its path;
    // files is the PosixFileSystem inside.
    GameFolderFiles game{folder.Path().string()};
    PosixFileSystem& files = game.files;
};

TEST_F(FileSystemTest, ReadOrderUserOverridesAssetsArchivesWorking)
{
    // Each layer's copy holds its layer's name, so the text read shows which layer won.
    const std::vector<std::string> layers = {"User", "Assets"};
    for (const std::string& layer : layers)
        folder.Write(layer + "/data/x.txt", layer);
    folder.Write("data/x.txt", "working");
    ASSERT_TRUE(WriteZip(Root() + "/assets001.zip", {{"data/x.txt", "zip1"}, {"data/only1.txt", "one"}}));
    ASSERT_TRUE(WriteZip(Root() + "/assets002.zip", {{"data/x.txt", "zip2"}}));
    files.MountAssetArchives();

    std::vector<std::string> seen;
    // Reading, then deleting, each layer in turn reveals the next: User, then Assets, then zip2,
    // ahead of zip1 and the working folder.
    for (const std::string& layer : layers) {
        seen.push_back(Load("data/x.txt"));
        fs::remove(folder.Path() / layer / "data/x.txt");
    }
    seen.push_back(Load("data/x.txt"));
    EXPECT_EQ(seen, (std::vector<std::string>{"User", "Assets", "zip2"}));
    EXPECT_EQ(Load("data/only1.txt"), "one");
    // The user kinds read only the user folder, the working kind only the working folder.
    folder.Write("User/u.txt", "u");
    // kLocationUserCopy finds the file by its path under User.
    EXPECT_EQ(Load("u.txt", kLocationUserCopy), "u");
    EXPECT_EQ(Load("data/only1.txt", kLocationUser), "<none>");
    EXPECT_EQ(Load("data/x.txt", kLocationWorking), "working");
    // A file found only in the working folder is still returned by an ordinary asset read.
    folder.Write("default.cfg", "cfg");
    EXPECT_EQ(Load("default.cfg"), "cfg");
}

TEST_F(FileSystemTest, LocationKindsPickFoldersAsTheTableSays)
{
    // The override folders are never set, so both override kinds fall back to the asset folder.
    EXPECT_EQ(files.GetFolder(kLocationOverride1), Root() + "/Assets");
    EXPECT_EQ(files.GetFolder(kLocationOverride2), Root() + "/Assets");
    EXPECT_EQ(files.GetFolder(kLocationUser), Root() + "/User");
    // A location number outside the named kinds falls back to the user folder.
    EXPECT_EQ(files.GetFolder(static_cast<FileLocation>(9)), Root() + "/User");
    EXPECT_EQ(files.GetFolder(kLocationWorking), Root());
}

TEST_F(FileSystemTest, PathsFoundWithoutRegardToCaseOnDiskAndInArchives)
{
    folder.Write("Assets/Models/Hero.MDL", "hero");
    // Entry names keep their case, and one uses a backslash as its separator.
    ASSERT_TRUE(WriteZip(Root() + "/assets001.zip", {{"Textures/Stone.TGA", "stone"}, {"ui\\main.mnu", "menu"}}));
    // The archive is mounted by its name in another case.
    ASSERT_TRUE(files.MountArchive("ASSETS001.ZIP"));
    EXPECT_EQ(Load("models\\hero.mdl"), "hero");
    EXPECT_EQ(Load("MODELS/HERO.mdl"), "hero");
    EXPECT_EQ(Load("textures\\STONE.tga"), "stone");
    // A leading ./ and a doubled slash are dropped before the lookup.
    EXPECT_EQ(Load("./UI//Main.MNU"), "menu");
    EXPECT_TRUE(files.FileExists("Textures/stone.tga"));
}

TEST_F(FileSystemTest, CaseBlindLookupsSeeFilesMadeAfterAMiss)
{
    folder.Write("Assets/keep.txt", "k");
    // A miss comes first, so the later find shows that misses are not remembered.
    EXPECT_EQ(Load("data/y.txt"), "<none>");
    folder.Write("Assets/DATA/Y.TXT", "made outside");
    EXPECT_EQ(Load("data/y.txt"), "made outside");
    // The write goes to the user folder, which then shadows the asset copy; deleting it shows the
    // asset copy again.
    EXPECT_TRUE(WriteStringToFile("Data/Y.txt", "made here"));
    EXPECT_EQ(Load("data/y.txt"), "made here");
    EXPECT_TRUE(files.DeleteUserFile("data/y.txt"));
    EXPECT_EQ(Load("data/y.txt"), "made outside");
}

TEST_F(FileSystemTest, MissingFileGivesNullWithoutALogLine)
{
    folder.Write("Assets/Models/a.mdl", "a");
    size_t before = LogLines();
    EXPECT_EQ(files.Open("Models/b.mdl", kFileRead), nullptr);
    EXPECT_FALSE(files.LoadWholeFile("nowhere/b.mdl").IsValid());
    // A folder is not a file, even though it exists.
    EXPECT_FALSE(files.FileExists("Models"));
    // None of the misses logs anything.
    EXPECT_EQ(LogLines(), before);
}

TEST_F(FileSystemTest, WholeFileHasExactSizeAndTwoZeroBytesAfter)
{
    folder.Write("Assets/a.txt", "abc");
    folder.Write("Assets/empty.txt", "");
    FileBuffer buffer = files.LoadWholeFile("a.txt");
    ASSERT_EQ(buffer.Size(), 3u);
    // Two zero bytes follow the data inside the buffer.
    EXPECT_EQ(buffer.Data()[3], 0);
    EXPECT_EQ(buffer.Data()[4], 0);
    FileBuffer empty = files.LoadWholeFile("empty.txt");
    // An empty file still loads as valid, with size 0.
    EXPECT_TRUE(empty.IsValid());
    EXPECT_EQ(empty.Size(), 0u);
    // Three bytes read: the empty file adds none, yet it counts among the 2 files opened.
    EXPECT_EQ(files.GetBytesRead(), 3u);
    // The shut-down statistics count whole-file loads as opened files.
    EXPECT_EQ(files.GetFilesOpened(), 2u);
}

TEST_F(FileSystemTest, ReadDiskFileReadsTheFoldersAndNeverTheArchives)
{
    // z.txt lives only in the archive; both.txt lives in the archive and on disk.
    ASSERT_TRUE(WriteZip(Root() + "/assets001.zip", {{"z.txt", "zip"}, {"both.txt", "zip"}}));
    files.MountAssetArchives();
    folder.Write("Assets/both.txt", "disk");
    folder.Write("Assets/empty.txt", "");
    folder.Write("User/saved.txt", "user");
    folder.Write("outside.txt", "outside");
    // Only non-empty files in Assets or User read. Archive-only, empty, missing and climbing paths
    // give an invalid, empty buffer.
    struct Case {
        const char* path;
        bool valid;
        const char* text;
    } cases[] = {
        {"z.txt", false, ""},        {"BOTH.TXT", true, "disk"}, {"empty.txt", false, ""},
        {"saved.txt", true, "user"}, {"missing.txt", false, ""}, {"../outside.txt", false, ""},
    };
    for (const Case& c : cases) {
        FileBuffer buffer = files.ReadDiskFile(c.path);
        EXPECT_EQ(buffer.IsValid(), c.valid) << c.path;
        // The buffer is valid exactly when something was read.
        EXPECT_EQ(buffer.Size() == 0, !c.valid) << c.path;
        if (c.valid) {
            EXPECT_EQ(buffer.Text(), c.text) << c.path;
        }
    }
    // The archive's copy is still what an ordinary read of the same name finds second.
    EXPECT_EQ(files.LoadWholeFile("z.txt").Text(), "zip");
}

TEST_F(FileSystemTest, OpenReadsInPiecesAndCountsBytes)
{
    ASSERT_TRUE(WriteZip(Root() + "/assets001.zip", {{"z.bin", "0123456789"}}));
    files.MountAssetArchives();
    folder.Write("Assets/d.bin", "abcdef");
    for (const char* name : {"z.bin", "d.bin"}) {
        // One file from the archive and one from disk, each read as 4 bytes and then the rest.
        File* file = files.Open(name, kFileRead | kFileBinary);
        ASSERT_NE(file, nullptr);
        char part[4] = {};
        EXPECT_EQ(file->Read(4, part), 4u);
        // Neither file exposes a stream, and writing to a file open for reading writes nothing.
        EXPECT_EQ(file->GetStream(), nullptr);
        EXPECT_EQ(file->Write("x", 1), 0u);
        MessageBuffer rest;
        EXPECT_TRUE(files.ReadIntoBuffer(file, rest));
        // The rest plus the 4 bytes already read make the whole file.
        EXPECT_EQ(rest.Size() + 4, file->GetSize());
        files.Close(file);
    }
    // 10 bytes from the archive entry plus 6 from disk.
    EXPECT_EQ(files.GetBytesRead(), 16u);
}

TEST_F(FileSystemTest, ThreadsShareOneArchiveHandleSafely)
{
    std::vector<ZipWriterEntry> stored;
    // Eight entries of 4000 to 4007 bytes, each one letter repeated, so bytes mixed in from
    // another entry would show.
    for (int i = 0; i < 8; ++i)
        stored.push_back({"e" + std::to_string(i) + ".bin", std::string(4000 + i, static_cast<char>('a' + i))});
    ASSERT_TRUE(WriteZip(Root() + "/assets001.zip", stored));
    files.MountAssetArchives();
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    // Four threads each read 50 entries from the one mounted archive, staggered by thread, and
    // write their own t<n>.txt between reads. Any wrong text or failed write adds to wrong.
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round) {
                const ZipWriterEntry& entry = stored[(t + round) % stored.size()];
                wrong += files.LoadWholeFile(entry.name).Text() != entry.bytes;
                wrong += !WriteStringToFile("t" + std::to_string(t) + ".txt", entry.name);
            }
        });
    }
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(wrong, 0);
}

// ---------------------------------------------------------------------------------------
// Writing

TEST_F(FileSystemTest, WriteReplacesOnlyOnCloseAndLeavesNoTemporaryFile)
{
    folder.Write("User/chars/hero.chr", "old");
    // Opened for writing, the path is under the user folder, but the bytes go elsewhere until the
    // commit.
    File* file = files.Open("chars/hero.chr", kFileWrite | kFileBinary);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->WriteString("new contents"));
    // The old bytes stay until the commit.
    EXPECT_EQ(folder.Read("User/chars/hero.chr"), "old");
    // Abandon drops the write: the old file stays, and nothing else is left in the folder.
    files.Abandon(file);
    EXPECT_EQ(folder.Read("User/chars/hero.chr"), "old");
    EXPECT_EQ(AllEntries("User/chars"), std::vector<std::string>{"hero.chr"});

    file = files.Open("chars/hero.chr", kFileWrite);
    MessageBuffer buffer;
    buffer.WriteInt(7);
    ASSERT_TRUE(files.WriteBuffer(file, buffer));
    // Bytes written straight to the stream land after the buffer's: the int 7 in four bytes, then
    // xy.
    fputs("xy", file->GetStream());
    files.Close(file);
    EXPECT_EQ(folder.Read("User/chars/hero.chr"), std::string("\x07\0\0\0xy", 6));
    EXPECT_EQ(AllEntries("User/chars"), std::vector<std::string>{"hero.chr"});
    // 6 bytes, the committed write alone with its stream bytes included; the 12 abandoned bytes of
    // new contents are not counted.
    EXPECT_EQ(files.GetBytesWritten(), 6u);
}

// A program the game starts (the web link's opener) must hold none of its files: a save being
// written, or a file being read, stays the game's alone.
TEST_F(FileSystemTest, FilesOpenForReadingOrWritingCloseWhenAProgramIsStarted)
{
    folder.Write("Assets/data/read.bin", "abc");
    File* reading = files.Open("data/read.bin", kFileRead | kFileBinary);
    ASSERT_NE(reading, nullptr);
    File* writing = files.Open("chars/written.chr", kFileWrite | kFileBinary);
    ASSERT_NE(writing, nullptr);
    // Each descriptor whose path holds the given text reports whether it closes on exec; there is
    // one of each here.
    EXPECT_EQ(DescriptorsClosingOnExec("read.bin"), std::vector<bool>{true});
    EXPECT_EQ(DescriptorsClosingOnExec(".written.chr."), std::vector<bool>{true}) << "the temporary file";
    files.Close(reading);
    files.Close(writing);
    // After Close, no descriptor holds the written file.
    EXPECT_TRUE(DescriptorsClosingOnExec("written.chr").empty());
}

TEST_F(FileSystemTest, AWriteWhoseCommitFailsIsReportedAndKeepsTheOldFile)
{
    // Every commit fails, as a full disk or a refused rename makes it.
    class FailingCommits : public PosixFileSystem {
    public:
        using PosixFileSystem::PosixFileSystem;
        // Every close abandons, including reads; only a write is made here.
        bool Close(File* file) override
        {
            Abandon(file);
            return false;
        }
    };
    folder.Write("User/settings.cfg", "old");
    FailingCommits failing(Root());
    failing.SetRootFolders("Assets");
    // Swapped in as the global so WriteStringToFile goes through it, then set back to the
    // fixture's files before the checks.
    gFileSystem = &failing;
    EXPECT_FALSE(WriteStringToFile("settings.cfg", "new"));
    gFileSystem = &files;
    EXPECT_EQ(folder.Read("User/settings.cfg"), "old");
    // Nothing else is in User: no temporary file is left.
    EXPECT_EQ(AllEntries("User"), std::vector<std::string>{"settings.cfg"});
}

TEST_F(FileSystemTest, WriteMakesFoldersAndReusesThemWhateverTheirCase)
{
    folder.Write("User/Chars/global.sav", "old");
    // The existing Chars folder and global.sav file are reused despite the case asked for, so no
    // second folder or file appears.
    EXPECT_TRUE(WriteStringToFile("chars/GLOBAL.SAV", "new"));
    EXPECT_TRUE(WriteStringToFile("chars/global.sts", "sts"));
    // Missing folders are made on the way.
    EXPECT_TRUE(WriteStringToFile("Screenshots/deep/ss0000.tga", "img"));
    EXPECT_EQ(AllEntries("User/Chars"), (std::vector<std::string>{"global.sav", "global.sts"}));
    EXPECT_EQ(folder.Read("User/Chars/global.sav"), "new");
    EXPECT_EQ(folder.Read("User/Screenshots/deep/ss0000.tga"), "img");
    // Only the two folders exist: chars was not made again beside Chars.
    EXPECT_EQ(AllEntries("User"), (std::vector<std::string>{"Chars", "Screenshots"}));
    // A file where a folder must go, or a folder where the file must, refuses the write.
    EXPECT_FALSE(WriteStringToFile("chars/global.sav/x", "no"));
    EXPECT_FALSE(WriteStringToFile("Screenshots/DEEP", "no"));
}

TEST_F(FileSystemTest, WritesNeverLeaveTheUserFolder)
{
    folder.Write("victim.txt", "safe");
    size_t before = LogLines();
    // Climbing, absolute, drive and empty paths; Open, WriteStringToFile and DeleteUserFile each
    // refuse every one.
    for (const char* path : {"../victim.txt", "..\\victim.txt", "chars/../../victim.txt", "/etc/x", "\\x",
                             "C:/x", "", "./"}) {
        EXPECT_EQ(files.Open(path, kFileWrite), nullptr) << path;
        EXPECT_FALSE(WriteStringToFile(path, "bad")) << path;
        EXPECT_FALSE(files.DeleteUserFile(path)) << path;
    }
    // The refusals log something.
    EXPECT_GT(LogLines(), before);
    EXPECT_EQ(folder.Read("victim.txt"), "safe");
    // Reads refuse the same climbing and absolute paths.
    EXPECT_EQ(Load("../victim.txt"), "<none>");
    EXPECT_EQ(Load(Root() + "/victim.txt"), "<none>");
    // A name cannot climb or make folders once it has been made into a path.
    EXPECT_EQ(MakeFilePath("chars", "../../v.i\\c/tim", "chr"), "chars/victim.chr");
    // A trailing slash on the folder is not doubled.
    EXPECT_EQ(MakeFilePath("chars/", "hero", "chr"), "chars/hero.chr");
}

TEST_F(FileSystemTest, DeleteUserFileTouchesOnlyTheUserFolder)
{
    folder.Write("User/chars/a.chr", "a");
    folder.Write("Assets/chars/b.chr", "b");
    // Matched without regard to case, and only in the user folder.
    EXPECT_TRUE(files.DeleteUserFile("CHARS/A.chr"));
    // Returns true although b.chr exists only in Assets: there was no user file to remove, and the
    // asset file is untouched.
    EXPECT_TRUE(files.DeleteUserFile("chars/b.chr"));
    // A missing user file also counts as success.
    EXPECT_TRUE(files.DeleteUserFile("chars/missing.chr"));
    EXPECT_FALSE(fs::exists(folder.Path() / "User/chars/a.chr"));
    EXPECT_EQ(folder.Read("Assets/chars/b.chr"), "b");
}

TEST_F(FileSystemTest, RenameUserFileMovesTheVeryFileAndStaysInTheUserFolder)
{
    folder.Write("User/Chars/Ada.wld", "world");
    folder.Write("User/Chars/ada.wld.bad", "older");
    folder.Write("Assets/chars/assets.wld", "shipped");
    folder.Write("victim.txt", "safe");
    // Comparing the inode before and after shows the file was moved.
    struct stat before {};
    ASSERT_EQ(stat((folder.Path() / "User/Chars/Ada.wld").c_str(), &before), 0);
    // The target ada.wld.bad already exists and is replaced; both paths are matched without regard
    // to case.
    EXPECT_TRUE(files.RenameUserFile("chars/ada.wld", "CHARS/ada.wld.bad"));
    EXPECT_EQ(AllEntries("User/Chars"), std::vector<std::string>{"ada.wld.bad"}) << "the older file is replaced";
    struct stat after {};
    ASSERT_EQ(stat((folder.Path() / "User/Chars/ada.wld.bad").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "moved, not copied";
    EXPECT_EQ(Load("chars/ada.wld.bad", kLocationUser), "world");

    // Refused: a missing source, a source found only in Assets, and either path leaving the user
    // folder. Nothing moves.
    EXPECT_FALSE(files.RenameUserFile("chars/missing.wld", "chars/x.wld"));
    EXPECT_FALSE(files.RenameUserFile("chars/assets.wld", "chars/y.wld")) << "only user files move";
    EXPECT_FALSE(files.RenameUserFile("chars/ada.wld.bad", "../victim.txt"));
    EXPECT_FALSE(files.RenameUserFile("../victim.txt", "chars/z.wld"));
    EXPECT_EQ(folder.Read("victim.txt"), "safe");
    EXPECT_EQ(folder.Read("Assets/chars/assets.wld"), "shipped");
    EXPECT_EQ(AllEntries("User/Chars"), std::vector<std::string>{"ada.wld.bad"});
}

// A damaged file goes to the first name beside it that nothing holds, a folder included; when all
// nine are taken it stays where it is and nothing beside it changes.
TEST_F(FileSystemTest, SetAsideUserFileTakesTheFirstFreeNameAndLosesNothing)
{
    struct Case {
        const char* name;
        std::vector<std::string> taken; // "<name>/" is a folder
        std::string expected;           // "" when the file stays
    };
    const Case cases[] = {
        {"none taken", {}, "chars/ada.wld.bad"},
        {"a gap after .bad", {".bad", ".bad3"}, "chars/ada.wld.bad2"},
        {"a folder at .bad", {".bad/"}, "chars/ada.wld.bad2"},
        {"all nine taken", {".bad", ".bad2", ".bad3", ".bad4", ".bad5", ".bad6", ".bad7", ".bad8", ".bad9/"}, ""},
    };
    for (const Case& c : cases) {
        std::error_code error;
        // Cleared before each case, so one case's files do not take names in the next.
        fs::remove_all(folder.Path() / "User/chars", error);
        folder.Write("User/chars/ada.wld", "damaged");
        for (const std::string& ending : c.taken) {
            // A trailing slash makes the name a folder rather than a file.
            if (ending.back() == '/')
                fs::create_directories(folder.Path() / ("User/chars/ada.wld" + ending.substr(0, ending.size() - 1)));
            else
                folder.Write("User/chars/ada.wld" + ending, "older" + ending);
        }
        // FindAsideName reports the name SetAsideUserFile then uses, and moves nothing itself.
        EXPECT_EQ(files.FindAsideName("chars/ada.wld"), c.expected) << c.name;
        EXPECT_EQ(files.SetAsideUserFile("chars/ada.wld"), c.expected) << c.name;
        // The damaged bytes must be at the new name, or at the old one when the file stays.
        std::string kept = c.expected.empty() ? "chars/ada.wld" : c.expected;
        EXPECT_EQ(Load(kept, kLocationUser), "damaged") << c.name;
        EXPECT_EQ(files.FileExists("chars/ada.wld", kLocationUser), c.expected.empty()) << c.name;
        // Files already at taken names keep their bytes.
        for (const std::string& ending : c.taken) {
            if (ending.back() != '/') {
                EXPECT_EQ(folder.Read("User/chars/ada.wld" + ending), "older" + ending) << c.name << ending;
            }
        }
    }
}

TEST_F(FileSystemTest, PrefixPathLowerCasesAndAddsTheFolderOnce)
{
    std::string path = "Hero/Hero.MDL";
    // Adds Models/ and lowercases the rest: Hero/Hero.MDL becomes Models/hero/hero.mdl.
    FileSystem::PrefixPath(path, PathBase("Models"));
    EXPECT_EQ(path, "Models/hero/hero.mdl");
    // Already under Models (matched without regard to case), so no second prefix is added, but the
    // whole path, folder included, is lowercased.
    FileSystem::PrefixPath(path, PathBase("Models"));
    EXPECT_EQ(path, "models/hero/hero.mdl");
    path = "ModelsX/a.mdl";
    // ModelsX is not the Models folder, so the prefix is added.
    FileSystem::PrefixPath(path, PathBase("Models"));
    EXPECT_EQ(path, "Models/modelsx/a.mdl");
}

TEST_F(FileSystemTest, NumberedFileNameTakesTheFirstFreeNumber)
{
    // 0000, 0001 (in upper case) and 0003 are taken, so 0002 is the first free four-digit number.
    folder.Write("User/Screenshots/ss0000.jpg", "");
    folder.Write("User/Screenshots/SS0001.JPG", "");
    folder.Write("User/Screenshots/ss0003.jpg", "");
    EXPECT_EQ(files.MakeNumberedFileName("Screenshots/ss", "jpg", 4), "Screenshots/ss0002.jpg");
    for (int i = 0; i < 10; ++i)
        folder.Write("User/n" + std::to_string(i) + ".tga", "");
    // With one digit, n0 to n9 are all taken and the result is empty; two digits give n00.
    EXPECT_EQ(files.MakeNumberedFileName("n", "tga", 1), "");
    EXPECT_EQ(files.MakeNumberedFileName("n", "tga", 2), "n00.tga");
}

TEST_F(FileSystemTest, IsNewerThanComparesToTheSecond)
{
    folder.Write("Assets/src.tga", "s");
    folder.Write("User/cache.ctx", "c");
    // Moves a file's modification time relative to now.
    auto setTime = [this](const char* relative, int secondsFromNow) {
        fs::last_write_time(folder.Path() / relative, fs::file_time_type::clock::now() + std::chrono::seconds(secondsFromNow));
    };
    setTime("Assets/src.tga", -100);
    setTime("User/cache.ctx", -200);
    // Newer by 100 seconds. A missing second file makes an existing first one newer, and a missing
    // first file is never newer.
    EXPECT_TRUE(files.IsNewerThan("src.tga", "cache.ctx"));
    EXPECT_FALSE(files.IsNewerThan("cache.ctx", "src.tga"));
    EXPECT_TRUE(files.IsNewerThan("src.tga", "missing.ctx"));
    EXPECT_FALSE(files.IsNewerThan("missing.tga", "cache.ctx"));
    // Equal times do not count as newer.
    setTime("User/cache.ctx", -100);
    EXPECT_FALSE(files.IsNewerThan("src.tga", "cache.ctx"));

    // Two archive entries whose stored times are two seconds apart.
    ASSERT_TRUE(WriteZip(Root() + "/assets001.zip", {{"old.tga", "o", false, MakeDosDate(2001, 2, 3, 4, 5, 6)},
                                                     {"new.tga", "n", false, MakeDosDate(2001, 2, 3, 4, 5, 8)}}));
    files.MountAssetArchives();
    EXPECT_TRUE(files.IsNewerThan("new.tga", "old.tga"));
    EXPECT_FALSE(files.IsNewerThan("old.tga", "new.tga"));
    // A disk file's time compares against an archive entry's as well.
    EXPECT_TRUE(files.IsNewerThan("src.tga", "old.tga"));
}

// ---------------------------------------------------------------------------------------
// Listings

class FileSystemListTest : public FileSystemTest {
protected:
    FileSystemListTest()
    {
        // Disk files under Assets, with upper-case extensions, a subfolder, a dot-file and a
        // dot-folder; User and the working folder each hold one file.
        for (const char* name : {"UI/Main.mnu", "UI/b.MNU", "UI/c.txt", "UI/sub/d.mnu", "UI/.hidden.mnu", "a.cfg",
                                 "UI/.cache/g.mnu"})
            folder.Write(std::string("Assets/") + name, "x");
        folder.Write("User/chars/hero.chr", "x");
        folder.Write("outside.mnu", "x");
        // Archive entries overlap the disk by name (ui/main.mnu), use other cases, and reach
        // deeper folders.
        EXPECT_TRUE(WriteZip(Root() + "/assets001.zip", {{"ui/main.mnu", "z"}, {"UI/a.mnu", "z"}, {"ui/sub/e.mnu", "z"},
                                                         {"ui/sub/deeper/f.MnU", "z"}, {"other/g.mnu", "z"},
                                                         {"chars/zip.chr", "z"}}));
        files.MountAssetArchives();
    }

    // Lists files with the given extension, .mnu by default, and returns only the new names.
    std::vector<std::string> List(std::string_view folderName, bool recurse, bool keepPath,
                                  FileLocation location = kLocationAssets, std::string_view extension = "mnu")
    {
        std::vector<std::string> names;
        files.ListFiles(folderName, extension, names, location, recurse, keepPath, true);
        return names;
    }
};

// Dot-files and dot-folders are listed like any other; only "." and ".." are not.
TEST_F(FileSystemListTest, FolderAndArchiveNamesMergeSortedWithoutRegardToCase)
{
    // Not recursive: disk and archive names merge, Main.mnu appears once though it is in both, and
    // c.txt is left out. Extensions match and names sort without regard to case, the dot-file
    // first.
    EXPECT_EQ(List("UI", false, false), (std::vector<std::string>{".hidden.mnu", "a.mnu", "b.MNU", "Main.mnu"}));
    // Recursive: names from sub, sub/deeper and .cache join the list. other/g.mnu lies outside UI,
    // so g.mnu comes from .cache alone.
    EXPECT_EQ(List("ui", true, false), (std::vector<std::string>{".hidden.mnu", "a.mnu", "b.MNU", "d.mnu", "e.mnu",
                                                                 "f.MnU", "g.mnu", "Main.mnu"}));
    // With paths kept, each name starts with the folder as asked (UI/) for disk and archive
    // entries alike, sorted by the whole path.
    EXPECT_EQ(List("UI", true, true),
              (std::vector<std::string>{"UI/.cache/g.mnu", "UI/.hidden.mnu", "UI/a.mnu", "UI/b.MNU", "UI/Main.mnu",
                                        "UI/sub/d.mnu", "UI/sub/deeper/f.MnU", "UI/sub/e.mnu"}));
    // An empty folder name lists the top of Assets, and the extension is matched without regard to
    // case.
    EXPECT_EQ(List("", false, true, kLocationAssets, "CFG"), std::vector<std::string>{"a.cfg"});
}

TEST_F(FileSystemListTest, ListFilesAppendsAndLeavesEarlierNamesAlone)
{
    std::vector<std::string> names = {"zzz", "AAA"};
    files.ListFiles("UI", "mnu", names, kLocationAssets, false, false, true);
    // The new names are sorted among themselves and appended after the existing ones, which keep
    // their order.
    EXPECT_EQ(names, (std::vector<std::string>{"zzz", "AAA", ".hidden.mnu", "a.mnu", "b.MNU", "Main.mnu"}));
}

TEST_F(FileSystemListTest, UserListingsLeaveTheArchivesOut)
{
    // A user listing sees hero.chr but not the archive's zip.chr; an asset listing sees zip.chr
    // but not the user file.
    EXPECT_EQ(List("chars", false, false, kLocationUserCopy, "chr"), std::vector<std::string>{"hero.chr"});
    EXPECT_EQ(List("chars", false, false, kLocationAssets, "chr"), std::vector<std::string>{"zip.chr"});
}

TEST_F(FileSystemListTest, HostileOrMissingFoldersListNothing)
{
    // Climbing, absolute and missing folders give empty lists.
    EXPECT_TRUE(List("..", false, false).empty());
    EXPECT_TRUE(List("/", false, false).empty());
    EXPECT_TRUE(List("UI/../..", true, true).empty());
    EXPECT_TRUE(List("nowhere", true, true).empty());
}

TEST_F(FileSystemListTest, FoldersMergeAndReplaceTheList)
{
    std::vector<std::string> names = {"stale"};
    // ListFolders replaces the vector's contents: stale is gone, and disk and archive folders
    // merge, sorted without regard to case.
    files.ListFolders("", names, kLocationAssets);
    EXPECT_EQ(names, (std::vector<std::string>{"chars", "other", "UI"}));
    files.ListFolders("ui", names, kLocationAssets);
    EXPECT_EQ(names, (std::vector<std::string>{".cache", "sub"}));
    // The user folder holds only chars.
    files.ListFolders("", names, kLocationUser);
    EXPECT_EQ(names, std::vector<std::string>{"chars"});
}

// ---------------------------------------------------------------------------------------
// Damaged archives

class FileSystemArchiveTest : public FileSystemTest {
protected:
    FileSystemArchiveTest()
    {
        // The archive built from entries, kept as bytes for the damage tests.
        EXPECT_TRUE(WriteZip(Root() + "/good.zip", entries));
        good = folder.Read("good.zip");
    }

    // Mounts the bytes as an archive; every entry it yields must be the one that was stored.
    void MountAndReadAll(const std::string& bytes)
    {
        std::ofstream(folder.Path() / "assets001.zip", std::ios::binary | std::ios::trunc) << bytes;
        // A fresh file system for each call, so no earlier mount carries over.
        PosixFileSystem fresh(Root());
        fresh.SetRootFolders("Assets");
        size_t before = LogLines();
        // A refused mount logs exactly one line.
        if (!fresh.MountArchive("assets001.zip")) {
            EXPECT_EQ(LogLines(), before + 1);
        }
        std::vector<std::string> names;
        // Listing a damaged archive must not fail; its result is not checked.
        fresh.ListFiles("", "", names, kLocationAssets, true, true, true);
        for (const ZipWriterEntry& entry : entries) {
            FileBuffer buffer = fresh.LoadWholeFile(entry.name);
            // An entry may be refused, but one that loads must hold the stored bytes.
            if (buffer.IsValid()) {
                EXPECT_EQ(buffer.Text(), entry.bytes) << entry.name;
            }
        }
    }

    // beta's bytes must appear as-is in the archive, because DamagedEntryDataIsRefusedWithOneLine
    // searches for them.
    const std::vector<ZipWriterEntry> entries = {{"alpha.txt", "first entry, deflated first entry"},
                                                 {"beta.dat", "stored bytes", true},
                                                 {"gamma/delta.bin", std::string(300, 'q')}};
    std::string good;
};

TEST_F(FileSystemArchiveTest, CutOrFlippedArchiveGivesTheRightBytesOrNone)
{
    // For each offset, the archive cut just before it, and the archive with one bit flipped there,
    // the bit cycling with the offset.
    for (size_t at = 0; at < good.size(); ++at) {
        SCOPED_TRACE(at);
        MountAndReadAll(good.substr(0, at));
        std::string flipped = good;
        flipped[at] = static_cast<char>(flipped[at] ^ (1 << (at % 8)));
        MountAndReadAll(flipped);
    }
}

TEST_F(FileSystemArchiveTest, DamagedEntryDataIsRefusedWithOneLine)
{
    std::string bad = good;
    size_t stored = bad.find("stored bytes");
    ASSERT_NE(stored, std::string::npos);
    // One byte of beta's stored data is changed; the bytes around it are untouched.
    bad[stored] = 'S';
    std::ofstream(folder.Path() / "assets001.zip", std::ios::binary) << bad;
    // The mount still succeeds.
    ASSERT_TRUE(files.MountArchive("assets001.zip"));
    size_t before = LogLines();
    EXPECT_FALSE(files.LoadWholeFile("beta.dat").IsValid());
    EXPECT_EQ(files.Open("beta.dat", kFileRead), nullptr);
    // Each refused read logs one line.
    EXPECT_EQ(LogLines(), before + 2);
    // The other entries still read.
    EXPECT_EQ(files.LoadWholeFile("alpha.txt").Text(), entries[0].bytes);
}

// An archive made with a password on one entry: the others are still the game's files.
TEST_F(FileSystemArchiveTest, AnEncryptedEntryIsLeftOutWithOneLineAndTheOthersRead)
{
    std::string locked = good;
    // The local header is the last signature before beta.dat's first mention, and the central
    // header the last before its last mention.
    size_t local = locked.rfind(std::string("PK\x03\x04", 4), locked.find("beta.dat"));
    size_t central = locked.rfind(std::string("PK\x01\x02", 4), locked.rfind("beta.dat"));
    ASSERT_NE(local, std::string::npos);
    ASSERT_NE(central, std::string::npos);
    // Its flag's first bit set, and its stored size counting the 12-byte encryption header.
    locked[local + 6] = static_cast<char>(locked[local + 6] | 1);
    locked[central + 8] = static_cast<char>(locked[central + 8] | 1);
    // Only the low byte of each compressed-size field is written: 12 stored bytes plus the 12-byte
    // header make 24.
    locked[local + 18] = locked[central + 20] = static_cast<char>(12 + 12);
    std::ofstream(folder.Path() / "assets001.zip", std::ios::binary) << locked;
    size_t before = LogLines();
    ASSERT_TRUE(files.MountArchive("assets001.zip"));
    // Mounting logs only the one line about the encrypted entry.
    EXPECT_EQ(LogLines(), before + 1);
    EXPECT_EQ(CountLinesHolding(*gDebugSystem, "entry beta.dat is encrypted; left out"), 1);
    EXPECT_FALSE(files.LoadWholeFile("beta.dat").IsValid());
    EXPECT_EQ(Load("alpha.txt"), entries[0].bytes);
    EXPECT_EQ(Load("gamma/delta.bin"), entries[2].bytes);
}

TEST_F(FileSystemTest, AnEmptyArchiveMountsEmptyWithoutALine)
{
    ASSERT_TRUE(WriteZip(Root() + "/assets001.zip", {}));
    // An empty archive is only the 22-byte end-of-central-directory record.
    ASSERT_EQ(fs::file_size(folder.Path() / "assets001.zip"), 22u) << "the end record alone";
    size_t before = LogLines();
    ASSERT_TRUE(files.MountArchive("assets001.zip"));
    EXPECT_EQ(LogLines(), before);
    // The mount still counts the empty archive.
    EXPECT_EQ(files.DescribeMounts(), "Mounted Assets, User and 1 archive: assets001.zip");
    std::vector<std::string> names;
    files.ListFiles("", "", names, kLocationAssets, true, true, true);
    EXPECT_TRUE(names.empty());
}

TEST_F(FileSystemTest, MountLineNamesTheFoldersThenTheArchivesInMountOrder)
{
    // Before any archive is mounted, the line says there are no archives.
    EXPECT_EQ(files.DescribeMounts(), "Mounted Assets, User, no archives");
    ASSERT_TRUE(WriteZip(Root() + "/assets001.zip", {{"a.txt", "a"}}));
    // An archive name in upper case is mounted too, and listed as spelled on disk after
    // assets001.zip.
    ASSERT_TRUE(WriteZip(Root() + "/Assets002.ZIP", {{"b.txt", "b"}}));
    files.MountAssetArchives();
    EXPECT_EQ(files.DescribeMounts(), "Mounted Assets, User and 2 archives: assets001.zip, Assets002.ZIP");
}

} // namespace
