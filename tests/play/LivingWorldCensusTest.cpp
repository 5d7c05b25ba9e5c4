// LivingWorldCensusTest -- the shipped program headless with six rival covenants and its player standing in the town doing nothing: each kind of living-world event is counted by watching the world host's game and the lines it sends its client for a stretch of game time, the table is printed, and a kind the shipped data produces in that stretch that never happens fails, as does a covenant falling in the first two game hours or the player's home falling without five game minutes' news.
#include "app/OffscreenGame.h"

#include "client/ClientApp.h"
#include "core/CommandSystem.h"
#include "core/MessageBuffer.h"
#include "core/SafePointer.h"
#include "core/UserVarSystem.h"
#include "covenants/ActorCovenant.h"
#include "covenants/Covenant.h"
#include "covenants/Recruit.h"
#include "entities/CombatSystem.h"
#include "entities/ItemGround.h"
#include "entities/Player.h"
#include "platform/PosixNetworkSystem.h"
#include "render/TextEvents.h"
#include "rules/Formulas.h"
#include "rules/GameData.h"
#include "rules/RulesEnums.h"
#include "rules/items/InventoryBase.h"
#include "rules/quests/QuestDefinition.h"
#include "server/Game.h"
#include "server/Weather.h"
#include "server/WorldHost.h"
#include "server/quests/GameQuests.h"
#include "server/quests/Quest.h"
#include "world/NetMessages.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kCensusSeed = 20240124;
constexpr int32_t kCensusRivals = 6;
// The game minutes ./check runs (measured at about 15 game minutes a CPU second before the rivals'
// raids and adventures reached their targets); EMBERLODE_CENSUS_MINUTES asks for another stretch.
constexpr int32_t kCensusCheckMinutes = 120;
// No covenant falls this early, a rival or the idle player's: a house raided in its first two game
// hours has time to answer.
constexpr float kCensusHousesStandMinutes = 120.0f;
// Wherever the player's home falls, its first news reached the player at least this many game
// minutes before: time to come home and answer.
constexpr float kCensusWarningMinutes = 5.0f;
// The game minutes after a raid's news by which the census tells how much of the raided home stood.
constexpr float kCensusRaidAnswerMinutes = 5.0f;
// The lead of a fall no news foretold.
constexpr float kNoLead = -1.0f;
// A player asked to die (EMBERLODE_CENSUS_PLAYER_DEATHS) dies once every this many game minutes.
constexpr float kCensusMinutesBetweenDeaths = 4.0f;
// The game minutes after the last call home (a siege, a town attack) within which a rival sets out
// again: a rest and the time a rival keeps to its wish, with room to spare.
constexpr float kCensusSetOutMinutes = 15.0f;
// The game minutes after a siege lifts that the world may go on calling the rivals home: another
// siege's longest stand and room for a town attack.
constexpr float kCensusCalledHomeMinutes = 90.0f;
// A quarter second a frame: the most game time the world host steps in one frame.
constexpr uint32_t kCensusFrameMs = 250;
// A raider this near the raided covenant's lifestone, on its level, has arrived: ten grid cells,
// past the spot beside the home where raiders and visitors come in.
constexpr float kCensusArrivedDistance = 320.0f;
// A leader has travelled when it walked this far on a level that is not its home's; a move
// longer than a walk in one frame is a teleport and is not counted.
constexpr float kCensusTravelledDistance = 64.0f;
constexpr float kCensusLongestWalk = 160.0f;
// A seed whose first town attack after the world wakes comes to the player's house, and the game
// minutes within which the rivals beat its gate down (one in the streets falls in about one).
constexpr uint32_t kCensusHouseAttackSeed = 15;
constexpr float kCensusGateFallsMinutes = 10.0f;
// The quest kinds that happen at once and are over, never listed: each is seen by the news its
// happening sends every client, "$$QuestAnnounce" and its kind.
constexpr const char* kCensusEventOnlyKinds[] = {"CrystalGain",   "CrystalLoss",     "InfluenceGain",
                                                 "InfluenceLoss", "GuardBreaksFree", "NewNpc"};

// The news of the events a running quest sets off, by the start of its key: its own events, a town
// attack's arrival, a thief's thefts and leaving.
constexpr const char* kCensusQuestEventNews[] = {"QuestEvent", "QuestTownAttack", "QuestThief"};

// The kinds of living-world event the census counts.
enum CensusKind : int32_t {
    kRaidsBegun,
    kRaidsInParty,
    kRaidsArrived,
    kRaidsEnded,
    kHomesStruck,
    kAdventuresBegun,
    kAdventuresTravelled,
    kRecruitsTaken,
    kRecruitsLost,
    kOffersToPlayer,
    kOffersToPlayerUnanswered,
    kPactsSigned,
    kPactsEnded,
    kRoutesOpened,
    kRoutesEnded,
    kWarsDeclared,
    kWarsEnded,
    kCovenantsDestroyed,
    kQuestsMade,
    kQuestsExpired,
    kQuestsDone,
    kWorldEvents,
    kTownAttacksRepelled,
    kRumours,
    kGuardsBought,
    kWeatherFronts,
    kItemsDropped,
    kItemsTaken,
    // Counted for each covenant: the influence it gained (what it lost is not taken off) and the
    // covenant levels it rose.
    kInfluenceGained,
    kLevelsGained,
    kCensusKindCount,
};

// One row of the census: what it counts, whether ./check's stretch must see it, and why not.
struct CensusRow {
    CensusKind kind;
    const char* name;
    bool requiredInCheck;
    const char* whyNot;
};

// Offers between rivals are made and answered within the step that makes them and leave only
// their outcomes (pacts, routes, goods): the census counts the offers the player's covenant
// hears. The kinds counted by covenant are required of every rival; the player's covenant is
// never required to gain, as its player earns no experience standing in the town.
constexpr CensusRow kCensusRows[] = {
    {kRaidsBegun, "raids begun", true, ""},
    {kRaidsInParty, "raids by a party of more than one", true, ""},
    {kRaidsArrived, "raids whose raiders reached the raided home", true, ""},
    {kRaidsEnded, "raids ended", true, ""},
    {kHomesStruck, "lifestones struck", true, ""},
    {kAdventuresBegun, "adventures begun", true, ""},
    {kAdventuresTravelled, "adventures the leader walked", true, ""},
    {kRecruitsTaken, "recruits taken", false, "rare: none came in five game hours"},
    {kRecruitsLost, "recruits lost", false, "a rival lets one go only for a better one it takes"},
    {kOffersToPlayer, "offers made to the player's covenant", true, ""},
    {kOffersToPlayerUnanswered, "offers to the player's covenant withdrawn", true, ""},
    {kPactsSigned, "pacts signed", true, ""},
    {kPactsEnded, "pacts ended", true, ""},
    {kRoutesOpened, "trade routes opened", true, ""},
    {kRoutesEnded, "trade routes ended", true, ""},
    {kWarsDeclared, "wars declared", true, ""},
    {kWarsEnded, "wars ended in peace", true, ""},
    {kCovenantsDestroyed, "covenants destroyed", false, "needs more than the short stretch"},
    {kQuestsMade, "quests made", true, ""},
    {kQuestsExpired, "quests expired", false, "one or two in the short stretch: too few to hold it to"},
    {kQuestsDone, "quests done", false, "done by players, or by a rival that takes a quest's recruit"},
    {kWorldEvents, "world events", true, ""},
    {kTownAttacksRepelled, "town attacks the rivals beat down", false, "only when a town attack comes"},
    {kRumours, "rumours spread", true, ""},
    {kGuardsBought, "guards bought", true, ""},
    {kWeatherFronts, "weather fronts begun", true, ""},
    {kItemsDropped, "items dropped on the ground", false,
     "a rival's member's kill leaves its items in the victim's own loot bag (its loot money factor is 0); other "
     "killers, chests and quests drop them, too rarely with the player idle in the town"},
    {kItemsTaken, "items taken from the ground", false, "only a player picks an item up, and this one does nothing"},
    {kInfluenceGained, "influence gained by", true, ""},
    {kLevelsGained, "covenant levels risen by", true, ""},
};

