// ActorCovenant -- a rival covenant the computer runs: its set-up, timers, step, goods, traits and relations.
#include "covenants/ActorCovenant.h"

#include "core/Database.h"
#include "core/DatabaseEntry.h"
#include "core/DebugSystem.h"
#include "core/RandomSystem.h"
#include "core/Vector.h"
#include "covenants/CovenantHost.h"
#include "covenants/Recruit.h"
#include "entities/Actor.h"
#include "entities/EntityQuest.h"
#include "entities/GameServices.h"
#include "entities/Inventory.h"
#include "entities/Item.h"
#include "rules/GameData.h"
#include "rules/RulesEnums.h"
#include "rules/covenants/CovenantDefinition.h"
#include "rules/covenants/CovenantTrait.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Without game data, a default-constructed tuning built once on first call is returned, so callers
// never see null.
const GameSystemTuning& ActorCovenantTuning()
{
    static const GameSystemTuning kActorCovenantDefaults;
    return gGameData ? gGameData->GetTuning() : kActorCovenantDefaults;
}

// floor(count x draw), a draw that reaches the count taken one lower.
int32_t ActorCovenantPick(int32_t count)
{
    // A count of 0 or less returns 0. ChooseTraits calls it only while its list is non-empty.
    auto pick = static_cast<int32_t>(std::floor(DrawRandomScaled(RandomStream::GameData, static_cast<float>(count))));
    return std::clamp(pick, 0, std::max(0, count - 1));
}

// Takes ownership: on failure the entity is deleted, so callers must not touch the pointer after a
// false return.
bool ActorCovenantAdd(Entity* entity)
{
    if (gGameServices && gGameServices->AddEntity(entity) != -1)
        return true;
    delete entity;
    return false;
}

constexpr const char* kActorCovenantDifficultyWords[] = {"Easy", "Average", "Hard", "VeryHard"};
constexpr const char* kActorCovenantRelics[] = {"Relic1", "Relic2", "Relic3"};
// A relation below or above these counts as an enemy's or a friend's for the natural hate.
constexpr float kActorCovenantEnemyRelation = 49.0f;
// Relations from 49 to 51 inclusive count as neither, and keep the plain pull.
constexpr float kActorCovenantFriendRelation = 51.0f;
// Multipliers of a relation change: losses and gains.
constexpr int32_t kActorCovenantLossMultiplier = 5;
// These are indexes into the covenant multipliers read through GetFloatStat, not factors
// themselves.
constexpr int32_t kActorCovenantGainMultiplier = 6;

} // namespace

// Sets up the goods bag with 10 slots and the house bag. A negative maxRecruits is read as 0, so
// there is always at least the leader's slot.
ActorCovenant::ActorCovenant()
{
    inventory->ResizeBag(kGoodsBag, kGoodsSlots);
    inventory->ResizeBag(InventoryGroupIndex::House, kHouseSlots);
    // The leader takes the slot beyond the recruits.
    SetRecruitSlots(std::max(0, ActorCovenantTuning().maxRecruits) + 1);
    // timerList holds addresses into this object's own timerSet. RandomTimer::UpdateList steps
    // them through these pointers.
    for (RandomTimer& timer : timerSet) {
        timer.listed = 1;
        timerList.push_back(&timer);
    }
}

// The raid gate is removed with the covenant whenever the SafePointer still resolves to an entity.
ActorCovenant::~ActorCovenant()
{
    if (Entity* gate = raidGate.GetAs<Entity>())
        gate->ScheduleDelete(0.0f);
}

float ActorCovenant::DefinitionFloat(std::string_view key) const
{
    return Definition() ? Definition()->GetFloat(key) : 0.0f;
}

// ---- Set-up ---------------------------------------------------------------------------------------

void ActorCovenant::Start(int32_t startingLevel, int32_t difficulty)
{
    // Without a host there is no home position to take, so the covenant is set up at a default
    // WorldPos.
    SetUp(startingLevel, difficulty, gCovenantHost ? gCovenantHost->TakeHomePosition() : WorldPos{});
}

