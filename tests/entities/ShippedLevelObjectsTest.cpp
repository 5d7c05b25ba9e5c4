// ShippedLevelObjectsTest -- the shipped chests, doors, gates and secret: the lock lint and a planted fault, then every record made and opened without a warning and a player sent through every gate kind.
#include "entities/Chest.h"
#include "entities/Door.h"
#include "entities/Gate.h"
#include "entities/Inventory.h"
#include "entities/Item.h"
#include "entities/LevelObjectLint.h"
#include "entities/LevelObjectWorld.h"
#include "entities/Secret.h"
#include "entities/Torch.h"

#include "core/Database.h"
#include "core/DatabaseEntry.h"
#include "core/StringUtil.h"
#include "rules/PlantedGame.h"
#include "rules/items/InventoryBase.h"
#include "support/ShippedGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>

namespace {

// Runs the level-object lint checks over a game folder, after mounting the folder's asset
// archives, and returns each problem as a line of text. The result is empty when the lint finds
// nothing.
std::vector<std::string> LevelObjectProblems(const std::string& gameDir)
{
    GameFolderFiles game(gameDir);
    game.files.MountAssetArchives();
    return ContentLint::CheckGameContent(game.debug, "English", LevelObjectLintChecks());
}

// The shipped database over the shipped folder, with the fake game and a hand-laid world of
// shipped areas around it.
class ShippedLevelObjects : public LevelObjectWorld {
protected:
    // shipped is built over the shipped game folder; SetUp checks that the folder was given before
    // anything is loaded.
    ShippedLevelObjects() : shipped(ShippedGameFolder()) {}

    void SetUp() override
    {
        ASSERT_FALSE(ShippedGameFolder().empty()) << "EMBERLODE_GAME_DIR not set";
        // The database and game data become the globals before loading. The game data loads from
        // the already loaded database, so these steps keep this order.
        gDatabase = &shippedDatabase;
        gGameData = &shippedData;
        shippedDatabase.Load();
        shippedData.Load(shippedDatabase);
        world.SetLevelSize(4096.0f, 4096.0f);
        // Every level gets an area built from the first Area record in the database.
        const DatabaseEntry* areaRecord = shippedDatabase.GetNextEntryOfType(DatabaseEntryType::Area);
        ASSERT_NE(areaRecord, nullptr);
        for (int32_t i = 0; i < kLevelCount; ++i) {
            auto area = std::make_unique<AreaDefinition>();
            area->Load(areaRecord);
            auto level = std::make_unique<Level>();
            // Each area stays owned by areas; the level holds only its pointer.
            level->area = area.get();
            world.AddLevel(std::move(level));
            areas.push_back(std::move(area));
        }
        // Places a gate on level 0 leading down to level 2; the Depth gate test expects to arrive
        // there.
        LevelGate down;
        down.targetLevel = 2;
        down.leadsDown = true;
        world.GetLevel(0)->gates.push_back(down);
        gWorld = &world;
        // Lines logged before this count are not checked by ExpectNoNewLogLines.
        linesBefore = shipped.debug.GetConsoleLines().size();
    }

    void TearDown() override
    {
        game.DestroyAll();
        gGameData = nullptr;
        gDatabase = nullptr;
    }

    // Walks every Object record in database order and keeps those that are not base-only and whose
    // ObjectType equals kind, ignoring case.
    std::vector<const DatabaseEntry*> RecordsOfKind(const char* kind) const
    {
        std::vector<const DatabaseEntry*> records;
        for (const DatabaseEntry* entry = shippedDatabase.GetNextEntryOfType(DatabaseEntryType::Object); entry;
             entry = shippedDatabase.GetNextEntryOfType(DatabaseEntryType::Object, entry))
            if (!entry->IsBaseOnly() && StringEqualsNoCase(entry->GetString("ObjectType"), kind))
                records.push_back(entry);
        return records;
    }

    // Loads the record, sets the position to x, y on the given level, and adds the entity to the
    // fake game. EXPECT_NE is used here because ASSERT_NE cannot appear in a function that returns
    // a value.
    template <class T>
    T* Place(const DatabaseEntry* record, float x, float y, int32_t level = 0)
    {
        auto* entity = new T();
        entity->Load(record);
        entity->SetPosition(At(x, y, level));
        EXPECT_NE(game.AddEntity(entity), -1);
        return entity;
    }

