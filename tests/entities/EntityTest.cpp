// EntityTest -- the host entity: record keys, damage and healing, fading and deletion, attachments, warps, the header and placement bytes.
#include "entities/EntityWorld.h"
#include "entities/ActorWorld.h"
#include "entities/Attachments.h"
#include "entities/EntityCovenant.h"
#include "entities/Gate.h"
#include "entities/ItemGround.h"
#include "entities/Player.h"
#include "entities/Sentient.h"
#include "entities/Stash.h"

#include "core/MessageBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// EntityRules runs in a plain entity world. EntityTraits runs in a world that can also spawn
// actors, which the class-by-class test needs.
class EntityRules : public EntityWorld {};
class EntityTraits : public ActorWorld {};

// The header bytes as words: ints and floats both as their 32-bit patterns.
class HeaderWords {
public:
    // Copying the bytes keeps the exact bit pattern, so a float such as 0.5f is compared word for
    // word against what the header wrote rather than by value. Returning *this lets the expected
    // header be built as one chain.
    HeaderWords& Int(int32_t value)
    {
        uint32_t word;
        std::memcpy(&word, &value, 4);
        words.push_back(word);
        return *this;
    }
    HeaderWords& Float(float value)
    {
        uint32_t word;
        std::memcpy(&word, &value, 4);
        words.push_back(word);
        return *this;
    }
    std::vector<uint32_t> words;
};

// Reads the buffer as whole 32-bit words in host byte order. Any bytes past the last full word are
// dropped.
std::vector<uint32_t> WordsOf(const MessageBuffer& buffer)
{
    std::vector<uint32_t> words(buffer.Size() / 4);
    std::memcpy(words.data(), buffer.Data(), words.size() * 4);
    return words;
}

} // namespace

// Named keys come back as numbers: InitDirection East gives facing 2, and SolidType Transparent
// gives solid type 2. Hidden and HideModel both land in flags, and UseStatusEffect is resolved to
// the Boost entry.
TEST_F(EntityRules, LoadReadsTheKeysAndKeepsDefaultsWhereTheyAreAbsent)
{
    LoadRecords("Rock\n{\n InitDirection East\n Radius 12.5\n SolidType Transparent\n LightFalloff 3\n"
                " BlocksSight 1\n Hidden 1\n HideModel 1\n UseStatusEffect Boost\n}\n"
                "Flat\n{\n Scale 0\n}\nBoost\n{\n Type StatusEffect\n}\n");
    Entity rock;
    rock.SetEntry(database.FindEntryByName("Rock"));
    EXPECT_EQ(rock.facing, 2);
    EXPECT_FLOAT_EQ(rock.radius, 12.5f);
    EXPECT_EQ(rock.solidType, 2);
    EXPECT_FLOAT_EQ(rock.lightFalloff, 3.0f);
    EXPECT_TRUE(rock.blocksSight);
    EXPECT_EQ(rock.flags, EntityFlag::Hidden | EntityFlag::HideModel);
    EXPECT_EQ(rock.useStatusEffect, database.FindEntryByName("Boost"));
    Entity flat;
    flat.SetEntry(database.FindEntryByName("Flat"));
    // A Scale of 0 is treated as absent. A record with no InitDirection leaves facing at 6.
    EXPECT_FLOAT_EQ(flat.scale, 1.0f) << "a Scale of 0 keeps the default";
    EXPECT_EQ(flat.facing, 6);
}

// Each case sets max health, health, flags and an amount. Flag 0x2 leaves health untouched. Flag
// 0x20 turns an 80-point hit on 50 into full health of 100, while a 20-point hit still takes 20.
// Negative amounts heal up to max health: 90 plus 30 stops at 100. With max health 0, a health of
// 7 still drops to 2.
TEST_F(EntityRules, DamageMatrix)
{
    struct Case {
        int32_t maxHealth, health;
        uint32_t flags;
        int32_t amount, expected;
    };
    const Case cases[] = {
        {100, 50, 0, 20, 30},    {100, 50, 0, 80, 0},      {100, 0, 0, 10, 0},
        {100, 50, 0x2, 20, 50},  {100, 50, 0x20, 80, 100}, {100, 50, 0x20, 20, 30},
        {0, 0, 0, 5, 0},         {0, 7, 0, 5, 2},          {100, 90, 0, -30, 100},
        {100, 50, 0, -30, 80},   {0, 0, 0, -5, 0},
    };
    for (const Case& c : cases) {
        Entity entity;
        entity.maxHealth = c.maxHealth;
        entity.health = c.health;
        entity.flags = c.flags;
        entity.TakeDamage(c.amount, nullptr, false, false);
        EXPECT_EQ(entity.health, c.expected) << c.maxHealth << "/" << c.health << " flags " << c.flags << " amount "
                                             << c.amount;
    }
}

