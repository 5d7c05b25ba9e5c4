// BehaviorFactory -- the "ActorBehavior" kind table, the factory of behaviours by kind id and the loading of a prototype's tuning.
#include "entities/ai/BehaviorFactory.h"

#include "core/Database.h"
#include "core/DebugSystem.h"
#include "core/EnumTable.h"
#include "entities/ai/BehaviorAdventure.h"
#include "entities/ai/BehaviorApproach.h"
#include "entities/ai/BehaviorAvoidLeader.h"
#include "entities/ai/BehaviorDestroyCorpse.h"
#include "entities/ai/BehaviorEatCorpse.h"
#include "entities/ai/BehaviorFollowLeader.h"
#include "entities/ai/BehaviorIdle.h"
#include "entities/ai/BehaviorJump.h"
#include "entities/ai/BehaviorLifestoneRegen.h"
#include "entities/ai/BehaviorMelee.h"
#include "entities/ai/BehaviorPray.h"
#include "entities/ai/BehaviorRaiseDead.h"
#include "entities/ai/BehaviorRanged.h"
#include "entities/ai/BehaviorRetreat.h"
#include "entities/ai/BehaviorReturnHome.h"
#include "entities/ai/BehaviorSleep.h"
#include "entities/ai/BehaviorSpawner.h"
#include "entities/ai/BehaviorSuicide.h"
#include "entities/ai/BehaviorTeleport.h"
#include "entities/ai/BehaviorTeleportRaid.h"
#include "entities/ai/BehaviorTeleportToLeader.h"
#include "entities/ai/BehaviorUseSkill.h"

#include <array>

namespace {

// The order is the kind id: data and the actor's own update name kinds by it.
constexpr std::array<const char*, BehaviorType::kCount> kBehaviorFactoryNames = {
    "Sleep",      "Idle",          "Melee",      "ReturnHome",   "Ranged",           "Approach",
    "Retreat",    "Suicide",       "Teleport",   "Spawner",      "RaiseDead",        "DestroyCorpse",
    "EatCorpse",  "FollowLeader",  "AvoidLeader", "TeleportToLeader", "TeleportRaid", "UseSkill",
    "Pray",       "LifestoneRegen", "Adventure", "Jump",
};

// The table is built on the first call only; every later call returns that same registered table.
const EnumTable& BehaviorFactoryTable()
{
    static const EnumTable* table = EnumTable::RegisterNames({"ActorBehavior", 0, kBehaviorFactoryNames});
    return *table;
}

// Runs at start-up so the table exists before any data is read.
const bool kBehaviorFactoryRegistered = (BehaviorFactoryTable(), true);

// Each name in kBehaviorFactoryNames needs a case here. An id with no case yields null, and
// CreateBehavior then prints an error and makes a Sleep behaviour instead.
std::unique_ptr<BehaviorBase> BehaviorFactoryMake(int32_t type)
{
    switch (type) {
    case BehaviorType::kSleep: return std::make_unique<BehaviorSleep>();
    case BehaviorType::kMelee: return std::make_unique<BehaviorMelee>();
    case BehaviorType::kReturnHome: return std::make_unique<BehaviorReturnHome>();
    case BehaviorType::kApproach: return std::make_unique<BehaviorApproach>();
    case BehaviorType::kRanged: return std::make_unique<BehaviorRanged>();
    case BehaviorType::kPray: return std::make_unique<BehaviorPray>();
    case BehaviorType::kRetreat: return std::make_unique<BehaviorRetreat>();
    case BehaviorType::kAvoidLeader: return std::make_unique<BehaviorAvoidLeader>();
    case BehaviorType::kSuicide: return std::make_unique<BehaviorSuicide>();
    case BehaviorType::kTeleport: return std::make_unique<BehaviorTeleport>();
    case BehaviorType::kSpawner: return std::make_unique<BehaviorSpawner>();
    case BehaviorType::kRaiseDead: return std::make_unique<BehaviorRaiseDead>();
    case BehaviorType::kFollowLeader: return std::make_unique<BehaviorFollowLeader>();
    case BehaviorType::kUseSkill: return std::make_unique<BehaviorUseSkill>();
    case BehaviorType::kJump: return std::make_unique<BehaviorJump>();
    case BehaviorType::kDestroyCorpse: return std::make_unique<BehaviorDestroyCorpse>();
    case BehaviorType::kEatCorpse: return std::make_unique<BehaviorEatCorpse>();
    case BehaviorType::kIdle: return std::make_unique<BehaviorIdle>();
    case BehaviorType::kLifestoneRegen: return std::make_unique<BehaviorLifestoneRegen>();
    case BehaviorType::kTeleportToLeader: return std::make_unique<BehaviorTeleportToLeader>();
    case BehaviorType::kTeleportRaid: return std::make_unique<BehaviorTeleportRaid>();
    case BehaviorType::kAdventure: return std::make_unique<BehaviorAdventure>();
    // CreateBehavior turns this null into a Sleep behaviour.
    default: return nullptr;  // outside the table
    }
}

} // namespace

