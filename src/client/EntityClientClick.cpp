// EntityClient -- what a click on an entity would do (the interaction mode it offers the local player), its pick priority, and the entity as the shared skill rules see it.
#include "client/EntityClient.h"

#include "client/ClientApp.h"
#include "client/GameClient.h"
#include "client/PlayerClient.h"
#include "client/PlayerCovenantClient.h"
#include "core/DatabaseEntry.h"
#include "core/EngineEnums.h"
#include "rules/covenants/CovenantBase.h"

namespace {

// The interaction modes a click can answer.
namespace ClickMode {
// Values returned by the click methods below; kToggleUse is also compared with the local player's
// current interaction mode to tell whether a toggle is already in use.
constexpr int32_t kNothing = 0;
constexpr int32_t kAttack = 2;
constexpr int32_t kApproach = 4;
constexpr int32_t kTalk = 5;
constexpr int32_t kUnavailable = 6;
constexpr int32_t kSharedAdventure = 7;
constexpr int32_t kInParty = 8;
constexpr int32_t kInCovenant = 9;
constexpr int32_t kStash = 10;
constexpr int32_t kBookshelf = 11;
constexpr int32_t kNpcList = 12;
constexpr int32_t kWorldMap = 14;
constexpr int32_t kHouse = 16;
constexpr int32_t kEnemyHouse = 17;
constexpr int32_t kActivateGate = 18;
constexpr int32_t kUse = 19;
constexpr int32_t kToggleUse = 20;
constexpr int32_t kToggleInUse = 21;
constexpr int32_t kTrade = 22;
constexpr int32_t kPickUp = 23;
constexpr int32_t kQuestGiver = 24;
constexpr int32_t kSolveQuest = 25;
constexpr int32_t kRescue = 26;
constexpr int32_t kDeliver = 27;
constexpr int32_t kEscort = 28;
} // namespace ClickMode

// The server flag of a quest target that wants rescuing.
constexpr uint32_t kEntityClientRescueFlag = 0x200;
// Treaty states that make two covenants enemies.
constexpr int32_t kEntityClientTreatyWar = 2;
// Compared with CovenantClient::GetTreatyState in IsAtWarWithPlayer; either state counts as
// hostile.
constexpr int32_t kEntityClientTreatyRaid = 3;

// Gives null when there is no app or no local player, so the callers in this file test the result
// before use.
PlayerClient* EntityClientLocalPlayer()
{
    return gClientApp ? gClientApp->GetLocalPlayer() : nullptr;
}

// Folds two cases into -1: no player, and a player in no covenant.
int32_t EntityClientPlayerCovenantIndex(const PlayerClient* player)
{
    const PlayerCovenantClient* mine = player ? player->GetCovenant() : nullptr;
    return mine ? mine->index : -1;
}

} // namespace

// ---- The click ----------------------------------------------------------------------------------

bool EntityClient::IsOfPlayerCovenant() const
{
    // Both indexes must be real, so two entities that both lack a covenant (-1 and -1) are not
    // counted as sharing one.
    int32_t mine = EntityClientPlayerCovenantIndex(EntityClientLocalPlayer());
    return covenantIndex != -1 && mine != -1 && covenantIndex == mine;
}

// Looks up the entity's covenant and asks its treaty state toward the player's covenant index. It
// is false when either side has no covenant or the player's index falls outside 0 to kMaxCovenants
// - 1. For example, treaty 3 gives true and treaty 1 gives false.
bool EntityClient::IsAtWarWithPlayer() const
{
    int32_t mine = EntityClientPlayerCovenantIndex(EntityClientLocalPlayer());
    const CovenantClient* theirs = covenantIndex >= 0 && gGameClient ? gGameClient->GetCovenant(covenantIndex, false)
                                                                     : nullptr;
    if (!theirs || mine < 0 || mine >= kMaxCovenants)
        return false;
    int32_t treaty = theirs->GetTreatyState(mine);
    return treaty == kEntityClientTreatyWar || treaty == kEntityClientTreatyRaid;
}

// A target carrying the server flag counts at any alpha; the rescue, delivery and escort kinds
// count only once fully shown, at an alpha of 1.
bool EntityClient::IsQuestTarget() const
{
    bool whole = GetAlpha() >= 1.0f;
    return (canBeRescued && whole) || (flags & kEntityClientRescueFlag) || (canReceiveDelivery && whole) ||
           (canBeEscorted && whole);
}