TEST_F(EntityRules, HealReturnsTheGainAndShowsTheAmountAskedFor)
{
    Entity* entity = Spawn();
    entity->maxHealth = 100;
    entity->health = 90;
    // Going from 90 to 100 is a gain of 10, which is what Heal returns. The shown line, though, is
    // "+30", the amount asked for.
    EXPECT_EQ(entity->Heal(30, nullptr, true), 10);
    EXPECT_EQ(entity->health, 100);
    ASSERT_EQ(game.lines.size(), 1u);
    EXPECT_EQ(game.lines[0], "dmg 0 +30");
    EXPECT_EQ(entity->Heal(5, nullptr, true), 0);
    EXPECT_EQ(game.lines.size(), 1u) << "a heal at full health shows nothing";
    entity->health = 0;
    EXPECT_EQ(entity->Heal(5, nullptr, true), 0) << "the dead do not heal";
    // A default entity has no health and stays at 0 after a heal.
    Entity healthless;
    healthless.Heal(5, nullptr, false);
    EXPECT_EQ(healthless.health, 0);
}

TEST_F(EntityRules, FadeToZeroSecondsIsImmediateAndToTheSameAlphaSchedulesNothing)
{
    Entity* entity = Spawn();
    // A zero duration sets alpha at once. A later fade to the same alpha queues no action.
    entity->FadeTo(0.25f, 0.0f);
    EXPECT_FLOAT_EQ(entity->alpha, 0.25f);
    entity->FadeTo(0.25f, 5.0f);
    EXPECT_EQ(game.CountPendingActions(), 0);
}

TEST_F(EntityRules, FadeArrivesAtItsTargetOnTime)
{
    Entity* entity = Spawn();
    entity->FadeTo(0.0f, 1.0f);
    // Half the duration brings alpha roughly halfway, within 0.06. The full duration lands exactly
    // on the target and leaves no action pending.
    game.StepFor(0.5f);
    EXPECT_NEAR(entity->alpha, 0.5f, 0.06f);
    game.StepFor(0.5f);
    EXPECT_FLOAT_EQ(entity->alpha, 0.0f);
    EXPECT_EQ(game.CountPendingActions(), 0);
}

TEST_F(EntityRules, FadeWhoseStepRoundsAwayStillEnds)
{
    Entity* entity = Spawn();
    entity->alpha = 1.0f;
    // Two fades one after the other, toward targets that lie within rounding distance of 1.0, must
    // still finish. After 0.2 seconds alpha equals the second target and nothing stays queued.
    entity->FadeTo(1.0f - 1e-9f + 1e-7f, 0.2f);
    entity->FadeTo(0.9999999f, 0.2f);
    game.StepFor(0.2f);
    EXPECT_FLOAT_EQ(entity->alpha, 0.9999999f);
    EXPECT_EQ(game.CountPendingActions(), 0);
}

TEST_F(EntityRules, FadeOutAndDeleteRemovesTheEntityAfterItsSeconds)
{
    Entity* entity = Spawn();
    int32_t number = entity->entityNumber;
    entity->FadeOutAndDelete(2.0f);
    // Just short of two seconds the entity is still present, and the next step removes it along
    // with its pending action.
    game.StepFor(1.95f);
    ASSERT_EQ(game.GetEntity(number), entity);
    game.Step();
    EXPECT_EQ(game.GetEntity(number), nullptr);
    EXPECT_EQ(game.CountPendingActions(), 0);
}

