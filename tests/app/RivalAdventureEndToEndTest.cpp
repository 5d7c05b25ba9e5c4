// RivalAdventureEndToEndTest -- the shipped game offscreen: once the player has stepped out of the town a rival's party sets out, and its leader walks about the level it adventures on, away from home, while the player stands there to see it; a town attack calls the parties home, and their leaders walk to it and beat it down.
#include "app/OffscreenShots.h"

#include "core/RandomSystem.h"
#include "covenants/ActorCovenant.h"
#include "covenants/Recruit.h"
#include "server/quests/GameQuests.h"
#include "world/Level.h"
#include "world/LevelData.h"
#include "world/LevelGenerator.h"
#include "world/World.h"

#include <cstdlib>

namespace {

class RivalAdventureEndToEnd : public OffscreenShotGame {
protected:
    void SetUp() override
    {
        if (!std::getenv("EMBERLODE_GAME_DIR"))
            GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
        StartShippedGame();
    }

    void TearDown() override { KeepFailedFrame("RivalAdventureEndToEnd"); }

    // The player warped to the start of the level, until the client stands there too.
    void GoTo(int32_t level)
    {
        HostPlayer()->Warp(gGame->GetStartPosition(level));
        FramesUntil([level] { return Local() && Local()->GetPosition().level == level; }, 120);
        ASSERT_EQ(Local()->GetPosition().level, level);
    }

    // A frame of a quarter second, the most game time the world host runs in one frame.
    void LongFrame()
    {
        now += 250;
        app.RunFrame();
    }

    // The leader of the first rival out on an adventure; null when none is.
    static Recruit* AdventuringLeader()
    {
        for (int32_t i = 0; i < gGame->GetCovenantCount(); ++i)
            if (auto* rival = dynamic_cast<ActorCovenant*>(gGame->GetCovenant(i));
                rival && rival->activity == ActorCovenant::Adventuring)
                for (int32_t slot = 0; slot < rival->GetRecruitSlots(); ++slot)
                    if (Recruit* recruit = rival->GetRecruitRecord(slot); recruit && recruit->isHero && recruit->GetActor())
                        return recruit;
        return nullptr;
    }
};

} // namespace

// Where a rival adventures is a level like any other: a player who goes there finds its leader
// roaming it, not standing still nor taken home.
TEST_F(RivalAdventureEndToEnd, ARivalsLeaderWalksTheLevelItAdventuresOnAwayFromHome)
{
    ASSERT_NO_FATAL_FAILURE(StartBoth());
    HostPlayer()->flags |= EntityFlag::Invulnerable;
    const int32_t town = HostPlayer()->position.level;
    int32_t beside = -1;
    for (int32_t direction = 0; direction < kWorldDirectionCount && beside == -1; ++direction)
        beside = gWorld->GetNeighbourLevel(town, direction);
    // The player's first step out of the town wakes the world, and the rivals set out.
    ASSERT_NO_FATAL_FAILURE(GoTo(beside));
    Recruit* leader = nullptr;
    for (int i = 0; i < 240 && !(leader = AdventuringLeader()); ++i)
        LongFrame();
    ASSERT_NE(leader, nullptr) << "no rival set out within a minute of the player leaving the town";
    const int32_t level = leader->assignedLevel;
    ASSERT_TRUE(level != town && level != -1) << level;
    ASSERT_NO_FATAL_FAILURE(GoTo(level));
    // A level no one held before is made over the next frames, not at the warp.
    FramesUntil([level] { return gWorld->IsLevelGenerated(level); }, 120);
    ASSERT_TRUE(gWorld->IsLevelGenerated(level));
    EXPECT_FALSE(gWorld->IsCellBlocked(leader->GetActor()->position)) << "the leader stands inside rock on level " << level;
    // The level's own creatures taken away: a fight with one is the roll's, not the roaming asked here.
    std::vector<int32_t> near;
    gGame->CollectEntitiesNear(leader->GetActor()->position, 4096.0f, false, near);
    for (int32_t number : near) {
        auto* creature = dynamic_cast<Actor*>(gGame->GetEntity(number));
        if (creature && creature->GetMonsterType() && !creature->GetCovenant() && creature->position.level == level) {
            gGame->RemoveEntity(creature);
            delete creature;
        }
    }

    // Half a minute of game time on its level.
    WorldPos last = leader->GetActor()->position;
    double walked = 0.0;
    int32_t offLevel = 0;
    for (int i = 0; i < 120; ++i) {
        LongFrame();
        ASSERT_NE(leader->GetActor(), nullptr) << "the leader is gone";
        const WorldPos& at = leader->GetActor()->position;
        offLevel += at.level != level ? 1 : 0;
        walked += at.level == level && last.level == level ? Vector2Length(last.DeltaTo(at)) : 0.0;
        last = at;
    }
    EXPECT_EQ(offLevel, 0) << "the leader left level " << level << " while it adventured there";
    EXPECT_GT(walked, 500.0) << "the leader stood about on level " << level;
}

