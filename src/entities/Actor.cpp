// Actor -- the computer-run creature built from a monster type: it senses, hates, walks its paths, drives its behaviours, dies as a corpse and is saved.
#include "entities/Actor.h"

#include "core/Database.h"
#include "core/DatabaseEntry.h"
#include "core/DebugSystem.h"
#include "core/ColorSystem.h"
#include "core/EnumTable.h"
#include "core/Event.h"
#include "core/EventSystem.h"
#include "core/MathUtil.h"
#include "core/RandomSystem.h"
#include "core/TypeRegistry.h"
#include "entities/BehaviorBase.h"
#include "entities/EntityCovenant.h"
#include "entities/EntityQuest.h"
#include "entities/Inventory.h"
#include "entities/Item.h"
#include "entities/Skill.h"
#include "entities/ai/BehaviorStack.h"
#include "entities/SkillList.h"
#include "rules/CharacterClass.h"
#include "rules/GameData.h"
#include "rules/RulesEnums.h"
#include "rules/items/InventoryBag.h"
#include "rules/monsters/MonsterDefinition.h"
#include "rules/monsters/MonsterType.h"
#include "rules/skills/SkillBase.h"
#include "rules/skills/SkillDefinition.h"

#include <algorithm>
#include <array>
#include <cmath>

// Stays null until RegisterEventClass runs; GetEventClass falls back to the Sentient class while
// it is null.
EventClass* Actor::eventClass = nullptr;

namespace {

// The difficulty tables of the game data, in the order DifficultyFactor takes them.
enum ActorFactorTable { kActorDefense, kActorAttack, kActorHealth, kActorDamage, kActorResistance, kActorSpeed };

// Any selector past the listed tables, kActorSpeed included, yields the speed table, so an
// out-of-range value still returns a valid array.
const std::array<float, WorldDifficultyLevel::kCount>& ActorFactorTableOf(int32_t which)
{
    const GameSystemTuning& tuning = gGameData->GetTuning();
    switch (which) {
    case kActorDefense: return tuning.monsterDefenseMult;
    case kActorAttack: return tuning.monsterAttackMult;
    case kActorHealth: return tuning.monsterHealthMult;
    case kActorDamage: return tuning.monsterDamageMult;
    case kActorResistance: return tuning.monsterResistanceMult;
    default: return tuning.monsterSpeedMult;
    }
}

// Without game data every factor is 1, so an actor built before the data exists keeps unscaled
// stats. The difficulty is clamped into the table: a stored value of -1 reads the first entry, one
// past the end reads the last.
float ActorDifficultyFactor(int32_t which)
{
    if (!gGameData)
        return 1.0f;
    int32_t difficulty = std::clamp(gGameData->GetWorldDifficulty(), 0, WorldDifficultyLevel::kCount - 1);
    return ActorFactorTableOf(which)[static_cast<size_t>(difficulty)];
}

// The damage table is built at every hit.
// Keys made: "DamagePercent" + DamageType.
const std::string& ActorDamagePercentKey(int32_t type)
{
    // A function-local static, built once on first use; every later call returns a reference into
    // it, so callers may keep the reference.
    static const DamageTypeKeys kKeys("DamagePercent");
    return kKeys[type];
}

// Adds 0.5 and floors, so halves round upward: 2.5 gives 3, 2.49 gives 2, and -2.5 gives -2.
int32_t ActorRound(float value)
{
    return FloorToInt(value + 0.5f);
}

// An action kind every actor accepts; a summoned one accepts all.
bool ActorAcceptsKind(int32_t kind)
{
    // Only these five kind values pass; AcceptsAction skips this check entirely for a summoned
    // actor.
    return kind == 4 || kind == 12 || kind == 13 || kind == 14 || kind == 19;
}

} // namespace

