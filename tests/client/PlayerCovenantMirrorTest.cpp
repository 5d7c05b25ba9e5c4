// PlayerCovenantMirrorTest -- the player covenant mirror against the real world host: its block in the join settings, its part of every update (recruits named, kept and dropped), the lifestone news, the history's bound, and cut or hostile parts refused without a trace.
#include "client/CharacterSetUp.h"
#include "client/PlayerClientWorld.h"
#include "client/ItemClient.h"
#include "client/PlayerCovenantClient.h"
#include "client/RecruitClient.h"

#include "covenants/PlayerCovenant.h"
#include "rules/covenants/CovenantDefinition.h"
#include "entities/Actor.h"
#include "covenants/PlayerHouseRecords.h"
#include "covenants/Recruit.h"
#include "core/CommandSystem.h"
#include "entities/Actor.h"
#include "render/TextEvents.h"
#include "world/World.h"

#include <array>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// A creature a recruit can be.
constexpr const char* kPlayerCovenantMirrorRecords = R"(
ClassMirrorRecruit
{
    Type Class
    BaseSpeed 140
    HealthPerVit 4
    StartVitality 10
}
ArchetypeMirrorRecruit
{
    Type MonsterArchetype
    FactionName "Recruits"
}
ActorMirrorRecruit
{
    Type Actor
    Class ClassMirrorRecruit
}
MonsterMirrorRecruit
{
    Type MonsterType
    Archetype ArchetypeMirrorRecruit
    Definition ActorMirrorRecruit
    Name "$$MonsterMirrorRecruit$$"
    MinLevel 1
    MaxLevel 30
}
ObjectPedestal
{
    Type Object
}
)";

} // namespace

// Runs with covenants on and at most four recruits per house. Each test starts from a fresh player
// mirror holding a fresh PlayerCovenantClient by raw pointer, while the fixture keeps ownership
// through its unique_ptr; a Join then sends that covenant's block in the join settings.
class PlayerCovenantMirror : public PlayerClientWorld {
protected:
    // Matches MaxRecruits in the tuning below; SavedBlock writes this count, and the hostile tests
    // use kSlots and kSlots + 1 as the first counts past the end.
    static constexpr int32_t kSlots = 4;

    void SetUp() override
    {
        // StartWorld is called directly because StartWorldOnly would prepend "UsingCovenants 0";
        // the house records come first in the record text, then the recruit creature and pedestal.
        StartWorld("UsingCovenants 1\nMaxRecruits 4\nStartPosition 0.5 0.5\n",
                   std::string(kPlayerHouseRecords) + kPlayerCovenantMirrorRecords);
        // Gives the UI the two hints these tests watch: the first join test expects none shown,
        // the saved-recruit test expects exactly YourRecruits.
        ui.hintChain = {{"YourRecruits", ""}, {"LowRelation", ""}};
        // A fresh player link made after the world is built, so the covenant set two lines down
        // belongs to the link that Join connects.
        MakePlayer();
        mirror = std::make_unique<PlayerCovenantClient>();
        mirror->name = "House Ember";
        player->SetCovenant(mirror.get());
    }

    // Expects the record to be loaded; the result of FindEntryByName is used without a check.
    int32_t Id(const char* record) const { return database.FindEntryByName(record)->GetId(); }

    // A recruit record as the character file keeps it; level 0 writes an empty slot.
    void WriteSavedRecruit(MessageBuffer& buffer, int32_t level) const
    {
        // A default recruit is written for level 0, and the readers take it as an empty slot:
        // slots given 0 come back null in every test below.
        RecruitClient recruit;
        if (level > 0) {
            recruit.definitionEntry = Id("MonsterMirrorRecruit");
            recruit.stats.Set(CharacterStat::Level, level);
        }
        recruit.Write(buffer);
    }