bool CensusIsPact(int32_t treaty)
{
    return treaty == CovenantTreaty::NonAggressionPact || treaty == CovenantTreaty::MutualProtectionPact ||
           treaty == CovenantTreaty::Alliance;
}

bool CensusIsHostile(int32_t treaty)
{
    return treaty == CovenantTreaty::War || treaty == CovenantTreaty::Raid;
}

// The real transport; it also keeps the lines of each game update the world host sends, as its
// client will read them.
class CensusNetwork : public PosixNetworkSystem {
public:
    bool SendTo(MessageBuffer& buffer, const NetworkEndpoint& sender, const sockaddr_in& destination) override
    {
        MessageBuffer copy;
        copy.WriteBytes(buffer.Data(), buffer.Size());
        copy.SetReadPos(0);
        NetGameUpdateHead head;
        if (copy.ReadInt() == NetMessageType::kGameUpdate && NetMessages::ReadGameUpdateHead(copy, head))
            lines.insert(lines.end(), head.lines.begin(), head.lines.end());
        return PosixNetworkSystem::SendTo(buffer, sender, destination);
    }

    std::vector<std::string> lines;
};

// What the census last saw of one covenant, and its own counts.
struct CovenantSeen {
    int32_t target = -1;
    bool raidArrived = false;
    int32_t homeHealth = 0;
    int32_t struck = 0;
    bool eliminated = false;
    // The game minute of the census it fell in, -1 while it stands, and the covenant the world's
    // news credited with its fall (-1: the monsters, or no news heard).
    float fellAt = -1.0f;
    int32_t felledBy = -1;
    bool adventuring = false;
    bool travelled = false;
    float walked = 0.0f;
    WorldPos leaderAt{-1, 0.0f, 0.0f, true};
    std::array<SafePointer, Covenant::kGuardSlots> guardItems;
    // Each recruit record with its creature, which stays its own while it serves.
    std::vector<std::pair<const Recruit*, const Entity*>> recruits;
    bool offeringToPlayer = false;
    std::array<int32_t, kMaxCovenants> treaty{};
    std::array<int32_t, kMaxCovenants> route{};
    // A war declared and not yet ended, toward each covenant: a raid begun at peace is no war.
    std::array<bool, kMaxCovenants> atWar{};
    // The game minute each war still on was declared.
    std::array<float, kMaxCovenants> warBegun{};
    int32_t influence = 0;
    int32_t level = 0;
    int32_t highestLevel = 0;
    int32_t influenceGained = 0;
    int32_t levelsGained = 0;
    float towardPlayerLow = 100.0f;
    float towardPlayerHigh = 0.0f;
    float playerTowardLow = 100.0f;
    float playerTowardHigh = 0.0f;
};

// One raid on the player's covenant: when its news came, what its home held then, five game
// minutes on and at the lowest, and when it ended.
struct RaidOnPlayer {
    int32_t raider = -1;
    float begun = 0.0f;
    int32_t party = 0;
    int32_t healthAtNews = 0;
    int32_t maxAtNews = 0;
    int32_t healthAfterAnswerTime = -1;
    int32_t lowest = 0;
    float ended = -1.0f;
    // Whether its news ("... is raiding ...") reached the player's client.
    bool told = false;
};

// Every raid: who raided whom with how large a party, and how much of the raided home stood at
// its lowest while it lasted.
struct RaidSeen {
    int32_t raider = -1;
    int32_t target = -1;
    int32_t party = 0;
    float begun = 0.0f;
    float ended = -1.0f;
    float lowestShare = 1.0f;
    // Each side's lifestone, health and maximum, as the raid began.
    int32_t raiderHome = 0;
    int32_t raiderHomeMax = 0;
    int32_t targetHome = 0;
    int32_t targetHomeMax = 0;
};

// What the census last saw of one world quest.
struct QuestSeen {
    const QuestDefinition* definition = nullptr;
    int32_t questId = -1;
    TimeStamp startTime;
    TimeStamp deadline;
    bool timed = false;
    bool complete = false;
    SafePointer target;
};

// Watches the world host's game frame by frame and counts what changed.
class Census {
public:
    Census(int32_t playerCovenant, CensusNetwork& network)
        : playerCovenant(playerCovenant), network(network), startSeconds(gGame->GetElapsed().GetTotalSeconds())
    {
        network.lines.clear();
        Look(true);
    }

    void Look() { Look(false); }

    int32_t Count(CensusKind kind) const { return events[kind]; }
    int32_t CountFor(CensusKind kind, int32_t covenant) const
    {
        const CovenantSeen& s = seen[static_cast<size_t>(covenant)];
        return kind == kInfluenceGained ? s.influenceGained : s.levelsGained;
    }
    int32_t CovenantCount() const { return static_cast<int32_t>(seen.size()); }
    bool IsPlayers(int32_t covenant) const { return covenant == playerCovenant; }
    // The raids on the player's covenant begun before a game minute whose news its client never got.
    int32_t UntoldRaidsBefore(float minute) const
    {
        auto untold = [minute](const RaidOnPlayer& raid) { return !raid.told && raid.begun < minute; };
        return static_cast<int32_t>(std::count_if(raidsOnPlayer.begin(), raidsOnPlayer.end(), untold));
    }
    // The nearest any raider came to the home it raided.
    float ClosestRaid() const { return closestRaid; }
    // The game minutes since the census began.
    float Minute() const { return (gGame->GetElapsed().GetTotalSeconds() - startSeconds) / 60.0f; }
    // The game minutes between the first news of the player's home struck and its fall; -1 when
    // no news came.
    float FallLead() const { return fallLead; }
    // The game minute a covenant fell in, -1 while it stands.
    float FellAt(int32_t covenant) const { return seen[static_cast<size_t>(covenant)].fellAt; }
    int32_t RivalsStandingAt(float minute) const
    {
        int32_t standing = 0;
        for (int32_t i = 0; i < CovenantCount(); ++i)
            standing += !IsPlayers(i) && (FellAt(i) < 0.0f || FellAt(i) > minute) ? 1 : 0;
        return standing;
    }

