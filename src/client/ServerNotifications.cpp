// ServerNotifications -- the client's handlers of the notification lines the world host sends (damage, kills, timers, warps, skill and item timers, NPC chat) and of the powerup key.
#include "client/ServerNotifications.h"

#include "client/ClientApp.h"
#include "client/ClientCommandTable.h"
#include "client/ClientUi.h"
#include "client/EntityClient.h"
#include "client/GameClient.h"
#include "client/ItemClient.h"
#include "client/PlayerClient.h"
#include "core/StringUtil.h"
#include "rules/items/InventoryBase.h"
#include "rules/skills/SkillDefinition.h"
#include "world/World.h"

#include <cmath>

namespace {

// Pairs a notification name with its handler, for the lookup table in GetHandler.
struct ServerNotificationsEntry {
    const char* name;
    ServerNotifications::Handler handler;
};

// Resolves an entity number written as text; null without a game client or when the number names
// no entity.
EntityClient* ServerNotificationsEntity(const std::string& number)
{
    return gGameClient ? gGameClient->GetEntity(ParseInt(number)) : nullptr;
}

// Hands the first argument's number, and whether it was a death, to the profile counting hook;
// without arguments, a game client or a hook set, nothing happens.
void ServerNotificationsCount(const std::vector<std::string>& args, bool death)
{
    if (!args.empty() && gGameClient && gGameClient->profileCountHook)
        gGameClient->profileCountHook(ParseInt(args[0]), death);
}

} // namespace

// Walks the table in order and returns the first handler whose name matches ignoring case, so
// "DMG" finds Damage; an unknown name gives null and the caller decides what follows.
ServerNotifications::Handler ServerNotifications::GetHandler(std::string_view name)
{
    using SN = ServerNotifications;
    static constexpr ServerNotificationsEntry kServerNotificationsHandlers[] = {
        {"dmg", &SN::Damage},
        {"kill", &SN::Kill},
        {"death", &SN::Death},
        {"timer", &SN::Timer},
        {"warp", &SN::Warp},
        {"warpDir", &SN::WarpDir},
        {"usedSkill", &SN::UsedSkill},
        {"itemTimer", &SN::ItemTimer},
        {"clearNpcChat", &SN::ClearNpcChat},
        {"npcChat", &SN::NpcChat},
        {"useCurrentPowerup", &SN::UseCurrentPowerup},
    };
    for (const ServerNotificationsEntry& entry : kServerNotificationsHandlers)
        if (StringEqualsNoCase(entry.name, name))
            return entry.handler;
    return nullptr;
}

void ServerNotifications::Damage(const Args& args)
{
    // The entity is looked up only when both the number and the text are there, so args[1] is read
    // only when it exists; each text is stamped with the game clock it arrived at.
    EntityClient* entity = args.size() >= 2 ? ServerNotificationsEntity(args[0]) : nullptr;
    // The text as it came: a plus sign and the amount, or a localisation key such as a miss.
    if (entity)
        entity->damageTexts.emplace_back(gGameClient->clock, args[1]);
}

void ServerNotifications::Kill(const Args& args)
{
    ServerNotificationsCount(args, false);
}

void ServerNotifications::Death(const Args& args)
{
    ServerNotificationsCount(args, true);
}

void ServerNotifications::Timer(const Args& args)
{
    EntityClient* entity = args.size() >= 3 ? ServerNotificationsEntity(args[0]) : nullptr;
    // The time is parsed only for a known entity; a time that is not finite leaves the entity's
    // running timer as it was.
    float time = entity ? ParseFloat(args[1]) : 0.0f;
    if (!entity || !std::isfinite(time))
        return;
    // Restarts the timer from zero with the sent duration and kind.
    entity->timerElapsed = 0.0f;
    entity->timerDuration = time;
    entity->timerType = ParseInt(args[2]);
    PlayerClient* player = ClientCommandTable::GetLocalPlayer();
    ClientUi* ui = gClientApp ? gClientApp->GetUi() : nullptr;
    // Only a death timer on the local player's own entity refreshes the "PlayerDead" menu; the
    // same timer on another entity changes no menu.
    if (entity->timerType == kDeathTimerKind && player && ui && entity->entityNumber == player->GetEntityNumber())
        ui->RefreshMenu("PlayerDead");
}

