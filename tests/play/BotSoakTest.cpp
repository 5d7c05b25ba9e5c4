// BotSoakTest -- the shipped game on a seeded world played for many steps by four bots at once through SDL input alone: the test's own client beside the world host, three more each in a process of its own joined over loopback sockets. They walk through the levels by their ways out (a passage's gap, an open side, a gate, the gates they saw made in play among them), exploring levels new to them first and taking a gate into one they see, fight, use skills from the quick-use bar, loot, open the chests they see (now and then one opens the way into a secret level), open the trade window and offer a rival gifts through it; the test's own bot also saves, exits and resumes, the others save as they leave. Every hundred steps each process's world must hold (players on levels, entity tables not full, memory flat after the warm-up, no error in the log) and at the end every client's mirror must equal the world host's player and each joined client's saved character its mirror.
#include "play/PlayThroughGame.h"
#include "play/SoakClients.h"

#include "client/ClientMessages.h"
#include "client/CovenantClient.h"
#include "client/TradeWindow.h"
#include "core/DebugSystem.h"
#include "core/system/InputSystem.h"
#include "core/UserVarSystem.h"
#include "covenants/Covenant.h"
#include "platform/PosixNetworkSystem.h"
#include "platform/PosixTimerSystem.h"
#include "server/Game.h"
#include "ui/UISystem.h"
#include "ui/UIWidget.h"
#include "ui/widgets/UIRelationsMenu.h"
#include "world/Level.h"
#include "world/LevelData.h"

#include <arpa/inet.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define EMBERLODE_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define EMBERLODE_SOAK_ASAN 1
#endif
#endif
#ifndef EMBERLODE_SOAK_ASAN
#define EMBERLODE_SOAK_ASAN 0
#endif
#if defined(__SANITIZE_THREAD__)
#define EMBERLODE_SOAK_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define EMBERLODE_SOAK_TSAN 1
#endif
#endif
#ifndef EMBERLODE_SOAK_TSAN
#define EMBERLODE_SOAK_TSAN 0
#endif
#if EMBERLODE_SOAK_ASAN
// The sanitizer's runtime gives it; not every compiler ships the header that declares it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// Steps of the test's own bot in ./check; EMBERLODE_SOAK_STEPS asks for another count.
constexpr int32_t kDefaultSteps = 5000;
constexpr int32_t kCheckEvery = 100;
// Memory is measured from the end of the warm-up: the first share of the run, and at least its
// first steps (in a short run a client is still meeting its first monsters and levels). A
// level met for the first time after it brings its own ground, creatures and pictures, so the
// measure taken then becomes the new mark; between such firsts memory keeps within its allowance.
constexpr double kWarmUpShare = 0.4;
constexpr int32_t kWarmUpSteps = 200;
// The other clients' memory is judged in runs at least this long.
constexpr int32_t kLongRunSteps = 1000;
constexpr double kMemoryGrowthAllowed = 0.05;
// The software renderer takes in what it first draws in single jumps of tens of megabytes, on
// levels met before too, and holds flat after: one such jump after the warm-up becomes the new
// mark. A leak goes on growing, and its next rise beyond the allowance fails.
constexpr int32_t kMemoryJumpsAllowed = 1;
// The clients beside the test's own, each in a process of its own.
constexpr int32_t kOtherClients = 3;
// The step of the test's own bot at which it saves, exits and resumes: before the others join,
// since the world a resume loads is a new one that knows none of the clients of the old.
constexpr int32_t kSaveAt = kCheckEvery / 2;
// How long the others may take to start, and to stand still and report once told to stop.
constexpr auto kChildStartAllowance = std::chrono::minutes(3);
constexpr auto kChildEndAllowance = std::chrono::minutes(3);
// Frames of the world host a client's mirror must hold still, once the world stands, before it
// is compared.
constexpr int32_t kStillFrames = 20;
// Game time of each frame the bots play: a slow machine's frame. A step's click, key or walk then
// takes two frames or three, not ten: four clients drawing on a software renderer share the
// soak's processors, and each frame drawn is most of its cost.
constexpr uint64_t kPlayFrameMs = 150;
// The options' lowest detail, for every client: nothing in the soak reads a picture back.
constexpr const char* kLowestDetail = "r_shadows 0\nr_groundDetail 0\nr_detailModels 0\n";
// Frames of the world host a bot waits for a covenant's answer in the trade window, and frames
// of its own for the relations screen's cards to stand still.
constexpr int32_t kAnswerFrames = 40;
constexpr int32_t kCardFrames = 20;
// The answer the trade window shows while nothing is on the table: the rival is listening.
constexpr int32_t kListening = 1;
// Seconds of the world host's clock a fallen bot waits to rise: a weakened lifestone takes up to a
// minute and a half, and the ask and the rise each take a few of the host's frames on the way.
constexpr double kRiseSeconds = 120.0;
// Frames of the world host in which a fallen bot rises, however long they are: the bound while
// the host's clock stands still (a window that pauses the world held open).
constexpr int32_t kRiseFrames = 4800;
constexpr uint64_t kRiseFrameMs = 250;
// What bounds the run is its work, never the wall clock, which a busy machine stretches: the game
// time of the test's own process may average this much a step (a fallen bot's wait for its
// lifestone, the longest of any step, is two minutes of it at most); more is a bot stuck in play.
constexpr uint64_t kMostGameMsPerStep = 120'000;
// The one wall-clock limit: frames of the test's own process that have stopped for this long have
// hung (a lock that never opens). A busy machine's frames take seconds, never minutes.
constexpr uint64_t kFramesStoppedMs = 10 * 60 * 1000;
// The interaction modes in which the player looks into another's container: a stash, an NPC's
// equipment, a trader's goods.
constexpr int32_t kStashMode = 10;
constexpr int32_t kNpcEquipmentMode = 15;
constexpr int32_t kTradeMode = 22;
// Steps a bot that saw a gate into a level new to it has to go through one: it heads there first,
// but a fight, a fall (and the walk back from the lifestone) or a chest on the way may hold it up.
constexpr int32_t kStepsToReachAGate = 500;
// Escape presses that close what windows a step can leave open.
constexpr int32_t kWindowsClosedByEscape = 4;

// Backspaces that clear any name the new-character screen draws.
constexpr int32_t kLongestName = 24;

// The name each other client types for its character: Botb for client 2, then Botc and so on.
std::string BotName(int32_t client)
{
    return "Bot" + std::string(1, static_cast<char>('a' + client - 1));
}

// A bot that plays through what its own client shows: the mirror, the screen and SDL input.
class SoakBot : public PlayThroughGame {
protected:
    // Socket mode at the address (the world host's and this client's), joining the host there.
    void UseSocketsAt(const std::string& own)
    {
        app.GetSystem(SystemSlot::Network).create = [own] {
            gNetworkSystem = new SoakCountingNetwork([own](in_addr& out) { return inet_pton(AF_INET, own.c_str(), &out) == 1; });
        };
    }

    static std::string SocketSettings(const std::string& host)
    {
        return "net_socketMode 1\nnet_joinAddress " + host + "\n";
    }

    // A crash of this process prints its stack, unless a sanitizer watches, which reports more.
    static void InstallCrashStack()
    {
        if (!EMBERLODE_SOAK_ASAN && !EMBERLODE_SOAK_TSAN)
            SoakCrashStack::Install();
    }

    // Frames of the bots' play, each a slow machine's frame of game time.
    void Play(int frames, uint64_t frameMs = kPlayFrameMs)
    {
        for (int i = 0; i < frames; ++i) {
            now += frameMs;
            app.RunFrame();
        }
    }

    // The world host's clock, in seconds, as its last update to this client gave it.
    static double HostSeconds() { return gGameClient ? gGameClient->clock.GetTotalSeconds() : 0.0; }

    // Frames of the length given until the condition holds, the world host's clock has run the
    // seconds given, or the host has sent the frames given (each one update), or the client has
    // left the game; the condition's last answer. What the host times is counted in its own time:
    // a joined client's frames run far ahead of a host whose process a busy machine starves. The
    // host's frames bound the wait while its clock stands still (a window that pauses the world).
    bool WaitOnTheHost(double seconds, int32_t frames, uint64_t frameMs, const std::function<bool()>& done)
    {
        const double from = HostSeconds();
        const int32_t heard = gGameClient ? gGameClient->GetUpdateStamp() : 0;
        while (!done() && gClientApp->IsActive() && HostSeconds() - from < seconds &&
               gGameClient->GetUpdateStamp() - heard < frames)
            Play(1, frameMs);
        return done();
    }

    // A wait counted as the bots' play counts its frames, for the host's clock as for its frames.
    bool WaitOnTheHost(int32_t frames, const std::function<bool()>& done)
    {
        return WaitOnTheHost(static_cast<double>(frames * kPlayFrameMs) / 1000.0, frames, kPlayFrameMs, done);
    }