    // The covenants that fell, by game time, the rivals standing at each game hour, and each raid
    // on the player's covenant with what its home held.
    std::string DescribeFates() const
    {
        char line[256];
        std::string text = "  Fallen, by game minute of the census:\n";
        std::vector<std::pair<float, int32_t>> fallen;
        for (int32_t i = 0; i < CovenantCount(); ++i)
            if (FellAt(i) >= 0.0f)
                fallen.emplace_back(FellAt(i), i);
        std::sort(fallen.begin(), fallen.end());
        for (const auto& [minute, i] : fallen) {
            int32_t by = seen[static_cast<size_t>(i)].felledBy;
            std::snprintf(line, sizeof line, "    minute %6.1f  %s%s, felled by %s%s\n", static_cast<double>(minute),
                          gGame->GetCovenant(i)->GetName().c_str(), IsPlayers(i) ? " (the player's)" : "",
                          by >= 0 ? gGame->GetCovenant(by)->GetName().c_str() : "the monsters",
                          by >= 0 && IsPlayers(by) ? " (the player's)" : "");
            text += line;
            // The raids on it: what brought it down.
            for (const RaidSeen& raid : raids)
                if (raid.target == i)
                    text += DescribeRaid(raid);
        }
        if (FellAt(playerCovenant) >= 0.0f) {
            std::snprintf(line, sizeof line, "  The player's covenant fell %.1f game minutes after its first news\n",
                          static_cast<double>(fallLead));
            text += line;
        }
        text += "  Rivals standing:";
        for (int32_t hour = 1; hour <= static_cast<int32_t>(Minute() / 60.0f); ++hour) {
            std::snprintf(line, sizeof line, " hour %d: %d;", hour, RivalsStandingAt(60.0f * static_cast<float>(hour)));
            text += line;
        }
        std::snprintf(line, sizeof line, " the end: %d of %d\n", RivalsStandingAt(Minute()), CovenantCount() - 1);
        text += line + DescribeRaidsAndWars();
        std::snprintf(line, sizeof line,
                      "  The player's lifestone: struck %d times, at its lowest %d/%d at minute %.1f\n"
                      "  Raids on the player's covenant:\n",
                      seen[static_cast<size_t>(playerCovenant)].struck, lowestHome, lowestHomeMax,
                      static_cast<double>(lowestHomeAt));
        text += line;
        for (const RaidOnPlayer& raid : raidsOnPlayer) {
            std::snprintf(line, sizeof line,
                          "    minute %6.1f  %-24s party %d, lifestone %d/%d at the news%s, %d five minutes on, "
                          "%d at the lowest, ended at minute %.1f (-1: still on)\n",
                          static_cast<double>(raid.begun), gGame->GetCovenant(raid.raider)->GetName().c_str(),
                          raid.party, raid.healthAtNews, raid.maxAtNews, raid.told ? " (told)" : " (untold)",
                          raid.healthAfterAnswerTime, raid.lowest, static_cast<double>(raid.ended));
            text += line;
        }
        return text;
    }

    // One raid: when, by whom, each side's lifestone as it began, how low the raided one fell.
    std::string DescribeRaid(const RaidSeen& raid) const
    {
        char line[320];
        std::snprintf(line, sizeof line,
                      "      raided at minute %6.1f by %-24s party %d, its lifestone %d/%d and the raider's %d/%d as it "
                      "began, at its lowest %.1f%%, ended at minute %.1f (-1: still on)\n",
                      static_cast<double>(raid.begun), gGame->GetCovenant(raid.raider)->GetName().c_str(), raid.party,
                      raid.targetHome, raid.targetHomeMax, raid.raiderHome, raid.raiderHomeMax,
                      static_cast<double>(raid.lowestShare * 100.0f), static_cast<double>(raid.ended));
        return line;
    }

    // The raids by party size and by how low the raided home fell, the wars by how long they
    // lasted, and what struck the player's home.
    std::string DescribeRaidsAndWars() const
    {
        char line[256];
        std::map<int32_t, int32_t> parties;
        // The raided homes' lowest: under a quarter, a half, three quarters, or more.
        std::array<int32_t, 4> lowest{};
        // The raids begun in each game hour: the slow start's mark.
        std::vector<int32_t> byHour(std::max<size_t>((static_cast<size_t>(Minute()) + 59) / 60, 1));
        float longest = 0.0f;
        for (const RaidSeen& raid : raids) {
            ++parties[raid.party];
            ++lowest[static_cast<size_t>(std::clamp(static_cast<int32_t>(raid.lowestShare * 4.0f), 0, 3))];
            ++byHour[std::min(static_cast<size_t>(raid.begun / 60.0f), byHour.size() - 1)];
            longest = std::max(longest, (raid.ended >= 0.0f ? raid.ended : Minute()) - raid.begun);
        }
        std::string text = "  Raids by party size:";
        for (const auto& [size, count] : parties) {
            std::snprintf(line, sizeof line, " %d: %d;", size, count);
            text += line;
        }
        std::snprintf(line, sizeof line,
                      " the raided home at its lowest under a quarter %d, a half %d, three quarters %d, more %d;"
                      " the longest raid %.1f game minutes\n  Raids begun by game hour:",
                      lowest[0], lowest[1], lowest[2], lowest[3], static_cast<double>(longest));
        text += line;
        for (size_t hour = 0; hour < byHour.size(); ++hour) {
            std::snprintf(line, sizeof line, " %zu: %d;", hour + 1, byHour[hour]);
            text += line;
        }
        text += "\n";
        // The raids that brought a home under a half: the falls and the near ones.
        for (const RaidSeen& raid : raids)
            if (raid.lowestShare < 0.5f)
                text += "    " + gGame->GetCovenant(raid.target)->GetName() +
                        (IsPlayers(raid.target) ? " (the player's)" : "") + "\n" + DescribeRaid(raid);
        float total = 0.0f;
        float most = 0.0f;
        for (float length : warLengths) {
            total += length;
            most = std::max(most, length);
        }
        std::snprintf(line, sizeof line, "  Wars ended: %zu, %.1f game minutes on average, at most %.1f\n",
                      warLengths.size(), warLengths.empty() ? 0.0 : static_cast<double>(total / warLengths.size()),
                      static_cast<double>(most));
        text += line + std::string("  Blows on the player's lifestone, by striker:");
        for (const auto& [striker, blows] : strikers)
            text += " " + striker + " " + std::to_string(blows) + ";";
        return text + "\n";
    }

    // Each covenant: its influence, level, leader level and lifestone, and the relations between
    // it and the player's covenant over the stretch.
    std::string DescribeCovenants() const
    {
        std::string text;
        for (int32_t i = 0; i < CovenantCount(); ++i) {
            const Covenant* covenant = gGame->GetCovenant(i);
            if (!covenant)
                continue;
            const CovenantSeen& s = seen[static_cast<size_t>(i)];
            char line[256];
            std::snprintf(line, sizeof line,
                          "  %d %-24s influence %7d, level %2d, leader level %2d, lifestone %5d/%-5d struck %d%s\n",
                          i, covenant->GetName().c_str(), covenant->GetTotalInfluence(), LevelOf(*covenant),
                          covenant->leaderLevel, covenant->GetHomeHealth(), covenant->GetHomeMaxHealth(), s.struck,
                          covenant->eliminated ? " destroyed" : "");
            text += line;
            if (IsPlayers(i))
                continue;
            std::snprintf(line, sizeof line,
                          "      relation toward the player's covenant %.1f..%.1f;"
                          " the player's covenant toward it %.1f..%.1f\n",
                          static_cast<double>(s.towardPlayerLow), static_cast<double>(s.towardPlayerHigh),
                          static_cast<double>(s.playerTowardLow), static_cast<double>(s.playerTowardHigh));
            text += line;
        }
        return text;
    }

private:
    static int32_t LevelOf(const Covenant& covenant)
    {
        return GetLevelForAmount(gGameData->GetTuning(), covenant.GetTotalInfluence());
    }

    void Add(CensusKind kind, bool first, int32_t amount = 1)
    {
        if (!first)
            events[kind] += amount;
    }

    void Look(bool first)
    {
        int32_t count = std::min(gGame->GetCovenantCount(), kMaxCovenants);
        if (CovenantCount() < count)
            seen.resize(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i)
            if (Covenant* covenant = gGame->GetCovenant(i))
                LookAtCovenant(*covenant, seen[static_cast<size_t>(i)], first);
        FollowRaids();
        FollowRaidsOnPlayer();
        LookAtQuests(first);
        LookAtGround(first);
        int32_t fronts = gGame->GetWeather().GetLiveFrontCount();
        Add(kWeatherFronts, first, std::max(0, fronts - liveFronts));
        liveFronts = fronts;
        for (const std::string& line : network.lines) {
            LookAtLine(line, first);
            LookAtRaidNews(line);
            LookAtFallNews(line);
        }
        network.lines.clear();
        LookAtLifestoneNews();
        if (FellAt(playerCovenant) >= 0.0f && fallLead == kNoLead && warnedAt >= 0.0f)
            fallLead = FellAt(playerCovenant) - warnedAt;
    }

