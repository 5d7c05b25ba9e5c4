// ClientAttackEndToEndTest -- the shipped game offscreen after "start both": left clicks pushed through SDL on a monster's screen place walk the player up to it and strike it through the world host until it is hurt and dies; a click on loot lying under a corpse takes the loot; in melee each foe stands beside the hero, their bodies apart; after a foe falls, the bar's first key goes to the foe biting the hero; a target clicked once from afar hard on a blow is walked up to and struck; a bolt refused after its held cast was cut short is not cast by itself later; a warden's mend on a hurt escortee heals it.
#include "app/OffscreenShots.h"
#include "client/ClientApp.h"
#include "client/ClientCommandTable.h"
#include "client/ClientMessages.h"
#include "client/GameClient.h"
#include "client/PlayerClient.h"
#include "client/ScreenConversion.h"
#include "client/ServerNotifications.h"
#include "covenants/Covenant.h"
#include "core/Database.h"
#include "core/DebugSystem.h"
#include "core/SafePointer.h"
#include "core/system/GraphicsSystem.h"
#include "entities/Actor.h"
#include "entities/Inventory.h"
#include "entities/Item.h"
#include "entities/ItemGround.h"
#include "entities/Player.h"
#include "entities/SkillList.h"
#include "rules/RulesEnums.h"
#include "rules/skills/SkillDefinition.h"
#include "render/TextEvents.h"
#include "server/Game.h"
#include "server/WorldHost.h"
#include "ui/UISystem.h"
#include "ui/widgets/UIUseSlot.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

class ClientAttackEndToEnd : public OffscreenShotGame {
protected:
    // Each "usedSkill" line for the skill that reaches the client, its used flag, before the
    // client's own handling of it. Shared: the command outlives the test's body.
    static std::shared_ptr<std::vector<int32_t>> WatchAnswers(const SkillBase& skill)
    {
        auto answers = std::make_shared<std::vector<int32_t>>();
        const ClientCommandRow* row = ClientCommandTable::FindRow("usedSkill");
        ServerNotifications::Handler handle = ServerNotifications::GetHandler("usedSkill");
        if (!row || !handle || !skill.definition || !skill.definition->GetEntry())
            return nullptr;
        int32_t id = skill.definition->GetEntry()->GetId();
        gClientApp->GetServerLineCommands().RegisterCommand(
            row->name,
            [answers, id, handle](const std::vector<std::string>& args) {
                if (args.size() >= 2 && std::atoi(args[0].c_str()) == id)
                    answers->push_back(std::atoi(args[1].c_str()));
                handle(args);
            },
            row->help, row->argNames, row->argTypes, row->flags);
        return answers;
    }

    // The shipped game entered with its hero made proof against harm, so that no foe ends a row's
    // walk or wait by killing him.
    void EnterWithAnUnhurtHero(Player*& hero)
    {
        StartShippedGame();
        EnterTheWorld();
        hero = HostPlayer();
        ASSERT_NE(hero, nullptr);
        hero->flags |= EntityFlag::Invulnerable;
    }
};

