// SaveResumeEndToEndTest -- the shipped game offscreen, driven by SDL clicks: a new character walks, is saved and left through the game menu's confirmation, and is resumed from the saved-character list into its own world with its name, level and place; a sale and a purchase outlast a death and a resume; what lies on the ground for good lies there again; two monsters fought when the game was saved stand there again, still wounded; a game left in the rain is heard and seen raining again; the town's people keep their names; a hardcore character that dies is gone; a rival's offer waits on across a save for the time it had left, never longer than an offer may, and lapses with a word; a saved character set out in a new world leaves its house as a winner does; a file written before a skill was linked keeps the levels bought in it.
#include "app/HouseSetOut.h"
#include "app/OffscreenShots.h"
#include "app/ShippedRain.h"

#include "client/ClientApp.h"
#include "client/ClientProfiles.h"
#include "client/CovenantClient.h"
#include "client/EntityClient.h"
#include "client/GameClient.h"
#include "client/GlobalStats.h"
#include "client/PlayerClient.h"
#include "client/PlayerCovenantClient.h"
#include "client/ScreenConversion.h"
#include "client/UserProfile.h"
#include "core/EngineEnums.h"
#include "core/FileSystem.h"
#include "core/LocSystem.h"
#include "core/Database.h"
#include "core/MessageBuffer.h"
#include "core/StringUtil.h"
#include "core/DatabaseEntry.h"
#include "core/UserVarSystem.h"
#include "covenants/ActorCovenant.h"
#include "entities/Actor.h"
#include "entities/Gate.h"
#include "entities/Inventory.h"
#include "entities/Item.h"
#include "entities/ItemGround.h"
#include "entities/Player.h"
#include "entities/SkillList.h"
#include "entities/Vendor.h"
#include "render/TextEvents.h"
#include "resources/fonts/ScreenText.h"
#include "support/LogLines.h"
#include "support/ProfileFileBytes.h"
#include "rules/CharacterClass.h"
#include "rules/GameData.h"
#include "rules/RulesEnums.h"
#include "rules/monsters/MonsterType.h"
#include "rules/skills/SkillBase.h"
#include "server/Game.h"
#include "server/WorldHost.h"
#include "server/quests/GameQuests.h"
#include "server/quests/Quest.h"
#include "server/spawn/SpawnSystem.h"
#include "ui/UIMenu.h"
#include "ui/UISystem.h"
#include "ui/UIWidget.h"
#include "ui/widgets/UIList.h"
#include "ui/widgets/UISkillSlot.h"
#include "ui/widgets/UISkillSlotButtons.h"
#include "world/World.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <map>
#include <string>
#include <vector>

namespace {

class ShippedScreensSaveResume : public OffscreenShotGame {
protected:
    void SetUp() override
    {
        if (!std::getenv("EMBERLODE_GAME_DIR"))
            GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
        StartShippedGame();
    }

    // New game from the title, the covenant named "Ashguard"; true once the host has the player and
    // the client mirrors it.
    bool StartANewGame()
    {
        ClickAt(320, 196);
        ClickAt(330, 133);
        TypeKeys("Ashguard");
        ClickAt(440, 408);
        return WaitForTheGame();
    }

    // "saveAndExit" back to the title with the world host stopped, then "resumeGame" into the
    // saved world, twenty frames on.
    void SaveExitAndResume()
    {
        TypeOnConsole("saveAndExit");
        ASSERT_TRUE(Shown("Main"));
        ASSERT_FALSE(gWorldHost->IsActive());
        TypeOnConsole("resumeGame");
        ASSERT_TRUE(WaitForTheGame());
        Frames(20);
    }

    // A screen point off the centre whose ground is open.
    static bool FindOpenGround(int32_t& uiX, int32_t& uiY)
    {
        for (int32_t dx : {90, -90, 60, -60, 120, -120})
            for (int32_t dy : {40, -40, 0, 70, -70}) {
                WorldPos ground = Client::ScreenToWorld(320 + dx, 240 + dy, true);
                if (!gWorld->IsBlockedNear(ground, 40.0f) &&
                    !Client::PickEntityAt(320 + dx, 240 + dy, gClientApp->GetLocalPlayer())) {
                    uiX = 320 + dx;
                    uiY = 240 + dy;
                    return true;
                }
            }
        return false;
    }

    // Frames until the client's walk has ended and the host's player stands where it does.
    void WaitUntilArrived(const Player& host)
    {
        PlayerClient* player = gClientApp->GetLocalPlayer();
        for (int i = 0; i < 200 && (player->IsMoving() || host.position.Distance2D(player->GetPosition()) > 0.01f); ++i)
            Frames(1);
    }

    // The words the screen text draws in the next frame, each drawing once.
    std::vector<std::string> WordsDrawn()
    {
        struct Words : ScreenTextWatcher {
            void OnText(std::u16string_view shown, const std::vector<Box>&) override
            {
                all.push_back(WideToNarrow(std::u16string(shown)));
            }
            void OnRect(int32_t, float, float, float, float, float) override {}
            std::vector<std::string> all;
        } words;
        gScreenText->SetWatcher(&words);
        Frame();
        gScreenText->SetWatcher(nullptr);
        return words.all;
    }

    static ActorCovenant* HostRival(int32_t i) { return dynamic_cast<ActorCovenant*>(gGame->GetCovenant(i)); }

    // Out of the town and back, so the rivals wake as in a game under way; then the second rival
    // offers the player's covenant a gift of 90 coins. The player's covenant's index.
    int32_t WakeAndTakeAGift()
    {
        WorldPos town = HostPlayer()->position;
        HostPlayer()->Warp(gGame->GetStartPosition(1));
        Frames(4);
        HostPlayer()->Warp(town);
        Frames(10);
        EXPECT_TRUE(gGame->IsWorldAwake());
        int32_t own = HostPlayer()->covenantIndex;
        Offer gift;
        gift.type = ActorCovenant::kGiftOffer;
        gift.entries.push_back({0, TradeOfferKind::LeaderMoney, 90});
        HostRival(1)->SendOffer(*gGame->GetCovenant(own), gift);
        return own;
    }

    // R's page on the offer waiting: the seconds it tells the offer still waits ("m:ss" at the end
    // of its line); -1 when it tells none.
    int32_t OfferWaitShown()
    {
        Tap(SDL_SCANCODE_R);
        EXPECT_TRUE(Shown("CovenantRelations"));
        EXPECT_TRUE(gUISystem->FindMenu("RelationsTradeRequest")->IsShown()) << "the screen opens on the offer";
        const UIWidget* label = gUISystem->FindWidgetByPath("RelationsTradeRequest::OfferLabel");
        std::string words = label ? gLocSystem->Translate(label->text) : std::string();
        Tap(SDL_SCANCODE_R);
        EXPECT_FALSE(Shown("CovenantRelations"));
        int32_t minutes = -1;
        int32_t seconds = -1;
        size_t start = words.size() < 2 ? std::string::npos : words.rfind(':', words.size() - 2);
        while (start != std::string::npos && start > 0 && std::isdigit(static_cast<unsigned char>(words[start - 1])))
            --start;
        if (start == std::string::npos || std::sscanf(words.c_str() + start, "%d:%d", &minutes, &seconds) != 2) {
            ADD_FAILURE() << "no wait told: " << words;
            return -1;
        }
        return minutes * 60 + seconds;
    }

    static Vendor* HostTrader() { return dynamic_cast<Vendor*>(gGame->GetTownNpc(NpcType::VendorBasic)); }

    // The trader's occupied cells, each as its number and the item's record.
    static std::vector<std::string> StockOf(const Vendor& trader)
    {
        std::vector<std::string> cells;
        for (int32_t cell = 0; cell < Vendor::kStockSize; ++cell)
            if (const Item* item = trader.GetStockItem(cell))
                cells.push_back(std::to_string(cell) + " " + std::string(item->GetEntry()->GetName()));
        return cells;
    }

    // What does not drift as the rivals think: who they are, where their homes stand, whether they fell.
    static std::vector<std::string> HostRivalFacts()
    {
        std::vector<std::string> facts;
        for (int32_t i = 0; HostRival(i); ++i) {
            const ActorCovenant& rival = *HostRival(i);
            facts.push_back(rival.GetName() + " " + rival.GetDefinitionName() + " " + std::to_string(rival.homeLevel) +
                            " " + std::to_string(rival.homeX) + " " + std::to_string(rival.homeY) + " " +
                            std::to_string(rival.eliminated) + " " + std::to_string(rival.CountRecruits()));
        }
        return facts;
    }

    static int32_t CountHostLifestones()
    {
        int32_t count = 0;
        for (int32_t number = 0; number < Game::kMaxEntities; ++number)
            if (const Entity* entity = gGame->GetEntity(number);
                entity && entity->GetEntry() && entity->GetEntry()->GetName() == "ObjectLifestone")
                ++count;
        return count;
    }

    // The loose objects the world save keeps (doors, chests, torches and the rest), counted by
    // record: found through each model's own "ObjectType" line, as the running program finds them.
    // Those of the model left out are not counted; the first model counted is given back.
    static std::map<std::string, int32_t> CountHostObjects(const std::string& leftOut = "",
                                                           std::string* firstModel = nullptr)
    {
        std::map<std::string, int32_t> counts;
        const LevelFiller& filler = gSpawnSystem->GetLevelFiller();
        for (int32_t number = 0; number < Game::kMaxEntities; ++number) {
            const Entity* entity = gGame->GetEntity(number);
            const DatabaseEntry* record = entity && entity->IsFree() && entity->covenantIndex < 0 &&
                                                  !dynamic_cast<const Gate*>(entity) && entity->modelName != leftOut
                                              ? filler.FindObjectRecord(entity->modelName)
                                              : nullptr;
            if (record)
                ++counts[std::string(record->GetName())];
            if (record && firstModel && firstModel->empty())
                *firstModel = entity->modelName;
        }
        return counts;
    }

    bool UserFileExists(const std::string& path) const
    {
        return std::filesystem::exists(folder.Path() / "User" / path);
    }

    // How many of the item the host's player carries in its bags, stacks counted.
    static int32_t CountCarried(const std::string& name)
    {
        int32_t count = 0;
        for (int32_t bag = InventoryGroupIndex::Bag1; bag < InventoryGroupIndex::Bag1 + 4; ++bag)
            for (int32_t slot = 0; slot < HostPlayer()->inventory->GetSlotCount(bag); ++slot)
                if (const ItemBase* item = HostPlayer()->inventory->GetItem(bag, slot);
                    item && item->GetEntry()->GetName() == name)
                    count += item->GetStackCount();
        return count;
    }

