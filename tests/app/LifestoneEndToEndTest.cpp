// LifestoneEndToEndTest -- the shipped game offscreen, driven by SDL clicks: a rival covenant's lifestone, clicked at peace, opens its house's window whose Relations leads to that house's page where war is declared, and is then struck until it falls and its covenant is out of the game, the player's own stone tells its strength and is used, not struck, blows its armour turns aside say so and are summed, a rival's raid comes to the raided house and strikes it, and a weak hero sees the struck stone's health in figures and is told its blows do not outpace its growth, his blows summed apart from another striker's and a pause in them no part of their rate.
#include "app/OffscreenShots.h"

#include "client/ClientApp.h"
#include "client/EntityOverlays.h"
#include "client/EntityClient.h"
#include "client/GameClient.h"
#include "client/PlayerClient.h"
#include "core/ColorSystem.h"
#include "core/LocSystem.h"
#include "covenants/ActorCovenant.h"
#include "covenants/PlayerCovenant.h"
#include "entities/Actor.h"
#include "entities/CombatSystem.h"
#include "entities/Player.h"
#include "render/TextEvents.h"
#include "resources/fonts/ScreenText.h"
#include "rules/RulesEnums.h"
#include "rules/covenants/CovenantDefinition.h"
#include "server/Game.h"
#include "ui/UIMenu.h"
#include "ui/UISystem.h"
#include "ui/widgets/UIRelationsMenu.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// The player's interaction modes a click on a stone enters: a strike, a rival house's window, and
// the use of an object.
constexpr int32_t kAttackMode = 2;
constexpr int32_t kEnemyHouseMode = 17;
constexpr int32_t kUseMode = 19;

class LifestoneEndToEnd : public OffscreenShotGame {
protected:
    void SetUp() override
    {
        if (!std::getenv("EMBERLODE_GAME_DIR"))
            GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
        StartShippedGame();
    }

    void TearDown() override { KeepFailedFrame("LifestoneEndToEnd"); }

    // Clicks on the stone, a short fight's worth of frames apart, until the test holds.
    template <typename Done>
    bool StrikeUntil(const Entity& stone, Done done)
    {
        for (int32_t round = 0; round < 400 && !done(); ++round) {
            const EntityClient* shown = gGameClient->GetEntity(stone.entityNumber);
            if (!shown)
                return false;
            ClickOn(*shown);
            Frames(8);
            HostPlayer()->health = HostPlayer()->maxHealth;
        }
        return done();
    }

    // The player's house and the rival at war, as the relations screen declares it: only then does
    // a click on the rival's stone strike it.
    static void DeclareWarOn(const Covenant& rival)
    {
        ASSERT_NE(HostCovenant(), nullptr);
        gGame->AnnounceDiplomacy(HostCovenant()->index, rival.index, CovenantTreaty::War, false);
    }

    // Into a new world at war with the first rival, the hero standing beside its stone; null when
    // it is not there.
    Entity* EnterBesideTheFirstRivalsStone()
    {
        EnterTheWorld();
        Covenant* rival = gGame->GetCovenant(0);
        auto* stone = rival && !rival->IsPlayerCovenant() ? const_cast<Entity*>(rival->GetHomeEntity()) : nullptr;
        if (!stone || !HostCovenant())
            return nullptr;
        DeclareWarOn(*rival);
        return HostPlayer() && StandBeside(*stone) ? stone : nullptr;
    }

    // A house far above a new hero: its sturdiest member as tough as a seasoned one, so its stone,
    // whole, grows back faster than a level-one hero can strike it. The shipped rivals of a new
    // world start near the hero's level, whose blows outpace their stones' growth. The toughness
    // is the member's vitality, not its health alone: its health is made again from its attributes
    // whenever its stats are (a sprint after the hero, a buff), and the stone's growth with it.
    static void MakeSturdy(Covenant& rival, Entity& stone)
    {
        Actor* member = nullptr;
        for (int32_t slot = 0; slot < rival.GetRecruitSlots() && !member; ++slot)
            member = rival.GetRecruitActor(slot);
        ASSERT_NE(member, nullptr) << "a member of the rival's house";
        member->stats.Set(CharacterStat::BaseVitality, member->stats.Get(CharacterStat::BaseVitality) + 250);
        member->RecalculateStats(true);
        ASSERT_GE(member->maxHealth, 1000) << "a seasoned member's health";
        stone.health = stone.maxHealth;
    }