TEST_F(ClientAttackEndToEnd, ClicksOnAMonsterWalkUpToItAndStrikeItThroughTheHostUntilItDies)
{
    if (!std::getenv("EMBERLODE_GAME_DIR"))
        GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
    Player* hostPlayer = JoinByConsole();
    ASSERT_NE(hostPlayer, nullptr);
    ASSERT_FALSE(gDebugSystem->GetConsole().IsShown());
    Actor* monster = AddGoblin(Vector2{110.0f, 0.0f});
    ASSERT_NE(monster, nullptr);
    int32_t number = monster->entityNumber;
    // The host may take a dead monster away: it is watched through a safe pointer.
    SafePointer watched;
    watched.Set(monster);
    auto alive = [&watched] {
        const auto* still = watched.GetAs<Actor>();
        return still && !still->IsDead();
    };
    int32_t fullHealth = monster->health;
    ASSERT_GT(fullHealth, 0);
    // Every frame from the blow that fells it until it is taken away, the mirror is watched: a
    // corpse whose fall ended on the client before the host's lying pose came stood up for a frame.
    bool stoodUp = false;
    bool lay = false;
    auto watchedFrame = [&] {
        Frame();
        const EntityClient* mirror = gGameClient->GetEntity(number);
        if (!mirror || !mirror->IsDead())
            return;
        stoodUp = stoodUp || mirror->IsPlayingAnimation("idle");
        lay = lay || mirror->IsPlayingAnimation("dead");
    };
    // The mirror learns of it in the next updates.
    for (int i = 0; i < 10 && !gGameClient->GetEntity(number); ++i)
        Frame();
    ASSERT_NE(gGameClient->GetEntity(number), nullptr);
    PlayerClient* player = gClientApp->GetLocalPlayer();
    EXPECT_EQ(gGameClient->GetEntity(number)->GetClickAction(false, false), PlayerClient::kModeApproach)
        << "a monster out of reach is walked up to first";

    bool hurt = false;
    bool approached = false;
    for (int click = 0; click < 120 && alive(); ++click) {
        const EntityClient* shown = gGameClient->GetEntity(number);
        if (!shown)
            break;
        // A point of the monster's screen box that the client's own pick answers with it.
        int32_t uiX = 0;
        int32_t uiY = 0;
        if (!FindPickPoint(*shown, uiX, uiY)) {
            watchedFrame();
            continue;
        }
        PushMouse(SDL_MOUSEMOTION, uiX, uiY);
        watchedFrame();
        PushMouse(SDL_MOUSEBUTTONDOWN, uiX, uiY);
        watchedFrame();
        PushMouse(SDL_MOUSEBUTTONUP, uiX, uiY);
        approached = approached || player->GetInteractionTarget() == shown;
        for (int i = 0; i < 8; ++i)
            watchedFrame();
        const auto* still = watched.GetAs<Actor>();
        hurt = hurt || !still || still->health < fullHealth;
    }
    EXPECT_TRUE(approached) << "no click picked the monster";
    EXPECT_TRUE(hurt) << "the host's monster never took damage";
    EXPECT_FALSE(alive()) << "the monster outlived 120 clicks";
    // The corpse falls, lies its fade time and fades, and is taken away, on the host and from the
    // mirror. A corpse that never finished falling stood up again wherever it came back into view.
    for (int i = 0; i < 600 && watched.GetAs<Actor>(); ++i)
        watchedFrame();
    EXPECT_EQ(watched.GetAs<Actor>(), nullptr) << "the corpse still lies on the host after 30 s";
    for (int i = 0; i < 10; ++i)
        watchedFrame();
    const EntityClient* shown = gGameClient->GetEntity(number);
    EXPECT_FALSE(shown && shown->IsDead()) << "nor has the mirror taken it away";
    EXPECT_TRUE(lay) << "the mirror never lay as a corpse";
    EXPECT_FALSE(stoodUp) << "the felled goblin's mirror stood idle between its fall and lying";
}

TEST_F(ClientAttackEndToEnd, AClickOnLootLyingUnderACorpseWalksUpAndTakesTheLoot)
{
    if (!std::getenv("EMBERLODE_GAME_DIR"))
        GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
    Player* hostPlayer = JoinByConsole();
    ASSERT_NE(hostPlayer, nullptr);
    Actor* monster = AddGoblin(Vector2{110.0f, 0.0f});
    ASSERT_NE(monster, nullptr);
    int32_t corpseNumber = monster->entityNumber;
    monster->TakeDamage(monster->health + 1000, nullptr, false, true);
    auto knife = std::make_unique<Item>();
    knife->SetEntry(gDatabase->FindEntryByName("EmberKnife"));
    const Item* loot = knife.get();
    ItemGround* ground = ItemGround::Drop(monster->position, knife, true, false, false);
    ASSERT_NE(ground, nullptr);
    int32_t lootNumber = ground->entityNumber;
    SafePointer lying;
    lying.Set(ground);
    // Both mirrored: the corpse dead, the knife ready to be taken.
    auto mirrored = [&] {
        const EntityClient* corpse = gGameClient->GetEntity(corpseNumber);
        const EntityClient* item = gGameClient->GetEntity(lootNumber);
        return corpse && corpse->IsDead() && item && item->GetClickAction(true, false) != 0;
    };
    for (int i = 0; i < 40 && !mirrored(); ++i)
        Frame();
    ASSERT_TRUE(mirrored());
    const EntityClient* corpse = gGameClient->GetEntity(corpseNumber);
    ScreenBox lootBox = Client::GetEntityScreenBox(*gGameClient->GetEntity(lootNumber));
    auto uiX = static_cast<int32_t>((lootBox.x1 + lootBox.x2) * 0.5f);
    auto uiY = static_cast<int32_t>((lootBox.y1 + lootBox.y2) * 0.5f);
    ScreenBox corpseBox = Client::GetEntityScreenBox(*corpse);
    ASSERT_TRUE(uiX >= corpseBox.x1 && uiX <= corpseBox.x2 && uiY >= corpseBox.y2 && uiY <= corpseBox.y1)
        << "the knife lies inside the corpse's box";

    PushMouse(SDL_MOUSEMOTION, uiX, uiY);
    Frame();
    PushMouse(SDL_MOUSEBUTTONDOWN, uiX, uiY);
    Frame();
    PushMouse(SDL_MOUSEBUTTONUP, uiX, uiY);
    Frame();
    EXPECT_EQ(gClientApp->GetLocalPlayer()->GetInteractionTarget(), gGameClient->GetEntity(lootNumber))
        << "the click chose the knife, not the corpse";
    for (int i = 0; i < 100 && lying.GetAs<ItemGround>(); ++i)
        Frame();
    EXPECT_EQ(lying.GetAs<ItemGround>(), nullptr) << "the knife still lies on the ground";
    bool carried = false;
    for (int32_t bag = 0; bag < InventoryGroupIndex::kCount; ++bag)
        for (int32_t slot = 0; slot < hostPlayer->inventory->GetSlotCount(bag); ++slot)
            carried = carried || hostPlayer->inventory->GetItem(bag, slot) == loot;
    EXPECT_TRUE(carried) << "the host's player does not carry the knife";
}

} // namespace

