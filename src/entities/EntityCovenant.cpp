// EntityCovenant -- a covenant as its member entities see it; the covenants library implements it.
#include "entities/EntityCovenant.h"

#include "entities/Actor.h"
#include "entities/Entity.h"
#include "entities/Sentient.h"
#include "rules/items/InventoryBag.h"

// The home entity's current position is preferred over the stored home position, so the spawn
// point follows a home entity that has moved.
WorldPos EntityCovenant::GetSpawnPointNearHome() const
{
    const Entity* home = GetHomeEntity();
    WorldPos point = home ? home->position : GetHomePosition();
    point.x += kSpawnPointOffset;
    point.Normalize();
    Actor::SnapToWorldGrid(point);
    return point;
}

void EntityCovenant::CheckMemberItems(const Entity& victim) const
{
    // Only a Sentient carries bags, so any other victim, or one without a loot bag, announces
    // nothing; empty slots are skipped and items are announced in slot order.
    const auto* looted = dynamic_cast<const Sentient*>(&victim);
    const InventoryBag* loot = looted ? looted->GetBag(InventoryGroupIndex::Loot) : nullptr;
    if (!loot)
        return;
    for (int32_t slot = 0; slot < loot->GetSlotCount(); ++slot)
        if (const ItemBase* item = loot->GetItem(slot))
            AnnounceFoundItem(*item);
}