    // The stone struck until the hero is told his blows do not outpace its growth, between each
    // two blows what between does: the words told, empty when none were.
    std::string StrikeUntilTold(const Entity& stone, const std::function<void()>& between = {})
    {
        std::string told;
        StrikeUntil(stone, [&told, &between] {
            if (between)
                between();
            for (const TextEvents::Record& record : gTextEvents->GetRecords())
                if (record.text.rfind("$$LifestoneOutgrowsBlows", 0) == 0)
                    told = record.text;
            return !told.empty();
        });
        return told;
    }
};

// The words the screen text draws in one frame, with their boxes.
class DrawnWords : public ScreenTextWatcher {
public:
    void OnText(std::u16string_view shown, const std::vector<Box>& lines) override
    {
        for (const Box& line : lines)
            if (!line.IsEmpty())
                drawn.emplace_back(WideToNarrow(std::u16string(shown)), line);
    }
    void OnRect(int32_t, float, float, float, float, float) override {}
    std::vector<std::pair<std::string, Box>> drawn;
};

// The covenants are won by felling their stones: at peace a click on a rival's stone opens its
// house's window, which says war is declared by its Relations, and neither strikes nor starts a
// war; the war is declared on the house's page that button opens. At war a click is a
// blow, its health falls blow by blow, and when it is gone its covenant is eliminated. The
// player's own stone, clicked, is used (it heals its covenant's people), never struck. Mended: the
// click at peace struck at once, and its first blow began a war the player never chose.
TEST_F(LifestoneEndToEnd, ARivalsStoneIsStruckUntilItsCovenantFallsAndTheOwnStoneIsUsed)
{
    EnterTheWorld();
    ASSERT_NE(HostPlayer(), nullptr);
    PlayerCovenant* own = HostCovenant();
    ASSERT_NE(own, nullptr);
    auto* home = const_cast<Entity*>(own->GetHomeEntity());
    ASSERT_NE(home, nullptr);
    EntityClient* mine = StandBeside(*home);
    ASSERT_NE(mine, nullptr);
    // The own stone's tooltip tells its strength, as a rival's stands in figures under its bar.
    // Mended: it named only the covenant, and the player learned his stone's health from a fall's
    // cost.
    ASSERT_TRUE(RestCursorOn(*mine));
    FramesUntil([] { return !ReadTooltip().text.empty(); });
    std::string tip = ReadTooltip().text;
    size_t strength = tip.find("$$LifestoneStrengthXOfY");
    int32_t health = -1;
    int32_t most = -1;
    ASSERT_NE(strength, std::string::npos) << "tooltip: " << tip << "; health " << mine->health << " of "
                                           << mine->maxHealth;
    ASSERT_EQ(std::sscanf(tip.c_str() + strength, "$$LifestoneStrengthXOfY~<%d@@%d", &health, &most), 2) << tip;
    EXPECT_EQ(most, home->maxHealth);
    EXPECT_TRUE(health > 0 && health <= most) << health;

    // The last rival listed, so that the page its window opens is told from the first house's.
    Covenant* rival = nullptr;
    for (int32_t index = 1; index < gGame->GetCovenantCount(); ++index)
        if (Covenant* covenant = gGame->GetCovenant(index); covenant && !covenant->IsPlayerCovenant())
            rival = covenant;
    ASSERT_NE(rival, nullptr) << "a rival covenant after the first";
    auto* stone = const_cast<Entity*>(rival->GetHomeEntity());
    ASSERT_NE(stone, nullptr) << "the rival has its stone in town";
    EntityClient* shown = StandBeside(*stone);
    ASSERT_NE(shown, nullptr) << "the client shows the rival's stone";

    int32_t full = stone->health;
    int32_t treaty = rival->GetTreatyState(own->index);
    ASSERT_NE(treaty, CovenantTreaty::War) << "a new world starts at peace";
    // Its tooltip says what the click does: no strike at peace.
    ASSERT_TRUE(RestCursorOn(*shown));
    FramesUntil([] { return !ReadTooltip().text.empty(); });
    tip = ReadTooltip().text;
    EXPECT_EQ(tip.find("$$LeftClickToAttack$$"), std::string::npos) << tip;
    EXPECT_NE(tip.find("$$LeftClickForItsHouse$$"), std::string::npos) << tip;
    ClickOn(*shown);
    Frames(10);
    EXPECT_EQ(Local()->interactionMode, kEnemyHouseMode) << "at peace a click on a rival's stone opens its house";
    EXPECT_TRUE(Shown("HouseEnemy"));
    EXPECT_EQ(rival->GetTreatyState(own->index), treaty) << "no war the player did not choose";
    EXPECT_GE(stone->health, full) << "no blow landed";
    // Its words stand clear of the button under them. Mended: the last line's descenders lay on
    // the button's border.
    const UIWidget* howTo = gUISystem->FindWidgetByPath("HouseEnemy::HowTo");
    const UIWidget* relations = gUISystem->FindWidgetByPath("HouseEnemy::Relations");
    ASSERT_TRUE(howTo && relations);
    TargaImage window = Screenshot();
    float down = static_cast<float>(gGraphicsSystem->GetViewHeight()) / 480.0f;
    float across = static_cast<float>(gGraphicsSystem->GetViewWidth()) / 640.0f;
    auto buttonTop = static_cast<int>(std::lround(relations->GetScreenPosition().y * down));
    auto left = static_cast<int>(std::lround(howTo->GetScreenPosition().x * across));
    auto right = static_cast<int>(std::lround((howTo->GetScreenPosition().x + howTo->size[0]) * across));
    int lowestInk = -1;
    for (auto y = static_cast<int>(howTo->GetScreenPosition().y * down); y < buttonTop; ++y)
        for (int x = left; x < right; ++x)
            if (std::array<int, 3> p = ScreenPixelAt(window, x, y); std::min({p[0], p[1], p[2]}) > 170)
                lowestInk = y;
    ASSERT_GE(lowestInk, 0) << "the window's words are not drawn";
    EXPECT_GE(buttonTop - lowestInk - 1, 1) << "rows between the words and the Relations button";
    const UIWidget* close = gUISystem->FindWidgetByPath("HouseEnemy::Close");
    ASSERT_NE(close, nullptr);
    ClickOn(*close);
    Frames(2);
    ASSERT_FALSE(Shown("HouseEnemy"));

    // The window's Relations, as its words say, leads to war on this house: the relations screen
    // opens on its page, whose Declare war declares it. Mended: it opened the ring of every
    // covenant, and the player looked for the house again there.
    ClickOn(*shown);
    Frames(10);
    ASSERT_TRUE(Shown("HouseEnemy"));
    ClickOn(*relations);
    Frames(2);
    EXPECT_FALSE(Shown("HouseEnemy"));
    auto* screen = dynamic_cast<UIRelationsMenu*>(gUISystem->FindMenu("CovenantRelations"));
    ASSERT_TRUE(screen && screen->IsShown());
    EXPECT_EQ(screen->GetCurrentPage(), gUISystem->FindMenu("RelationsDiplomacy")) << "the house's own page";
    EXPECT_EQ(screen->selectedCovenant, rival->index);
    DrawnWords page;
    gScreenText->SetWatcher(&page);
    Frame();
    gScreenText->SetWatcher(nullptr);
    std::string house = gLocSystem->Translate(gGameClient->GetCovenantName(rival->index));
    std::string declare = gLocSystem->Translate("$$RelationsDeclareWar$$");
    ASSERT_FALSE(house.empty());
    auto drawnWith = [&page](const std::string& words) {
        return std::count_if(page.drawn.begin(), page.drawn.end(),
                             [&words](const auto& text) { return text.first.find(words) != std::string::npos; });
    };
    EXPECT_GE(drawnWith(house), 1) << "the page names the house";
    EXPECT_EQ(drawnWith(declare), 1) << "the page offers war on it";
    const UIWidget* war = gUISystem->FindWidgetByPath("RelationsDiplomacy::WarButton");
    ASSERT_NE(war, nullptr);
    ClickOn(*war);
    FramesUntil([&] { return rival->GetTreatyState(own->index) == CovenantTreaty::War; });
    ASSERT_EQ(rival->GetTreatyState(own->index), CovenantTreaty::War) << "declared on its page";
    Tap(SDL_SCANCODE_R);
    Frames(4);
    ASSERT_FALSE(screen->IsShown());
    ClickOn(*shown);
    Frames(2);
    EXPECT_EQ(Local()->interactionMode, kAttackMode) << "at war a click on a rival's stone strikes it";
    EXPECT_TRUE(StrikeUntil(*stone, [stone, full] { return stone->health < full; })) << "the blows wear it down";

    // The last blows: the stone is near its end, as a long siege leaves it.
    stone->health = std::min(stone->health, 3);
    EXPECT_TRUE(StrikeUntil(*stone, [rival] { return rival->eliminated; })) << "its fall ends the covenant";

    mine = StandBeside(*home);
    ASSERT_NE(mine, nullptr);
    int32_t before = home->health;
    ClickOn(*mine);
    Frames(2);
    EXPECT_EQ(Local()->interactionMode, kUseMode) << "the own stone is used";
    Frames(10);
    EXPECT_GE(home->health, before) << "and never struck";
}