namespace {

// A creature of the shipped monster type at the place, of the host's own making.
Actor* AddFoe(const char* type, const WorldPos& where)
{
    auto* monster = dynamic_cast<Actor*>(gGame->MakeMonster(nullptr, gDatabase->FindEntryByName(type), 1, 0));
    if (!monster)
        return nullptr;
    monster->SetPosition(where);
    return gGame->AddEntity(monster) == -1 ? nullptr : monster;
}

} // namespace

// The hero has a body, and a cave bear one as much larger than its kind's as it is drawn. The
// player clicks on a goblin raider, then on the bear: the hero walks up to each and strikes it, and
// in no frame of the fight, on the world host or in the client's mirror, does either foe stand
// inside the hero's body or the hero inside the foe's.
TEST_F(ClientAttackEndToEnd, FoesInMeleeStandBesideTheHeroTheirBodiesApart)
{
    if (!std::getenv("EMBERLODE_GAME_DIR"))
        GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
    // Frames between clicks: the walk up and a blow swung out.
    constexpr int kClickEvery = 50;
    Player* hero = JoinByConsole();
    ASSERT_NE(hero, nullptr);
    // The fight lasts as long as the test watches it.
    hero->flags |= EntityFlag::Invulnerable;
    // On open grass: behind the stones round the start a foe is out of the hero's sight, and what
    // is not drawn is not clicked.
    const WorldPos open = hero->position.Offset(Vector2{-64.0f, -192.0f});
    hero->Warp(open);
    FramesUntil([&] { return gClientApp->GetLocalPlayer()->GetPosition().Distance2D(open) < 1.0f; }, 60);
    Actor* goblin = AddFoe("MonsterGoblinRaider", hero->position.Offset(Vector2{150.0f, 0.0f}));
    Actor* bear = AddFoe("MonsterCaveBear", hero->position.Offset(Vector2{-150.0f, 60.0f}));
    ASSERT_TRUE(goblin && bear);
    const DatabaseEntry* bearType = gDatabase->FindEntryByName("MonsterCaveBear");
    const DatabaseEntry* bearRecord = gDatabase->FindEntryByName(bearType->GetString("Definition"));
    ASSERT_NE(bearRecord, nullptr);
    EXPECT_FLOAT_EQ(bear->radius, bearRecord->GetFloat("Radius", 0.0f) * bearType->GetFloat("Size", 0.0f));
    Frames(4);
    PlayerClient* player = gClientApp->GetLocalPlayer();
    EXPECT_GT(hero->radius, 0.0f) << "the hero has a body";
    EXPECT_FLOAT_EQ(player->radius, hero->radius);
    Actor* foes[] = {goblin, bear};
    int32_t full[] = {goblin->health, bear->health};
    // The least room between the bodies over the fight, on the host and in the mirror.
    float hostRoom[] = {1e9f, 1e9f};
    float mirrorRoom[] = {1e9f, 1e9f};
    for (int32_t fought = 0; fought < 2; ++fought) {
        const EntityClient* shown = gGameClient->GetEntity(foes[fought]->entityNumber);
        ASSERT_NE(shown, nullptr);
        EXPECT_FLOAT_EQ(shown->radius, foes[fought]->radius) << "the mirror's body is the host's";
        ASSERT_NO_FATAL_FAILURE(ClickOn(*shown));
        // A click is one blow, which may miss: an unhurt foe is clicked on again once the last
        // blow has been swung out, where a point of it shows, so that it is struck whatever the
        // rolls.
        int32_t uiX = 0;
        int32_t uiY = 0;
        auto unhurt = [&] { return foes[fought]->health == full[fought]; };
        for (int frame = 0, clicked = 0; frame < 150 || (unhurt() && frame < 300); ++frame) {
            if (frame - clicked >= kClickEvery && unhurt() && FindPickPoint(*shown, uiX, uiY)) {
                ClickAtUi(uiX, uiY);
                clicked = frame;
            }
            Frame();
            for (size_t i = 0; i < 2; ++i) {
                if (foes[i]->IsDead())
                    continue;
                float room = foes[i]->position.Distance2D(hero->position) - foes[i]->radius - hero->radius;
                hostRoom[i] = std::min(hostRoom[i], room);
                if (const EntityClient* mirror = gGameClient->GetEntity(foes[i]->entityNumber))
                    mirrorRoom[i] = std::min(mirrorRoom[i], mirror->position.Distance2D(player->GetPosition()) -
                                                                mirror->radius - player->radius);
            }
        }
        EXPECT_LT(foes[fought]->health, full[fought]) << "the hero struck foe " << fought;
    }
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "the goblin" : "the bear");
        EXPECT_GE(hostRoom[i], 0.0f) << "on the world host";
        EXPECT_GE(mirrorRoom[i], 0.0f) << "in the client's mirror";
    }
}

