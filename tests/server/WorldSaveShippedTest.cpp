// WorldSaveShippedTest -- the shipped game's own new world, with objects placed after its gates, saved and read back into a fresh game whole and without a warning.
#include "server/WorldSaveWorld.h"

#include "core/DatabaseEntry.h"
#include "entities/Chest.h"
#include "entities/Gate.h"
#include "entities/Vendor.h"
#include "support/LogLines.h"
#include "support/ShippedGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

class WorldSaveShipped : public WorldSaveWorld {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LoadShippedRecords());
        RemakeGame();
        StartSpawnSystem();
        // Each model names its record, as the model files' "ObjectType" lines do.
        spawn.GetLevelFiller().SetModelObjectTypeLookup([this](std::string_view model) {
            auto found = modelRecords.find(std::string(model));
            return found == modelRecords.end() ? std::string() : found->second;
        });
        for (const char* name : {"Torch", "Lever", "ChestTemplate", "Prop", "ObjectGate"})
            if (const DatabaseEntry* entry = database.FindEntryByName(name);
                entry && !entry->GetString("ObjectType").empty())
                modelRecords[ModelOf(name)] = name;
        host->SetUpServer(false, 0, 1, 1, 0, "Ada");
        // The first player, as a joined client's stands in the table.
        player = new Player();
        ASSERT_NE(game->AddEntity(player), -1);
    }

    // The world saved as "Ada", the game made anew at level 0 and the save loaded back into it.
    void SaveAndLoadAgain()
    {
        ASSERT_TRUE(game->SaveWorld("Ada"));
        RemakeGame();
        game->SetCurrentLevel(0);
        ASSERT_EQ(game->LoadWorld("Ada"), Game::WorldLoadResult::Loaded);
    }

    // The record names of every entity but the players, in order.
    std::vector<std::string> RecordNames() const
    {
        std::vector<std::string> names;
        for (int32_t number = 0; number < Game::kMaxEntities; ++number)
            if (const Entity* entity = game->GetEntity(number); entity && !entity->IsPlayer())
                names.emplace_back(entity->GetEntry() ? entity->GetEntry()->GetName() : "(none)");
        std::sort(names.begin(), names.end());
        return names;
    }

    // A model path as an entity keeps it: under "models", lower case.
    static std::string ModelOf(std::string name)
    {
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        return "models/test/" + name + ".mdl";
    }

    int32_t CountGates() const
    {
        int32_t count = 0;
        for (int32_t number = 0; number < Game::kMaxEntities; ++number)
            count += dynamic_cast<const Gate*>(game->GetEntity(number)) ? 1 : 0;
        return count;
    }

    std::map<std::string, std::string> modelRecords;
};

TEST_F(WorldSaveShipped, TheShippedWorldComesBackWholeAfterItsGates)
{
    ASSERT_GT(CountGates(), 0) << "the shipped world lays its gates";
    // Placed after the world's gates, so a gate record that stopped the loop would lose them.
    LevelFiller& filler = spawn.GetLevelFiller();
    int32_t placed = 0;
    for (const auto& [model, record] : modelRecords)
        for (int32_t level = 0; level < gWorld->GetLevelCount(); ++level)
            placed += filler.RestoreLevelObject(At(200.0f + 40.0f * static_cast<float>(placed), 300, level),
                                                placed % 8, model)
                          ? 1
                          : 0;
    ASSERT_GT(placed, 0) << "the shipped object records are placed";
    std::vector<std::string> saved = RecordNames();
    int32_t gates = CountGates();

    ASSERT_NO_FATAL_FAILURE(SaveAndLoadAgain());

    EXPECT_EQ(RecordNames(), saved);
    EXPECT_EQ(CountGates(), gates) << "the world's gates are laid again, none read twice";
    EXPECT_EQ(CountLinesHolding(debug, "World save"), 0);
    EXPECT_EQ(CountLinesHolding(debug, "Couldn't"), 0);
}

// A prop that was a thing of the world when the world was saved, and whose model names no object
// record now (the level alone draws it), is passed over without a word: the world reads whole.
TEST_F(WorldSaveShipped, APropTheLevelNowDrawsItselfIsPassedOverInAnOlderSave)
{
    const std::string prop = ModelOf("Prop");
    ASSERT_NE(spawn.GetLevelFiller().RestoreLevelObject(At(200, 300, 0), 0, prop), nullptr);
    ASSERT_TRUE(game->SaveWorld("Ada"));
    modelRecords.erase(prop);
    RemakeGame();
    game->SetCurrentLevel(0);
    EXPECT_EQ(game->LoadWorld("Ada"), Game::WorldLoadResult::Loaded);
    EXPECT_EQ(CountLinesHolding(debug, "World save"), 0);
    std::vector<std::string> names = RecordNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "Prop"), 0);
}