    void LookAtCovenant(Covenant& covenant, CovenantSeen& s, bool first)
    {
        Add(kCovenantsDestroyed, first, covenant.eliminated && !s.eliminated ? 1 : 0);
        if (covenant.eliminated && !s.eliminated && !first)
            s.fellAt = Minute();
        s.eliminated = covenant.eliminated;
        int32_t influence = covenant.GetTotalInfluence();
        int32_t level = LevelOf(covenant);
        if (!first) {
            s.influenceGained += std::max(0, influence - s.influence);
            // Only a new height counts: influence lost and won back crosses the same levels again.
            s.levelsGained += std::max(0, level - s.highestLevel);
        }
        s.influence = influence;
        s.level = level;
        s.highestLevel = first ? level : std::max(s.highestLevel, level);
        LookAtRaid(covenant, s, first);
        // A lifestone whose maximum fell keeps at most the new maximum: that is no blow.
        int32_t health = covenant.GetHomeHealth();
        if (!first && covenant.GetHomeEntity() && health < std::min(s.homeHealth, covenant.GetHomeMaxHealth())) {
            Add(kHomesStruck, first);
            ++s.struck;
            if (IsPlayers(covenant.index))
                NoteStriker(covenant);
        }
        s.homeHealth = health;
        if (auto* rival = dynamic_cast<ActorCovenant*>(&covenant))
            LookAtAdventure(*rival, s, first);
        LookAtGuards(covenant, s, first);
        LookAtRecruits(covenant, s, first);
        LookAtTreaties(covenant, s, first);
    }

    void LookAtRaid(const Covenant& covenant, CovenantSeen& s, bool first)
    {
        int32_t target = covenant.targetCovenant;
        if (target != s.target) {
            Add(kRaidsEnded, first, s.target != -1 ? 1 : 0);
            Add(kRaidsBegun, first, target != -1 ? 1 : 0);
            s.raidArrived = false;
            if (!first) {
                NoteRaid(covenant, target);
                NoteRaidOnPlayer(covenant, s.target, target);
            }
        }
        s.target = target;
        const Covenant* raided = target != -1 ? gGame->GetCovenant(target) : nullptr;
        const Entity* home = raided ? raided->GetHomeEntity() : nullptr;
        for (int32_t slot = 0; home && slot < covenant.GetRecruitSlots(); ++slot) {
            const Actor* raider = covenant.GetRecruitActor(slot);
            bool raiding = raider && covenant.IsRecruitRaiding(*raider);
            if (!raiding || !raider->IsAlive() || raider->position.level != home->position.level)
                continue;
            float distance = raider->position.Distance2D(home->position);
            closestRaid = std::min(closestRaid, distance);
            if (distance <= kCensusArrivedDistance && !s.raidArrived) {
                s.raidArrived = true;
                Add(kRaidsArrived, first);
            }
        }
    }

    void NoteRaidOnPlayer(const Covenant& raider, int32_t was, int32_t target)
    {
        for (RaidOnPlayer& raid : raidsOnPlayer)
            if (raid.raider == raider.index && raid.ended < 0.0f && was == playerCovenant)
                raid.ended = Minute();
        if (target != playerCovenant)
            return;
        const Covenant* home = gGame->GetCovenant(playerCovenant);
        RaidOnPlayer raid;
        raid.raider = raider.index;
        raid.begun = Minute();
        for (int32_t slot = 0; slot < raider.GetRecruitSlots(); ++slot) {
            const Actor* member = raider.GetRecruitActor(slot);
            raid.party += member && raider.IsRecruitRaiding(*member) ? 1 : 0;
        }
        raid.healthAtNews = raid.lowest = home->GetHomeHealth();
        raid.maxAtNews = home->GetHomeMaxHealth();
        raidsOnPlayer.push_back(raid);
    }

    // A raid that ends, and the one that begins, with the party that set out.
    void NoteRaid(const Covenant& raider, int32_t target)
    {
        for (RaidSeen& raid : raids)
            if (raid.raider == raider.index && raid.ended < 0.0f)
                raid.ended = Minute();
        if (target == -1)
            return;
        RaidSeen raid;
        raid.raider = raider.index;
        raid.target = target;
        raid.begun = Minute();
        raid.raiderHome = raider.GetHomeHealth();
        raid.raiderHomeMax = raider.GetHomeMaxHealth();
        if (const Covenant* raided = gGame->GetCovenant(target)) {
            raid.targetHome = raided->GetHomeHealth();
            raid.targetHomeMax = raided->GetHomeMaxHealth();
        }
        for (int32_t slot = 0; slot < raider.GetRecruitSlots(); ++slot) {
            const Actor* member = raider.GetRecruitActor(slot);
            raid.party += member && raider.IsRecruitRaiding(*member) ? 1 : 0;
        }
        Add(kRaidsInParty, false, raid.party > 1 ? 1 : 0);
        raids.push_back(raid);
    }

    // How much of each raided home stands while its raid is on.
    void FollowRaids()
    {
        for (RaidSeen& raid : raids) {
            const Covenant* raided = gGame->GetCovenant(raid.target);
            if (raid.ended >= 0.0f || !raided || raided->GetHomeMaxHealth() < 1)
                continue;
            float share = static_cast<float>(raided->GetHomeHealth()) / static_cast<float>(raided->GetHomeMaxHealth());
            raid.lowestShare = std::min(raid.lowestShare, share);
        }
    }

    // The player's home under each raid still on, and five game minutes after each raid's news;
    // once it stands whole with no raid on it, its last warning is spent.
    void FollowRaidsOnPlayer()
    {
        const Covenant* own = gGame->GetCovenant(playerCovenant);
        int32_t health = own->GetHomeHealth();
        bool raided = std::any_of(raidsOnPlayer.begin(), raidsOnPlayer.end(),
                                  [](const RaidOnPlayer& raid) { return raid.ended < 0.0f; });
        if (health >= own->GetHomeMaxHealth() && !raided && FellAt(playerCovenant) < 0.0f)
            warnedAt = -1.0f;
        // A new home fills up first as its hero's health does: its lowest is told once it was full.
        homeWasFull = homeWasFull || health >= own->GetHomeMaxHealth();
        if (homeWasFull && health < lowestHome) {
            lowestHome = health;
            lowestHomeMax = own->GetHomeMaxHealth();
            lowestHomeAt = Minute();
        }
        for (RaidOnPlayer& raid : raidsOnPlayer) {
            if (raid.ended < 0.0f)
                raid.lowest = std::min(raid.lowest, health);
            if (raid.healthAfterAnswerTime < 0 && Minute() >= raid.begun + kCensusRaidAnswerMinutes)
                raid.healthAfterAnswerTime = health;
        }
    }

    // A blow on the player's home, as its count of times struck has it, goes to one creature that
    // has the home for its target, by the creature's covenant and kind. Which of several landed it
    // is not seen: the blows go to each of them in turn, so the strikers' counts sum to the home's.
    void NoteStriker(const Covenant& own)
    {
        const Entity* home = own.GetHomeEntity();
        std::vector<std::string> standing;
        for (int32_t number = 0; home && number < GameServices::kMaxEntities; ++number) {
            const Entity* striker = gGame->GetEntity(number);
            if (!striker || striker->GetCurrentTarget() != home)
                continue;
            const Covenant* theirs = gGame->GetCovenant(striker->covenantIndex);
            std::string kind = striker->GetNetRecord() ? std::string(striker->GetNetRecord()->GetName()) : "?";
            standing.push_back((theirs ? theirs->GetName() : std::string("no covenant")) + " " + kind);
        }
        ++strikers[standing.empty() ? std::string("no striker seen")
                                    : standing[static_cast<size_t>(blowsNoted++) % standing.size()]];
    }

