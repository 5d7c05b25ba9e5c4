// ClassChoiceEndToEndTest -- the shipped new-character screen offscreen, driven by clicks: each playable class chosen in the class box puts its own hero in the frame and sets out with that class's trees, power and look; Random sets out with one of the playable classes, never with itself; without a profile, the best level played on the machine offers hardcore.
#include "OffscreenShots.h"

#include "core/Database.h"
#include "core/DatabaseEntry.h"
#include "core/StringUtil.h"
#include "core/UserVarSystem.h"
#include "entities/Player.h"
#include "rules/CharacterClass.h"
#include "rules/GameData.h"
#include "client/ClassChoice.h"
#include "client/ClientProfiles.h"
#include "rules/skills/SkillTree.h"
#include "resources/fonts/ScreenText.h"
#include "ui/UIMenu.h"
#include "ui/UISystem.h"
#include "ui/widgets/UIModelWidget.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

struct ClassButton {
    const char* record;
    const char* model;
    const char* firstTree;
};

class ClassChoiceEndToEnd : public OffscreenShotGame {
protected:
    void SetUp() override
    {
        if (!std::getenv("EMBERLODE_GAME_DIR"))
            GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
        StartShippedGame();
    }

    // From the title: New game, the class chosen in the box (or Random pressed), the covenant
    // named, Start.
    void SetOutAs(const std::string& record)
    {
        ClickAt(320, 196);
        ASSERT_TRUE(Shown("NewCharacter"));
        if (record == "ClassRandom")
            ClickOn(*gUISystem->FindWidgetByPath("NewCharacter::ClassRandom"));
        else
            ASSERT_NO_FATAL_FAILURE(ChooseInBox("NewCharacter::Classes", record));
        ClickAt(330, 133);
        TypeKeys("Ashguard");
        ClickAt(440, 408);
        for (int i = 0; i < 80 && !(HostPlayer() && gClientApp->IsActive() && Shown("InGame")); ++i)
            Frames(1);
        ASSERT_NE(HostPlayer(), nullptr);
        ASSERT_NE(HostPlayer()->GetClass(), nullptr);
    }

    static std::string ClassRecordOf(const Player& player)
    {
        return std::string(player.GetClass()->GetEntry()->GetName());
    }

    // The words drawn in one frame inside the class box's one line.
    std::string DrawnInTheClassBox()
    {
        struct Words : ScreenTextWatcher {
            void OnText(std::u16string_view shown, const std::vector<Box>& lines) override
            {
                for (const Box& line : lines)
                    if (!line.IsEmpty() && line.x0 >= left && line.x1 <= right && line.y0 >= top && line.y1 <= bottom)
                        drawn += WideToNarrow(std::u16string(shown));
            }
            void OnRect(int32_t, float, float, float, float, float) override {}
            float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
            std::string drawn;
        } words;
        auto* box = dynamic_cast<UIDropDownBox*>(gUISystem->FindWidgetByPath("NewCharacter::Classes"));
        if (!box)
            return "(no class box)";
        words.left = box->GetScreenPosition().x;
        words.top = box->GetScreenPosition().y;
        words.right = words.left + box->baseSize[0];
        words.bottom = words.top + box->baseSize[1];
        gScreenText->SetWatcher(&words);
        Frames(1);
        gScreenText->SetWatcher(nullptr);
        return words.drawn;
    }
};

class ClassButtonEndToEnd : public ClassChoiceEndToEnd, public testing::WithParamInterface<ClassButton> {};

// Two classes added to a copy of the shipped data, in a file of their own: one of the game's own
// kind, and one the players open for themselves; and an adventure of the players' own, the game's
// world under another name with fewer lives.
constexpr const char* kPlantedContent = R"(
ClassStormcaller
{
    Type Class
    Base ClassOutrider
    Name "Stormcaller"
    OfficialClass 1
    PlayerClass 1
}
ClassHermit
{
    Type Class
    Base ClassWarden
    Name "Hermit"
    OfficialClass 0
    PlayerClass 1
    Unlocks 1
}
Marchland
{
    Base World
    Name "The Marchland"
    OfficialAdventure 0
    PlayerLives 5
}
)";

class PlantedContentEndToEnd : public OffscreenShotGame {
protected:
    void SetUp() override
    {
        if (!std::getenv("EMBERLODE_GAME_DIR"))
            GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
        std::filesystem::path database = folder.Path() / "Assets" / "Database";
        std::ofstream(database / "planted.dbr") << kPlantedContent;
        std::ofstream(database / "database.dbl", std::ios::app) << "planted.dbr\n";
        StartShippedGame();
    }

