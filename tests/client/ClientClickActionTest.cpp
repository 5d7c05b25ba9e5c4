// ClientClickActionTest -- what a click on each kind of entity offers the local player: things on the ground, chests, NPCs by covenant and quest state, gates by the player's gate record, creatures by stealth and treaty, toggle objects in use; out of reach only nothing, attack or walk up.
#include "client/PlayerClientWorld.h"

#include "client/PlayerCovenantClient.h"
#include "core/Database.h"
#include "core/UserVarSystem.h"

#include <memory>

namespace {

// Five records, one per Type the click rules tell apart; the Object record "ClickStone" is the
// base that the tests turn into NPCs, gates, creatures, levers and walls by setting flags.
constexpr const char* kClientClickRecords = R"(
ClickPebble
{
    Type Item
    Name "Pebble"
}
ClickCoins
{
    Type Money
}
ClickBox
{
    Type Chest
}
ClickSpikes
{
    Type Trap
}
ClickStone
{
    Type Object
}
)";

// Modes the answers name.
constexpr int32_t kNone = 0;
// Only these three modes are named because out of reach the answer must be one of them; the
// in-reach modes stay bare numbers in the tests.
constexpr int32_t kAttack = 2;
constexpr int32_t kWalkUp = 4;

// A mirror whose movement value the test sets as a creature block would.
class ClickEntity : public EntityClient {
public:
    // Quest givers and vendors answer kWalkUp while this value is zero, so the tests set 1.0
    // before they expect a quest or trade mode.
    void SetMovement(float value) { serverFloat = value; }
};

class ClientClickAction : public PlayerClientWorld {
protected:
    void SetUp() override
    {
        StartWorldOnly("", kClientClickRecords);
        // Index 2 is the player's covenant; a test makes a thing "the own covenant's" by copying
        // mine.index into its covenantIndex.
        mine.index = 2;
        player->SetCovenant(&mine);
    }
    // Detaches the covenant before the fixture, and mine with it, is destroyed, so the player
    // keeps no pointer to it.
    void TearDown() override { player->SetCovenant(nullptr); }

    // Every entity gets number 900, is solid and has health 10 of 10, so a test can make it dead
    // (health 0) or not solid by changing one field.
    std::unique_ptr<ClickEntity> Make(const char* recordName)
    {
        auto entity = std::make_unique<ClickEntity>();
        entity->Load(database.FindEntryByName(recordName));
        entity->entityNumber = 900;
        entity->maxHealth = 10;
        entity->health = 10;
        entity->netSolid = true;
        return entity;
    }

    // An NPC is the plain Object record with isNpc set, so covenant, quest and vendor flags decide
    // its answer.
    std::unique_ptr<ClickEntity> Npc()
    {
        auto npc = Make("ClickStone");
        npc->isNpc = true;
        return npc;
    }

    // The covenant of that index holds the treaty state toward the player's covenant.
    void SetTreaty(int32_t covenant, int32_t state)
    {
        // The update makes covenants in index order.
        while (!gameClient->GetCovenant(covenant, false))
            gameClient->GetCovenant(covenant, true);
        // Sets the treaty state of that covenant toward the player's covenant; in these tests 1 is
        // peace, and both 2 and 3 make an NPC answer with an attack.
        gameClient->GetCovenant(covenant, false)->SetTreatyState(mine.index, state);
    }

    PlayerCovenantClient mine;
};

TEST_F(ClientClickAction, HiddenThingsAndThePlayersOwnBodyAreNeverActedOn)
{
    auto monster = Make("ClickStone");
    monster->canAttack = true;
    // The attack answer is checked first, so the kNone answers below can only come from the hidden
    // flag, across all four reach and stealth combinations.
    EXPECT_EQ(monster->GetClickAction(true, true), kAttack);
    monster->flags |= EntityBase::kFlagHidden;
    for (bool reach : {true, false})
        for (bool stealth : {true, false})
            EXPECT_EQ(monster->GetClickAction(reach, stealth), kNone);
    auto body = Make("ClickStone");
    body->canAttack = true;
    body->isPlayerBody = true;
    EXPECT_EQ(body->GetClickAction(true, true), kNone);
}

