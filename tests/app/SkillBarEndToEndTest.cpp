// SkillBarEndToEndTest -- the shipped game in a new world, driven by keys, presses and motion pushed through SDL: a skill dragged from the skills window lands on the bar, its key with the cursor on a monster is used on that monster, a held use turns the player only while it stands and only to an enemy, a key pressed each frame or the right button held on a foe lands no faster than the weapon swings, the right button held by a warden back from a long rest fights as the left does, a thing carried on the cursor goes back when its window closes or an editor opens, a shot's key on a goblin beside the hero shoots it or, the goblin too near, tells why not, and a bolt or an arrow reaches a wolf from afar without walking the hero up to it, and the bar asks for no enemy while two goblins strike the hero, and an emberwright's skills window draws the line from the rites' ward to her hearth ward.
#include "app/OffscreenShots.h"

#include "client/ClientMessages.h"
#include "client/EntityClient.h"
#include "client/SkillListClient.h"
#include "core/ColorCode.h"
#include "core/LocSystem.h"
#include "core/MathUtil.h"
#include "core/SafePointer.h"
#include "core/TimeStamp.h"
#include "core/UserVarSystem.h"
#include "core/Vector.h"
#include "entities/Inventory.h"
#include "entities/SkillList.h"
#include "entities/StatusEffect.h"
#include "render/TextEvents.h"
#include "rules/CharacterClass.h"
#include "rules/RulesEnums.h"
#include "rules/skills/SkillDefinition.h"
#include "ui/widgets/UIItemSlot.h"
#include "ui/widgets/UISkillSlot.h"
#include "ui/widgets/UISkillSlotButtons.h"
#include "ui/widgets/UIUseSlot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

class SkillBarEndToEnd : public NewWorldShotGame {
protected:
    // The first of the ways that leads, the distance off, to a point on the world's part of the
    // screen with nothing to pick there; -1, -1 when none does.
    static std::array<int32_t, 2> OpenGround(std::initializer_list<Vector2> ways, float distance)
    {
        for (Vector2 way : ways) {
            Vector2 at = Client::WorldToScreen(Local()->GetPosition().Offset(way * distance), true);
            auto x = static_cast<int32_t>(at.x);
            auto y = static_cast<int32_t>(at.y);
            if (x > 20 && x < 620 && y > 20 && y < 380 && !Client::PickEntityAt(x, y, Local()))
                return {x, y};
        }
        return {-1, -1};
    }

    // The cursor moved to the first corner of the world's part of the screen where the client
    // hovers over nothing; false when it hovers over something at every one.
    bool CursorOnNothing()
    {
        for (auto [x, y] : {std::array<int32_t, 2>{60, 60}, {580, 60}, {60, 340}, {580, 340}}) {
            PushMotion(x, y);
            Frames(2);
            if (gClientApp->GetHoverEntity() == nullptr)
                return true;
        }
        return false;
    }

    // A press at one place, motion to another and the release there, as a hand drags.
    void Drag(const UIWidget& from, const UIWidget& to)
    {
        auto [x0, y0] = CentreOf(from);
        auto [x1, y1] = CentreOf(to);
        PushMotion(x0, y0);
        Frames(1);
        PushMouse(SDL_MOUSEBUTTONDOWN, x0, y0);
        Frames(1);
        PushMotion((x0 + x1) / 2, (y0 + y1) / 2);
        Frames(1);
        PushMotion(x1, y1);
        Frames(1);
        PushMouse(SDL_MOUSEBUTTONUP, x1, y1);
        Frames(2);
    }

    // The goblin set a step east of the player (or at the offset given), the cursor on it; null
    // when the client never answers the cursor with it.
    EntityClient* GoblinUnderTheCursor(Actor*& goblin, const Vector2& offset = Vector2{70.0f, 0.0f})
    {
        ClearTheStage();
        goblin = AddGoblin(offset);
        EntityClient* shown = goblin ? MirrorOf(*goblin) : nullptr;
        return shown && RestCursorOn(*shown) ? shown : nullptr;
    }

    // The Cleave dragged from the skills window onto the bar's third place, the window shut again.
    bool CleaveOnTheBar() { return EnemySkillOnTheBar("$$SkillWardenCleave$$"); }

    // The same for the first known skill for enemies (KnownEnemySkill); false when there is none.
    bool EnemySkillOnTheBar(const std::string& wanted = "")
    {
        Tap(SDL_SCANCODE_S);
        Frames(2);
        UISkillSlot* source = KnownEnemySkill(wanted);
        if (!source)
            return false;
        Drag(*source, *gUISystem->FindWidgetByPath("InGame::UseSlot2"));
        Tap(SDL_SCANCODE_S);
        Frames(2);
        return true;
    }

    // The first skill of the skills window's pages that the new character knows and that needs an
    // enemy; of that name when one is given.
    static UISkillSlot* KnownEnemySkill(const std::string& wanted = "")
    {
        for (const char* name : {"SkillPage1", "SkillPage2", "SkillPage3", "SkillPage4"}) {
            UIMenu* page = gUISystem->FindMenu(name);
            if (!page)
                continue;
            for (UIWidget* widget : page->GetWidgets()) {
                auto* slot = dynamic_cast<UISkillSlot*>(widget);
                SkillClient* skill = slot && slot->IsVisible() ? slot->FindSkill() : nullptr;
                if (skill && skill->definition && skill->definition->needsEnemy && skill->GetLevel() > 0 &&
                    (wanted.empty() || skill->definition->name == wanted))
                    return slot;
            }
        }
        return nullptr;
    }
};

// A class chosen on the new-character screen and the first skill for enemies it knows.
struct ClassSkill {
    const char* record;
    const char* skill;
    // The shot's least range keeps out a goblin standing beside the hero.
    bool tooNearBeside = false;
};

// The shipped game taken into a new world as the class of the parameter.
class ClassSkillBarEndToEnd : public SkillBarEndToEnd, public testing::WithParamInterface<ClassSkill> {
protected:
    void SetUp() override
    {
        if (!std::getenv("EMBERLODE_GAME_DIR"))
            GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
        ASSERT_NO_FATAL_FAILURE(StartShippedGame());
        ClickAtUi(320, 196);
        ASSERT_NO_FATAL_FAILURE(ChooseInBox("NewCharacter::Classes", GetParam().record));
        EnterTheWorld();
        ASSERT_TRUE(HostPlayer() && Local());
    }

    // Frames of the length given for the seconds given, the input pushed before each: the falls of
    // the goblin's health, one a frame in which it fell. Before each frame a blow's wound is
    // stanched, so that it does not bleed between blows and each fall of its health is a blow, the
    // goblin is healed, so that it outlasts blows at any pace, and, unless told not to, the hero's
    // power is filled, so that only the pace holds the hero's skills back.
    template <typename Input>
    std::vector<int32_t> WoundsOnAHealedGoblin(Actor* goblin, int32_t frameMs, int32_t seconds, Input input,
                                               bool fillPower = true)
    {
        const std::vector<std::unique_ptr<StatusEffect>> noEffects;
        // The host may take the fallen goblin away.
        SafePointer watched;
        watched.Set(goblin);
        std::vector<int32_t> wounds;
        for (int32_t elapsed = 0; elapsed < seconds * 1000; elapsed += frameMs) {
            auto* foe = watched.GetAs<Actor>();
            for (const auto& effect : foe ? foe->GetStatusEffects() : noEffects)
                effect->Expire();
            if (foe)
                foe->health = foe->maxHealth;
            if (fillPower)
                FillPower();
            int32_t was = foe ? foe->health : 0;
            input();
            now += static_cast<uint64_t>(frameMs);
            app.RunFrame();
            foe = watched.GetAs<Actor>();
            if (foe && foe->health < was)
                wounds.push_back(was - foe->health);
        }
        return wounds;
    }