void ServerNotifications::Warp(const Args& args)
{
    PlayerClient* player = ClientCommandTable::GetLocalPlayer();
    if (!player || args.size() < 3)
        return;
    WorldPos where{ParseInt(args[0]), ParseFloat(args[1]), ParseFloat(args[2]), true};
    // Without a world every level counts as known; with one, the level must lie in [0, level
    // count).
    bool knownLevel = !gWorld || (where.level >= 0 && where.level < gWorld->GetLevelCount());
    if (!knownLevel || !std::isfinite(where.x) || !std::isfinite(where.y))
        return;
    player->Teleport(where);
    // The place is confirmed back at one decimal: level 2, x 10.26, y 3 sends "warpConfirm 2 10.3
    // 3.0".
    ClientCommandTable::Queue(StringFormat("warpConfirm %d %.1f %.1f", where.level, where.x, where.y));
}

void ServerNotifications::WarpDir(const Args& args)
{
    PlayerClient* player = ClientCommandTable::GetLocalPlayer();
    int32_t direction = args.empty() ? -1 : ParseInt(args[0]);
    // Eight facings; anything else names no direction.
    if (!player || direction < 0 || direction >= 8)
        return;
    player->facing = direction;
    player->Turn(0.0f, true);
}

void ServerNotifications::UsedSkill(const Args& args)
{
    PlayerClient* player = ClientCommandTable::GetLocalPlayer();
    if (!player || args.size() < 2)
        return;
    // -1 would find a skill without a database entry.
    int32_t index = ParseInt(args[0]);
    // A skill that is not a SkillClient casts to null and the line is dropped.
    auto* skill = index >= 0 ? dynamic_cast<SkillClient*>(player->GetSkillList().FindSkillByEntryIndex(index)) : nullptr;
    if (!skill)
        return;
    // The skill stops waiting for an answer whether it was used or refused, before the player is
    // told.
    skill->pending = false;
    bool used = ParseInt(args[1]) != 0;
    player->OnSkillAnswered(*skill, used);
    // A refused skill, or one without a definition, starts no cooldown.
    if (!used || !skill->definition)
        return;
    // The reuse time comes from the skill's current level; total and remaining both start there,
    // so the countdown starts full.
    float cooldown = skill->definition->GetReuseTimeAtLevel(skill->GetLevel());
    skill->reuseTimer.running = 1;
    skill->reuseTimer.total = cooldown;
    skill->reuseTimer.remaining = cooldown;
}

void ServerNotifications::ItemTimer(const Args& args)
{
    PlayerClient* player = ClientCommandTable::GetLocalPlayer();
    if (!player || args.size() < 2)
        return;
    // Groups past the table would write beyond the player's timers.
    RandomTimer* timer = player->GetItemTimer(ParseInt(args[0]));
    float time = ParseFloat(args[1]);
    if (!timer || !std::isfinite(time))
        return;
    // Starts the group's timer full, the way a used skill's reuse timer starts.
    timer->running = 1;
    timer->total = time;
    timer->remaining = time;
}

void ServerNotifications::NpcChat(const Args& args)
{
    if (!gGameClient || args.empty())
        return;
    // The first argument replaces the shown text; the voice hook gets every argument.
    gGameClient->npcChatText = args[0];
    if (gGameClient->npcChatVoiceHook)
        gGameClient->npcChatVoiceHook(args);
}

void ServerNotifications::ClearNpcChat(const Args&)
{
    // Empties only the text; the voice hook is not called.
    if (gGameClient)
        gGameClient->npcChatText.clear();
}

void ServerNotifications::UseCurrentPowerup(const Args&)
{
    PlayerClient* player = ClientCommandTable::GetLocalPlayer();
    // The powerup in use is the first of the powerup cells.
    constexpr int32_t bag = InventoryBase::kPowerupBag;
    // Without a player, or when the first powerup cell holds no ItemClient, the key does nothing.
    auto* powerup = player ? dynamic_cast<ItemClient*>(player->GetInventory().GetItem(bag, 0)) : nullptr;
    if (powerup)
        powerup->RequestUse(bag, 0);
}