    static void PushButton(int32_t x, int32_t y, bool down)
    {
        SDL_Event button{};
        button.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        button.button.button = SDL_BUTTON_LEFT;
        button.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        button.button.x = x;
        button.button.y = y;
        ASSERT_EQ(SDL_PushEvent(&button), 1);
    }

    // The pointer moved to the point and the button pressed there in one frame, let go in the
    // next: a click picks what lies under its own point, so it needs no frame of its own to hover.
    // A fallen bot gives none until it has risen by the death screen's own button: a click meant
    // for the world or a window lands there on the screen's leave button, and a second on the
    // confirmation's yes, which ends the game as a player who chose so.
    void Click(int32_t x, int32_t y)
    {
        if (Local() && Local()->GetBody()->IsDead())
            return;
        lastClick = {x, y};
        PushMotion(x, y);
        PushButton(x, y, true);
        Play(1);
        PushButton(x, y, false);
        Play(1);
    }

    // The interface answers a click on what the pointer hovers, which a frame finds first.
    void ClickOnInterface(int32_t x, int32_t y)
    {
        PushMotion(x, y);
        Play(1);
        Click(x, y);
    }

    // A key pressed in one frame and let go in the next.
    void Press(SDL_Scancode scancode)
    {
        Push(scancode, true);
        Play(1);
        Push(scancode, false);
        Play(1);
    }