    template <typename Input>
    int32_t BlowsOnAHealedGoblin(Actor* goblin, int32_t frameMs, int32_t seconds, Input input)
    {
        return static_cast<int32_t>(WoundsOnAHealedGoblin(goblin, frameMs, seconds, input).size());
    }

    static void FillPower()
    {
        HostPlayer()->stats.Set(CharacterStat::Power, HostPlayer()->GetStat(CharacterStat::MaxPower));
    }
};

// A hero who knows a shot, taken into a new world: the shot's tooltip against its arrows.
class ShotEndToEnd : public ClassSkillBarEndToEnd {
protected:
    // The skill of the parameter raised in the skills window, by its button, until it reaches the
    // level given; the window shut again. The points and money it costs are given first.
    void RaiseTheShotTo(int32_t level)
    {
        HostPlayer()->stats.Set(CharacterStat::SkillPointsLeft, 20);
        HostPlayer()->stats.Set(CharacterStat::Money, 100000);
        Frames(2);
        Tap(SDL_SCANCODE_S);
        Frames(2);
        const SkillBase* hosted = HostPlayer()->skillList->FindSkillByName(GetParam().skill);
        for (int32_t tries = 0; tries < 10 && hosted->GetLevel() < level; ++tries) {
            if (UISkillSlotIncrease* raise = RaiseButtonOf(KnownEnemySkill(Shown())))
                ClickOn(*raise);
            Frames(4);
        }
        Tap(SDL_SCANCODE_S);
        Frames(2);
    }

    // The low and high ends of the damage that the skill's tooltip, as the player reads it in the
    // skills window, gives at the skill's current level; 0 and 0 when it gives none.
    std::array<int32_t, 2> DamageTheTooltipGives()
    {
        Tap(SDL_SCANCODE_S);
        Frames(2);
        std::string text;
        std::string title;
        UISkillSlot* slot = KnownEnemySkill(Shown());
        bool told = slot && slot->GetHelpText(0, 0, text, title);
        Tap(SDL_SCANCODE_S);
        Frames(2);
        if (!told)
            return {0, 0};
        std::string shown = gLocSystem->Translate(text);
        StripColorCodes(shown);
        std::string now = shown.substr(0, shown.find("At the next skill level"));
        size_t damage = now.find(" Physical damage");
        std::array<int32_t, 2> ends{0, 0};
        if (damage != std::string::npos)
            std::sscanf(now.c_str() + now.rfind('\n', damage) + 1, "%d to %d", &ends[0], &ends[1]);
        return ends;
    }

    static std::string Shown() { return std::string("$$") + GetParam().skill + "$$"; }

    // A wound as the goblin's mirror tells it to the player: the amount, and whether it was told
    // as a critical hit.
    struct ToldWound {
        int32_t amount = 0;
        bool critical = false;
    };

    // The texts the mirror took after the time given, read as told wounds (a text telling no
    // amount, as a miss does, passed over); the time moved on to the newest text's.
    static void ReadToldWounds(const EntityClient& shown, TimeStamp& seen, std::vector<ToldWound>& told)
    {
        for (const auto& [when, text] : shown.damageTexts) {
            if (when <= seen)
                continue;
            seen = when;
            size_t digit = text.find_first_of("0123456789");
            if (digit != std::string::npos)
                told.push_back({std::stoi(text.substr(digit)), text.rfind("$$CritHitPrint", 0) == 0});
        }
    }

    static UISkillSlotIncrease* RaiseButtonOf(const UISkillSlot* slot)
    {
        if (!slot || !slot->menu)
            return nullptr;
        for (UIWidget* widget : slot->menu->GetWidgets()) {
            auto* raise = dynamic_cast<UISkillSlotIncrease*>(widget);
            if (raise && raise->parentWidget == slot)
                return raise;
        }
        return nullptr;
    }
};

} // namespace

// The skill dragged onto the bar's third place sits there; its key, pressed with the cursor on
// a goblin beside the player, turns on the goblin instead of asking for an enemy.
TEST_F(SkillBarEndToEnd, ADraggedSkillLandsOnTheBarAndItsKeyTakesTheMonsterUnderTheCursor)
{
    Tap(SDL_SCANCODE_S);
    Frames(2);
    ASSERT_TRUE(Shown("Skills"));
    UISkillSlot* source = KnownEnemySkill();
    ASSERT_NE(source, nullptr) << "a new character knows a skill for enemies";
    auto* place = dynamic_cast<UIUseSlot*>(gUISystem->FindWidgetByPath("InGame::UseSlot2"));
    ASSERT_NE(place, nullptr);
    Drag(*source, *place);
    auto* placed = dynamic_cast<UISkillSlot*>(place->GetContent());
    ASSERT_NE(placed, nullptr) << "the dragged skill reached the bar";
    EXPECT_EQ(placed->skillTree, source->skillTree);
    EXPECT_EQ(placed->skillIndex, source->skillIndex);
    EXPECT_EQ(gUISystem->dragWidget, nullptr) << "nothing stays on the cursor";
    Tap(SDL_SCANCODE_S);
    Frames(2);
    ASSERT_FALSE(Shown("Skills"));

    ClearTheStage();
    Actor* goblin = AddGoblin(Vector2{70.0f, 0.0f});
    ASSERT_NE(goblin, nullptr);
    EntityClient* shown = MirrorOf(*goblin);
    ASSERT_NE(shown, nullptr);
    Frames(2);
    int32_t x = 0;
    int32_t y = 0;
    ASSERT_TRUE(FindPickPoint(*shown, x, y));
    PushMotion(x, y);
    Frames(2);
    ASSERT_EQ(gClientApp->GetHoverEntity(), shown);
    // The key's skill goes to the goblin under the cursor: it lands when the goblin stands within
    // its reach, else the player goes at the goblin to use it there. A blow may miss: the key is
    // pressed again.
    int32_t full = goblin->health;
    auto wentToTheGoblin = [&] {
        return goblin->health < full ||
               (Local()->GetInteractionTarget() == shown && Local()->GetInteractionMode() == PlayerClient::kModeAttack);
    };
    for (int press = 0; press < 3 && !wentToTheGoblin(); ++press) {
        Tap(SDL_SCANCODE_3);
        FramesUntil(wentToTheGoblin, 60);
    }
    const TextEvents::Record* told = gTextEvents->FindTextEvent(ClientMessages::kRefusalEventId);
    std::string refusal = told ? told->text : std::string();
    EXPECT_EQ(refusal.find("NeedAnEnemy"), std::string::npos) << refusal;
    EXPECT_TRUE(wentToTheGoblin()) << "the key's skill went to the goblin under the cursor";
    // Well within the skill's reach (the client asks no facing), the key's use goes out at once
    // and the world host's answer starts its cooldown on the bar.
    SkillClient* used = placed->FindSkill();
    ASSERT_NE(used, nullptr);
    FramesUntil([&] { return used->GetRemainingReuseTime() > 0.0f; }, 60);
    EXPECT_GT(used->GetRemainingReuseTime(), 0.0f) << "the skill was used, its cooldown running";
}