    // The newest form of the character file's block, recruits of these levels in the slots.
    MessageBuffer SavedBlock(const std::array<int32_t, kSlots>& levels, int32_t health, int32_t maxHealth) const
    {
        // Field order of the saved block: slot count, one record per slot, home health and
        // maximum, then further values, the house name, the tracked totals and the statistics.
        MessageBuffer buffer;
        buffer.WriteInt(kSlots);
        for (int32_t level : levels)
            WriteSavedRecruit(buffer, level);
        buffer.WriteInt(health);
        buffer.WriteInt(maxHealth);
        buffer.WriteInt(55);
        buffer.WriteString("Ember Hall");
        buffer.WriteInt(2);
        buffer.WriteInt(5);
        // Only tracked total 1 is set, to 9, which the round-trip test reads back through
        // GetTrackedTotal(1).
        IntArray totals(PlayerCovenantClient::kTrackedValues);
        totals.Set(1, 9);
        totals.Write(buffer);
        // Each statistic holds 100 plus its index, so a read that lands on the wrong field shows:
        // People comes back as 100 + CovenantStat::People.
        IntArray statistics(CovenantStat::kCount);
        for (int32_t stat = 0; stat < CovenantStat::kCount; ++stat)
            statistics.Set(stat, 100 + stat);
        statistics.Write(buffer);
        return buffer;
    }

    // Null until Join sets hostPlayer, and null too if the covenant at that index is not a
    // PlayerCovenant.
    PlayerCovenant* HostCovenant() const
    {
        return hostPlayer ? dynamic_cast<PlayerCovenant*>(game->GetCovenant(hostPlayer->covenantIndex)) : nullptr;
    }

    // Each step is a 50 ms ClientFrame; tests run two or three after changing the host before they
    // check the mirror.
    void Frames(int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
            ClientFrame(50);
    }

    // The host covenant's part of the update, as it would go out now.
    MessageBuffer HostPart() const
    {
        // Needs a joined host covenant; the read position is rewound so ReadUpdate reads the part
        // from its start.
        MessageBuffer part;
        HostCovenant()->WriteUpdate(part);
        part.SetReadPos(0);
        return part;
    }

    // What a part can change, in one line.
    static std::string Describe(const PlayerCovenantClient& covenant)
    {
        // A fingerprint of everything a part or block can change, compared before and after
        // refused reads. Recruits in slots 0 and 3 with entities 12 and 15 give "r12,-,-,15,"
        // followed by money, tracked total 0 and the hero's entity number.
        std::string text = covenant.name + " " + std::to_string(covenant.index) + " h" +
                           std::to_string(covenant.GetHomeHealth()) + "/" + std::to_string(covenant.GetHomeMaxHealth()) +
                           " n" + std::to_string(covenant.GetRecruitCount()) + " r";
        for (int32_t slot = 0; slot < covenant.GetRecruitSlots(); ++slot)
            text += covenant.GetRecruit(slot) ? std::to_string(covenant.GetRecruit(slot)->entityNumber) + "," : "-,";
        text += " m" + std::to_string(covenant.statistics.Get(CovenantStat::Money)) + " t" +
                std::to_string(covenant.GetTrackedTotal(0)) + " hero" + std::to_string(covenant.GetHero().entityNumber);
        return text;
    }

    // A recruit's update block naming no entity.
    void WriteUpdateRecruit(MessageBuffer& buffer) const
    {
        // Definition id, then a zeroed stat array of kStatCount values, an empty inventory written
        // with the false flag, and four fixed words.
        buffer.WriteInt(Id("MonsterMirrorRecruit"));
        IntArray(RecruitBase::kStatCount).WriteValues(buffer);
        InventoryClient().Write(buffer, false);
        for (int32_t word : {-1, 0, 0, 0})
            buffer.WriteInt(word);
    }