TEST_F(EntityRules, AttachmentsGoWithTheirParent)
{
    Entity* parent = Spawn();
    // The attachment is created for the parent with the tag name "tag_hand" and a scale of 2.
    Entity* child = Entity::CreateAttachment(nullptr, parent, "", "tag_hand", 2.0f);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->parentNumber, parent->entityNumber);
    // With no model on the parent there are no tags to look up, so the tag index is -1.
    EXPECT_EQ(child->parentTag, -1) << "a parent without a model has no tags";
    EXPECT_FLOAT_EQ(child->scale, 2.0f);
    EXPECT_FALSE(child->IsFree());
    EXPECT_EQ(CountAttachedTo(game, *parent), 1);
    int32_t childNumber = child->entityNumber;
    // Removing and deleting the parent takes the attached child out of the entity table as well.
    game.RemoveEntity(parent);
    delete parent;
    EXPECT_EQ(game.GetEntity(childNumber), nullptr);
}

TEST_F(EntityRules, EachAttachmentDefinitionHangsOneModelAndAnUnknownNameNone)
{
    LoadRecords("Glow\n{\n Type Attachment\n Alternative Effects/glow.mdl tag_head 0.5\n}\n"
                "Brand\n{\n Type Attachment\n Alternative props/torch.mdl weapon 2\n}\n"
                "Bearer\n{\n Attachment Glow\n Attachment Nothing\n Attachment Brand\n}\n");
    Entity* listed = Spawn();
    // The null entry is skipped, as is the unknown "Nothing" attachment in the record. Both routes
    // therefore hang exactly two children, with scales 0.5 and 2.0 in the order given.
    listed->AddAttachments({gameData.FindAttachment("Glow"), nullptr, gameData.FindAttachment("Brand")});
    Entity* recorded = Spawn();
    recorded->AddAttachmentsFromRecord(database.FindEntryByName("Bearer"));
    for (const Entity* parent : {listed, recorded}) {
        std::vector<float> scales;
        for (int32_t number = 0; number < GameServices::kMaxEntities; ++number)
            if (const Entity* child = game.GetEntity(number); child && child->parentNumber == parent->entityNumber)
                scales.push_back(child->scale);
        EXPECT_EQ(scales, (std::vector<float>{0.5f, 2.0f}));
    }
}

TEST_F(EntityRules, DetachedChildOutlivesItsFormerParent)
{
    Entity* parent = Spawn();
    Entity* child = Entity::CreateAttachment(nullptr, parent, "", "", 1.0f);
    // Once detached, the child no longer counts toward the parent and survives the parent's
    // deletion.
    child->DetachFromParent();
    EXPECT_EQ(CountAttachedTo(game, *parent), 0);
    EXPECT_TRUE(child->IsFree());
    game.RemoveEntity(parent);
    delete parent;
    EXPECT_EQ(game.GetEntity(child->entityNumber), child);
}

TEST_F(EntityRules, RemovingAnAttachmentMatchesTagAndModel)
{
    Entity* parent = Spawn();
    Entity* child = Entity::CreateAttachment(nullptr, parent, "", "tag_head", 1.0f);
    // The tags match, since both are -1 on a parent with no model, but the child was made with no
    // model name, so nothing is removed.
    EXPECT_FALSE(parent->RemoveAttachment("tag_head", "Effects/glow.mdl"));
    EXPECT_TRUE(parent->RemoveAttachment("tag_missing", ""))
        << "both tags are missing on a model-less parent, so both are -1";
    EXPECT_FALSE(parent->RemoveAttachment("tag_missing", "")) << "the one removed no longer hangs there";
    int32_t number = child->entityNumber;
    // The removed child leaves the table only after the next step.
    game.Step();
    EXPECT_EQ(game.GetEntity(number), nullptr);
    EXPECT_EQ(CountAttachedTo(game, *parent), 0);
}

TEST_F(EntityRules, TemporaryAttachmentIsShownAndGoesAfterItsTime)
{
    Entity* parent = Spawn();
    Entity::AttachTemporary(parent, "Effects/levelup.mdl", "tag_helmet", 0.5f);
    ASSERT_EQ(CountAttachedTo(game, *parent), 1);
    for (int32_t i = 0; i < GameServices::kMaxEntities; ++i) {
        const Entity* child = game.GetEntity(i);
        if (child && child->parentNumber == parent->entityNumber) {
            // The temporary attachment must be drawable, so HideModel stays clear.
            EXPECT_EQ(child->flags & EntityFlag::HideModel, 0u) << "a client draws nothing of a HideModel entity";
        }
    }
    // An empty model name adds nothing, so the count stays at 1. The first attachment then goes
    // once its 0.5 seconds have passed.
    Entity::AttachTemporary(parent, "", "tag_helmet", 0.5f);
    EXPECT_EQ(CountAttachedTo(game, *parent), 1) << "no model, no attachment";
    game.StepFor(0.5f);
    EXPECT_EQ(CountAttachedTo(game, *parent), 0);
}