TEST_F(ClientClickAction, GroundThingsAndMoneyArePickedUpOnceShown)
{
    auto pebble = Make("ClickPebble");
    EXPECT_EQ(pebble->GetClickAction(true, false), 23);
    EXPECT_EQ(pebble->GetClickAction(false, false), kWalkUp);
    // Even 0.99 alpha answers kNone: a ground thing can be picked up only once it is fully shown.
    pebble->entityAlpha = 0.99f;
    EXPECT_EQ(pebble->GetClickAction(true, false), kNone) << "still fading in";
    auto coins = Make("ClickCoins");
    coins->entityAlpha = 0.5f;
    EXPECT_EQ(coins->GetClickAction(true, false), kNone) << "still fading in";
    coins->entityAlpha = 1.0f;
    EXPECT_EQ(coins->GetClickAction(true, false), 23);
    EXPECT_EQ(coins->GetClickAction(false, false), kWalkUp);
}

TEST_F(ClientClickAction, ChestsBreakFromAfarOpenInReachAndIgnoreAClearedStateByte)
{
    auto chest = Make("ClickBox");
    chest->isUsableObject = true;
    // A usable chest out of reach is walked up to; once it can be attacked, the answer from afar
    // is kAttack instead.
    EXPECT_EQ(chest->GetClickAction(false, false), kWalkUp);
    EXPECT_EQ(chest->GetClickAction(true, false), 19);
    chest->canAttack = true;
    EXPECT_EQ(chest->GetClickAction(false, false), kAttack);
    chest->isUsableObject = false;
    EXPECT_EQ(chest->GetClickAction(true, false), kNone);
    auto trap = Make("ClickSpikes");
    trap->canAttack = true;
    // A trap that can be attacked still answers kNone, even with stealth allowed.
    EXPECT_EQ(trap->GetClickAction(true, true), kNone);
}

TEST_F(ClientClickAction, NpcsAnswerByWarCovenantQuestsAndParty)
{
    auto npc = Npc();
    EXPECT_EQ(npc->GetClickAction(true, false), 5) << "a free NPC talks";
    EXPECT_EQ(npc->GetClickAction(false, false), kWalkUp);
    npc->givesQuests = true;
    EXPECT_EQ(npc->GetClickAction(true, false), kWalkUp) << "a quest giver that cannot move";
    npc->SetMovement(1.0f);
    EXPECT_EQ(npc->GetClickAction(true, false), 24);
    // At war the answer is an attack whatever else holds.
    npc->covenantIndex = 5;
    SetTreaty(5, 2);
    // Reach is false here, yet war still answers kAttack.
    EXPECT_EQ(npc->GetClickAction(false, false), kAttack);
    SetTreaty(5, 3);
    EXPECT_EQ(npc->GetClickAction(true, false), kAttack);
    SetTreaty(5, 1);
    EXPECT_EQ(npc->GetClickAction(true, false), 6) << "another covenant's NPC is not available";
    // The party holds entity numbers, so this adds 900. The answer is 7 for another covenant's NPC
    // in the party, 8 for the own covenant's in the party, and 9 for the own covenant's outside
    // it.
    player->party.push_back(npc->entityNumber);
    EXPECT_EQ(npc->GetClickAction(true, false), 7);
    npc->covenantIndex = mine.index;
    EXPECT_EQ(npc->GetClickAction(true, false), 8);
    player->party.clear();
    EXPECT_EQ(npc->GetClickAction(true, false), 9);
}

TEST_F(ClientClickAction, RescueTargetsWaitUntilFullyShownAndVendorsTradeOrWalkUp)
{
    auto lost = Npc();
    lost->canBeRescued = true;
    lost->entityAlpha = 0.5f;
    // A rescue target half faded in answers kNone; it answers 26 only at alpha 1.
    EXPECT_EQ(lost->GetClickAction(true, false), kNone);
    lost->entityAlpha = 1.0f;
    EXPECT_EQ(lost->GetClickAction(true, false), 26);
    auto vendor = Npc();
    vendor->isVendor = true;
    EXPECT_EQ(vendor->GetClickAction(true, false), kWalkUp) << "a vendor that cannot move";
    vendor->SetMovement(1.0f);
    EXPECT_EQ(vendor->GetClickAction(true, false), 22);
    EXPECT_EQ(vendor->GetClickAction(false, false), kWalkUp);
}

