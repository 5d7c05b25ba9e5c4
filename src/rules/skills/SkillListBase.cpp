// SkillListBase -- a character's skills, one per skill of its class's trees, rebuilt when the class changes.
#include "rules/skills/SkillListBase.h"

#include "core/DatabaseEntry.h"
#include "core/EngineEnums.h"
#include "rules/CharacterClass.h"
#include "rules/Formulas.h"
#include "rules/IntArray.h"
#include "rules/skills/SkillBase.h"
#include "rules/skills/SkillDefinition.h"
#include "rules/skills/SkillTree.h"

#include <algorithm>

namespace {

// Bare skills, which only tell where their levels lie.
class SkillListBaseLinks : public SkillListBase {
protected:
    // Lets FoldLinkedLevels build a throwaway list from bare SkillBase objects, without the host's
    // or the client's kind of skill, so no live list is touched.
    std::unique_ptr<SkillBase> CreateSkill() override { return std::make_unique<SkillBase>(); }
};

// The skill whose own level stat a link chain ends at; the chain is known to end.
const SkillBase* SkillListBaseChainEnd(const SkillBase& skill)
{
    // Follows parent links up to the first skill without a parent. It is only reached after
    // GetSlotNumber gave a nonzero stat, which the fold's own comment ties to a chain that ends.
    const SkillBase* end = &skill;
    while (end->parent)
        end = end->parent;
    return end;
}

} // namespace

SkillListBase::SkillListBase() = default;

SkillListBase::~SkillListBase() = default;

bool SkillListBase::Update(const CharacterClass* characterClass, float seconds, SkillUser* owner)
{
    if (!characterClass)
        return false;
    // Compares class pointers, so updating with the same class object every tick rebuilds only
    // once. A fixed list never rebuilds, though its skills are still stepped below.
    bool rebuilt = !fixed && characterClass != builtFrom;
    if (rebuilt)
        Rebuild(owner, characterClass);
    // Every skill is stepped, whether or not a rebuild happened.
    for (const auto& skill : skills)
        skill->Update(seconds);
    return rebuilt;
}

void SkillListBase::Rebuild(SkillUser* owner, const CharacterClass* characterClass)
{
    // The same class keeps the existing SkillBase objects, and AddSkill finds them again by
    // definition. A different class destroys them all, so any pointer the finders returned earlier
    // no longer refers to a live skill.
    if (characterClass != builtFrom)
        Clear();
    if (characterClass) {
        // Tree indices are the class's own, and a null tree is skipped without renumbering, so
        // FindSkill(t, i) matches the class's layout.
        for (int32_t t = 0; t < characterClass->GetSkillTreeCount(); ++t) {
            const SkillTree* tree = characterClass->GetSkillTree(t);
            if (!tree)
                continue;
            for (size_t i = 0; i < tree->skills.size(); ++i)
                AddSkill(tree->skills[i], owner, t, static_cast<int32_t>(i));
        }
    }
    // Links are resolved only after every tree is added, so a link may name a skill in any tree.
    // The first skill with that entry name wins, and an unknown name leaves parent null.
    for (const auto& skill : skills) {
        if (!skill->definition->linked.empty())
            skill->parent = FindSkillByName(skill->definition->linked);
    }
    builtFrom = characterClass;
    // Runs after builtFrom is set, so an override sees the list already recorded as built from
    // this class.
    AfterRebuild();
}

SkillBase* SkillListBase::AddSkill(const SkillDefinition* definition, SkillUser* owner, int32_t treeIndex,
                                   int32_t index)
{
    if (!definition)
        return nullptr;
    // A definition that appears in two trees gets one shared skill, placed where it was last
    // added. For example, one at tree 0 index 2 and again at tree 1 index 0 ends with treeIndex 1
    // and indexInTree 0.
    SkillBase* skill = FindSkillByDefinition(definition);
    if (!skill) {
        skills.push_back(CreateSkill());
        skill = skills.back().get();
    }
    skill->definition = definition;
    skill->treeIndex = treeIndex;
    skill->indexInTree = index;
    // OnPlaced runs after definition and placement are written, so it sees the new values.
    skill->OnPlaced();
    skill->SetOwner(owner);
    return skill;
}