    void LookAtAdventure(const ActorCovenant& rival, CovenantSeen& s, bool first)
    {
        bool adventuring =
            rival.activity == ActorCovenant::Adventuring || rival.activity == ActorCovenant::AdventuringWithCovenant;
        if (adventuring && !s.adventuring) {
            Add(kAdventuresBegun, first);
            s.travelled = false;
            s.walked = 0.0f;
        }
        s.adventuring = adventuring;
        const Entity* leader = rival.GetLeader();
        WorldPos at = leader ? leader->position : WorldPos{-1, 0.0f, 0.0f, true};
        bool away = at.level != -1 && at.level == s.leaderAt.level && at.level != rival.homeLevel;
        if (adventuring && !s.travelled && away) {
            float stride = at.Distance2D(s.leaderAt);
            s.walked += stride <= kCensusLongestWalk ? stride : 0.0f;
            if (s.walked >= kCensusTravelledDistance) {
                s.travelled = true;
                Add(kAdventuresTravelled, first);
            }
        }
        s.leaderAt = at;
    }

    // A guard is bought into one of the house's guard slots: a new item there (a deal's goods reach
    // a rival's goods bag, never a guard slot).
    void LookAtGuards(const Covenant& covenant, CovenantSeen& s, bool first)
    {
        for (int32_t slot = 0; covenant.inventory && slot < Covenant::kGuardSlots; ++slot) {
            ItemBase* item = covenant.inventory->GetItem(InventoryGroupIndex::House, slot);
            SafePointer& held = s.guardItems[static_cast<size_t>(slot)];
            Add(kGuardsBought, first, item && item != held.Get() ? 1 : 0);
            held.Set(item);
        }
    }

    void LookAtRecruits(const Covenant& covenant, CovenantSeen& s, bool first)
    {
        std::vector<std::pair<const Recruit*, const Entity*>> now;
        for (int32_t slot = 0; slot < covenant.GetRecruitSlots(); ++slot)
            if (const Recruit* recruit = covenant.GetRecruitRecord(slot))
                now.emplace_back(recruit, recruit->GetActor());
        // With its creature: a record let go and a newcomer's made in one step may share an address.
        auto missing = [](const auto& list, const auto& pair) {
            return std::find(list.begin(), list.end(), pair) == list.end();
        };
        for (const auto& pair : now)
            Add(kRecruitsTaken, first, missing(s.recruits, pair) ? 1 : 0);
        for (const auto& pair : s.recruits)
            Add(kRecruitsLost, first, missing(now, pair) ? 1 : 0);
        s.recruits = std::move(now);
    }

    void LookAtTreaties(const Covenant& covenant, CovenantSeen& s, bool first)
    {
        int32_t count = std::min(gGame->GetCovenantCount(), kMaxCovenants);
        for (int32_t u = 0; u < count; ++u) {
            const Covenant* other = gGame->GetCovenant(u);
            if (!other || u == covenant.index)
                continue;
            auto slot = static_cast<size_t>(u);
            if (IsPlayers(u)) {
                // Waiting on the player, who never answers: it ends withdrawn.
                bool offering = covenant.GetPendingOffer(u) != nullptr;
                Add(kOffersToPlayer, first, offering && !s.offeringToPlayer ? 1 : 0);
                Add(kOffersToPlayerUnanswered, first, !offering && s.offeringToPlayer ? 1 : 0);
                s.offeringToPlayer = offering;
                float toward = covenant.GetRelation(u);
                float back = other->GetRelation(covenant.index);
                s.towardPlayerLow = std::min(s.towardPlayerLow, toward);
                s.towardPlayerHigh = std::max(s.towardPlayerHigh, toward);
                s.playerTowardLow = std::min(s.playerTowardLow, back);
                s.playerTowardHigh = std::max(s.playerTowardHigh, back);
            }
            // Both sides of a treaty and of a route change together: a pair is counted from its
            // lower covenant's side.
            int32_t treaty = covenant.GetTreatyState(u);
            int32_t route = covenant.GetTradeRouteKind(u);
            // A fallen covenant's clean-up makes peace with all and clears its routes: no road of
            // diplomacy, so it is not counted.
            bool fallen = covenant.eliminated || other->eliminated;
            if (covenant.index < u && !fallen) {
                int32_t was = s.treaty[slot];
                Add(kPactsSigned, first, CensusIsPact(treaty) && !CensusIsPact(was) ? 1 : 0);
                Add(kPactsEnded, first, !CensusIsPact(treaty) && CensusIsPact(was) ? 1 : 0);
                bool declared = treaty == CovenantTreaty::War && !s.atWar[slot];
                Add(kWarsDeclared, first, declared ? 1 : 0);
                Add(kWarsEnded, first, !CensusIsHostile(treaty) && s.atWar[slot] ? 1 : 0);
                if (declared)
                    s.warBegun[slot] = Minute();
                if (!first && !CensusIsHostile(treaty) && s.atWar[slot])
                    warLengths.push_back(Minute() - s.warBegun[slot]);
                bool had = s.route[slot] != TradeRouteType::None;
                Add(kRoutesOpened, first, route != TradeRouteType::None && !had ? 1 : 0);
                Add(kRoutesEnded, first, route == TradeRouteType::None && had ? 1 : 0);
            }
            s.treaty[slot] = treaty;
            s.route[slot] = route;
            s.atWar[slot] = treaty == CovenantTreaty::War || (s.atWar[slot] && CensusIsHostile(treaty) && !fallen);
        }
    }

    // A quest gone at or after its deadline expired; gone before it, it was done when it was seen
    // complete or its would-be recruit has joined a covenant. A quest of an event's definition
    // is a world event.
    void LookAtQuests(bool first)
    {
        std::map<const Quest*, QuestSeen> now;
        // A new quest may take the number, and the address, of one gone: not its start.
        auto same = [](const QuestSeen& a, const QuestSeen& b) {
            return a.definition == b.definition && a.questId == b.questId && !TimeLess(a.startTime, b.startTime) &&
                   !TimeLess(b.startTime, a.startTime);
        };
        for (const auto& quest : gGame->GetQuests().GetList()) {
            if (!quest || quest->ended)
                continue;
            QuestSeen& q = now[quest.get()];
            q.definition = quest->definition;
            q.questId = quest->questId;
            q.startTime = quest->startTime;
            q.timed = quest->definition && quest->definition->maxTime > 0.0f;
            q.deadline = quest->deadline;
            q.complete = quest->IsComplete();
            q.target.Set(quest->GetTargetEntity());
            auto was = quests.find(quest.get());
            if (was != quests.end() && same(was->second, q))
                continue;
            bool event = q.definition && q.definition->randomEventChance > 0.0f;
            Add(event ? kWorldEvents : kQuestsMade, first);
        }
        for (const auto& [quest, q] : quests) {
            auto still = now.find(quest);
            if (still != now.end() && same(still->second, q))
                continue;
            const Entity* target = q.target.GetAs<Entity>();
            if (q.timed && !TimeLess(gGame->GetElapsed(), q.deadline))
                Add(kQuestsExpired, first);
            else if (q.complete || (target && target->covenantIndex != -1))
                Add(kQuestsDone, first);
        }
        quests = std::move(now);
    }