// A cinderling, the smallest of the shipped creatures (its body less than half a cell), held inside
// the wall beside the hero's house, where no spot the hero can stand on lies within a cell of its
// body: the way to it passes the house's pedestal, which the player's path does not go round.
// Clicked on at a slow machine's frames, a step of three quarters of a cell each, the hero walks
// up as near as it comes and stands there, where the world host's player stands too. In the first
// row it was pushed out of the pedestal to the foot, a little over a cell from the cinderling, and
// walked in again; in the second, within reach to strike, its second step cut the wall's corner.
TEST_F(ClientAttackEndToEnd, AFoeInsideAWallBeyondAnObjectIsWalkedUpToAndTheWalkEnds)
{
    if (!std::getenv("EMBERLODE_GAME_DIR"))
        GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
    Player* hero = JoinByConsole();
    ASSERT_NE(hero, nullptr);
    // Never its enemy: a cinderling bursts once its enemy comes near.
    hero->flags |= EntityFlag::Invulnerable | EntityFlag::NeverHated;
    // The open grid point nearest the hero with a wall's cell straight above it.
    const float cell = 32.0f;
    const WorldPos from{hero->position.level, std::round(hero->position.x / cell) * cell,
                        std::round(hero->position.y / cell) * cell, true};
    WorldPos foot{-1, 0.0f, 0.0f, true};
    for (int32_t ring = 1; ring < 20 && foot.level < 0; ++ring)
        for (int32_t dy = -ring; dy <= ring; ++dy)
            for (int32_t dx = -ring; dx <= ring; ++dx) {
                WorldPos at = from.Offset(Vector2{dx * cell, dy * cell});
                if (foot.level < 0 && std::max(std::abs(dx), std::abs(dy)) == ring && !gWorld->IsCellBlocked(at) &&
                    gWorld->IsCellBlocked(at.Offset(Vector2{0.0f, cell})))
                    foot = at;
            }
    ASSERT_GE(foot.level, 0) << "a wall near the hero";
    PlayerClient* player = gClientApp->GetLocalPlayer();
    // In the wall's cell above and to the right of the foot, just over a cell from the foot's body.
    for (const Vector2 offset : {Vector2{24.0f, 54.0f}, Vector2{18.0f, 60.0f}}) {
        SCOPED_TRACE(offset.y);
        hero->Warp(foot);
        Frames(10);
        ASSERT_LT(player->GetPosition().Distance2D(foot), 1.0f);
        const WorldPos inside = foot.Offset(offset);
        ASSERT_TRUE(gWorld->IsCellBlocked(inside));
        Actor* foe = AddFoe("MonsterCinderling", inside);
        ASSERT_NE(foe, nullptr);
        // Struck within reach, it lasts as long as the test watches it.
        foe->flags |= EntityFlag::Invulnerable;
        auto hold = [&] {
            foe->StopMoving();
            foe->SetPosition(inside);
        };
        for (int i = 0; i < 10; ++i) {
            hold();
            Frame();
        }
        ASSERT_FALSE(foe->IsDead());
        const EntityClient* shown = gGameClient->GetEntity(foe->entityNumber);
        ASSERT_NE(shown, nullptr);
        ASSERT_LT(shown->radius, cell / 2.0f);
        ASSERT_GT(player->GetPosition().Distance2D(shown->position) - player->radius - shown->radius, cell)
            << "the foot is farther than a cell from the cinderling's body";
        // A step from the foot towards it, the hero's body would stand in the house's pedestal's.
        const WorldPos step = foot.Offset(Vector2{24.0f, 0.0f});
        const EntityClient* pedestal = nullptr;
        for (int32_t number = 0; number < GameClient::kMaxEntities && !pedestal; ++number) {
            const EntityClient* entity = gGameClient->GetEntity(number);
            if (entity && entity->record && entity->record->GetName() == "ObjectPedestal" &&
                entity->position.Distance2D(step) < entity->radius + player->radius)
                pedestal = entity;
        }
        ASSERT_NE(pedestal, nullptr);
        ClickOn(*shown);
        ASSERT_EQ(player->GetInteractionTarget(), shown);
        int32_t standing = 0;
        std::vector<WorldPos> spots;
        for (int frame = 0; frame < 60 && standing < 10; ++frame) {
            hold();
            now += 150;
            app.RunFrame();
            bool still = !player->IsMoving() && player->GetPosition().Distance2D(hero->position) < 0.01f;
            standing = still ? standing + 1 : 0;
            bool seen = std::any_of(spots.begin(), spots.end(),
                                    [&](const WorldPos& spot) { return spot.Distance2D(player->GetPosition()) < 0.01f; });
            if (!seen && frame >= 30)
                spots.push_back(player->GetPosition());
        }
        std::string walked;
        for (const WorldPos& spot : spots)
            walked += " (" + std::to_string(spot.x) + ", " + std::to_string(spot.y) + ")";
        EXPECT_EQ(standing, 10) << "the hero still walks, over the last thirty frames between" << walked;
        EXPECT_FALSE(foe->IsDead());
        gGame->RemoveEntity(foe);
        delete foe;
        player->SetInteractionMode(true, 0, true);
        // The chase over, the hero does not stay inside the pedestal.
        Frames(10);
        EXPECT_GE(player->GetPosition().Distance2D(pedestal->position), pedestal->radius + player->radius);
    }
}