    // The memory the rule judges, in kilobytes: the process's resident size. Under the address
    // sanitizer, the heap the program holds in its allocator instead: the sanitizer keeps freed
    // blocks in a quarantine of hundreds of megabytes and maps shadow memory as the heap's
    // addresses move, so the resident size climbs for most of a long run while what the program
    // holds stays flat; a leak still shows in the heap held.
    static long MemoryKilobytes()
    {
#if EMBERLODE_SOAK_ASAN
        return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("VmRSS:", 0) == 0)
                return std::atol(line.c_str() + 6);
        return 0;
#endif
    }

    // The log's lines written as errors since the run began.
    std::vector<std::string> ErrorLines() const
    {
        std::vector<std::string> errors;
        std::istringstream log(folder.Read("User/log.txt"));
        std::string line;
        while (std::getline(log, line))
            if (line.find("^c001") != std::string::npos)
                errors.push_back(line);
        return errors;
    }

    // A point past a side of the level (0 toward +y, 1 toward -x, 2 toward +x, 3 toward -y), the
    // distance along it given: a walk there crosses into the neighbour on that side.
    static constexpr float kPastSide = 160.0f;
    static WorldPos PastSide(int32_t level, int32_t side, float along)
    {
        float w = gWorld->GetLevelWidth();
        float h = gWorld->GetLevelHeight();
        switch (side) {
        case 0:
            return {level, along, h + kPastSide, true};
        case 1:
            return {level, -kPastSide, along, true};
        case 2:
            return {level, w + kPastSide, along, true};
        default:
            return {level, along, -kPastSide, true};
        }
    }

    // Where along a stretch of a side the ground on both sides of the edge is open: the middle
    // of its longest open run (a passage's gap lies somewhere in its block on either level, an
    // open side has walls and rocks along it); the stretch's middle while its ground, or the
    // neighbour's, is not yet made.
    static float OpenAlong(int32_t level, int32_t side, float from, float to)
    {
        constexpr float kStep = 16.0f;
        // Negative: past the edge, on the neighbouring level.
        constexpr float kInside[] = {16.0f, 48.0f, -16.0f, -48.0f};
        float bestFrom = 0.0f;
        float bestLength = 0.0f;
        float runFrom = -1.0f;
        for (float along = from + kStep / 2.0f; along <= to; along += kStep) {
            bool open = along < to;
            for (float inside : kInside)
                open = open && !gWorld->IsCellBlocked(InsideSide(level, side, along, inside));
            if (open && runFrom < 0.0f)
                runFrom = along;
            if (!open && runFrom >= 0.0f) {
                if (along - runFrom > bestLength) {
                    bestFrom = runFrom;
                    bestLength = along - runFrom;
                }
                runFrom = -1.0f;
            }
        }
        return bestLength > 0.0f ? bestFrom + (bestLength - kStep) / 2.0f : (from + to) / 2.0f;
    }

    // The point the distance inside a side of the level, at the distance along it.
    static WorldPos InsideSide(int32_t level, int32_t side, float along, float inside)
    {
        WorldPos point = PastSide(level, side, along);
        float toEdge = kPastSide + inside;
        switch (side) {
        case 0:
            point.y -= toEdge;
            break;
        case 1:
            point.x += toEdge;
            break;
        case 2:
            point.x -= toEdge;
            break;
        default:
            point.y += toEdge;
            break;
        }
        return point;
    }

    // Walks toward a chest the bot sees before it gives the chest up.
    static constexpr int32_t kChestWalks = 8;
    // Gates nearer each other than this are one gate.
    static constexpr float kSameGate = 64.0f;

    // A way out of a level: where to walk, the level it leads to, whether it is a gate, and for
    // a side the stretch of it where the gap lies (read again as the bot comes near).
    struct WayOut {
        WorldPos at;
        int32_t to = -1;
        bool gate = false;
        int32_t side = -1;
        float from = 0.0f;
        float until = 0.0f;
    };

    // The ways out of a level: past each side that opens onto a neighbour (the middle of an open
    // side, the block of a passage; a wall has none), each of its gates, and each gate the bot saw
    // there that the level's records do not hold (one a chest opened into a secret level).
    // Without reading the gaps, a side's way leads to the middle of its stretch.
    std::vector<WayOut> WaysOut(int32_t level, bool readGaps = true) const
    {
        std::vector<WayOut> ways;
        const Level* here = gWorld->GetLevel(level);
        if (!here)
            return ways;
        constexpr int32_t kDirectionOfSide[kLevelSideCount] = {1, 7, 3, 5};
        const LevelGeometry geometry = LevelGeometry::Current();
        for (int32_t side = 0; side < kLevelSideCount; ++side) {
            auto s = static_cast<size_t>(side);
            int32_t neighbour = gWorld->GetNeighbourLevel(level, kDirectionOfSide[s]);
            if (neighbour < 0)
                continue;
            bool acrossX = side == 0 || side == 3;
            float length = acrossX ? gWorld->GetLevelWidth() : gWorld->GetLevelHeight();
            float block = acrossX ? geometry.blockWidth : geometry.blockHeight;
            WayOut way{{}, neighbour, false, side, 0.0f, length};
            if (here->sideKinds[s] == kLevelSidePassage && here->sideOpenings[s] >= 0) {
                way.from = static_cast<float>(here->sideOpenings[s]) * block;
                way.until = way.from + block;
            } else if (here->sideKinds[s] != kLevelSideOpen) {
                continue;
            }
            float along = readGaps ? OpenAlong(level, side, way.from, way.until) : (way.from + way.until) / 2.0f;
            way.at = PastSide(level, side, along);
            ways.push_back(way);
        }
        for (const LevelGate& gate : here->gates)
            ways.push_back({gate.position, gate.targetLevel, true});
        for (const WayOut& seen : gatesSeen) {
            bool recorded = std::any_of(here->gates.begin(), here->gates.end(), [&seen](const LevelGate& gate) {
                return gate.position.Distance2D(seen.at) < kSameGate;
            });
            if (seen.at.level == level && !recorded)
                ways.push_back(seen);
        }
        return ways;
    }

    // A gate the bot's mirror holds on its level that leads to another level is kept in mind as a
    // way out, since the mirror forgets what the bot walks away from. One that opens the way to a
    // level the bot has not met makes it choose its way again.
    void NoteGatesSeen()
    {
        const WorldPos at = Local()->GetPosition();
        for (int32_t number = 0; number < GameClient::kMaxEntities; ++number) {
            const EntityClient* gate = gGameClient->GetEntity(number);
            if (!gate || !gate->isGate || gate->position.level != at.level)
                continue;
            int32_t to = gate->gateDestination.level;
            if (to < 0 || to == at.level || to >= gWorld->GetLevelCount() ||
                std::any_of(gatesSeen.begin(), gatesSeen.end(), [gate](const WayOut& seen) {
                    return seen.at.level == gate->position.level && seen.at.Distance2D(gate->position) < kSameGate;
                }))
                continue;
            gatesSeen.push_back({gate->position, to, true});
            if (levelsMet.contains(to))
                continue;
            goal.level = -1;
            if (unmetGateSeenAt < 0)
                unmetGateSeenAt = stepsPlayed;
        }
    }

    // The level a way out of the level leads to on the shortest way to the nearest level the bot
    // has not met; -1 when it has met every level its ways lead to.
    int32_t TowardUnmet(int32_t from) const
    {
        std::map<int32_t, int32_t> firstStep{{from, -1}};
        std::deque<int32_t> queue{from};
        while (!queue.empty()) {
            int32_t level = queue.front();
            queue.pop_front();
            if (level != from && !levelsMet.contains(level))
                return firstStep[level];
            for (const WayOut& way : WaysOut(level, false)) {
                if (way.to < 0 || firstStep.contains(way.to))
                    continue;
                firstStep[way.to] = level == from ? way.to : firstStep[level];
                queue.push_back(way.to);
            }
        }
        return -1;
    }

    // A way out of the bot's level, to walk toward until it crosses into the neighbouring level,
    // takes the gate, or stops getting nearer. As a player explores: a gate to a level it has
    // not met yet when there is one, else another way to such a level, else the first step of
    // the way to the nearest such level, else any, but none it gave up on since it came to the
    // level; with every way given up on, it wanders to an open spot nearby and then tries them
    // again.
    WorldPos PickGoal()
    {
        const WorldPos at = Local()->GetPosition();
        goalBest = 1e9f;
        goalStale = 0;
        goalWay = {};
        gapReadAgain = false;
        if (at.level != wayLevel) {
            wayLevel = at.level;
            givenUp.clear();
        }
        std::vector<WayOut> open;
        std::vector<WayOut> unmet;
        std::vector<WayOut> unmetGates;
        for (const WayOut& way : WaysOut(at.level)) {
            if (IsGivenUp(way.at))
                continue;
            open.push_back(way);
            if (!levelsMet.contains(way.to))
                (way.gate ? unmetGates : unmet).push_back(way);
        }
        if (!unmetGates.empty())
            unmet = unmetGates;
        if (unmet.empty()) {
            int32_t toward = TowardUnmet(at.level);
            std::copy_if(open.begin(), open.end(), std::back_inserter(unmet), [toward](const WayOut& way) { return way.to == toward; });
        }
        const std::vector<WayOut>& choice = unmet.empty() ? open : unmet;
        if (choice.empty()) {
            givenUp.clear();
            return OpenSpotNear(at);
        }
        goalWay = choice[static_cast<size_t>(roll(static_cast<int>(choice.size())))];
        return goalWay.at;
    }

    // Near a side's way the gap is read again, once: the ground across the edge may not have
    // been made when the way was picked, and the gap is narrower on one level than on the other.
    void ReadTheGapAgain(const WorldPos& at)
    {
        const LevelGeometry geometry = LevelGeometry::Current();
        if (goalWay.side < 0 || gapReadAgain || goalWay.at.level != at.level ||
            at.Distance2D(goal) > geometry.blockWidth + kPastSide)
            return;
        gapReadAgain = true;
        WorldPos again = PastSide(at.level, goalWay.side, OpenAlong(at.level, goalWay.side, goalWay.from, goalWay.until));
        if (again.Distance2D(goal) < 1.0f)
            return;
        goal = again;
        goalBest = 1e9f;
        goalStale = 0;
    }

    bool IsGivenUp(const WorldPos& way) const
    {
        return std::any_of(givenUp.begin(), givenUp.end(), [&way](const WorldPos& given) { return given.Distance2D(way) < 1.0f; });
    }

    // An open spot of the level within a short walk, drawn at random; the place itself when none
    // of the draws is open.
    WorldPos OpenSpotNear(const WorldPos& at)
    {
        constexpr float kWander = 800.0f;
        constexpr int32_t kDraws = 20;
        for (int32_t draw = 0; draw < kDraws; ++draw) {
            WorldPos spot = at;
            spot.x += static_cast<float>(roll(2001) - 1000) / 1000.0f * kWander;
            spot.y += static_cast<float>(roll(2001) - 1000) / 1000.0f * kWander;
            bool inside = spot.x > 0.0f && spot.y > 0.0f && spot.x < gWorld->GetLevelWidth() &&
                          spot.y < gWorld->GetLevelHeight();
            if (inside && !gWorld->IsBlockedNear(spot, 40.0f))
                return spot;
        }
        return at;
    }

    // The gate of the mirror standing at the goal, when the bot is near enough to see it.
    static EntityClient* GateAt(const WorldPos& goal)
    {
        constexpr float kGateReach = 64.0f;
        return NearestOnClient([&goal](const EntityClient& entity) {
            return entity.isGate && entity.position.Distance2D(goal) < kGateReach;
        });
    }

    // A closed chest the bot's mirror holds that it has not given up on; not one that opens by
    // blows, which a fight breaks.
    EntityClient* ChestNear() const
    {
        return NearestOnClient([this](const EntityClient& entity) {
            return entity.record && entity.record->GetType() == DatabaseEntryType::Chest && entity.isUsableObject &&
                   !entity.canAttack && ChestWalks(entity.position) < kChestWalks;
        });
    }

    // The walks toward the chest at the place so far; a clicked chest counts as walked to enough.
    int32_t& ChestWalks(const WorldPos& at)
    {
        for (ChestTried& tried : chestsTried)
            if (tried.at.level == at.level && tried.at.Distance2D(at) < 1.0f)
                return tried.walks;
        return chestsTried.emplace_back(ChestTried{at, 0}).walks;
    }
    int32_t ChestWalks(const WorldPos& at) const
    {
        for (const ChestTried& tried : chestsTried)
            if (tried.at.level == at.level && tried.at.Distance2D(at) < 1.0f)
                return tried.walks;
        return 0;
    }

    // A chest the bot sees opened as a player opens one: walked toward until it is on screen,
    // clicked, walked up to, and waited by while the opening the click starts runs. Each is
    // clicked once (a locked one stays shut), and one the bot does not bring on screen in a few
    // walks (behind a wall, in a house) is left. False when no chest is in sight.
    bool OpenAChest()
    {
        // The world host's frames, and their game time, that the opening may take.
        constexpr int32_t kChestFrames = 60;
        EntityClient* chest = ChestNear();
        if (!chest)
            return false;
        int32_t& walks = ChestWalks(chest->position);
        int32_t x = 0;
        int32_t y = 0;
        if (!FindPickPoint(*chest, x, y)) {
            if (++walks >= kChestWalks || !GroundToward(chest->position, x, y)) {
                walks = kChestWalks;
                return false;
            }
            Click(x, y);
            return true;
        }
        walks = kChestWalks;
        const int32_t number = chest->entityNumber;
        const int32_t health = Local()->GetBody()->health;
        ++chestsClicked;
        Click(x, y);
        // A bot struck while it waits stops waiting, to fight back or flee as its next steps roll.
        WaitOnTheHost(kChestFrames, [number, health] {
            const EntityClient* shut = gGameClient->GetEntity(number);
            return !Local() || Local()->GetBody()->health < health || !shut || !shut->isUsableObject;
        });
        const EntityClient* opened = gGameClient->GetEntity(number);
        chestsOpened += opened && !opened->isUsableObject;
        NoteGatesSeen();
        return true;
    }

    void Walk()
    {
        // The frames a chest's opening waits out can leave the bot without its body (a fall).
        if (OpenAChest() || !Local())
            return;
        const WorldPos at = Local()->GetPosition();
        if (goal.level != at.level)
            goal = PickGoal();
        ReadTheGapAgain(at);
        float distance = at.Distance2D(goal);
        goalStale = distance < goalBest - 10.0f ? 0 : goalStale + 1;
        goalBest = std::min(goalBest, distance);
        int32_t x = 0;
        int32_t y = 0;
        // A gate on screen is clicked: the player walks to it and, in reach, goes through.
        EntityClient* gate = GateAt(goal);
        if (gate && goalStale <= 6 && FindPickPoint(*gate, x, y)) {
            Click(x, y);
            return;
        }
        if (goalStale > 6 || !GroundToward(goal, x, y)) {
            givenUp.push_back(goalWay.to >= 0 ? goalWay.at : goal);
            goal = PickGoal();
            Play(1);
            return;
        }
        Click(x, y);
    }

    // The nearest creature of the mirror that is drawn and hostile, as the bot sees it.
    static EntityClient* NearestMonster()
    {
        return NearestOnClient([](const EntityClient& entity) {
            return entity.IsMonster() && entity.IsAlive() && entity.position.Distance2D(Local()->GetPosition()) < 300.0f;
        });
    }

    void Fight(bool withSkill)
    {
        EntityClient* monster = NearestMonster();
        int32_t x = 0;
        int32_t y = 0;
        if (!monster || !FindPickPoint(*monster, x, y)) {
            Walk();
            return;
        }
        if (withSkill) {
            // The quick-use key acts on what the pointer hovers, which a frame finds.
            PushMotion(x, y);
            Play(1);
            Press(SDL_SCANCODE_1);
        } else {
            Click(x, y);
        }
    }

    void Loot()
    {
        EntityClient* loot = NearestOnClient([](const EntityClient& entity) {
            return (entity.isItem || entity.moneyAmount > 0) && entity.IsReadyToTake() &&
                   entity.position.Distance2D(Local()->GetPosition()) < 300.0f;
        });
        int32_t x = 0;
        int32_t y = 0;
        if (!loot || !FindPickPoint(*loot, x, y)) {
            Fight(false);
            return;
        }
        Click(x, y);
        Play(1);
    }

    void OpenAndCloseTrade()
    {
        Press(SDL_SCANCODE_T);
        if (Shown("Trade"))
            Press(SDL_SCANCODE_ESCAPE);
    }

    void ClickWidget(const char* path)
    {
        UIWidget* widget = gUISystem->FindWidgetByPath(path);
        ASSERT_NE(widget, nullptr) << path;
        ClickOnInterface(static_cast<int32_t>(widget->GetScreenPosition().x + widget->size[0] / 2),
                         static_cast<int32_t>(widget->GetScreenPosition().y + widget->size[1] / 2));
    }

    // The number of the covenant's answer that the trade window shows; -1 for none.
    static int32_t ShownAnswer()
    {
        static constexpr std::string_view kAnswer = "$$DiplomacyResponse";
        const std::string& text = gGameClient->GetMessages().GetDiplomacyResponse();
        size_t at = text.rfind(kAnswer);
        return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + kAnswer.size());
    }

    // Frames until the trade window shows an answer that passes the test; false when none came
    // within the world host's frames allowed.
    template <typename Wanted>
    bool AwaitAnswer(Wanted wanted)
    {
        return WaitOnTheHost(kAnswerFrames, [&wanted] { return wanted(ShownAnswer()); });
    }

    // Whether the covenant is still in the game as the client mirrors it: one whose home has
    // fallen answers no offer.
    static bool InTheGame(int32_t covenant)
    {
        const CovenantClient* mirrored = covenant >= 0 ? gGameClient->GetCovenant(covenant, false) : nullptr;
        return mirrored && !mirrored->eliminated;
    }

    // The rival the trade window deals with, chosen on the relations screen (opened by its key,
    // R) as a player does, and again once it is out of the game: the first card of a covenant
    // still in it. The players' own covenants join after the world's, so the rivals' cards come
    // before the bot's own.
    void ChooseARival()
    {
        auto* relations = dynamic_cast<UIRelationsMenu*>(gUISystem->FindMenu("CovenantRelations"));
        Press(SDL_SCANCODE_R);
        ASSERT_TRUE(relations && relations->IsShown()) << "R opened the relations screen; menus shown:" << ShownMenus();
        const CovenantBase* own = Local()->GetPlayerCovenant();
        const UIMenu* card = nullptr;
        for (const UIRelationsMenu::Card& each : relations->covenantCards)
            if (!card && each.card && (!own || each.covenant < own->index) && InTheGame(each.covenant))
                card = each.card.get();
        if (!card) {
            Press(SDL_SCANCODE_R);
            return;
        }
        // The cards glide to their places as the screen opens: the bot waits until they stand.
        for (int i = 0; i < kCardFrames; ++i) {
            float x = card->position[0];
            float y = card->position[1];
            Play(1);
            if (x == card->position[0] && y == card->position[1])
                break;
        }
        auto x = static_cast<int32_t>(std::lround(card->position[0] + 32.0f));
        auto y = static_cast<int32_t>(std::lround(card->position[1] + 32.0f));
        ClickOnInterface(x, y);
        // Back from the rival's page by its button, then the screen closed by its key.
        if (relations->IsShown())
            ClickWidget("RelationsDiplomacy::BackButton");
        if (relations->IsShown())
            Press(SDL_SCANCODE_R);
        EXPECT_FALSE(relations->IsShown()) << "R closed the relations screen";
    }

    // A few coppers offered to the rival as a gift through the trade window's rows, amount box
    // and buttons. The table cleared first shows the rival listening; each change to the offer
    // on the table brings the rival's answer to it in that place; then the offer is made.
    void OfferAGift()
    {
        if (!InTheGame(gGameClient->selectedCovenant))
            ChooseARival();
        if (!InTheGame(gGameClient->selectedCovenant))
            return;
        Press(SDL_SCANCODE_T);
        UIWidget* money = gUISystem->FindWidgetByPath("Trade::PlayerMoney");
        if (!Shown("Trade") || !money)
            return;
        ClickWidget("Trade::ClearDeal");
        bool listening = ShownAnswer() == kListening;
        ClickOnInterface(static_cast<int32_t>(money->GetScreenPosition().x + 60),
                         static_cast<int32_t>(money->GetScreenPosition().y + 8));
        if (Shown("ChooseGoldAmount")) {
            ClickWidget("ChooseGoldAmount::Copper");
            Press(SDL_SCANCODE_BACKSPACE);
            Press(static_cast<SDL_Scancode>(SDL_SCANCODE_1 + roll(5)));
            ClickWidget("ChooseGoldAmount::Ok");
        }
        // A bot short of coppers is told so and offers nothing.
        if (!gGameClient->GetTrade().GetOffer().empty()) {
            ++offers;
            answered += listening && AwaitAnswer([](int32_t answer) { return answer >= 0 && answer != kListening; });
            ClickWidget("Trade::Propose");
        }
        if (Shown("Trade"))
            Press(SDL_SCANCODE_ESCAPE);
    }

    // A fallen bot presses the death screen's button and waits to rise, in quarter-second frames
    // (the most game time the world host runs in one frame).
    void RiseIfFallen()
    {
        UIWidget* rise = gUISystem->FindWidgetByPath("PlayerDead::Resurrect");
        if (!rise || !rise->IsVisible())
            return;
        // The bot's own clicks stop while it lies dead; the death window's button is pressed as a
        // player presses it.
        ClickOn(*rise);
        const double pressed = HostSeconds();
        const int32_t heard = gGameClient->GetUpdateStamp();
        ASSERT_TRUE(WaitOnTheHost(kRiseSeconds, kRiseFrames, kRiseFrameMs,
                                  [rise] { return Local() && Local()->GetBody()->health > 0 && !rise->IsVisible(); }))
            << "the fallen bot rose" << (Shown("PlayerDead") ? "" : ": the death screen was closed") << "; it waited "
            << HostSeconds() - pressed << " s of the world host's clock, " << gGameClient->GetUpdateStamp() - heard
            << " of its frames; " << ClientState();
        Frames(4);
        ++deaths;
    }

    void Step()
    {
        ++stepsPlayed;
        RiseIfFallen();
        CloseChanceWindows();
        if (Local())
            NoteGatesSeen();
        int32_t before = Local() ? Local()->GetPosition().level : -1;
        int32_t pick = roll(40);
        lastClick = {-1, -1};
        lastPick = pick;
        if (pick < 20)
            Walk();
        else if (pick < 26)
            Fight(false);
        else if (pick < 30)
            Fight(true);
        else if (pick < 36)
            Loot();
        else if (pick < 39)
            OpenAndCloseTrade();
        else
            OfferAGift();
        if (!Local())
            return;
        int32_t after = Local()->GetPosition().level;
        TallyTheLevel();
        levelChanges += after != before;
        gateTrips += after != before && goalWay.gate && after == goalWay.to;
        metNewLevel = levelsMet.insert(after).second || metNewLevel;
    }

    void TallyTheLevel()
    {
        Player* host = HostPlayer();
        if (!host || !gGame)
            return;
        double now = gGame->GetElapsed().GetTotalSeconds();
        int32_t kills = host->statistics.Get(PlayerStatistic::Kills);
        int32_t fallen = host->statistics.Get(PlayerStatistic::Deaths);
        // A resumed world or a new player starts the count again rather than counting backwards.
        constexpr double kLongestStep = 60.0;
        double spent = now - lastElapsed;
        if (lastElapsed >= 0.0 && spent >= 0.0 && spent <= kLongestStep && kills >= lastKills && fallen >= lastDeaths) {
            LevelTally& tally = tallies[host->position.level];
            tally.seconds += spent;
            tally.kills += kills - lastKills;
            tally.deaths += fallen - lastDeaths;
        }
        lastElapsed = now;
        lastKills = kills;
        lastDeaths = fallen;
    }

    // The first levels' kills and deaths an hour of game time, for the log and the report.
    void PrintTheFirstLevels()
    {
        constexpr int32_t kFirstLevels = 3;
        constexpr double kSecondsAnHour = 3600.0;
        for (int32_t level = 0; level < kFirstLevels; ++level) {
            const LevelTally& tally = tallies[level];
            double hours = tally.seconds / kSecondsAnHour;
            std::printf("client 1 on level %d: %.1f game minutes, %d kills, %d deaths (%.1f kills and %.1f deaths an "
                        "hour)\n",
                        level, tally.seconds / 60.0, tally.kills, tally.deaths, hours > 0.0 ? tally.kills / hours : 0.0,
                        hours > 0.0 ? tally.deaths / hours : 0.0);
            RecordProperty("level" + std::to_string(level) + "_kills", tally.kills);
            RecordProperty("level" + std::to_string(level) + "_deaths", tally.deaths);
            RecordProperty("level" + std::to_string(level) + "_seconds", static_cast<int>(tally.seconds));
        }
    }

    // Windows a step opened by chance (a stray key; a click on a townsperson, on the map's button
    // under the mini-map, on the notice of a rival's offer, on the game menu's leave button) are
    // closed as a player would: the world map by its key, the others by Escape, which answers the
    // question whether to leave the game no.
    void CloseChanceWindows()
    {
        if (Shown("WorldMap"))
            Press(SDL_SCANCODE_M);
        for (const char* window : {"ConfirmExit", "GameMenu", "NpcMenu", "CovenantRelations"})
            for (int i = 0; i < kWindowsClosedByEscape && Shown(window); ++i)
                Press(SDL_SCANCODE_ESCAPE);
    }

    // What must hold in this process every hundred steps, as its client sees the world: its
    // player mirrored on a level, the mirror's table not near full, memory flat after the
    // warm-up, no error in the log.
    void CheckTheClient(int32_t step)
    {
        ASSERT_NE(Local(), nullptr) << "step " << step << ": the mirror lost its player";
        int32_t level = Local()->GetPosition().level;
        EXPECT_GE(level, 0) << "step " << step;
        EXPECT_LT(level, gWorld->GetLevelCount()) << "step " << step;
        levelsSeen.insert(level);
        const WorldPos at = Local()->GetPosition();
        if (lastChecked.level == at.level)
            walked += at.Distance2D(lastChecked);
        lastChecked = at;
        int32_t mirrored = 0;
        for (int32_t number = 0; number < GameClient::kMaxEntities; ++number)
            mirrored += gGameClient->GetEntity(number) != nullptr;
        EXPECT_LT(mirrored, GameClient::kMaxEntities * 9 / 10) << "step " << step << ": the mirror is nearly full";
        residents.push_back({step, MemoryKilobytes(), metNewLevel});
        metNewLevel = false;
        ASSERT_FALSE(folder.Read("User/log.txt").empty()) << "the log is written";
        std::vector<std::string> errors = ErrorLines();
        EXPECT_TRUE(errors.empty()) << "step " << step << ": " << errors.size() << " error lines, the first: "
                                    << (errors.empty() ? "" : errors.front());
    }

    // Memory after the warm-up keeps within its allowance of the most measured before (at least
    // the first measure), the warm-up's, those taken after a first visit to a level and the one
    // jump allowed. Judged at the end: the other clients learn only then how long they played.
    void CheckMemoryWasFlat(int32_t stepsPlayed)
    {
        double warmUp = std::max<double>(kWarmUpSteps, stepsPlayed * kWarmUpShare);
        int32_t jumps = 0;
        for (const Resident& measure : residents) {
            peak = std::max(peak, measure.kilobytes);
            if (measure.step <= warmUp || baseline == 0 || measure.afterNewLevel) {
                baseline = std::max(baseline, measure.kilobytes);
                continue;
            }
            auto allowed = static_cast<long>(baseline * (1.0 + kMemoryGrowthAllowed));
            if (measure.kilobytes > allowed && jumps < kMemoryJumpsAllowed) {
                ++jumps;
                baseline = measure.kilobytes;
                continue;
            }
            EXPECT_LE(measure.kilobytes, allowed) << "step " << measure.step << ": memory grew from " << baseline
                                                  << " kB after the warm-up" << (jumps ? " and its jump" : "")
                                                  << ", on levels met before";
        }
    }

    // A bot that saw a gate into a level it had not met, with steps enough left to walk to it,
    // went through a gate: it heads for such a gate before any other way, so one it cannot use,
    // or a trip that does not land, shows here.
    void CheckTheGateWasTaken(const std::string& who) const
    {
        if (unmetGateSeenAt >= 0 && stepsPlayed - unmetGateSeenAt >= kStepsToReachAGate) {
            EXPECT_GT(gateTrips, 0) << who << " saw a gate into a level new to it at step " << unmetGateSeenAt
                                    << " of " << stepsPlayed << " and went through no gate";
        }
    }

    // Gifts were offered in a run long enough to roll them, and the rival's answers showed.
    void CheckTheGifts(int32_t stepsPlayed)
    {
        if (stepsPlayed >= kLongRunSteps) {
            EXPECT_GT(offers, 0) << "gifts offered through the trade window";
        }
        EXPECT_GE(answered * 2, offers) << answered << " of " << offers << " gifts were answered";
    }

    // The names of the menus on screen, for a failure's message.
    static std::string ShownMenus()
    {
        std::string names;
        for (const UIMenu* menu : gUISystem->GetActiveMenus())
            names += " " + menu->name;
        return names;
    }

    // What the client holds of its game, for a failure's message: the connection, the player,
    // the menus shown and why a game was lost, if one was.
    static std::string ClientState()
    {
        if (!gClientApp || !gUISystem)
            return "the game has not started\n";
        std::string state = std::string(gClientApp->IsConnected() ? "connected" : "not connected") +
                            (gClientApp->IsActive() ? ", in a game" : ", in no game") +
                            (Local() ? ", its player mirrored" : ", no player mirrored") + "; menus shown:" +
                            ShownMenus();
        if (Shown("HostGone"))
            state += "; the game was lost: " + gUserVarSystem->GetStringByName(ClientApp::kHostGoneReasonVar);
        // The console's last lines tell how a game ended that no screen says any more.
        state += "\nthe console's last lines:\n";
        std::vector<std::string> lines = gDebugSystem ? gDebugSystem->GetConsoleLines() : std::vector<std::string>();
        constexpr size_t kConsoleTail = 16;
        for (size_t i = lines.size() > kConsoleTail ? lines.size() - kConsoleTail : 0; i < lines.size(); ++i)
            state += "  " + lines[i] + (lines[i].ends_with('\n') ? "" : "\n");
        return state;
    }

    // Frames until the bot stands still, risen if it had fallen. The walk is the client's own (the
    // host takes the places it reports), so it is counted in this client's frames: counted in a
    // quick host's, a starved client would stop waiting mid-walk and leave the host's last view.
    void StandStill()
    {
        RiseIfFallen();
        CloseChanceWindows();
        if (Shown("Trade"))
            Tap(SDL_SCANCODE_ESCAPE);
        FramesUntil(300, [] { return Local() && !Local()->IsMoving(); });
        Frames(4);
    }

    int roll(int sides) { return std::uniform_int_distribution<int>(0, sides - 1)(random); }

    std::mt19937 random{67};
    // What the last step rolled and where it last clicked ({-1, -1} for nowhere), for a failure's
    // message.
    int32_t lastPick = -1;
    std::pair<int32_t, int32_t> lastClick{-1, -1};
    WorldPos goal{-1, 0.0f, 0.0f, true};
    float goalBest = 1e9f;
    int32_t goalStale = 0;
    // The ways out of the level the bot stands on that it gave up on since it came there.
    int32_t wayLevel = -1;
    std::vector<WorldPos> givenUp;
    // The memory measured at each check, and whether a level new to the bot was met since the last.
    struct Resident {
        int32_t step;
        long kilobytes;
        bool afterNewLevel;
    };
    std::vector<Resident> residents;
    std::set<int32_t> levelsMet;
    bool metNewLevel = false;
    long baseline = 0;
    long peak = 0;
    int32_t deaths = 0;
    // The host player's kills, deaths and game seconds by the level it stood on after each step:
    // how many foes the levels hold, and how dangerous they are, over the game's own clock.
    struct LevelTally {
        double seconds = 0.0;
        int32_t kills = 0;
        int32_t deaths = 0;
    };
    std::map<int32_t, LevelTally> tallies;
    double lastElapsed = -1.0;
    int32_t lastKills = 0;
    int32_t lastDeaths = 0;
    // Gifts offered to the rival through the trade window, and those whose answer showed.
    int32_t offers = 0;
    int32_t answered = 0;
    std::set<int32_t> levelsSeen;
    // Steps after which the bot stood on another level than before.
    int32_t levelChanges = 0;
    // The way the goal leads out by, and whether the gap near it was read again.
    WayOut goalWay;
    bool gapReadAgain = false;
    int32_t gateTrips = 0;
    int32_t stepsPlayed = 0;
    // Gates seen that lead to another level, as ways out, and the step at which the first into a
    // level the bot had not met was seen (-1 for none); chests clicked, and those that opened.
    std::vector<WayOut> gatesSeen;
    int32_t unmetGateSeenAt = -1;
    struct ChestTried {
        WorldPos at;
        int32_t walks;
    };
    std::vector<ChestTried> chestsTried;
    int32_t chestsOpened = 0;
    int32_t chestsClicked = 0;
    // The ground covered between checks on one level: a bot that cannot walk covers none.
    WorldPos lastChecked{-1, 0.0f, 0.0f, true};
    float walked = 0.0f;
};

