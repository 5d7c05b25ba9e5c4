// Skill -- what an execution does: hits and their follow-ups on enemies, help for allies, and the further effects in their fixed order.
#include "entities/Skill.h"

#include "core/Database.h"
#include "core/DatabaseEntry.h"
#include "core/RandomSystem.h"
#include "core/ScratchList.h"
#include "entities/Actor.h"
#include "entities/CombatSystem.h"
#include "entities/EntityCovenant.h"
#include "entities/GameServices.h"
#include "entities/Item.h"
#include "entities/Projectile.h"
#include "entities/Sentient.h"
#include "rules/CharacterClass.h"
#include "rules/items/InventoryBase.h"
#include "rules/items/ItemDefinition.h"
#include "rules/skills/SkillDefinition.h"
#include "rules/statuseffects/StatusEffectBase.h"

#include <algorithm>
#include <cmath>

namespace {

// Combat-event bits 11 through 21 are also cleared on the victim, shifted down by this value, so
// user bit 13 clears victim bit 2.
constexpr int32_t kSkillEffectsEnemyStateFirst = 11;
constexpr int32_t kSkillEffectsEnemyStateLast = 21;
// The highest bit of the 32-bit required-state masks that HitVictim walks.
constexpr int32_t kSkillEffectsMaxStateBit = 31;
// Relocate tests at most this many destinations before giving up, and then stays where it is.
constexpr int32_t kSkillEffectsRelocateTries = 5;
// A blink moves at most this far along x and along y, each drawn on its own.
constexpr float kSkillEffectsBlinkReach = 200.0f;
// The engagement range that tryToDisappear checks before it lets the user vanish.
constexpr float kSkillEffectsDisappearRange = 300.0f;
constexpr uint32_t kSkillEffectsRandomHateMask = 0x2151;
// The number of MakeMonster tries per unnamed summon; a named archetype or type gets one try.
constexpr int32_t kSkillEffectsSummonTries = 3;
// The ring count passed to FindSpawnPosition when a free spot is sought for a summon.
constexpr int32_t kSkillEffectsSummonRings = 6;
// A record's tries at a high level could grow without end: every draw makes an item.
constexpr int32_t kSkillEffectsMaxPowerupTries = 100;

// floor(r x count) with r from stream 0; count - 1 when that reaches count.
size_t SkillEffectsDraw(size_t count)
{
    // Callers pass a non-empty count; with count 0 the clamp value count - 1 would wrap around.
    float r = DrawRandomFloat();
    // With count 4 and r 0.6, floor(2.4) gives index 2.
    return std::min(static_cast<size_t>(std::floor(r * static_cast<float>(count))), count - 1);
}

// The user's SkillDamage modifier of the skill's damage.
float SkillEffectsDamageFactor(const Sentient& user, const Skill* skill)
{
    // Starts at 1 so that a user with no SkillDamage modifiers leaves the skill's damage unscaled.
    float factor = 1.0f;
    user.ApplyDynamicStat(DynamicStat::SkillDamage, skill, factor);
    return factor;
}

// An entity with no maximum health is never counted as dead, whatever its health is.
bool SkillEffectsIsDeadNow(const Entity& entity)
{
    return entity.maxHealth > 0 && entity.health <= 0;
}

// Adds an entity only if it is non-null and not already listed, so a victim or beneficiary found
// twice is treated once.
void SkillEffectsAdd(std::vector<Entity*>& list, Entity* entity)
{
    if (entity && std::find(list.begin(), list.end(), entity) == list.end())
        list.push_back(entity);
}

// An entity counts as a player only if it appears in the services' player list; with no services
// nobody does.
bool SkillEffectsIsPlayer(const Entity* entity)
{
    if (!entity || !gGameServices)
        return false;
    const auto& players = gGameServices->GetPlayers();
    return std::find(players.begin(), players.end(), entity) != players.end();
}

// A player that uses "Suicide" dies through its own damage path and is its own killer, so that
// its death events, debt, soul stone and rising run; any other user is simply deleted.
void SkillEffectsEndUser(Sentient& user)
{
    if (!SkillEffectsIsPlayer(&user)) {
        user.ScheduleDelete(0.0f);
        return;
    }
    // At least 1 damage is dealt, so a user whose health is already zero or below still goes
    // through the damage path.
    user.TakeDamage(std::max(user.health, 1), &user, false, false);
    if (SkillEffectsIsDeadNow(user))
        HandleKill(&user, &user);
}

// The direction turned one step: left (negative) counts down, 7 after 0.
int32_t SkillEffectsTurn(int32_t direction, int32_t step)
{
    // The outer +8 and second modulo map negative sums into 0..7, so 7 + 1 gives 0 and 0 - 1 gives
    // 7.
    return ((direction + step) % 8 + 8) % 8;
}

} // namespace

