// SkillBase -- one skill of a character, shared by host and client: its place in the class's trees, its level stat, its reuse timer and its use checks.
#include "rules/skills/SkillBase.h"

#include "core/EngineEnums.h"
#include "rules/CharacterClass.h"
#include "rules/SkillUser.h"
#include "rules/skills/SkillDefinition.h"
#include "rules/statuseffects/StatusEffectBase.h"

#include <algorithm>

namespace {

// More links than there are level stats can only be a loop.
constexpr int32_t kMaxLinkChain = kMaxSkillTrees * kSkillsPerTree;

} // namespace

// Leaves definition, owner and parent null and both tree indices at -1, so until the skill list
// fills them GetLevel and GetSlotNumber answer 0.
SkillBase::SkillBase()
{
    reuseTimer.listed = 1;
}

// Only remaining changes and running is never cleared here, so IsReady turns true by remaining
// reaching 0. The max stops a long step from going below 0: 2.0 s left and a 3.5 s step give 0,
// not -1.5.
void SkillBase::Update(float seconds)
{
    if (reuseTimer.running)
        reuseTimer.remaining = std::max(0.0f, reuseTimer.remaining - seconds);
}

// The checks run in order. Without a definition the level is 0. A basic skill is level 1 even
// without an owner. Otherwise an owner is needed to read stats. A StatReq skill turns the owner's
// points in that stat into a level. Any other skill reads its level straight from the stat
// GetSlotNumber names, and a slot of 0 gives 0.
int32_t SkillBase::GetLevel() const
{
    if (!definition)
        return 0;
    if (definition->basicSkill)
        return 1;
    if (!owner)
        return 0;
    if (definition->statReq != CharacterStat::None)
        return definition->GetLevelForPoints(owner->GetStat(definition->statReq));
    int32_t slot = GetSlotNumber();
    return slot != 0 ? owner->GetStat(slot) : 0;
}

// Walks up the parent links and stops at the first skill whose own slot is 0 or that has no
// parent, then returns that skill's own slot, so a 0 anywhere in the chain ends it with 0. The
// loop allows kMaxLinkChain + 1 steps; if the walk is still going after that, the answer is 0.
int32_t SkillBase::GetSlotNumber() const
{
    const SkillBase* skill = this;
    for (int32_t links = 0; links <= kMaxLinkChain; ++links) {
        int32_t own = skill->GetOwnSlotNumber();
        if (own == 0 || !skill->parent)
            return own;
        skill = skill->parent;
    }
    return 0;
}

// Example: tree 2, index 3 gives 2 x 15 + 3 + 10 = 43. Both indices start at -1, so a skill not
// yet placed in a tree answers 0.
int32_t SkillBase::GetOwnSlotNumber() const
{
    if (!definition || definition->basicSkill)
        return 0;
    if (treeIndex < 0 || treeIndex >= kMaxSkillTrees || indexInTree < 0 || indexInTree >= kSkillsPerTree)
        return 0;
    return treeIndex * kSkillsPerTree + indexInTree + kFirstSkillStat;
}

// While the timer is not running this is 0, whatever value remaining still holds.
float SkillBase::GetRemainingReuseTime() const
{
    return reuseTimer.running ? reuseTimer.remaining : 0.0f;
}

// Ready when the timer is stopped or has counted down to 0, the value Update leaves it at.
bool SkillBase::IsReady() const
{
    return !reuseTimer.running || reuseTimer.remaining <= 0.0f;
}

// The remaining time over the full reuse time at the present level: 3 s left of a 12 s reuse gives
// 0.25. A ready skill, a missing definition or a zero reuse time give 0, and the zero test keeps
// the division from running on 0.
float SkillBase::GetReuseFraction() const
{
    if (!definition || IsReady())
        return 0.0f;
    float reuseTime = definition->GetReuseTimeAtLevel(GetLevel());
    return reuseTime != 0.0f ? reuseTimer.remaining / reuseTime : 0.0f;
}

// Skills whose level comes from a StatReq stat are not bought with skill points, so they cost 0 at
// every level.
int32_t SkillBase::GetCostForLevel(int32_t n) const
{
    if (!definition || definition->statReq != CharacterStat::None)
        return 0;
    return definition->GetCostForLevel(n);
}

// Without a definition nothing is required. When WeaponType is set, the primary hand must match
// it. When RequiresShield is set, the secondary hand must hold a shield, and with both set both
// must hold. A null user fails any requirement that is set.
bool SkillBase::HasRequiredEquipment(const SkillUser* user) const
{
    if (!definition)
        return true;
    auto holds = [user](int32_t slot, int32_t requirement) {
        return user && user->GetItemRequirementAt(InventoryGroupIndex::Equipment, slot) == requirement;
    };
    if (definition->weaponType != ItemRequirement::None && !holds(EquipedLocation::HandPrimary, definition->weaponType))
        return false;
    return !definition->requiresShield || holds(EquipedLocation::HandSecondary, ItemRequirement::Shield);
}

// The first failing check answers: definition, then equipment, then the definition's CheckUse. The
// level passed on comes from the skill's owner, not from user, and the stats are the ones passed
// in.
int32_t SkillBase::CanUse(const SkillUser* user, const IntArray& stats, const SkillUser* target,
                          uint32_t stateBits) const
{
    // A skill without a definition can never be used.
    if (!definition)
        return SkillUse::StatesNotMet;
    if (!HasRequiredEquipment(user))
        return SkillUse::MissingEquipment;
    return definition->CheckUse(stats, GetLevel(), user, target, stateBits);
}

// True when any of the three critical multipliers in the skill's own table is positive, or when
// its status effect carries a critical multiplier. A skill without a status effect answers from
// its own table alone.
bool SkillBase::AffectsCriticalHits() const
{
    if (!definition)
        return false;
    const auto& mult = definition->dynamicStatMult;
    if (mult[DynamicStat::CriticalHit] > 0.0f || mult[DynamicStat::CriticalHeal] > 0.0f ||
        mult[DynamicStat::MagicCriticalHit] > 0.0f)
        return true;
    return definition->GetStatusEffect() && definition->GetStatusEffect()->HasCriticalMult();
}

// The same test as for critical hits, with the two crushing-blow multipliers.
bool SkillBase::AffectsCrushingBlows() const
{
    if (!definition)
        return false;
    const auto& mult = definition->dynamicStatMult;
    if (mult[DynamicStat::CrushingBlow] > 0.0f || mult[DynamicStat::MagicCrushingBlow] > 0.0f)
        return true;
    return definition->GetStatusEffect() && definition->GetStatusEffect()->HasCrushingBlowMult();
}

// The same test again, with the single deep-wounds multiplier.
bool SkillBase::AffectsDeepWounds() const
{
    if (!definition)
        return false;
    if (definition->dynamicStatMult[DynamicStat::DeepWounds] > 0.0f)
        return true;
    return definition->GetStatusEffect() && definition->GetStatusEffect()->HasDeepWoundsMult();
}

// A target that cannot be targeted rules the skill out before the definition is read. A null
// target skips that test. After that, the skill must need an enemy and must neither hit all
// enemies nor always work.
bool SkillBase::IsSingleEnemyAttack(const SkillUser* target) const
{
    if (target && !target->IsTargetable())
        return false;
    return definition && definition->needsEnemy && !definition->allEnemies && !definition->alwaysWorks;
}