TEST_F(EntityRules, WarpNeverLandsOnLevelMinusOne)
{
    Entity* entity = Spawn(100, 100);
    // Level -1 and level 7, which the world does not know, both leave the entity on level 0. A NaN
    // x coordinate leaves x at 100.
    WorldPos bad = At(50, 50, -1);
    entity->Warp(bad);
    EXPECT_EQ(entity->position.level, 0);
    entity->Warp(At(50, 50, 7));
    EXPECT_EQ(entity->position.level, 0) << "a level the world does not know";
    entity->Warp(At(std::nanf(""), 50));
    EXPECT_FLOAT_EQ(entity->position.x, 100.0f);
    // With every spot blocked, the warp still takes the requested position and makes it the move
    // target too.
    game.bodyBlocked = [](const WorldPos&) { return true; };
    entity->Warp(At(300, 400));
    EXPECT_EQ(entity->position.level, 0) << "no free spot: the requested position";
    EXPECT_FLOAT_EQ(entity->position.x, 300.0f);
    EXPECT_FLOAT_EQ(entity->moveTarget.y, 400.0f);
}

TEST_F(EntityRules, WarpNearTakesTheFirstFreeRing)
{
    Entity* entity = Spawn(100, 100);
    entity->radius = 5.0f;
    // Every spot with y above 999 is blocked, so the target spot is not free. The expected landing
    // point is one grid step lower on both axes.
    game.bodyBlocked = [](const WorldPos& where) { return where.y > 1000.0f - 1.0f; };
    Entity::WarpEntityNear(*entity, At(1000, 1000));
    float g = Tuning().gridSize.y;
    EXPECT_FLOAT_EQ(entity->position.y, 1000.0f - g);
    EXPECT_FLOAT_EQ(entity->position.x, 1000.0f - g);
}

TEST_F(EntityRules, HeaderBytesOfAPlainEntity)
{
    LoadRecords("Crate\n{\n Radius 4\n}\n");
    Entity* crate = Spawn(10.5f, 20.25f);
    crate->SetEntry(database.FindEntryByName("Crate"));
    crate->maxHealth = 30;
    crate->health = 12;
    crate->covenantIndex = 2;
    crate->flags = 0x401;
    crate->facing = 3;
    crate->alpha = 0.5f;
    crate->visualFlags[1] = true;
    // The header is checked word by word against the expected sequence: entity number, entry id,
    // flags, the covenant index 2, position, health 12 over a maximum of 30, facing 3, scale 1 and
    // alpha 0.5.
    MessageBuffer buffer;
    crate->WriteNetHeader(buffer);
    HeaderWords expected;
    expected.Int(crate->entityNumber).Int(database.FindEntryByName("Crate")->GetId()).Int(0x401).Int(1).Int(2);
    expected.Int(0).Float(10.5f).Float(20.25f).Int(-1).Float(0).Float(0);
    expected.Int(-1).Int(-1);
    // The light colour is whatever the entity holds by default, so it is read back from the entity
    // rather than written out as numbers.
    Color defaultLight = crate->lightColor;
    expected.Float(defaultLight.r).Float(defaultLight.g).Float(defaultLight.b).Float(0).Float(0).Float(0);
    expected.Int(-1).Int(12).Int(30).Int(-1).Int(0).Int(0).Int(3).Float(1.0f).Float(0.5f);
    // The first visual flag is the placement flag, set on a plain entity.
    expected.Int(8).Int(1).Int(1).Int(0).Int(0).Int(0).Int(0).Int(0).Int(0);
    expected.Int(0).Int(0);
    EXPECT_EQ(WordsOf(buffer), expected.words);
}