// A hero who has felled a goblin he clicked on, then stands still with the cursor on open ground
// and no foe chosen while another goblin bites him: the first key of the bar goes to the goblin
// biting him instead of asking for an enemy.
TEST_F(ClientAttackEndToEnd, AfterAFoeFallsTheBarsFirstKeyGoesToTheFoeBitingTheHero)
{
    if (!std::getenv("EMBERLODE_GAME_DIR"))
        GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
    Player* hero = JoinByConsole();
    ASSERT_NE(hero, nullptr);
    hero->flags |= EntityFlag::Invulnerable;
    ClearTheStage();
    PlayerClient* player = gClientApp->GetLocalPlayer();

    // A goblin clicked on and felled by the hero's blows.
    Actor* clicked = AddGoblin(Vector2{-60.0f, 0.0f});
    ASSERT_NE(clicked, nullptr);
    clicked->health = 1;
    const int32_t number = clicked->entityNumber;
    SafePointer felled;
    felled.Set(clicked);
    // The client's mode towards the goblin on the last frame its mirror still stood.
    int32_t modeWhileItStood = -1;
    auto watch = [&] {
        const EntityClient* mirror = gGameClient->GetEntity(number);
        if (mirror && !mirror->IsDead() && player->GetInteractionTarget() == mirror)
            modeWhileItStood = player->GetInteractionMode();
    };
    for (int click = 0; click < 20 && felled.GetAs<Actor>() && !felled.GetAs<Actor>()->IsDead(); ++click) {
        const EntityClient* shown = MirrorOf(*clicked);
        ASSERT_NE(shown, nullptr);
        ClickOn(*shown);
        watch();
        for (int frame = 0; frame < 10; ++frame) {
            Frame();
            watch();
        }
    }
    ASSERT_TRUE(!felled.GetAs<Actor>() || felled.GetAs<Actor>()->IsDead()) << "the clicked goblin outlived 20 clicks";
    FramesUntil([&] { return gGameClient->GetEntity(number) && gGameClient->GetEntity(number)->IsDead(); }, 10);
    const EntityClient* corpse = gGameClient->GetEntity(number);
    ASSERT_TRUE(corpse && corpse->IsDead()) << "the client never saw the goblin fall";
    // The scene this proves: the town's wall west of the start cuts the client's line from the
    // hero to the goblin, so the client still walked him up to it when it fell and finds its
    // corpse out of his reach, and only the corpse's offering nothing ends that approach. Were the
    // line clear, the hero would have struck from his attack mode and the approach never arise.
    WorldPos standing = player->GetPosition();
    std::string scene = "the hero at (" + std::to_string(standing.x) + ", " + std::to_string(standing.y) +
                        "), the corpse at (" + std::to_string(corpse->position.x) + ", " +
                        std::to_string(corpse->position.y) + ")";
    ASSERT_EQ(modeWhileItStood, PlayerClient::kModeApproach)
        << "the hero struck the goblin not from an approach: " << scene;
    ASSERT_EQ(player->GetInteractionTarget(), corpse) << scene;
    ASSERT_FALSE(player->TargetWithinReach()) << "the client's line to the corpse is clear: " << scene;
    // The cursor rests on open ground above the hero, away from every foe.
    PushMouse(SDL_MOUSEMOTION, 320, 60);
    Frames(4);

    ASSERT_EQ(player->GetQuickUseRecord(0)[0], 1) << "the bar's first place holds a skill";
    Actor* biter = AddGoblin(Vector2{60.0f, 0.0f});
    ASSERT_NE(biter, nullptr);
    SafePointer bitten;
    bitten.Set(biter);
    FramesUntil([&] { return hero->IsEngaged(false, false, false, 0.0f); }, 60);
    // The key waits for the blow that felled the first goblin to be swung out, as a use asked
    // mid-swing is refused without a word, and for the hero to fight the biter on his own.
    auto ready = [&] {
        return hero->IsPlayingAnimation("idle") && player->GetInteractionMode() == PlayerClient::kModeAutoAttack;
    };
    FramesUntil(ready, 60);
    ASSERT_TRUE(hero->IsPlayingAnimation("idle")) << "the felling blow is still being swung";
    ASSERT_EQ(player->GetInteractionMode(), PlayerClient::kModeAutoAttack) << "the hero does not fight on his own";
    int32_t full = biter->health;
    auto hurt = [&] { return !bitten.GetAs<Actor>() || bitten.GetAs<Actor>()->health < full; };
    // A press is one blow, which may miss: it is pressed again, once the last blow is swung
    // out, until the goblin is hurt, so that the key is judged whatever the rolls. Any press
    // refused for want of an enemy is the fault.
    std::string refusal = "no refusal";
    for (int press = 0; press < 5 && !hurt(); ++press) {
        FramesUntil(ready, 60);
        const TextEvents::Record* before = gTextEvents->FindTextEvent(ClientMessages::kRefusalEventId);
        float toldBefore = before ? before->expiry.GetTotalSeconds() : -1.0f;
        Tap(SDL_SCANCODE_1);
        FramesUntil(hurt, 60);
        const TextEvents::Record* told = gTextEvents->FindTextEvent(ClientMessages::kRefusalEventId);
        if (told && told->expiry.GetTotalSeconds() != toldBefore && refusal.find("NeedAnEnemy") == std::string::npos)
            refusal = told->text;
    }
    EXPECT_EQ(refusal.find("NeedAnEnemy"), std::string::npos) << refusal;
    EXPECT_TRUE(hurt())
        << "the key left the goblin unhurt: " << refusal << "; client mode " << player->GetInteractionMode()
        << ", host mode " << hero->interactionMode;
}