    // The values of a box's choices, as the screen offers them now.
    static std::vector<std::string> Offered(const char* path = "NewCharacter::Classes")
    {
        std::vector<std::string> values;
        if (auto* box = dynamic_cast<UIDropDownBox*>(gUISystem->FindWidgetByPath(path)))
            for (const ListEntry& choice : box->choices)
                values.push_back(choice.value);
        return values;
    }
};

} // namespace

TEST_P(ClassButtonEndToEnd, EachPlayableClassSetsOutWithItsOwnHeroTreesAndPower)
{
    const ClassButton& button = GetParam();
    ASSERT_NO_FATAL_FAILURE(SetOutAs(button.record));
    EXPECT_EQ(gUserVarSystem->GetStringByName("PlayerClass"), button.record);
    auto* hero = dynamic_cast<UIModelWidget*>(gUISystem->FindWidgetByPath("NewCharacter::ClassModel"));
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->modelName, button.model) << "the frame shows the chosen hero";
    const Player& player = *HostPlayer();
    EXPECT_EQ(ClassRecordOf(player), button.record);
    EXPECT_EQ(player.modelName, button.model);
    const CharacterClass& chosen = *player.GetClass();
    ASSERT_EQ(chosen.GetSkillTreeCount(), 3);
    EXPECT_EQ(chosen.GetSkillTree(0)->name, button.firstTree);
    EXPECT_NE(chosen.powerName, "$$Resolve$$") << "each class names its own power";
}

// The skills window frames each of the class's trees and draws no frame round a column it has no
// tree for.
TEST_P(ClassButtonEndToEnd, ItsSkillsWindowFramesItsTreesAndNoEmptyColumn)
{
    ASSERT_NO_FATAL_FAILURE(SetOutAs(GetParam().record));
    Tap(SDL_SCANCODE_S);
    Frames(2);
    ASSERT_TRUE(Shown("Skills"));
    UIMenu* window = gUISystem->FindMenu("Skills");
    ASSERT_NE(window, nullptr);
    TargaImage shown = Screenshot();
    // A frame's left edge: a column of its border a little lighter than the window's dark inside,
    // the tree's height down from the window's top (the frames stand 152 apart).
    auto frameEdge = [&](int tree) {
        float left = window->position[0] + 10.0f + 152.0f * static_cast<float>(tree);
        float top = window->position[1] + 62.0f;
        auto x = static_cast<int>(left * static_cast<float>(shown.GetWidth() + 2) / 640.0f);
        auto y0 = static_cast<int>(top * static_cast<float>(shown.GetHeight() + 2) / 480.0f) - 2;
        return CountPixels(shown, x - 1, y0, x + 2, y0 + 260,
                           [](const auto& p) { return std::max({p[0], p[1], p[2]}) > 30; });
    };
    for (int tree = 0; tree < 3; ++tree)
        EXPECT_GT(frameEdge(tree), 200) << "no frame round tree " << tree + 1;
    EXPECT_LT(frameEdge(3), 10) << "a frame round the empty fourth column";
    KeepFailedFrame("ClassSkillsWindow");
}

INSTANTIATE_TEST_SUITE_P(Shipped, ClassButtonEndToEnd,
                         testing::Values(ClassButton{"ClassEmberwright", "models/emberwright.mdl",
                                                     "$$SkillTreeEmberwrightFlame$$"},
                                         ClassButton{"ClassOutrider", "models/outrider.mdl",
                                                     "$$SkillTreeOutriderHunt$$"}),
                         [](const testing::TestParamInfo<ClassButton>& info) { return std::string(info.param.record); });

TEST_F(ClassChoiceEndToEnd, RandomSetsOutWithAPlayableClassAndNeverItself)
{
    ASSERT_NO_FATAL_FAILURE(SetOutAs("ClassRandom"));
    EXPECT_EQ(gUserVarSystem->GetStringByName("PlayerClass"), "ClassRandom");
    const std::set<std::string> playable = {"ClassWarden", "ClassEmberwright", "ClassOutrider"};
    EXPECT_EQ(playable.count(ClassRecordOf(*HostPlayer())), 1u) << ClassRecordOf(*HostPlayer());
    // The draw itself reaches every playable class.
    std::set<std::string> drawn;
    for (int i = 0; i < 60; ++i)
        if (const DatabaseEntry* entry = ClassChoice::PickRandomOfficialClass(*gDatabase, {}))
            drawn.insert(std::string(entry->GetName()));
    EXPECT_EQ(drawn, playable);
    // The next new character's screen opens on the choice the last one made.
    ASSERT_NO_FATAL_FAILURE(SaveAtLevelAndBeginAnother(1));
    EXPECT_EQ(DrawnInTheClassBox(), "Random");
}