    // The player set down beside the basic trader and its trade opened by clicks on it, as a
    // player opens it; false when the window never opened.
    bool OpenTheTrader()
    {
        Vendor* trader = HostTrader();
        if (!trader)
            return false;
        Local()->Teleport(trader->position.Offset(Vector2{60.0f, 60.0f}));
        Frames(6);
        for (int click = 0; click < 6 && !Shown("VendorMenu"); ++click) {
            EntityClient* shown = gGameClient->GetEntity(trader->entityNumber);
            int32_t x = 0;
            int32_t y = 0;
            if (!shown || !FindPickPoint(*shown, x, y))
                return false;
            ClickAt(x, y);
            FramesUntil([] { return Shown("VendorMenu"); }, 40);
        }
        return Shown("VendorMenu");
    }

    // Each item on the host's ground but those of the quest passed over, by its record, place
    // and facing and the item's own state; with forGood, only those that lie until picked up.
    static std::vector<std::string> GroundItems(bool forGood, int32_t passedOver)
    {
        std::vector<std::string> lying;
        for (int32_t number = 0; number < Game::kMaxEntities; ++number) {
            const auto* ground = dynamic_cast<const ItemGround*>(gGame->GetEntity(number));
            const Item* item = ground ? ground->GetItem() : nullptr;
            if (item && !(forGood && ground->timeOnGround > 0.0f) && item->questNumber != passedOver)
                lying.push_back(StringFormat("%s %d %f %f %d quality %d level %d stack %d affixes %zu quest %d",
                                             std::string(item->GetEntry()->GetName()).c_str(), ground->position.level,
                                             ground->position.x, ground->position.y, ground->facing,
                                             item->GetQuality(), item->GetLevel(), item->GetStackCount(),
                                             item->GetAffixes().size(), item->questNumber));
        }
        std::sort(lying.begin(), lying.end());
        return lying;
    }

    // The death window is open all game; its panel is what a fall shows.
    static bool DeathShown() { return gUISystem->FindWidgetByPath("PlayerDead::Panel")->IsVisible(); }