// The order matters. Traits come before the recruits because AddStartingRecruit applies trait
// effects. The leader is made before the money, because money is stored on the leader. Items need
// the recruits' levels. The lifestone is healed only after relics and bonuses are in place. Timers
// come last because the battle timer reads GetFloatStat, which folds in the traits.
void ActorCovenant::SetUp(int32_t startingLevel, int32_t difficulty, const WorldPos& homePosition)
{
    const GameSystemTuning& tuning = ActorCovenantTuning();
    GridFrame grid{{tuning.gridOffset.x, tuning.gridOffset.y}, {tuning.gridSize.x, tuning.gridSize.y}};
    Vector2 snapped = SnapToGrid({homePosition.x, homePosition.y}, grid);
    WorldPos home = homePosition;
    home.x = snapped.x;
    home.y = snapped.y;
    home.Normalize();
    homeLevel = home.level;
    homeX = home.x;
    homeY = home.y;
    // An index outside the table falls back to Average. For example, 7 or -1 both become
    // kAverageDifficulty, which also keeps kActorCovenantDifficultyWords indexed in range.
    difficultyLevel = difficulty >= 0 && difficulty < kDifficultyCount ? difficulty : kAverageDifficulty;
    float low = DefinitionFloat("MinDifficultyModifier");
    float high = DefinitionFloat("MaxDifficultyModifier");
    // Without a definition both bounds read 0, so the modifier is 0. SetUpTimers then treats the
    // battle timer as having no length.
    difficultyModifier = DrawRandomRange(RandomStream::GameData, low, high);

    MakeHome(home);
    ChooseTraits();
    MakeStartingRecruits(startingLevel);
    GiveStartingMoney(startingLevel);
    GiveStartingItems(startingLevel);
    GiveStartingRelics(startingLevel);
    // The lifestone's health was left at -1 by MakeHome. It is filled to the maximum only after
    // RecomputeBonuses, and only when the home was actually placed.
    if (Entity* lifestone = GetHomeEntity()) {
        RecomputeBonuses();
        lifestone->health = lifestone->maxHealth;
    }
    SetUpTimers();
}

// When the database has no home record, the entity is still placed, just without an entry. When
// the world refuses it, ActorCovenantAdd has already freed it, so no home is set and no pedestals
// are made.
void ActorCovenant::MakeHome(const WorldPos& where)
{
    auto* lifestone = new Entity();
    if (const DatabaseEntry* record = gDatabase ? gDatabase->FindEntryByName(kHomeRecord) : nullptr)
        lifestone->SetEntry(record);
    lifestone->SetPosition(where);
    // Health -1 marks a home whose health SetUp fills from maxHealth once bonuses are recomputed.
    lifestone->maxHealth = lifestone->health = -1;
    lifestone->covenantIndex = index;
    if (!ActorCovenantAdd(lifestone)) {
        DebugSystem::Print(kPrintWarning, "Covenant %s found no room for its home and stays homeless\n", GetName().c_str());
        return;
    }
    SetHome(lifestone);
    CreatePedestals();
}

// Example: with StartNumRecruitsPerLevel 0.5 and starting level 7, floor(3.5) gives 3 followers,
// clamped to maxRecruits, and then the leader. A level share of 0.8 rounds 5.6 + 0.5 down to 6.
// Every level is at least 1.
void ActorCovenant::MakeStartingRecruits(int32_t startingLevel)
{
    if (eliminated)
        return;
    int32_t count = static_cast<int32_t>(std::floor(DefinitionFloat("StartNumRecruitsPerLevel") * static_cast<float>(startingLevel)));
    count = std::clamp(count, 0, std::max(0, ActorCovenantTuning().maxRecruits));
    float low = DefinitionFloat("StartRecruitMinLevelPercent");
    float high = DefinitionFloat("StartRecruitMaxLevelPercent");
    auto rollLevel = [&] {
        float share = DrawRandomRange(RandomStream::GameData, low, high);
        return std::max(1, static_cast<int32_t>(std::floor(share * static_cast<float>(startingLevel) + 0.5f)));
    };
    // count never exceeds maxRecruits, so the leader added last always fits the spare slot made in
    // the constructor.
    for (int32_t i = 0; i < count; ++i)
        AddStartingRecruit(rollLevel(), false);
    AddStartingRecruit(rollLevel(), true);
}