// Names an id for data keys and log lines. An id outside 0..kCount-1 comes back as its number, so
// -1 gives "-1" and 99 gives "99".
std::string GetBehaviorName(int32_t type)
{
    if (type < 0 || type >= BehaviorType::kCount)
        return std::to_string(type);
    // Within range, the id is the position in the name array; for example, id 2 gives "Melee".
    return kBehaviorFactoryNames[static_cast<size_t>(type)];
}

int32_t LookupBehaviorType(std::string_view name)
{
    (void)kBehaviorFactoryRegistered;
    // Going through BehaviorFactoryTable builds the table first if that has not happened yet, so a
    // lookup never meets an unregistered table.
    return BehaviorFactoryTable().Lookup(name);
}

// Never returns null: an id the factory cannot make becomes a Sleep behaviour after an error line.
std::unique_ptr<BehaviorBase> CreateBehavior(int32_t type)
{
    std::unique_ptr<BehaviorBase> behavior = BehaviorFactoryMake(type);
    if (behavior)
        return behavior;
    DebugSystem::Print(kPrintError, "Could not create behavior %s\n", GetBehaviorName(type).c_str());
    return std::make_unique<BehaviorSleep>();
}

// Loads a behaviour's tuning in two steps. First LoadData reads a database entry chosen by kind;
// then LoadFromArchetype reads the archetype itself.
void InitBehaviorFromArchetype(BehaviorBase& behavior, const DatabaseEntry* archetypeEntry)
{
    // With no archetype or no database, nothing is loaded, and the behaviour keeps its
    // constructor's values.
    if (!archetypeEntry || !gDatabase)
        return;
    // The kind's name builds both keys. For a Melee behaviour the archetype key is "MeleeData" and
    // the fallback entry is "BehaviorDataDefaultMelee".
    std::string kind = GetBehaviorName(behavior.GetType());
    // Keys asked for: kBehaviorFactoryNames + "Data".
    std::string dataName = archetypeEntry->GetString(kind + "Data");
    const DatabaseEntry* data = nullptr;
    if (!dataName.empty()) {
        data = gDatabase->FindEntryByName(dataName);
        // An entry that is named but missing is reported, and the code then falls back to the
        // kind's default entry.
        if (!data)
            DebugSystem::Print(kPrintError, "Couldn't find behavior data %s\n", dataName.c_str());
    }
    // This covers both an empty name and a named entry that could not be found.
    if (!data)
        data = gDatabase->FindEntryByName("BehaviorDataDefault" + kind);
    // If neither entry exists, LoadData is skipped, and the tuning keeps its earlier values.
    if (data)
        behavior.LoadData(*data);
    // This runs last, and it runs whether or not any data entry was found.
    behavior.LoadFromArchetype(*archetypeEntry);
}