    // Makes a player at 2000, 2000 carrying one CryptKey, placed at 0, 0 in any group.
    Player* MakeKeyBearer()
    {
        Player* player = MakePlayer(2000.0f, 2000.0f);
        auto key = std::make_unique<Item>();
        key->SetEntry(shippedDatabase.FindEntryByName("CryptKey"));
        key->SetStackCount(1);
        // The key is handed over as an ItemBase pointer, the type PlaceItem takes.
        std::unique_ptr<ItemBase> owned(key.release());
        EXPECT_TRUE(player->inventory->PlaceItem(owned, 0, 0, kPlaceAnyGroup));
        return player;
    }

    // Every line but those holding the expected words is a failure.
    void ExpectNoNewLogLines(const std::string& expected = "")
    {
        const auto& lines = shipped.debug.GetConsoleLines();
        // Only lines logged after SetUp are checked. With no expected words, every new line is a
        // failure.
        for (size_t i = linesBefore; i < lines.size(); ++i)
            if (expected.empty() || lines[i].find(expected) == std::string::npos)
                ADD_FAILURE() << lines[i];
    }

    // Loads a file through the global file system. An unreadable file counts as a failure and
    // yields an empty string.
    std::string ShippedText(const std::string& path) const
    {
        FileBuffer file = gFileSystem->LoadWholeFile(path);
        EXPECT_TRUE(file.IsValid()) << path;
        return file.IsValid() ? std::string(file.Text()) : std::string();
    }

    // The record a model names on its "ObjectType" line.
    const DatabaseEntry* RecordOfModel(const std::string& path) const
    {
        std::istringstream lines(ShippedText(path));
        std::string line;
        // Only the first line starting with "ObjectType " counts, and substr(11) skips those 11
        // characters to reach the record name. If no such line exists, the result is null.
        while (std::getline(lines, line))
            if (line.rfind("ObjectType ", 0) == 0)
                return shippedDatabase.FindEntryByName(line.substr(11));
        return nullptr;
    }

    GameFolderFiles shipped;
    Database shippedDatabase;
    GameData shippedData;
    size_t linesBefore = 0;
};

} // namespace

TEST(LevelObjectContent, ShippedLocksHaveKeysAndTexts)
{
    ASSERT_FALSE(ShippedGameFolder().empty()) << "EMBERLODE_GAME_DIR not set";
    // Each problem the lint finds in the shipped folder is reported as its own failure.
    for (const std::string& problem : LevelObjectProblems(ShippedGameFolder()))
        ADD_FAILURE() << problem;
}