// The next free index is taken as CountRecruits(). Effects from traits and relics are applied
// before RecalculateStats, so they count before health is filled to the maximum.
bool ActorCovenant::AddStartingRecruit(int32_t level, bool leader)
{
    int32_t slot = CountRecruits();
    if (slot >= GetRecruitSlots() || !gCovenantHost)
        return false;
    Actor* actor = gCovenantHost->MakeRecruitActor(level);
    if (!actor)
        return false;
    auto recruit = std::make_unique<Recruit>();
    recruit->covenantIndex = index;
    recruit->isHero = leader;
    actor->hero = leader;
    recruit->CaptureFromActor(actor);
    recruit->SetActor(actor, false);
    ApplyTraitEffects(*actor);
    ApplyRelicEffects(*actor);
    actor->RecalculateStats(true);
    actor->health = actor->maxHealth;
    WorldPos spot = FindSpotNearHome(actor);
    actor->SetPosition(spot);
    actor->homePosition = spot;
    // A refused creature is gone; its record stays, to be spawned again later.
    if (!ActorCovenantAdd(actor))
        recruit->SetActor(nullptr, true);
    // The recruit is kept and the call reports true even when the world refused its creature.
    recruits[static_cast<size_t>(slot)] = std::move(recruit);
    return true;
}

// Example: level 10, moneyChance 50, per-level money 10 to 30, and drops 2 + 0.5 x 10 = 7 give 10
// x 0.5 x 20 x 7 = 700. The result is clamped to fit int32.
void ActorCovenant::GiveStartingMoney(int32_t startingLevel)
{
    if (!GetLeader())
        return;
    const GameSystemTuning& tuning = ActorCovenantTuning();
    auto level = static_cast<double>(startingLevel);
    double drops = DefinitionFloat("StartMoneyDropsBase") + DefinitionFloat("StartMoneyDropsPerLevel") * level;
    double money = level * (tuning.moneyChance / 100.0) * (tuning.minMoneyPerLevel + tuning.maxMoneyPerLevel) * 0.5 * drops;
    AddMoney(static_cast<int32_t>(std::clamp(std::floor(money), 0.0, 2147483647.0)));
}

// Each of the definition's starting items is generated once per recruit that has a creature, at
// that creature's level. So 3 recruits and 2 items give 6 finds, and StoreItem sells any that find
// no room.
void ActorCovenant::GiveStartingItems(int32_t startingLevel)
{
    if (startingLevel <= 0 || !gGameServices || !gDatabase)
        return;
    if (Definition()) {
        for (const auto& recruit : recruits) {
            Actor* actor = recruit ? recruit->GetActor() : nullptr;
            if (!actor)
                continue;
            for (const std::string& name : Definition()->startingItems)
                if (const DatabaseEntry* record = gDatabase->FindEntryByName(name))
                    StoreItem(gGameServices->GenerateItem(record, actor->stats.Get(CharacterStat::Level)));
        }
    }
    auto randomItems = static_cast<int32_t>(DefinitionFloat("StartNumRandomItems"));
    // Random items come only for starting levels above 5. Their count is truncated from the
    // definition's float.
    if (startingLevel <= 5 || randomItems <= 0 || !gCovenantHost)
        return;
    auto minSpread = static_cast<int32_t>(DefinitionFloat("StartRandomItemMinSpread"));
    auto maxSpread = static_cast<int32_t>(DefinitionFloat("StartRandomItemMaxSpread"));
    for (int32_t i = 0; i < randomItems; ++i)
        StoreItem(gCovenantHost->MakeRandomItem(startingLevel, minSpread, maxSpread));
}