// The Warden's Mend dragged onto the bar and used by its key: no notice rises while its reuse
// runs; once it is ready again its icon rises beside the player, once.
TEST_F(SkillBarEndToEnd, TheMendUsedFromTheBarRaisesItsReadyAgainNoticeOnlyWhenItsReuseRunsOut)
{
    Player* host = HostPlayer();
    SkillBase* known = host->skillList->FindSkillByName("SkillWardenMend");
    if (!known)
        GTEST_SKIP() << "the new character is no Warden";
    ASSERT_GT(known->GetLevel(), 0);
    Tap(SDL_SCANCODE_S);
    Frames(2);
    UISkillSlot* source = nullptr;
    for (const char* name : {"SkillPage1", "SkillPage2", "SkillPage3", "SkillPage4"})
        if (UIMenu* page = gUISystem->FindMenu(name))
            for (UIWidget* widget : page->GetWidgets()) {
                auto* slot = dynamic_cast<UISkillSlot*>(widget);
                SkillClient* skill = slot && slot->IsVisible() ? slot->FindSkill() : nullptr;
                if (!source && skill && skill->definition && skill->definition->name == "$$SkillWardenMend$$")
                    source = slot;
            }
    ASSERT_NE(source, nullptr) << "the Mend in the skills window";
    auto* place = dynamic_cast<UIUseSlot*>(gUISystem->FindWidgetByPath("InGame::UseSlot2"));
    ASSERT_NE(place, nullptr);
    Drag(*source, *place);
    auto* placed = dynamic_cast<UISkillSlot*>(place->GetContent());
    ASSERT_NE(placed, nullptr) << "the Mend reached the bar";
    Tap(SDL_SCANCODE_S);
    Frames(2);
    ClearTheStage();
    ASSERT_TRUE(CursorOnNothing());
    host->health = std::max(host->maxHealth / 2, 1);
    host->AddPower(50);
    Frames(4);
    PlayerClient* player = Local();
    player->ClearUseHints();
    auto raised = [player, placed] {
        int32_t count = 0;
        for (const PlayerClient::UseHint& hint : player->GetUseHints())
            count += hint.object == placed;
        return count;
    };

    SkillClient* mend = placed->FindSkill();
    ASSERT_NE(mend, nullptr);
    Tap(SDL_SCANCODE_3);
    FramesUntil([&] { return mend->GetRemainingReuseTime() > 0.0f; }, 80);
    ASSERT_GT(mend->GetRemainingReuseTime(), 0.0f) << "the Mend was used, its reuse running";
    int32_t seen = 0;
    for (int i = 0; i < 400 && seen == 0; ++i) {
        Frame();
        seen = raised();
        EXPECT_TRUE(seen == 0 || mend->GetRemainingReuseTime() <= 0.0f) << "raised while it waits";
    }
    EXPECT_EQ(seen, 1) << "the Mend's notice rose once it was ready again";
    EXPECT_LE(mend->GetRemainingReuseTime(), 0.0f);
}

// The Warden's Cleave on the bar, its key pressed on a goblin a step away whichever way the
// the player last faced on the host: the blow lands.
TEST_F(SkillBarEndToEnd, TheCleavesKeyOnAGoblinBesideThePlayerHurtsIt)
{
    Player* player = HostPlayer();
    SkillBase* cleave = player->skillList->FindSkillByName("SkillWardenCleave");
    if (!cleave)
        GTEST_SKIP() << "the new character is no Warden";
    ASSERT_GT(cleave->GetLevel(), 0);
    ASSERT_TRUE(CleaveOnTheBar());
    ASSERT_FALSE(Shown("Skills"));
    Actor* goblin = nullptr;
    EntityClient* shown = GoblinUnderTheCursor(goblin);
    ASSERT_NE(shown, nullptr);
    int32_t full = goblin->health;
    Tap(SDL_SCANCODE_3);
    FramesUntil([&] { return goblin->health < full; }, 120);
    EXPECT_LT(goblin->health, full);
}

// The player walks east and stands; a goblin then stands against it behind, beside or ahead:
// the Cleave's key with the cursor on the goblin turns the player to it and the blow lands. The
// player, already within a cell of the goblin, takes no step toward it; the use used to wait
// for ever for a goblin outside the way the player last walked.
TEST_F(SkillBarEndToEnd, TheCleavesKeyTurnsAStandingPlayerToAGoblinOnAnySideAndHurtsIt)
{
    Player* player = HostPlayer();
    const SkillBase* cleave = player->skillList->FindSkillByName("SkillWardenCleave");
    if (!cleave)
        GTEST_SKIP() << "the new character is no Warden";
    ASSERT_TRUE(CleaveOnTheBar());
    struct Side {
        const char* name;
        Vector2 offset;
    };
    for (const Side& side : {Side{"behind", {-30.0f, 0.0f}}, Side{"to the left", {0.0f, 30.0f}},
                             Side{"to the right", {0.0f, -30.0f}}, Side{"ahead", {30.0f, 0.0f}}}) {
        SCOPED_TRACE(side.name);
        ClearTheStage();
        Vector2 east = Client::WorldToScreen(Local()->GetPosition().Offset(Vector2{120.0f, 0.0f}), true);
        ClickAt(static_cast<int32_t>(east.x), static_cast<int32_t>(east.y));
        FramesUntil([] { return !Local()->IsMoving(); }, 60);
        Actor* goblin = nullptr;
        EntityClient* shown = GoblinUnderTheCursor(goblin, side.offset);
        ASSERT_NE(shown, nullptr);
        int32_t full = goblin->health;
        // A blow may miss, as any blow may; the key is pressed again once the skill is ready.
        for (int press = 0; press < 3 && goblin->health == full; ++press) {
            FramesUntil([&] { return cleave->IsReady(); }, 200);
            Tap(SDL_SCANCODE_3);
            FramesUntil([&] { return goblin->health < full; }, 60);
        }
        const TextEvents::Record* told = gTextEvents->FindTextEvent(ClientMessages::kRefusalEventId);
        EXPECT_LT(goblin->health, full) << "the Cleave's key on a goblin " << side.name << ": "
                                        << (told ? told->text : std::string("no refusal"));
        // The Cleave's reuse time runs out before the next side.
        Frames(110);
    }
}

// A skill's key on a goblin out of reach sends the player at it with the use held; a click on the
// ground away from it then walks the player off facing the way it walks, in every frame of the
// walk, and standing again with the use still held it faces the goblin. Once the goblin has
// fallen, the key with nothing under the cursor leaves the player facing as it stood: a corpse left
// chosen is no target the use takes.
TEST_F(SkillBarEndToEnd, AHeldUseTurnsThePlayerOnlyWhileItStandsAndOnlyToAnEnemy)
{
    ASSERT_TRUE(EnemySkillOnTheBar());

    ClearTheStage();
    TakeTheTownGateAway();
    Frames(2);
    // A way over open ground: the screen points of the walks along it (and one beside the player
    // for the cursor) pick nothing, so that each click is a click on the ground.
    auto screenAt = [](const Vector2& offset) {
        Vector2 at = Client::WorldToScreen(Local()->GetPosition().Offset(offset), true);
        return std::array<int32_t, 2>{static_cast<int32_t>(at.x), static_cast<int32_t>(at.y)};
    };
    auto open = [&](const Vector2& offset) {
        auto [x, y] = screenAt(offset);
        return x > 20 && x < 620 && y > 20 && y < 380 && !Client::PickEntityAt(x, y, Local());
    };
    Vector2 way;
    Vector2 side;
    for (Vector2 candidate : {Vector2{1.0f, 0.0f}, Vector2{0.0f, 1.0f}, Vector2{-1.0f, 0.0f}, Vector2{0.0f, -1.0f}}) {
        bool clear = true;
        for (float along : {120.0f, 160.0f, 200.0f, 220.0f})
            clear = clear && open(candidate * along);
        for (Vector2 beside : {Vector2{-candidate.y, candidate.x}, Vector2{candidate.y, -candidate.x}})
            if (clear && way.x == 0.0f && way.y == 0.0f && open(candidate * 220.0f + beside * 100.0f)) {
                way = candidate;
                side = beside;
            }
    }
    ASSERT_TRUE(way.x != 0.0f || way.y != 0.0f) << "no open ground beside the player";

    Actor* goblin = nullptr;
    EntityClient* shown = GoblinUnderTheCursor(goblin, way * -220.0f);
    ASSERT_NE(shown, nullptr);
    Tap(SDL_SCANCODE_3);
    Frames(2);
    ASSERT_EQ(Local()->GetInteractionTarget(), shown);
    ASSERT_EQ(Local()->GetInteractionMode(), PlayerClient::kModeAttack) << "the use waits for the goblin's reach";
    ASSERT_GE(Local()->pendingTree, 0);
    // The goblin stands still where it is, out of the use's reach.
    goblin->SetPosition(HostPlayer()->position.Offset(way * -220.0f));

    // The facing lies within a right angle of the direction given (a walk's last turn onto its
    // target may stand square to the way walked; the goblin lies straight back along it).
    auto facesAlong = [](const Vector2& direction) {
        float off = (DirectionToAngle(Local()->facing) - Vector2Angle(direction)) * 3.14159265f / 180.0f;
        return std::cos(off) > -0.01f;
    };
    auto walkOff = [&](float along) {
        auto [x, y] = screenAt(way * along);
        ClickAt(x, y);
        int walked = 0;
        for (int frame = 0; frame < 120 && Local()->IsMoving(); ++frame) {
            WorldPos before = Local()->GetPosition();
            Frame();
            Vector2 step = before.DeltaTo(Local()->GetPosition());
            if (step.x * step.x + step.y * step.y < 0.25f)
                continue;
            ++walked;
            EXPECT_TRUE(facesAlong(way)) << "frame " << frame << ": facing " << Local()->facing << " walking ("
                                         << step.x << ", " << step.y << ")";
        }
        EXPECT_GT(walked, 3) << "the player walked";
        EXPECT_EQ(Local()->GetInteractionMode(), 0) << "a click on the ground";
    };

    walkOff(160.0f);
    Frames(3);
    ASSERT_GE(Local()->pendingTree, 0) << "the use is still held";
    Vector2 toGoblin = Local()->GetPosition().DeltaTo(shown->position);
    EXPECT_EQ(Local()->facing, AngleToDirection(Vector2Angle(toGoblin))) << "standing, it faces the goblin";

    goblin->TakeDamage(goblin->health + 1000, nullptr, false, true);
    FramesUntil([&] { return shown->IsDead(); });
    ASSERT_TRUE(shown->IsDead());
    ASSERT_EQ(Local()->GetInteractionTarget(), shown) << "the fallen goblin stays chosen";
    walkOff(60.0f);
    Frames(3);
    EXPECT_TRUE(facesAlong(way)) << "standing by a corpse, the player turned to it";
    int32_t stood = Local()->facing;
    auto [x, y] = screenAt(side * 100.0f);
    PushMotion(x, y);
    Frames(2);
    ASSERT_EQ(gClientApp->GetHoverEntity(), nullptr);
    Tap(SDL_SCANCODE_3);
    Frames(4);
    EXPECT_EQ(Local()->facing, stood) << "the key turned the player to the corpse";
}