// A level-one hero's blows on a sturdy rival's stone are healed as they land (it grows back each
// minute by a share of its sturdiest member's health): its health stands in figures under its bar
// while the two covenants fight, and once the blows have been summed against its growth the player
// is told, with both rates, that they do not outpace it.
TEST_F(LifestoneEndToEnd, AWeakHerosBlowsShowTheStonesHealthAndAreToldTheyDoNotOutpaceItsGrowth)
{
    Entity* stone = EnterBesideTheFirstRivalsStone();
    ASSERT_NE(stone, nullptr);
    Covenant* rival = gGame->GetCovenant(0);
    ASSERT_NO_FATAL_FAILURE(MakeSturdy(*rival, *stone));
    // What the stone grows back a minute, as its rules make it: its sturdiest member's health by
    // the covenant's factor, taken up to a whole number.
    int32_t sturdiest = 0;
    for (int32_t slot = 0; slot < rival->GetRecruitSlots(); ++slot)
        if (const Actor* member = rival->GetRecruitActor(slot))
            sturdiest = std::max(sturdiest, member->maxHealth);
    auto growth = static_cast<int32_t>(std::ceil(rival->GetDefinition()->lifestoneRegenMult * sturdiest));
    ASSERT_GT(growth, 0);

    std::string told = StrikeUntilTold(*stone);
    int32_t blows = -1;
    int32_t grows = -1;
    ASSERT_EQ(std::sscanf(told.c_str(), "$$LifestoneOutgrowsBlows~<%d@@%d", &blows, &grows), 2)
        << "a minute of blows that the stone outgrew, and nothing said: " << told;
    EXPECT_EQ(grows, growth);
    EXPECT_LE(blows, grows);
    EXPECT_GE(stone->health * 100, stone->maxHealth * 90) << "the stone stands near whole, as the player was told";

    // Its health in figures, drawn with its bar: gone with the bars. The notice just told is put
    // away first: lifted clear of the guards' bars, the figures stand where it was said.
    gTextEvents->RemoveAll();
    DrawnWords words;
    gScreenText->SetWatcher(&words);
    TargaImage shownBars = Screenshot();
    gScreenText->SetWatcher(nullptr);
    // The stone grows back while the picture is taken: its health is whatever it was then.
    auto found = std::find_if(words.drawn.begin(), words.drawn.end(), [stone](const auto& word) {
        int32_t health = -1;
        int32_t most = -1;
        return std::sscanf(word.first.c_str(), "%d/%d", &health, &most) == 2 && most == stone->maxHealth &&
               health > 0 && health <= most;
    });
    ASSERT_NE(found, words.drawn.end()) << "the stone's health of " << stone->maxHealth << " not drawn";
    gUserVarSystem->SetStringByName("ui_inGameHealthBars", "0");
    TargaImage noBars = Screenshot();
    gUserVarSystem->SetStringByName("ui_inGameHealthBars", "1");
    const ScreenTextWatcher::Box& box = found->second;
    EXPECT_GT(ChangedPixels(shownBars, noBars, static_cast<int>(box.x0), static_cast<int>(box.y0),
                            static_cast<int>(std::ceil(box.x1)), static_cast<int>(std::ceil(box.y1)), 60),
              15)
        << "the figures are drawn where they lie";
}