    // Items lying in the world, not relics shown on their pedestals: one gone before its time on
    // the ground ran out was taken.
    // A new entity may take the address of one gone; the one gone no longer answers its pointer.
    void LookAtGround(bool first)
    {
        std::map<const Entity*, Lying> now;
        double clock = gGame->GetElapsed().GetTotalSeconds();
        for (int32_t number = 0; number < GameServices::kMaxEntities; ++number) {
            auto* ground = dynamic_cast<ItemGround*>(gGame->GetEntity(number));
            if (!ground || ground->display)
                continue;
            auto was = lying.find(ground);
            bool dropped = was == lying.end() || was->second.item.Get() != ground;
            Lying& item = now[ground];
            item.item.Set(ground);
            double stays = ground->timeOnGround > 0.0f ? ground->timeOnGround : 1.0e9;
            item.until = dropped ? clock + stays : was->second.until;
            Add(kItemsDropped, first, dropped ? 1 : 0);
        }
        for (const auto& [ground, item] : lying) {
            auto still = now.find(ground);
            bool gone = still == now.end() || !item.item.Get();
            Add(kItemsTaken, first, gone && clock + 1.0 < item.until ? 1 : 0);
        }
        lying = std::move(now);
    }

    // The news every client hears: an event that happens at once, which the quest list never
    // holds; the events a running quest sets off; rumours.
    void LookAtLine(const std::string& line, bool first)
    {
        if (line.rfind("msg 3 ", 0) != 0)
            return;
        auto tells = [&line](const std::string& key) { return line.find("$$" + key) != std::string::npos; };
        for (const char* kind : kCensusEventOnlyKinds)
            Add(kWorldEvents, first, tells(std::string("QuestAnnounce") + kind) ? 1 : 0);
        for (const char* key : kCensusQuestEventNews)
            Add(kWorldEvents, first, tells(key) ? 1 : 0);
        Add(kRumours, first, tells("Rumor") ? 1 : 0);
        Add(kTownAttacksRepelled, first, tells("QuestSuccessTownAttack") ? 1 : 0);
    }

    // The news of a raid on the player's covenant, sent to its client alone, tells the raid noted
    // last that has not been told yet.
    void LookAtRaidNews(const std::string& line)
    {
        if (line.rfind("msg 2 ", 0) != 0 || line.find("$$XIsRaidingY") == std::string::npos ||
            line.find(gGame->GetCovenant(playerCovenant)->GetName()) == std::string::npos)
            return;
        auto untold = std::find_if(raidsOnPlayer.rbegin(), raidsOnPlayer.rend(),
                                   [](const RaidOnPlayer& raid) { return !raid.told; });
        if (untold != raidsOnPlayer.rend())
            untold->told = true;
        Warn();
    }

    // The news that a covenant fell: the world credits the covenant it names first, or the
    // monsters. The player's lifestone's fall to a half and a quarter is news to every client.
    void LookAtFallNews(const std::string& line)
    {
        if (line.rfind("msg 3 ", 0) != 0)
            return;
        std::string own = gGame->GetCovenantText(playerCovenant);
        if (line.find("$$CovenantsLifestone") != std::string::npos && line.find(own) != std::string::npos)
            Warn();
        if (line.find("$$XDestroysYGainsZInfluence") == std::string::npos)
            return;
        std::vector<std::pair<size_t, int32_t>> named;
        for (int32_t i = 0; i < CovenantCount(); ++i) {
            size_t at = line.find(gGame->GetCovenantText(i));
            if (at != std::string::npos)
                named.emplace_back(at, i);
        }
        std::sort(named.begin(), named.end());
        if (named.size() >= 2)
            seen[static_cast<size_t>(named[1].second)].felledBy = named[0].second;
    }

    // The player's client tells the player its own lifestone's losses.
    void LookAtLifestoneNews()
    {
        if (!gTextEvents)
            return;
        // The four words of its health falling below a mark; the stone's other words (a striker
        // told its blows do not outpace the growth of a rival's) are no news of the player's home.
        static const char* const kLosses[] = {"$$LifestoneIsDamaged$$", "$$LifestoneIsThreatened$$",
                                              "$$LifestoneInDanger$$", "$$LifestoneAlmostDestroyed$$"};
        for (const TextEvents::Record& record : gTextEvents->GetRecords()) {
            if (record.said <= lifestoneNewsSaid ||
                std::find(std::begin(kLosses), std::end(kLosses), record.text) == std::end(kLosses))
                continue;
            lifestoneNewsSaid = record.said;
            Warn();
        }
    }

    // The first news since the player's home last stood whole and unraided.
    void Warn()
    {
        if (warnedAt < 0.0f)
            warnedAt = Minute();
    }

    int32_t playerCovenant;
    CensusNetwork& network;
    double startSeconds;
    std::vector<CovenantSeen> seen;
    std::vector<RaidOnPlayer> raidsOnPlayer;
    std::vector<RaidSeen> raids;
    std::vector<float> warLengths;
    std::map<std::string, int32_t> strikers;
    int64_t blowsNoted = 0;
    float warnedAt = -1.0f;
    float fallLead = kNoLead;
    uint64_t lifestoneNewsSaid = 0;
    bool homeWasFull = false;
    int32_t lowestHome = INT32_MAX;
    int32_t lowestHomeMax = 0;
    float lowestHomeAt = 0.0f;
    std::map<const Quest*, QuestSeen> quests;
    // Each item on the ground, and when its time there runs out.
    struct Lying {
        SafePointer item;
        double until = 0.0;
    };
    std::map<const Entity*, Lying> lying;
    int32_t liveFronts = 0;
    float closestRaid = 1.0e9f;
    std::array<int32_t, kCensusKindCount> events{};
};

// The shipped program without a window, its clock moved by the test.
class LivingWorldCensus : public ::testing::Test {
protected:
    LivingWorldCensus()
    {
        if (const char* gameDir = std::getenv("EMBERLODE_GAME_DIR"))
            std::filesystem::copy(gameDir, folder.Path(), std::filesystem::copy_options::recursive);
        std::filesystem::remove_all(folder.Path() / "User");
        // Silent, as a player may set it: the sound device plays in real time, so whether a channel
        // is free when a sound comes, and with it whether the sound draws from the random stream
        // the world host shares with its client, would differ from run to run, and a seed would
        // not replay its world.
        folder.Write("User/user.cfg", "s_initSound 0\n");
        working = folder.Path().string();
        InstallSystems(app, working, DisplayChoice::kHeadless);
        app.GetSystem(SystemSlot::Platform).create = [this] {
            gPlatformSystem = new OffscreenGamePlatform(working + "/User", now);
        };
        app.GetSystem(SystemSlot::Timer).create = [this] {
            gTimerSystem = new PosixTimerSystem([this] { return now; });
        };
        app.GetSystem(SystemSlot::Random).create = [] { gRandomSystem = new RandomSystem(Seed()); };
        app.GetSystem(SystemSlot::Network).create = [this] { gNetworkSystem = network = new CensusNetwork(); };
        app.GetSystem(SystemSlot::Debug).create = [create = app.GetSystem(SystemSlot::Debug).create] {
            create();
            gDebugSystem->SetEchoToStdout(false);
        };
        gApplication = &app;
    }
    ~LivingWorldCensus() override { app.ShutDown(); }

    void SetUp() override
    {
        if (!std::getenv("EMBERLODE_GAME_DIR"))
            GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
    }

    void Frame()
    {
        now += kCensusFrameMs;
        app.RunFrame();
    }

    // The world host's player of this process's client, once it has joined.
    static Player* HostPlayer()
    {
        if (!gWorldHost || gWorldHost->GetClients().empty())
            return nullptr;
        return WorldHost::GetRecordPlayer(*gWorldHost->GetClients().front());
    }

    // The game minutes to run: EMBERLODE_CENSUS_MINUTES, else ./check's stretch.
    static int32_t Minutes()
    {
        const char* asked = std::getenv("EMBERLODE_CENSUS_MINUTES");
        int32_t minutes = asked ? std::atoi(asked) : 0;
        return minutes > 0 ? minutes : kCensusCheckMinutes;
    }

