// Weather -- the server's rain and wind: fronts started at random on outdoor levels, moved each step, summed at any point and saved with the world.
#include "server/Weather.h"

#include "core/DatabaseEntry.h"
#include "core/DebugSystem.h"
#include "core/MessageBuffer.h"
#include "core/RandomSystem.h"
#include "world/AreaDefinition.h"
#include "world/Level.h"
#include "world/World.h"
#include "world/WorldPosFrame.h"

#include <cmath>

namespace {

// Pairs a key of the weather record with the float field of WeatherTuning it fills, so LoadTuning
// reads every float setting in one loop through the member pointer.
struct WeatherFloatKey {
    const char* name;
    float WeatherTuning::*member;
};

// Each entry is read with a fallback of 0.0f; a new float setting needs both its field and a row
// here.
constexpr WeatherFloatKey kWeatherFloatKeys[] = {
    {"MinFrontStartTime", &WeatherTuning::minFrontStartTime},
    {"MaxFrontStartTime", &WeatherTuning::maxFrontStartTime},
    {"MinFrontIntensity", &WeatherTuning::minFrontIntensity},
    {"MaxFrontIntensity", &WeatherTuning::maxFrontIntensity},
    {"MaxTotalIntensity", &WeatherTuning::maxTotalIntensity},
    {"MaxFrontWindSpeed", &WeatherTuning::maxFrontWindSpeed},
    {"MaxTotalWindSpeed", &WeatherTuning::maxTotalWindSpeed},
    {"MinFrontFadeUpTime", &WeatherTuning::minFrontFadeUpTime},
    {"MaxFrontFadeUpTime", &WeatherTuning::maxFrontFadeUpTime},
    {"MinFrontTime", &WeatherTuning::minFrontTime},
    {"MaxFrontTime", &WeatherTuning::maxFrontTime},
    {"MinFrontFadeDownTime", &WeatherTuning::minFrontFadeDownTime},
    {"MaxFrontFadeDownTime", &WeatherTuning::maxFrontFadeDownTime},
    {"MinIntensityChange", &WeatherTuning::minIntensityChange},
    {"MaxIntensityChange", &WeatherTuning::maxIntensityChange},
    {"MinWindVelocityChange", &WeatherTuning::minWindVelocityChange},
    {"MaxWindVelocityChange", &WeatherTuning::maxWindVelocityChange},
    {"RandomChangeTime", &WeatherTuning::randomChangeTime},
    {"MinFrontSpeed", &WeatherTuning::minFrontSpeed},
    {"MaxFrontSpeed", &WeatherTuning::maxFrontSpeed},
    {"MinFrontMinDistance", &WeatherTuning::minFrontMinDistance},
    {"MaxFrontMinDistance", &WeatherTuning::maxFrontMinDistance},
    {"MinFrontMaxDistance", &WeatherTuning::minFrontMaxDistance},
    {"MaxFrontMaxDistance", &WeatherTuning::maxFrontMaxDistance},
};

// The slot count a record may ask for; more would only cost memory no world can use.
constexpr int32_t kWeatherMaxSlots = 256;

// Shortens the vector to the length when it is longer.
void WeatherCapLength(Vector2& v, float length)
{
    // Scales the vector down to the given length and keeps its direction: (6, 8) with length 5 has
    // current 10 and becomes (3, 4). The check on current keeps a zero vector from being divided
    // by zero.
    float current = Vector2Length(v);
    if (current > length && current > 0.0f)
        v = v * (length / current);
}

} // namespace

// Tuning, slots and the live count are cleared before the record is checked, so a missing record
// leaves zero slots and no front can ever start.
void Weather::LoadTuning(const DatabaseEntry* record)
{
    tuning = WeatherTuning{};
    slots.clear();
    liveFronts = 0;
    if (!record) {
        DebugSystem::Print(kPrintWarning, "Weather database entry not found, the weather stays clear\n");
        Reset();
        return;
    }
    // Keys asked for: kWeatherFloatKeys.
    for (const WeatherFloatKey& key : kWeatherFloatKeys)
        tuning.*key.member = record->GetFloat(key.name, 0.0f);
    // The slot count bounds how many fronts run at once, because StartFront finds no empty slot
    // beyond it. A count of -3 becomes 0 and 300 becomes 256.
    int32_t count = record->GetInt("MaxFronts", 0);
    if (count < 0 || count > kWeatherMaxSlots) {
        DebugSystem::Print(kPrintWarning, "Weather MaxFronts %d is outside 0 to %d\n", count, kWeatherMaxSlots);
        count = count < 0 ? 0 : kWeatherMaxSlots;
    }
    tuning.maxFronts = count;
    // The slots are sized before Reset, which empties each of them and arms the start timer with
    // the bounds just read.
    slots.resize(static_cast<size_t>(count));
    Reset();
}