Actor::Actor()
{
    // Level -1 marks the home, destination and waypoint as unset until something assigns them.
    homePosition.level = -1;
    moveDestination.level = -1;
    currentWaypoint.level = -1;
    skillList->fixed = true;
    // Room for every usual foe at once: sensing a new one then never grows the list.
    hateList.reserve(kReservedHateEntries);
    if (gGameData) {
        // The generic class gives the actor class values before any monster type exists;
        // SetUpFromMonsterType replaces it when the type names a class that is found.
        int32_t generic = gGameData->FindCharacterClassIndex("ClassMonsterGeneric");
        if (generic >= 0)
            SetClass(generic, true);
    }
    SetGridPosition(position);
    inventory->SetOwner(this);
    // Both bags are sized here so GiveStartingItems can later test for room and place items
    // without resizing.
    inventory->ResizeBag(InventoryGroupIndex::Equipment, kMainBagSlots);
    inventory->ResizeBag(InventoryGroupIndex::Loot, kTradeBagSlots);
    activityTimer.minimum = kActivityMinSeconds;
    activityTimer.maximum = kActivityMaxSeconds;
    activityTimer.running = 1;
    // These four member timers go into the shared timers list; the destructor removes exactly the
    // same four, so the list never keeps their addresses.
    for (RandomTimer* timer : {&deathTimer, &activityTimer, &sensingTimer, &hearingTimer}) {
        timer->listed = 1;
        timers.push_back(timer);
    }
    stanceWord = 0;
    // Stats are computed before the regeneration effect is added, so the effect starts from an
    // actor whose stats are already set.
    RecalculateStats(false);
    AddStatusEffectByName("StatusEffectBasicRegen", this, 1);
}

Actor::~Actor()
{
    // Hate entries are cleared before the timers are unlisted, so this actor's hate links are gone
    // first.
    ClearHateList();
    for (RandomTimer* timer : {&deathTimer, &activityTimer, &sensingTimer, &hearingTimer})
        timers.erase(std::remove(timers.begin(), timers.end(), timer), timers.end());
}

void Actor::RegisterEventClass(EventSystem& events, TypeRegistry& types)
{
    // Event ids are taken before the type is registered, because the subscriptions below need both
    // the ids and the class.
    int healed = events.RegisterEvent("EnemyHealed");
    int buffed = events.RegisterEvent("EnemyBuffed");
    int pass = events.RegisterEvent(kPassToBehaviorEvent);
    int heard = events.RegisterEvent("HeardSound");
    int killed = events.RegisterEvent("EnemyKilled");
    int offer = events.RegisterEvent(kOfferQuestEvent);
    // The sentient table is the base, so actors keep the sentients' handlers.
    Sentient::RegisterEventClass(events, types);
    eventClass = types.RegisterType("Actor", "Sentient", nullptr, nullptr);
    Listener::Subscribe(eventClass, healed, &Actor::OnEnemyHealed);
    Listener::Subscribe(eventClass, buffed, &Actor::OnEnemyBuffed);
    Listener::Subscribe(eventClass, pass, &Actor::OnPassToBehavior);
    Listener::Subscribe(eventClass, heard, &Actor::OnHeardSound);
    Listener::Subscribe(eventClass, killed, &Actor::OnEnemyKilled);
    Listener::Subscribe(eventClass, offer, &Actor::OnOfferQuest);
}

EventClass* Actor::GetEventClass() const
{
    // Before registration this falls back, so an actor still answers the sentient events.
    return eventClass ? eventClass : Sentient::GetEventClass();
}

// ---- Definition keys -----------------------------------------------------------------------

int32_t Actor::DefInt(std::string_view key) const
{
    // Reads through the definition itself, while the other Def helpers read its database entry;
    // each gives 0, the fallback, an empty string or null when there is no definition.
    return definition ? definition->GetInt(key) : 0;
}

float Actor::DefFloat(std::string_view key, float fallback) const
{
    const DatabaseEntry* entry = definition ? definition->GetEntry() : nullptr;
    return entry ? entry->GetFloat(key, fallback) : fallback;
}

std::string Actor::DefString(std::string_view key) const
{
    const DatabaseEntry* entry = definition ? definition->GetEntry() : nullptr;
    return entry ? entry->GetString(key) : std::string();
}

const DatabaseField* Actor::DefField(std::string_view key) const
{
    const DatabaseEntry* entry = definition ? definition->GetEntry() : nullptr;
    return entry ? entry->FindField(key) : nullptr;
}

// ---- Set-up ----------------------------------------------------------------------------------