// One click on a target out of reach, hard on a blow beside the rival's stone: the hero walks up
// and strikes it. The use he held back for the walk reached the host while the last swing still
// played, was refused, and he stood beside the target never striking. Rows: the rival's stone
// and a goblin, each clicked from 160 away. The host's blow is known by its reuse clock starting:
// whether it hits is the roll's affair. The host's answers, as the client receives them, show the
// refusal and the blow after it: a row whose walk outlasts the swing is never refused and proves
// nothing. The town's creatures are taken away: one wandering where the hero is set down beside
// the stone moved him off the spot, to where a pedestal hid the stone from him.
TEST_F(ClientAttackEndToEnd, ATargetClickedOnceFromAfarHardOnABlowIsWalkedUpToAndStruck)
{
    if (!std::getenv("EMBERLODE_GAME_DIR"))
        GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
    Player* hero = nullptr;
    ASSERT_NO_FATAL_FAILURE(EnterWithAnUnhurtHero(hero));
    auto* stone = const_cast<Entity*>(gGame->GetCovenant(0)->GetHomeEntity());
    ASSERT_NE(stone, nullptr);
    // At war, as a click on a rival's stone strikes it only then.
    ASSERT_NE(HostCovenant(), nullptr);
    gGame->AnnounceDiplomacy(HostCovenant()->index, 0, CovenantTreaty::War, false);
    SkillBase* strike = hero->skillList->FindSkill(0, 0);
    ASSERT_NE(strike, nullptr);
    std::shared_ptr<std::vector<int32_t>> answers = WatchAnswers(*strike);
    ASSERT_NE(answers, nullptr);
    const WorldPos afar = stone->position.Offset(Vector2{-160.0f, 0.0f});
    const WorldPos spot = stone->position.Offset(Vector2{-60.0f, 0.0f});
    for (bool atGoblin : {false, true}) {
        SCOPED_TRACE(atGoblin ? "a goblin" : "the rival's stone");
        // A click asked mid-swing is refused: the last row's blow is swung out first.
        FramesUntil([hero, strike] { return !hero->IsPlayingAnimation(strike->definition->animation); }, 120);
        ClearTheStage();
        Entity* target = stone;
        if (atGoblin) {
            hero->Warp(afar);
            target = AddGoblin(Vector2{-160.0f, 0.0f});
            ASSERT_NE(target, nullptr);
        }
        EntityClient* beside = StandBeside(*stone);
        ASSERT_NE(beside, nullptr);
        ASSERT_LT(hero->position.Distance2D(spot), 1.0f) << "the hero was not set down beside the stone";
        strike->reuseTimer.running = 0;
        ClickOn(*beside);
        FramesUntil([strike] { return strike->reuseTimer.running != 0; });
        ASSERT_NE(strike->reuseTimer.running, 0) << "no blow beside the stone";

        hero->Warp(afar);
        FramesUntil([&afar] { return Local()->GetPosition().Distance2D(afar) < 40.0f; });
        const EntityClient* shown = MirrorOf(*target);
        ASSERT_NE(shown, nullptr);
        strike->reuseTimer.running = 0;
        answers->clear();
        ClickOn(*shown);
        FramesUntil([strike] { return strike->reuseTimer.running != 0; }, 240);
        EXPECT_NE(strike->reuseTimer.running, 0)
            << "the hero stands " << Local()->GetPosition().Distance2D(target->position) << " from it, mode "
            << Local()->GetInteractionMode();
        // The blow's answer reaches the client with the next update.
        FramesUntil([&answers] { return !answers->empty() && answers->back() == 1; }, 10);
        std::string told;
        for (int32_t used : *answers)
            told += " " + std::to_string(used);
        auto refused = std::find(answers->begin(), answers->end(), 0);
        EXPECT_NE(refused, answers->end()) << "the host never refused the held strike, its swing over:" << told;
        EXPECT_NE(std::find(refused, answers->end(), 1), answers->end()) << "no blow followed the refusal:" << told;
    }
}