// The test's own process: the world host and the first client, and the other clients' parent.
class BotSoak : public SoakBot {
protected:
    BotSoak()
    {
        UseSocketsAt(hostAddress);
        // Each process draws on its own thread alone: the clients' processes share the soak's
        // few processors, and each renderer would otherwise start a thread for every one of
        // them. Not even one: the renderer's thread and the process's, handing frames between
        // them thousands of times a run, once hung both for good in the C library's condition
        // variable (a broadcast waiting out a group of waiters that never left). The other
        // clients inherit it.
        setenv("LP_NUM_THREADS", "0", 0);
        // Every frame reads the time: the watchdog sees the frames go on through it.
        app.GetSystem(SystemSlot::Timer).create = [this] {
            gTimerSystem = new PosixTimerSystem([this] {
                watchdog.Progress(now);
                return now;
            });
        };
    }

    // The game shuts down while the watchdog the clock reports to is still whole.
    ~BotSoak() override { app.ShutDown(); }

    void SetUp() override
    {
        if (!std::getenv("EMBERLODE_GAME_DIR"))
            GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
        InstallCrashStack();
        StartShippedGame(SocketSettings(hostAddress) + kLowestDetail);
        // Each line reaches the file at once, so the checks between steps read all of it.
        gUserVarSystem->SetStringByName("logfile", "2");
        EnterTheWorld();
        ASSERT_TRUE(HostPlayer() && Local()) << "the bot's character entered the world";
        const char* asked = std::getenv("EMBERLODE_SOAK_STEPS");
        steps = asked ? std::max(kCheckEvery, std::atoi(asked)) : kDefaultSteps;
        playStarted = now;
        watchdog.Start();
    }