// ---- Enemies ---------------------------------------------------------------------------------

bool Skill::IsValidVictim(const Sentient& user, const Entity* victim) const
{
    // Used for both enemies and allies; a record marked statusEffectOnSelf skips the relationship
    // test for the user alone.
    if (!victim || !definition)
        return false;
    if (definition->requiredEnemyStatus != 0 && !victim->HasStatusType(definition->requiredEnemyStatus))
        return false;
    if (!(definition->statusEffectOnSelf && victim == &user)) {
        // A record that names any friendly target is treated as friendly even if it also names
        // enemies, so hostile holds only when friendly does not.
        bool friendly = definition->self || definition->needsFriend || definition->allAllies;
        bool hostile = !friendly && (definition->needsEnemy || definition->extraEnemies != 0 || definition->allEnemies);
        // Without game services the relationship defaults to 2, which neither rule below rejects.
        int32_t relation = gGameServices ? gGameServices->GetRelationship(victim, &user) : 2;
        if ((friendly && relation == 0) || (hostile && relation == 4))
            return false;
    }
    // The movement requirement applies last, after status and relationship have passed.
    return !definition->victimMustMove || victim->CanMove();
}

void Skill::CollectVictims(Sentient& user, Entity* target, std::vector<Entity*>& out) const
{
    out.clear();
    // An explicit target takes precedence over the user's current target.
    Entity* first = target ? target : user.GetCurrentTarget();
    if (definition->needsEnemy)
        SkillEffectsAdd(out, first);
    // Without extra or all enemies, only the first target can be collected.
    if ((definition->extraEnemies == 0 && !definition->allEnemies) || !gGameServices)
        return;
    ScratchList<Entity*> candidates;
    gGameServices->FindEntitiesInRadius(user.position, &user, definition->maxRange, RadiusFilter::Hostile, *candidates,
                                        false);
    // The first target is removed from the candidates even when needsEnemy is off, so it never
    // counts as one of the extra enemies.
    std::erase(*candidates, first);
    if (definition->allEnemies) {
        for (Entity* candidate : *candidates)
            SkillEffectsAdd(out, candidate);
        return;
    }
    // Extra enemies are drawn without replacement: with extraEnemies 2 and five candidates, two
    // distinct entities are chosen, and fewer when candidates run out.
    for (int32_t i = 0; i < definition->extraEnemies && !candidates->empty(); ++i) {
        size_t drawn = SkillEffectsDraw(candidates->size());
        SkillEffectsAdd(out, (*candidates)[drawn]);
        candidates->erase(candidates->begin() + static_cast<std::ptrdiff_t>(drawn));
    }
}

bool Skill::ApplyToEnemies(Sentient& user, Entity* target)
{
    if (!definition)
        return false;
    ScratchList<Entity*> victims;
    CollectVictims(user, target, *victims);
    // Victims are held as SafePointers and read back through GetAs before each hit, and one that
    // reads back as null is skipped.
    ScratchList<SafePointer> kept;
    for (Entity* victim : *victims)
        kept->emplace_back(victim);
    int32_t total = 0;
    for (const SafePointer& pointer : *kept)
        if (Entity* victim = pointer.GetAs<Entity>(); victim && IsValidVictim(user, victim))
            HitVictim(user, *victim, total);
    if (total > 0)
        user.ReportDamageDealt(total);
    // The result tells whether any victim was collected, even if none passed IsValidVictim.
    return !victims->empty();
}