void ActorCovenant::GiveStartingRelics(int32_t startingLevel)
{
    if (!gGameServices || !gDatabase)
        return;
    // Example: 0.3 relics per level at level 10 gives floor(3) = 3 draws. Every draw is clamped to
    // at most kMaxStartingRelics.
    int32_t count = static_cast<int32_t>(std::floor(DefinitionFloat("StartNumRelicsPerLevel") * static_cast<float>(startingLevel)));
    count = std::clamp(count, 0, kMaxStartingRelics);
    for (int32_t i = 0; i < count; ++i) {
        if (const DatabaseEntry* record = gDatabase->FindEntryByName(RelicRecordFor(DrawRandomFloat())))
            StoreItem(gGameServices->GenerateItem(record, startingLevel));
    }
}

const char* ActorCovenant::RelicRecordFor(float draw)
{
    // The draw picks an index. For example, 0.2 gives 0, 0.33 gives 1, 0.5 gives 1, and 0.67 or
    // above gives 2.
    return kActorCovenantRelics[draw < 0.33f ? 0 : draw < 0.67f ? 1 : 2];
}

// The timer is always left stopped here. Example: a base of 100 with 0.75 and 1.25 gives a range
// of 75 to 125 seconds. A NaN base fails the !(base > 0) test as well.
void ActorCovenant::SetUpTimer(int32_t id, std::string_view key, float base, float low, float high)
{
    RandomTimer& timer = Timer(id);
    timer.running = 0;
    if (!(base > 0.0f) || !std::isfinite(base)) {
        // A timer of no length would fire every step.
        DebugSystem::Print(kPrintWarning, "Covenant %s has no positive %.*s; that timer stays stopped\n",
                           GetName().c_str(), static_cast<int>(key.size()), key.data());
        timer.minimum = timer.maximum = 0.0f;
        return;
    }
    timer.minimum = base * low;
    timer.maximum = base * high;
}

void ActorCovenant::SetUpTimers()
{
    // The key ends with the difficulty word. The length is the definition's value times multiplier
    // 3, divided by the modifier. For example, 600 x 1.0 / 1.5 gives 400, a range of 360 to 440.
    std::string battleKey = std::string("TimeBetweenSimilatedBattles") + kActorCovenantDifficultyWords[difficultyLevel];
    float battle = difficultyModifier != 0.0f
                       ? DefinitionFloat(battleKey) * GetFloatStat(kBattleTimeMultiplier) / difficultyModifier
                       : 0.0f;
    SetUpTimer(BattleTimer, battleKey, battle, 0.9f, 1.1f);
    SetUpTimer(AdventureTimer, "TimePerAdventure", DefinitionFloat("TimePerAdventure"), 0.75f, 1.25f);
    SetUpTimer(RestTimer, "TimeBetweenAdventures", DefinitionFloat("TimeBetweenAdventures"), 0.75f, 1.25f);
    SetUpTimer(RelationsTimer, "TimeBetweenRandomRelationChanges",
               DefinitionFloat("TimeBetweenRandomRelationChanges"), 0.9f, 1.1f);
    SetUpTimer(ActivityTimer, "AdventureTypeTime", DefinitionFloat("AdventureTypeTime"), 0.9f, 1.1f);
    SetUpTimer(StopRaidTimer, "StopRaidTime", DefinitionFloat("StopRaidTime"), 0.9f, 1.1f);
    SetUpTimer(GuardTimer, "TimeBetweenGuardChanges", DefinitionFloat("TimeBetweenGuardChanges"), 0.9f, 1.1f);
    // The diplomacy pass runs on its own from the start.
    StartTimer(RelationsTimer);
}

// A timer that SetUpTimer left at maximum 0 can never be restarted, so a missing key cannot
// produce a zero-length timer that fires every step.
bool ActorCovenant::StartTimer(int32_t id)
{
    RandomTimer& timer = Timer(id);
    if (!(timer.maximum > 0.0f) || !gRandomSystem)
        return false;
    timer.Restart(*gRandomSystem);
    return true;
}

Entity* ActorCovenant::GetLeader() const
{
    Recruit* leader = FindLeaderRecruit();
    return leader ? leader->GetActor() : nullptr;
}