    // Struck down on the host; true once the death screen shows.
    bool Die()
    {
        HostPlayer()->TakeDamage(HostPlayer()->health + 100, nullptr, false, true);
        FramesUntil([] { return DeathShown(); }, 60);
        Frames(3);
        return DeathShown();
    }
};

TEST_F(ShippedScreensSaveResume, ACharacterSavedAndLeftFromTheGameMenuIsResumedFromTheListInItsOwnWorld)
{
    // A new character named on the new-character screen, its covenant typed, started.
    ClickAt(320, 196);
    ASSERT_TRUE(Shown("NewCharacter"));
    ClickAt(330, 101);
    for (int i = 0; i < 24; ++i)
        Tap(SDL_SCANCODE_BACKSPACE);
    TypeKeys("Brannoc");
    ClickAt(330, 133);
    TypeKeys("Ashguard");
    ClickAt(440, 408);
    ASSERT_TRUE(WaitForTheGame());
    Player* host = HostPlayer();

    // A step: a click on open ground walks the player away from where it was placed.
    WorldPos placed = host->position;
    int32_t uiX = 0;
    int32_t uiY = 0;
    ASSERT_TRUE(FindOpenGround(uiX, uiY));
    WorldPos goal = Client::ScreenToWorld(uiX, uiY, true);
    ClickAt(uiX, uiY);
    WaitUntilArrived(*host);
    ASSERT_GT(host->position.Distance2D(placed), 10.0f) << "the click walked the player";
    EXPECT_LT(host->position.Distance2D(goal), 1.0f) << "the walk ends where the click was";
    // Experience as slain monsters give it, so that the level kept is not the one every character starts at.
    host->GainExperience(1, 0, 50.0f);
    int32_t level = host->GetStat(CharacterStat::Level);
    ASSERT_GT(level, 1);
    for (int i = 0; i < 40 && gClientApp->GetLocalPlayer()->GetStat(CharacterStat::Level) != level; ++i)
        Frames(1);
    ASSERT_EQ(gClientApp->GetLocalPlayer()->GetStat(CharacterStat::Level), level);
    WorldPos saved = host->position;
    uint32_t worldSeed = gWorld->GetLayoutSeed();

    // The game menu's save and leave, asked and confirmed.
    Tap(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(Shown("GameMenu"));
    ClickAt(320, 238);
    ASSERT_TRUE(Shown("ConfirmSaveExit"));
    ClickAt(170 + 80, 248 + 105);
    EXPECT_FALSE(gClientApp->IsActive());
    EXPECT_FALSE(gWorldHost->IsActive()) << "the world host's game ended with the client's";
    EXPECT_TRUE(Shown("Main"));
    EXPECT_FALSE(Shown("InGame"));
    EXPECT_TRUE(UserFileExists("chars/brannoc.chr"));
    EXPECT_TRUE(UserFileExists("chars/brannoc.wld"));
    EXPECT_TRUE(UserFileExists("chars/global.sts")) << "the all-time records are kept with the character";
    EXPECT_EQ(gUserVarSystem->GetStringByName("resumeGameChar"), "Brannoc");
    Frames(2);

    // The saved characters: the row names the character, its covenant and level.
    ClickAt(320, 280);
    ASSERT_TRUE(Shown("LoadCharacter"));
    auto* list = dynamic_cast<UIList*>(gUISystem->FindWidgetByPath("LoadCharacter::Characters"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rows.size(), 1u);
    const std::string& row = list->rows[0]->name;
    EXPECT_EQ(row.rfind("Brannoc (Ashguard)", 0), 0u) << "the character's name as typed, then the covenant's: " << row;
    EXPECT_NE(row.find("level " + std::to_string(level)), std::string::npos) << row;
    UIWidget* resume = gUISystem->FindWidgetByPath("LoadCharacter::Resume");
    ASSERT_NE(resume, nullptr);
    EXPECT_FALSE(resume->IsVisible()) << "nothing to resume until a row is chosen";
    ClickAt(150, 100);
    EXPECT_TRUE(resume->IsVisible());
    // The row's letters in the list's field, and the resume button's bronze face.
    TargaImage screen = Screenshot();
    int lit = 0;
    for (int y = 90; y < 124; ++y)
        for (int x = 92; x < 400; ++x) {
            std::array<int, 3> p = PixelAt(screen, x, y);
            lit += std::max({p[0], p[1], p[2]}) > 150;
        }
    EXPECT_GT(lit, 60);
    std::array<int, 3> face = PixelAt(screen, 430, 396);
    EXPECT_TRUE(face[0] > 25 && face[0] > face[1] && face[1] > face[2]);
    KeepFailedFrame("SaveResume-list");
    ClickAt(480, 408);
    EXPECT_EQ(gUISystem->GetCurrentCursor(), UISystem::kCursorBusy) << "no busy cursor while the game is set up";
    ASSERT_TRUE(WaitForTheGame());

    // The same character in the same world, where it was left.
    EXPECT_FALSE(Shown("LoadCharacter"));
    EXPECT_TRUE(Shown("InGame"));
    host = HostPlayer();
    EXPECT_EQ(host->playerName, "Brannoc");
    EXPECT_EQ(host->GetStat(CharacterStat::Level), level);
    EXPECT_EQ(gWorld->GetLayoutSeed(), worldSeed);
    EXPECT_EQ(host->position.level, saved.level);
    EXPECT_LT(host->position.Distance2D(saved), 2.0f)
        << "left at " << saved.x << "," << saved.y << ", back at " << host->position.x << "," << host->position.y;
    PlayerClient* mirror = gClientApp->GetLocalPlayer();
    EXPECT_EQ(mirror->characterName, "Brannoc");
    EXPECT_EQ(mirror->GetStat(CharacterStat::Level), level);
    EXPECT_EQ(gWorldHost->GetClients().size(), 1u) << "one client, in a world of its own";
    // The all-time records hold the character once, at its level.
    GlobalStats::Holder best = gGlobalStats->GetRecordHolder(GlobalStats::kGroupCharacter, CharacterStat::Level);
    EXPECT_EQ(best.label.rfind("Brannoc (", 0), 0u) << best.label;
    EXPECT_EQ(best.value, level);
    EXPECT_EQ(gGlobalStats->GetRecords().size(), 1u);
    // The character sheet names the resumed character and its class.
    Tap(SDL_SCANCODE_C);
    ASSERT_TRUE(Shown("Character"));
    UIWidget* shownName = gUISystem->FindWidgetByPath("Character::PlayerName");
    UIWidget* shownClass = gUISystem->FindWidgetByPath("Character::ClassName");
    ASSERT_TRUE(shownName && shownClass);
    EXPECT_EQ(shownName->BuildText(shownName->textSource), "Brannoc");
    EXPECT_NE(shownClass->BuildText(shownClass->textSource).find("Warden"), std::string::npos);

    // Saved and left again, then deleted from the list after its question: its files go with it.
    ClickAt(16 + 260, 4 + 16);
    ASSERT_FALSE(Shown("Character"));
    // The resumed world's rivals stand: it is not won, and no one is asked whether to end it.
    EXPECT_FALSE(Shown("ConfirmWin"));
    Tap(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(Shown("GameMenu"));
    ClickAt(320, 238);
    ClickAt(170 + 80, 248 + 105);
    ASSERT_TRUE(Shown("Main"));
    ClickAt(320, 280);
    ClickAt(150, 100);
    ClickAt(320, 408);
    ASSERT_TRUE(Shown("ConfirmDeleteCharacter"));
    ClickAt(170 + 80, 170 + 105);
    EXPECT_FALSE(Shown("ConfirmDeleteCharacter"));
    EXPECT_TRUE(Shown("LoadCharacter"));
    // Read again from the folder: only the row that says none is saved is left.
    ASSERT_EQ(list->rows.size(), 1u) << "the list read the folder again";
    EXPECT_EQ(list->rows[0]->name, "$$LoadCharNone$$");
    EXPECT_EQ(list->rows[0]->enabled, 0);
    EXPECT_FALSE(UserFileExists("chars/brannoc.chr"));
    EXPECT_FALSE(UserFileExists("chars/brannoc.wld"));
    EXPECT_EQ(gUserVarSystem->GetStringByName("resumeGameChar"), "");
}

TEST_F(ShippedScreensSaveResume, AResumedCovenantGameHasItsRivalsAsSavedOnTheHostAndInTheMirrors)
{
    ASSERT_TRUE(StartANewGame());
    std::vector<std::string> rivals = HostRivalFacts();
    auto count = static_cast<int32_t>(rivals.size());
    ASSERT_GE(count, 3) << "a new game has its rivals";
    int32_t own = HostPlayer()->covenantIndex;
    ASSERT_EQ(own, count) << "the player's covenant joins after the rivals";
    // Moved from where a new world puts them, so that only the save can bring them back so.
    HostRival(0)->SetRelation(own, 17.25f);
    HostRival(1)->Eliminate(nullptr, true, false);
    Frames(5);
    rivals = HostRivalFacts();
    int32_t lifestones = CountHostLifestones();
    std::map<std::string, int32_t> objects = CountHostObjects();
    ASSERT_FALSE(objects.empty()) << "the shipped levels lay objects the save keeps";
    ASSERT_EQ(lifestones, count + 1) << "a home for each rival and the player's";

    ASSERT_NO_FATAL_FAILURE(SaveExitAndResume());

    EXPECT_FALSE(Shown("ConfirmWin")) << "a world with living rivals is not won";
    EXPECT_FALSE(gGame->IsWorldWon());
    EXPECT_EQ(HostRivalFacts(), rivals);
    EXPECT_EQ(HostPlayer()->covenantIndex, own);
    EXPECT_NEAR(HostRival(0)->GetRelation(own), 17.25f, 2.0f) << "the relation as saved, not as a new world draws it";
    EXPECT_EQ(CountHostLifestones(), lifestones) << "each home once: none read back beside the one remade";
    EXPECT_EQ(CountHostObjects(), objects) << "every saved object back, once";
    ASSERT_EQ(gGameClient->GetCovenantCount(), count + 1);
    for (int32_t i = 0; i < count; ++i) {
        CovenantClient* mirror = gGameClient->GetCovenant(i, false);
        ASSERT_NE(mirror, nullptr) << i;
        EXPECT_EQ(mirror->GetName(), HostRival(i)->GetName()) << i;
        EXPECT_EQ(mirror->eliminated, HostRival(i)->eliminated) << i;
        EXPECT_EQ(mirror->homeX, HostRival(i)->homeX) << i;
    }
    EXPECT_NEAR(gGameClient->GetCovenant(0, false)->GetRelation(own), 17.25f, 2.0f);
    EXPECT_TRUE(gGameClient->GetCovenant(1, false)->eliminated);
}

// The trader's stock and what the player sold it, and the treaties and routes of the player's
// covenant, kept by the world file on the trader's and the rivals' side: after "saveAndExit"
// and "resumeGame" they stand as they were left, on the host and in the player's mirror, and
// no covenant pays a tax period for the resume.
TEST_F(ShippedScreensSaveResume, AResumedGameKeepsTheTradersBuyBackAndThePlayersTreaties)
{
    ASSERT_TRUE(StartANewGame());
    int32_t own = HostPlayer()->covenantIndex;
    Covenant* mine = gGame->GetCovenant(own);
    ASSERT_NE(mine, nullptr);
    gGame->AnnounceDiplomacy(mine->index, HostRival(0)->index, CovenantTreaty::War, false);
    gGame->SetTradeRoute(mine, HostRival(2), TradeRouteType::Small, true);
    Vendor* trader = HostTrader();
    ASSERT_NE(trader, nullptr);
    trader->MeetCustomer(HostPlayer());
    auto blade = std::make_unique<Item>();
    blade->SetEntry(gDatabase->FindEntryByName("CinderBlade"));
    trader->AcceptSoldItem(std::move(blade), 0);
    Frames(5);
    std::vector<std::string> stock = StockOf(*trader);
    ASSERT_EQ(stock.back(), "23 CinderBlade") << "the blade waits in the last buy-back cell";
    ASSERT_EQ(mine->GetTreatyState(0), CovenantTreaty::War);
    ASSERT_EQ(mine->GetTradeRouteKind(2), TradeRouteType::Small);

    ASSERT_NO_FATAL_FAILURE(SaveExitAndResume());

    ASSERT_NE(HostTrader(), nullptr);
    EXPECT_EQ(StockOf(*HostTrader()), stock) << "the stock as it was left, not drawn again";
    mine = gGame->GetCovenant(HostPlayer()->covenantIndex);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(HostRival(0)->GetTreatyState(own), CovenantTreaty::War);
    EXPECT_EQ(mine->GetTreatyState(0), CovenantTreaty::War) << "at war on both sides";
    EXPECT_TRUE(mine->IsAtWarWith(0));
    EXPECT_EQ(mine->GetTradeRouteKind(2), TradeRouteType::Small)
        << "the route draws for the player again, and no pay step at the resume ended it";
    EXPECT_EQ(HostRival(2)->GetTradeRouteKind(own), TradeRouteType::Small);
    CovenantClient* mirror = gGameClient->GetCovenant(own, false);
    ASSERT_NE(mirror, nullptr);
    EXPECT_EQ(mirror->GetTreatyState(0), CovenantTreaty::War);
}

// What the rivals were doing and the player's covenant's own relations: after "saveAndExit" and
// "resumeGame" a raid goes on through its gate, an offer to the player still waits, and the
// player's covenant stands toward each rival as it did, on the host and in the player's mirror.
TEST_F(ShippedScreensSaveResume, AResumedGameKeepsTheRivalsAtTheirWorkAndThePlayersOwnRelations)
{
    ASSERT_TRUE(StartANewGame());
    int32_t own = HostPlayer()->covenantIndex;
    Covenant* mine = gGame->GetCovenant(own);
    ASSERT_NE(mine, nullptr);
    mine->SetRelation(0, 61.5f);
    mine->SetRelation(2, 8.25f);
    HostRival(0)->StartRaid(2);
    ASSERT_EQ(HostRival(0)->targetCovenant, 2);
    Offer gift;
    gift.type = ActorCovenant::kGiftOffer;
    gift.entries.push_back({0, TradeOfferKind::LeaderMoney, 90});
    HostRival(1)->SendOffer(*mine, gift);
    ASSERT_NE(HostRival(1)->GetPendingOffer(own), nullptr);
    Frames(5);
    ASSERT_EQ(gGameClient->GetCovenant(own, false)->GetRelation(0), 61.5f);

    ASSERT_NO_FATAL_FAILURE(SaveExitAndResume());

    mine = gGame->GetCovenant(HostPlayer()->covenantIndex);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->index, own);
    EXPECT_EQ(mine->GetRelation(0), 61.5f) << "the player's own side, which its client does not send";
    EXPECT_EQ(mine->GetRelation(2), 8.25f);
    CovenantClient* mirror = gGameClient->GetCovenant(own, false);
    ASSERT_NE(mirror, nullptr);
    EXPECT_EQ(mirror->GetRelation(0), 61.5f);
    EXPECT_EQ(HostRival(0)->targetCovenant, 2) << "the raid goes on";
    EXPECT_TRUE(HostRival(0)->IsRaiding());
    const auto* gate = HostRival(0)->raidGate.GetAs<Entity>();
    ASSERT_NE(gate, nullptr) << "through its own gate";
    EXPECT_EQ(gate->covenantIndex, 0);
    const Offer* waiting = HostRival(1)->GetPendingOffer(own);
    ASSERT_NE(waiting, nullptr) << "the gift still waits on the player";
    EXPECT_TRUE(waiting->HasSameTerms(gift));
    // And the player hears it again, to answer it.
    const PlayerCovenantClient::PendingOffer* heard = gClientApp->GetPlayerCovenant()->GetPendingOffer(1);
    ASSERT_NE(heard, nullptr) << "the player's mirror has the gift to answer";
    EXPECT_EQ(heard->type, ActorCovenant::kGiftOffer);
    ASSERT_EQ(heard->entries.size(), 1u);
    EXPECT_EQ(heard->entries[0].kind, TradeOfferKind::LeaderMoney);
    EXPECT_EQ(heard->entries[0].value, 90);
}

// A rival's offer waits on a clock that runs across a save: resumed, the offer's page tells the
// time it still has, five minutes from the rules (put again every minute, four times) less what
// passed before the save; left unanswered to its end, it lapses with a word in the message log
// and the notice that an offer waits goes. Mended: it went from the screens without a word.
TEST_F(ShippedScreensSaveResume, ARivalsOfferWaitsOnAcrossASaveAndLapsesWithAWord)
{
    ASSERT_TRUE(StartANewGame());
    int32_t own = WakeAndTakeAGift();
    // Twenty seconds of the game.
    Frames(400);
    ASSERT_NO_FATAL_FAILURE(SaveExitAndResume());

    int32_t left = OfferWaitShown();
    EXPECT_LE(left, 280) << "the twenty seconds before the save are spent";
    EXPECT_GT(left, 200);

    // Its resends spent and its last minute run out.
    auto& waiting = const_cast<PendingOffer&>(*HostRival(1)->GetPendingOfferRecord(own));
    waiting.resendsLeft = 0;
    waiting.remaining = 1.0f;
    bool told = false;
    for (int i = 0; i < 60 && !told; ++i) {
        Frames(1);
        for (const TextEvents::Record& record : gTextEvents->GetRecords())
            told = told || record.text.rfind("$$OfferLapsed", 0) == 0;
    }
    EXPECT_TRUE(told) << "the lapse is said";
    EXPECT_EQ(HostRival(1)->GetPendingOffer(own), nullptr);
    Frames(2);
    EXPECT_EQ(gClientApp->GetPlayerCovenant()->GetPendingOffer(1), nullptr);
    EXPECT_FALSE(gUISystem->FindWidgetByPath("InGame::OfferWaiting")->IsVisible());
}

// A save whose rival's offer waits longer than any offer may (a huge time, resends past counting)
// is read with a warning and the wait cut to the longest an offer has, five minutes: the offer's
// page tells that, and the offer can lapse. Mended: the wait overflowed the seconds sent to the
// player, whose page told 0:00 of an offer that never lapsed.
TEST_F(ShippedScreensSaveResume, ARivalsOfferSavedWaitingPastAnyOffersTimeIsCutToTheLongestWait)
{
    ASSERT_TRUE(StartANewGame());
    int32_t own = WakeAndTakeAGift();
    auto& waiting = const_cast<PendingOffer&>(*HostRival(1)->GetPendingOfferRecord(own));
    waiting.remaining = 1.0e30f;
    waiting.resendsLeft = INT_MAX;
    int said = CountLinesHolding(*gDebugSystem, "waits longer than an offer may");

    ASSERT_NO_FATAL_FAILURE(SaveExitAndResume());
    EXPECT_EQ(CountLinesHolding(*gDebugSystem, "waits longer than an offer may"), said + 1);
    int32_t left = OfferWaitShown();
    EXPECT_GT(left, 240) << "the five minutes an offer waits, less the frames since";
    EXPECT_LE(left, 300);
    // Its timer run for the wait told, a second at a time, the offer lapses.
    for (int32_t second = 0; second <= left && HostRival(1)->GetPendingOffer(own); ++second)
        HostRival(1)->UpdatePendingOffers(1.0f);
    EXPECT_EQ(HostRival(1)->GetPendingOffer(own), nullptr) << "the offer waits on past the time it told";
}

// What the player's covenant earned is the host's to keep: after "saveAndExit" and "resumeGame"
// its influence and crystals stand as they were, on the host and in the player's mirrors, and the
// history of every covenant's standing, a sample a game minute, goes on from where it was left.
TEST_F(ShippedScreensSaveResume, AResumedGameKeepsWhatThePlayersCovenantEarnedAndItsHistory)
{
    ASSERT_TRUE(StartANewGame());
    int32_t own = HostPlayer()->covenantIndex;
    Covenant* mine = gGame->GetCovenant(own);
    ASSERT_NE(mine, nullptr);
    // Experience as slain monsters give it, and a quest's later: the covenant's influence grows.
    HostPlayer()->GainExperience(1, 0, 50.0f);
    mine->AddCurrency(350);
    const PlayerCovenantClient* mirror = gClientApp->GetPlayerCovenant();
    // Into the second game minute, so that the first minute's sample is one a resume cannot take again.
    FramesUntil([mirror] { return mirror->GetHistory().size() >= 2; }, 1400);
    ASSERT_GE(mirror->GetHistory().size(), 2u);
    HostPlayer()->GainExperience(1, 2, 50.0f);
    auto earned = [](const Covenant& covenant) {
        std::vector<int32_t> figures;
        for (int32_t stat : {CovenantStat::InfluenceAdventure, CovenantStat::InfluenceCompetition,
                             CovenantStat::InfluenceWorld, CovenantStat::InfluenceTransferred, CovenantStat::Money})
            figures.push_back(covenant.statistics.Get(stat));
        return figures;
    };
    std::vector<int32_t> figures = earned(*mine);
    int32_t influence = mine->GetTotalInfluence();
    ASSERT_GT(figures[0], 0) << "the slain monsters' share";
    ASSERT_GT(figures[2], 0) << "the quest's share";
    FramesUntil([&] {
        const CovenantClient* shown = gGameClient->GetCovenant(own, false);
        return shown && shown->statistics.Get(CovenantStat::AbsoluteInfluence) == influence;
    });
    Frames(2);
    std::vector<int32_t> firstMinute = mirror->GetHistory().front();
    const size_t influenceAt = static_cast<size_t>(own) * PlayerCovenantClient::kSampledStats + 1;
    ASSERT_GT(firstMinute.size(), influenceAt);
    ASSERT_GT(firstMinute[influenceAt], 0) << "the first minute's sample holds the slain monsters' influence";

    ASSERT_NO_FATAL_FAILURE(SaveExitAndResume());

    mine = gGame->GetCovenant(own);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(earned(*mine), figures) << "the host's own figures, which the player's client never held";
    const CovenantClient* shown = gGameClient->GetCovenant(own, false);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->statistics.Get(CovenantStat::AbsoluteInfluence), influence);
    EXPECT_EQ(shown->statistics.Get(CovenantStat::Money), figures[4]);
    mirror = gClientApp->GetPlayerCovenant();
    EXPECT_EQ(mirror->statistics.Get(CovenantStat::Money), figures[4]);
    ASSERT_GE(mirror->GetHistory().size(), 2u);
    EXPECT_EQ(mirror->GetFirstSampleMinute(), 0);
    EXPECT_EQ(mirror->GetHistory().front(), firstMinute) << "the history goes on from the minutes saved";
}

// The host's messages to the player fill the message log; the character file keeps it, and the
// resumed game has the lines back, faded, to scroll back through.
TEST_F(ShippedScreensSaveResume, TheMessageLogIsSavedWithTheCharacterAndBackWhenItIsResumed)
{
    ASSERT_TRUE(StartANewGame());
    const std::vector<std::string> told = {"The ferry runs again", "A stranger asks for you", "Rain by nightfall"};
    for (const std::string& line : told)
        gGame->SendMessage(line, Game::kMessageOwnKind);
    auto logLines = [] {
        std::vector<std::string> lines;
        for (const TextEvents::Record& record : gTextEvents->GetRecords())
            if (record.kind == TextEvents::kLogKind)
                lines.push_back(record.text);
        return lines;
    };
    // Until the lines sent are the last ones in: the world's first news may come in before them.
    auto toldLast = [&] {
        std::vector<std::string> lines = logLines();
        return lines.size() >= told.size() &&
               std::equal(told.begin(), told.end(), lines.end() - static_cast<std::ptrdiff_t>(told.size()));
    };
    for (int i = 0; i < 20 && !toldLast(); ++i)
        Frames(1);
    std::vector<std::string> before = logLines();
    ASSERT_GE(before.size(), told.size());
    ASSERT_TRUE(std::equal(told.begin(), told.end(), before.end() - static_cast<std::ptrdiff_t>(told.size())));

    ASSERT_NO_FATAL_FAILURE(SaveExitAndResume());

    std::vector<std::string> after = logLines();
    ASSERT_GE(after.size(), before.size());
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin())) << "the saved lines first, in order";
    EXPECT_LE(gTextEvents->GetLogActive(), static_cast<int32_t>(after.size() - before.size()))
        << "the saved lines come back faded: the player scrolls back to them";