void Skill::HitVictim(Sentient& user, Entity& victim, int32_t& total)
{
    user.AddEngaged(&victim);
    victim.AddEngaged(&user);
    // Stays -1 when the skill makes neither an attack nor a magic attack, and the miss check below
    // then does not apply.
    int32_t hit = -1;
    if (definition->attack)
        hit = ResolveAttack(&user, &victim, this, false, 1.0f);
    else if (definition->magicAttack)
        hit = DealSkillDamage(&user, &victim, this, 1.0f);
    // The states the skill needed are spent on this victim.
    uint32_t consumed = definition->requiredStatesOne | definition->requiredStatesAll;
    auto* sentientVictim = dynamic_cast<Sentient*>(&victim);
    // Each required state bit is spent on the user for this victim, whether or not the hit lands.
    for (int32_t bit = 0; bit <= kSkillEffectsMaxStateBit; ++bit) {
        if ((consumed & (1u << bit)) == 0)
            continue;
        user.ClearCombatEvent(bit, victim.entityNumber);
        if (sentientVictim && bit >= kSkillEffectsEnemyStateFirst && bit <= kSkillEffectsEnemyStateLast)
            sentientVictim->ClearCombatEvent(bit - kSkillEffectsEnemyStateFirst, user.entityNumber);
    }
    // A missed attack or magic attack ends the hit here unless the record always works, so no
    // damage, hate, status, projectile or power follows.
    if ((definition->attack || definition->magicAttack) && hit <= 0 && !definition->alwaysWorks)
        return;
    int32_t level = GetLevel();
    int32_t dealt = 0;
    int32_t high = definition->AtLevel(&SkillDefinition::maxDamage, level);
    // Direct damage needs a positive maximum at this level and a damageable victim; dealt stays 0
    // otherwise, so such a hit never counts as a kill.
    if (high > 0 && victim.IsDamageable()) {
        StatPairList damage;
        definition->AddDamageAtLevel(damage, level);
        damage.Multiply(SkillEffectsDamageFactor(user, this));
        dealt = DealDamage(&user, &victim, damage, false, false);
    }
    ChangeVictimHate(user, victim);
    if (definition->enemyEvent != 0)
        victim.Notify(definition->enemyEvent, nullptr);
    if (definition->interrupt && sentientVictim)
        sentientVictim->CancelAllActions();
    const StatusEffectBase* effect = definition->GetStatusEffect();
    // A status effect marked for projectiles travels with FireProjectile instead, and one marked
    // for the user is skipped here.
    if (effect && effect->GetEntry() && !definition->projStatusEffect && !definition->statusEffectOnSelf) {
        victim.AddStatusEffect(effect->GetEntry(), &user, level);
        if (EntityCovenant* covenant = victim.GetCovenant())
            covenant->OnMemberDamaged(victim, &user, 0);
    }
    // A kill requires damage from this hit; a victim already dead before it is not counted.
    bool killed = dealt > 0 && SkillEffectsIsDeadNow(victim);
    FireAtVictim(user, victim, killed);
    if (!definition->targetEffect.empty() && gGameServices)
        gGameServices->SpawnModelEntity(definition->targetEffect, victim.position, definition->effectTime);
    if (!definition->dispelEffectName.empty() && sentientVictim)
        sentientVictim->WeakenEffectsByGroup(definition->dispelEffectName, definition->dispelEffectStrength);
    // Mended: the power was only marked rising, so the next turn of the decay timer ebbed it
    // again however often the skill landed.
    if (definition->powerAdded > 0 && (!definition->powerAddedOnKill || killed)) {
        user.AddPower(definition->AtLevel(&SkillDefinition::powerAdded, level));
        user.HoldPowerRising();
    } else if (definition->haltsPowerDrop) {
        user.HoldPowerRising();
    }
    if (definition->noiseRange > 0.0f && gGameServices)
        gGameServices->MakeNoise(&user, &victim, definition->noiseRange);
    // Only direct damage is summed here; projectile damage from FireAtVictim is not added.
    total += dealt;
}