    // The game time the run has taken against what its steps may take.
    void CheckTheWork(int32_t step) const
    {
        uint64_t spent = now - playStarted;
        ASSERT_LE(spent, static_cast<uint64_t>(step) * kMostGameMsPerStep)
            << "step " << step << ": " << spent / 1000 << " s of game time, a bot stuck in its play";
    }

    void TearDown() override
    {
        for (auto& child : children)
            child->Kill();
        KeepFailedFrame("BotSoak");
    }

    // The game menu's save and exit, then the title's resume: the world goes through its files.
    void SaveAndResume()
    {
        // Risen, if it had fallen, and its windows closed, as a player saves.
        StandStill();
        TypeOnConsole("saveAndExit");
        Frames(2);
        ASSERT_FALSE(gClientApp->IsActive()) << "save and exit ended the game; menus shown:" << ShownMenus();
        TypeOnConsole("resumeGame");
        ASSERT_TRUE(WaitForTheGame()) << "the saved game resumed";
        if (Shown("ConfirmWin"))
            Tap(SDL_SCANCODE_ESCAPE);
        ++saves;
    }

    void StartTheOtherClients()
    {
        for (int32_t client = 2; client < 2 + kOtherClients; ++client) {
            auto& child = children.emplace_back(std::make_unique<SoakClientProcess>());
            ASSERT_TRUE(child->Start(exchange.Path(), client, SoakAddress(getpid(), client), hostAddress,
                                     "BotSoakClient.*"));
        }
        childrenStarted = std::chrono::steady_clock::now();
    }