    // The keys scroll the log: Page Up brings the newest saved line back into the log, again the
    // one before it, Page Down takes that one away again and End goes back to the fresh lines.
    // The mark over the quick-use bar says lines wait above until the oldest is in view.
    UIWidget* mark = gUISystem->FindWidgetByPath("InGame::OlderMessages");
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->IsVisible());
    struct Step {
        SDL_Scancode key;
        bool newest;  // told.back() drawn after the key
        bool before;  // told[1] drawn after the key
    };
    const Step steps[] = {{SDL_SCANCODE_UNKNOWN, false, false},
                          {SDL_SCANCODE_PAGEUP, true, false},
                          {SDL_SCANCODE_PAGEUP, true, true},
                          {SDL_SCANCODE_PAGEDOWN, true, false},
                          {SDL_SCANCODE_END, false, false}};
    for (const Step& step : steps) {
        if (step.key != SDL_SCANCODE_UNKNOWN)
            Tap(step.key);
        std::vector<std::string> drawn = WordsDrawn();
        auto shows = [&drawn](const std::string& line) { return std::count(drawn.begin(), drawn.end(), line) > 0; };
        EXPECT_EQ(shows(told.back()), step.newest) << SDL_GetScancodeName(step.key);
        EXPECT_EQ(shows(told[1]), step.before) << SDL_GetScancodeName(step.key);
    }
    for (size_t line = 0; line < after.size() && mark->IsVisible(); ++line)
        Tap(SDL_SCANCODE_PAGEUP);
    EXPECT_FALSE(mark->IsVisible()) << "no line waits above the oldest";
    std::vector<std::string> drawn = WordsDrawn();
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), before.front()), 1) << "the oldest saved line is in view";
}

// The saved world brings its rain back over the resumed player: the loop the last game heard
// went with the player's old body, and the new one is heard at once, the drops falling.
TEST_F(ShippedScreensSaveResume, AGameLeftInTheRainIsResumedInTheRainHeardAndFalling)
{
    ASSERT_TRUE(StartANewGame());
    ASSERT_NO_FATAL_FAILURE(RainOver(HostPlayer()->position));
    Frames(4);
    ASSERT_NE(RainLoop(), nullptr);

    ASSERT_NO_FATAL_FAILURE(SaveExitAndResume());
    EXPECT_NE(RainLoop(), nullptr) << "the resumed rain is silent";
    ExpectTheRainFallsInTheWind();
}

TEST_F(ShippedScreensSaveResume, AProfileIsMadeChosenAndDeletedThroughItsScreens)
{
    ClickAt(320, 322);
    ASSERT_TRUE(Shown("Profiles"));
    ClickAt(200, 359);
    ASSERT_TRUE(Shown("NewProfile"));
    // A name that cannot be a file's is refused, and says why.
    ClickAt(360, 201);
    TypeKeys("a.b");
    ClickAt(420, 296);
    EXPECT_TRUE(Shown("NewProfile"));
    EXPECT_EQ(gUserVarSystem->GetStringByName("LastError"), "$$ErrorUserNameInvalid$$");
    ClickAt(360, 201);
    for (int i = 0; i < 3; ++i)
        Tap(SDL_SCANCODE_BACKSPACE);
    TypeKeys("Wren");
    ClickAt(420, 296);
    ASSERT_TRUE(Shown("Main"));
    EXPECT_EQ(gUserVarSystem->GetStringByName("UserName"), "Wren");
    EXPECT_TRUE(UserFileExists("chars/wren.usr"));
    UIWidget* shown = gUISystem->FindWidgetByPath("Main::Profile");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->BuildText(shown->textSource), "Wren") << "the title screen names the profile in use";

    // Chosen from the list, then deleted after the question.
    ClickAt(320, 322);
    ASSERT_TRUE(Shown("Profiles"));
    auto* users = dynamic_cast<UIList*>(gUISystem->FindWidgetByPath("Profiles::Users"));
    ASSERT_NE(users, nullptr);
    ASSERT_EQ(users->rows.size(), 1u);
    EXPECT_EQ(users->rows[0]->name, "Wren");
    ClickAt(200, 120);
    ClickAt(440, 359);
    ASSERT_TRUE(Shown("ConfirmDeleteProfile"));
    ClickAt(170 + 80, 170 + 105);
    EXPECT_TRUE(users->rows.empty());
    EXPECT_FALSE(UserFileExists("chars/wren.usr"));
    EXPECT_EQ(gUserVarSystem->GetStringByName("UserName"), "");
}

TEST_F(ShippedScreensSaveResume, ASaveThatCannotBeWrittenKeepsTheGameAndAMissingCharacterKeepsTheTitle)
{
    ASSERT_TRUE(StartANewGame());
    std::string name = HostPlayer()->playerName;
    ASSERT_FALSE(name.empty());
    // An earlier refusal's field left named: a refusal about no field must not stand under it, or
    // typing in that field would take the refusal away.
    gUserVarSystem->SetStringByName("LastErrorField", "NewUserName");
    // A folder where the character file goes: nothing can be renamed over it.
    std::filesystem::create_directories(folder.Path() / "User" / "chars" / (name + ".chr") / "taken");

    Tap(SDL_SCANCODE_ESCAPE);
    ClickAt(320, 238);
    ASSERT_TRUE(Shown("ConfirmSaveExit"));
    ClickAt(170 + 80, 248 + 105);
    EXPECT_TRUE(gClientApp->IsActive()) << "a save that failed must not end the game";
    EXPECT_TRUE(gWorldHost->IsActive());
    EXPECT_TRUE(Shown("ConfirmSaveExit"));
    EXPECT_FALSE(Shown("Main"));
    EXPECT_EQ(gUserVarSystem->GetStringByName("LastError"), "$$ErrorSaveFailed$$");
    EXPECT_EQ(gUserVarSystem->GetStringByName("LastErrorField"), "");
    EXPECT_FALSE(UserFileExists("chars/" + name + ".wld"));
    EXPECT_EQ(gUserVarSystem->GetStringByName("resumeGameChar"), "");

    // Left without saving; a character whose file is gone is not resumed, and the title stays.
    Tap(SDL_SCANCODE_ESCAPE);
    ClickAt(320, 130 + 150);
    ASSERT_TRUE(Shown("ConfirmExit"));
    ClickAt(180 + 75, 166 + 85);
    ASSERT_TRUE(Shown("Main"));
    EXPECT_FALSE(gWorldHost->IsActive());
    gUserVarSystem->SetStringByName("resumeGameChar", "Nobody");
    gUserVarSystem->SetStringByName("LastErrorField", "NewUserName");
    TypeOnConsole("resumeGame");
    EXPECT_FALSE(gClientApp->IsConnected());
    EXPECT_FALSE(gWorldHost->IsActive());
    EXPECT_TRUE(Shown("Main"));
    EXPECT_EQ(gUserVarSystem->GetStringByName("LastError"), "$$ErrorCharacterLoad$$");
    EXPECT_EQ(gUserVarSystem->GetStringByName("LastErrorField"), "");
}