    // A whole covenant part naming recruits in these slots.
    MessageBuffer PartNaming(const std::vector<int32_t>& slots) const
    {
        // The part is named "Hostile" so a read that was wrongly accepted shows at once in the
        // name.
        MessageBuffer buffer;
        buffer.WriteString("Hostile");
        buffer.WriteInt(0);
        buffer.WriteFloat(1.0f);
        buffer.WriteFloat(2.0f);
        buffer.WriteInt(3);
        InventoryClient().Write(buffer, false);
        // The count is the list's size as given, so {0, 1, 2, 3, 0} claims five recruits for four
        // slots.
        buffer.WriteInt(static_cast<int32_t>(slots.size()));
        for (int32_t slot : slots) {
            buffer.WriteInt(slot);
            WriteUpdateRecruit(buffer);
        }
        // Fourteen words, all 1; the tracked-values test reads them back as tracked value 0, alert
        // flag 2 and target covenant 1.
        for (int32_t i = 0; i < 4 + 3 + 4 + 1 + 2; ++i)
            buffer.WriteInt(1);
        buffer.WriteBool(false);
        buffer.SetReadPos(0);
        return buffer;
    }

    // Outlives the player link's use of it; the resume test points the player at its replacement
    // before moving that replacement in here, so the link never holds a freed mirror.
    std::unique_ptr<PlayerCovenantClient> mirror;
};

TEST_F(PlayerCovenantMirror, ANewCovenantJoinsByNameAndMirrorsTheHostsPartOfEveryUpdate)
{
    // The mirror was never loaded, so the host builds a new covenant from the mirror's name set in
    // SetUp.
    Join();
    PlayerCovenant* host = HostCovenant();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->name, "House Ember");
    host->statistics.Set(CovenantStat::Money, 321);
    host->statistics.Set(CovenantStat::MaxNPCs, 6);
    // Host statistics are changed before the frames so the next updates must carry them to the
    // mirror.
    Frames(2);

    EXPECT_EQ(mirror->name, "House Ember");
    EXPECT_EQ(mirror->index, host->index);
    EXPECT_EQ(mirror->homeLevel, host->homeLevel);
    EXPECT_FLOAT_EQ(mirror->homeX, host->homeX);
    EXPECT_FLOAT_EQ(mirror->homeY, host->homeY);
    EXPECT_EQ(mirror->GetHomeHealth(), host->GetHomeHealth());
    EXPECT_EQ(mirror->GetHomeMaxHealth(), host->GetHomeMaxHealth());
    EXPECT_EQ(mirror->statistics.Get(CovenantStat::Money), 321);
    EXPECT_EQ(mirror->statistics.Get(CovenantStat::MaxNPCs), 6);
    EXPECT_EQ(mirror->GetInventory().CountItems(InventoryGroupIndex::Stash),
              host->inventory->CountItems(InventoryGroupIndex::Stash));
    EXPECT_EQ(mirror->GetRecruitCount(), 0);
    // No hero is named, and with no recruit count change no hint is offered.
    EXPECT_EQ(mirror->GetHero().entityNumber, -1);
    // The player's own part still follows the covenant's.
    EXPECT_EQ(player->GetEntityNumber(), hostPlayer->entityNumber);
    // The game part's record of the same covenant agrees.
    ASSERT_NE(gameClient->GetCovenant(host->index, false), nullptr);
    EXPECT_EQ(gameClient->GetCovenant(host->index, false)->name, "House Ember");
    EXPECT_TRUE(ui.shownHints.empty());
}

