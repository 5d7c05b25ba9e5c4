// Game -- the names announcements use, what town NPCs say (their own chat and the events they pick up), and the rumours covenants spread.
#include "server/Game.h"

#include "core/EnumTable.h"
#include "core/LocSystem.h"
#include "core/NameGenerator.h"
#include "core/RandomSystem.h"
#include "core/StringUtil.h"
#include "covenants/Covenant.h"
#include "entities/Actor.h"
#include "entities/Player.h"
#include "rules/GameData.h"
#include "rules/RulesEnums.h"
#include "rules/chat/NpcChat.h"
#include "rules/covenants/DiplomacyText.h"
#include "rules/monsters/MonsterDefinition.h"

#include <algorithm>
#include <cmath>

namespace {

// Returns the loaded game data's tuning or, while no game data is loaded, one default-built set.
// The default set is a function-local static, so the reference handed back stays valid for the
// rest of the program.
const GameSystemTuning& GameChatTuning()
{
    static const GameSystemTuning kGameChatDefaults;
    return gGameData ? gGameData->GetTuning() : kGameChatDefaults;
}

// Only a Player carries a name here; any other Sentient, an Actor included, gives an empty string.
std::string GameChatPlayerName(const Sentient& player)
{
    const auto* named = dynamic_cast<const Player*>(&player);
    return named ? named->playerName : std::string();
}

// The key with the player's name as a literal argument: a name holding "$$" stays a name.
std::string GameChatWithName(std::string_view key, const Sentient& player)
{
    std::string name = FormatLiteralToken("%s", GameChatPlayerName(player).c_str());
    return MakeLocToken(key, "%s", name.c_str());
}

} // namespace

// ---- Names ------------------------------------------------------------------------------------------

std::string Game::GetCovenantText(int32_t index) const
{
    const Covenant* covenant = GetCovenant(index);
    return covenant ? DiplomacyText::CovenantLine(*covenant) : std::string();
}

// The name comes from the Actor's GetName or the Player's playerName, and is empty for any other
// entity. One suffix may follow it. A living covenant index wins and adds the covenant line in
// brackets, e.g. "Bran (…)". Otherwise a typed town NPC gets its NpcType name as a $$-wrapped key.
std::string Game::GetEntityDisplayName(Entity& entity)
{
    auto* actor = dynamic_cast<Actor*>(&entity);
    std::string name;
    if (actor)
        name = actor->GetName();
    else if (const auto* player = dynamic_cast<const Player*>(&entity))
        name = player->playerName;
    if (GetCovenant(entity.covenantIndex)) {
        name += StringFormat(" (%s)", GetCovenantText(entity.covenantIndex).c_str());
        return name;
    }
    // Entities that are not actors count as NpcType::None. None and OneShot NPCs never get a type
    // suffix.
    int32_t npcType = actor ? actor->GetNpcType() : NpcType::None;
    if (npcType == NpcType::None || npcType == NpcType::OneShot)
        return name;
    // The enum tables are registered before the lookup so Find can reach "NpcType". A missing
    // table or a blank name for the type leaves the name bare.
    RegisterRulesEnumTables();
    const EnumTable* types = EnumTable::Find("NpcType");
    if (types && !types->GetName(npcType).empty())
        name += StringFormat(" ($$NpcType%s$$)", types->GetName(npcType).c_str());
    return name;
}

std::string Game::RandomNpcName()
{
    // A coin flip picks the male or female table. The seed is drawn from the GameData stream
    // before the generator is checked, so that stream advances even when only the fallback name is
    // returned.
    const char* table = DrawRandomFloat() < 0.5f ? "npcsMale" : "npcsFemale";
    uint32_t seed = DrawRandomStep(RandomStream::GameData);
    return gNameGenerator ? gNameGenerator->Generate(table, seed) : std::string(NameGenerator::kFallbackName);
}

// ---- What an NPC says -------------------------------------------------------------------------------

std::string Game::GetNpcChat(Sentient& player, Actor& npc)
{
    std::string line;
    // This form always asks with ChatDialogType::Any and keeps only the text, dropping the chosen
    // entry.
    GetNpcChat(player, npc, ChatDialogType::Any, line);
    return line;
}