    // A new game of the shipped program with six rivals, started from its console as a player
    // starts one, its player joined.
    void StartGame()
    {
        ASSERT_TRUE(app.StartUp());
        gUserVarSystem->SetStringByName("NumCovenants", std::to_string(kCensusRivals));
        gUserVarSystem->SetStringByName("CovenantName", "Census Hall");
        Frame();
        ASSERT_TRUE(ExecuteCommandLine("start both"));
        for (int32_t i = 0; i < 400 && !(HostPlayer() && gClientApp->IsActive()); ++i)
            Frame();
        player = HostPlayer();
        ASSERT_NE(player, nullptr);
        ASSERT_TRUE(gClientApp->IsActive());
        ASSERT_NE(gGame->GetCovenant(player->covenantIndex), nullptr);
        ASSERT_EQ(gGame->GetCovenantCount(), kCensusRivals + 1) << "six rivals and the player's covenant";
    }

    // The player's covenant cancels its treaty with a rival through the request line the relations
    // screen sends (none stands to cancel), which wakes the world as any diplomacy of the player's
    // covenant does.
    void WakeWorld()
    {
        ASSERT_FALSE(gGame->IsWorldAwake()) << "the rivals wait for the player";
        const int32_t rival = player->covenantIndex == 0 ? 1 : 0;
        ASSERT_TRUE(ExecuteCommandLine("cancelTreaty " + std::to_string(rival)));
        for (int32_t i = 0; i < 20 && !gGame->IsWorldAwake(); ++i)
            Frame();
        ASSERT_TRUE(gGame->IsWorldAwake());
        ASSERT_EQ(player->position.level, 0) << "the player stands in the town";
    }

    // The random streams' seed: EMBERLODE_CENSUS_SEED, else ./check's.
    static uint32_t Seed()
    {
        const char* asked = std::getenv("EMBERLODE_CENSUS_SEED");
        return asked && *asked ? static_cast<uint32_t>(std::strtoul(asked, nullptr, 10)) : kCensusSeed;
    }

    // How often the player dies in the stretch's first game minutes, one death every few minutes,
    // as a newcomer does: EMBERLODE_CENSUS_PLAYER_DEATHS, else never.
    static int32_t PlayerDeaths()
    {
        const char* asked = std::getenv("EMBERLODE_CENSUS_PLAYER_DEATHS");
        return asked ? std::max(0, std::atoi(asked)) : 0;
    }

    // A player asked to die dies by a blow from nowhere once its time has come, and asks to rise
    // again through its client's request until it stands.
    static void DieOnTime(Player& player, float minute, int32_t& deaths)
    {
        if (player.IsDead()) {
            ExecuteCommandLine("resurrect");
            return;
        }
        if (deaths >= PlayerDeaths() || minute < kCensusMinutesBetweenDeaths * static_cast<float>(deaths + 1))
            return;
        ApplyHit(&player, nullptr, player.health + 1000, Direction::North, false, false, false, false, false, false);
        ++deaths;
    }

    // The census table as it is printed.
    static std::string Table(const Census& census, int32_t minutes)
    {
        std::string table = "Living-world census: " + std::to_string(minutes) + " game minutes, " +
                            std::to_string(gGame->GetCovenantCount() - 1) + " rivals\n";
        char line[256];
        auto row = [&](const std::string& name, int32_t count) {
            std::snprintf(line, sizeof line, "  %-52s %7d\n", name.c_str(), count);
            table += line;
        };
        for (const CensusRow& kind : kCensusRows) {
            if (kind.kind != kInfluenceGained && kind.kind != kLevelsGained) {
                row(kind.name, census.Count(kind.kind));
                continue;
            }
            for (int32_t i = 0; i < census.CovenantCount(); ++i)
                if (const Covenant* covenant = gGame->GetCovenant(i))
                    row(std::string(kind.name) + " " + covenant->GetName(), census.CountFor(kind.kind, i));
        }
        std::snprintf(line, sizeof line, "  (the nearest a raider came to the home it raided: %.0f units)\n",
                      static_cast<double>(census.ClosestRaid()));
        table += line;
        // A siege's engines stand on a level of the wilds while the rivals it calls home guard the
        // town, and no rival sets out on an adventure until a player ends it or its time runs out.
        int32_t sieges = 0;
        for (const auto& quest : gGame->GetQuests().GetList())
            sieges += quest && !quest->ended && quest->type == QuestType::Siege && !quest->IsComplete() ? 1 : 0;
        std::snprintf(line, sizeof line, "  (sieges standing at the end: %d)\n", sieges);
        return table + line + census.DescribeCovenants() + census.DescribeFates();
    }

    TempFolder folder;
    std::string working;
    SwappableApplication app;
    CensusNetwork* network = nullptr;
    uint64_t now = 5000;
    Player* player = nullptr;
};

} // namespace

// A new game of the shipped program with six rivals, its world woken by the player's covenant;
// then nobody acts and the census counts what the world does. A kind the shipped data produces in
// ./check's stretch that never happens there is a road that does not happen: the test fails on
// it. Nobody guards the player's home: its fall in the first two game hours fails the test, as
// does a rival's, and so does a later fall of the player's home that its news foretold by less
// than five game minutes.
TEST_F(LivingWorldCensus, EveryKindTheShippedWorldProducesHappens)
{
    ASSERT_NO_FATAL_FAILURE(StartGame());
    const int32_t mine = player->covenantIndex;
    // The news of each event-only kind the shipped quests hold is listened for.
    std::set<int32_t> listened;
    for (const char* kind : kCensusEventOnlyKinds)
        listened.insert(GetQuestTypeByName(kind));
    for (int32_t i = 0; i < gGameData->GetQuestDefinitions().GetCount(); ++i) {
        const QuestDefinition* definition = gGameData->GetQuestDefinitions().Get(i);
        if (definition->eventOnly && definition->randomEventChance > 0.0f) {
            EXPECT_TRUE(listened.count(definition->questType))
                << definition->GetEntry()->GetName() << " is not listened for";
        }
    }

    ASSERT_NO_FATAL_FAILURE(WakeWorld());

    Census census(mine, *network);
    const int32_t minutes = Minutes();
    const std::clock_t cpuStart = std::clock();
    const float gameStart = gGame->GetElapsed().GetTotalSeconds();
    int32_t deaths = 0;
    // The player's covenant fallen, the game is lost and its world stands still.
    const int32_t frames = minutes * 60 * 1000 / static_cast<int32_t>(kCensusFrameMs);
    int32_t frame = 0;
    for (; frame < frames && census.FellAt(mine) < 0.0f; ++frame) {
        Frame();
        census.Look();
        DieOnTime(*player, census.Minute(), deaths);
    }
    const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const double gameMinutes = (gGame->GetElapsed().GetTotalSeconds() - gameStart) / 60.0;
    std::printf("%s  %.1f game minutes in %.1f CPU seconds: %.1f game minutes a CPU second\n",
                Table(census, minutes).c_str(), gameMinutes, cpu, cpu > 0.0 ? gameMinutes / cpu : 0.0);
    std::fflush(stdout);

    EXPECT_EQ(player->position.level, 0) << "the player stayed in the town";
    for (int32_t i = 0; i < census.CovenantCount(); ++i) {
        float fell = census.FellAt(i);
        EXPECT_TRUE(fell < 0.0f || fell >= kCensusHousesStandMinutes)
            << gGame->GetCovenant(i)->GetName() << " fell at game minute " << fell;
    }
    EXPECT_TRUE(census.FellAt(mine) < 0.0f || census.FallLead() >= kCensusWarningMinutes)
        << "the player's home fell " << census.FallLead() << " game minutes after its first news (-1: none)";
    const float ran = static_cast<float>(frame) * static_cast<float>(kCensusFrameMs) / 60000.0f;
    EXPECT_EQ(census.UntoldRaidsBefore(census.Minute() - 1.0f), 0) << "a raid on the player's home came untold";
    EXPECT_EQ(deaths, std::min(PlayerDeaths(), static_cast<int32_t>(ran / kCensusMinutesBetweenDeaths)));
    EXPECT_NEAR(gameMinutes, ran, 0.1) << "the host stepped each frame's game time";
    // What ./check's stretch must see, a longer one sees too; a shorter one (the thread checker's)
    // is only told.
    for (const CensusRow& kind : kCensusRows) {
        if (!kind.requiredInCheck || minutes < kCensusCheckMinutes)
            continue;
        bool byCovenant = kind.kind == kInfluenceGained || kind.kind == kLevelsGained;
        for (int32_t i = 0; i < (byCovenant ? census.CovenantCount() : 1); ++i) {
            if (byCovenant && census.IsPlayers(i))
                continue;
            int32_t count = byCovenant ? census.CountFor(kind.kind, i) : census.Count(kind.kind);
            EXPECT_GT(count, 0) << kind.name << (byCovenant ? " " + gGame->GetCovenant(i)->GetName() : "")
                                << " never happened in " << minutes << " game minutes";
        }
    }
}