// A living townsperson left chosen is no enemy either: the weaponsmith chosen by a click (its
// window shut again), then the player walked off from it by a click on the ground; the key with
// nothing under the cursor leaves the player facing away from it, as it stood.
TEST_F(SkillBarEndToEnd, AHeldUseLeavesThePlayerFacingAwayFromALivingTownspersonChosen)
{
    ASSERT_TRUE(EnemySkillOnTheBar());
    auto* smith = dynamic_cast<Actor*>(gGame->GetTownNpc(NpcType::VendorWeapon));
    ASSERT_NE(smith, nullptr);
    EntityClient* townsperson = BesideThePlayer(*smith);
    ASSERT_NE(townsperson, nullptr);
    ClickOn(*townsperson);
    FramesUntil([] { return Shown("VendorMenu") || Shown("VendorMenuWithQuests"); }, 80);
    ASSERT_TRUE(Shown("VendorMenu") || Shown("VendorMenuWithQuests"));
    // The inventory opened beside the trader's window shuts first.
    for (int i = 0; i < 3 && (Shown("VendorMenu") || Shown("VendorMenuWithQuests")); ++i)
        Tap(SDL_SCANCODE_ESCAPE);
    ASSERT_FALSE(Shown("VendorMenu") || Shown("VendorMenuWithQuests"));
    ASSERT_FALSE(Shown("Inventory"));
    {
        Vector2 away = smith->position.DeltaTo(HostPlayer()->position);
        away = away * (1.0f / std::max(0.01f, std::sqrt(away.x * away.x + away.y * away.y)));
        // Open ground away from the smith, straight back or at most square to it.
        auto turned = [&](float turn) {
            return Vector2{away.x * std::cos(turn) - away.y * std::sin(turn), away.x * std::sin(turn) + away.y * std::cos(turn)};
        };
        std::array<int32_t, 2> ground =
            OpenGround({turned(0.0f), turned(0.7854f), turned(-0.7854f), turned(1.5708f), turned(-1.5708f)}, 90.0f);
        ASSERT_GE(ground[0], 0) << "no open ground away from the smith";
        ClickAt(ground[0], ground[1]);
        FramesUntil([] { return !Local()->IsMoving(); }, 120);
        Frames(2);
        ASSERT_EQ(Local()->GetInteractionMode(), 0) << "a click on the ground";
        ASSERT_EQ(Local()->GetInteractionTarget(), townsperson);
        ASSERT_TRUE(townsperson->IsAlive());
        Vector2 toSmith = Local()->GetPosition().DeltaTo(townsperson->position);
        int32_t stood = Local()->facing;
        ASSERT_NE(stood, AngleToDirection(Vector2Angle(toSmith))) << "walked off, it faces away";
        ASSERT_TRUE(CursorOnNothing()) << "no point of the screen's corners lies on nothing";
        ASSERT_EQ(Local()->facing, stood);
        Tap(SDL_SCANCODE_3);
        Frames(4);
        EXPECT_EQ(Local()->facing, stood) << "the key turned the player to the townsperson";
    }
}

// An item picked up from the bag goes back to its cell when the bag's window closes, and a skill
// picked up from the skills window when the area editor opens: neither stays on the cursor to be
// dropped into the world by the next click.
TEST_F(SkillBarEndToEnd, AThingOnTheCursorGoesBackWhenItsWindowClosesOrAnEditorOpens)
{
    Tap(SDL_SCANCODE_I);
    Frames(2);
    ASSERT_TRUE(Shown("Inventory"));
    UIWidget* cell = gUISystem->FindWidgetByPath("Inventory::Bag1Cell0");
    ASSERT_NE(cell, nullptr);
    const ItemBase* held = HostPlayer()->inventory->GetItem(InventoryGroupIndex::Bag1, 0);
    ASSERT_NE(held, nullptr);
    ClickOn(*cell);
    ASSERT_EQ(gUISystem->dragWidget, cell) << "picked up";
    Tap(SDL_SCANCODE_I);
    Frames(2);
    ASSERT_FALSE(Shown("Inventory"));
    EXPECT_EQ(gUISystem->dragWidget, nullptr) << "the item stays on the cursor with its window closed";
    ClickAt(320, 200);
    Frames(4);
    EXPECT_EQ(HostPlayer()->inventory->GetItem(InventoryGroupIndex::Bag1, 0), held) << "the item left its cell";

    Tap(SDL_SCANCODE_S);
    Frames(2);
    UISkillSlot* skill = KnownEnemySkill();
    ASSERT_NE(skill, nullptr);
    ClickOn(*skill);
    ASSERT_EQ(gUISystem->dragWidget, skill);
    TypeOnConsole("editor 1");
    Frames(2);
    ASSERT_TRUE(Shown("Editor"));
    EXPECT_EQ(gUISystem->dragWidget, nullptr) << "the skill stays on the cursor over the editor";
    TypeOnConsole("editor 0");
    Frames(2);
}