// A struck rival's stone among the beasts that guard it: the bars over their heads, at the height of
// its figures, leave the figures whole. No pixel of the figures' box is in the colour of a guard's
// bar. Mended: the guards' bars were drawn after the figures and ran across them.
TEST_F(LifestoneEndToEnd, TheGuardsBarsLeaveTheStonesFiguresWhole)
{
    Entity* stone = EnterBesideTheFirstRivalsStone();
    ASSERT_NE(stone, nullptr);
    stone->health = stone->maxHealth * 2 / 3;
    Frames(4);
    const EntityClient* shownStone = MirrorOf(*stone);
    ASSERT_NE(shownStone, nullptr);
    // The colours of the bars over the things at the stone's side.
    OverlayFrame frame;
    frame.playerNumber = Client::GetLocalPlayerNumber();
    frame.playerCovenant = gClientApp->GetPlayerCovenantIndex();
    std::vector<std::array<int, 3>> barColours;
    for (int32_t number = 0; number < GameClient::kMaxEntities; ++number) {
        const EntityClient* near = gGameClient->GetEntity(number);
        if (!near || near == shownStone || near->position.level != shownStone->position.level ||
            near->position.Distance2D(shownStone->position) > 120.0f || !EntityOverlays::ShowsHealthBar(*near, frame))
            continue;
        float r = 0.0f;
        float g = 0.0f;
        float b = 0.0f;
        ColorSystem::GetColorByIndex(r, g, b, EntityOverlays::GetHealthBarColour(*near, frame));
        barColours.push_back({static_cast<int>(r * 255.0f), static_cast<int>(g * 255.0f), static_cast<int>(b * 255.0f)});
    }
    ASSERT_FALSE(barColours.empty()) << "beasts with bars guard the stone";
    DrawnWords words;
    gScreenText->SetWatcher(&words);
    TargaImage shown = Screenshot();
    gScreenText->SetWatcher(nullptr);
    const std::string figures = StringFormat("%d/%d", stone->health, stone->maxHealth);
    auto found = std::find_if(words.drawn.begin(), words.drawn.end(),
                              [&figures](const auto& word) { return word.first == figures; });
    ASSERT_NE(found, words.drawn.end()) << "the stone's figures " << figures << " not drawn";
    const ScreenTextWatcher::Box& box = found->second;
    // The pixels wholly inside the box, where a bar may touch its edge; the picture starts two rows
    // down the window.
    int crossed = CountPixels(shown, static_cast<int>(std::ceil(box.x0)), static_cast<int>(std::ceil(box.y0)) - 2,
                              static_cast<int>(box.x1), static_cast<int>(box.y1) - 2, [&barColours](const auto& p) {
                                  return std::any_of(barColours.begin(), barColours.end(), [&p](const auto& c) {
                                      return std::abs(p[0] - c[0]) + std::abs(p[1] - c[1]) + std::abs(p[2] - c[2]) < 24;
                                  });
                              });
    EXPECT_EQ(crossed, 0) << "pixels of a guard's bar across the figures at " << box.x0 << "," << box.y0;
}