void Skill::ChangeVictimHate(Sentient& user, Entity& victim) const
{
    // Only Actors keep hate, so other victims are left unchanged.
    auto* actor = dynamic_cast<Actor*>(&victim);
    if (!actor)
        return;
    int32_t level = GetLevel();
    float hate = GetHateChange(user);
    if (hate != 0.0f) {
        Entity* hated = &user;
        // With randomHateVictim, hate lands on a random entity around the victim other than the
        // user, and on the user when nothing else is found.
        if (definition->randomHateVictim && gGameServices) {
            ScratchList<Entity*> around;
            gGameServices->FindEntitiesInRadius(victim.position, &victim, definition->maxRange,
                                                kSkillEffectsRandomHateMask, *around, false);
            std::erase(*around, static_cast<Entity*>(&user));
            if (!around->empty())
                hated = (*around)[SkillEffectsDraw(around->size())];
        }
        actor->AddHate(hated, hate, 3);
    }
    // The silent change and the reduce-all amount each pass through the user's HateChange modifier
    // on their own before they are applied.
    float silent = definition->GetSilentHateChangeAtLevel(level);
    user.ApplyDynamicStat(DynamicStat::HateChange, this, silent);
    if (silent != 0.0f)
        actor->AddHate(&user, silent, 5);
    float reduce = definition->GetReduceAllHateAtLevel(level);
    user.ApplyDynamicStat(DynamicStat::HateChange, this, reduce);
    if (reduce != 0.0f)
        actor->ScaleDownHate(reduce);
}

void Skill::FireAtVictim(Sentient& user, Entity& victim, bool killed) const
{
    // Always-working projectiles are fired once from ApplyFurtherEffects, and projectileOnKill
    // fires only after a kill.
    if (definition->projectile.empty() || definition->alwaysWorks || (definition->projectileOnKill && !killed))
        return;
    WorldPos anchor;
    user.GetAnchorPosition(anchor);
    FireProjectile(user, &victim, anchor);
    int32_t facing = user.facing;
    // Each extra direction fires without a target along the user's turned facing; turn -2 from
    // facing 1 steps 1, 0, 7 and fires facing 7.
    for (int32_t turn : definition->projAdditionalDir) {
        int32_t step = turn < 0 ? -1 : 1;
        for (int32_t i = 0; i < std::abs(turn); ++i)
            user.facing = SkillEffectsTurn(user.facing, step);
        FireProjectile(user, nullptr, anchor);
        // Facing is restored after every extra shot, so each turn counts from the original facing
        // rather than adding up.
        user.facing = facing;
    }
}

void Skill::FireProjectile(Sentient& user, Entity* target, const WorldPos& point) const
{
    int32_t level = GetLevel();
    float skillDamage = SkillEffectsDamageFactor(user, this);
    StatPairList direct;
    int32_t high = definition->AtLevel(&SkillDefinition::projMaxDamage, level);
    // Record damage at this level takes precedence; the user's own damage list is used only when
    // the record has none and projectileDamage is set.
    if (high >= 1) {
        definition->AddProjectileDamageAtLevel(direct, level);
        direct.Multiply(skillDamage);
    } else if (definition->projectileDamage) {
        user.BuildDamageList(this, direct);
    }
    StatPairList radial;
    int32_t radialHigh = definition->AtLevel(&SkillDefinition::projRadiusMaxDamage, level);
    if (radialHigh >= 1) {
        definition->AddProjectileRadiusDamageAtLevel(radial, level);
        radial.Multiply(skillDamage);
        // Radial record damage may be doubled: the CriticalHit stat is compared with a roll scaled
        // to 100, so 25 beats any roll below 25.
        float roll = DrawRandomScaled(RandomStream::GameData, 100.0f, 1.0f);
        if (user.GetDynamicStat(DynamicStat::CriticalHit, this) > roll)
            radial.Multiply(2.0f);
    } else if (definition->radiusDamage) {
        user.BuildDamageList(this, radial);
    }
    ProjectileLaunch launch;
    // The launch only points at these local lists, so they stay alive until Entity::FireProjectile
    // returns.
    launch.damage = &direct;
    launch.radiusDamage = &radial;
    launch.normalAttack = definition->projNormalAttack;
    launch.magicAttack = definition->projMagicAttack;
    launch.source = &user;
    launch.target = target;
    launch.targetPosition = point;
    const StatusEffectBase* effect = definition->GetStatusEffect();
    // The skill's status effect rides on the projectile only when the record marks it for
    // projectiles.
    launch.statusEffect = definition->projStatusEffect && effect ? effect->GetEntry() : nullptr;
    launch.statusEffectLevel = level;
    launch.radius = definition->GetProjRadiusAtLevel(level);
    launch.attack = this;
    Entity::FireProjectile(definition->projectile, launch);
}