TEST(LevelObjectContent, ALockNoKeyOpensIsReported)
{
    TempFolder folder;
    // Plants a game with one key item whose KeyName is Known, a chest that needs Nowhere (no
    // item's KeyName gives it and no text names it), and a door that needs KNOWN.
    WritePlantedGame(folder, "GameSystem\n{\n Type Info\n GameName G\n Version V\n}\n"
                             "Key\n{\n Type Item\n KeyName Known\n}\n"
                             "Vault\n{\n Type Object\n ObjectType Chest\n RequiresKey Nowhere\n}\n"
                             "Cellar\n{\n Type Object\n ObjectType Door\n RequiresKey KNOWN\n}\n");
    std::vector<std::string> problems = LevelObjectProblems(folder.Path());
    // True when any reported problem contains part as a substring.
    auto reported = [&](std::string_view part) {
        return std::any_of(problems.begin(), problems.end(),
                           [&](const std::string& problem) { return problem.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(reported("RequiresKey Nowhere is no item's KeyName"));
    EXPECT_TRUE(reported("names the missing text Nowhere"));
    EXPECT_FALSE(reported("RequiresKey KNOWN is no item's KeyName")) << "compared case-blind";
}

TEST_F(ShippedLevelObjects, EveryChestOpensForAPlayerWithTheKey)
{
    Player* player = MakeKeyBearer();
    std::vector<const DatabaseEntry*> records = RecordsOfKind("Chest");
    // There must be at least five chest records.
    EXPECT_GE(records.size(), 5u);
    float x = 100.0f;
    for (const DatabaseEntry* record : records) {
        // Each chest stands 200 to the right of the last one, on level 0.
        auto* chest = Place<Chest>(record, x, 100.0f);
        x += 200.0f;
        chest->Randomize(0);
        // After OnUsedBy and then Use by the key bearer, every chest must be open and must not
        // always block.
        chest->OnUsedBy(player);
        chest->Use(player);
        EXPECT_FALSE(chest->IsClosed()) << record->GetName();
        EXPECT_FALSE(chest->alwaysBlocks) << record->GetName();
    }
    // Three seconds of stepping let whatever the openings set off run before the log is checked.
    game.StepFor(3.0f);
    ExpectNoNewLogLines();
}

TEST_F(ShippedLevelObjects, EveryDoorOpensForAPlayerWithTheKey)
{
    Player* player = MakeKeyBearer();
    std::vector<const DatabaseEntry*> records = RecordsOfKind("Door");
    EXPECT_GE(records.size(), 6u);
    float x = 100.0f;
    for (const DatabaseEntry* record : records) {
        // Each door stands 300 to the right of the last one.
        auto* door = Place<Door>(record, x, 300.0f);
        x += 300.0f;
        // Facing 4 is set before OnPlaced, and the radius is checked after it.
        door->facing = 4;
        door->OnPlaced();
        EXPECT_FLOAT_EQ(door->radius, 32.0f) << record->GetName() << ": half a tile";
        door->Use(player);
        // The state is checked right after Use, before any stepping, so the door is still opening.
        EXPECT_EQ(door->GetState(), DoorState::Opening) << record->GetName();
    }
    game.StepFor(3.0f);
    ExpectNoNewLogLines();
}

TEST_F(ShippedLevelObjects, APlayerGoesThroughEveryKindOfGate)
{
    Player* player = MakePlayer(500.0f, 500.0f);
    // The player joins the fixture's covenant, whose house gate lies on level 1 at 3000, 3000. The
    // World gate's second use and the Home gate are both expected to land on level 1.
    game.covenants = {&covenant};
    player->covenantIndex = 0;
    covenant.houseGate = At(3000.0f, 3000.0f, 1);
    player->gateLists[0].Add(0, 0);
    player->gateLists[1].Add(0, 0);
    std::map<int32_t, WorldPos> arrived;
    // Each trip starts from 500, 500 on level 0 and records where the player lands under the
    // gate's kind. A later trip of the same kind overwrites the earlier one.
    auto travel = [&](Gate& gate) {
        player->SetPosition(At(500.0f, 500.0f));
        gate.OnUsedBy(player);
        arrived[gate.kind] = player->position;
    };
    // The linked pairs run from level 0 to 1000, 1000 on level 3, so Linked, LinkedExact and
    // Secret all land on level 3.
    LinkedGates linked = game.CreateLinkedGates(nullptr, At(100.0f, 100.0f), At(1000.0f, 1000.0f, 3), GateKind::Linked);
    ASSERT_NE(linked.first, nullptr);
    travel(*linked.first);
    for (int32_t kind : {GateKind::LinkedExact, GateKind::Secret}) {
        LinkedGates pair = game.CreateLinkedGates(nullptr, At(100.0f, 200.0f), At(1000.0f, 1000.0f, 3), kind);
        travel(*pair.first);
    }
    auto* town = Place<Gate>(shippedDatabase.FindEntryByName("ObjectTownGate"), 800.0f, 800.0f);
    town->kind = GateKind::World;
    travel(*town);
    // This is checked now because the second trip through the town gate overwrites this entry.
    EXPECT_EQ(arrived[GateKind::World].level, 0) << "the first use activates";
    travel(*town);
    auto* home = Place<Gate>(shippedDatabase.FindEntryByName("ObjectGate"), 900.0f, 800.0f);
    home->kind = GateKind::Home;
    travel(*home);
    auto* depth = Place<Gate>(shippedDatabase.FindEntryByName("Gate"), 1000.0f, 800.0f);
    // The Depth gate is expected to land on level 2, the target of the down gate that SetUp put on
    // level 0.
    depth->kind = GateKind::Depth;
    travel(*depth);
    auto* start = Place<Gate>(shippedDatabase.FindEntryByName("ObjectTeleportStart"), 1100.0f, 800.0f);
    start->kind = GateKind::Named;
    auto* end = Place<Gate>(shippedDatabase.FindEntryByName("ObjectTeleportEnd"), 1500.0f, 1500.0f, 3);
    // The Named gate on level 0 is expected to take the player to this NamedTarget gate on level
    // 3.
    end->kind = GateKind::NamedTarget;
    travel(*start);
    travel(*end);
    EXPECT_EQ(arrived[GateKind::Linked].level, 3);
    EXPECT_EQ(arrived[GateKind::LinkedExact].level, 3);
    EXPECT_EQ(arrived[GateKind::Secret].level, 3);
    EXPECT_EQ(arrived[GateKind::World].level, 1) << "the second use takes the player home";
    EXPECT_EQ(arrived[GateKind::Home].level, 1);
    EXPECT_EQ(arrived[GateKind::Depth].level, 2);
    EXPECT_EQ(arrived[GateKind::Named].level, 3);
    EXPECT_EQ(arrived[GateKind::NamedTarget].level, 0) << "a target leads nowhere";
    ExpectNoNewLogLines();
}

TEST_F(ShippedLevelObjects, TheShippedSecretOpensTheTreasureLevelAtNightByRedLight)
{
    world.SetSecretLevels(2, 1, 3);
    game.clock = 2.0f;
    // The secret gets OnPlaced before it is used. A red torch 50 to its right must already be lit.
    auto* secret = Place<Secret>(shippedDatabase.FindEntryByName("SecretTreasure"), 1000.0f, 1000.0f);
    secret->OnPlaced();
    auto* torch = Place<Torch>(shippedDatabase.FindEntryByName("TorchRed"), 1050.0f, 1000.0f);
    ASSERT_TRUE(torch->IsLit());
    // The player uses the secret from 60 below it.
    Player* player = MakePlayer(1000.0f, 1060.0f);
    secret->Use(player);
    EXPECT_TRUE(HasNotice("gates 3 made"));
    // The hand-laid world has no area files to make its levels of: the treasure level, made while
    // its gate is placed, says so, and nothing else is said.
    ExpectNoNewLogLines("has no blocks: level 3 is left empty");
}

TEST_F(ShippedLevelObjects, TheCryptsShrineHoldsTheSecretBesideARedTorch)
{
    // Mounting the archives lets the model and area files below be read.
    shipped.files.MountAssetArchives();
    const DatabaseEntry* secret = RecordOfModel("Models/Props/secretpillar.mdl");
    ASSERT_NE(secret, nullptr);
    EXPECT_TRUE(StringEqualsNoCase(secret->GetString("ObjectType"), "Secret"));
    EXPECT_EQ(secret->GetInt("SecretIndex"), 1);
    const DatabaseEntry* torch = RecordOfModel("Models/Props/torch_red.mdl");
    ASSERT_NE(torch, nullptr);
    EXPECT_TRUE(StringEqualsNoCase(torch->GetString("ObjectType"), "Torch"));
    // The crypt's model list, then the shrine's object lines: x, row, model index, facing.
    std::istringstream text(ShippedText("Levels/crypt.ara"));
    std::vector<std::string> models;
    std::string line;
    // Skips ahead to the "// object models" line, then reads a count and that many quoted names.
    // Each name loses its first and last character, so a quoted a.mdl becomes a.mdl.
    while (std::getline(text, line) && line != "// object models") {
    }
    size_t count = 0;
    text >> count;
    for (size_t i = 0; i < count; ++i) {
        std::string quoted;
        text >> quoted;
        models.push_back(quoted.substr(1, quoted.size() - 2));
    }
    // Skips to the line that starts with block "Shrine"; reaching the end of the text means the
    // crypt has no shrine.
    while (std::getline(text, line) && line.rfind("block \"Shrine\"", 0) != 0) {
    }
    ASSERT_FALSE(text.eof()) << "the crypt has a shrine";
    std::map<std::string, std::pair<int, int>> placed;
    while (std::getline(text, line) && line != "}") {
        std::istringstream fields(line);
        int x = 0, row = 0, type = 0, facing = 0;
        std::string rest;
        // Only lines of exactly four integers whose model index is in range count. A later line
        // for the same model replaces the earlier one.
        if ((fields >> x >> row >> type >> facing) && !(fields >> rest) && type >= 0 && static_cast<size_t>(type) < models.size())
            placed[models[static_cast<size_t>(type)]] = {x, row};
    }
    ASSERT_TRUE(placed.count("Models/Props/secretpillar.mdl"));
    ASSERT_TRUE(placed.count("Models/Props/torch_red.mdl"));
    auto [sx, sy] = placed["Models/Props/secretpillar.mdl"];
    auto [tx, ty] = placed["Models/Props/torch_red.mdl"];
    // The x and row differences sum to 1 only when the two models stand on tiles that share an
    // edge.
    EXPECT_EQ(std::abs(sx - tx) + std::abs(sy - ty), 1) << "the torch stands on the next tile, well within reach";
}