void Actor::SetUpFromMonsterType(const MonsterType* type, int32_t level, bool loading)
{
    // With no type, definition or game data the actor is left as it was and only a debug line is
    // printed.
    if (!type || !type->definition || !gGameData) {
        DebugSystem::Print(2, "Actor set up without a monster type or its definition\n");
        return;
    }
    monsterType = type;
    definition = type->definition;
    // A class name that is not found keeps the class set so far.
    int32_t classIndex = gGameData->FindCharacterClassIndex(definition->className);
    if (classIndex >= 0)
        SetClass(classIndex, true);
    stats.Set(CharacterStat::Level, level);
    // The entry is replaced only when it differs, so a second set-up with the same definition
    // leaves it alone.
    if (definition->GetEntry() && GetEntry() != definition->GetEntry())
        SetEntry(definition->GetEntry());
    // The five attributes from BaseStrength onward take the class's values at this level; damage
    // and armor below then read the same level.
    if (const CharacterClass* chosen = GetClass())
        for (int32_t attribute = 0; attribute < 5; ++attribute)
            stats.Set(CharacterStat::BaseStrength + attribute, chosen->GetAttributeAtLevel(attribute, level));
    stats.Set(CharacterStat::MinDamage, MinDamageRule());
    stats.Set(CharacterStat::MaxDamage, MaxDamageRule());
    stats.Set(CharacterStat::Armor, ComputeArmor());
    // Base speed is the record's BaseSpeed scaled by the speed factor, so 6 × 1.25 = 7.5 rounds to
    // 8.
    baseSpeed = ActorRound(ActorDifficultyFactor(kActorSpeed) * DefFloat("BaseSpeed"));
    int32_t minSprint = DefInt("MinSprintSpeed");
    // The maximum is raised to the minimum when it is lower, so min 10 and max 8 always give a
    // sprint speed of 10.
    int32_t maxSprint = std::max(minSprint, DefInt("MaxSprintSpeed"));
    sprintSpeed = DrawRandomIndex(RandomStream::GameData, minSprint, maxSprint);
    idleDistance = DefFloat("IdleDistance");
    LoadModels(definition->modelName);
    // A faction name on the type wins over the definition's.
    std::string factionName = type->GetFactionName().empty() ? definition->factionName : type->GetFactionName();
    if (gGameServices)
        factionIndex = gGameServices->GetOrAddFaction(factionName);
    npc = definition->npc;
    alpha = DefFloat("Alpha", 1.0f);
    // Keys asked for: "BaseResistance" + DamageType.
    for (int32_t k = 0; k < DamageType::kCount; ++k) {
        std::string key = "BaseResistance" + GetDamageTypeName(k);
        // The definition's and the type's resistance bonuses add up, for example 5 + 10 gives 15
        // for that damage type.
        resistanceBonus[static_cast<size_t>(k)] = DefInt(key) + type->GetInt(key);
    }
    // The definition's enhancements and skills come before skill points are used, and the type's
    // come after, so the type's skills take list positions after the random picks.
    ApplyEnhancements(definition->enhancements);
    LearnSkills(definition->skills);
    // While loading, no required or random skills are learnt and no points are spent here.
    if (!loading)
        UseSkillPoints();
    ApplyEnhancements(type->enhancements);
    LearnSkills(type->skills);
    std::string deathName = type->GetEntry() ? type->GetEntry()->GetString("DeathSkill") : std::string();
    if (deathName.empty())
        deathName = DefString("DeathSkill");
    // The type's DeathSkill wins over the definition's; LearnSkill returns an already known skill,
    // and the cast leaves deathSkill null when the learnt skill is not a Skill.
    deathSkill = deathName.empty() ? nullptr : dynamic_cast<Skill*>(LearnSkill(gGameData->FindSkillDefinition(deathName)));
    std::string typeModel = type->GetEntry() ? type->GetEntry()->GetString("ModelName") : std::string();
    // Models load a second time here, so a ModelName on the type replaces the definition's models.
    LoadModels(typeModel.empty() ? definition->modelName : typeModel);
    HideTypeSurfaces(*type);
    // Mended: a type drawn larger than its record ("Size") kept the record's body, so a big
    // creature's foes stood inside what a player sees of it.
    radius = type->GetBodyRadius();
    if (gRandomSystem)
        nameSeed = gRandomSystem->Next(RandomStream::GameData);
    ApplyLight();
    RollHiding();
    if (!DefBool("CanBeHurt"))
        flags |= EntityFlag::Invulnerable;
    // Skill1 is the level stat of the first learnt skill; it is at least 1 whatever level was
    // passed.
    stats.Set(CharacterStat::Skill1, std::max(1, level));
    // The full recalculation comes after every skill, resistance and enhancement is in place, so
    // the stats reflect all of them.
    RecalculateStats(true);
    if (!loading)
        GiveStartingItems();
    if (gGameServices)
        AssignBehaviors(gGameServices->GetBehaviorStacks(), type->archetype, *this);
}

void Actor::ApplyEnhancements(const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        maxHealth = 0;
        health = std::min(health, 0);
        // A name with no database entry adds no effect.
        const DatabaseEntry* entry = gDatabase ? gDatabase->FindEntryByName(name) : nullptr;
        if (entry)
            AddStatusEffect(entry, this, 1);
    }
}