TEST_F(PlayerCovenantMirror, SavedRecruitsGoBackInTheSettingsAndComeBackWithTheirEntities)
{
    // Recruits at levels 3 and 7 in slots 0 and 3, home at 40 of 90.
    MessageBuffer block = SavedBlock({3, 0, 0, 7}, 40, 90);
    ASSERT_TRUE(mirror->ReadSaved(block, PlayerClient::kFileVersion));
    EXPECT_TRUE(mirror->IsLoaded());
    EXPECT_EQ(mirror->name, "Ember Hall");
    Join();
    PlayerCovenant* host = HostCovenant();
    ASSERT_NE(host, nullptr);
    // The host's reader took the settings' block as the mirror wrote it.
    EXPECT_EQ(host->name, "Ember Hall");
    ASSERT_NE(host->GetRecruitRecord(0), nullptr);
    ASSERT_NE(host->GetRecruitRecord(3), nullptr);
    EXPECT_EQ(host->GetRecruitRecord(1), nullptr);
    EXPECT_EQ(host->GetRecruitRecord(3)->stats.Get(CharacterStat::Level), 7);
    // The host made its world anew for the saved house: its purse stayed behind, as a winner's
    // does in the next world (the settings' reader takes it, as its own tests show).
    EXPECT_EQ(host->statistics.Get(CovenantStat::Money), 0);
    EXPECT_EQ(host->statistics.Get(CovenantStat::InfluenceWorld), 0)
        << "the host counts its influence: the mirror, never sent it, does not bring it";
    Frames(2);

    // The host made actors for both saved records, and each update names them by entity number,
    // which FindRecruitSlot maps back to the slot.
    EXPECT_EQ(mirror->GetRecruitCount(), 2);
    for (int32_t slot : {0, 3}) {
        const RecruitClient* recruit = mirror->GetRecruit(slot);
        ASSERT_NE(recruit, nullptr) << slot;
        Actor* actor = host->GetRecruitActor(slot, hostPlayer);
        ASSERT_NE(actor, nullptr) << slot;
        EXPECT_EQ(recruit->entityNumber, actor->entityNumber);
        EXPECT_EQ(recruit->definitionEntry, Id("MonsterMirrorRecruit"));
        EXPECT_EQ(mirror->FindRecruitSlot(actor->entityNumber), slot);
    }
    EXPECT_EQ(mirror->GetRecruit(3)->stats.Get(CharacterStat::Level), 7);
    EXPECT_EQ(mirror->FindRecruitSlot(-1), -1);
    std::vector<ListEntry> rows;
    mirror->ListRecruits(rows);
    ASSERT_EQ(rows.size(), 2u);
    // Empty slots make no rows: two rows, the second for slot 3.
    EXPECT_EQ(rows[1].value, "3");
    // The topic is offered once, when the count first changes.
    EXPECT_EQ(ui.shownHints, (std::vector<std::string>{"YourRecruits"}));

    // The recruit leaves on the host: the next update drops it and keeps the other as it was.
    const RecruitClient* kept = mirror->GetRecruit(3);
    // Slot 3's object keeps the same address after the update, so a later update keeps the
    // recruits it still names rather than rebuilding them.
    host->RemoveRecruit(0);
    Frames(2);
    EXPECT_EQ(mirror->GetRecruit(0), nullptr);
    EXPECT_EQ(mirror->GetRecruit(3), kept);
    EXPECT_EQ(mirror->GetRecruitCount(), 1);
}