// A Warden's toughness raises his maximum health, and his lifestone's maximum follows his: saved
// whole, both come back whole, the hero's and the stone's health with them.
TEST_F(ShippedScreensSaveResume, AResumedHeroKeepsTheHealthHisPassiveGivesHimAndHisStone)
{
    ASSERT_TRUE(StartANewGame());
    const SkillBase* toughness = HostPlayer()->skillList->FindSkillByName("SkillWardenToughness");
    ASSERT_TRUE(toughness && toughness->GetLevel() > 0) << "a new Warden's toughness counts";
    auto* stone = const_cast<Entity*>(HostCovenant()->GetHomeEntity());
    ASSERT_NE(stone, nullptr);
    // A new hero and his stone begin whole, his passives counted. Mended: both began short of
    // their most, the stats worked out before his skills were built.
    ASSERT_EQ(stone->health, stone->maxHealth) << "a new stone begins whole";
    std::array<int32_t, 4> saved = {HostPlayer()->health, HostPlayer()->maxHealth, stone->health, stone->maxHealth};
    ASSERT_EQ(saved[0], saved[1]) << "saved at full health";
    Frames(2);

    ASSERT_NO_FATAL_FAILURE(SaveExitAndResume());

    stone = const_cast<Entity*>(HostCovenant()->GetHomeEntity());
    ASSERT_NE(stone, nullptr);
    EXPECT_EQ((std::array<int32_t, 4>{HostPlayer()->health, HostPlayer()->maxHealth, stone->health, stone->maxHealth}),
              saved)
        << "the hero's health and maximum, then the stone's";
}

// A level object whose model the data no longer ships, or whose name a damaged file spells so that
// no file holds it, is passed over: the world goes on with every other object, the player is told
// and the file is set aside. Mended: the name reached a load whose failure ends the game.
TEST_F(ShippedScreensSaveResume, ALevelObjectWhoseModelIsGoneIsPassedOverAndTheWorldGoesOn)
{
    ASSERT_TRUE(StartANewGame());
    std::string model;
    CountHostObjects("", &model);
    ASSERT_FALSE(model.empty()) << "the shipped levels lay objects the save keeps";
    std::map<std::string, int32_t> objects = CountHostObjects(model);
    std::string path;
    ASSERT_TRUE(Game::MakeWorldSavePath(HostPlayer()->playerName, path));
    TypeOnConsole("saveAndExit");
    ASSERT_TRUE(Shown("Main"));

    // Of the same length, so that the records' lengths still hold; no file of that name is shipped.
    std::string gone = model;
    char& last = gone[gone.rfind('.') - 1];
    last = last == 'q' ? 'z' : 'q';
    ASSERT_FALSE(gFileSystem->FileExists(gone));
    std::string bytes = folder.Read("User/" + path);
    int32_t renamed = 0;
    for (size_t at = bytes.find(model + '\0'); at != std::string::npos; at = bytes.find(model + '\0', at), ++renamed)
        bytes.replace(at, model.size(), gone);
    ASSERT_GT(renamed, 0);
    folder.Write("User/" + path, bytes);
    TypeOnConsole("resumeGame");
    ASSERT_TRUE(WaitForTheGame());

    const std::list<TextEvents::Record>& shown = gTextEvents->GetRecords();
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const TextEvents::Record& record) {
        return record.text == "$$WorldSavePartlyRead$$";
    })) << "the player is told";
    Frames(20);
    EXPECT_EQ(CountHostObjects(), objects) << "every object but those of " << model;
    EXPECT_TRUE(UserFileExists(path + ".bad")) << "the file read in part is set aside";
}

} // namespace

// The town's recruit taken into the party by the request line the recruit screen sends: the
// save keeps the party as played, so the resumed world has a recruit of the covenant at the
// player's side again.
TEST_F(ShippedScreensSaveResume, ARecruitTakenIntoThePartyInPlayIsInThePartyWhenResumed)
{
    ASSERT_TRUE(StartANewGame());
    Actor* recruit = nullptr;
    for (int32_t number = 0; number < Game::kMaxEntities && !recruit; ++number)
        if (auto* actor = dynamic_cast<Actor*>(gGame->GetEntity(number)); actor && actor->GetNpcType() == NpcType::Recruit)
            recruit = actor;
    ASSERT_NE(recruit, nullptr) << "the town's recruit stands in town";
    recruit->SetPosition(HostPlayer()->position.Offset(Vector2{40.0f, 0.0f}));
    Frames(4);
    TypeOnConsole("recruit " + std::to_string(recruit->entityNumber) + " 1");
    for (int i = 0; i < 30 && !HostPlayer()->IsInParty(recruit); ++i)
        Frames(1);
    ASSERT_TRUE(HostPlayer()->IsInParty(recruit));
    PlayerClient* local = gClientApp->GetLocalPlayer();
    for (int i = 0; i < 30 && local->party.empty(); ++i)
        Frames(1);
    ASSERT_FALSE(local->party.empty()) << "the mirror has the party";

    ASSERT_NO_FATAL_FAILURE(SaveExitAndResume());

    std::vector<Sentient*> party;
    HostPlayer()->CollectParty(party);
    auto companions = std::count_if(party.begin(), party.end(), [](const Sentient* member) {
        const auto* actor = dynamic_cast<const Actor*>(member);
        return actor && actor->GetNpcType() == NpcType::Recruit;
    });
    EXPECT_EQ(companions, 1) << "the recruit walks with the resumed player";
}

// The spare weapon set is filled in the inventory by two clicks, its key puts it in the hero's
// hands on the world host, and the set in hand is kept through "saveAndExit" and "resumeGame":
// the key then trades the sets back.
TEST_F(ShippedScreensSaveResume, TheSpareWeaponSetIsFilledInTheInventoryTakenInHandByItsKeyAndKeptThroughASave)
{
    ASSERT_TRUE(StartANewGame());
    auto held = [] { return HostPlayer()->inventory->GetItem(InventoryGroupIndex::Equipment, EquipedLocation::HandPrimary); };
    auto spare = [] { return HostPlayer()->inventory->GetItem(InventoryGroupIndex::Backup, 0); };
    auto named = [](const ItemBase* item) { return item ? std::string(item->GetEntry()->GetName()) : std::string(); };
    auto shows = [](const char* path) {
        UIWidget* widget = gUISystem->FindWidgetByPath(path);
        return widget && widget->IsVisible();
    };
    ItemBase* weapon = held();
    ASSERT_NE(weapon, nullptr) << "the hero starts with a weapon in hand";
    const std::string weaponName = named(weapon);
    Tap(SDL_SCANCODE_I);
    ASSERT_TRUE(Shown("Inventory"));
    UIWidget* hand = gUISystem->FindWidgetByPath("Inventory::HandPrimary");
    UIWidget* spareHand = gUISystem->FindWidgetByPath("Inventory::BackupPrimary");
    ASSERT_TRUE(hand && spareHand) << "the inventory shows the spare set beside the hands";
    EXPECT_TRUE(shows("Inventory::SpareSet2"));
    ClickOn(*hand);
    ClickOn(*spareHand);
    FramesUntil([&] { return spare() == weapon; });
    ASSERT_EQ(spare(), weapon) << "the weapon put by as the spare set";
    EXPECT_EQ(held(), nullptr);

    Tap(SDL_SCANCODE_W);
    FramesUntil([&] { return held() == weapon; });
    EXPECT_EQ(held(), weapon) << "the spare set in hand";
    EXPECT_EQ(spare(), nullptr);
    EXPECT_EQ(Local()->itemSet, 1);
    EXPECT_TRUE(shows("Inventory::SpareSet1") && !shows("Inventory::SpareSet2")) << "the first set is now the spare";

    ASSERT_NO_FATAL_FAILURE(SaveExitAndResume());
    EXPECT_EQ(Local()->itemSet, 1) << "the set in hand is the character's";
    EXPECT_EQ(named(held()), weaponName);
    EXPECT_EQ(spare(), nullptr);
    Tap(SDL_SCANCODE_W);
    FramesUntil([&] { return spare() != nullptr; });
    EXPECT_EQ(named(spare()), weaponName) << "the sets traded back";
    EXPECT_EQ(held(), nullptr);
    EXPECT_EQ(Local()->itemSet, 0);
}