// The placement holds a level, x, y, a number and a name. Every shorter prefix must be refused and
// leave all the outputs untouched, including the cut that ends inside the string.
TEST_F(EntityRules, PlacementReadRefusesEveryCut)
{
    MessageBuffer whole;
    whole.WriteInt(3);
    whole.WriteFloat(1.5f);
    whole.WriteFloat(2.5f);
    whole.WriteInt(77);
    whole.WriteString("ObjectTorch");
    for (size_t cut = 0; cut < whole.Size(); ++cut) {
        MessageBuffer part;
        part.WriteBytes(whole.Data(), cut);
        WorldPos where = At(9, 9);
        int32_t number = -5;
        std::string name = "kept";
        EXPECT_FALSE(Entity::ReadEntityPlacement(part, where, number, name)) << cut;
        EXPECT_EQ(number, -5);
        EXPECT_EQ(name, "kept");
        EXPECT_FLOAT_EQ(where.x, 9.0f);
    }
    WorldPos where;
    int32_t number = 0;
    std::string name;
    ASSERT_TRUE(Entity::ReadEntityPlacement(whole, where, number, name));
    EXPECT_EQ(where.level, 3);
    EXPECT_FLOAT_EQ(where.y, 2.5f);
    EXPECT_EQ(number, 77);
    EXPECT_EQ(name, "ObjectTorch");
}

TEST_F(EntityRules, RelativeDirectionCountsFromTheFacing)
{
    Entity* looker = Spawn(100, 100);
    Entity* other = Spawn(100, 200);
    looker->facing = 0;  // north
    // The other entity lies along +y from the looker. Turning the facing from 0 to 4 moves the
    // reported direction from 2 to 6.
    EXPECT_EQ(looker->RelativeDirectionTo(*other), 2) << "straight ahead is East";
    looker->facing = 4;
    EXPECT_EQ(looker->RelativeDirectionTo(*other), 6) << "straight behind is West";
}

TEST_F(EntityRules, HealthFractionOfAnEntityWithoutHealthIsOne)
{
    Entity entity;
    // With a max health of 0 the fraction is 1 instead of a division by zero. With a max of 40, a
    // health of 10 gives 0.25.
    EXPECT_FLOAT_EQ(entity.GetHealthFraction(), 1.0f);
    entity.maxHealth = 40;
    entity.health = 10;
    EXPECT_FLOAT_EQ(entity.GetHealthFraction(), 0.25f);
    EXPECT_FALSE(entity.IsDead());
    entity.health = 0;
    EXPECT_TRUE(entity.IsDead());
}

TEST_F(EntityRules, ModelEntityIsAddedAndGoesAfterItsSeconds)
{
    // The spawned effect is drawable and stays for its 2 seconds. The step after that removes it.
    Entity* shown = game.SpawnModelEntity("Effects/fireExplosion.mdl", At(40, 60), 2.0f);
    ASSERT_NE(shown, nullptr);
    int32_t number = shown->entityNumber;
    EXPECT_EQ(game.GetEntity(number), shown);
    EXPECT_FLOAT_EQ(shown->position.y, 60.0f);
    EXPECT_EQ(shown->flags & EntityFlag::HideModel, 0u) << "a client draws nothing of a HideModel entity";
    game.StepFor(1.95f);
    EXPECT_EQ(game.GetEntity(number), shown);
    game.Step();
    EXPECT_EQ(game.GetEntity(number), nullptr);
}