TEST_F(PlayerCovenantMirror, TheSavedBlockRoundTripsAndRefusesEveryCutAndHostileSlotCount)
{
    // Written back out and read into a new object, the block must give the same fingerprint and
    // the same fields.
    MessageBuffer block = SavedBlock({0, 4, 0, 8}, 20, 80);
    ASSERT_TRUE(mirror->ReadSaved(block, PlayerClient::kFileVersion));
    MessageBuffer written;
    mirror->WriteSaved(written);
    PlayerCovenantClient copy;
    written.SetReadPos(0);
    ASSERT_TRUE(copy.ReadSaved(written, PlayerClient::kFileVersion));
    EXPECT_EQ(Describe(copy), Describe(*mirror));
    EXPECT_EQ(copy.GetRecruit(1)->stats.Get(CharacterStat::Level), 4);
    EXPECT_EQ(copy.GetRecruit(0), nullptr);
    EXPECT_EQ(copy.GetStoredIndex(1), 5);
    EXPECT_EQ(copy.GetTrackedTotal(1), 9);
    EXPECT_EQ(copy.statistics.Get(CovenantStat::People), 100 + CovenantStat::People);

    PlayerCovenantClient fresh;
    std::string before = Describe(fresh);
    // Every proper prefix, the empty one included, must be refused.
    for (size_t cut = 0; cut < written.Size(); ++cut) {
        MessageBuffer part;
        part.WriteBytes(written.Data(), cut);
        part.SetReadPos(0);
        EXPECT_FALSE(fresh.ReadSaved(part, PlayerClient::kFileVersion)) << cut;
    }
    // Replaces the leading slot count, written first by WriteInt, with -1, five and INT_MAX while
    // keeping the rest of the block.
    for (int32_t slots : {-1, kSlots + 1, INT_MAX}) {
        MessageBuffer hostile;
        hostile.WriteInt(slots);
        hostile.WriteBytes(written.Data() + 4, written.Size() - 4);
        hostile.SetReadPos(0);
        EXPECT_FALSE(fresh.ReadSaved(hostile, PlayerClient::kFileVersion)) << slots;
    }
    // Refused reads leave no partial state: the fingerprint is unchanged and the object still
    // reports not loaded.
    EXPECT_EQ(Describe(fresh), before);
    EXPECT_FALSE(fresh.IsLoaded());
}

TEST_F(PlayerCovenantMirror, APartCutAnywhereOrNamingABadSlotChangesNothing)
{
    // Recruits in slots 0 and 2, then joined so the host's actual update part can be cut.
    MessageBuffer block = SavedBlock({3, 0, 5, 0}, 40, 90);
    ASSERT_TRUE(mirror->ReadSaved(block, PlayerClient::kFileVersion));
    Join();
    Frames(2);
    MessageBuffer part = HostPart();
    std::string before = Describe(*mirror);
    for (size_t cut = 0; cut < part.Size(); ++cut) {
        MessageBuffer shorter;
        shorter.WriteBytes(part.Data(), cut);
        shorter.SetReadPos(0);
        // No prefix of a real part is accepted.
        EXPECT_FALSE(mirror->ReadUpdate(shorter)) << cut;
    }
    // A negative slot, the slot one past the end, a slot named twice, and more recruits than
    // slots.
    for (const std::vector<int32_t>& slots :
         std::vector<std::vector<int32_t>>{{-1}, {kSlots}, {1, 1}, {0, 1, 2, 3, 0}}) {
        MessageBuffer hostile = PartNaming(slots);
        EXPECT_FALSE(mirror->ReadUpdate(hostile)) << slots.size();
    }
    EXPECT_EQ(Describe(*mirror), before);
    // A sound part replaces the whole recruit set: slot 0, filled before but not named here, comes
    // back empty.
    MessageBuffer sound = PartNaming({1, 2});
    ASSERT_TRUE(mirror->ReadUpdate(sound));
    EXPECT_EQ(mirror->name, "Hostile");
    EXPECT_EQ(mirror->GetRecruit(0), nullptr);
    EXPECT_NE(mirror->GetRecruit(1), nullptr);
}

TEST_F(PlayerCovenantMirror, TrackedValuesAddTheirChangesToRunningTotals)
{
    // The total grows by the change from the previous value: the first part takes value 0 from 0
    // to 1, so the total is 1; the second gives 1 again, a change of 0, so the total stays 1.
    MessageBuffer first = PartNaming({});
    ASSERT_TRUE(mirror->ReadUpdate(first));
    EXPECT_EQ(mirror->GetTrackedValue(0), 1);
    EXPECT_EQ(mirror->GetTrackedTotal(0), 1);
    MessageBuffer again = PartNaming({});
    ASSERT_TRUE(mirror->ReadUpdate(again));
    EXPECT_EQ(mirror->GetTrackedTotal(0), 1);
    EXPECT_TRUE(mirror->GetAlertFlag(2));
    EXPECT_EQ(mirror->targetCovenant, 1);
}