// Each striker's blows are summed for itself: a creature of no covenant strikes a sturdy rival's
// stone between each two of the hero's blows, and the hero is still told, once twenty seconds of
// his own blows are summed, that they do not outpace its growth. Mended: the stone kept one sum,
// which every other striker's blow began again, so the hero was never told.
TEST_F(LifestoneEndToEnd, TwoStrikersBlowsAreSummedEachForItself)
{
    Entity* stone = EnterBesideTheFirstRivalsStone();
    ASSERT_NE(stone, nullptr);
    ASSERT_NO_FATAL_FAILURE(MakeSturdy(*gGame->GetCovenant(0), *stone));
    Actor* other = nullptr;
    for (int32_t number = 0; number < 1500 && !other; ++number)
        if (auto* actor = dynamic_cast<Actor*>(gGame->GetEntity(number));
            actor && !dynamic_cast<Player*>(actor) && !actor->IsDead() && actor->covenantIndex == -1)
            other = actor;
    ASSERT_NE(other, nullptr) << "a creature of no covenant";

    std::string told = StrikeUntilTold(
        *stone, [stone, other] { ApplyHit(stone, other, 1, Direction::North, false, false, false, false, false, false); });
    int32_t blows = -1;
    int32_t grows = -1;
    ASSERT_EQ(std::sscanf(told.c_str(), "$$LifestoneOutgrowsBlows~<%d@@%d", &blows, &grows), 2)
        << "the hero's blows, struck between another's, summed and nothing said: " << told;
    EXPECT_LE(blows, grows);
}