TEST_F(EntityRules, AGoneModelEntityComesBackForTheNextEffectAsANewOne)
{
    Entity* first = game.SpawnModelEntity("Effects/fireExplosion.mdl", At(40, 60), 1.0f);
    ASSERT_NE(first, nullptr);
    // The safe pointer must read null once the effect is gone, even though the same object is
    // later handed out again.
    SafePointer watcher(first);
    first->visualFlags[2] = true;
    first->alpha = 0.5f;
    first->facing = 3;
    // While the first effect is alive, a second request gets a different object.
    Entity* alongside = game.SpawnModelEntity("Effects/miss.mdl", At(1, 1), 5.0f);
    EXPECT_NE(alongside, first) << "a living effect is never handed out again";
    game.StepFor(1.05f);
    EXPECT_EQ(watcher.Get(), nullptr) << "what aimed at the gone effect reads nothing";
    Entity* second = game.SpawnModelEntity("Effects/miss.mdl", At(5, 6), 1.0f);
    // Reuse resets the object completely: model name, flags, visual flags, alpha and facing all
    // return to their defaults, and the new position is taken.
    ASSERT_EQ(second, first) << "the same object, kept for the next effect";
    // The stored name sits under Models/ with a lowercase effects folder.
    EXPECT_EQ(second->modelName, "Models/effects/miss.mdl");
    EXPECT_EQ(second->flags, 0u);
    EXPECT_FALSE(second->visualFlags[2]);
    EXPECT_FLOAT_EQ(second->alpha, 1.0f);
    EXPECT_EQ(second->facing, Entity().facing);
    EXPECT_FLOAT_EQ(second->position.x, 5.0f);
    EXPECT_EQ(game.GetEntity(second->entityNumber), second);
    game.StepFor(1.05f);
    EXPECT_EQ(game.GetEntity(second->entityNumber), nullptr) << "and it goes again after its own seconds";
}

TEST_F(EntityRules, ModelEntityRefusedByAFullTableIsNotLeft)
{
    // Filling all kMaxEntities slots leaves no room, so the model entity request returns null.
    for (int32_t i = 0; i < GameServices::kMaxEntities; ++i)
        game.AddEntity(new Entity());
    EXPECT_EQ(game.SpawnModelEntity("Effects/miss.mdl", At(1, 1), 1.0f), nullptr);
}

TEST_F(EntityRules, WorldEventsCarryTheEntityAndItsPlace)
{
    Entity* entity = Spawn(7, 8);
    entity->QueueWorldEvent("Sounds/door.ogg", 100.0f, 0.0f);
    // An empty name queues nothing, so only the door sound is recorded, with the entity's number,
    // position and radius.
    entity->QueueWorldEvent("", 100.0f, 0.0f);
    ASSERT_EQ(game.worldEvents.size(), 1u);
    const WorldEventRequest& request = game.worldEvents[0];
    EXPECT_EQ(request.name, "Sounds/door.ogg");
    EXPECT_EQ(request.entityNumber, entity->entityNumber);
    EXPECT_FLOAT_EQ(request.position.x, 7.0f);
    EXPECT_FLOAT_EQ(request.radius, 100.0f);
}

TEST_F(EntityRules, UseEffectGoesToTheUserAndEndsWithTheUse)
{
    LoadRecords("Fountain\n{\n UseStatusEffect Refresh\n}\nRefresh\n{\n Type StatusEffect\n Forever 1\n}\n");
    Entity* fountain = Spawn();
    fountain->SetEntry(database.FindEntryByName("Fountain"));
    auto* drinker = Spawn<Sentient>();
    // Using the fountain puts its status effect on the user. Ending the use removes it by the next
    // effect update, even though the effect is marked to last forever.
    fountain->OnUsedBy(drinker);
    ASSERT_EQ(drinker->GetStatusEffects().size(), 1u);
    fountain->OnUseEnded(drinker);
    drinker->UpdateStatusEffects(0.05f);
    EXPECT_TRUE(drinker->GetStatusEffects().empty());
    // A use with no user is also exercised, and the test expects it not to crash.
    fountain->OnUsedBy(nullptr);
}