void Actor::LearnSkills(const std::vector<std::string>& names)
{
    // A name with no skill definition gives null and LearnSkill returns without change; a repeated
    // name returns the skill already known.
    for (const std::string& name : names)
        LearnSkill(gGameData->FindSkillDefinition(name));
}

SkillBase* Actor::LearnSkill(const SkillDefinition* skillDefinition)
{
    if (!skillDefinition)
        return nullptr;
    // Learning a known skill is a no-op that returns the existing one, so duplicate names in the
    // lists cost nothing.
    if (SkillBase* known = skillList->FindSkillByDefinition(skillDefinition))
        return known;
    // The list's position is the skill's level stat: Skill1 for the first, on through the trees.
    int32_t position = static_cast<int32_t>(skillList->GetSkills().size());
    // With 10 skills per tree, position 23 would go to tree 2, slot 3; once every tree is full the
    // skill is refused with a debug line.
    if (position >= kSkillsPerTree * kMaxSkillTrees) {
        DebugSystem::Print(2, "Actor knows too many skills to learn %s\n", skillDefinition->name.c_str());
        return nullptr;
    }
    SkillBase* skill = skillList->AddSkill(skillDefinition, this, position / kSkillsPerTree, position % kSkillsPerTree);
    if (skill) {
        // The reuse timer starts empty, so a newly learnt skill can be used at once.
        skill->reuseTimer.remaining = 0.0f;
        skill->reuseTimer.total = 0.0f;
        skill->OnPlaced();
    }
    return skill;
}

void Actor::UseSkillPoints()
{
    if (!DefBool("UseSkillPoints") || !definition)
        return;
    std::vector<std::string> required;
    std::vector<std::string> randomSkills;
    const DatabaseEntry* entry = definition->GetEntry();
    // Required skills are all learnt; random ones are drawn from their own list below.
    entry->GetStringList("RequiredSkill", required, true, false);
    entry->GetStringList("RandomSkill", randomSkills, true, false);
    LearnSkills(required);
    int32_t wanted = DefInt("NumRandomSkills");
    if (wanted > 0 && !randomSkills.empty() && gRandomSystem) {
        std::vector<int32_t> picked;
        int32_t count = static_cast<int32_t>(randomSkills.size());
        // Picks are distinct and capped by the list size: asking for 5 from 3 candidates learns
        // all 3.
        gRandomSystem->PickDistinctIndices(count, std::min(wanted, count), picked);
        for (int32_t index : picked)
            if (index >= 0 && index < count)
                LearnSkill(gGameData->FindSkillDefinition(randomSkills[static_cast<size_t>(index)]));
    }
    // Points are spent only after every required and random skill is known, so all of them compete
    // for points.
    SpendSkillPoints();
}

void Actor::SpendSkillPoints()
{
    if (!DefBool("UseSkillPoints") || !gGameData)
        return;
    int32_t level = stats.Get(CharacterStat::Level);
    // For example 2 starting points at level 7 with 0.5 per level gives 2 + floor(3.5) = 5 points.
    int32_t points = DefInt("StartingSkillPoints") +
                     FloorToInt(static_cast<float>(level) * gGameData->GetTuning().monsterSkillPointsPerLevel);
    const auto& skills = skillList->GetSkills();
    // Every skill level stat is reset to 0 first, so each call redistributes all points from
    // scratch; LevelUp depends on this.
    for (const auto& skill : skills)
        if (int32_t slot = skill->GetSlotNumber(); slot > 0)
            stats.Set(slot, 0);
    // Each pass raises one skill; a pass in which nothing can rise ends the spending.
    while (points >= 1) {
        SkillBase* chosen = nullptr;
        int32_t chosenCost = 0;
        int32_t chosenWeight = 0;
        for (const auto& skill : skills) {
            const SkillDefinition* def = skill->definition;
            int32_t slot = skill->GetSlotNumber();
            if (!def || slot <= 0)
                continue;
            int32_t current = stats.Get(slot);
            // A definition with no positive maximum is capped at kMaxSpentSkillLevel, and no skill
            // ever goes above that.
            int32_t cap = def->GetMaxLevel() > 0 ? def->GetMaxLevel() : kMaxSpentSkillLevel;
            if (current >= std::min(cap, kMaxSpentSkillLevel))
                continue;
            int32_t cost = skill->GetCostForLevel(current);
            int32_t weight = ActorRound(def->comparePointsMult * static_cast<float>(cost));
            // The choice goes by the lowest weighted cost, with ties kept by the earlier skill;
            // the loop stops when that skill costs more than the points left, even when another
            // skill would fit.
            if (!chosen || weight < chosenWeight) {
                chosen = skill.get();
                chosenCost = cost;
                chosenWeight = weight;
            }
        }
        if (!chosen || points < chosenCost)
            break;
        points -= chosenCost;
        stats.Add(chosen->GetSlotNumber(), 1);
    }
}

