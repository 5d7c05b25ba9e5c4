// Sentient -- experience, its debt after deaths, and levels.
#include "entities/Sentient.h"

#include "entities/EntityCovenant.h"
#include "entities/GameServices.h"
#include "rules/CharacterClass.h"
#include "rules/Formulas.h"
#include "rules/GameData.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Seconds the level-up effect stays attached at kSentientLevelUpTag; it is attached only to
// sentients in a covenant.
constexpr float kSentientLevelUpEffectSeconds = 2.0f;
constexpr const char* kSentientLevelUpTag = "tag_helmet";

// Narrows to int32_t by clamping, so totals past the range saturate instead of wrapping.
int32_t SentientClampToInt(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

} // namespace

int32_t Sentient::GainExperience(int32_t sourceLevel, int32_t kind, float factor)
{
    if (!CanGainExperience() || !gGameData)
        return 0;
    const GameSystemTuning& tuning = gGameData->GetTuning();
    float multiplier = factor;
    // Secret and level discoveries use their own tuning multipliers; every other kind uses factor
    // alone.
    if (kind == ExperienceKind::kSecret)
        multiplier = tuning.secretDiscoveryXpMult * factor;
    else if (kind == ExperienceKind::kLevel)
        multiplier = tuning.levelDiscoveryXpMult * factor;
    float difference = LevelDifferenceXpFactor(tuning, sourceLevel, stats.Get(CharacterStat::Level));
    // For example, a difference factor of 1.5 with multiplier 1 gives floor(150) = 150 xp. The
    // debt is paid from this before it reaches the total.
    int32_t xp = SentientClampToInt(static_cast<int64_t>(std::floor(difference * 100.0f * multiplier)));
    int64_t total = static_cast<int64_t>(stats.Get(CharacterStat::Xp)) + PayXpDebt(xp);
    int32_t needed = stats.Get(CharacterStat::XpNeeded);
    // A level that needs no points cannot be reached by points: no level-up then.
    if (needed > 0 && total >= needed) {
        if (stats.Get(CharacterStat::Level) >= kMaxLevel) {
            // At the level cap the total is held one short of needed, so it never triggers a
            // level-up.
            total = needed - 1;
        } else {
            // For example, a total of 230 against 100 needed levels up and leaves 130, then
            // repeats against the XpNeeded the level-up recomputed. A need of 0 ends the loop.
            while (needed > 0 && total >= needed) {
                total -= needed;
                LevelUp();
                needed = stats.Get(CharacterStat::XpNeeded);
            }
        }
    }
    stats.Set(CharacterStat::Xp, SentientClampToInt(total));
    if (EntityCovenant* covenant = GetCovenant()) {
        covenant->RecordMemberExperience(sourceLevel, kind, multiplier);
        covenant->OnMemberGainedExperience(*this, xp);
    }
    // Returns the xp before debt payment; the covenant also receives that amount.
    return xp;
}

// Example: debt 40 and xp 100 clear the debt and return 60 + 20 = 80. Debt 100 and xp 30 leave a
// debt of 70 and return 15. Zero or negative xp passes through unchanged.
int32_t Sentient::PayXpDebt(int32_t xp)
{
    int32_t debt = stats.Get(CharacterStat::XpDebt);
    if (debt <= 0 || xp <= 0)
        return xp;
    // While in debt, the part of the experience that pays it counts half.
    if (debt <= xp) {
        stats.Set(CharacterStat::XpDebt, 0);
        return xp - debt + static_cast<int32_t>(std::ceil(static_cast<double>(debt) * 0.5));
    }
    stats.Set(CharacterStat::XpDebt, debt - xp);
    return static_cast<int32_t>(std::ceil(static_cast<double>(xp) * 0.5));
}

// Adds ceil(XpNeeded × loss fraction), capped so the total debt never exceeds XpNeeded. For
// example, needed 1000 and fraction 0.1 add 100. Returns the debt actually added after the cap.
int32_t Sentient::AddXpDebtOnDeath()
{
    int32_t needed = stats.Get(CharacterStat::XpNeeded);
    float fraction = gGameServices ? gGameServices->GetExperienceLossFraction() : 0.0f;
    int64_t added = static_cast<int64_t>(std::ceil(static_cast<float>(needed) * fraction));
    int32_t before = stats.Get(CharacterStat::XpDebt);
    int64_t after = static_cast<int64_t>(before) + added;
    if (needed >= 1)
        after = std::min<int64_t>(after, needed);
    stats.Set(CharacterStat::XpDebt, SentientClampToInt(after));
    return stats.Get(CharacterStat::XpDebt) - before;
}

void Sentient::ReduceXpDebt(int32_t amount)
{
    stats.SubtractFloored(CharacterStat::XpDebt, amount);
}

void Sentient::LevelUp()
{
    int32_t level = stats.Get(CharacterStat::Level);
    if (level >= kMaxLevel)
        return;
    stats.Set(CharacterStat::Level, level + 1);
    ApplyLevelGains();
    RecalculateStats(false);
    // Health refills unless the sentient has a positive maximum and is at zero health, so a dead
    // sentient is not revived by levelling. Power refills only for classes with maxPowerOnLevelUp.
    if (maxHealth < 1 || health >= 1) {
        health = maxHealth;
        if (characterClass && characterClass->maxPowerOnLevelUp)
            stats.Set(CharacterStat::Power, stats.Get(CharacterStat::MaxPower));
    }
    if (GetCovenant() && gGameData)
        AttachTemporary(this, gGameData->GetTuning().levelUpEffect, kSentientLevelUpTag, kSentientLevelUpEffectSeconds);
}

// Adds the class's gain for the new level to each base attribute from BaseStrength onwards, each
// capped by the game's cap for that stat.
void Sentient::ApplyLevelGains()
{
    if (!characterClass || !gGameData)
        return;
    int32_t level = stats.Get(CharacterStat::Level);
    for (int32_t i = 0; i < kAttributeCount; ++i) {
        int32_t stat = CharacterStat::BaseStrength + i;
        stats.AddCapped(stat, characterClass->GetAttributeGainAtLevel(i, level), gGameData->GetAttributeCap(stat));
    }
}