    // What must hold on the world host every hundred steps: every joined player on a level and
    // the entity table not near full; the other clients still playing, and joined once they
    // have had time to start.
    void CheckTheHost(int32_t step)
    {
        ASSERT_NE(HostPlayer(), nullptr) << "step " << step << ": the bot's player is gone";
        for (const auto& client : gWorldHost->GetClients()) {
            Player* player = WorldHost::GetRecordPlayer(*client);
            ASSERT_NE(player, nullptr) << "step " << step << ": a joined client's player is gone";
            EXPECT_GE(player->position.level, 0) << "step " << step << ": " << player->playerName;
            EXPECT_LT(player->position.level, gWorld->GetLevelCount()) << "step " << step << ": " << player->playerName;
        }
        // Once the walk has ended the mirror stands where the host's player stands. Mid-walk the
        // two may lie a frame apart, on either side of the edge between two levels.
        std::vector<std::string> walk;
        int32_t frame = 0;
        WaitUntilArrived([&walk, &frame] { KeepWalkFrame(walk, frame++); });
        const WorldPos mirrored = Local()->GetPosition();
        const WorldPos hosted = HostPlayer()->position;
        const WorldPos target = Local()->GetMoveTarget();
        EXPECT_LT(mirrored.Distance2D(hosted), 1.0f)
            << "step " << step << ": the mirror at " << mirrored.level << " (" << mirrored.x << ", " << mirrored.y
            << "), the host's player at " << hosted.level << " (" << hosted.x << ", " << hosted.y << ")"
            << (Local()->IsMoving() ? ", still walking toward " : ", standing; its last walk was toward ") << target.level
            << " (" << target.x << ", " << target.y << "); the step rolled " << lastPick << " and clicked at ("
            << lastClick.first << ", " << lastClick.second << "); the wait's first and last frames:\n"
            << WalkFrames(walk);
        int32_t hostEntities = 0;
        for (int32_t number = 0; number < GameServices::kMaxEntities; ++number)
            hostEntities += gGame->GetEntity(number) != nullptr;
        EXPECT_LT(hostEntities, GameServices::kMaxEntities * 9 / 10) << "step " << step << ": the table is nearly full";
        size_t joined = gWorldHost->GetClients().size();
        mostClients = std::max(mostClients, joined);
        for (size_t i = 0; i < children.size(); ++i) {
            ASSERT_FALSE(children[i]->HasEnded()) << "step " << step << ": client " << i + 2
                                                  << " ended while playing, " << children[i]->EndText() << ":\n"
                                                  << children[i]->OutputTail() << HostCovenants();
        }
        if (!children.empty() && std::chrono::steady_clock::now() - childrenStarted > kChildStartAllowance) {
            ASSERT_EQ(joined, children.size() + 1) << "step " << step << ": the other clients joined" << Unjoined();
        }
    }

    // A frame of the client's walk as the mirror and the world host see it: the mirror's place,
    // the host's, the move target, whether the client walks and holds a button on the world, its
    // mode and target, and the pointer. The wait's first frame is kept, and its last few.
    static void KeepWalkFrame(std::vector<std::string>& frames, int32_t frame)
    {
        constexpr size_t kLastFrames = 5;
        const PlayerClient* player = Local();
        const Player* host = HostPlayer();
        if (!player || !host)
            return;
        auto at = [](const WorldPos& where) { return StringFormat("%d (%.1f, %.1f)", where.level, where.x, where.y); };
        const EntityClient* target = player->GetInteractionTarget();
        std::string text = StringFormat(
            "  %d: mirror %s, host %s, %s %s%s, mode %d, target %s, pointer (%d, %d)\n", frame,
            at(player->GetPosition()).c_str(), at(host->position).c_str(), player->IsMoving() ? "walking to" : "standing, last to",
            at(player->GetMoveTarget()).c_str(), player->aiming ? ", a button held" : "", player->interactionMode,
            target ? StringFormat("%d at %s", target->entityNumber, at(target->position).c_str()).c_str() : "none",
            gInputSystem->GetCursorX(), gInputSystem->GetCursorY());
        if (frames.size() > kLastFrames)
            frames.erase(frames.begin() + 1);
        frames.push_back(text);
    }

    static std::string WalkFrames(const std::vector<std::string>& frames)
    {
        std::string text;
        for (const std::string& frame : frames)
            text += frame;
        return text;
    }

    // The covenants as the world host holds them, for a failure's message: a client whose home
    // fell has lost its game.
    static std::string HostCovenants()
    {
        std::string text = "the host's covenants:";
        for (int32_t i = 0; i < gGame->GetCovenantCount(); ++i)
            if (const Covenant* covenant = gGame->GetCovenant(i))
                text += StringFormat("\n  %d %s%s, home %d/%d", i, covenant->GetShownName().c_str(),
                                     covenant->eliminated ? " (fallen)" : "", covenant->GetHomeHealth(),
                                     covenant->GetHomeMaxHealth());
        return text + "\n";
    }

    // What each other client that is not on the world host saw of its join.
    std::string Unjoined() const
    {
        std::set<std::string> names;
        for (const auto& client : gWorldHost->GetClients())
            if (Player* player = WorldHost::GetRecordPlayer(*client))
                names.insert(player->playerName);
        std::string text;
        for (size_t i = 0; i < children.size(); ++i) {
            auto client = static_cast<int32_t>(i) + 2;
            if (names.contains(BotName(client)))
                continue;
            text += "\nclient " + std::to_string(client) + " (" + BotName(client) + ") is not on the host; " +
                    SoakExchange::Report(exchange.Path(), client) + "its output:\n" + children[i]->OutputTail();
        }
        return text;
    }