// Mended: the search for open ground around a leader sent to a level not made yet reached only
// half a level's width, so a leader set down near one edge of a level whose ground lay at the
// other still stood in rock once the level was made, and never moved all its adventure.
TEST_F(RivalAdventureEndToEnd, ARivalsLeaderSentToALevelNotMadeStandsOnOpenGroundOnceItIsMade)
{
    // A world in which two levels have their ground far from where the leader is set down.
    gRandomSystem->SetState(RandomStream::GameData, 116);
    ASSERT_NO_FATAL_FAILURE(StartBoth());
    auto* rival = dynamic_cast<ActorCovenant*>(gGame->GetCovenant(0));
    ASSERT_NE(rival, nullptr);
    Recruit* leader = nullptr;
    for (int32_t slot = 0; slot < rival->GetRecruitSlots(); ++slot)
        if (Recruit* recruit = rival->GetRecruitRecord(slot); recruit && recruit->isHero && recruit->GetActor())
            leader = recruit;
    ASSERT_NE(leader, nullptr);
    Actor* actor = leader->GetActor();
    int32_t sent = 0;
    for (int32_t level = 1; level < gWorld->GetLevelCount(); ++level) {
        if (gWorld->IsLevelGenerated(level))
            continue;
        rival->activity = ActorCovenant::Adventuring;
        leader->assignedLevel = level;
        rival->TeleportMember(*actor);
        ASSERT_EQ(actor->position.level, level);
        // The level made as a player's coming makes it.
        Level* record = gWorld->GetLevel(level);
        LevelGenerator::AddReference(*record, kLevelReferenceActive);
        for (int i = 0; i < 50 && !(record->data && record->data->announced); ++i)
            gWorld->UpdateLevelGeneration();
        ASSERT_TRUE(record->data && record->data->announced) << level;
        EXPECT_FALSE(gGame->IsBodyBlocked(actor->position, actor->radius))
            << "the leader stands inside rock on level " << level << " at " << actor->position.x << ", "
            << actor->position.y;
        ++sent;
    }
    EXPECT_GE(sent, 8) << "the leader was sent to few levels not made yet";
}

// A town attack calls every rival's party home; each leader walks to the attack, and the rivals
// beat its gate and band down while the player only watches, so no attack keeps them home for good.
TEST_F(RivalAdventureEndToEnd, RivalsCalledHomeByATownAttackWalkToItAndBeatItDown)
{
    ASSERT_NO_FATAL_FAILURE(StartBoth());
    HostPlayer()->flags |= EntityFlag::Invulnerable;
    const int32_t town = HostPlayer()->position.level;
    const WorldPos start = HostPlayer()->position;
    int32_t beside = -1;
    for (int32_t direction = 0; direction < kWorldDirectionCount && beside == -1; ++direction)
        beside = gWorld->GetNeighbourLevel(town, direction);
    ASSERT_NO_FATAL_FAILURE(GoTo(beside));
    HostPlayer()->Warp(start);
    gGame->GetQuests().StartQuest(gDatabase->FindEntryByName("QuestTownAttack"), nullptr, -1);
    WorldPos attack;
    ASSERT_TRUE(gGame->FindOpenQuestPlace(QuestType::TownAttack, attack));
    float nearest = 1.0e9f;
    // Up to twenty game minutes.
    for (int i = 0; i < 4800 && gGame->HasOpenQuest(QuestType::TownAttack, nullptr); ++i) {
        LongFrame();
        for (int32_t c = 0; c < gGame->GetCovenantCount(); ++c)
            if (auto* rival = dynamic_cast<ActorCovenant*>(gGame->GetCovenant(c)))
                if (const Entity* leader = rival->GetLeader(); leader && leader->position.level == attack.level)
                    nearest = std::min(nearest, leader->position.Distance2D(attack));
    }
    EXPECT_LT(nearest, 300.0f) << "no rival's leader came to the attack";
    EXPECT_FALSE(gGame->HasOpenQuest(QuestType::TownAttack, nullptr)) << "the rivals left the attack standing";
}