TEST_F(WorldSaveShipped, AGatePlacedOnALevelIsRebuiltFromItsModel)
{
    ASSERT_EQ(modelRecords.count(ModelOf("ObjectGate")), 1u);
    Entity* gate = spawn.GetLevelFiller().RestoreLevelObject(At(400, 400, 1), 3, ModelOf("ObjectGate"));
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->modelName, ModelOf("ObjectGate"));
    int32_t gates = CountGates();

    ASSERT_NO_FATAL_FAILURE(SaveAndLoadAgain());
    EXPECT_EQ(CountGates(), gates);
    EXPECT_EQ(CountLinesHolding(debug, "World save"), 0);
}

TEST_F(WorldSaveShipped, TheTownsTradersStandInANewWorldAndAgainInALoadedOne)
{
    auto traders = [this] {
        int32_t count = 0;
        for (int32_t number = 0; number < Game::kMaxEntities; ++number)
            count += dynamic_cast<const Vendor*>(game->GetEntity(number)) ? 1 : 0;
        return count;
    };
    int32_t made = traders();
    EXPECT_GE(made, 4) << "goods, weapons, armour and guards, the gambler and the wanderer";
    EXPECT_NE(dynamic_cast<Vendor*>(game->GetTownNpc(NpcType::VendorBasic)), nullptr);
    ASSERT_NO_FATAL_FAILURE(SaveAndLoadAgain());
    EXPECT_EQ(traders(), made) << "made again, none twice";
    EXPECT_NE(dynamic_cast<Vendor*>(game->GetTownNpc(NpcType::VendorBasic)), nullptr);
}

// A quest laid on a town NPC is set up again as it is read, before the entity records: the
// town's NPCs must stand by then, or a poisoning fails and a petrifying finds no one.
TEST_F(WorldSaveShipped, AQuestOnATownNpcFindsItsNpcAgainWhenItIsReadBack)
{
    ASSERT_GT(game->GetTownNpcSlotCount(), 0) << "the shipped town has its NPCs";
    for (const char* definition : {"QuestDeadlyPoison", "QuestPetrify"}) {
        // Laid on the town NPC its seed draws, as its kind's set-up lays it; the first seed
        // whose NPC stands in town.
        Actor* npc = nullptr;
        for (uint32_t seed = 1; seed < 64 && !npc; ++seed) {
            Quest& quest = PutQuest(0, definition, seed);
            npc = game->GetNamedActor(quest.npcId);
            quest.target.Set(npc);
        }
        ASSERT_NE(npc, nullptr) << definition << " is laid on a town NPC";
        int32_t npcType = npc->GetNpcType();

        ASSERT_NO_FATAL_FAILURE(SaveAndLoadAgain());
        ASSERT_EQ(game->GetQuests().GetList().size(), 1u);
        const Quest* back = game->GetQuests().GetList()[0].get();
        ASSERT_NE(back, nullptr) << definition;
        EXPECT_FALSE(back->failed) << definition << ": its NPC stood in town when it was set up again";
        const auto* again = back->target.GetAs<Actor>();
        ASSERT_NE(again, nullptr) << definition;
        EXPECT_EQ(again->GetNpcType(), npcType) << definition;
        EXPECT_EQ(again, game->GetTownNpc(npcType)) << definition << " holds the town's own NPC";

        // The next round saves the world just loaded, with a first player in it again.
        game->SetWorldRunning();
        player = new Player();
        ASSERT_NE(game->AddEntity(player), -1);
        game->GetQuests().GetList().clear();
    }
}


// A treasure map's chest is buried again by its quest when the world is read, so the file holds
// it only as the quest: after a load there is the one chest, and it is the quest's.
TEST_F(WorldSaveShipped, ATreasureMapsChestComesBackOnceAndStillTheQuests)
{
    const QuestDefinition* map = gameData.FindQuestDefinition(database.FindEntryByName("QuestTreasureMap"));
    ASSERT_NE(map, nullptr);
    Quest* quest = nullptr;
    for (int attempt = 0; attempt < 10 && !quest; ++attempt)
        quest = game->GetQuests().StartQuestFromDefinition(map);
    ASSERT_NE(quest, nullptr);
    ASSERT_NE(quest->treasureChest.Get(), nullptr);
    std::vector<std::string> saved = RecordNames();

    ASSERT_NO_FATAL_FAILURE(SaveAndLoadAgain());
    EXPECT_EQ(RecordNames(), saved);
    const Quest* read = nullptr;
    for (const auto& running : game->GetQuests().GetList())
        if (running && running->type == QuestType::TreasureMap)
            read = running.get();
    ASSERT_NE(read, nullptr);
    auto* chest = read->treasureChest.GetAs<Chest>();
    ASSERT_NE(chest, nullptr);
    EXPECT_TRUE(chest->questNotify) << "opening it still tells the quest";
    EXPECT_EQ(CountLinesHolding(debug, "World save"), 0);
}