// The class's first skill for enemies on the bar, a goblin chosen by a click and the player walked
// off from it: the goblin then stands against the standing player, square to the way the world
// host last turned it, and the skill's key is pressed with the cursor on open ground. The skill
// goes to the goblin chosen, the player turned to it, with no refusal.
TEST_P(ClassSkillBarEndToEnd, TheFirstSkillsKeyTakesTheChosenFoeBesideThePlayer)
{
    const ClassSkill& chosen = GetParam();
    ASSERT_EQ(HostPlayer()->GetClass()->GetEntry()->GetName(), chosen.record);
    ASSERT_TRUE(EnemySkillOnTheBar(std::string("$$") + chosen.skill + "$$")) << chosen.skill;
    Actor* goblin = nullptr;
    EntityClient* shown = GoblinUnderTheCursor(goblin);
    ASSERT_NE(shown, nullptr);
    ClickOn(*shown);
    ASSERT_EQ(Local()->GetInteractionTarget(), shown);
    // A few steps off over open ground, the goblin chosen still.
    std::array<int32_t, 2> ground =
        OpenGround({Vector2{0.0f, 1.0f}, Vector2{-1.0f, 0.0f}, Vector2{0.0f, -1.0f}, Vector2{1.0f, 0.0f}}, 120.0f);
    ASSERT_GE(ground[0], 0) << "no open ground beside the player";
    ClickAt(ground[0], ground[1]);
    FramesUntil([] { return !Local()->IsMoving(); }, 120);
    Frames(4);
    ASSERT_EQ(Local()->GetInteractionTarget(), shown);
    // Square to the host's facing, a step off: beside the player.
    Vector2 facing = AxisVector2FromIndex(HostPlayer()->facing);
    Vector2 beside{-facing.y, facing.x};
    beside = beside * (48.0f / std::sqrt(beside.x * beside.x + beside.y * beside.y));
    goblin->SetPosition(HostPlayer()->position.Offset(beside));
    Frames(4);
    ASSERT_TRUE(CursorOnNothing()) << "no point of the screen's corners lies on nothing";
    // The world host starts a skill's reuse timer at its first use, however short the time.
    const SkillBase* hosted = HostPlayer()->skillList->FindSkillByName(chosen.skill);
    ASSERT_NE(hosted, nullptr);
    ASSERT_FALSE(hosted->reuseTimer.running);
    // A refusal the player is told after the key, if any (one told before lasts a while).
    const TextEvents::Record* before = gTextEvents->FindTextEvent(ClientMessages::kRefusalEventId);
    float toldBefore = before ? before->expiry.GetTotalSeconds() : -1.0f;
    std::string refusal = "no refusal";
    Tap(SDL_SCANCODE_3);
    FramesUntil(
        [&] {
            const TextEvents::Record* told = gTextEvents->FindTextEvent(ClientMessages::kRefusalEventId);
            if (told && told->expiry.GetTotalSeconds() != toldBefore)
                refusal = told->text;
            return hosted->reuseTimer.running != 0;
        },
        90);
    EXPECT_TRUE(hosted->reuseTimer.running)
        << chosen.skill << " was not used on the goblin beside the player: " << refusal;
}

// The first key of the bar pressed in every frame with the cursor on a goblin beside the player,
// the frames a twentieth and a fiftieth of a second long: the blows land no faster than the
// hero's weapon swings, whatever the frame rate. Each press used to strike at once, so that a
// hero's blows, and its damage, grew with the frame rate.
TEST_P(ClassSkillBarEndToEnd, TheFirstKeyPressedInEveryFrameStrikesNoFasterThanTheWeaponSwings)
{
    constexpr int32_t kSeconds = 4;
    int32_t swingMs = HostPlayer()->GetStat(CharacterStat::AttackSpeed);
    ASSERT_GE(swingMs, 500) << "a new hero's weapon swings at most twice a second";
    for (int32_t frameMs : {50, 20}) {
        SCOPED_TRACE(testing::Message() << frameMs << " ms frames");
        Actor* goblin = nullptr;
        ASSERT_NE(GoblinUnderTheCursor(goblin, Vector2{50.0f, 0.0f}), nullptr);
        int32_t blows = BlowsOnAHealedGoblin(goblin, frameMs, kSeconds, [] {
            Push(SDL_SCANCODE_1, true);
            Push(SDL_SCANCODE_1, false);
        });
        EXPECT_GE(blows, 2) << "the key strikes the goblin again after a swing";
        EXPECT_LE(blows, kSeconds * 1000 / swingMs + 1)
            << blows << " blows in " << kSeconds << " s, the weapon swinging every " << swingMs << " ms";
    }
}

// The right button held on a goblin beside the player, the frames a twentieth and a fiftieth of a
// second long: the class's second skill, used again as soon as the host answers, lands no faster
// than the hero's weapon swings. The Outrider's shot, an arrow loosed with a swing of the weapon in
// its hand, used to fly at every answer, so that its arrows, and its damage, grew with the frame rate.
TEST_P(ClassSkillBarEndToEnd, TheRightButtonHeldOnAFoeUsesItsSkillNoFasterThanTheWeaponSwings)
{
    constexpr int32_t kSeconds = 4;
    const SkillBase* hosted = HostPlayer()->skillList->FindSkillByName(GetParam().skill);
    ASSERT_NE(hosted, nullptr);
    // A skill with a reuse time of its own may come round but once in the span, and that blow may
    // miss; the shot, which has none, comes round after each swing.
    bool roundEachSwing = hosted->definition->GetReuseTimeAtLevel(hosted->GetLevel()) <= 0.0f;
    int32_t swingMs = HostPlayer()->GetStat(CharacterStat::AttackSpeed);
    ASSERT_GE(swingMs, 500) << "a new hero's weapon swings at most twice a second";
    for (int32_t frameMs : {50, 20}) {
        SCOPED_TRACE(testing::Message() << frameMs << " ms frames");
        FramesUntil([&] { return hosted->IsReady(); }, 400);
        Actor* goblin = nullptr;
        EntityClient* shown = GoblinUnderTheCursor(goblin, Vector2{50.0f, 0.0f});
        ASSERT_NE(shown, nullptr);
        int32_t x = 0;
        int32_t y = 0;
        ASSERT_TRUE(FindPickPoint(*shown, x, y));
        // The client weighs the cost against its mirror of the power, a frame behind the host's.
        FillPower();
        Frames(2);
        PushButton(true, x, y, SDL_BUTTON_RIGHT);
        int32_t blows = BlowsOnAHealedGoblin(goblin, frameMs, kSeconds, [] {});
        PushButton(false, x, y, SDL_BUTTON_RIGHT);
        Frames(2);
        if (roundEachSwing) {
            EXPECT_GE(blows, 2) << "the held button uses " << GetParam().skill << " again after a swing";
        }
        EXPECT_LE(blows, kSeconds * 1000 / swingMs + 1) << blows << " uses of " << GetParam().skill << " in "
                                                        << kSeconds << " s, the weapon swinging every "
                                                        << swingMs << " ms";
    }
}

// The shipped game taken into a new world as an emberwright.
class EmberwrightSkillsEndToEnd : public SkillBarEndToEnd {
protected:
    void SetUp() override
    {
        if (!std::getenv("EMBERLODE_GAME_DIR"))
            GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
        ASSERT_NO_FATAL_FAILURE(StartShippedGame());
        gUserVarSystem->SetStringByName("r_screenshotType", "2");
        ClickAtUi(320, 196);
        ASSERT_NO_FATAL_FAILURE(ChooseInBox("NewCharacter::Classes", "ClassEmberwright"));
        EnterTheWorld();
        ASSERT_TRUE(HostPlayer() && Local());
    }

    // The skills window's slot of the skill of that name; null when no page shows it.
    static UISkillSlot* ShownSlotOf(const std::string& name)
    {
        for (const char* pageName : {"SkillPage1", "SkillPage2", "SkillPage3", "SkillPage4"})
            if (UIMenu* page = gUISystem->FindMenu(pageName))
                for (UIWidget* widget : page->GetWidgets())
                    if (auto* slot = dynamic_cast<UISkillSlot*>(widget); slot && slot->IsVisible())
                        if (SkillClient* skill = slot->FindSkill(); skill && skill->definition->name == name)
                            return slot;
        return nullptr;
    }
};