void Actor::ApplyLight()
{
    // A positive intensity on the type wins; otherwise the definition's is used, and when neither
    // is positive the light stays as it was.
    float typeLight = monsterType->GetFloat("LightIntensity");
    if (typeLight > 0.0f) {
        lightIntensity = typeLight;
        sentientLightColor = ParseColor(monsterType->GetEntry()->GetString("LightColor"));
    } else if (float own = DefFloat("LightIntensity"); own > 0.0f) {
        lightIntensity = own;
        sentientLightColor = ParseColor(DefString("LightColor"));
    }
}

void Actor::RollHiding()
{
    if (!gGameServices)
        return;
    // The shared flag tells whether the actor set up just before this one hid; it is cleared right
    // away, so an actor with no hide chance breaks the chain.
    bool groupHid = gGameServices->GetLastActorHid();
    gGameServices->SetLastActorHid(false);
    float chance = DefFloat("HideChance");
    if (chance <= 0.0f || !gRandomSystem)
        return;
    // After a hidden neighbour a 0.2 chance plus a 0.3 group bonus becomes 0.5.
    if (groupHid)
        chance += DefFloat("GroupExtraHideChance");
    if (gRandomSystem->RandomFloat(RandomStream::GameData) < chance) {
        flags |= EntityFlag::Hidden;
        gGameServices->SetLastActorHid(true);
    }
}

void Actor::GiveStartingItems()
{
    if (!gGameServices || !gDatabase)
        return;
    int32_t given = 0;
    for (const std::string& name : definition->startingItems) {
        // Items are made at the actor's level; a name that yields no item is skipped.
        std::unique_ptr<Item> item = gGameServices->GenerateItem(gDatabase->FindEntryByName(name),
                                                                 stats.Get(CharacterStat::Level));
        if (!item)
            continue;
        // Mended: every item went to the bag row, which holds only bags, and was made for nothing.
        // What it can wear it wears; anything else it carries.
        std::unique_ptr<ItemBase> held = std::move(item);
        // An item that fits Equipment is worn there; anything else goes to the Loot bag.
        bool wearable = inventory->HasRoom(*held, InventoryGroupIndex::Equipment);
        if (GiveItem(held, wearable ? InventoryGroupIndex::Equipment : InventoryGroupIndex::Loot) != kGiveRefused)
            ++given;
    }
    // Stats are recalculated only when at least one item was given and the record has no
    // RandomItems set.
    if (!DefBool("RandomItems") && given > 0)
        RecalculateStats(false);
}

void Actor::SetHome(const WorldPos& where)
{
    // homeSet marks the home as chosen; the constructor's level -1 alone does not.
    homePosition = where;
    homeSet = true;
}

bool Actor::IsPlainSkillTarget() const
{
    int32_t type = GetNpcType();
    // Only NPC types 0 and 4 pass, type 4 only while in a covenant, and NPCs on rescue, delivery
    // or escort errands never pass.
    if (type != 0 && type != 4)
        return false;
    if (DefBool("CanBeRescued") || DefBool("CanReceiveDelivery") || DefBool("CanBeEscorted"))
        return false;
    return type != 4 || GetCovenant() != nullptr;
}

// ---- Stat rules ------------------------------------------------------------------------------

float Actor::DifficultyFactor(int32_t which) const
{
    // An NPC with a nonzero NPC type ignores world difficulty, so its stats stay the same at every
    // difficulty.
    if (npc && GetNpcType() != 0)
        return 1.0f;
    return ActorDifficultyFactor(which);
}

int32_t Actor::ClassValueAtLevel(const ClassLevelValue& value) const
{
    return value.At(stats.Get(CharacterStat::Level));
}

int32_t Actor::MinDamageRule() const
{
    const CharacterClass* chosen = GetClass();
    // The class's damage at the current level times the damage factor, rounded: 12 × 1.3 = 15.6
    // gives 16.
    return chosen ? ActorRound(static_cast<float>(ClassValueAtLevel(chosen->minDamage)) * DifficultyFactor(kActorDamage))
                  : 0;
}

