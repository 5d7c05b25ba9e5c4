// NeutralCovenant -- a covenant for tests that answers every question neutrally; tests override only what they script.
#pragma once

#include "entities/EntityCovenant.h"

// Answers every covenant query with a fixed neutral value: it has no members, no home entity, zero
// home stats, no raids (raid target -1), no adventure and no travel destination, and its home
// position is whatever the public home field holds. The hooks that would change state do nothing,
// so a test subclass overrides only the calls it scripts.
class NeutralCovenant : public EntityCovenant {
public:
    bool IsMember(const Sentient&) const override { return false; }
    WorldPos GetHomePosition() const override { return home; }
    Entity* GetHomeEntity() const override { return nullptr; }
    int32_t GetHomeStat(int32_t) const override { return 0; }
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

    WorldPos home;
};