// ---- Allies ----------------------------------------------------------------------------------

bool Skill::ApplyToAllies(Sentient& user, Entity* target)
{
    if (!definition)
        return false;
    ScratchList<Entity*> beneficiaries;
    // A target is related if it is friendly, in the user's party or a faction ally; the dynamic
    // casts yield null for non-Sentients, which fails the last two tests.
    bool related = target && (user.IsFriendly(target) || user.IsInParty(dynamic_cast<Sentient*>(target)) ||
                              (dynamic_cast<Sentient*>(target) && user.IsFactionAlly(*dynamic_cast<Sentient*>(target))));
    // An unrelated, inanimate or missing friend target falls back to the user only when the record
    // allows self use.
    if (definition->needsFriend && target && !target->IsInanimate() && related)
        beneficiaries->push_back(target);
    else if (definition->self || definition->statusEffectOnSelf)
        beneficiaries->push_back(&user);
    if (definition->allAllies && gGameServices) {
        ScratchList<Entity*> allies;
        gGameServices->FindEntitiesInRadius(user.position, &user, definition->maxRange, RadiusFilter::Friendly, *allies,
                                            false);
        // The user is added among the allies so that an all-allies skill also helps its user.
        SkillEffectsAdd(*allies, &user);
        for (Entity* ally : *allies)
            SkillEffectsAdd(*beneficiaries, ally);
    }
    for (Entity* beneficiary : *beneficiaries)
        if (IsValidVictim(user, beneficiary))
            HelpBeneficiary(user, *beneficiary);
    // As with enemies, the result tells whether anyone was collected, not whether anyone was
    // helped.
    return !beneficiaries->empty();
}

void Skill::HelpBeneficiary(Sentient& user, Entity& beneficiary)
{
    int32_t level = GetLevel();
    auto* sentient = dynamic_cast<Sentient*>(&beneficiary);
    const StatusEffectBase* effect = definition->GetStatusEffect();
    if (effect && effect->GetEntry()) {
        beneficiary.AddStatusEffect(effect->GetEntry(), &user, level);
        // The buff event is raised only for another Sentient, never for the user buffing itself.
        if (sentient && sentient != &user)
            sentient->RaiseBuffed(&user, static_cast<uint32_t>(GetRecordId()));
    }
    int32_t amount = GetHealAmount(&user, &beneficiary);
    // A percentage heal calls Heal even when the computed amount is 0, and the same amount is
    // reported as healing done.
    if (amount != 0 || definition->healPercent > 0.0f) {
        beneficiary.Heal(amount, &user, true);
        user.ReportHealingDone(amount);
    }
    if (sentient && !definition->dispelEffectName.empty())
        sentient->WeakenEffectsByGroup(definition->dispelEffectName, definition->dispelEffectStrength);
    if (sentient && !definition->cureEffectName.empty())
        sentient->CureDamageOverTimeByGroup(definition->cureEffectName, definition->GetCureEffectStrengthAtLevel(level));
    // Unlike HitVictim, power is added for each beneficiary with no kill condition and no hold on
    // its rising.
    if (definition->powerAdded > 0)
        user.AddPower(definition->AtLevel(&SkillDefinition::powerAdded, level));
    if (!definition->targetEffect.empty() && gGameServices)
        gGameServices->SpawnModelEntity(definition->targetEffect, beneficiary.position, definition->effectTime);
    // Unhide runs before hide, so a record with both leaves the beneficiary hidden.
    if (sentient && definition->unhide)
        sentient->flags &= ~EntityFlag::Hidden;
    if (sentient && definition->hide)
        sentient->flags |= EntityFlag::Hidden;
}