TEST_F(ClientClickAction, GatesOpenTheMapForTheOwnCovenantElseAskTheGateRecord)
{
    auto gate = Make("ClickStone");
    gate->isGate = true;
    // A gate on screen stands on the level the world shows: the player's.
    gate->position.level = 3;
    player->position.level = 3;
    EXPECT_EQ(gate->GetClickAction(false, false), kWalkUp);
    EXPECT_EQ(gate->GetClickAction(true, false), 18) << "the player's record for level 3 is clear";
    // Appends an entry for level 3 to item list 0 and flags it. The flagged entry turns the answer
    // from 18 to 19, and a gate of the own covenant answers 14 instead.
    player->GetItemList(0).Add(3, 0);
    player->GetItemList(0).Get(player->GetItemList(0).GetCount() - 1)->flag = true;
    EXPECT_EQ(gate->GetClickAction(true, false), 19);
    gate->covenantIndex = mine.index;
    EXPECT_EQ(gate->GetClickAction(true, false), 14);
}

// A gate near a level's edge is seen, and clicked, from the next level: its click and its hover
// ask the player's gate record of the gate's own level, not of the level the player stands on.
TEST_F(ClientClickAction, AGateAcrossALevelEdgeAnswersByTheRecordOfItsOwnLevel)
{
    // Set so that the hover text checked below is expected to carry the left-click hint tokens.
    gUserVarSystem->SetIntByName("ui_showSimpleTips", 1);
    auto gate = Make("ClickStone");
    gate->isGate = true;
    gate->isUsableObject = true;
    gate->gateDestinationKnown = false;
    gate->position.level = 4;
    struct Case {
        int32_t playerLevel;
        int32_t openLevel;
        int32_t mode;
        const char* hint;
    };
    // The gate stands on level 4. Standing on 3 with level 4 open gives 19, while standing on 3
    // with only level 3 open gives 18. The player's own level never opens a gate of another level.
    for (Case c : {Case{3, 4, 19, "$$LeftClickToUse$$"}, Case{3, 3, 18, "$$LeftClickToActivate$$"},
                   Case{4, 4, 19, "$$LeftClickToUse$$"}, Case{5, 5, 18, "$$LeftClickToActivate$$"}}) {
        SCOPED_TRACE(testing::Message() << "standing on " << c.playerLevel << ", open " << c.openLevel);
        player->position.level = c.playerLevel;
        ItemPtrList& known = player->GetItemList(0);
        // Clears the previous case's entries so the single open level sits at index 0.
        known.DeleteAll();
        known.Add(c.openLevel, 0);
        known.Get(0)->flag = true;
        EXPECT_EQ(gate->GetClickAction(true, false), c.mode);
        std::string hover = gate->GetHoverText(false, true, true);
        EXPECT_NE(hover.find(c.hint), std::string::npos) << hover;
    }
}

TEST_F(ClientClickAction, CreaturesAreAttackedUnlessStealthedPeacefulOrOffering)
{
    auto wolf = Make("ClickStone");
    wolf->canAttack = true;
    EXPECT_EQ(wolf->GetClickAction(true, false), kAttack);
    EXPECT_EQ(wolf->GetClickAction(false, false), kWalkUp);
    player->statusFlags |= PlayerClient::kStatusStealthed;
    // A stealthed player clicking in reach walks up to a creature unless the stealth argument
    // allows the attack.
    EXPECT_EQ(wolf->GetClickAction(true, false), kWalkUp);
    EXPECT_EQ(wolf->GetClickAction(true, true), kAttack);
    // Clears every status flag, not just stealth, before the treaty checks.
    player->statusFlags = 0;
    // A guard of a covenant at peace opens its house instead.
    wolf->covenantIndex = 4;
    SetTreaty(4, 1);
    // A creature of a covenant at peace answers 17 instead of an attack; at state 2 it is attacked
    // again.
    EXPECT_EQ(wolf->GetClickAction(true, true), 17);
    SetTreaty(4, 2);
    EXPECT_EQ(wolf->GetClickAction(true, true), kAttack);
    wolf->covenantIndex = -1;
    wolf->questOffers = {1};
    // With no covenant and a quest offer, a creature answers 24 before the health check below
    // makes it kNone.
    EXPECT_EQ(wolf->GetClickAction(true, true), 24);
    wolf->health = 0;
    EXPECT_EQ(wolf->GetClickAction(true, true), kNone) << "the dead are not acted on";
}