// A cast of the ember bolt held back for the walk to a goblin is sent and begun, then cut short by
// a volley, so the host never answers the bolt's use. The bolt, asked once more in reach with no
// resolve to pay for it, is refused: the refusal is the answer to that press, not to the cast cut
// short, and the bolt is not cast by itself once resolve comes back.
// The warden's mend, its key pressed with a hurt escortee chosen by a click, heals it: a townsperson
// of no house is a friend's skill's target. Mended: the host found no target, as the escortee
// holds no town post, and the mend went to the warden himself.
TEST_F(ClientAttackEndToEnd, AWardensMendOnAHurtEscorteeHealsIt)
{
    if (!std::getenv("EMBERLODE_GAME_DIR"))
        GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
    Player* hero = nullptr;
    ASSERT_NO_FATAL_FAILURE(EnterWithAnUnhurtHero(hero));
    ClearTheStage();
    SkillBase* mend = hero->skillList->FindSkillByName("SkillWardenMend");
    ASSERT_TRUE(mend && mend->GetLevel() >= 1);
    Actor* escortee = AddMonster("NpcEscortClassWarden", Vector2{50.0f, 0.0f});
    ASSERT_NE(escortee, nullptr);
    ASSERT_TRUE(escortee->npc);
    EntityClient* shown = MirrorOf(*escortee);
    ASSERT_NE(shown, nullptr);
    escortee->health = escortee->maxHealth / 4;
    const int32_t hurt = escortee->health;
    hero->stats.Set(CharacterStat::Power, hero->stats.Get(CharacterStat::MaxPower));
    // The mend on the bar's second place, as a player drags it there.
    ASSERT_TRUE(Local()->SetQuickUse(1, {UIUseSlot::kKindSkill, mend->treeIndex, mend->indexInTree, -1}));
    gUISystem->NotifyPlayerChanged();
    Frames(2);
    // Chosen first by a click on it, then the mend's key: the client names only a party member
    // under the cursor for a friend's skill, and the host takes the one the player has chosen.
    ClickOn(*shown);
    Frames(4);
    ASSERT_EQ(Local()->GetInteractionTarget(), shown) << "the click chose the escortee";
    Tap(SDL_SCANCODE_2);
    // The shipped mend's first level heals 25 at once, after its cast.
    for (int i = 0; i < 150 && escortee->health - hurt < 25; ++i)
        Frame();
    EXPECT_GE(escortee->health - hurt, 25);
}

