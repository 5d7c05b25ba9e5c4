// RivalAdventureEndToEndTest -- the shipped game offscreen: once the player has stepped out of the town a rival's party sets out, and its leader walks about the level it adventures on, away from home, while the player stands there to see it.
#include "app/OffscreenShots.h"

#include "covenants/ActorCovenant.h"
#include "covenants/Recruit.h"
#include "entities/Player.h"
#include "server/Game.h"
#include "world/World.h"

#include <cmath>
#include <cstdlib>

namespace {

// A quarter second a frame: the most game time the world host runs in one frame.
constexpr uint32_t kAdventureFrameMs = 250;

class RivalAdventureEndToEnd : public OffscreenShotGame {
protected:
    void SetUp() override
    {
        if (!std::getenv("EMBERLODE_GAME_DIR"))
            GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
        StartShippedGame();
    }

    void TearDown() override { KeepFailedFrame("RivalAdventureEndToEnd"); }

    void LongFrame()
    {
        now += kAdventureFrameMs;
        app.RunFrame();
    }

    // The player warped to the spot, until the client stands there too.
    void WarpPlayer(const WorldPos& spot)
    {
        HostPlayer()->Warp(spot);
        FramesUntil([&spot] { return Local() && Local()->GetPosition().level == spot.level; }, 120);
        ASSERT_EQ(Local()->GetPosition().level, spot.level);
    }

    // The leader of a rival that is out on an adventure beyond the town, with its level.
    static Actor* AdventuringLeader(int32_t& level)
    {
        for (int32_t i = 0; i < gGame->GetCovenantCount(); ++i) {
            auto* rival = dynamic_cast<ActorCovenant*>(gGame->GetCovenant(i));
            if (!rival || rival->activity != ActorCovenant::Adventuring)
                continue;
            for (int32_t slot = 0; slot < rival->GetRecruitSlots(); ++slot) {
                Recruit* recruit = rival->GetRecruitRecord(slot);
                if (recruit && recruit->isHero && recruit->GetActor() && recruit->assignedLevel > 0) {
                    level = recruit->assignedLevel;
                    return recruit->GetActor();
                }
            }
        }
        return nullptr;
    }
};

} // namespace

// Where a rival adventures is a level like any other: a player who goes there finds its leader
// roaming it, not standing still nor taken home, for as long as the adventure lasts.
TEST_F(RivalAdventureEndToEnd, ARivalsLeaderWalksTheLevelItAdventuresOnAwayFromHome)
{
    ASSERT_NO_FATAL_FAILURE(StartBoth());
    HostPlayer()->flags |= EntityFlag::Invulnerable;
    int32_t town = HostPlayer()->position.level;
    int32_t beside = -1;
    for (int32_t direction = 0; direction < kWorldDirectionCount && beside == -1; ++direction)
        beside = gWorld->GetNeighbourLevel(town, direction);
    ASSERT_NE(beside, -1);
    ASSERT_NO_FATAL_FAILURE(WarpPlayer(gGame->GetStartPosition(beside)));
    int32_t level = -1;
    Actor* leader = nullptr;
    for (int i = 0; i < 240 && !(leader = AdventuringLeader(level)); ++i)
        LongFrame();
    ASSERT_NE(leader, nullptr) << "no rival set out within a minute of the player leaving the town";
    ASSERT_NE(level, town);
    SafePointer kept(leader);
    ASSERT_NO_FATAL_FAILURE(WarpPlayer(gGame->GetStartPosition(level)));
    ASSERT_TRUE(gWorld->IsLevelGenerated(level));

    WorldPos last = leader->position;
    double walked = 0.0;
    int32_t offLevel = 0;
    // Half a minute of game time.
    for (int i = 0; i < 120 && kept.GetAs<Actor>(); ++i) {
        LongFrame();
        if (leader->position.level != level) {
            ++offLevel;
        } else if (last.level == level) {
            walked += Vector2Length(last.DeltaTo(leader->position));
        }
        last = leader->position;
    }
    ASSERT_NE(kept.GetAs<Actor>(), nullptr);
    EXPECT_EQ(offLevel, 0) << "the leader left level " << level << " while it adventured there";
    EXPECT_GT(walked, 500.0) << "the leader stood about on level " << level;
}