TEST_F(EntityRules, CovenantHomeAnswersItsDefences)
{
    class HomeCovenant : public EntityCovenant {
    public:
        bool IsMember(const Sentient&) const override { return false; }
        WorldPos GetHomePosition() const override { return {}; }
        Entity* GetHomeEntity() const override { return home; }
        // 1000 plus the stat number makes any value that came from the home easy to tell apart
        // from an ordinary stat.
        int32_t GetHomeStat(int32_t stat) const override { return 1000 + stat; }
        void RecomputeTotals() override {}
        void ModifyMemberStat(int32_t, int32_t&, int32_t) const override {}
        void OnMemberDied(Sentient&) override {}
        void RecordMemberExperience(int32_t, int32_t, float) override {}
        void OnMemberGainedExperience(Sentient&, int32_t) override {}
        bool IsRaiding() const override { return false; }
        bool IsBeingRaided() const override { return false; }
        int32_t GetRaidTarget() const override { return -1; }
        bool IsRecruitRaiding(const Actor&) const override { return false; }
        bool HasActiveAdventure() const override { return false; }
        bool GetTravelDestination(WorldPos&) const override { return false; }
        Entity* home = nullptr;
    } covenant;
    game.covenants.push_back(&covenant);
    Entity* house = Spawn();
    house->covenantIndex = 0;
    // Defence stats come from the covenant only when the entity is the covenant's home. Level does
    // not come from there.
    EXPECT_EQ(house->GetStat(CharacterStat::Armor), 0) << "not the home yet";
    covenant.home = house;
    EXPECT_EQ(house->GetStat(CharacterStat::Armor), 1000 + CharacterStat::Armor);
    EXPECT_EQ(house->GetStat(CharacterStat::ResistanceMagic), 1000 + CharacterStat::ResistanceMagic);
    EXPECT_EQ(house->GetStat(CharacterStat::Level), 0);
    // An index with no covenant behind it falls back to 0.
    house->covenantIndex = 3;
    EXPECT_EQ(house->GetStat(CharacterStat::Armor), 0) << "no covenant of that index";
}

// The neutral queries and hooks, the owned stats and the busy test, class by class.
TEST_F(EntityTraits, EachClassAnswersTheNeutralQueriesAsItsKindDoes)
{
    // The player event class is registered before any player is spawned.
    Player::RegisterEventClass(events, types);
    auto* busyPlayer = Spawn<Player>();
    // Interaction mode 2 is what makes this player count as busy.
    busyPlayer->interactionMode = 2;
    Actor* townsman = SpawnActor();
    townsman->npc = true;
    Actor* figure = SpawnActor();
    figure->questFigure = true;
    struct Case {
        const char* what;
        Entity* entity;
        bool ordinary, ownsStats, busy, traitS;
    };
    // The four flag columns are ordinary, owns stats, busy and TraitS. They vary by kind:
    // monsters, plain entities and sentients are ordinary, while NPCs, quest figures, players,
    // gates, ground items and stashes are not.
    const Case cases[] = {
        {"plain entity", Spawn(), true, false, false, true},
        {"sentient", Spawn<Sentient>(), true, true, false, true},
        {"monster", SpawnActor(), true, true, false, true},
        {"monster of a type that says no", SpawnActor("MonsterHider"), true, true, false, false},
        {"town NPC", townsman, false, true, false, true},
        {"quest figure", figure, false, true, false, true},
        {"idle player", Spawn<Player>(), false, true, false, true},
        {"player in mode 2", busyPlayer, false, true, true, true},
        {"gate", Spawn<Gate>(), false, false, false, true},
        {"item on the ground", Spawn<ItemGround>(), false, false, false, true},
        {"stash", Spawn<Stash>(), false, false, false, true},
    };
    for (const Case& c : cases) {
        Entity* e = c.entity;
        // Every kind answers TraitA, TraitB and TraitF with true and ValueA with 0.
        EXPECT_TRUE(e->TraitA() && e->TraitB() && e->TraitF()) << c.what;
        EXPECT_EQ(e->ValueA(), 0) << c.what;
        EXPECT_EQ(e->TraitL(), c.ordinary) << c.what;
        const IntArray* owned = e->GetOwnedPart();
        EXPECT_EQ(owned != nullptr, c.ownsStats) << c.what;
        // The stats view is the owned part, and both are null for kinds that own no stats.
        EXPECT_EQ(e->GetStats(), owned) << c.what << ": the stats view is the owned part";
        int32_t health = e->health;
        uint32_t flags = e->flags;
        // The hooks are called with arbitrary arguments and must change neither health nor flags.
        e->HookD(1, 2, e);
        e->HookF(3);
        EXPECT_EQ(e->health, health) << c.what;
        EXPECT_EQ(e->flags, flags) << c.what;
        if (auto* sentient = dynamic_cast<Sentient*>(e)) {
            // For sentients the owned part is their own stats member.
            EXPECT_EQ(owned, &sentient->stats) << c.what;
            EXPECT_EQ(sentient->TraitP(), c.busy) << c.what;
            EXPECT_EQ(sentient->TraitS(), c.traitS) << c.what;
        }
    }
}