// "Random" beside the class box is a button, drawn as the one beside the name that draws a name at
// random; pressed, the box says "Random" while it is chosen. Mended: it was plain words, and once
// pressed the box stood empty.
TEST_F(ClassChoiceEndToEnd, RandomIsAButtonAndTheClassBoxSaysItWhileItIsChosen)
{
    ClickAt(320, 196);
    ASSERT_TRUE(Shown("NewCharacter"));
    Frames(2);
    const UIWidget* random = gUISystem->FindWidgetByPath("NewCharacter::ClassRandom");
    const UIWidget* randomName = gUISystem->FindWidgetByPath("NewCharacter::RandomName");
    ASSERT_TRUE(random && randomName);
    ASSERT_EQ(random->size[0], randomName->size[0]);
    ASSERT_EQ(random->size[1], randomName->size[1]);
    TargaImage shown = Screenshot();
    // The two buttons pixel for pixel: the same frame round the same word.
    const int x0 = static_cast<int>(randomName->GetScreenPosition().x);
    const int y0 = static_cast<int>(randomName->GetScreenPosition().y);
    int dx = static_cast<int>(random->GetScreenPosition().x) - x0;
    int dy = static_cast<int>(random->GetScreenPosition().y) - y0;
    int differ = 0;
    int area = static_cast<int>(random->size[0]) * static_cast<int>(random->size[1]);
    for (int y = y0; y < y0 + static_cast<int>(random->size[1]); ++y)
        for (int x = x0; x < x0 + static_cast<int>(random->size[0]); ++x) {
            std::array<int, 3> p = PixelAt(shown, x, y);
            std::array<int, 3> q = PixelAt(shown, x + dx, y + dy);
            differ += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60 ? 1 : 0;
        }
    EXPECT_LT(differ, area / 20) << differ << " pixels: \"Random\" beside the class box does not look like the "
                                 << "button beside the name";
    KeepFailedFrame("ClassRandomButton");

    EXPECT_NE(DrawnInTheClassBox(), "Random") << "a class is chosen at first";
    ClickOn(*random);
    Frames(2);
    EXPECT_EQ(gUserVarSystem->GetStringByName("PlayerClass"), "ClassRandom");
    EXPECT_EQ(DrawnInTheClassBox(), "Random");
    ASSERT_NO_FATAL_FAILURE(ChooseInBox("NewCharacter::Classes", "ClassOutrider"));
    EXPECT_EQ(DrawnInTheClassBox(), "Outrider") << "another class chosen in the box takes its place";
}

// Without any profile, the machine's records still open the hardcore challenge: a character
// brought to level 30, saved and left, has the new-character screen offer it, and the world host
// makes the next character one.
TEST_F(ClassChoiceEndToEnd, WithoutAProfileTheBestLevelPlayedHereOffersHardcore)
{
    ASSERT_EQ(gGameClient->GetProfiles().GetCurrent(), nullptr) << "no profile made or chosen";
    ASSERT_NO_FATAL_FAILURE(SetOutAs("ClassEmberwright"));
    ASSERT_NO_FATAL_FAILURE(SaveAtLevelAndBeginAnother(30));
    UIWidget* hardcore = gUISystem->FindWidgetByPath("NewCharacter::Hardcore");
    ASSERT_NE(hardcore, nullptr);
    EXPECT_TRUE(hardcore->IsVisible()) << "the best level played here opens the challenge";
    ASSERT_NO_FATAL_FAILURE(StartHardcoreMorrow());
    EXPECT_TRUE(HostPlayer()->GetCharacterFlag(CharacterFlag::kStaysDead)) << "the host made it hardcore";
}