int32_t Skill::GetHealAmount(const Sentient* user, const Entity* beneficiary) const
{
    if (!definition)
        return 0;
    // The beneficiary's maximum health is passed so that a percentage heal has something to scale;
    // with no beneficiary none is given.
    int32_t base = definition->GetHealAtLevel(
        GetLevel(), beneficiary ? std::optional<int32_t>(beneficiary->maxHealth) : std::nullopt);
    // Without a user there is no critical roll and the base amount is returned.
    if (!user)
        return base;
    float roll = DrawRandomScaled(RandomStream::GameData, 100.0f, 1.0f);
    const CharacterClass* characterClass = user->GetClass();
    // The critical chance is criticalPerInt times Intelligence plus 5: 0.1 per point with 150
    // Intelligence gives 20, which doubles the heal when the roll out of 100 falls below it.
    float chance = (characterClass ? characterClass->criticalPerInt : 0.0f) *
                       static_cast<float>(user->GetStat(CharacterStat::Intelligence)) +
                   5.0f;
    user->ApplyDynamicStat(DynamicStat::CriticalHeal, this, chance);
    return chance > roll ? 2 * base : base;
}

// ---- Further effects ---------------------------------------------------------------------------

void Skill::ApplyFurtherEffects(Sentient& user, Entity*)
{
    if (!definition)
        return;
    // Steps run in a fixed order: alert, summons, the always-working projectile, reversal,
    // relocation, explosion, area effect, wind, doors, suicide, turning, powerups, disappearing.
    AlertFactionOf(user);
    if (definition->monstersToSpawn >= 1 || definition->maxMonstersToSpawn >= 1)
        Summon(user);
    if (!definition->projectile.empty() && definition->alwaysWorks) {
        WorldPos anchor;
        user.GetAnchorPosition(anchor);
        FireProjectile(user, nullptr, anchor);
        if (!definition->dontLookAtTarget) {
            // After an always-working shot the user faces the anchor point unless the record
            // forbids it.
            user.FaceTowards(anchor, false);
            user.QueueWarpDirection();
        }
    }
    if (definition->reverseProjectile)
        ReverseProjectilesAt(user);
    if (definition->blink || definition->teleport)
        Relocate(user);
    int32_t level = GetLevel();
    if (definition->explosion) {
        StatPairList damage;
        float amount = static_cast<float>(definition->AtLevel(&SkillDefinition::explosionDamage, level));
        damage.Add(definition->explosionDamageType, amount, amount);
        // The explosion uses a single damage type, with its level amount as both minimum and
        // maximum, centred on the user.
        DealAreaDamage(&user, user.position, definition->GetExplosionRangeAtLevel(level), damage, false);
    }
    if (!definition->areaEffect.empty() && gGameServices)
        gGameServices->SpawnModelEntity(definition->areaEffect, user.position, definition->effectTime);
    // A gust's only mark on the world is the torches it blows out.
    if (definition->windDistance > 0.0f && definition->windPower > 0.0f && gGameServices)
        gGameServices->ExtinguishTorchesNear(user.position, definition->windDistance, definition->windPower);
    // Runs on every execution; any conditions are left to ShutDoorsNear.
    ShutDoorsNear(user.position);
    // The steps after suicide still run on the same user object.
    if (definition->suicide)
        SkillEffectsEndUser(user);
    if (definition->turnLeft)
        user.facing = SkillEffectsTurn(user.facing, -1);
    else if (definition->turnRight)
        user.facing = SkillEffectsTurn(user.facing, 1);
    ChangePowerups(user);
    // The user vanishes only when IsEngaged reports no engagement within the disappear range.
    if (definition->tryToDisappear && !user.IsEngaged(false, false, true, kSkillEffectsDisappearRange))
        user.Disappear();
}

bool Skill::IsPowerup(const ItemBase* item)
{
    const ItemDefinition* itemDefinition = item ? item->GetDefinition() : nullptr;
    // Our records carry no flag that keeps an item out of this draw beyond "NoDrop", which
    // already keeps it out of the spawn tables: the slot type alone decides.
    return itemDefinition && itemDefinition->slotType == ItemSlotType::Powerup;
}