// A siege no player fights calls the rivals home to guard the town; once its time has run out it
// is over, and the rivals set out on their adventures again.
TEST_F(LivingWorldCensus, ASiegeNobodyFightsEndsAndTheRivalsAdventureAgain)
{
    ASSERT_NO_FATAL_FAILURE(StartGame());
    ASSERT_NO_FATAL_FAILURE(WakeWorld());
    Quest* siege = gGame->GetQuests().StartQuestOfType(QuestType::Siege, nullptr);
    ASSERT_NE(siege, nullptr);
    const int32_t number = siege->questId;
    const TimeStamp begun = siege->startTime;
    // A quest gone leaves its number empty; a new one may take it, never with the same start.
    auto stands = [&] {
        const Quest* quest = gGame->GetQuests().GetQuest(number);
        return quest == siege && !quest->ended && !TimeLess(quest->startTime, begun) &&
               !TimeLess(begun, quest->startTime);
    };
    auto rivalsAt = [](int32_t activity) {
        int32_t count = 0;
        for (int32_t i = 0; i < gGame->GetCovenantCount(); ++i) {
            const auto* rival = dynamic_cast<const ActorCovenant*>(gGame->GetCovenant(i));
            count += rival && !rival->eliminated && rival->activity == activity ? 1 : 0;
        }
        return count;
    };
    auto runMinutes = [this](float minutes, const auto& until) {
        for (int32_t frame = 0; frame < static_cast<int32_t>(minutes * 60000.0f / kCensusFrameMs) && !until(); ++frame)
            Frame();
    };
    runMinutes(2.0f, [&] { return rivalsAt(ActorCovenant::DefendSiege) > 0; });
    ASSERT_GT(rivalsAt(ActorCovenant::DefendSiege), 0) << "no rival came home to guard the town";
    ASSERT_TRUE(stands());

    runMinutes(60.0f, [&] { return !stands(); });
    ASSERT_FALSE(stands()) << "the siege stood a game hour";
    // The world may call them home again as the siege lifts, an uprising's siege or a town attack,
    // and then they rightly guard the town: their quarter hour to set out again is counted from
    // the town's last call.
    auto calledHome = [] {
        return gGame->GetQuests().HasOpenQuestOfType(QuestType::Siege) ||
               gGame->GetQuests().HasOpenQuestOfType(QuestType::TownAttack);
    };
    // A rival drops a wish within its half minute: a minute after the call, none guards the town
    // but one held by its raid, which keeps its activity until the raid ends. A raid's end would
    // free a rival stuck guarding too, so the count is taken then and not only at the end.
    auto guardingFree = [] {
        int32_t count = 0;
        for (int32_t i = 0; i < gGame->GetCovenantCount(); ++i) {
            const auto* rival = dynamic_cast<const ActorCovenant*>(gGame->GetCovenant(i));
            count += rival && !rival->eliminated && rival->activity == ActorCovenant::DefendSiege && !rival->IsRaiding();
        }
        return count;
    };
    const float frameMinutes = static_cast<float>(kCensusFrameMs) / 60000.0f;
    float quietMinutes = 0.0f;
    int32_t stillGuarding = 0;
    runMinutes(kCensusCalledHomeMinutes, [&] {
        quietMinutes = calledHome() ? 0.0f : quietMinutes + frameMinutes;
        if (quietMinutes >= 1.0f && quietMinutes < 1.0f + frameMinutes)
            stillGuarding = std::max(stillGuarding, guardingFree());
        return quietMinutes > kCensusSetOutMinutes ||
               (rivalsAt(ActorCovenant::DefendSiege) == 0 && rivalsAt(ActorCovenant::Adventuring) > 0);
    });
    EXPECT_EQ(stillGuarding, 0) << "rivals still guarded the town a game minute after the siege lifted";
    EXPECT_EQ(rivalsAt(ActorCovenant::DefendSiege), 0);
    EXPECT_GT(rivalsAt(ActorCovenant::Adventuring), 0)
        << "no rival set out again; the town was free of sieges and town attacks for the last " << quietMinutes
        << " game minutes";
}

// A town attack that comes to a house stands where the house's visitors arrive, in the open, and
// the rivals it calls home beat its gate down as they do one in the town's streets. This seed's
// first attack comes to the player's house, where the idle player stands beside the lifestone: a
// gate set down against the stone stood wedged among it, its pedestals and the player, out of
// every rival's reach, and held them all home for good.
TEST_F(LivingWorldCensus, ATownAttacksGateAtAHouseFallsToTheRivals)
{
    app.GetSystem(SystemSlot::Random).create = [] { gRandomSystem = new RandomSystem(kCensusHouseAttackSeed); };
    ASSERT_NO_FATAL_FAILURE(StartGame());
    ASSERT_NO_FATAL_FAILURE(WakeWorld());
    Quest* attack = gGame->GetQuests().StartQuestOfType(QuestType::TownAttack, nullptr);
    ASSERT_NE(attack, nullptr);
    SafePointer gate;
    gate.Set(attack->GetTargetEntity());
    ASSERT_NE(gate.GetAs<Entity>(), nullptr);
    const WorldPos home = gGame->GetCovenant(player->covenantIndex)->GetHomePosition();
    ASSERT_LT(Vector2Length(home.DeltaTo(gate.GetAs<Entity>()->position)), kCensusArrivedDistance)
        << "this seed's attack no longer comes to the player's house";
    // The spot where a house's visitors arrive lies on the world grid, as every walker's cell does.
    const GameSystemTuning& tuning = gGameData->GetTuning();
    const WorldPos at = gate.GetAs<Entity>()->position;
    EXPECT_EQ(std::fmod(at.x - tuning.gridOffset.x, tuning.gridSize.x), 0.0f) << "the gate stands at x " << at.x;
    EXPECT_EQ(std::fmod(at.y - tuning.gridOffset.y, tuning.gridSize.y), 0.0f) << "the gate stands at y " << at.y;
    const int32_t frames = static_cast<int32_t>(kCensusGateFallsMinutes * 60000.0f / kCensusFrameMs);
    for (int32_t frame = 0; frame < frames && gate.GetAs<Entity>(); ++frame)
        Frame();
    EXPECT_EQ(gate.GetAs<Entity>(), nullptr)
        << "the town attack's gate at the player's house stood " << kCensusGateFallsMinutes << " game minutes";
}