TEST_F(ClientClickAction, LifestonesAndToggleObjectsAndTheOwnCovenantsThings)
{
    auto stone = Make("ClickStone");
    stone->isLifeStone = true;
    stone->covenantIndex = mine.index;
    EXPECT_EQ(stone->GetClickAction(true, false), 19);
    stone->covenantIndex = 7;
    SetTreaty(7, 1);
    // A life stone of another covenant answers kAttack even at peace, unlike the creature that
    // answered 17 at peace.
    EXPECT_EQ(stone->GetClickAction(true, false), kAttack);
    auto lever = Make("ClickStone");
    lever->isToggleUsableObject = true;
    EXPECT_EQ(lever->GetClickAction(true, false), 20);
    player->SetTarget(lever.get(), false);
    player->interactionMode = 20;
    // Mode 21 needs both the target and interaction mode 20 on the player.
    EXPECT_EQ(lever->GetClickAction(true, false), 21) << "the lever the player already pulls";
    // Clears the target so the later lever checks are not the one the player already pulls.
    player->SetTarget(nullptr, false);
    lever->useOnlyWhenSolid = true;
    lever->netSolid = false;
    // With useOnlyWhenSolid set, a lever that is not solid answers kNone.
    EXPECT_EQ(lever->GetClickAction(true, false), kNone);
    auto wall = Make("ClickStone");
    EXPECT_EQ(wall->GetClickAction(true, false), kNone) << "a solid object of no covenant";
    wall->covenantIndex = mine.index;
    // A solid object of the own covenant answers 16; one of no covenant, or one that is not solid,
    // answers kNone.
    EXPECT_EQ(wall->GetClickAction(true, false), 16);
    wall->netSolid = false;
    EXPECT_EQ(wall->GetClickAction(true, false), kNone);
}

TEST_F(ClientClickAction, OutOfReachTheAnswerIsOnlyNothingAttackOrWalkUp)
{
    // Covenant 5 is made and set at peace first, so the sweep's covenants cover none (-1), the own
    // (2) and a peaceful one (5).
    SetTreaty(5, 1);
    bool EntityClient::*kinds[] = {&EntityClient::isNpc,     &EntityClient::isVendor,   &EntityClient::canAttack,
                                   &EntityClient::isStash,   &EntityClient::isPedestal, &EntityClient::isNpcList,
                                   &EntityClient::isGate,    &EntityClient::isLifeStone,
                                   &EntityClient::isToggleUsableObject, &EntityClient::givesQuests,
                                   &EntityClient::canBeRescued, &EntityClient::canBeEscorted};
    // Five records times twelve flags times three covenants, each asked with stealth on and off:
    // 360 calls, all out of reach, each required to be kNone, kAttack or kWalkUp.
    for (const char* recordName : {"ClickPebble", "ClickCoins", "ClickBox", "ClickSpikes", "ClickStone"})
        for (bool EntityClient::*kind : kinds)
            for (int32_t covenant : {-1, 2, 5}) {
                auto entity = Make(recordName);
                (*entity).*kind = true;
                entity->isUsableObject = true;
                entity->covenantIndex = covenant;
                entity->SetMovement(1.0f);
                for (bool stealth : {true, false}) {
                    int32_t answer = entity->GetClickAction(false, stealth);
                    EXPECT_TRUE(answer == kNone || answer == kAttack || answer == kWalkUp)
                        << recordName << " covenant " << covenant << " answered " << answer;
                }
            }
}