TEST_F(ClientAttackEndToEnd, ABoltRefusedAfterItsHeldCastWasCutShortIsNotCastByItselfLater)
{
    if (!std::getenv("EMBERLODE_GAME_DIR"))
        GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
    Player* hero = nullptr;
    ASSERT_NO_FATAL_FAILURE(EnterWithAnUnhurtHero(hero));
    ClearTheStage();
    SkillBase* bolt = hero->skillList->FindSkill(2, 4);
    SkillBase* volley = hero->skillList->FindSkill(1, 1);
    ASSERT_TRUE(bolt && volley && bolt->definition->GetCastTimeAtLevel(1) > 0.0f &&
                volley->definition->GetCastTimeAtLevel(1) > 0.0f)
        << "two skills of the warden's that the host casts over a while";
    hero->stats.Set(bolt->GetSlotNumber(), 1);
    hero->stats.Set(volley->GetSlotNumber(), 1);
    std::shared_ptr<std::vector<int32_t>> answers = WatchAnswers(*bolt);
    ASSERT_NE(answers, nullptr);
    ASSERT_NE(StandBeside(*gGame->GetCovenant(0)->GetHomeEntity()), nullptr);
    // Beyond the bolt's range, held where it stands, unharmed.
    Actor* goblin = AddGoblin(Vector2{-420.0f, 0.0f});
    ASSERT_NE(goblin, nullptr);
    goblin->flags |= EntityFlag::Invulnerable;
    const WorldPos held = goblin->position;
    int32_t resolve = 100;
    auto frame = [&] {
        goblin->StopMoving();
        goblin->SetPosition(held);
        hero->stats.Set(CharacterStat::Power, resolve);
        Frame();
    };
    EntityClient* shown = MirrorOf(*goblin);
    ASSERT_NE(shown, nullptr);
    PlayerClient* player = Local();
    player->SetTarget(shown, true);
    player->UseSkill(2, 4, shown);
    for (int i = 0; i < 120 && answers->empty(); ++i)
        frame();
    ASSERT_EQ(*answers, std::vector<int32_t>{0}) << "the held bolt was never begun";
    // The walk goes on during the cast; the volley is asked once the goblin is well in its reach.
    for (int i = 0; i < 10 && player->GetPosition().Distance2D(shown->position) > 180.0f; ++i)
        frame();
    ASSERT_LE(player->GetPosition().Distance2D(shown->position), 180.0f);
    ASSERT_FALSE(bolt->reuseTimer.running) << "the bolt was cast before the volley";
    player->UseSkill(1, 1, shown);
    for (int i = 0; i < 60 && !volley->reuseTimer.running; ++i)
        frame();
    ASSERT_TRUE(volley->reuseTimer.running) << "no volley";
    ASSERT_FALSE(bolt->reuseTimer.running) << "the volley did not cut the bolt's cast short";
    ASSERT_EQ(*answers, std::vector<int32_t>{0});

    resolve = 0;
    player->UseSkill(2, 4, shown);
    for (int i = 0; i < 10 && answers->size() < 2; ++i)
        frame();
    ASSERT_EQ(answers->size(), 2u) << "the bolt pressed without resolve was not answered";
    resolve = 100;
    for (int i = 0; i < 80; ++i)
        frame();
    EXPECT_FALSE(bolt->reuseTimer.running) << "the refused bolt was cast by itself once resolve came back";
}

// The left button held on a goblin beyond the strike's reach: the hold, past a click, strikes from
// where the hero stands, so he stands, and he is told the goblin is out of range; the host then
// takes the goblin away and the cursor moves on to open ground, and while the button stays held the
// hero walks nowhere. He stood as long as the button was held, without a blow or a word (on a
// rival's stone, five minutes), and once the goblin was gone each frame's held click, finding
// nothing under the button, was taken for a press on the ground and walked him to the cursor.
TEST_F(ClientAttackEndToEnd, AButtonHeldOnAFoeOutOfReachSaysSoAndWalksTheHeroNowhere)
{
    if (!std::getenv("EMBERLODE_GAME_DIR"))
        GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
    Player* hero = nullptr;
    ASSERT_NO_FATAL_FAILURE(EnterWithAnUnhurtHero(hero));
    ClearTheStage();
    Actor* goblin = AddGoblin(Vector2{240.0f, 0.0f});
    ASSERT_NE(goblin, nullptr);
    goblin->flags |= EntityFlag::Invulnerable;
    const int32_t number = goblin->entityNumber;
    const WorldPos spot = goblin->position;
    const EntityClient* shown = MirrorOf(*goblin);
    int32_t x = 0;
    int32_t y = 0;
    ASSERT_TRUE(shown && FindPickPoint(*shown, x, y));
    PushMotion(x, y);
    Frame();
    gTextEvents->RemoveAll();
    PushButton(true, x, y);
    float nearest = hero->position.Distance2D(spot);
    std::string told = "nothing";
    for (int frame = 0; frame < 60; ++frame) {
        goblin->StopMoving();
        goblin->SetPosition(spot);
        Frame();
        nearest = std::min(nearest, Local()->GetPosition().Distance2D(spot));
        if (const TextEvents::Record* line = gTextEvents->FindTextEvent(ClientMessages::kRefusalEventId))
            told = line->text;
    }
    EXPECT_EQ(told, "$$OutOfRange$$");
    EXPECT_FALSE(Local()->IsMoving()) << "the hero still walks with the button held";
    EXPECT_GT(nearest, 1.5f * 32.0f + hero->radius + goblin->radius) << "the held button walked the hero up";

    gGame->RemoveEntity(goblin);
    delete goblin;
    FramesUntil([number] { return gGameClient->GetEntity(number) == nullptr; });
    ASSERT_EQ(gGameClient->GetEntity(number), nullptr) << "the client still shows the goblin";
    const WorldPos from = Local()->GetPosition();
    PushMotion(320, 40);
    float walked = 0.0f;
    for (int frame = 0; frame < 40; ++frame) {
        Frame();
        walked = std::max(walked, Local()->GetPosition().Distance2D(from));
    }
    PushButton(false, 320, 40);
    Frames(2);
    EXPECT_LT(walked, 4.0f) << "the hero walked towards the cursor with the button held";
}