// A class added to the data is offered by the new-character screen with no change to the screen,
// its hero in the frame; one the players open for themselves is offered once the profile has
// opened it, and sets out.
TEST_F(PlantedContentEndToEnd, AClassAddedToTheDataIsOfferedAndALockedOneOnceTheProfileOpensIt)
{
    ASSERT_NO_FATAL_FAILURE(MakeProfile("Tess"));
    ClickAt(320, 196);
    ASSERT_TRUE(Shown("NewCharacter"));
    EXPECT_EQ(Offered(), (std::vector<std::string>{"ClassWarden", "ClassEmberwright", "ClassOutrider", "ClassStormcaller"}))
        << "the game's classes, the added one among them, and not the locked one";
    ASSERT_NO_FATAL_FAILURE(ChooseInBox("NewCharacter::Classes", "ClassStormcaller"));
    Frames(2);
    EXPECT_EQ(gUserVarSystem->GetStringByName("PlayerClass"), "ClassStormcaller");
    auto* hero = dynamic_cast<UIModelWidget*>(gUISystem->FindWidgetByPath("NewCharacter::ClassModel"));
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->modelName, "models/outrider.mdl") << "the added class's own hero in the frame";

    Tap(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(Shown("Main"));
    TypeOnConsole("unlock ClassHermit");
    ClickAt(320, 196);
    ASSERT_TRUE(Shown("NewCharacter"));
    EXPECT_EQ(Offered(), (std::vector<std::string>{"ClassWarden", "ClassEmberwright", "ClassOutrider", "ClassStormcaller",
                                                   "ClassHermit"}))
        << "the profile has opened it";
    ASSERT_NO_FATAL_FAILURE(ChooseInBox("NewCharacter::Classes", "ClassHermit"));
    ClickAt(330, 133);
    TypeKeys("Ashguard");
    ClickAt(440, 408);
    ASSERT_TRUE(WaitForTheGame());
    EXPECT_EQ(HostPlayer()->GetClass()->GetEntry()->GetName(), "ClassHermit");
}

// An adventure added to the data is offered beside the game's own with no change to the screen;
// chosen, the new world plays it, with its own rules, and the world's story names it.
TEST_F(PlantedContentEndToEnd, AnAdventureAddedToTheDataIsOfferedAndTheNewWorldPlaysIt)
{
    ClickAt(320, 196);
    ASSERT_TRUE(Shown("NewCharacter"));
    EXPECT_EQ(Offered("NewCharacter::Adventures"), (std::vector<std::string>{"World", "Marchland"}));
    ASSERT_NO_FATAL_FAILURE(ChooseInBox("NewCharacter::Adventures", "Marchland"));
    EXPECT_EQ(gUISystem->GetGameView().GetWorldName(), "The Marchland") << "the story of the chosen one";
    // Its story's button stands on the adventure's row, where it reads as that adventure's story:
    // beside the covenant's name it read as a choice of name, as the random name's beside the
    // player's does.
    const UIWidget* story = gUISystem->FindWidgetByPath("NewCharacter::WorldStory");
    const UIWidget* adventures = gUISystem->FindWidgetByPath("NewCharacter::Adventures");
    const UIWidget* covenant = gUISystem->FindWidgetByPath("NewCharacter::Covenant");
    ASSERT_TRUE(story && adventures && covenant);
    auto sameRow = [](const UIWidget& a, const UIWidget& b) {
        float top = a.GetScreenPosition().y;
        float other = b.GetScreenPosition().y;
        return top < other + b.size[1] && other < top + a.size[1];
    };
    EXPECT_TRUE(sameRow(*story, *adventures)) << "at " << story->GetScreenPosition().y;
    EXPECT_FALSE(sameRow(*story, *covenant));
    // Set against the hero's frame, whose words say "Its story", it read as the class's.
    const UIWidget* frame = gUISystem->FindWidgetByPath("NewCharacter::ClassModelFrame");
    ASSERT_NE(frame, nullptr);
    EXPECT_GE(frame->GetScreenPosition().y - story->GetScreenPosition().y - story->size[1], 4.0f);
    ClickOn(*story);
    Frames(2);
    EXPECT_TRUE(Shown("Story")) << "the button tells the story";
    ClickOn(*gUISystem->FindWidgetByPath("Story::Close"));
    Frames(2);
    ASSERT_FALSE(Shown("Story"));
    ClickAt(330, 133);
    TypeKeys("Ashguard");
    ClickAt(440, 408);
    ASSERT_TRUE(WaitForTheGame());
    EXPECT_EQ(gWorld->GetAdventureName(), "Marchland");
    // Its five lives, less the one played, with the Normal world's change of none.
    EXPECT_EQ(HostPlayer()->GetStat(CharacterStat::Lives), 4);
}