// The hearth ward of the emberwright's own tree is the rites' ward: the skills window draws a
// line from the rites' ward's slot to the hearth ward's, across the trees between. None was drawn.
TEST_F(EmberwrightSkillsEndToEnd, TheSkillsWindowDrawsTheHearthWardsLinkToTheRitesWard)
{
    Tap(SDL_SCANCODE_S);
    Frames(2);
    UISkillSlot* hearth = ShownSlotOf("$$SkillEmberwrightHearthWard$$");
    UISkillSlot* ward = ShownSlotOf("$$SkillWardenWard$$");
    ASSERT_TRUE(hearth && ward) << "both wards on the skills window";
    TargaImage shot = Screenshot();
    auto [x0, y0] = CentreOf(*ward);
    auto [x1, y1] = CentreOf(*hearth);
    float scaleX = static_cast<float>(shot.GetWidth()) / 640.0f;
    float scaleY = static_cast<float>(shot.GetHeight()) / 480.0f;
    // Along the middle of the line, clear of both slots' pictures: a white pixel at each point.
    for (float t = 0.3f; t < 0.71f; t += 0.1f) {
        int x = static_cast<int>((static_cast<float>(x0) + t * static_cast<float>(x1 - x0)) * scaleX);
        int y = static_cast<int>((static_cast<float>(y0) + t * static_cast<float>(y1 - y0)) * scaleY);
        EXPECT_GT(CountPixels(shot, x - 1, y - 1, x + 2, y + 2,
                              [](const auto& p) { return std::min({p[0], p[1], p[2]}) > 200; }),
                  0)
            << "no line at " << x << ", " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, ClassSkillBarEndToEnd,
                         testing::Values(ClassSkill{"ClassWarden", "SkillWardenCleave"},
                                         ClassSkill{"ClassEmberwright", "SkillEmberwrightCinderBolt"},
                                         ClassSkill{"ClassOutrider", "SkillOutriderQuickShot"}),
                         [](const testing::TestParamInfo<ClassSkill>& info) { return std::string(info.param.record); });

// A hero of a class whose power ebbs away out of a fight.
class RestedHeroEndToEnd : public ClassSkillBarEndToEnd {
protected:
    // The button held on a goblin beside the hero, its power bar empty as a long rest leaves it and
    // never topped up, the goblin healed after each blow: the wounds of the seconds given.
    std::vector<int32_t> HeldFromAnEmptyBar(uint8_t button, int32_t seconds)
    {
        Player* hero = HostPlayer();
        hero->Heal(hero->maxHealth, hero, false);
        hero->stats.Set(CharacterStat::Power, 0);
        Actor* goblin = nullptr;
        EntityClient* shown = GoblinUnderTheCursor(goblin, Vector2{50.0f, 0.0f});
        int32_t x = 0;
        int32_t y = 0;
        if (!shown || !FindPickPoint(*shown, x, y))
            return {};
        PushButton(true, x, y, button);
        std::vector<int32_t> wounds = WoundsOnAHealedGoblin(goblin, 50, seconds, [] {}, false);
        PushButton(false, x, y, button);
        Frames(2);
        return wounds;
    }
};

// The right button held on a goblin by a hero back from a long rest, its power bar empty, then the
// left on another: the right button wounds the goblin at least once in four seconds and deals at
// least two thirds of what the left deals. The Warden's Cleave cost more resolve than a rested
// warden has and came round once in five seconds, so that the held right button did nothing at all.
TEST_P(RestedHeroEndToEnd, TheRightButtonHeldOnAFoeFromAnEmptyPowerBarFightsAsTheLeftDoes)
{
    constexpr int32_t kSeconds = 20;
    std::vector<int32_t> right = HeldFromAnEmptyBar(SDL_BUTTON_RIGHT, kSeconds);
    std::vector<int32_t> left = HeldFromAnEmptyBar(SDL_BUTTON_LEFT, kSeconds);
    auto sum = [](const std::vector<int32_t>& wounds) { return std::accumulate(wounds.begin(), wounds.end(), 0); };
    ASSERT_FALSE(left.empty()) << "the left button wounded the goblin";
    EXPECT_GE(right.size(), static_cast<size_t>(kSeconds / 4))
        << "the right button held " << kSeconds << " s wounded the goblin " << right.size() << " times";
    EXPECT_GE(sum(right) * 3, sum(left) * 2) << "the right button dealt " << sum(right) << " in " << kSeconds
                                             << " s, the left " << sum(left);
}

INSTANTIATE_TEST_SUITE_P(Shipped, RestedHeroEndToEnd,
                         testing::Values(ClassSkill{"ClassWarden", "SkillWardenCleave"}),
                         [](const testing::TestParamInfo<ClassSkill>& info) { return std::string(info.param.record); });

// A hero's shot on the bar, at its first level and at its third, its key pressed in every frame
// with the cursor on a goblin a few steps off: each arrow that lands wounds the goblin by an
// amount within the damage the shot's tooltip gives at that level, or twice that on a critical
// hit. Each arrow used to be a blow of the weapon in hand, so that neither the damage the tooltip
// gave nor the rise of each level came.
TEST_P(ShotEndToEnd, EachArrowWoundsAFoeByTheDamageTheTooltipGivesAtTheShotsLevel)
{
    ASSERT_TRUE(EnemySkillOnTheBar(Shown())) << GetParam().skill;
    const SkillBase* hosted = HostPlayer()->skillList->FindSkillByName(GetParam().skill);
    ASSERT_NE(hosted, nullptr);
    for (int32_t level : {1, 3}) {
        SCOPED_TRACE(testing::Message() << GetParam().skill << " at level " << level);
        RaiseTheShotTo(level);
        ASSERT_EQ(hosted->GetLevel(), level);
        auto [low, high] = DamageTheTooltipGives();
        ASSERT_GT(low, 0) << "the tooltip gives no damage";
        Actor* goblin = nullptr;
        const EntityClient* shown = GoblinUnderTheCursor(goblin, Vector2{120.0f, 0.0f});
        ASSERT_NE(shown, nullptr);
        // Held where it stands, out of the aimed shot's least range, as a goblin shot at charges.
        const WorldPos spot = goblin->position;
        TimeStamp seen = gGameClient->clock;
        std::vector<ToldWound> told;
        std::vector<int32_t> wounds = WoundsOnAHealedGoblin(goblin, 50, 6, [goblin, spot, shown, &seen, &told] {
            ReadToldWounds(*shown, seen, told);
            goblin->SetPosition(spot);
            Push(SDL_SCANCODE_3, true);
            Push(SDL_SCANCODE_3, false);
        });
        // The last arrow's text comes to the client after its wound.
        Frames(4);
        ReadToldWounds(*shown, seen, told);
        EXPECT_GE(wounds.size(), 2u) << "arrows landed";
        for (int32_t wound : wounds) {
            // A critical hit doubles what the arrow deals.
            bool plain = wound >= low && wound <= high;
            bool critical = wound >= 2 * low && wound <= 2 * high;
            EXPECT_TRUE(plain || critical) << wound << " where the tooltip gives " << low << " to " << high;
        }
        // At the first level the doubled band joins the plain one: which arrows were critical is
        // read from what the player is told. Each arrow is told, a plain one within the tooltip's
        // damage, a critical one within twice that, and plain ones are among them.
        std::string heard;
        int32_t plainOnes = 0;
        for (const ToldWound& wound : told) {
            heard += " " + std::to_string(wound.amount) + (wound.critical ? " (critical)" : "");
            plainOnes += wound.critical ? 0 : 1;
        }
        SCOPED_TRACE(testing::Message() << "the tooltip gives " << low << " to " << high << "; told" << heard);
        ASSERT_GE(told.size(), wounds.size()) << "an arrow's wound went untold";
        for (size_t arrow = 0; arrow < wounds.size(); ++arrow)
            EXPECT_EQ(told[arrow].amount, wounds[arrow]) << "the arrow told as its wound";
        for (const ToldWound& wound : told) {
            int32_t scale = wound.critical ? 2 : 1;
            EXPECT_TRUE(wound.amount >= scale * low && wound.amount <= scale * high)
                << wound.amount << (wound.critical ? " told critical" : " told plain");
        }
        EXPECT_GT(plainOnes, 0) << "no arrow landed plain";
    }
}

// A hero who sets out with a shot sets out with the bow it is loosed from: the pack opened by its
// key shows a bow in the ranged place, and its tooltip names it. The heroes shot arrows with no bow
// at all.
TEST_P(ShotEndToEnd, AHeroWithAShotSetsOutWithABowInThePacksRangedPlace)
{
    ASSERT_TRUE(EnemySkillOnTheBar(Shown())) << GetParam().skill;
    Tap(SDL_SCANCODE_I);
    Frames(3);
    UIMenu* pack = gUISystem->FindMenu("Inventory");
    ASSERT_TRUE(pack && pack->IsShown());
    auto* ranged = dynamic_cast<UIItemSlot*>(gUISystem->FindWidgetByPath("Inventory::Ranged"));
    ASSERT_NE(ranged, nullptr);
    Vector2 corner = ranged->GetScreenPosition();
    auto centreX = static_cast<int32_t>(corner.x + ranged->size[0] / 2.0f);
    auto centreY = static_cast<int32_t>(corner.y + ranged->size[1] / 2.0f);
    TargaImage shown = Screenshot();
    // The cell's inside, clear of its frame: dark when empty.
    int lit = CountPixels(shown, static_cast<int>(corner.x) + 4, static_cast<int>(corner.y) + 4,
                          static_cast<int>(corner.x + ranged->size[0]) - 4, static_cast<int>(corner.y + ranged->size[1]) - 4,
                          [](const auto& p) { return std::max({p[0], p[1], p[2]}) > 70; });
    EXPECT_GT(lit, 20) << "no picture in the ranged place";
    PushMotion(centreX, centreY);
    Frames(2);
    std::string named = gLocSystem->Translate(ReadTooltip().text);
    EXPECT_NE(named.find("Bow"), std::string::npos) << named;
    KeepFailedFrame("shot-bow");
}

// A hero's shot on the bar, its key pressed once with the cursor on a goblin beside the hero: a
// shot the goblin stands too near for is refused with the reason told, the goblin unhurt and the
// shot's cost unspent; any other wounds the goblin. The key of the aimed shot, whose least range
// the goblin stood within, was held back by the client for a walk up that could never bring the
// goblin into range: no arrow, nothing spent, nothing told.
TEST_P(ShotEndToEnd, ItsKeyOnAGoblinBesideTheHeroShootsOrTellsWhyNot)
{
    ASSERT_TRUE(EnemySkillOnTheBar(Shown())) << GetParam().skill;
    const SkillBase* hosted = HostPlayer()->skillList->FindSkillByName(GetParam().skill);
    ASSERT_NE(hosted, nullptr);
    Actor* goblin = nullptr;
    ASSERT_NE(GoblinUnderTheCursor(goblin, Vector2{50.0f, 0.0f}), nullptr);
    const WorldPos spot = goblin->position;
    float gap = HostPlayer()->position.Distance2D(spot) - HostPlayer()->radius - goblin->radius;
    // Pinned by the row, so that radii or ranges moved cannot turn a row to the other side.
    const bool tooNear = GetParam().tooNearBeside;
    ASSERT_EQ(gap < hosted->definition->minRange, tooNear)
        << GetParam().skill << ", the goblin " << gap << " units off, least range " << hosted->definition->minRange;
    FillPower();
    Frames(2);
    const int32_t full = goblin->health;
    const int32_t power = HostPlayer()->GetStat(CharacterStat::Power);
    const TextEvents::Record* before = gTextEvents->FindTextEvent(ClientMessages::kRefusalEventId);
    float toldBefore = before ? before->expiry.GetTotalSeconds() : -1.0f;
    std::string told;
    Tap(SDL_SCANCODE_3);
    for (int32_t frame = 0; frame < 60 && told.empty() && goblin->health >= full; ++frame) {
        goblin->SetPosition(spot);
        Frame();
        const TextEvents::Record* shown = gTextEvents->FindTextEvent(ClientMessages::kRefusalEventId);
        if (shown && shown->expiry.GetTotalSeconds() != toldBefore)
            told = gLocSystem->Translate(shown->text);
    }
    SCOPED_TRACE(testing::Message() << GetParam().skill << ", the goblin " << gap << " units off, least range "
                                    << hosted->definition->minRange);
    if (tooNear) {
        EXPECT_EQ(told, gLocSystem->Translate("$$OutOfRange$$"));
        EXPECT_EQ(goblin->health, full) << "an arrow flew at a goblin within the least range";
        // Out of a fight the power ebbs a little each second as well.
        int32_t cost = hosted->definition->GetPowerAtLevel(hosted->GetLevel());
        EXPECT_GT(HostPlayer()->GetStat(CharacterStat::Power), power - cost) << "the refused shot was paid for";
    } else {
        EXPECT_LT(goblin->health, full) << "the key never wounded the goblin; told \"" << told << "\"";
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShotEndToEnd,
                         testing::Values(ClassSkill{"ClassWarden", "SkillWardenAimedShot", true},
                                         ClassSkill{"ClassOutrider", "SkillOutriderQuickShot"}),
                         [](const testing::TestParamInfo<ClassSkill>& info) { return std::string(info.param.record); });

namespace {

// A hero whose second skill reaches a foe from afar.
class RangedHeroEndToEnd : public ClassSkillBarEndToEnd {
protected:
    // A wolf set down the distance off on the first side of eight where the host sees it clear of
    // walls and the client picks it on the screen, the cursor on it; null when no side serves.
    EntityClient* WolfInSightUnderTheCursor(Actor*& wolf, float distance, int32_t& x, int32_t& y)
    {
        const WorldPos start = HostPlayer()->position;
        for (int32_t side = 0; side < 8; ++side) {
            ClearTheStage();
            HostPlayer()->Warp(start);
            Frames(6);
            float angle = static_cast<float>(side) * 0.785398f;
            wolf = AddMonster("MonsterWolf", Vector2{std::cos(angle), std::sin(angle)} * distance);
            EntityClient* shown = wolf ? MirrorOf(*wolf) : nullptr;
            if (!shown)
                continue;
            Frames(2);
            float fraction = 1.0f;
            bool hidden = gGameServices->TraceLine(HostPlayer()->position, wolf->position, HostPlayer(), wolf, fraction);
            if (hidden || !FindPickPoint(*shown, x, y))
                continue;
            PushMotion(x, y);
            Frames(2);
            if (gClientApp->GetHoverEntity() == shown)
                return shown;
        }
        return nullptr;
    }
};

} // namespace

// The right button held, and the bar's key pressed, with the cursor on a wolf 200 units off in
// plain sight, well within the second skill's reach: the skill wounds the wolf from where the hero
// stands. The right button walked the hero up to the wolf first, the Outrider's arrows refused on
// the way, the Emberwright's bolt cast only once the two stood together.
TEST_P(RangedHeroEndToEnd, ItsSecondSkillReachesAWolfFromAfarWithoutWalkingUp)
{
    ASSERT_TRUE(EnemySkillOnTheBar(std::string("$$") + GetParam().skill + "$$")) << GetParam().skill;
    const SkillBase* hosted = HostPlayer()->skillList->FindSkillByName(GetParam().skill);
    ASSERT_NE(hosted, nullptr);
    ASSERT_GE(hosted->definition->maxRange, 250.0f) << "a skill for foes afar";
    for (bool key : {false, true}) {
        SCOPED_TRACE(key ? "the bar's key" : "the right button held");
        FramesUntil([&] { return hosted->IsReady(); }, 200);
        Actor* wolf = nullptr;
        int32_t x = 0;
        int32_t y = 0;
        ASSERT_NE(WolfInSightUnderTheCursor(wolf, 200.0f, x, y), nullptr) << "no wolf in plain sight";
        const WorldPos from = HostPlayer()->position;
        const WorldPos spot = wolf->position;
        int32_t full = wolf->health;
        float walked = 0.0f;
        if (!key)
            PushButton(true, x, y, SDL_BUTTON_RIGHT);
        // Held where it stands, as a wolf shot at charges; the first use is in flight within the span.
        for (int32_t frame = 0; frame < 60 && wolf->health >= full; ++frame) {
            wolf->SetPosition(spot);
            if (key && frame % 10 == 0) {
                Push(SDL_SCANCODE_3, true);
                Push(SDL_SCANCODE_3, false);
            }
            Frame();
            walked = std::max(walked, HostPlayer()->position.Distance2D(from));
        }
        if (!key)
            PushButton(false, x, y, SDL_BUTTON_RIGHT);
        const TextEvents::Record* told = gTextEvents->FindTextEvent(ClientMessages::kRefusalEventId);
        EXPECT_LT(wolf->health, full) << GetParam().skill << " never wounded the wolf; told "
                                      << (told ? told->text : std::string("nothing"));
        EXPECT_LT(walked, 16.0f) << "the hero walked " << walked << " units towards the wolf";
        Frames(4);
    }
}

// The right button held five seconds on a wolf in plain sight beyond the second skill's reach: the
// hero does not walk into melee, and by the hold's end he stands. The out-of-reach use sent him
// after the wolf in the attack mode until it was in range, and on, for as long as the button was held.
TEST_P(RangedHeroEndToEnd, TheRightButtonHeldOnAWolfBeyondReachWalksTheHeroNoFurther)
{
    ASSERT_TRUE(EnemySkillOnTheBar(std::string("$$") + GetParam().skill + "$$")) << GetParam().skill;
    const SkillBase* hosted = HostPlayer()->skillList->FindSkillByName(GetParam().skill);
    ASSERT_NE(hosted, nullptr);
    float beyond = hosted->definition->maxRange + 60.0f;
    Actor* wolf = nullptr;
    int32_t x = 0;
    int32_t y = 0;
    ASSERT_NE(WolfInSightUnderTheCursor(wolf, beyond, x, y), nullptr) << "no wolf in plain sight";
    const WorldPos spot = wolf->position;
    float nearest = HostPlayer()->position.Distance2D(spot);
    PushButton(true, x, y, SDL_BUTTON_RIGHT);
    bool movingAtTheEnd = false;
    for (int32_t frame = 0; frame < 100; ++frame) {
        wolf->SetPosition(spot);
        Frame();
        nearest = std::min(nearest, HostPlayer()->position.Distance2D(spot));
        movingAtTheEnd = Local()->IsMoving();
    }
    PushButton(false, x, y, SDL_BUTTON_RIGHT);
    Frames(2);
    float melee = 1.5f * 32.0f + HostPlayer()->radius + wolf->radius;
    EXPECT_GT(nearest, melee) << "the hero walked up to the wolf, " << nearest << " units from it";
    EXPECT_GT(nearest, beyond / 2.0f) << "the hero walked half the way to the wolf";
    EXPECT_FALSE(movingAtTheEnd) << "the hero still walked as the hold ended";
}

// Two goblins striking the hero, no foe chosen by a click, the cursor on nothing: the skill's slot
// on the bar asks for no enemy, and its key wounds one of the two. The slot's tooltip said "You need
// an enemy for that." with the slot dimmed, for it looked only at a foe chosen by a click.
TEST_P(RangedHeroEndToEnd, TheBarAsksForNoEnemyWhileTwoGoblinsStrikeTheHero)
{
    ASSERT_TRUE(EnemySkillOnTheBar(std::string("$$") + GetParam().skill + "$$")) << GetParam().skill;
    ClearTheStage();
    Actor* first = AddGoblin(Vector2{50.0f, 0.0f});
    Actor* second = AddGoblin(Vector2{0.0f, 50.0f});
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(CursorOnNothing()) << "no point of the screen's corners lies on nothing";
    int32_t health = HostPlayer()->health;
    FramesUntil([&] { return HostPlayer()->health < health; }, 200);
    ASSERT_LT(HostPlayer()->health, health) << "the goblins never struck the hero";
    ASSERT_EQ(Local()->GetInteractionTarget(), nullptr) << "a foe was chosen";
    auto [slotX, slotY] = CentreOf(*gUISystem->FindWidgetByPath("InGame::UseSlot2"));
    PushMotion(slotX, slotY);
    Frames(2);
    std::string tooltip = gLocSystem->Translate(ReadTooltip().text);
    EXPECT_EQ(tooltip.find("You need an enemy"), std::string::npos) << tooltip;
    ASSERT_TRUE(CursorOnNothing());
    int32_t both = first->health + second->health;
    for (int32_t frame = 0; frame < 80 && first->health + second->health >= both; ++frame) {
        if (frame % 20 == 0) {
            Push(SDL_SCANCODE_3, true);
            Push(SDL_SCANCODE_3, false);
        }
        Frame();
    }
    EXPECT_LT(first->health + second->health, both) << "the bar's key wounded neither goblin";
}

// A goblin that fought the hero, then held far off, still the foe he fights on his own; none chosen
// by a click and the cursor on nothing: the skill's key says the foe is out of range. It did
// nothing and said nothing, the use held for a walk up to a foe no click had chosen.
TEST_P(RangedHeroEndToEnd, TheBarsKeyOnTheFoeFoughtFarOffSaysItIsOutOfRange)
{
    ASSERT_TRUE(EnemySkillOnTheBar(std::string("$$") + GetParam().skill + "$$")) << GetParam().skill;
    ClearTheStage();
    Actor* goblin = AddGoblin(Vector2{50.0f, 0.0f});
    ASSERT_NE(goblin, nullptr);
    ASSERT_TRUE(CursorOnNothing());
    FramesUntil([&] { return Local()->opponentNumber == goblin->entityNumber; }, 200);
    ASSERT_EQ(Local()->opponentNumber, goblin->entityNumber) << "the hero never fought the goblin";
    const WorldPos far = HostPlayer()->position.Offset(Vector2{0.0f, -600.0f});
    auto heldFar = [&](int32_t frames) {
        for (int32_t frame = 0; frame < frames; ++frame) {
            goblin->StopMoving();
            goblin->SetPosition(far);
            Frame();
        }
    };
    heldFar(10);
    ASSERT_EQ(Local()->GetInteractionMode(), PlayerClient::kModeAutoAttack) << "the hero fights the goblin no more";
    ASSERT_EQ(Local()->GetInteractionTarget(), nullptr) << "a foe was chosen";
    gTextEvents->RemoveAll();
    Push(SDL_SCANCODE_3, true);
    Push(SDL_SCANCODE_3, false);
    heldFar(4);
    const TextEvents::Record* told = gTextEvents->FindTextEvent(ClientMessages::kRefusalEventId);
    EXPECT_EQ(told ? told->text : std::string("nothing"), "$$OutOfRange$$");
}

// No foe near at all, the cursor on nothing: the skill's key says an enemy is needed rather than
// doing nothing without a word.
TEST_P(RangedHeroEndToEnd, TheBarsKeyWithNoFoeNearSaysAnEnemyIsNeeded)
{
    ASSERT_TRUE(EnemySkillOnTheBar(std::string("$$") + GetParam().skill + "$$")) << GetParam().skill;
    ClearTheStage();
    ASSERT_TRUE(CursorOnNothing());
    Frames(4);
    gTextEvents->RemoveAll();
    Push(SDL_SCANCODE_3, true);
    Push(SDL_SCANCODE_3, false);
    Frames(6);
    const TextEvents::Record* told = gTextEvents->FindTextEvent(ClientMessages::kRefusalEventId);
    EXPECT_EQ(told ? told->text : std::string("nothing"), "$$NeedAnEnemy$$");
}

INSTANTIATE_TEST_SUITE_P(Shipped, RangedHeroEndToEnd,
                         testing::Values(ClassSkill{"ClassEmberwright", "SkillEmberwrightCinderBolt"},
                                         ClassSkill{"ClassOutrider", "SkillOutriderQuickShot"}),
                         [](const testing::TestParamInfo<ClassSkill>& info) { return std::string(info.param.record); });