// A quest target counts as having a quest to complete only while it is still fading in (alpha
// below 1). Any other entity asks the player's quests for one tied to it, where -1 means none.
bool EntityClient::HasQuestToComplete() const
{
    const PlayerClient* player = EntityClientLocalPlayer();
    if (!player)
        return false;
    if (IsQuestTarget())
        return GetAlpha() < 1.0f;
    return player->FindQuestForNpc(*this) != -1;
}

// The checks run in a fixed order and the first match wins. Ground items and chests return before
// the dead test, so a chest's click ignores IsDead. Vendors are tested before the NPC branch, so a
// vendor trades instead of talking unless it is a rescue target.
int32_t EntityClient::GetClickAction(bool inReach, bool allowWhileStealthed) const
{
    // Wraps a mode so that out of reach it becomes kApproach; for example, reach(kPickUp) with
    // inReach false gives 4.
    auto reach = [inReach](int32_t mode) { return inReach ? mode : ClickMode::kApproach; };
    if (isPlayerBody || IsHidden())
        return ClickMode::kNothing;
    // With no record the type is None; it only matters to the object branch's trap test.
    int32_t type = record ? record->GetType() : DatabaseEntryType::None;
    // Mended: coins and quest items were offered while they fell, which the world host refuses:
    // the click played the pick-up sound and took nothing.
    if (IsLyingOnGround())
        return IsReadyToTake() ? reach(ClickMode::kPickUp) : ClickMode::kNothing;
    // Mended: the level objects' chests (objects of the Chest kind) took no click at all.
    if (isChest) {
        // A chest that is not usable takes no click. An attackable chest gives kAttack at any
        // distance, while use goes through reach.
        if (!isUsableObject)
            return ClickMode::kNothing;
        return canAttack ? ClickMode::kAttack : reach(ClickMode::kUse);
    }
    if (IsDead())
        return ClickMode::kNothing;
    bool fullyShown = GetAlpha() >= 1.0f;
    // The same rescue test keeps rescue targets out of the vendor branch and chooses kRescue in
    // GetNpcClickAction.
    bool rescue = (canBeRescued && fullyShown) || (flags & kEntityClientRescueFlag) != 0;
    if (isVendor && !rescue) {
        // A vendor whose serverFloat is zero or below only offers approach, even in reach.
        if (serverFloat <= 0.0f || !inReach)
            return ClickMode::kApproach;
        // Quest solving wins over trade when the vendor gives quests and one is ready to hand in.
        return givesQuests && HasQuestToComplete() ? ClickMode::kSolveQuest : ClickMode::kTrade;
    }
    if (isNpc)
        return GetNpcClickAction(inReach, rescue);
    return GetObjectClickAction(inReach, allowWhileStealthed, type);
}

// Hostility is tested before reach, so a hostile NPC offers kAttack at any distance. Quest targets
// then go in the order rescue, delivery, escort.
int32_t EntityClient::GetNpcClickAction(bool inReach, bool rescue) const
{
    if (IsAtWarWithPlayer() || canAttack)
        return ClickMode::kAttack;
    if (!inReach)
        return ClickMode::kApproach;
    bool fullyShown = GetAlpha() >= 1.0f;
    if (rescue)
        return ClickMode::kRescue;
    if (canReceiveDelivery && fullyShown)
        return ClickMode::kDeliver;
    if (canBeEscorted && fullyShown)
        return ClickMode::kEscort;
    // A quest target not fully shown yet.
    if (canBeRescued || canReceiveDelivery || canBeEscorted)
        return ClickMode::kNothing;
    // Only a quest giver with no covenant takes this branch; one in a covenant falls through to
    // the covenant tests.
    if (givesQuests && covenantIndex == -1) {
        if (serverFloat <= 0.0f)
            return ClickMode::kApproach;
        return HasQuestToComplete() ? ClickMode::kSolveQuest : ClickMode::kQuestGiver;
    }
    const PlayerClient* player = EntityClientLocalPlayer();
    bool inParty = IsInPlayersParty();
    // Same-covenant NPCs split into party members and other covenant members.
    if (IsOfPlayerCovenant()) {
        if (!player)
            return ClickMode::kNothing;
        return inParty ? ClickMode::kInParty : ClickMode::kInCovenant;
    }
    // An NPC with no covenant talks. One in a foreign covenant that is not at war gives shared
    // adventure if it is in the party, and is unavailable otherwise.
    if (covenantIndex == -1)
        return ClickMode::kTalk;
    return inParty ? ClickMode::kSharedAdventure : ClickMode::kUnavailable;
}