// A hero whose every blow the stone's armour takes whole: each rises over it as turned aside, not
// as a bare 0, and they are summed against its growth like any, so he is told that they do not
// outpace it. Mended: a blow of 0 was never summed, and the hero whose blows all failed was told
// nothing. The first of them says, once, why: the stone wears its house's best member's armour,
// and a blow harder than what it turns aside gets through. Mended: nothing said why a stone that
// a member of its house could be hurt through took no blow at all.
TEST_F(LifestoneEndToEnd, BlowsTheStonesArmourTurnsAsideSaySoAndAreSummedAgainstItsGrowth)
{
    Entity* stone = EnterBesideTheFirstRivalsStone();
    ASSERT_NE(stone, nullptr);
    const EntityClient* shown = gGameClient->GetEntity(stone->entityNumber);
    ASSERT_NE(shown, nullptr);
    int32_t full = stone->health;
    bool turnedAside = false;
    // The hero's blows pierce so much less than nothing that no armour lets one through.
    std::string told = StrikeUntilTold(*stone, [&turnedAside, shown] {
        HostPlayer()->stats.Set(CharacterStat::ArmorPiercing, -1000000);
        for (const auto& [when, text] : shown->damageTexts)
            turnedAside = turnedAside || text.rfind("$$TurnedAsideHitPrint", 0) == 0;
    });
    EXPECT_TRUE(turnedAside) << "a blow that took nothing said why";
    EXPECT_GE(stone->health, full) << "no blow took anything";
    int32_t blows = -1;
    int32_t grows = -1;
    ASSERT_EQ(std::sscanf(told.c_str(), "$$LifestoneOutgrowsBlows~<%d@@%d", &blows, &grows), 2)
        << "blows that all failed, summed, and nothing said: " << told;
    EXPECT_EQ(blows, 0);
    EXPECT_GT(grows, 0);

    std::vector<std::string> why;
    for (const TextEvents::Record& record : gTextEvents->GetRecords())
        if (record.kind == TextEvents::kLogKind && record.text.rfind("$$LifestoneWearsBestArmour", 0) == 0)
            why.push_back(record.text);
    ASSERT_EQ(why.size(), 1u) << "told why once, however many blows were turned aside";
    int32_t armour = -1;
    int32_t through = -1;
    ASSERT_EQ(std::sscanf(why[0].c_str(), "$$LifestoneWearsBestArmour~<%d@@%d", &armour, &through), 2) << why[0];
    Covenant* rival = gGame->GetCovenant(0);
    int32_t best = 0;
    for (int32_t slot = 0; slot < rival->GetRecruitSlots(); ++slot)
        if (const Actor* member = rival->GetRecruitActor(slot))
            best = std::max(best, member->GetStat(CharacterStat::Armor));
    EXPECT_EQ(armour, best) << "the armour of its best-armoured member";
    // A blow harder than what it turns aside gets through: the hero's swing made that hard.
    HostPlayer()->stats.Set(CharacterStat::ArmorPiercing, -1000000);
    int32_t before = stone->health;
    for (int32_t swing = 0; swing < 50 && stone->health >= before && !rival->eliminated; ++swing)
        ResolveAttack(HostPlayer(), stone, nullptr, true, static_cast<float>(through) + 1.0f);
    EXPECT_TRUE(stone->health < before || rival->eliminated) << "a blow of more than " << through << " turned aside";
}

// A hero strikes a rival's stone, stands off for half a minute while it is made sturdy, and
// strikes it again: his blows are set against its growth only once twenty seconds of blows after
// the pause are summed, their rate over those alone, and then he is told they do not outpace it.
// Mended: the pause counted as time struck, and the first blow after it told him so at once.
TEST_F(LifestoneEndToEnd, APauseBetweenBlowsIsNoPartOfTheirRate)
{
    Entity* stone = EnterBesideTheFirstRivalsStone();
    ASSERT_NE(stone, nullptr);
    int32_t full = stone->health;
    ASSERT_TRUE(StrikeUntil(*stone, [stone, full] { return stone->health < full; })) << "a blow lands";
    // Off out of reach for a pause far longer than any between two blows, and back.
    HostPlayer()->Warp(HostPlayer()->position.Offset(Vector2{-400.0f, 0.0f}));
    ASSERT_NO_FATAL_FAILURE(MakeSturdy(*gGame->GetCovenant(0), *stone));
    Frames(30 * 20);
    ASSERT_NE(StandBeside(*stone), nullptr);
    // The rounds of blows until he is told, eight frames of a twentieth of a second each: twenty
    // seconds are fifty rounds.
    int32_t rounds = 0;
    std::string told = StrikeUntilTold(*stone, [&rounds] { ++rounds; });
    int32_t blows = -1;
    int32_t grows = -1;
    ASSERT_EQ(std::sscanf(told.c_str(), "$$LifestoneOutgrowsBlows~<%d@@%d", &blows, &grows), 2)
        << "twenty seconds of blows after the pause summed, and nothing said: " << told;
    EXPECT_GT(rounds, 50) << "told before twenty seconds of blows after the pause";
    EXPECT_LE(blows, grows);
}