TEST_F(PlayerCovenantMirror, TheLifestoneIsAnnouncedOncePerThresholdCrossedWorstFirst)
{
    auto events = std::make_unique<TextEvents>();
    gTextEvents = events.get();
    // Each call gets a fresh TextEvents, so event 5 holds only what this single update announced.
    auto announced = [&](int32_t health, int32_t maxHealth) {
        events = std::make_unique<TextEvents>();
        gTextEvents = events.get();
        mirror->SetHomeMaxHealth(maxHealth);
        mirror->SetHomeHealth(health);
        mirror->Update(0.1f);
        const TextEvents::Record* record = events->FindTextEvent(5);
        return record ? record->text : std::string();
    };
    // Full health, 20, 5, then 5 again: nothing at full, a message per new threshold crossed,
    // nothing when health does not move.
    EXPECT_EQ(announced(100, 100), "");
    EXPECT_EQ(announced(20, 100), "$$LifestoneInDanger$$");
    EXPECT_EQ(announced(5, 100), "$$LifestoneAlmostDestroyed$$");
    EXPECT_EQ(announced(5, 100), "");
    // No maximum counts as whole: nothing to tell, and a later fall is told again.
    EXPECT_EQ(announced(0, 0), "");
    EXPECT_EQ(announced(70, 100), "$$LifestoneIsDamaged$$");
    EXPECT_EQ(announced(40, 100), "$$LifestoneIsThreatened$$");
    gTextEvents = nullptr;
}

TEST_F(PlayerCovenantMirror, HistoryKeepsOneSamplePerMinuteAndAtMostTwoWeeksOfThem)
{
    Join();
    Frames(1);
    // The clock is one hour thirty minutes in, so samples cover minutes 0 to 90: 91 in all, the
    // newest holding kSampledStats values for each covenant.
    gameClient->clock = TimeStamp{0, 1, 30, 0.0f};
    mirror->SampleHistory();
    ASSERT_EQ(mirror->GetHistory().size(), 91u);
    int32_t covenants = gameClient->GetCovenantCount();
    ASSERT_GT(covenants, 0);
    EXPECT_EQ(mirror->GetHistory().back().size(), static_cast<size_t>(covenants) * PlayerCovenantClient::kSampledStats);
    EXPECT_TRUE(mirror->GetHistory().front().empty());
    // A clock far ahead keeps only the last two weeks.
    gameClient->clock = TimeStamp{1000000, 0, 0, 0.0f};
    mirror->SampleHistory();
    EXPECT_EQ(mirror->GetHistory().size(), static_cast<size_t>(PlayerCovenantClient::kMaxHistorySamples));
    EXPECT_EQ(mirror->GetFirstSampleMinute() + PlayerCovenantClient::kMaxHistorySamples - 1, 1000000 * 24 * 60);
    // A new world starts the history afresh.
    player->OnNewWorld();
    EXPECT_TRUE(mirror->GetHistory().empty());
}