int32_t Actor::MaxDamageRule() const
{
    const CharacterClass* chosen = GetClass();
    return chosen ? ActorRound(static_cast<float>(ClassValueAtLevel(chosen->maxDamage)) * DifficultyFactor(kActorDamage))
                  : 0;
}

int32_t Actor::ComputeArmor() const
{
    const CharacterClass* chosen = GetClass();
    return chosen ? ClassValueAtLevel(chosen->armor) : 0;
}

int32_t Actor::ComputeDefense() const
{
    if (!definition)
        return 0;
    // A missing DefenseMult counts as 1, so only the difficulty factor applies.
    return ActorRound(static_cast<float>(Sentient::ComputeDefense()) * DefFloat("DefenseMult", 1.0f) *
                      DifficultyFactor(kActorDefense));
}

int32_t Actor::ComputeAttack() const
{
    if (!definition)
        return 0;
    return ActorRound(static_cast<float>(Sentient::ComputeAttack()) * DefFloat("AttackMult", 1.0f) *
                      DifficultyFactor(kActorAttack));
}

int32_t Actor::ComputeMaxHealth() const
{
    if (!definition)
        return Sentient::ComputeMaxHealth();
    // Without a definition this is the plain Sentient value, while defense and attack give 0 in
    // that case.
    return ActorRound(static_cast<float>(Sentient::ComputeMaxHealth()) * DefFloat("HealthMult", 1.0f) *
                      DifficultyFactor(kActorHealth));
}

int32_t Actor::ComputeResistance(int32_t stat) const
{
    const CharacterClass* chosen = GetClass();
    // Physical resistance stays the Sentient rule; every other resistance takes the class's single
    // resistance value at this level.
    if (!chosen || stat == CharacterStat::ResistancePhysical)
        return Sentient::ComputeResistance(stat);
    return ActorRound(static_cast<float>(ClassValueAtLevel(chosen->resistance)) * DifficultyFactor(kActorResistance));
}

void Actor::ClassStatBonus(int32_t stat, int32_t& value, int32_t pass) const
{
    // Only pass 1 contributes, so each value is added once per recalculation.
    if (pass != 1)
        return;
    if (stat == CharacterStat::MinDamage)
        value += MinDamageRule();
    else if (stat == CharacterStat::MaxDamage)
        value += MaxDamageRule();
    else if (stat == CharacterStat::Movement)
        value = sprinting ? sprintSpeed : baseSpeed;
    else if (stat >= CharacterStat::ResistancePhysical && stat <= CharacterStat::ResistanceMagic)
        value += resistanceBonus[static_cast<size_t>(stat - CharacterStat::ResistancePhysical)];
}

void Actor::GetUnarmedDamage(StatPairList& table) const
{
    int32_t low = MinDamageRule();
    int32_t high = MaxDamageRule();
    // Class damage is added only when its maximum is above zero, so a class with no damage adds no
    // physical entry.
    if (high > 0) {
        StatPair* physical = table.Find(DamageType::Physical, true);
        physical->a += static_cast<float>(low);
        physical->b += static_cast<float>(high);
    }
    // The weapon in the primary hand adds its own damage.
    const InventoryBag* equipment = GetBag(InventoryGroupIndex::Equipment);
    // The slot count is checked before indexing, so a smaller equipment bag adds no weapon damage.
    if (equipment && equipment->GetSlotCount() > EquipedLocation::HandPrimary)
        if (const auto* weapon = dynamic_cast<const Item*>(equipment->GetItem(EquipedLocation::HandPrimary)))
            weapon->AddItemDamage(table);
}

void Actor::AddExtraDamage(StatPairList& table) const
{
    StatPair* physical = table.Find(DamageType::Physical, false);
    if (!physical || !monsterType)
        return;
    // Bounds are taken before the percent scaling, so the other types' shares come from unscaled
    // physical damage.
    float low = physical->a;
    float high = physical->b;
    const std::string& physicalKey = ActorDamagePercentKey(DamageType::Physical);
    // Definition and type percents multiply: 1.5 on each turns 10–20 physical into 22.5–45.
    for (float percent : {DefFloat(physicalKey, 1.0f), monsterType->GetEntry()->GetFloat(physicalKey, 1.0f)})
        if (percent != 1.0f) {
            physical->a *= percent;
            physical->b *= percent;
        }
    for (int32_t k = DamageType::Physical + 1; k < DamageType::kCount; ++k) {
        const std::string& key = ActorDamagePercentKey(k);
        // A share of 0.5 on 10–20 physical adds trunc(5)–trunc(10) of that type; the upper bound
        // is kept at least the lower.
        float share = DefFloat(key) + monsterType->GetEntry()->GetFloat(key, 0.0f);
        if (share <= 0.0f)
            continue;
        StatPair* typed = table.Find(k, true);
        typed->a += std::trunc(low * share);
        typed->b += std::trunc(high * share);
        typed->b = std::max(typed->b, typed->a);
    }
}