// A rival's raid reaches the house it raids and fights it: the party, sent off from its own house
// across the town, stands by the raided stone within two minutes; the player's house, its player
// away in the wilds, has its stone struck, and a rival's is fought for, stone or defenders. Mended:
// the raid's questions went to the adventure partner, its raiders bore the raided stone no hate
// and the covenants' members had no way to a raid, so every raid waited at home until called off.
TEST_F(LifestoneEndToEnd, ARivalsRaidReachesTheRaidedHouseAndStrikesIt)
{
    EnterTheWorld();
    ASSERT_NE(HostPlayer(), nullptr);
    HostPlayer()->Warp(gGame->GetStartPosition(1));
    struct Row {
        const char* what;
        ActorCovenant* raider;
        Covenant* raided;
        bool defended;
        int32_t health = 0;
        float nearest = 1e9f;
        bool struck = false;
    };
    std::vector<Row> rows = {
        {"on the player's house", dynamic_cast<ActorCovenant*>(gGame->GetCovenant(0)), HostCovenant(), false},
        {"on a rival's house", dynamic_cast<ActorCovenant*>(gGame->GetCovenant(1)), gGame->GetCovenant(2), true}};
    for (Row& row : rows) {
        ASSERT_TRUE(row.raider && row.raided && row.raided->GetHomeEntity()) << row.what;
        row.raider->StartRaid(row.raided->index);
        ASSERT_TRUE(row.raider->IsRaiding()) << row.what;
        row.health = row.raided->GetHomeHealth();
    }
    for (int32_t second = 0; second < 120; ++second) {
        Frames(20);
        HostPlayer()->health = HostPlayer()->maxHealth;
        for (Row& row : rows) {
            row.struck = row.struck || row.raided->GetHomeHealth() < row.health;
            for (int32_t slot = 0; slot < row.raider->GetRecruitSlots(); ++slot) {
                Actor* raider = row.raider->GetRecruitActor(slot);
                if (!raider || !row.raider->IsRecruitRaiding(*raider))
                    continue;
                row.nearest = std::min(row.nearest, EntityDistance2D(raider, row.raided->GetHomeEntity(), false));
                const Entity* target = raider->GetCurrentTarget();
                // A stone that grows back between two looks may hide a blow: a raider aiming at it is seen.
                bool onHouse = target && (target == row.raided->GetHomeEntity() ||
                                          (row.defended && target->covenantIndex == row.raided->index));
                row.struck = row.struck || onHouse;
            }
        }
    }
    for (const Row& row : rows) {
        EXPECT_LT(row.nearest, 400.0f) << row.what << ": no raider came to the raided stone";
        EXPECT_TRUE(row.struck) << row.what << ": the house was never fought";
    }
}

// A hero's fall costs the own lifestone the hero's greatest health, never below a quarter, and
// nothing attacks it: the player reads what the fall cost, no notice of the fall says the stone
// is attacked or about to shatter, and the help's topic on falling is offered.
TEST_F(LifestoneEndToEnd, AHerosFallCostsTheOwnStoneAndTheNoticesSaySoNotThatItIsAttacked)
{
    EnterTheWorld();
    Player* player = HostPlayer();
    ASSERT_NE(player, nullptr);
    PlayerCovenant* own = HostCovenant();
    ASSERT_NE(own, nullptr);
    auto* home = const_cast<Entity*>(own->GetHomeEntity());
    ASSERT_NE(home, nullptr);
    // Just over half, as a raid may leave it: this fall takes it past half.
    home->health = home->maxHealth / 2 + player->maxHealth / 2;
    Frames(4);
    gTextEvents->RemoveAll();
    int32_t before = home->health;
    int32_t floor = home->maxHealth / 4;
    ASSERT_LT(before - player->maxHealth, home->maxHealth / 2) << "the fall crosses the stone's half";

    // Struck down as a monster's blow strikes, through the kill's own handling.
    ApplyHit(player, nullptr, player->health + 100, Direction::North, false, false, false, false, false, false);
    Frames(6);
    ASSERT_LE(player->health, 0);
    // The stone grows back a little in the frames after the fall.
    int32_t after = std::max(floor, before - player->maxHealth);
    EXPECT_NEAR(home->health, after, 5) << "the fall's cost, never below a quarter";
    std::string cost = MakeLocToken("YourFallCostLifestone", "%d %d %d", before - after, after, home->maxHealth);
    bool toldCost = false;
    std::string read;
    for (const TextEvents::Record& record : gTextEvents->GetRecords()) {
        std::string words = gLocSystem->Translate(record.text);
        read += words + " | ";
        toldCost = toldCost || record.text == cost;
        EXPECT_EQ(words.find("attack"), std::string::npos) << words;
        EXPECT_EQ(words.find("shatter"), std::string::npos) << words;
    }
    EXPECT_TRUE(toldCost) << "told: " << read;
    UIMenu* topic = gUISystem->FindMenu("DeathButton");
    EXPECT_TRUE(topic && topic->IsShown()) << "the help's topic on falling";
}