    // The others are told to stop; the world host runs until each stands still and says so. A
    // bot's last step may wait on the host's clock (its lifestone), so the host runs the most
    // game time it takes in a frame: a busy machine's slow frames still end the wait within the
    // allowance.
    void SettleTheOthers()
    {
        SoakExchange::Publish(exchange.Path() / SoakExchange::kStop, "stop\n");
        auto deadline = std::chrono::steady_clock::now() + kChildEndAllowance;
        for (size_t i = 0; i < children.size(); ++i) {
            std::filesystem::path settled = SoakExchange::Settled(exchange.Path(), static_cast<int32_t>(i) + 2);
            while (!std::filesystem::exists(settled) && !children[i]->HasEnded() &&
                   std::chrono::steady_clock::now() < deadline)
                Play(1, kRiseFrameMs);
            ASSERT_TRUE(std::filesystem::exists(settled)) << "client " << i + 2 << " stood still and said so:\n"
                                                          << children[i]->OutputTail();
            // It says so with the level changes it made through gates and the gates it saw.
            int32_t trips = 0;
            int32_t seen = 0;
            if (std::sscanf(SoakExchange::Read(settled).c_str(), "settled %d %d", &trips, &seen) == 2) {
                othersGateTrips += trips;
                othersGatesSeen += seen;
            }
        }
    }

    // The world host's view of every joined player, taken after its last frame.
    static std::map<int32_t, SoakPlayerView> HostViews()
    {
        std::map<int32_t, SoakPlayerView> views;
        for (const auto& client : gWorldHost->GetClients())
            if (Player* player = WorldHost::GetRecordPlayer(*client))
                views[player->entityNumber] = SoakPlayerView::Of(*player);
        return views;
    }

    // Each other client joined as the character its bot named.
    static void CheckTheOthersNames()
    {
        std::set<std::string> names;
        for (const auto& client : gWorldHost->GetClients())
            if (Player* player = WorldHost::GetRecordPlayer(*client))
                names.insert(player->playerName);
        for (int32_t client = 2; client < 2 + kOtherClients; ++client)
            EXPECT_EQ(names.count(BotName(client)), 1u) << "client " << client << " plays as " << BotName(client);
    }

    // Each other client's mirror, read once it has taken the host's last frame, against the
    // host's view; each must also have ended with its own checks passed.
    void CheckTheOthersMirrors(const std::map<int32_t, SoakPlayerView>& host)
    {
        auto deadline = std::chrono::steady_clock::now() + kChildEndAllowance;
        std::set<int32_t> seen{HostPlayer()->entityNumber};
        for (size_t i = 0; i < children.size(); ++i) {
            auto client = static_cast<int32_t>(i) + 2;
            while (!children[i]->HasEnded() && std::chrono::steady_clock::now() < deadline)
                Frames(1);
            ASSERT_TRUE(children[i]->HasEnded()) << "client " << client << " ended in time";
            EXPECT_TRUE(children[i]->Succeeded()) << "client " << client << "'s own checks, "
                                                   << children[i]->EndText() << ":\n"
                                                   << children[i]->OutputTail();
            // Its summary line beside the test's own, for whoever reads the run's output.
            std::string tail = children[i]->OutputTail();
            size_t summary = tail.rfind("client " + std::to_string(client) + ": ");
            if (summary != std::string::npos)
                std::printf("%s\n", tail.substr(summary, tail.find('\n', summary) - summary).c_str());
            SoakPlayerView mirror;
            ASSERT_TRUE(mirror.Parse(SoakExchange::Read(SoakExchange::View(exchange.Path(), client))))
                << "client " << client << " wrote its mirror";
            auto held = host.find(mirror.entity);
            ASSERT_NE(held, host.end()) << "client " << client << "'s player " << mirror.entity << " is on the host";
            EXPECT_TRUE(seen.insert(mirror.entity).second) << "client " << client << " has a player of its own";
            for (const std::string& difference : SoakViewDifferences(mirror, held->second))
                ADD_FAILURE() << "client " << client << ": " << difference;
        }
    }

    const std::string hostAddress = SoakAddress(getpid(), 1);
    TempFolder exchange;
    std::vector<std::unique_ptr<SoakClientProcess>> children;
    std::chrono::steady_clock::time_point childrenStarted;
    int32_t steps = kDefaultSteps;
    int32_t saves = 0;
    size_t mostClients = 0;
    // The level changes the other clients' bots made through gates, and the gates to other levels
    // they saw, as each said when it settled.
    int32_t othersGateTrips = 0;
    int32_t othersGatesSeen = 0;
    uint64_t playStarted = 0;
    SoakWatchdog watchdog{kFramesStoppedMs, PosixTimerSystem::MonotonicMilliseconds, [] {
                              std::fprintf(stderr, "The soak's frames stopped for %llu minutes: it hung\n",
                                           static_cast<unsigned long long>(kFramesStoppedMs / 60000));
                              std::abort();
                          }};
};

// Another client's process: joins the world host named in its environment as a new character
// of its own, plays until told to stop, stands still, and writes what its mirror holds once the
// host has run its last frame. Run only by BotSoak, which starts this program again for it.
class BotSoakClient : public SoakBot {
protected:
    BotSoakClient()
    {
        const char* own = std::getenv(SoakClientProcess::kAddressVar);
        if (own)
            UseSocketsAt(own);
        app.GetSystem(SystemSlot::Timer).create = [this] {
            gTimerSystem = new PosixTimerSystem([this] { return ClientTime(); });
        };
    }

    // The game shuts down while this client's clock is still whole: the shut-down reads the time,
    // and by the time the game's own fixture would shut it down the clock has gone.
    ~BotSoakClient() override { app.ShutDown(); }

    // The frames' game time, held back while the world host is silent (SoakClientClock). Read on
    // the game's own thread, where the frames run; another thread gets the time last read there.
    uint64_t ClientTime()
    {
        if (std::this_thread::get_id() != mainThread)
            return lastTime.load();
        const auto* network = dynamic_cast<const SoakCountingNetwork*>(gNetworkSystem);
        uint64_t time = clock.Read(now, network ? network->Heard() : 0);
        lastTime.store(time);
        return time;
    }

    void SetUp() override
    {
        const char* exchangeFolder = std::getenv(SoakClientProcess::kExchangeVar);
        if (!exchangeFolder || !std::getenv("EMBERLODE_GAME_DIR"))
            GTEST_SKIP() << "started only by BotSoak";
        ASSERT_TRUE(SoakClientProcess::DieWithTheParent()) << "the soak that started this client is running";
        InstallCrashStack();
        exchange = exchangeFolder;
        client = std::atoi(std::getenv(SoakClientProcess::kClientVar));
        random.seed(67 + client);
        SoakExchange::Publish(SoakExchange::Folder(exchange, client), folder.Path().string());
        PublishState("starting");
        StartShippedGame(SocketSettings(std::getenv(SoakClientProcess::kHostVar)) + kLowestDetail);
        gUserVarSystem->SetStringByName("logfile", "2");
        JoinAsClient();
        PublishState(Local() ? "joined" : "not joined");
        ASSERT_NE(Local(), nullptr) << "client " << client << " joined the world host: " << ClientState()
                                    << SoakExchange::Report(exchange, client);
    }

    // What the client holds now, where the test's process reads it when this client is missing.
    void PublishState(const std::string& when) const
    {
        SoakExchange::Publish(SoakExchange::State(exchange, client), when + ": " + ClientState());
    }

    void TearDown() override { KeepFailedFrame("BotSoakClient" + std::to_string(client)); }

    // The game menu's save and exit, by its buttons: a joined player keeps its character (the
    // world is the host's), and the client's own loader reads back from the file the
    // attributes, stats, skills and carried items the mirror held as it left.
    void SaveAndLeave(const SoakPlayerView& mirror)
    {
        std::string name = gClientApp->GetLink()->GetCharacterName();
        std::string kept = SoakKeptItems(*Local());
        int32_t mode = Local()->GetInteractionMode();
        bool lookingInto = mode == kTradeMode || mode == kStashMode || mode == kNpcEquipmentMode;
        // The bar's button, or, while a window a step left open covers it, Escape until the
        // windows are closed and the game menu opens.
        ClickWidget("InGame::MenuButton");
        for (int i = 0; i < kWindowsClosedByEscape && !Shown("GameMenu"); ++i)
            Press(SDL_SCANCODE_ESCAPE);
        ASSERT_TRUE(Shown("GameMenu")) << "client " << client << ", menus shown:" << ShownMenus();
        ClickWidget("GameMenu::SaveAndExit");
        ASSERT_TRUE(Shown("ConfirmSaveExit")) << "client " << client;
        ClickWidget("ConfirmSaveExit::Yes");
        ASSERT_TRUE(Shown("Main")) << "client " << client << ": save and exit returns to the title";
        EXPECT_FALSE(gClientApp->IsActive());
        PlayerClient saved;
        ASSERT_TRUE(saved.LoadCharacter(name, nullptr)) << "client " << client << "'s character file " << name;
        EXPECT_EQ(name, BotName(client)) << "client " << client << " saved under its own name";
        SoakPlayerView file = SoakPlayerView::Of(saved);
        EXPECT_EQ(file.stats, mirror.stats) << "client " << client << ": the saved stats";
        EXPECT_EQ(file.inventory, kept) << "client " << client << ": the saved items, from a mirror "
                                        << (lookingInto ? "looking into another's container" : "of its own");
    }