// Returns the first slot flagged as hero. It is null until MakeStartingRecruits adds the leader,
// which is why GiveStartingMoney runs after it.
Recruit* ActorCovenant::FindLeaderRecruit() const
{
    for (const auto& recruit : recruits)
        if (recruit && recruit->isHero)
            return recruit.get();
    return nullptr;
}

// ---- Traits -----------------------------------------------------------------------------------------

void ActorCovenant::ChooseTraits()
{
    // Named traits are added first. They are capped only by kMaxCovenantTraits, not by numTraits,
    // so a definition naming more than numTraits keeps them all and no random ones are drawn.
    traits.clear();
    if (!gGameData || !Definition())
        return;
    int32_t wanted = std::min(Definition()->numTraits, kMaxCovenantTraits);
    // Refuses an unknown id, a duplicate, or a full list. traitIds slot i mirrors traits[i],
    // because both are written at the same index.
    auto add = [this](int32_t id) {
        const CovenantTrait* trait = gGameData->GetCovenantTrait(id);
        if (!trait || static_cast<int32_t>(traits.size()) >= kMaxCovenantTraits)
            return;
        for (const Trait& held : traits)
            if (held.id == id)
                return;
        Trait record;
        record.id = id;
        record.statusEffect = trait->statusEffect;
        for (int32_t m = 0; m < kMultiplierCount; ++m)
            record.multipliers[static_cast<size_t>(m)] = trait->GetMultiplier(m);
        traitIds.Set(static_cast<int32_t>(traits.size()), id);
        traits.push_back(record);
    };
    for (const std::string& name : Definition()->traitNames)
        add(gGameData->FindCovenantTraitIndex(name));
    // Only the traits that may be drawn and are not yet held: the draw ends when none is left.
    std::vector<int32_t> eligible;
    for (int32_t id = 0; id < gGameData->GetCovenantTraitCount(); ++id) {
        const CovenantTrait* trait = gGameData->GetCovenantTrait(id);
        bool held = std::any_of(traits.begin(), traits.end(), [id](const Trait& t) { return t.id == id; });
        if (trait && !trait->noRandom && !held)
            eligible.push_back(id);
    }
    // Each pick is erased from the list whether or not add accepts it, so the loop always ends.
    // Example: wanted 3, one named trait, 5 eligible gives two draws.
    while (static_cast<int32_t>(traits.size()) < wanted && !eligible.empty()) {
        int32_t pick = ActorCovenantPick(static_cast<int32_t>(eligible.size()));
        add(eligible[static_cast<size_t>(pick)]);
        eligible.erase(eligible.begin() + pick);
    }
}

float ActorCovenant::GetFloatStat(int32_t m) const
{
    float value = Covenant::GetFloatStat(m);
    if (m < 0 || m >= kMultiplierCount)
        return value;
    for (const Trait& trait : traits)
        value *= trait.multipliers[static_cast<size_t>(m)];
    return value;
}

// An entity that is not a Sentient is skipped. Each trait's status effect is added with the entity
// as its own source.
void ActorCovenant::ApplyTraitEffects(Entity& entity)
{
    auto* sentient = dynamic_cast<Sentient*>(&entity);
    if (!sentient)
        return;
    for (const Trait& trait : traits)
        if (trait.statusEffect)
            sentient->AddStatusEffect(trait.statusEffect, sentient, 1);
}

// ---- Relations ----------------------------------------------------------------------------------------

void ActorCovenant::SetUpFirstWorld()
{
    SetUpStartingRelations();
}