// For Any requests, the first call on an NPC with an intro gives the intro. After that, a stored
// dynamic line for the NPC's type may come first. Otherwise an entry is picked for the player's
// level. The entry is returned only from that last path. A dynamic entry is returned with an empty
// line, which is what AddDynamicNpcChat needs from it.
const NpcChat* Game::GetNpcChat(Sentient& player, Actor& npc, int32_t dialogType, std::string& line)
{
    line.clear();
    const MonsterDefinition* definition = npc.GetDefinition();
    if (!definition || (definition->chatIntro.empty() && definition->chats.empty()))
        return nullptr;
    // introShown is only read and set on Any requests, so typed requests from AddDynamicNpcChat
    // never use up the intro.
    if (dialogType == ChatDialogType::Any && !npc.introShown && !definition->chatIntro.empty()) {
        line = GameChatWithName(definition->chatIntro, player);
        npc.introShown = true;
        return nullptr;
    }
    // The random draw is made first, so every Any call past the intro consumes one draw.
    // TakeDynamicChat then consumes the stored line it returns.
    if (dialogType == ChatDialogType::Any && DrawRandomFloat() < dynamicChatChance &&
        HasDynamicChat(npc.GetNpcType()) && TakeDynamicChat(npc.GetNpcType(), line))
        return nullptr;
    const NpcChat* chosen = NpcChat::PickChat(definition->chats, dialogType, player.stats.Get(CharacterStat::Level));
    // Dynamic entries are still returned but give no text of their own here. Their text becomes a
    // stored line only through AddDynamicNpcChat.
    if (chosen && !chosen->dynamic) {
        std::string key = chosen->PickChatText();
        if (!key.empty())
            line = GameChatWithName(key, player);
    }
    return chosen;
}

// The first player stands in as the listener, for the level-based pick and the name. A filter of 0
// takes every named actor. Each matching NPC whose entry passes its dynamicChance roll adds one
// stored line, so several NPCs of one type can each add one.
void Game::AddDynamicNpcChat(int32_t dialogType, std::string_view subject, int32_t npcTypeFilter)
{
    if (players.empty() || !players.front())
        return;
    Sentient& player = *players.front();
    std::string unused;
    for (int32_t index = 0; index < CountNamedActors(); ++index) {
        Actor* npc = GetNamedActor(index);
        if (!npc || (npcTypeFilter != 0 && npc->GetNpcType() != npcTypeFilter))
            continue;
        // A typed dialog request skips the intro and stored-line paths and goes straight to
        // PickChat. The text it builds lands in the unused string.
        const NpcChat* entry = GetNpcChat(player, *npc, dialogType, unused);
        // Written as !(draw < chance) so an entry is skipped unless the draw is strictly below its
        // dynamicChance.
        if (!entry || entry->chatText.empty() || !(DrawRandomFloat() < entry->dynamicChance))
            continue;
        std::string key = entry->PickChatText();
        AddDynamicChatLine(npc->GetNpcType(), MakeLocKey(key, subject), entry->dynamicTimeLimit);
    }
}

// ---- The dynamic chat store ---------------------------------------------------------------------------

void Game::AddDynamicChatLine(int32_t npcType, std::string_view text, float seconds)
{
    // Slots whose time has run out, at zero or below, are reused before the vector grows. A line
    // added with zero or negative seconds is dead from the start.
    for (DynamicChatLine& record : dynamicChat) {
        if (record.remaining > 0.0f)
            continue;
        record = DynamicChatLine{npcType, std::string(text), seconds};
        return;
    }
    dynamicChat.push_back(DynamicChatLine{npcType, std::string(text), seconds});
}

void Game::UpdateDynamicChat(float seconds)
{
    // Only live lines count down. remaining may go below zero, which every reader treats as
    // expired.
    for (DynamicChatLine& record : dynamicChat)
        if (record.remaining > 0.0f)
            record.remaining -= seconds;
}

bool Game::HasDynamicChat(int32_t npcType) const
{
    for (const DynamicChatLine& record : dynamicChat)
        if (record.npcType == npcType && record.remaining > 0.0f)
            return true;
    return false;
}

// Of the live lines for the type, the one with the most time left is taken; on equal time the
// earlier slot wins. Zeroing remaining makes each line heard once and frees its slot for
// AddDynamicChatLine.
bool Game::TakeDynamicChat(int32_t npcType, std::string& out)
{
    DynamicChatLine* best = nullptr;
    for (DynamicChatLine& record : dynamicChat)
        if (record.npcType == npcType && record.remaining > 0.0f && (!best || record.remaining > best->remaining))
            best = &record;
    if (!best)
        return false;
    out = best->text;
    best->remaining = 0.0f;
    return true;
}

// ---- Rumours ----------------------------------------------------------------------------------------

int32_t Game::AverageCovenantValue(int32_t kind) const
{
    // 64-bit sums keep many large influence totals from overflowing. Eliminated covenants are left
    // out, and with none counted the average is 0. The division truncates toward zero.
    int64_t total = 0;
    int64_t count = 0;
    for (int32_t i = 0; i < GetCovenantCount(); ++i) {
        const Covenant* covenant = GetCovenant(i);
        if (!covenant || covenant->eliminated)
            continue;
        total += kind == kRumorResourceStat ? covenant->GetTotalInfluence() : covenant->statistics.Get(kind);
        ++count;
    }
    return count > 0 ? static_cast<int32_t>(total / count) : 0;
}