// Keeps the slot count and drops every front. The new start timer only takes its bounds here and
// is started by the next Update.
void Weather::Reset()
{
    for (auto& slot : slots)
        slot.reset();
    liveFronts = 0;
    startTimer = RandomTimer{};
    startTimer.minimum = tuning.minFrontStartTime;
    startTimer.maximum = tuning.maxFrontStartTime;
}

// ---- The step ------------------------------------------------------------------------------

void Weather::Update(float seconds)
{
    // Without the random system nothing moves: no front starts, ages or ends.
    if (!gRandomSystem)
        return;
    RandomSystem& random = *gRandomSystem;
    if (!startTimer.running)
        startTimer.Restart(random);
    startTimer.Update(seconds);
    // At most one front starts per step; Restart then draws the next wait between the tuned
    // bounds.
    if (startTimer.IsExpired()) {
        StartFront(PickStartPosition(random), random);
        startTimer.Restart(random);
    }
    for (auto& slot : slots) {
        if (!slot)
            continue;
        slot->Update(seconds, random);
        // A finished front frees its slot, and the decrement keeps liveFronts equal to the number
        // of filled slots.
        if (slot->IsOver()) {
            slot.reset();
            --liveFronts;
        }
    }
}

// Chooses evenly among the levels whose area has a positive weather multiplier. With no world or
// no such level the default position is returned, and StartFront still uses it.
WorldPos Weather::PickStartPosition(RandomSystem& random) const
{
    WorldPos where;
    if (!gWorld)
        return where;
    std::vector<int32_t> outdoor;
    for (int32_t i = 0; i < gWorld->GetLevelCount(); ++i) {
        const Level* level = gWorld->GetLevel(i);
        if (level && level->area && level->area->weatherIntensityMult > 0.0f)
            outdoor.push_back(i);
    }
    if (outdoor.empty())
        return where;
    int32_t n = static_cast<int32_t>(outdoor.size());
    // With 3 outdoor levels a draw of 2.7 picks index 2; a draw of exactly 3.0 would give 3, which
    // the clamp turns back into 2.
    auto k = static_cast<int32_t>(std::floor(random.RandomScaled(RandomStream::GameData, static_cast<float>(n))));
    if (k >= n)
        k = n - 1;
    // The point is uniform within one level's frame.
    WorldPosFrame frame;
    where.level = outdoor[static_cast<size_t>(k)];
    where.x = random.RandomScaled(RandomStream::GameData, frame.width);
    where.y = random.RandomScaled(RandomStream::GameData, frame.height);
    return where;
}