    // The new-character screen as a player fills it in (the drawn name replaced by the bot's own,
    // a covenant named), then "start client" on the console in place of the screen's own start,
    // which would make a world of this process's own.
    void JoinAsClient()
    {
        ClickAt(320, 196);
        ClickAt(330, 101);
        for (int i = 0; i < kLongestName; ++i)
            Tap(SDL_SCANCODE_BACKSPACE);
        TypeKeys(BotName(client));
        ClickAt(330, 133);
        TypeKeys("Band" + BotName(client).substr(3));
        TypeOnConsole("start client");
        PublishState("asked to join");
        // The world host answers in its own process at its own pace, and the client then builds
        // the host's world: the wait is the wall clock's, not a count of this client's frames.
        // So is the time of its frames: the client gives a silent host up after a minute of its
        // own time, and frames of a twentieth of a second each, run as fast as the title draws,
        // would count that minute out in seconds while the host's process is slow to answer.
        auto deadline = std::chrono::steady_clock::now() + kChildStartAllowance;
        auto last = std::chrono::steady_clock::now();
        for (int32_t frame = 1; !(gClientApp->IsActive() && Local()) && std::chrono::steady_clock::now() < deadline;
             ++frame) {
            auto wall = std::chrono::steady_clock::now();
            now += static_cast<uint64_t>(
                std::max<int64_t>(1, std::chrono::duration_cast<std::chrono::milliseconds>(wall - last).count()));
            last = wall;
            app.RunFrame();
            if (frame % kCheckEvery == 0)
                PublishState("waiting to join");
        }
        Frames(10);
    }

    bool Told(const char* what) const { return std::filesystem::exists(exchange / what); }

    std::filesystem::path exchange;
    int32_t client = 0;
    SoakClientClock clock{PosixTimerSystem::MonotonicMilliseconds};
    std::atomic<uint64_t> lastTime{0};
    std::thread::id mainThread = std::this_thread::get_id();
};

} // namespace

TEST_F(BotSoak, ABotPlaysOnWhileTheWorldStaysWholeAndTheMirrorTrue)
{
    for (int32_t step = 1; step <= steps && !HasFatalFailure(); ++step) {
        Step();
        if (step == kSaveAt) {
            SaveAndResume();
            StartTheOtherClients();
        }
        if (step % kCheckEvery == 0) {
            CheckTheWork(step);
            CheckTheHost(step);
            CheckTheClient(step);
        }
    }
    if (HasFatalFailure())
        return;
    SettleTheOthers();
    if (HasFatalFailure())
        return;
    StandStill();
    WaitUntilArrived();
    Frames(4);
    // From here no step runs, but the host goes on sending what it holds every frame, so a
    // client that fell behind, or lost a datagram to a full socket, still comes to hold it.
    gUserVarSystem->SetStringByName("paused", "1");
    Frames(2);
    std::map<int32_t, SoakPlayerView> host = HostViews();
    SoakExchange::Publish(exchange.Path() / SoakExchange::kFrozen, "frozen\n");
    for (const std::string& difference : SoakViewDifferences(SoakPlayerView::Of(*Local()), host[HostPlayer()->entityNumber]))
        ADD_FAILURE() << "client 1: " << difference;
    CheckTheOthersMirrors(host);
    CheckTheOthersNames();
    CheckMemoryWasFlat(steps);
    CheckTheGifts(steps);
    CheckTheGateWasTaken("client 1");
    RecordProperty("levels", static_cast<int>(levelsSeen.size()));
    RecordProperty("memory_kB", static_cast<int>(baseline));
    RecordProperty("memory_peak_kB", static_cast<int>(peak));
    // The measure the run's limit is set in.
    RecordProperty("game_ms_per_step", static_cast<int>((now - playStarted) / static_cast<uint64_t>(steps)));
    std::printf("client 1: %.1f s of game time a step, the most allowed %.0f\n",
                static_cast<double>(now - playStarted) / 1000.0 / steps, kMostGameMsPerStep / 1000.0);
    std::printf("client 1: %d steps, %zu levels, %d level changes (%d by gates, %zu gates seen), %d of %d "
                "chests opened, %.0f walked, %d deaths, %d of %d gifts answered, memory %ld kB (peak %ld kB)\n",
                steps, levelsSeen.size(), levelChanges, gateTrips, gatesSeen.size(), chestsOpened,
                chestsClicked, walked, deaths, answered, offers, baseline, peak);
    PrintTheFirstLevels();
    RecordProperty("level_changes", levelChanges);
    RecordProperty("gate_trips", gateTrips);
    RecordProperty("deaths", deaths);
    RecordProperty("gifts", offers);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(mostClients, static_cast<size_t>(kOtherClients + 1)) << "four clients played at once";
    EXPECT_GT(levelsSeen.size(), 1u) << "the bot walked into another level";
    auto gatesSeenAll = static_cast<int>(gatesSeen.size()) + othersGatesSeen;
    RecordProperty("gate_trips_all", gateTrips + othersGateTrips);
    RecordProperty("gates_seen_all", gatesSeenAll);
    std::printf("level changes through gates, every bot: %d; gates to other levels seen: %d\n",
                gateTrips + othersGateTrips, gatesSeenAll);
}

// Run only as one of BotSoak's other clients (the test program started again for it).
TEST_F(BotSoakClient, DISABLED_PlaysItsOwnGameUntilToldToStop)
{
    int32_t step = 0;
    while (!Told(SoakExchange::kStop) && !HasFatalFailure()) {
        ASSERT_NE(Local(), nullptr) << "client " << client << " is still in the game at step " << step << ": "
                                    << ClientState();
        Step();
        if (++step % kCheckEvery == 0) {
            CheckTheClient(step);
            PublishState("step " + std::to_string(step));
        }
    }
    if (HasFatalFailure())
        return;
    StandStill();
    SoakExchange::Publish(SoakExchange::Settled(exchange, client),
                          "settled " + std::to_string(gateTrips) + " " + std::to_string(gatesSeen.size()) + "\n");
    // The host's last frames are taken in as they come, until it says it ran its last.
    auto deadline = std::chrono::steady_clock::now() + kChildEndAllowance;
    while (!Told(SoakExchange::kFrozen) && std::chrono::steady_clock::now() < deadline)
        Frames(1);
    ASSERT_TRUE(Told(SoakExchange::kFrozen)) << "the world host ran its last step";
    // The host now sends the same state every frame: once the mirror has held still for a run
    // of the host's frames, what was queued behind is taken in. A frame of this client's own that
    // heard nothing from a host slow to send tells nothing.
    std::string view = SoakPlayerView::Of(*Local()).Text();
    for (int32_t still = 0; still < kStillFrames && std::chrono::steady_clock::now() < deadline;) {
        const int32_t heard = gGameClient->GetUpdateStamp();
        Frames(1);
        std::string now = SoakPlayerView::Of(*Local()).Text();
        still = now == view ? still + (gGameClient->GetUpdateStamp() != heard) : 0;
        view = std::move(now);
    }
    SoakExchange::Publish(SoakExchange::View(exchange, client), view);
    SoakPlayerView mirror;
    ASSERT_TRUE(mirror.Parse(view));
    SaveAndLeave(mirror);
    // A client that joins late meets much of the world for the first time well into a short
    // run: its resident size rose by 70-230 MB within single steps that loaded no new resource
    // (the driver taking in what is first drawn), then stayed flat. Only a long run tells that
    // from a leak.
    if (step >= kLongRunSteps)
        CheckMemoryWasFlat(step);
    CheckTheGifts(step);
    CheckTheGateWasTaken("client " + std::to_string(client));
    std::printf("client %d: %d steps, %zu levels, %d level changes (%d by gates, %zu gates seen), %d of %d "
                "chests opened, %.0f walked, %d deaths, %d of %d gifts answered, memory %ld kB (peak %ld kB)\n",
                client, step, levelsSeen.size(), levelChanges, gateTrips, gatesSeen.size(), chestsOpened,
                chestsClicked, walked, deaths, answered, offers, baseline, peak);
    EXPECT_GE(step, kCheckEvery) << "client " << client << " played a hundred steps";
    if (step >= kLongRunSteps) {
        EXPECT_GT(levelsSeen.size(), 1u) << "client " << client << " walked into another level";
    }
}