// Index count is the player's covenant, given the "Human" starting relation. The covenant's own
// index gets no relation but still gets a natural hate. A rival missing from the host starts at
// 50.
void ActorCovenant::SetUpStartingRelations()
{
    if (!gCovenantHost || !Definition())
        return;
    int32_t count = gCovenantHost->GetCovenantCount();
    float hate = DefinitionFloat("MaxNaturalHate") * DefinitionFloat("NaturalHateMult");
    // The kMaxCovenants bound keeps naturalHate and the relation slots indexed in range.
    for (int32_t u = 0; u <= count && u < kMaxCovenants; ++u) {
        const Covenant* other = gCovenantHost->GetCovenant(u);
        float start = 100.0f;
        if (u == count)
            start = Definition()->GetStartingRelation("Human");
        else if (u != index)
            start = other ? Definition()->GetStartingRelation(other->GetDefinitionName()) : 50.0f;
        bool slot = EnsureRelationSlots(u);
        // Both the relation and Peace are written only for other covenants that got a slot.
        if (slot && u != index) {
            SetRelation(u, std::clamp(start, 0.0f, 100.0f));
            // Each covenant sets its own side: the other sets its own in its turn, and a world
            // begins without a peace announced between every pair.
            SetTreatyState(u, CovenantTreaty::Peace);
        }
        float pull = DrawRandomScaled(RandomStream::GameData, hate);
        float relation = slot ? GetRelation(u) : 0.0f;
        // A missing relation slot counts as an enemy. Relations from 49 to 51 keep the unscaled
        // pull. Example: a relation of 30 uses EnemyNaturalHateMult.
        if (!slot || relation < kActorCovenantEnemyRelation)
            pull *= DefinitionFloat("EnemyNaturalHateMult");
        else if (relation > kActorCovenantFriendRelation)
            pull *= DefinitionFloat("FriendNaturalHateMult");
        naturalHate[static_cast<size_t>(u)] = pull;
    }
}

// Example: a loss of 10 with this covenant's multiplier 5 at 1.2, the other's at 1.0, and a
// difficulty factor of 0.5 gives 6. Asking about itself or about a covenant without a definition
// changes nothing and returns 0.
float ActorCovenant::ChangeRelation(int32_t other, float amount, bool gain)
{
    const Covenant* them = gCovenantHost ? gCovenantHost->GetCovenant(other) : nullptr;
    if (!them || them == this || !them->GetDefinition())
        return 0.0f;
    int32_t m = gain ? kActorCovenantGainMultiplier : kActorCovenantLossMultiplier;
    float factor = gain ? them->GetDefinition()->GetPositiveRelationMult(difficultyLevel)
                        : them->GetDefinition()->GetNegativeRelationMult(difficultyLevel);
    float change = amount * GetFloatStat(m) * them->GetFloatStat(m) * factor;
    // A change that is no number would stick to the relation for good.
    if (!std::isfinite(change))
        return 0.0f;
    AddRelation(other, change);
    RecomputeWishes(other);
    return change;
}

// ---- Step -------------------------------------------------------------------------------------------------

void ActorCovenant::Update(float seconds)
{
    // An eliminated covenant still ends the raid it leads, then does nothing else.
    if (eliminated) {
        if (targetCovenant != -1)
            EndRaid();
        return;
    }
    Covenant::Update(seconds);
    // The offers it made still wait on their answers while the world sleeps.
    OfferSavedOffersAgain();
    if (!gCovenantHost || !gCovenantHost->IsWorldAwake())
        return;
    // The timers are stepped before anything below reads IsExpired, so a timer that runs out this
    // step is acted on in the same step.
    RandomTimer::UpdateList(timerList, seconds);
    UpdatePendingOffers(seconds);
    if (targetCovenant != -1) {
        // A leader risen at home goes back with a new party; the gate and the raid stand.
        Recruit* leader = FindLeaderRecruit();
        // A living leader not out with the party is sent back out through ChooseRaidParty.
        // ShouldStopRaid is then checked in the same step.
        if (leader && leader->GetActor() && leader->GetActor()->IsAlive() && !leader->outWithParty)
            ChooseRaidParty();
        if (ShouldStopRaid())
            EndRaid();
    }
    UpdateActivity();
    if (Timer(RelationsTimer).IsExpired())
        DiplomacyPass();
    OfferQuestCandidate();
    ChangeGuard();
}

// ---- Statistics and members -----------------------------------------------------------------------------