void Skill::ChangePowerups(Sentient& user) const
{
    // Tries at this level are capped at kSkillEffectsMaxPowerupTries before any item is drawn.
    int32_t tries = std::min(definition->AtLevel(&SkillDefinition::changePowerupTries, GetLevel()),
                             kSkillEffectsMaxPowerupTries);
    if (tries <= 0 || !gGameServices || !user.inventory)
        return;
    InventoryBase& inventory = *user.inventory;
    int32_t level = user.GetStat(CharacterStat::Level);
    // Slots beyond kPowerupCells are never visited, whatever the bag reports.
    int32_t slots = std::min(InventoryBase::kPowerupCells, inventory.GetSlotCount(InventoryBase::kPowerupBag));
    bool changed = false;
    for (int32_t slot = 0; slot < slots; ++slot) {
        if (!IsPowerup(inventory.GetItem(InventoryBase::kPowerupBag, slot)))
            continue;
        std::unique_ptr<Item> kept;
        for (int32_t i = 0; i < tries; ++i) {
            // Each drawn item that is not kept is destroyed when the loop moves on; with every
            // draw rejected, the slot is left untouched.
            std::unique_ptr<Item> drawn = gGameServices->DrawRandomItem(level);
            if (IsPowerup(drawn.get()) && (!kept || drawn->GetValue(false) < kept->GetValue(false)))
                kept = std::move(drawn);
        }
        if (!kept)
            continue;
        // The old item is held until placement is known, and it is destroyed when this iteration
        // ends if the new one was placed.
        std::unique_ptr<ItemBase> old = inventory.RemoveAt(InventoryBase::kPowerupBag, slot);
        std::unique_ptr<ItemBase> placed(kept.release());
        // A cell that refuses the new item keeps the old one.
        if (inventory.PlaceItem(placed, InventoryBase::kPowerupBag, slot, 0))
            changed = true;
        else
            inventory.PlaceItem(old, InventoryBase::kPowerupBag, slot, 0);
    }
    // Stats are recalculated once, after all slots, and only when some slot changed.
    if (changed)
        user.RecalculateStats(false);
}

void Skill::ReverseProjectilesAt(Sentient& user) const
{
    if (!gGameServices)
        return;
    float strengthening = definition->GetDamageMultAllAtLevel(GetLevel());
    std::vector<Entity*> near;
    gGameServices->FindEntitiesInRadius(user.position, &user, definition->maxRange, RadiusFilter::Projectiles, near,
                                        false);
    for (Entity* entity : near) {
        auto* projectile = dynamic_cast<Projectile*>(entity);
        // Only projectiles aimed at the user are affected.
        if (!projectile || projectile->GetCurrentTarget() != &user)
            continue;
        // A projectile without a source is not turned back, but it still gets the damage increase
        // below.
        if (projectile->GetSource())
            projectile->Reverse(&user);
        projectile->damageMultiplier += strengthening;
    }
}

void Skill::AlertFactionOf(Sentient& user) const
{
    auto* hated = dynamic_cast<Sentient*>(user.GetCurrentTarget());
    // Nothing happens without an alert faction name, a Sentient current target, or game services.
    if (definition->alertFaction.empty() || !hated || !gGameServices)
        return;
    int32_t faction = gGameServices->GetOrAddFaction(definition->alertFaction);
    float amount = 1.0f;
    if (definition->alertHateMult > 0.0f) {
        StatPairList plain;
        user.BuildDamageList(nullptr, plain);
        int32_t low = 0;
        int32_t high = 0;
        plain.SumRange(low, high);
        // With a multiplier the hate is the high end of the user's plain damage times it: a high
        // of 40 and a multiplier of 0.5 give 20.
        amount = static_cast<float>(high) * definition->alertHateMult;
    }
    std::vector<Entity*> around;
    gGameServices->FindEntitiesInRadius(user.position, &user, definition->maxRange,
                                        RadiusFilter::Every | RadiusFilter::NotSource, around, false);
    for (Entity* entity : around)
        if (auto* actor = dynamic_cast<Actor*>(entity); actor && actor->factionIndex == faction)
            actor->AddHate(hated, amount, 0);
}

void Skill::Summon(Sentient& user) const
{
    // Summons appear around the user at the user's level and are set to hate its current target.
    SummonAround(user.position, user.GetStat(CharacterStat::Level), user.GetCurrentTarget());
}