// Example: an average influence of 1000, shares 0.05 to 0.15 and a draw of 0.5 give a share of
// 0.10 and ceil(100) = 100. A target holding only 60 influence caps it at 60. A negative holding
// caps it at 0, and a non-finite result gives 0.
int32_t Game::RumorAmount(const Covenant& target, float minShare, float maxShare) const
{
    double base = AverageCovenantValue(kRumorResourceStat);
    double share = minShare + (maxShare - minShare) * DrawRandomFloat();
    double amount = std::ceil(base * share);
    if (!std::isfinite(amount))
        return 0;
    amount = std::clamp(amount, 0.0, static_cast<double>(std::max(0, target.GetTotalInfluence())));
    return static_cast<int32_t>(amount);
}

int32_t Game::RumorDamage(Covenant& target, float minShare, float maxShare)
{
    int32_t amount = RumorAmount(target, minShare, maxShare);
    // No floor: what the counter may hold is the covenant's business.
    if (amount > 0)
        target.AddInfluence(Covenant::kTransferredInfluence, -amount);
    return amount;
}

int32_t Game::RumorBackfire(Covenant& target, float minShare, float maxShare)
{
    int32_t amount = RumorAmount(target, minShare, maxShare);
    if (amount > 0)
        target.AddInfluence(Covenant::kTransferredInfluence, amount);
    return amount;
}

// The cost is the level's cost times the target leader's level, e.g. 50 × 3 = 150. It is paid from
// the source's purse stat, and a purse of 200 keeps 50. Bad input or a short purse ends the call
// with nothing paid, no roll and no message. Otherwise the message always goes to the source. The
// target is told only on success and on the unknown backfire.
void Game::StartRumor(int32_t level, Covenant* source, Covenant* target)
{
    if (!source || !target || level < 0 || level >= RumorLevel::kCount)
        return;
    const GameSystemTuning& tuning = GameChatTuning();
    double cost = static_cast<double>(tuning.rumorCostPerLevel[static_cast<size_t>(level)]) * target->leaderLevel;
    int32_t purse = source->statistics.Get(kRumorPurseStat);
    if (!std::isfinite(cost) || purse < cost)
        return;
    source->statistics.Set(kRumorPurseStat, static_cast<int32_t>(std::max(0.0, purse - cost)));
    float minShare = tuning.rumorMinPercentChange;
    float maxShare = tuning.rumorMaxPercentChange;
    const char* key = nullptr;
    int32_t amount = 0;
    bool targetHears = false;
    // The success roll uses the level's chance. On failure, PickRumorFailure returns 0 to 3,
    // matching the cases below in order.
    if (DrawRandomFloat() < tuning.rumorChance[static_cast<size_t>(level)]) {
        key = "RumorSuccess";
        amount = RumorDamage(*target, minShare, maxShare);
        targetHears = true;
    } else {
        switch (PickRumorFailure()) {
        case 0:
            key = "RumorPartialFailure";
            amount = RumorDamage(*target, minShare, maxShare);
            break;
        case 1:
            key = "RumorCompleteFailure";
            break;
        case 2:
            key = "RumorUnknownBackfire";
            amount = RumorBackfire(*target, minShare, maxShare);
            targetHears = true;
            break;
        default:
            key = "RumorCompleteBackfire";
            amount = RumorBackfire(*target, minShare, maxShare);
            break;
        }
    }
    // The amount goes out with thousands grouping. A complete failure reports 0.
    std::string text = MakeLocToken(key, "%s %s %s", GetCovenantText(source->index).c_str(),
                                    FormatThousands(amount).c_str(), GetCovenantText(target->index).c_str());
    AnnounceForCovenant(source, 0, text);
    if (targetHears)
        target->OnRumorStartedBy(*source, amount);
}

// Negative weights count as zero, both in the total and in the running sums. Example: weights 1,
// 1, 1, 1 give a total of 4. A draw of 2.5 passes the sums 1 and 2 and falls under 3, giving kind
// 2. The last kind is never tested and takes whatever the first three sums leave.
int32_t Game::PickRumorFailure() const
{
    const GameSystemTuning& tuning = GameChatTuning();
    const float weights[] = {tuning.rumorFailureChancePartial, tuning.rumorFailureChanceComplete,
                             tuning.rumorFailureChanceUnknownBackfire, tuning.rumorFailureChanceCompleteBackfire};
    float total = 0.0f;
    for (float weight : weights)
        total += std::max(0.0f, weight);
    float target = DrawRandomScaled(RandomStream::GameData, total);
    float sum = 0.0f;
    for (int32_t kind = 0; kind < 3; ++kind) {
        sum += std::max(0.0f, weights[kind]);
        // A draw equal to a running sum falls to the next kind.
        if (target < sum)
            return kind;
    }
    return 3;
}