// The history file beside the character's: read back as written, refused whole when cut or when
// a count lies, and kept only for the world it was sampled in.
TEST_F(PlayerCovenantMirror, TheHistoryFileRoundTripsRefusesEveryCutAndLyingCountAndKeepsToItsWorld)
{
    Join();
    Frames(1);
    // Minutes 0 to 3 give four samples.
    gameClient->clock = TimeStamp{0, 0, 3, 0.0f};
    mirror->SampleHistory();
    ASSERT_EQ(mirror->GetHistory().size(), 4u);
    MessageBuffer written;
    mirror->WriteHistory(written);
    PlayerCovenantClient copy;
    written.SetReadPos(0);
    ASSERT_TRUE(copy.ReadHistory(written));
    EXPECT_EQ(copy.GetHistory(), mirror->GetHistory());
    EXPECT_EQ(copy.GetFirstSampleMinute(), 0);

    PlayerCovenantClient fresh;
    for (size_t cut = 0; cut < written.Size(); ++cut) {
        MessageBuffer part;
        part.WriteBytes(written.Data(), cut);
        part.SetReadPos(0);
        EXPECT_FALSE(fresh.ReadHistory(part)) << cut;
    }
    // The version, the first minute, the sample count and the first sample's value count.
    const std::pair<size_t, int32_t> lies[] = {{0, 0}, {0, 2}, {12, -1}, {16, -1}, {16, INT_MAX},
                                               {16, PlayerCovenantClient::kMaxHistorySamples + 1}, {20, -1},
                                               {20, kMaxCovenants * PlayerCovenantClient::kSampledStats + 1}};
    // Each lie overwrites four bytes at its offset with the integer in host byte order, on a copy
    // of the whole file.
    for (const auto& [at, lie] : lies) {
        std::vector<uint8_t> bytes(written.Data(), written.Data() + written.Size());
        std::memcpy(bytes.data() + at, &lie, 4);
        MessageBuffer lying;
        lying.WriteBytes(bytes.data(), bytes.size());
        lying.SetReadPos(0);
        EXPECT_FALSE(fresh.ReadHistory(lying)) << at << " " << lie;
    }
    // None of the refused reads left any samples behind.
    EXPECT_TRUE(fresh.GetHistory().empty());

    // Joining the world it was sampled in keeps it; another world's host drops it.
    copy.KeepHistoryOnlyFor(gWorld->GetDifficulty(), gWorld->GetLayoutSeed());
    EXPECT_EQ(copy.GetHistory().size(), 4u);
    copy.KeepHistoryOnlyFor(gWorld->GetDifficulty(), gWorld->GetLayoutSeed() + 1);
    EXPECT_TRUE(copy.GetHistory().empty());
}

TEST_F(PlayerCovenantMirror, ASavedCharacterResumesWithItsRecruitsAndListsItsCovenant)
{
    // One recruit at level 6 in slot 1.
    MessageBuffer block = SavedBlock({0, 6, 0, 0}, 40, 90);
    ASSERT_TRUE(mirror->ReadSaved(block, PlayerClient::kFileVersion));
    Join();
    // Money set on the host after the join so it reaches the mirror through the frames and then
    // the saved file.
    HostCovenant()->statistics.Set(CovenantStat::Money, 432);
    Frames(2);
    ASSERT_NE(mirror->GetRecruit(1), nullptr);
    ASSERT_EQ(mirror->statistics.Get(CovenantStat::Money), 432);
    ASSERT_TRUE(player->SaveCharacter());
    // Spent after the save: the purse that comes back is the file's.
    HostCovenant()->statistics.Set(CovenantStat::Money, 0);

    // The character list reads the saved file: one row, named from the PlayerName "Ada" set by the
    // base fixture, followed by the covenant's name.
    CharacterSetUp::Register(commands);
    std::vector<ListEntry> rows;
    commands.CallInfoProc("getAvailableCharacters", rows);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name.find("Ada (Ember Hall)\n  level "), 0u) << rows[0].name;

    // The player leaves; a fresh client resumes the file with a fresh mirror and joins again.
    LeaveAndRestartClient();
    auto resumed = std::make_unique<PlayerCovenantClient>();
    // The file's recruit comes back in slot 1 at level 6 before the join.
    ASSERT_TRUE(player->LoadCharacter("Ada", resumed.get()));
    ASSERT_NE(resumed->GetRecruit(1), nullptr);
    EXPECT_EQ(resumed->GetRecruit(1)->stats.Get(CharacterStat::Level), 6);
    player->SetCovenant(resumed.get());
    mirror = std::move(resumed);
    Join();
    PlayerCovenant* host = HostCovenant();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->name, "Ember Hall");
    ASSERT_NE(host->GetRecruitRecord(1), nullptr);
    EXPECT_EQ(host->GetRecruitRecord(1)->stats.Get(CharacterStat::Level), 6);
    // Into the world it left, the house brings its purse: the host reads it where the mirror
    // wrote it.
    EXPECT_EQ(host->statistics.Get(CovenantStat::Money), 432);
}