SkillBase* SkillListBase::FindSkillByDefinition(const SkillDefinition* definition) const
{
    for (const auto& skill : skills) {
        if (skill->definition == definition)
            return skill.get();
    }
    return nullptr;
}

SkillBase* SkillListBase::FindSkill(int32_t treeIndex, int32_t index) const
{
    for (const auto& skill : skills) {
        if (skill->treeIndex == treeIndex && skill->indexInTree == index)
            return skill.get();
    }
    return nullptr;
}

SkillBase* SkillListBase::FindSkillByEntryIndex(int32_t entryId) const
{
    for (const auto& skill : skills) {
        // AddSkill never stores a null definition, so this dereference only meets definitions put
        // there by AddSkill.
        const DatabaseEntry* entry = skill->definition->GetEntry();
        if ((entry ? entry->GetId() : -1) == entryId)
            return skill.get();
    }
    return nullptr;
}

SkillBase* SkillListBase::FindSkillByName(std::string_view name) const
{
    for (const auto& skill : skills) {
        const DatabaseEntry* entry = skill->definition->GetEntry();
        if (entry && entry->GetName() == name)
            return skill.get();
    }
    return nullptr;
}

SkillBase* SkillListBase::FindSkillWantingStat(const IntArray& stats, int32_t stat) const
{
    for (const auto& skill : skills) {
        const SkillDefinition* definition = skill->definition;
        if (definition && definition->statReq == stat &&
            definition->GetMissingRequirementPoints(skill->GetLevel(), stats) > 0)
            return skill.get();
    }
    return nullptr;
}

void SkillListBase::Clear()
{
    skills.clear();
}

void SkillListBase::FoldLinkedLevels(const CharacterClass& characterClass, const GameSystemTuning* tuning,
                                     IntArray& stats)
{
    SkillListBaseLinks list;
    // A null owner, because this list exists only to read link chains and tree positions.
    list.Rebuild(nullptr, &characterClass);
    for (const auto& skill : list.GetSkills()) {
        // A chain that loops or leaves the trees has no level stat (0) and nothing to fold.
        int32_t shared = skill->GetSlotNumber();
        const SkillDefinition* definition = skill->definition;
        // Skills bought by a stat requirement have no point cost to refund, so they are left
        // alone, as are unlinked skills.
        if (!skill->parent || shared == 0 || definition->statReq != CharacterStat::None)
            continue;
        int32_t own = skill->GetOwnSlotNumber();
        // The level the class starts the skill at was never bought, and the class gives it anew.
        const SkillTree* tree = characterClass.GetSkillTree(skill->treeIndex);
        int32_t start = tree ? tree->GetStartingLevel(skill->indexInTree) : 0;
        // For example, an own stat of 5 with a starting level of 1 gives 4 bought levels.
        int32_t bought = stats.Get(own) - start;
        if (bought <= 0)
            continue;
        const SkillDefinition* end = SkillListBaseChainEnd(*skill)->definition;
        int32_t level = stats.Get(shared);
        // For example, a chain end with a highest level of 10 and a shared stat of 8 moves 2 of 4
        // bought levels. A shared stat already at or above the highest level moves 0. Without a
        // highest level, everything moves and nothing is refunded.
        int32_t moved = end->HasMaxLevel() ? std::clamp(end->GetMaxLevel() - level, 0, bought) : bought;
        stats.Set(shared, level + moved);
        // Each level was bought at the price of the level it was raised from, in points and money.
        for (int32_t n = moved; n < bought; ++n) {
            // Continuing the example, n runs 2 and 3, refunding the costs of levels 3 and 4, the
            // levels those bought points were raised from.
            int32_t points = definition->GetCostForLevel(start + n);
            stats.Add(CharacterStat::SkillPointsLeft, points);
            if (tuning)
                stats.Add(CharacterStat::Money, GetSkillPointMoney(*tuning, points));
        }
        // The starting level is cleared too, along with the bought levels.
        stats.Set(own, 0);
    }
}