void ActorCovenant::UpdatePeopleStatistic()
{
    // The sum is kept in 64 bits and capped at the int32 maximum before it is stored as a
    // statistic.
    int64_t power = 0;
    for (const auto& recruit : recruits)
        if (recruit)
            power += RecruitPower(recruit->GetStat(CharacterStat::Level), recruit->GetStat(CharacterStat::Xp),
                                  recruit->GetStat(CharacterStat::XpNeeded));
    statistics.Set(CovenantStat::People, static_cast<int32_t>(std::min<int64_t>(power, 2147483647)));
}

void ActorCovenant::UpdateItemsStatistic()
{
    int64_t value = 0;
    for (const auto& recruit : recruits) {
        if (!recruit)
            continue;
        const Actor* actor = recruit->GetActor();
        // Uses the creature's inventory while it exists, otherwise the recruit's stored one. Only
        // the equipment bag counts toward the value.
        const InventoryBase* held = actor ? static_cast<const InventoryBase*>(actor->inventory.get()) : recruit->inventory.get();
        for (int32_t slot = 0; held && slot < held->GetSlotCount(InventoryGroupIndex::Equipment); ++slot)
            if (const ItemBase* item = held->GetItem(InventoryGroupIndex::Equipment, slot))
                value += item->GetValue(true);
    }
    statistics.Set(CovenantStat::Items, static_cast<int32_t>(std::min<int64_t>(value, 2147483647)));
}

// ---- Goods --------------------------------------------------------------------------------------------------

int32_t ActorCovenant::GetMoney() const
{
    // Money lives on the leader's creature, so it reads 0 while the leader has none.
    const Entity* leader = GetLeader();
    return leader ? leader->GetStat(CharacterStat::Money) : 0;
}

void ActorCovenant::AddMoney(int32_t amount)
{
    // The money is the leader's own; with the leader away there is no purse to add to.
    if (auto* leader = dynamic_cast<Sentient*>(GetLeader()))
        leader->AddMoney(amount);
}

void ActorCovenant::SellItem(const ItemBase& item)
{
    AddMoney(item.GetSellPrice());
}

int32_t ActorCovenant::ChooseStoreSlot(const ItemBase& item, int32_t& bag) const
{
    // Relics take whatever FindRelicSlotForNew returns, which may be an occupied slot. Other goods
    // take the first empty goods slot, and a full goods bag gives -1.
    if (item.GetItemType() == ItemType::Relic) {
        bag = InventoryGroupIndex::House;
        return FindRelicSlotForNew();
    }
    bag = kGoodsBag;
    for (int32_t slot = 0; slot < inventory->GetSlotCount(bag); ++slot)
        if (!inventory->GetItem(bag, slot))
            return slot;
    return -1;
}

// The covenant takes ownership. On every false return the item has been sold and is freed when the
// unique_ptr leaves scope.
bool ActorCovenant::StoreItem(std::unique_ptr<ItemBase> item)
{
    if (!item)
        return false;
    // The value is overwritten by ChooseStoreSlot, which picks the house bag for relics.
    int32_t bag = kGoodsBag;
    int32_t slot = ChooseStoreSlot(*item, bag);
    if (slot < 0) {
        SellItem(*item);
        return false;
    }
    // Only an occupied slot reaches here. Its old item is sold and deleted first, and for a relic
    // its display is taken down before the new one goes in.
    if (const ItemBase* old = inventory->GetItem(bag, slot)) {
        if (bag == InventoryGroupIndex::House)
            RemoveRelicDisplay(slot);
        SellItem(*old);
        // Taken out and freed: the displaced item has been paid for.
        inventory->DeleteAt(bag, slot);
    }
    // The raw pointer is taken before PlaceItem receives the owning pointer, so that PlaceRelic
    // can still reach the placed item.
    auto* placed = dynamic_cast<Item*>(item.get());
    // The goods bag is the covenant's own store: it takes any item, not only bags.
    int32_t flags = bag == kGoodsBag ? kPlaceAnyGroup : 0;
    if (!inventory->PlaceItem(item, bag, slot, flags)) {
        SellItem(*item);
        return false;
    }
    if (bag == InventoryGroupIndex::House)
        PlaceRelic(placed, slot);
    // A null argument recalculates every member, since a new relic or good can change their stats.
    RecalculateMemberStats(nullptr);
    return true;
}