TEST_F(ClientClickAction, CreaturesArePickedBeforeGroundThingsAndItemsAreDroppedOnFriendsAndTheNeutral)
{
    auto wolf = Make("ClickStone");
    auto pebble = Make("ClickPebble");
    auto coins = Make("ClickCoins");
    // A plain Object ranks above an item, money ties with an item, and both are above zero; alpha
    // 0 drops even the creature to zero.
    EXPECT_GT(wolf->GetPickPriority(), pebble->GetPickPriority());
    EXPECT_EQ(pebble->GetPickPriority(), coins->GetPickPriority());
    EXPECT_GT(pebble->GetPickPriority(), 0.0f);
    wolf->entityAlpha = 0.0f;
    EXPECT_EQ(wolf->GetPickPriority(), 0.0f) << "a fully transparent entity is never picked";

    auto stranger = Make("ClickStone");
    EXPECT_TRUE(stranger->AcceptsDroppedItem()) << "no covenant";
    stranger->covenantIndex = 7;
    // A thing of another covenant refuses a dropped item unless it can be escorted or carries flag
    // bit 0x200.
    EXPECT_FALSE(stranger->AcceptsDroppedItem()) << "another covenant's";
    stranger->canBeEscorted = true;
    EXPECT_TRUE(stranger->AcceptsDroppedItem()) << "a quest target";
    stranger->canBeEscorted = false;
    stranger->flags |= 0x200;
    EXPECT_TRUE(stranger->AcceptsDroppedItem());
    // Clears the bit so only the covenant decides the last check.
    stranger->flags = 0;
    stranger->covenantIndex = mine.index;
    EXPECT_TRUE(stranger->AcceptsDroppedItem());
}

TEST_F(ClientClickAction, HelpLabelsNameThingsToTakeAndUseInObjectsModeAndLivingMonstersOtherwise)
{
    auto pebble = Make("ClickPebble");
    // A shown item has a help label in objects mode (true) but not in monster mode (false).
    EXPECT_TRUE(pebble->ShouldShowHelp(true));
    EXPECT_FALSE(pebble->ShouldShowHelp(false));
    pebble->entityAlpha = 0.5f;
    EXPECT_FALSE(pebble->ShouldShowHelp(true)) << "an item still fading in";
    auto coins = Make("ClickCoins");
    coins->entityAlpha = 0.5f;
    EXPECT_FALSE(coins->ShouldShowHelp(true)) << "coins still fading in";
    coins->entityAlpha = 1.0f;
    EXPECT_TRUE(coins->ShouldShowHelp(true));
    coins->flags |= 0x1;
    EXPECT_FALSE(coins->ShouldShowHelp(true));

    auto chest = Make("ClickBox");
    EXPECT_TRUE(chest->ShouldShowHelp(true));
    chest->netSolid = false;
    // A chest that is not solid loses its label, as does a lever that must be solid to be used.
    EXPECT_FALSE(chest->ShouldShowHelp(true));
    auto lever = Make("ClickStone");
    lever->isToggleUsableObject = true;
    lever->useOnlyWhenSolid = true;
    EXPECT_TRUE(lever->ShouldShowHelp(true));
    lever->netSolid = false;
    EXPECT_FALSE(lever->ShouldShowHelp(true));
    auto gate = Make("ClickStone");
    EXPECT_FALSE(gate->ShouldShowHelp(true));
    gate->isGate = true;
    EXPECT_TRUE(gate->ShouldShowHelp(true));
    gate->hideFromMiniMap = true;
    // hideFromMiniMap removes a gate's label and showsAltHelp brings it back, but only in objects
    // mode.
    EXPECT_FALSE(gate->ShouldShowHelp(true));
    gate->showsAltHelp = true;
    EXPECT_TRUE(gate->ShouldShowHelp(true));
    EXPECT_FALSE(gate->ShouldShowHelp(false)) << "not a monster";
}

} // namespace