// A townsperson learns, and so does a covenant's recruit of any kind: the rivals hire the
// creatures that stand guard, which are no townsfolk, and without their fights' experience a
// rival never gained influence, a level or an income.
bool Actor::CanGainExperience() const
{
    if (npc)
        return true;
    // An actor that is not an NPC learns only while its covenant counts it as a member.
    const EntityCovenant* covenant = GetCovenant();
    return covenant && covenant->IsMember(*this);
}

float Actor::GetExperienceShare() const
{
    const EntityCovenant* covenant = GetCovenant();
    const auto* leader = covenant ? dynamic_cast<const Sentient*>(covenant->GetLeader()) : nullptr;
    // With no leader, when it is the leader, or without game data, the actor takes its full share.
    if (!leader || leader == this || !gGameData)
        return 1.0f;
    int32_t leaderLevel = leader->GetStat(CharacterStat::Level);
    int32_t ownLevel = stats.Get(CharacterStat::Level);
    // The leader counts as stronger when its level is higher, or its level is equal and it has
    // more Xp; only then does the reduced share apply.
    bool stronger = leaderLevel > ownLevel ||
                    (leaderLevel == ownLevel && leader->GetStat(CharacterStat::Xp) > stats.Get(CharacterStat::Xp));
    return stronger ? gGameData->GetTuning().leaderXpShare : 1.0f;
}

float Actor::GetExperienceValue() const
{
    // Once the death is handled this returns 0, so a second credit for the same kill gives
    // nothing.
    if (deathHandled || !gGameData)
        return 0.0f;
    // An out-of-range spawn category is clamped, so it reads the first or last table entry.
    int32_t category = std::clamp(spawnCategory, 0, kSpawnCategoryCount - 1);
    return gGameData->GetTuning().spawnCategoryXpMult[static_cast<size_t>(category)] * DefFloat("XpMult");
}

int32_t Actor::GetScoreForKill() const
{
    if (deathHandled || !gGameData)
        return 0;
    int32_t category = std::clamp(spawnCategory, 0, kSpawnCategoryCount - 1);
    float factor = gGameData->GetTuning().spawnCategoryScoreMult[static_cast<size_t>(category)];
    // Rounded half up: a factor of 1.5 on 25 gives 37.5, then 38.
    return FloorToInt(factor * static_cast<float>(DefInt("ScoreForKill")) + 0.5f);
}

float Actor::GetSizeScale() const
{
    // A positive size on the type wins, then the record's Scale, then 1.
    if (monsterType && monsterType->size > 0.0f)
        return monsterType->size;
    float own = DefFloat("Scale");
    return own > 0.0f ? own : 1.0f;
}

void Actor::LevelUp()
{
    Sentient::LevelUp();
    // Spending after the base level-up uses the new level and starts again from zero.
    SpendSkillPoints();
}

// ---- Other Entity operations -------------------------------------------------------------------

bool Actor::AcceptsAction(int32_t kind) const
{
    return summoned || ActorAcceptsKind(kind);
}

bool Actor::CanTurn() const
{
    // An actor whose movement stat is 0 cannot turn even when CanTurn is set.
    return DefBool("CanTurn") && stats.Get(CharacterStat::Movement) > 0;
}

int32_t Actor::GetNpcType() const
{
    return definition ? definition->npcType : 0;
}

bool Actor::TraitS() const
{
    // Without a monster type the Sentient answer is used.
    return monsterType ? monsterType->traitS : Sentient::TraitS();
}

bool Actor::HasClearLineFrom(const WorldPos& from) const
{
    // False when no game services exist.
    return gGameServices && gGameServices->HasClearLine(from, this, 0);
}

void Actor::Notify(int32_t code, Entity* other)
{
    Sentient::Notify(code, other);
    // The current behavior and the others are told through different handlers, so each can react
    // according to whether it is running.
    for (const auto& behavior : behaviors) {
        if (behavior.get() == currentBehavior)
            behavior->OnNotifyCurrent(code, other);
        else
            behavior->OnNotifyOther(code, other);
    }
}