// What lies on the ground for good (a quest's item a slain monster let fall, a reward laid at the
// player's feet, what the levels lay) lies where it lay after "saveAndExit" and "resumeGame", as
// the very item it was; loot that vanishes by its time is not kept, and the pages a quest laid on
// its level, which it lays again for its holder, are there once.
TEST_F(ShippedScreensSaveResume, ItemsLyingForGoodLieWhereTheyLayWhenResumed)
{
    ASSERT_TRUE(StartANewGame());
    WorldPos at = HostPlayer()->position;
    Quest* ledger = gGame->GetQuests().StartQuestFromDefinition(
        gGameData->FindQuestDefinition(gDatabase->FindEntryByName("QuestLevelQuestItem")));
    ASSERT_TRUE(ledger && HostPlayer()->AcceptQuest(ledger->questId) && ledger->spawnedCount > 0);
    int32_t pages = ledger->questId;
    ASSERT_NE(gSpawnSystem->PlaceQuestItem(gDatabase->FindEntryByName("QuestItemGoblinTotem"),
                                           at.Offset(Vector2{70.0f, 0.0f}), 3, 0, pages + 1),
              nullptr);
    SpawnSystem::ItemRequest request;
    request.baseLevel = 9;
    request.minRarity = ItemRarity::Rare;
    for (bool timed : {false, true}) {
        // A rare draw may be a set's or a unique piece, which has no affixes: drawn again.
        std::unique_ptr<Item> drawn = gSpawnSystem->GenerateItem(request);
        for (int32_t again = 0; again < 20 && drawn && !timed && drawn->GetAffixes().empty(); ++again)
            drawn = gSpawnSystem->GenerateItem(request);
        ASSERT_TRUE(drawn && (timed || !drawn->GetAffixes().empty())) << "a reward with affixes of its own";
        WorldPos near = at.Offset(Vector2{0.0f, timed ? -70.0f : 70.0f});
        ASSERT_NE(ItemGround::Drop(near, drawn, !timed, true, true), nullptr);
    }
    // A charm let fall on a level far from the town, which nothing holds while the world loads.
    int32_t far = gWorld->GetLevelCount() - 1;
    while (far > 0 && gWorld->IsLevelGenerated(far))
        --far;
    ASSERT_GT(far, 0);
    HostPlayer()->Warp(gGame->GetStartPosition(far));
    FramesUntil([far] { return gWorld->IsLevelGenerated(far) && Local()->GetPosition().level == far; }, 400);
    ASSERT_TRUE(gWorld->IsLevelGenerated(far)) << far;
    ASSERT_NE(gSpawnSystem->PlaceQuestItem(gDatabase->FindEntryByName("QuestItemBoneCharm"),
                                           HostPlayer()->position.Offset(Vector2{50.0f, 0.0f}), 1, 1, pages + 2),
              nullptr)
        << far << " " << HostPlayer()->position.level << " " << HostPlayer()->position.x << ","
        << HostPlayer()->position.y;
    HostPlayer()->Warp(at);
    FramesUntil([] { return Local()->GetPosition().level == 0; }, 100);
    std::vector<std::string> lying = GroundItems(true, pages);
    ASSERT_EQ(std::count_if(lying.begin(), lying.end(),
                            [far](const std::string& item) {
                                return item.rfind(StringFormat("QuestItemBoneCharm %d ", far), 0) == 0;
                            }),
              1);
    ASSERT_EQ(GroundItems(false, pages).size(), lying.size() + 1) << "the loot lies for a time";

    ASSERT_NO_FATAL_FAILURE(SaveExitAndResume());

    EXPECT_EQ(GroundItems(false, pages), lying);
    ASSERT_NE(gGame->GetQuests().GetQuest(pages), nullptr);
    EXPECT_EQ(GroundItems(false, -2).size() - lying.size(),
              static_cast<size_t>(gGame->GetQuests().GetQuest(pages)->spawnedCount))
        << "each page once, and each the quest's own";
}

// What the player sold and bought at the trader through the trade window's request lines lasts
// whichever way the game is left after a death: risen at the lifestone, then saved and left; or
// left unsaved from the death screen, then resumed (the trade saved the character by itself).
TEST_F(ShippedScreensSaveResume, ASaleAndAPurchaseLastThroughADeathAndAResume)
{
    for (bool rise : {true, false}) {
        if (rise)
            ASSERT_TRUE(StartANewGame());
        else
            ASSERT_NO_FATAL_FAILURE(SaveExitAndResume());
        ASSERT_TRUE(OpenTheTrader()) << rise;
        // The first thing carried, travel bread on a new character, is sold.
        int32_t soldBag = -1;
        int32_t soldSlot = -1;
        for (int32_t bag = InventoryGroupIndex::Bag1; bag < InventoryGroupIndex::Bag1 + 4 && soldBag < 0; ++bag)
            for (int32_t slot = 0; slot < HostPlayer()->inventory->GetSlotCount(bag) && soldBag < 0; ++slot)
                if (const ItemBase* item = HostPlayer()->inventory->GetItem(bag, slot);
                    item && item->GetItemType() != ItemType::Bag) {
                    soldBag = bag;
                    soldSlot = slot;
                }
        ASSERT_GE(soldBag, 0) << "the character carries something to sell";
        std::string soldName(HostPlayer()->inventory->GetItem(soldBag, soldSlot)->GetEntry()->GetName());
        int32_t carried = CountCarried(soldName);
        TypeOnConsole("sellItem " + std::to_string(soldBag) + " " + std::to_string(soldSlot));
        FramesUntil([&] { return CountCarried(soldName) < carried; });
        int32_t left = CountCarried(soldName);
        ASSERT_LT(left, carried) << soldName << " sold";
        Item* staple = HostTrader()->GetStockItem(0);
        ASSERT_NE(staple, nullptr);
        std::string stapleName(staple->GetEntry()->GetName());
        HostPlayer()->stats.Set(CharacterStat::Money, HostPlayer()->stats.Get(CharacterStat::Money) + 500);
        int32_t staples = CountCarried(stapleName);
        TypeOnConsole("buyItem " + std::to_string(Vendor::kStockBag) + " 0");
        FramesUntil([&] { return CountCarried(stapleName) > staples; });
        ASSERT_EQ(CountCarried(stapleName), staples + 1) << "bought";
        // The staple may be what was sold.
        left = CountCarried(soldName);
        Frames(5);
        int32_t money = HostPlayer()->stats.Get(CharacterStat::Money);

        ASSERT_TRUE(Die());
        if (rise) {
            UIWidget* button = gUISystem->FindWidgetByPath("PlayerDead::Resurrect");
            ASSERT_TRUE(button && button->IsVisible());
            ClickOn(*button);
            Frames(6);
            // The lifestone's wait, as the hero's bar counts it down.
            float wait = Local()->GetBody() ? Local()->GetBody()->timerDuration : 0.0f;
            FramesUntil([] { return !HostPlayer()->IsDead() && !DeathShown(); }, int(wait * 20.0f) + 60);
            ASSERT_FALSE(HostPlayer()->IsDead()) << "risen at the lifestone";
            ASSERT_NO_FATAL_FAILURE(SaveExitAndResume());
        } else {
            UIWidget* leave = gUISystem->FindWidgetByPath("PlayerDead::Leave");
            ASSERT_TRUE(leave && leave->IsVisible());
            ClickOn(*leave);
            ASSERT_TRUE(Shown("ConfirmExit"));
            ClickAt(180 + 20 + 55, 166 + 70 + 15);
            ASSERT_TRUE(Shown("Main"));
            TypeOnConsole("resumeGame");
            ASSERT_TRUE(WaitForTheGame());
            Frames(20);
        }
        EXPECT_EQ(CountCarried(soldName), left) << soldName << " sold stays sold; risen " << rise;
        EXPECT_EQ(CountCarried(stapleName), staples + 1) << "the staple bought stays bought; risen " << rise;
        EXPECT_EQ(HostPlayer()->stats.Get(CharacterStat::Money), money) << rise;
        EXPECT_EQ(Local()->GetStat(CharacterStat::Money), money) << rise;
    }
}

// A character saved before the rules counted lives kept a count of 0 (file 55, the last of that
// time): resumed, it has a new character's lives and rises after a fall. One saved since keeps
// the count it was saved with: none left, the death screen says so and offers no rise.
TEST_F(ShippedScreensSaveResume, ACharacterSavedBeforeLivesWereCountedRisesAfterAFall)
{
    ASSERT_TRUE(StartANewGame());
    ASSERT_EQ(gWorld->GetDifficulty(), 1) << "Normal";
    for (bool beforeLives : {true, false}) {
        HostPlayer()->stats.Set(CharacterStat::Lives, 0);
        FramesUntil([] { return Local()->GetStat(CharacterStat::Lives) == 0; });
        TypeOnConsole("saveAndExit");
        ASSERT_TRUE(Shown("Main"));
        if (beforeLives)
            for (const auto& file : std::filesystem::directory_iterator(folder.Path() / "User" / "chars"))
                if (file.path().extension() == ".chr") {
                    std::fstream chr(file.path(), std::ios::in | std::ios::out | std::ios::binary);
                    chr.write("\x37\0\0\0", 4);
                }
        TypeOnConsole("resumeGame");
        ASSERT_TRUE(WaitForTheGame());
        Frames(20);
        // The adventure's twelve on Normal, less the one played.
        EXPECT_EQ(HostPlayer()->stats.Get(CharacterStat::Lives), beforeLives ? 11 : 0) << beforeLives;
        ASSERT_TRUE(Die());
        UIWidget* rise = gUISystem->FindWidgetByPath("PlayerDead::Resurrect");
        UIWidget* none = gUISystem->FindWidgetByPath("PlayerDead::NoLivesLeft");
        ASSERT_TRUE(rise && none);
        EXPECT_EQ(none->IsVisible(), !beforeLives) << beforeLives;
        ASSERT_EQ(rise->IsVisible(), beforeLives) << beforeLives;
        if (beforeLives) {
            ClickOn(*rise);
            Frames(6);
            float wait = Local()->GetBody() ? Local()->GetBody()->timerDuration : 0.0f;
            FramesUntil([] { return !HostPlayer()->IsDead() && !DeathShown(); }, int(wait * 20.0f) + 60);
            ASSERT_FALSE(HostPlayer()->IsDead()) << "risen at the lifestone";
            EXPECT_EQ(HostPlayer()->stats.Get(CharacterStat::Lives), 10);
        }
    }
}

// A character saved while the story's solved bits lay four apart (file 56, the last of that time)
// keeps what it beat: the last story quest won on Normal, its bit 12 + 1 then, is the quest's Normal
// bit 15 + 1 now, and no other quest's. Read as it stood, it was the second quest won on Elite.
TEST_F(ShippedScreensSaveResume, ACharacterSavedWhileTheStoryBitsLayFourApartKeepsWhatItBeat)
{
    ASSERT_TRUE(StartANewGame());
    HostPlayer()->SetCharacterFlag(12 + 1, true);
    FramesUntil([] { return Local()->GetCharacterFlag(12 + 1); });
    TypeOnConsole("saveAndExit");
    ASSERT_TRUE(Shown("Main"));
    for (const auto& file : std::filesystem::directory_iterator(folder.Path() / "User" / "chars"))
        if (file.path().extension() == ".chr") {
            std::fstream chr(file.path(), std::ios::in | std::ios::out | std::ios::binary);
            chr.write("\x38\0\0\0", 4);
        }
    TypeOnConsole("resumeGame");
    ASSERT_TRUE(WaitForTheGame());
    Frames(20);
    for (int32_t bit = 1; bit < CharacterFlag::kStaysDead; ++bit)
        EXPECT_EQ(HostPlayer()->GetCharacterFlag(bit), bit == 15 + 1) << "story bit " << bit;
}