void Skill::SummonAround(const WorldPos& centre, int32_t level, Entity* hated) const
{
    if (!gGameServices)
        return;
    int32_t count = definition->monstersToSpawn;
    // A minimum or maximum replaces the fixed monstersToSpawn with the minimum plus a random draw
    // over the spread, and a maximum below the minimum gives a spread of 0.
    if (definition->minMonstersToSpawn >= 1 || definition->maxMonstersToSpawn >= 1) {
        int32_t spread = std::max(0, definition->maxMonstersToSpawn - definition->minMonstersToSpawn);
        count = definition->minMonstersToSpawn +
                (DrawRandomIndex(RandomStream::GameData, 0, spread));
    }
    bool named = definition->monsterArchetype || definition->monsterType;
    for (int32_t i = 0; i < count; ++i) {
        Entity* monster = nullptr;
        for (int32_t attempt = 0; attempt < kSkillEffectsSummonTries && !monster; ++attempt) {
            // Named monsters are made at the summoner's level; unnamed ones at level 1.
            monster = gGameServices->MakeMonster(definition->monsterArchetype, definition->monsterType,
                                                 named ? level : 1, definition->minMonsterRarity);
            if (named)
                break;
        }
        // The first failure to make or place a monster ends the summoning, so no later monsters
        // are made.
        if (!monster || !PlaceSummoned(centre, hated, *monster))
            return;
    }
}

bool Skill::PlaceSummoned(const WorldPos& centre, Entity* hated, Entity& monster) const
{
    SpawnSearch search;
    search.entity = &monster;
    WorldPos spot;
    // The monster is not yet in the world here, so this function deletes it on failure; the caller
    // must not touch it after a false return.
    if (!gGameServices->FindSpawnPosition(centre, kSkillEffectsSummonRings, search, false, spot)) {
        delete &monster;
        return false;
    }
    // The move target is set to the spawn spot as well as the position.
    monster.SetPosition(spot);
    monster.SetMoveTarget(spot);
    // A monster the full table refuses is deleted rather than left without an owner.
    if (gGameServices->AddEntity(&monster) == -1) {
        delete &monster;
        return false;
    }
    monster.flags &= ~EntityFlag::Hidden;
    if (auto* actor = dynamic_cast<Actor*>(&monster)) {
        // Only Actors are marked summoned, given hate for the target and activated.
        actor->summoned = true;
        if (hated)
            actor->AddHate(hated, 1.0f, 0);
        actor->SetActive(true);
    }
    return true;
}

void Skill::Relocate(Sentient& user) const
{
    if (!gGameServices)
        return;
    for (int32_t attempt = 0; attempt < kSkillEffectsRelocateTries; ++attempt) {
        WorldPos destination = user.position;
        // A blink draws a fresh random offset on each try; a teleport always tests the same anchor
        // of its owner, and only when that owner is a player.
        if (definition->blink && gRandomSystem) {
            destination.x += gRandomSystem->RandomRange(RandomStream::GameData, -kSkillEffectsBlinkReach,
                                                        kSkillEffectsBlinkReach);
            destination.y += gRandomSystem->RandomRange(RandomStream::GameData, -kSkillEffectsBlinkReach,
                                                        kSkillEffectsBlinkReach);
        } else if (definition->teleport && SkillEffectsIsPlayer(ownerSentient)) {
            ownerSentient->GetAnchorPosition(destination);
        } else {
            // Neither mode applies, so no destination is tried.
            break;
        }
        // A point a client chose must be a number and lie on a level before it is tested.
        if (!std::isfinite(destination.x) || !std::isfinite(destination.y))
            continue;
        // Only a normalised position is looked up as a level and tested for a free spot.
        destination.Normalize();
        if (!gGameServices->IsKnownLevel(destination.level))
            continue;
        if (gGameServices->IsSpotFreeForBody(destination, &user, 0)) {
            user.Warp(destination);
            break;
        }
    }
    // The target effect appears at the user's final position, whether or not a move happened.
    if (!definition->targetEffect.empty())
        gGameServices->SpawnModelEntity(definition->targetEffect, user.position, definition->effectTime);
}