void Actor::ObserveEvent(Event& event)
{
    for (const auto& behavior : behaviors) {
        // The read position is reset before each behavior so each reads the params from the start,
        // and once more after so later handlers do too.
        event.params.SetReadPos(0);
        behavior->HandleEvent(event);
    }
    event.params.SetReadPos(0);
}

void Actor::ReceiveEvent(Event& event, bool queue)
{
    // Behaviors see the event first, then the covenant quest, then the Sentient handlers.
    ObserveEvent(event);
    // A rival house's member counts its kills for the quest the house pursues.
    EntityCovenant* covenant = GetCovenant();
    EntityQuest* quest = covenant && covenant->IsActorCovenant() ? covenant->GetActiveQuest() : nullptr;
    if (quest) {
        quest->CountKill(event);
        // Reset after the quest reads the params, so the Sentient handlers read them from the
        // start.
        event.params.SetReadPos(0);
    }
    Sentient::ReceiveEvent(event, queue);
}

void Actor::PrintInfo() const
{
    Entity::PrintInfo();
    if (currentBehavior)
        currentBehavior->DebugPrint();
    else
        DebugSystem::Print(0, "Current behavior: None\n");
}

// Both copy into the caller's string, which keeps its room from hit to hit.
void Actor::GetAttackSound(int32_t kind, std::string& out) const
{
    const DatabaseField* field = DefField(AttackSoundKey(false, kind));
    // An empty or missing field falls back to the Sentient sound.
    out.assign(field ? field->value : std::string_view());
    if (out.empty())
        Sentient::GetAttackSound(kind, out);
}

void Actor::GetCombatEffect(int32_t kind, std::string& out) const
{
    const DatabaseField* field = DefField(AttackSoundKey(true, kind));
    // Unlike the sound, no fallback: a missing field leaves the string empty.
    out.assign(field ? field->value : std::string_view());
}

void Actor::GetAnchorPosition(WorldPos& out) const
{
    const Entity* target = GetCurrentTarget();
    // The anchor is the target's position when there is one, otherwise the actor's own.
    out = target ? target->position : position;
    out.wrap = true;
}

const DatabaseEntry* Actor::GetMusic() const
{
    // The type's Music wins over the definition's; with no name, or no database, the result is
    // null.
    std::string name = monsterType && monsterType->GetEntry() ? monsterType->GetEntry()->GetString("Music") : "";
    if (name.empty())
        name = DefString("Music");
    return name.empty() || !gDatabase ? nullptr : gDatabase->FindEntryByName(name);
}

float Actor::GetLootMoneyFactor() const
{
    const EntityCovenant* covenant = GetCovenant();
    // Outside an actor covenant the full amount is dropped.
    if (!covenant || !covenant->IsActorCovenant())
        return 1.0f;
    // An actor covenant drops nothing when its member slot word is -1 and half otherwise.
    return covenant->GetMemberSlotWord() == -1 ? 0.0f : 0.5f;
}

void Actor::OnVictimLooted(Entity* victim)
{
    EntityCovenant* covenant = GetCovenant();
    // Only members of an actor covenant pass the looting on, and only with a victim.
    if (covenant && covenant->IsActorCovenant() && victim)
        covenant->OnVictimLooted(*this, *victim);
}

void Actor::OnNamedSignal(Entity* entity, std::string_view name)
{
    std::string hateName = monsterType && monsterType->GetEntry() ? monsterType->GetEntry()->GetString("HateName") : "";
    // Only a signal whose name matches the type's HateName adds hate, 1 point for that entity; an
    // empty HateName matches nothing.
    if (!hateName.empty() && hateName == name)
        AddHate(entity, 1.0f, 0);
}

void Actor::CollectPartyInRange(std::vector<Sentient*>& out, float range) const
{
    Sentient::CollectPartyInRange(out, range);
    // The radius search runs only when the Sentient rule found nobody; partyScratch is a reused
    // member buffer, so its contents are replaced at each search.
    if (!out.empty() || !gGameServices)
        return;
    gGameServices->FindEntitiesInRadius(position, this, range, RadiusFilter::FactionAlly | RadiusFilter::NotSource,
                                        partyScratch, false);
    for (Entity* entity : partyScratch)
        if (auto* sentient = dynamic_cast<Sentient*>(entity))
            out.push_back(sentient);
}