// Object tests go in this order: stash, pedestal, NPC list, gate, trap, attackable, life stone,
// toggle, then solid objects. The first match decides.
int32_t EntityClient::GetObjectClickAction(bool inReach, bool allowWhileStealthed, int32_t type) const
{
    auto reach = [inReach](int32_t mode) { return inReach ? mode : ClickMode::kApproach; };
    const PlayerClient* player = EntityClientLocalPlayer();
    bool own = IsOfPlayerCovenant();
    if (isStash)
        return reach(isBookshelf ? ClickMode::kBookshelf : ClickMode::kStash);
    if (isPedestal)
        return reach(own ? ClickMode::kHouse : ClickMode::kEnemyHouse);
    if (isNpcList)
        return reach(ClickMode::kNpcList);
    if (isGate) {
        if (!inReach)
            return ClickMode::kApproach;
        if (own)
            return ClickMode::kWorldMap;
        // At a foreign gate, kActivateGate is offered while the player lacks the gate flag for the
        // gate's level; with the flag, or with no player, the click is kUse.
        return player && !player->GetCurrentLevelGateFlag(position.level) ? ClickMode::kActivateGate : ClickMode::kUse;
    }
    if (type == DatabaseEntryType::Trap)
        return ClickMode::kNothing;
    // For an attackable foreign object, quest offers come first. Next, one owned by a covenant not
    // at war is an enemy house. Only then comes the attack.
    if (canAttack && !own) {
        if (!questOffers.empty()) {
            if (!inReach)
                return ClickMode::kApproach;
            return HasQuestToComplete() ? ClickMode::kSolveQuest : ClickMode::kQuestGiver;
        }
        if (covenantIndex != -1 && !IsAtWarWithPlayer())
            return reach(ClickMode::kEnemyHouse);
        // A stealthed player gets kApproach even in reach unless the caller allows attacking while
        // stealthed.
        if (player && (player->statusFlags & PlayerClient::kStatusStealthed) && !allowWhileStealthed)
            return ClickMode::kApproach;
        return reach(ClickMode::kAttack);
    }
    if (isLifeStone) {
        if (!inReach)
            return ClickMode::kApproach;
        // Its own covenant's life stone is used; any other is attacked.
        return own ? ClickMode::kUse : ClickMode::kAttack;
    }
    if (isToggleUsableObject) {
        if (!inReach)
            return ClickMode::kApproach;
        if (useOnlyWhenSolid && !netSolid)
            return ClickMode::kNothing;
        // The toggle counts as in use when the player targets this very entity in kToggleUse mode,
        // so the next click offers kToggleInUse instead.
        bool inUse = player && player->GetTargetNumber(true) == entityNumber &&
                     player->GetInteractionMode() == ClickMode::kToggleUse;
        return inUse ? ClickMode::kToggleInUse : ClickMode::kToggleUse;
    }
    // Past this point a non-solid object offers nothing.
    if (!netSolid)
        return ClickMode::kNothing;
    // The player's own entity only offers approach.
    if (player && entityNumber == player->GetEntityNumber())
        return ClickMode::kApproach;
    return own ? reach(ClickMode::kHouse) : ClickMode::kNothing;
}

// ---- As the skill rules see it -------------------------------------------------------------------

bool EntityClient::IsEnemy(const SkillUser& other) const
{
    // Only pairs that include the local player, or its body, can be told apart.
    // GetClickAction(true, true) ignores distance and stealth, so only the kind of click decides
    // hostility.
    const auto* entity = dynamic_cast<const EntityClient*>(&other);
    const PlayerClient* player = EntityClientLocalPlayer();
    if (!entity || !player)
        return false;
    // Only the local player's hostility is known here: the client asks what a click would do.
    auto isPlayer = [player](const EntityClient* e) { return e == player || e == player->GetBody(); };
    if (isPlayer(this))
        return entity->GetClickAction(true, true) == ClickMode::kAttack;
    if (isPlayer(entity))
        return GetClickAction(true, true) == ClickMode::kAttack;
    return false;
}

float EntityClient::GetDistance2D(const SkillUser& other, bool lessRadii) const
{
    return EntityDistance2D(this, dynamic_cast<const EntityBase*>(&other), lessRadii);
}

Vector2 EntityClient::GetDeltaTo(const SkillUser& other) const
{
    const auto* entity = dynamic_cast<const EntityBase*>(&other);
    // A SkillUser that is not an entity gives a zero delta.
    return entity ? position.DeltaTo(entity->position) : Vector2{};
}