void Weather::StartFront(const WorldPos& where, RandomSystem& random)
{
    // Refuses a new front while every slot is in use; the search below also returns when no slot
    // is empty.
    if (liveFronts >= GetSlotCount())
        return;
    std::unique_ptr<WeatherFront>* free = nullptr;
    for (auto& slot : slots)
        if (!slot) {
            free = &slot;
            break;
        }
    if (!free)
        return;
    constexpr RandomStream kStream = RandomStream::GameData;
    auto front = std::make_unique<WeatherFront>(tuning);
    front->intensity = random.RandomRange(kStream, tuning.minFrontIntensity, tuning.maxFrontIntensity);
    float windSpeed = random.RandomScaled(kStream, tuning.maxFrontWindSpeed);
    front->wind = random.RandomDirection2D(kStream) * windSpeed;
    front->position = where;
    float speed = random.RandomRange(kStream, tuning.minFrontSpeed, tuning.maxFrontSpeed);
    front->velocity = random.RandomDirection2D(kStream) * speed;
    float width = WorldPosFrame().width;
    // The radii are fractions of a level's width: a width of 100 and a roll of 0.3 give an inner
    // radius of 30.
    front->innerRadius = width * random.RandomRange(kStream, tuning.minFrontMinDistance, tuning.maxFrontMinDistance);
    front->outerRadius = width * random.RandomRange(kStream, tuning.minFrontMaxDistance, tuning.maxFrontMaxDistance);
    front->fadeInTime = random.RandomRange(kStream, tuning.minFrontFadeUpTime, tuning.maxFrontFadeUpTime);
    front->lifeTime = random.RandomRange(kStream, tuning.minFrontTime, tuning.maxFrontTime);
    front->fadeOutTime = random.RandomRange(kStream, tuning.minFrontFadeDownTime, tuning.maxFrontFadeDownTime);
    // Both timers get the same minimum and maximum, so their length is the rolled time and not a
    // new draw. The fade-out time is only stored here.
    for (RandomTimer* timer : {&front->fadeInTimer, &front->lifeTimer}) {
        float length = timer == &front->fadeInTimer ? front->fadeInTime : front->lifeTime;
        timer->running = 1;
        timer->minimum = timer->maximum = timer->total = timer->remaining = length;
    }
    // The change timer runs within 10 percent of randomChangeTime: 20 seconds gives 18 to 22.
    front->changeTimer.minimum = 0.9f * tuning.randomChangeTime;
    front->changeTimer.maximum = 1.1f * tuning.randomChangeTime;
    front->changeTimer.Restart(random);
    *free = std::move(front);
    ++liveFronts;
}

// ---- The weather at a point ------------------------------------------------------------------

WeatherSample Weather::GetWeatherAt(const WorldPos& position) const
{
    // Each front adds its intensity and its wind scaled by its weight at the point times its fade
    // factor. Fronts with no weight there are skipped.
    WeatherSample sample;
    for (const auto& front : slots) {
        if (!front)
            continue;
        float weight = front->GetWeight(position);
        if (weight <= 0.0f)
            continue;
        float share = front->GetFadeFactor() * weight;
        sample.intensity += share * front->intensity;
        sample.wind = sample.wind + front->wind * share;
    }
    // A negative total cap falls back to the cap of a single front. Two fronts of 0.8 at full
    // share sum to 1.6, which a cap of 1.0 cuts to 1.0.
    float intensityCap = tuning.maxTotalIntensity < 0.0f ? tuning.maxFrontIntensity : tuning.maxTotalIntensity;
    if (sample.intensity > intensityCap)
        sample.intensity = intensityCap;
    // The summed wind is shortened to the cap and keeps its direction.
    WeatherCapLength(sample.wind, tuning.maxTotalWindSpeed < 0.0f ? tuning.maxFrontWindSpeed : tuning.maxTotalWindSpeed);
    return sample;
}

// ---- The saved block -------------------------------------------------------------------------

void Weather::Write(MessageBuffer& buffer) const
{
    // The count goes first and the fronts follow in slot order; Read needs that count to equal the
    // number of records written.
    buffer.WriteInt(liveFronts);
    for (const auto& front : slots)
        if (front)
            front->Write(buffer);
}

bool Weather::Read(MessageBuffer& buffer)
{
    int32_t count = 0;
    // The count is checked against the record size and the saved-front limit before anything is
    // allocated.
    if (!buffer.ReadCount(count, WeatherFront::kRecordBytes) || count > kMaxSavedFronts) {
        DebugSystem::Print(kPrintWarning, "Weather block refused: bad front count\n");
        return false;
    }
    // Every front is parsed into this list before any slot changes, so a damaged block returns
    // false and the running weather stays as it was.
    std::vector<std::unique_ptr<WeatherFront>> read;
    for (int32_t i = 0; i < count; ++i) {
        auto front = std::make_unique<WeatherFront>(tuning);
        if (!front->Read(buffer)) {
            DebugSystem::Print(kPrintWarning, "Weather block refused: front %d is damaged\n", i);
            return false;
        }
        // Fronts past the slots were still read, so that what follows the block lines up.
        if (i < GetSlotCount())
            read.push_back(std::move(front));
    }
    // Reset comes only after a complete read. The kept fronts fill the first slots: 5 saved fronts
    // and 3 slots read all 5 but keep 3, and liveFronts becomes 3.
    Reset();
    for (size_t i = 0; i < read.size(); ++i)
        slots[i] = std::move(read[i]);
    liveFronts = static_cast<int32_t>(read.size());
    return true;
}