// The own stone's news tells of a loss only: a level-up's Vitality points raise the stone's
// maximum and not its health, which says nothing, while a raider's blow that takes a quarter of
// it is told, and so is the first blow after a growth took a stone not whole under three quarters.
// Mended: the news measured health over the maximum, so a grown maximum read as a blow.
TEST_F(LifestoneEndToEnd, TheOwnStonesNewsTellsItsLossesAndNotItsGrowth)
{
    EnterTheWorld();
    Player* player = HostPlayer();
    PlayerCovenant* own = HostCovenant();
    ASSERT_TRUE(player && own && own->GetHomeEntity());
    auto* home = const_cast<Entity*>(own->GetHomeEntity());
    auto* raider = dynamic_cast<ActorCovenant*>(gGame->GetCovenant(0));
    ASSERT_NE(raider, nullptr);
    auto toldOfLoss = [] {
        for (const TextEvents::Record& record : gTextEvents->GetRecords())
            if (record.text.rfind("$$Lifestone", 0) == 0 && record.text.rfind("$$LifestoneOutgrows", 0) != 0)
                return record.text;
        return std::string();
    };
    // Vitality points raised on the character window, clicked until the maximum is more than times /
    // share of the health the stone had.
    auto growByVitality = [&](int32_t times, int32_t share) {
        int32_t whole = home->health;
        player->stats.Set(CharacterStat::AttributePointsLeft, 40);
        FramesUntil([] { return Local() && Local()->GetStat(CharacterStat::AttributePointsLeft) == 40; }, 40);
        Tap(SDL_SCANCODE_C);
        ASSERT_TRUE(Shown("Character"));
        UIWidget* raise = gUISystem->FindWidgetByPath("Character::RaiseVitality");
        ASSERT_NE(raise, nullptr);
        for (int32_t point = 0; point < 40 && home->maxHealth * share <= whole * times; ++point) {
            ClickOn(*raise);
            Frames(4);
        }
        ASSERT_GT(home->maxHealth * share, whole * times) << "the stone's maximum grew";
        Tap(SDL_SCANCODE_C);
    };
    auto raiderStrikes = [&](int32_t damage) {
        raider->StartRaid(own->index);
        Actor* member = nullptr;
        for (int32_t slot = 0; slot < raider->GetRecruitSlots() && !member; ++slot)
            member = raider->GetRecruitActor(slot);
        ASSERT_NE(member, nullptr);
        ApplyHit(home, member, damage, Direction::North, false, false, false, false, false, false);
    };
    struct Row {
        const char* what;
        std::function<void()> happen;
        std::string told;
    };
    const Row rows[] = {
        {"a level-up's Vitality points, no blow", [&] { growByVitality(4, 3); }, ""},
        // Mended: the grown maximum's lower share was kept, and the blows from it crossed no band
        // until the next.
        {"a stone at four fifths grown below three quarters by Vitality, then a small blow",
         [&] {
             home->health = home->maxHealth * 4 / 5;
             Frames(10);
             ASSERT_NO_FATAL_FAILURE(growByVitality(3, 2));
             Frames(4);
             ASSERT_LT(home->health * 4, home->maxHealth * 3) << "the growth took the share under three quarters";
             raiderStrikes(std::max(1, home->maxHealth / 100));
         },
         "$$LifestoneIsDamaged$$"},
        {"a raider's blow of a quarter", [&] { raiderStrikes(home->maxHealth * 3 / 10); }, "$$LifestoneIsDamaged$$"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        home->health = home->maxHealth;
        Frames(10);
        gTextEvents->RemoveAll();
        ASSERT_NO_FATAL_FAILURE(row.happen());
        Frames(10);
        EXPECT_EQ(toldOfLoss(), row.told) << "health " << home->health << " of " << home->maxHealth;
    }
}

} // namespace