TEST_F(PlayerCovenantMirror, APlayerGivenNoMirrorMakesItsOwnWithTheGlobalInventoryAndJoins)
{
    // A global stash with a bag in slot 3, written after a leading version word.
    InventoryClient stock;
    stock.ResizeBag(InventoryGroupIndex::Stash, 8);
    std::unique_ptr<ItemBase> bag = std::make_unique<ItemClient>();
    bag->SetEntryByName("Bag1");
    ASSERT_TRUE(stock.PlaceItem(bag, InventoryGroupIndex::Stash, 3, 0));
    MessageBuffer file;
    file.WriteInt(PlayerClient::kFileVersion);
    stock.Write(file, true);
    std::string bytes(reinterpret_cast<const char*>(file.Data()), file.Size());

    // A cut file is refused and changes nothing; the whole one is taken.
    PlayerCovenantClient probe;
    // The file cut by three bytes is refused and places nothing.
    folder.Write("User/chars/global.sav", bytes.substr(0, bytes.size() - 3));
    EXPECT_FALSE(probe.LoadGlobalInventory());
    EXPECT_FALSE(probe.HasInventory());
    EXPECT_EQ(probe.GetInventory().GetItem(InventoryGroupIndex::Stash, 3), nullptr);
    folder.Write("User/chars/global.sav", bytes);

    // A player made without SetCovenant: on Join it builds its own mirror, named from the
    // CovenantName var and holding the global inventory.
    MakePlayer();
    vars.SetStringByName("CovenantName", "House Ash");
    Join();
    PlayerCovenant* host = HostCovenant();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->name, "House Ash");
    ASSERT_NE(host->GetInventoryItem(InventoryGroupIndex::Stash, 3), nullptr);
    Frames(2);
    PlayerCovenantClient* own = player->GetCovenant();
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->HasInventory());
    EXPECT_EQ(own->index, host->index);
    EXPECT_EQ(own->name, "House Ash");
}

TEST_F(PlayerCovenantMirror, TheHostsLifestoneFallingIsToldOnTheClientScreen)
{
    auto events = std::make_unique<TextEvents>();
    gTextEvents = events.get();
    Join();
    PlayerCovenant* host = HostCovenant();
    ASSERT_NE(host, nullptr);
    // The test's covenant record gives the lifestone no health of its own: its members' will do.
    const_cast<CovenantDefinition*>(host->GetDefinition())->lifestoneHealthMult = 1.0f;
    Frames(3);
    int32_t maxHealth = host->GetHomeMaxHealth();
    // At least 20, so a fifth of it is a whole number above zero; at 20 it is 4, the same fifth as
    // the 20 of 100 case above.
    ASSERT_GE(maxHealth, 20);
    auto* lifestone = const_cast<Entity*>(host->GetHomeEntity());
    ASSERT_NE(lifestone, nullptr);
    lifestone->health = maxHealth;
    Frames(3);
    EXPECT_EQ(mirror->GetHomeMaxHealth(), maxHealth);
    EXPECT_EQ(mirror->GetHomeHealth(), maxHealth);
    // A new TextEvents after the mirror saw full health, so only the news from the fall is found.
    events = std::make_unique<TextEvents>();
    gTextEvents = events.get();

    lifestone->health = maxHealth / 5;
    Frames(3);
    EXPECT_EQ(mirror->GetHomeHealth(), host->GetHomeHealth());
    const TextEvents::Record* news = events->FindTextEvent(5);
    ASSERT_NE(news, nullptr);
    EXPECT_EQ(news->text, "$$LifestoneInDanger$$");
    gTextEvents = nullptr;
}