// Hardcore is offered once a character of the profile has reached level 25; a hardcore character
// struck down is gone: no rising again (the button gives way to the line that says so, no count of
// lives left is shown, and the request is refused), its saved files are removed, and save and
// leave only leaves.
TEST_F(ShippedScreensSaveResume, HardcoreIsOfferedFromTheBestLevelAndAHardcoreCharacterThatDiesIsGone)
{
    TypeOnConsole("setUserVar NewUserName Tess");
    TypeOnConsole("newUser");
    ClickAt(320, 196);
    ASSERT_TRUE(Shown("NewCharacter"));
    UIWidget* hardcore = gUISystem->FindWidgetByPath("NewCharacter::Hardcore");
    ASSERT_NE(hardcore, nullptr);
    EXPECT_FALSE(hardcore->IsVisible()) << "no character has come far enough yet";
    Tap(SDL_SCANCODE_ESCAPE);
    Frames(2);

    // A first character brought to level 25, saved and left: the profile's best.
    ASSERT_TRUE(StartANewGame());
    ASSERT_NO_FATAL_FAILURE(SaveAtLevelAndBeginAnother(25));
    EXPECT_TRUE(hardcore->IsVisible()) << "offered now";
    ASSERT_NO_FATAL_FAILURE(StartHardcoreMorrow());
    ASSERT_TRUE(HostPlayer()->GetCharacterFlag(CharacterFlag::kStaysDead));
    ASSERT_NO_FATAL_FAILURE(SaveExitAndResume());
    ASSERT_TRUE(UserFileExists("chars/morrow.chr"));
    ASSERT_TRUE(Local()->HasHardcoreMode());

    ASSERT_TRUE(Die());
    UIWidget* rise = gUISystem->FindWidgetByPath("PlayerDead::Resurrect");
    UIWidget* gone = gUISystem->FindWidgetByPath("PlayerDead::HardcoreGone");
    UIWidget* lives = gUISystem->FindWidgetByPath("PlayerDead::LivesLabel");
    ASSERT_TRUE(rise && gone && lives);
    EXPECT_FALSE(rise->IsVisible());
    EXPECT_TRUE(gone->IsVisible());
    ASSERT_GT(HostPlayer()->stats.Get(CharacterStat::Lives), 0) << "lives counted as for any character";
    EXPECT_FALSE(lives->IsVisible()) << "no count of rises for a hero who does not rise";
    TargaImage shot = Screenshot();
    EXPECT_GT(BrightPixels(shot, 200, 320, 440, 340, 120), 40) << "the line that says the hero is gone";
    KeepFailedFrame("SaveResume-hardcore");
    EXPECT_FALSE(UserFileExists("chars/morrow.chr")) << "its files go with it";
    EXPECT_FALSE(UserFileExists("chars/morrow.wld"));
    EXPECT_EQ(gUserVarSystem->GetStringByName("resumeGameChar"), "");
    TypeOnConsole("resurrect");
    Frames(20);
    EXPECT_TRUE(HostPlayer()->IsDead()) << "a hardcore character does not rise";

    Tap(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(Shown("GameMenu"));
    ClickAt(320, 238);
    ClickAt(170 + 80, 248 + 105);
    EXPECT_TRUE(Shown("Main"));
    EXPECT_FALSE(gWorldHost->IsActive());
    EXPECT_FALSE(UserFileExists("chars/morrow.chr")) << "save and leave wrote nothing back";
    EXPECT_FALSE(UserFileExists("chars/morrow.wld"));
}

// A saved character of level 30, chosen on the saved-character list, sets out in a new world: its
// level opens the Champion world and not yet the Elite one, and the world made for it is a new
// Champion world holding the character as it was saved, its rivals led at about its level. Its
// house sets out as a winner's does: no purse, influence or guard, the stone whole, its lives
// its own, in the adventure it played, whatever the new-character screen chose since, and so it
// does when a resume finds its world's file gone, at its last world's difficulty. Mended: it kept
// its old world's purse, hurt stone and guard.
TEST_F(ShippedScreensSaveResume, ASavedCharacterFromTheListSetsOutInTheChampionWorldItsLevelOpens)
{
    ASSERT_TRUE(StartANewGame());
    std::string name = HostPlayer()->playerName;
    std::string adventure = gWorld->GetAdventureName();
    HostPlayer()->stats.Set(CharacterStat::Level, 30);
    FramesUntil([] { return Local()->GetStat(CharacterStat::Level) == 30; });
    ASSERT_NO_FATAL_FAILURE(WearTheHouse(*HostCovenant(), *HostPlayer()));
    FramesUntil([] { return TheHouseIsWorn(*HostCovenant(), *Local()); });
    ASSERT_TRUE(TheHouseIsWorn(*HostCovenant(), *Local())) << "the guard stands and the purse is shown";
    uint32_t oldSeed = gWorld->GetLayoutSeed();
    TypeOnConsole("saveAndExit");
    gUserVarSystem->SetStringByName("WorldName", "");
    ASSERT_TRUE(Shown("Main"));
    ClickAt(320, 280);
    ASSERT_TRUE(Shown("LoadCharacter"));
    ClickAt(150, 100);
    UIWidget* newWorld = gUISystem->FindWidgetByPath("LoadCharacter::NewWorld");
    ASSERT_NE(newWorld, nullptr) << "the saved characters' screen offers a new world";
    ClickOn(*newWorld);
    ASSERT_TRUE(Shown("NewWorld"));
    UIWidget* champion = gUISystem->FindWidgetByPath("NewWorld::WorldChampion");
    UIWidget* elite = gUISystem->FindWidgetByPath("NewWorld::WorldElite");
    ASSERT_TRUE(champion && elite);
    EXPECT_TRUE(champion->IsVisible()) << "level 30 opens the Champion world";
    EXPECT_FALSE(elite->IsVisible()) << "the Elite world waits for level 50 or a Champion world beaten";
    ClickOn(*champion);
    ClickOn(*gUISystem->FindWidgetByPath("NewWorld::Start"));
    ASSERT_TRUE(WaitForTheGame());
    EXPECT_FALSE(Shown("NewWorld"));
    EXPECT_TRUE(Shown("InGame"));
    EXPECT_EQ(gWorld->GetDifficulty(), WorldDifficultyLevel::Champion);
    EXPECT_NE(gWorld->GetLayoutSeed(), oldSeed) << "a new world, not the saved one";
    EXPECT_EQ(HostPlayer()->playerName, name);
    EXPECT_EQ(HostPlayer()->GetStat(CharacterStat::Level), 30) << "the character as it was saved";
    Frames(20);
    for (int32_t i = 0; HostRival(i); ++i)
        EXPECT_GE(HostRival(i)->leaderLevel, 21) << HostRival(i)->GetName() << ": rivals start at the hero's level";
    ExpectTheHouseSetOut(*HostCovenant(), *HostPlayer(), *Local(), adventure);

    // The third road: resumed with its world's file gone, it sets out in a world made anew, its
    // house as on the other two. Mended: it kept the purse, the hurt stone and the guard.
    ASSERT_NO_FATAL_FAILURE(WearTheHouse(*HostCovenant(), *HostPlayer()));
    FramesUntil([] { return TheHouseIsWorn(*HostCovenant(), *Local()); });
    ASSERT_TRUE(TheHouseIsWorn(*HostCovenant(), *Local()));
    std::string path;
    ASSERT_TRUE(Game::MakeWorldSavePath(name, path));
    TypeOnConsole("saveAndExit");
    ASSERT_TRUE(Shown("Main"));
    ASSERT_TRUE(std::filesystem::remove(folder.Path() / ("User/" + path)));
    gUserVarSystem->SetStringByName("WorldDifficultyLevel", "Normal");
    TypeOnConsole("resumeGame");
    ASSERT_TRUE(WaitForTheGame());
    Frames(20);
    ExpectTheHouseSetOut(*HostCovenant(), *HostPlayer(), *Local(), adventure);
    EXPECT_EQ(gWorld->GetDifficulty(), WorldDifficultyLevel::Champion)
        << "its last world's, not the one the new-character screen chose since";

    // Resumed with its world's file unreadable past the head, the head's difficulty holds, never
    // harder than the character's level and beaten stories open. Mended: both took the
    // new-character screen's.
    const struct {
        const char* what;
        int32_t head;
        int32_t difficulty;
    } heads[] = {{"a head naming a Legendary world its level does not open", WorldDifficultyLevel::Legendary,
                  WorldDifficultyLevel::Champion},
                 {"a head naming a Novice world", WorldDifficultyLevel::Novice, WorldDifficultyLevel::Novice}};
    for (const auto& head : heads) {
        TypeOnConsole("saveAndExit");
        ASSERT_TRUE(Shown("Main"));
        const std::filesystem::path file = folder.Path() / ("User/" + path);
        std::ifstream in(file, std::ios::binary);
        std::string bytes(std::istreambuf_iterator<char>(in), {});
        in.close();
        // The version, the adventure's name and its end, then the difficulty; cut a little past it.
        const size_t at = 4 + adventure.size() + 1;
        ASSERT_GT(bytes.size(), at + 64);
        bytes.resize(at + 64);
        std::memcpy(bytes.data() + at, &head.head, 4);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        gUserVarSystem->SetStringByName("WorldDifficultyLevel", "Elite");
        TypeOnConsole("resumeGame");
        ASSERT_TRUE(WaitForTheGame());
        Frames(20);
        EXPECT_EQ(gWorld->GetDifficulty(), head.difficulty) << head.what;
    }
}

// An emberwright saved while her hearth ward kept its own level, before the data linked it to the
// rites' ward whose level it shares now, had bought two levels of it with 5 skill points (a file
// the game wrote then, kept in the tests: "kept/EmberwrightHearthWardUnlinked.chr", her level 12,
// 15 points left, 4950 in her purse). Resumed, both wards stand at those two levels, the points
// and the purse as they were; saved and resumed again, at two still. Mended: she came back with
// the ward at 0 and the points spent. The same file with the rites' ward at its highest, 5, gives
// the two hearth levels back as their 5 points and the 50 those cost ("MoneyPerSkillPoint" 10).
// Mended: the points came back and the money stayed spent.
// The file was made by the program of commit 845cdec8 with the "Linked" line of
// SkillEmberwrightHearthWard taken out of skills.dbr: a new emberwright brought to level 12 bought
// two levels of the hearth ward and was saved. No world file is kept with it: the first resume
// makes her a new world, the second loads the one the first saved.
TEST_F(ShippedScreensSaveResume, LevelsBoughtInASkillBeforeItWasLinkedComeBackInTheSharedLevel)
{
    std::ifstream kept(EMBERLODE_KEPT_FILES "/EmberwrightHearthWardUnlinked.chr", std::ios::binary);
    ASSERT_TRUE(kept.good());
    const std::string file(std::istreambuf_iterator<char>(kept), {});
    // The file's stats follow its 54-byte head, four bytes each, the rites' ward's (Skill18) among them.
    const size_t wardAt = 54 + 4 * static_cast<size_t>(CharacterStat::Skill18);
    ASSERT_GT(file.size(), wardAt + 4);
    ASSERT_EQ(file.substr(wardAt, 4), std::string(4, '\0')) << "the ward unbought in the kept file";
    struct Row {
        char ward;
        int32_t level;
        int32_t points;
        int32_t purse;
    } rows[] = {{0, 2, 15, 4950}, {5, 5, 15 + 5, 4950 + 50}};
    gUserVarSystem->SetStringByName("resumeGameChar", "ember");
    for (const Row& row : rows) {
        if (row.ward > 0) {
            TypeOnConsole("saveAndExit");
            ASSERT_TRUE(Shown("Main"));
        }
        std::string written = file;
        written[wardAt] = row.ward;
        folder.Write("User/chars/ember.chr", written);
        for (int32_t resume = 0; resume < 2; ++resume) {
            if (resume > 0)
                TypeOnConsole("saveAndExit");
            ASSERT_TRUE(Shown("Main"));
            TypeOnConsole("resumeGame");
            ASSERT_TRUE(WaitForTheGame());
            Frames(5);
            const SkillBase* hearth = HostPlayer()->skillList->FindSkillByName("SkillEmberwrightHearthWard");
            const SkillBase* ward = HostPlayer()->skillList->FindSkillByName("SkillWardenWard");
            ASSERT_TRUE(hearth && ward);
            std::string context = "ward " + std::to_string(row.ward) + ", resume " + std::to_string(resume);
            EXPECT_EQ(hearth->GetLevel(), row.level) << context;
            EXPECT_EQ(ward->GetLevel(), row.level) << context;
            EXPECT_EQ(HostPlayer()->GetStat(CharacterStat::SkillPointsLeft), row.points) << context;
            EXPECT_EQ(HostPlayer()->GetStat(CharacterStat::Money), row.purse) << context;
            EXPECT_EQ(Local()->GetStat(hearth->GetSlotNumber()), row.level) << "the client's page, " << context;
        }
    }
}

// Every townsperson and the tutor of a character still in the tutorial, by name on the host and
// in the player's mirror: a resumed world has each under the name it had (the tutor is made
// anew for the resumed game, not read back with the town).
TEST_F(ShippedScreensSaveResume, TheTownsfolkAndTheTutorKeepTheirNamesWhenResumed)
{
    auto names = [] {
        std::vector<std::string> named;
        for (int32_t type = NpcType::None + 1; type < NpcType::kCount; ++type) {
            Entity* npc = type == NpcType::Tutor ? gGame->GetTutor() : gGame->GetTownNpc(type);
            auto* actor = dynamic_cast<Actor*>(npc);
            EntityClient* mirror = actor ? gGameClient->GetEntity(actor->entityNumber) : nullptr;
            named.push_back(std::to_string(type) + " " + (actor ? actor->GetName() : "-") + " / " +
                            (mirror ? mirror->GetPersonalName() : "-"));
        }
        return named;
    };
    auto waitForTutor = [this] {
        for (int i = 0; i < 60 && !(gGame->GetTutor() && gGameClient->GetEntity(gGame->GetTutor()->entityNumber)); ++i)
            Frames(1);
    };
    ASSERT_TRUE(StartANewGame());
    waitForTutor();
    ASSERT_NE(gGame->GetTutor(), nullptr) << "a new character is in the tutorial";
    std::vector<std::string> before = names();
    std::string tutorName = dynamic_cast<Actor*>(gGame->GetTutor())->GetName();
    ASSERT_FALSE(tutorName.empty());
    EXPECT_NE(before[NpcType::Tutor - 1].find(" / " + tutorName), std::string::npos) << "the mirror names it so";

    ASSERT_NO_FATAL_FAILURE(SaveExitAndResume());
    waitForTutor();
    EXPECT_EQ(names(), before);

    ASSERT_NO_FATAL_FAILURE(SaveExitAndResume());
    waitForTutor();
    EXPECT_EQ(names(), before) << "and again on the second resume";
}

// A character file copied under another name, resumed by that name and saved: the save goes to
// the copy with its world beside it, and the character it was copied from stays as it was; so it
// does when a new character of the same name is saved.
TEST_F(ShippedScreensSaveResume, ACharacterCopiedUnderAnotherNameSavesToTheCopyAndNeverOverTheOriginal)
{
    ASSERT_TRUE(StartANewGame());
    std::string original = gClientApp->GetLink()->GetSaveName();
    ASSERT_FALSE(original.empty());
    TypeOnConsole("saveAndExit");
    ASSERT_TRUE(Shown("Main"));
    std::filesystem::path chars = folder.Path() / "User" / "chars";
    std::filesystem::copy_file(chars / (original + ".chr"), chars / "carol.chr");
    std::string before = folder.Read("User/chars/" + original + ".chr");

    gUserVarSystem->SetStringByName("resumeGameChar", "carol");
    TypeOnConsole("resumeGame");
    ASSERT_TRUE(WaitForTheGame());
    EXPECT_EQ(gClientApp->GetLink()->GetSaveName(), "carol");
    HostPlayer()->GainExperience(1, 0, 50.0f);
    Frames(10);
    TypeOnConsole("saveAndExit");
    ASSERT_TRUE(Shown("Main"));

    EXPECT_EQ(folder.Read("User/chars/" + original + ".chr"), before) << "the original character is untouched";
    EXPECT_NE(folder.Read("User/chars/carol.chr"), before) << "the copy was saved as played";
    EXPECT_TRUE(UserFileExists("chars/carol.wld")) << "its world beside it";
    EXPECT_EQ(gUserVarSystem->GetStringByName("resumeGameChar"), "carol");

    // A new character given the first one's name is saved beside it, not over it.
    gUserVarSystem->SetStringByName("PlayerName", original);
    TypeOnConsole("start both");
    ASSERT_TRUE(WaitForTheGame());
    TypeOnConsole("saveAndExit");
    ASSERT_TRUE(Shown("Main"));
    EXPECT_EQ(folder.Read("User/chars/" + original + ".chr"), before) << "the first character is untouched";
    EXPECT_TRUE(UserFileExists("chars/" + original + "2.chr"));
    EXPECT_EQ(gUserVarSystem->GetStringByName("resumeGameChar"), original + "2");
}

// Trophy points won earlier are spent on the profile screen's trophy upgrades: a level bought for
// the stand-in character is the profile's, saved, and a new character starts with it.
TEST_F(ShippedScreensSaveResume, TrophyPointsBuyALevelEveryNewCharacterStartsWith)
{
    const std::string bytes = ProfileFileBytes("ann", 20);
    folder.Write("User/chars/ann.usr", bytes);
    TypeOnConsole("setUserVar UserName ann");
    TypeOnConsole("loadUser");
    const UserProfile* profile = gGameClient->GetProfiles().GetCurrent();
    ASSERT_NE(profile, nullptr);

    ClickAt(320, 322);
    ASSERT_TRUE(Shown("Profiles"));
    ClickAt(440, 410);
    ASSERT_TRUE(Shown("TrophySkills"));
    ASSERT_TRUE(Shown("TrophyPage1"));
    PlayerClient* standIn = gClientApp->GetLocalPlayer();
    ASSERT_NE(standIn, nullptr);
    EXPECT_TRUE(standIn->displayOnly);
    EXPECT_EQ(standIn->GetStat(CharacterStat::SkillPointsLeft), 20) << "the points shown are the profile's";
    // The first skill of the trees whose button offers a level.
    UISkillSlotIncrease* raise = nullptr;
    for (int32_t page = 1; page <= 4 && !raise; ++page)
        for (int32_t index = 0; index < 15 && !raise; ++index) {
            auto* button = dynamic_cast<UISkillSlotIncrease*>(
                gUISystem->FindWidgetByPath(StringFormat("TrophyPage%d::Raise%d", page, index)));
            if (button && button->CanIncrease())
                raise = button;
        }
    ASSERT_NE(raise, nullptr) << "a button offers a level for the points";
    const auto* slot = dynamic_cast<const UISkillSlot*>(raise->parentWidget);
    ASSERT_NE(slot, nullptr);
    int32_t stat = slot->skillTree * 15 + slot->skillIndex + CharacterStat::Skill1;
    // The full-screen page has nowhere to put a skill down: its skills are not picked up.
    ClickOn(*slot);
    EXPECT_EQ(gUISystem->dragWidget, nullptr) << "a trophy skill stuck to the cursor";
    ClickOn(*raise);
    EXPECT_EQ(profile->GetUpgrade(stat), 1);
    EXPECT_LT(profile->GetUpgrade(CharacterStat::SkillPointsLeft), 20);
    EXPECT_EQ(standIn->GetStat(stat), 1) << "the stand-in shows the level bought";
    EXPECT_NE(folder.Read("User/chars/ann.usr"), bytes) << "saved at once";

    Tap(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(Shown("Profiles"));
    EXPECT_EQ(gClientApp->GetLink(), nullptr) << "the stand-in goes with its screen";
    Tap(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(Shown("Main"));
    ASSERT_TRUE(StartANewGame());
    EXPECT_EQ(gGameClient->characterSetUp.Get(stat), 1);
    EXPECT_GE(HostPlayer()->GetStat(stat), 1) << "the new character starts with the level";
}

// Saved in the middle of a fight with two monsters, left through "saveAndExit" and resumed: the
// two stand again by the hero, of their kind, still wounded, and the client draws them. Mended:
// no monster was kept with the world, and the level, filled once a world, came back empty.
TEST_F(ShippedScreensSaveResume, TwoMonstersFoughtWhenTheGameWasSavedAreThereWoundedWhenItIsResumed)
{
    ASSERT_TRUE(StartANewGame());
    const MonsterType* scout = gGameData->FindMonsterType("MonsterGoblinScout");
    ASSERT_NE(scout, nullptr);
    std::vector<int32_t> foes;
    for (float side : {-160.0f, 160.0f}) {
        WorldPos near = HostPlayer()->position;
        near.x += side;
        Actor* foe = gSpawnSystem->PlaceSpawnedMonster(
            gSpawnSystem->SpawnMonster(scout, MonsterRarity::Normal, 3, 0, true), near);
        ASSERT_NE(foe, nullptr);
        foe->health = std::max(1, foe->maxHealth / 3);
        foe->AddHate(HostPlayer(), 1.0f, 0);
        foes.push_back(foe->entityNumber);
    }
    Frames(2);
    // The scouts near the hero, wounded, each as the host holds it and as the client draws it.
    auto wounded = [this] {
        int32_t count = 0;
        for (int32_t number = 0; number < Game::kMaxEntities; ++number) {
            const auto* actor = dynamic_cast<const Actor*>(gGame->GetEntity(number));
            if (actor && actor->GetMonsterType() && actor->GetMonsterType()->GetEntry()->GetName() ==
                                                        std::string_view("MonsterGoblinScout") &&
                actor->position.Distance2D(HostPlayer()->position) < 400.0f && !actor->IsDead() &&
                actor->health < actor->maxHealth / 2 && gGameClient->GetEntity(number))
                ++count;
        }
        return count;
    };
    ASSERT_EQ(wounded(), 2) << "the fight as it stands when the game is saved";

    ASSERT_NO_FATAL_FAILURE(SaveExitAndResume());

    EXPECT_EQ(wounded(), 2) << "both foes stand by the hero again, still wounded, drawn by the client";
}