// A chest that opens the way into a secret level: its pair of gates, the level it raised and the
// next secret level to hand out come back with the world.
TEST_F(WorldSaveShipped, AChestsWayIntoASecretLevelLeadsThereAgainAfterALoad)
{
    Chest* chest = nullptr;
    ASSERT_NO_FATAL_FAILURE(AddSecretLinkChest(At(640, 640, 1), chest));
    auto secretGates = [this] {
        std::vector<const Gate*> gates;
        for (int32_t number = 0; number < Game::kMaxEntities; ++number)
            if (const auto* gate = dynamic_cast<const Gate*>(game->GetEntity(number)); gate && gate->kind == GateKind::Secret)
                gates.push_back(gate);
        return gates;
    };
    int32_t before = game->PeekSecretLevel();
    ASSERT_NE(before, -1) << "the shipped world has secret levels";
    int32_t unraised = gWorld->GetLevelMonsterLevel(before);
    chest->Use(player);
    std::vector<const Gate*> opened = secretGates();
    ASSERT_EQ(opened.size(), 2u) << "the chest opened its way";
    const Gate* near = opened[0]->position.level == 1 ? opened[0] : opened[1];
    const Gate* far = near == opened[0] ? opened[1] : opened[0];
    ASSERT_EQ(far->position.level, before);
    const_cast<Gate*>(near)->travelled = true;
    WorldPos nearAt = near->position;
    WorldPos farAt = far->position;
    int32_t raised = gWorld->GetLevelMonsterLevel(before);
    ASSERT_NE(raised, unraised) << "the chest raised the secret level";
    int32_t next = game->PeekSecretLevel();
    ASSERT_NE(next, before);
    int32_t gates = CountGates();

    ASSERT_NO_FATAL_FAILURE(SaveAndLoadAgain());
    EXPECT_EQ(CountLinesHolding(debug, "World save"), 0);
    EXPECT_EQ(CountGates(), gates) << "the pair once, the world's own gates once";
    std::vector<const Gate*> back = secretGates();
    ASSERT_EQ(back.size(), 2u);
    const Gate* nearBack = back[0]->position.level == 1 ? back[0] : back[1];
    const Gate* farBack = nearBack == back[0] ? back[1] : back[0];
    EXPECT_EQ(nearBack->GetLinked(), farBack) << "the gate leads where it led";
    EXPECT_EQ(farBack->GetLinked(), nearBack);
    EXPECT_EQ(nearBack->position.x, nearAt.x);
    EXPECT_EQ(nearBack->position.y, nearAt.y);
    EXPECT_EQ(farBack->position.level, farAt.level);
    EXPECT_EQ(farBack->position.x, farAt.x);
    EXPECT_TRUE(nearBack->travelled) << "a found secret is not paid for twice";
    EXPECT_FALSE(farBack->travelled);
    EXPECT_EQ(gWorld->GetLevelMonsterLevel(before), raised);
    EXPECT_EQ(game->PeekSecretLevel(), next) << "the next chest opens the next secret level";
}

// The chests share one model: each comes back as the record it was, with the secret link it
// drew once, and a saved name of another kind of object makes nothing the model would not.
TEST_F(WorldSaveShipped, EachChestComesBackAsItsOwnRecordWithItsLink)
{
    modelRecords[ModelOf("Chest")] = "Chest";
    struct Case {
        const char* record;
        bool link;
    };
    const Case cases[] = {{"ChestWoodenCoffer", false}, {"ChestMossyCoffer", true}, {"ChestMossyCoffer", false},
                          {"ChestIronBound", false},    {"ChestBonusPlain", false}, {"ChestBonusGreat", false},
                          {"Chest", false}};
    LevelFiller& filler = spawn.GetLevelFiller();
    std::vector<WorldPos> places;
    for (const Case& test : cases) {
        const DatabaseEntry* record = database.FindEntryByName(test.record);
        ASSERT_NE(record, nullptr) << test.record;
        auto* chest = dynamic_cast<Chest*>(
            filler.PlaceLevelObject(1, 4 + 2 * static_cast<int32_t>(places.size()), 6, record, ModelOf("Chest"), 0));
        ASSERT_NE(chest, nullptr) << test.record;
        chest->secretLink = test.link;
        places.push_back(chest->position);
    }

    ASSERT_NO_FATAL_FAILURE(SaveAndLoadAgain());
    EXPECT_EQ(CountLinesHolding(debug, "World save"), 0);
    for (size_t i = 0; i < places.size(); ++i) {
        const Chest* back = nullptr;
        for (int32_t number = 0; number < Game::kMaxEntities; ++number)
            if (const auto* chest = dynamic_cast<const Chest*>(game->GetEntity(number));
                chest && chest->position.level == places[i].level && chest->position.x == places[i].x &&
                chest->position.y == places[i].y)
                back = chest;
        ASSERT_NE(back, nullptr) << cases[i].record;
        ASSERT_NE(back->GetEntry(), nullptr) << cases[i].record;
        EXPECT_EQ(back->GetEntry()->GetName(), cases[i].record);
        EXPECT_EQ(back->secretLink, cases[i].link) << cases[i].record;
    }

    // A name of a torch given with the chests' model, as a damaged file might: still a chest.
    Entity* odd = filler.RestoreLevelObject(At(900, 900, 1), 0, ModelOf("Chest"), "Torch");
    ASSERT_NE(odd, nullptr);
    EXPECT_TRUE(odd->IsChest());
    EXPECT_EQ(odd->GetEntry()->GetName(), "Chest");
}
