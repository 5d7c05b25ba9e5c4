// WorldSaveRivalsTest -- the shipped game's computer-run rivals in the world save: saved and read back as they stood, their houses once, and made anew when a file brings none or a broken block.
#include "server/WorldSaveWorld.h"

#include "core/DatabaseEntry.h"
#include "covenants/ActorCovenant.h"
#include "covenants/PlayerCovenant.h"
#include "covenants/Recruit.h"
#include "entities/Inventory.h"
#include "entities/Item.h"
#include "server/WorldSaveVersion.h"
#include "support/LogLines.h"
#include "support/ShippedGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The three rivals take covenant indices 0 to 2, so a player's covenant joined after them takes
// index 3; that is why kRivals also serves as the player's index in relations and offers.
constexpr int32_t kRivals = 3;
// The world starts on this level; it is passed both to SetUpServer and to every load, so rivals
// made anew begin as those of the setup did.
constexpr int32_t kStartingLevel = 6;
// Tests overwrite the first six bytes of this model name, "models", in a save, which keeps every
// later byte at its offset while the torch's record can no longer be made again.
constexpr const char* kTorchModel = "models/test/torch.mdl";

// Each test starts from a world set up with the shipped records and three rivals, plus one player
// entity; the tests add a player the same way after a load before saving again.
class WorldSaveRivals : public WorldSaveWorld {
protected:
    // The shipped records are loaded before the game is remade with rivals, and the spawn system
    // and torch lookup are in place before SetUpServer builds the world.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LoadShippedRecords());
        RemakeGameWithRivals();
        StartSpawnSystem();
        // One model names the shipped torch's record, as its model file's "ObjectType" line does.
        spawn.GetLevelFiller().SetModelObjectTypeLookup(
            [](std::string_view model) { return model == kTorchModel ? std::string("Torch") : std::string(); });
        host->SetUpServer(false, kStartingLevel, 1, 1, kRivals, "Ada");
        player = new Player();
        ASSERT_NE(game->AddEntity(player), -1);
        ASSERT_EQ(CountRivals(), kRivals) << "the shipped rules run computer rivals";
    }

    // Every load here gives the same starting level and rival count as SetUp, so
    // ExpectRivalsMadeAnew can expect exactly kRivals rivals and lifestones after a load that
    // rebuilds them.
    Game::WorldLoadResult LoadBytes(const std::string& bytes)
    {
        return LoadBytesWithRivals(bytes, kStartingLevel, kRivals);
    }

    // This is null where the index holds no covenant or one that is not an ActorCovenant; loops
    // over rivals stop at the first such index, which here is index 3.
    ActorCovenant* Rival(int32_t i) const { return dynamic_cast<ActorCovenant*>(game->GetCovenant(i)); }

    // A player's covenant joining the game as the world host adds one, led by the player given.
    PlayerCovenant& JoinPlayerCovenant(Player* leader)
    {
        // The reference is taken before the unique_ptr is moved into the game, because the pointer
        // is empty afterwards.
        auto covenant = std::make_unique<PlayerCovenant>();
        PlayerCovenant& joined = *covenant;
        game->AddCovenant(std::move(covenant));
        // A null leader gives a covenant with no player; the tests use one to check that a later
        // joiner takes back nothing kept for index 3.
        if (leader)
            joined.SetPlayer(leader);
        return joined;
    }

    int32_t CountRivals() const
    {
        int32_t count = 0;
        while (Rival(count))
            ++count;
        return count;
    }

    int32_t CountEntitiesOf(const char* record) const
    {
        int32_t count = 0;
        // Every entity slot is scanned; entities with no database entry are passed over, and the
        // rest are counted by their record's name.
        for (int32_t number = 0; number < Game::kMaxEntities; ++number)
            if (const Entity* entity = game->GetEntity(number); entity && entity->GetEntry() &&
                                                                 entity->GetEntry()->GetName() == record)
                ++count;
        return count;
    }

    // Everything a rival keeps in the file, one line each.
    std::vector<std::string> RivalFacts() const
    {
        // There is one string per rival, so comparing two of these lists shows which rival changed
        // and in which field.
        std::vector<std::string> facts;
        for (int32_t i = 0; Rival(i); ++i) {
            const ActorCovenant& rival = *Rival(i);
            std::ostringstream line;
            line << rival.GetDefinitionName() << " '" << rival.GetName() << "' fallen " << rival.eliminated
                 << " difficulty " << rival.difficultyLevel << " home " << rival.homeLevel << "," << rival.homeX << ","
                 << rival.homeY << " health " << rival.GetHomeHealth() << "/" << rival.GetHomeMaxHealth()
                 << " recruits";
            // From the records: a fallen covenant's dead stay dead, so its creatures do not come back.
            for (int32_t slot = 0; slot < rival.GetRecruitSlots(); ++slot)
                if (const Recruit* recruit = rival.GetRecruitRecord(slot))
                    line << " " << slot << (recruit->isHero ? "*" : "") << ":" << recruit->GetStat(CharacterStat::Level)
                         << "/" << recruit->GetStat(CharacterStat::Money) << "/" << recruit->extraValue;
            // A rival counts as spawned when it has fallen or has a leader, so a load that left a
            // living rival without its creatures shows here.
            line << " spawned " << (rival.eliminated || rival.GetLeader() != nullptr) << " traits";
            for (int32_t id : rival.traitIds.GetValues())
                line << " " << id;
            line << " stats";
            for (int32_t value : rival.statistics.GetValues())
                line << " " << value;
            line << " relations";
            // Relations run from 0 through kRivals, the rivals and the player's index, each as
            // relation/treaty/trade route.
            for (int32_t other = 0; other <= kRivals; ++other)
                line << " " << rival.GetRelation(other) << "/" << rival.GetTreatyState(other) << "/"
                     << rival.GetTradeRouteKind(other);
            line << " hate " << rival.naturalHate[1] << " visited " << rival.visitedLevels.size();
            facts.push_back(line.str());
        }
        return facts;
    }

    // The rivals' block as the writer ends the file with it, written again.
    std::string RivalBlock() const
    {
        // The block is the count word followed by each rival's own WriteSaved, the same bytes
        // SaveChangedWorld looks for at the end of the file.
        MessageBuffer block;
        block.WriteInt(CountRivals());
        for (int32_t i = 0; Rival(i); ++i)
            Rival(i)->WriteSaved(block);
        return std::string(reinterpret_cast<const char*>(block.Data()), block.Size());
    }

    // Each rival with a house of its own, and none beside.
    void ExpectRivalsMadeAnew(const std::string& context)
    {
        // The test expects exactly one lifestone per rival, so a house read from the file beside
        // those made anew would show as extra.
        EXPECT_EQ(CountRivals(), kRivals) << context;
        EXPECT_EQ(CountEntitiesOf("ObjectLifestone"), kRivals) << context;
        for (int32_t i = 0; Rival(i); ++i)
            EXPECT_NE(Rival(i)->GetLeader(), nullptr) << context << " rival " << i;
    }

    // A saved world with the rivals moved from where they began, and its rival block's offset.
    std::string SaveChangedWorld(size_t& blockStart)
    {
        // A torch on level 0 gives the save an object record whose model the tests can find and
        // spoil.
        EXPECT_NE(spawn.GetLevelFiller().RestoreLevelObject(At(200, 300, 0), 2, kTorchModel), nullptr);
        ActorCovenant* first = Rival(0);
        // This relation points toward index kRivals, the slot the player's covenant will take,
        // although no such covenant is in the game yet.
        first->SetRelation(kRivals, 17.25f);
        first->SetTreatyState(2, CovenantTreaty::War);
        first->SetHomeHealth(first->GetHomeMaxHealth() / 2);
        // The second rival falls, so a load that rebuilds the rivals shows it standing again.
        Rival(1)->Eliminate(nullptr, true, false);
        EXPECT_TRUE(game->SaveWorld("Ada"));
        std::string bytes = SavedBytes();
        std::string block = RivalBlock();
        // The rivals, then the word that says no player's covenant follows, end the file.
        EXPECT_GE(bytes.size(), block.size() + 4);
        // Worked through: for a file of 5000 bytes and a block of 800, blockStart is 5000 − 800 −
        // 4 = 4196, the block fills bytes 4196 to 4995, and bytes 4996 to 4999 must be the zero
        // word.
        blockStart = bytes.size() - block.size() - 4;
        EXPECT_EQ(bytes.substr(blockStart, block.size()), block) << "the file ends with its rivals";
        EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string(4, '\0'));
        return bytes;
    }
};

} // namespace

// A load must give back each rival's line unchanged and the same house counts, and a second save
// must write the rival block and the zero word to the same bytes at the same offset.
TEST_F(WorldSaveRivals, TheRivalsComeBackAsTheyWereSavedWithOneHouseEachAndSaveToTheSameBytes)
{
    size_t blockStart = 0;
    std::string bytes = SaveChangedWorld(blockStart);
    std::vector<std::string> saved = RivalFacts();
    int32_t lifestones = CountEntitiesOf("ObjectLifestone");
    int32_t pedestals = CountEntitiesOf("ObjectPedestal");
    ASSERT_EQ(lifestones, kRivals);

    ASSERT_EQ(LoadBytes(bytes), Game::WorldLoadResult::Loaded);
    std::vector<std::string> loaded = RivalFacts();
    ASSERT_EQ(loaded.size(), saved.size());
    for (size_t i = 0; i < saved.size(); ++i)
        EXPECT_EQ(loaded[i], saved[i]) << "rival " << i;
    EXPECT_TRUE(Rival(1)->eliminated);
    EXPECT_EQ(Rival(0)->GetRelation(kRivals), 17.25f);
    EXPECT_EQ(Rival(0)->GetTreatyState(2), CovenantTreaty::War);
    EXPECT_EQ(CountEntitiesOf("ObjectLifestone"), lifestones) << "each house once, none read back as a loose object";
    EXPECT_EQ(CountEntitiesOf("ObjectPedestal"), pedestals);
    // The world is not won because two rivals still stand after the load.
    EXPECT_FALSE(game->IsWorldWon()) << "the living rivals stand";
    EXPECT_EQ(CountLinesHolding(debug, "World save"), 0);

    // As in SetUp, a player and a running world are set up again after the load, before the next
    // save.
    player = new Player();
    ASSERT_NE(game->AddEntity(player), -1);
    game->SetWorldRunning();
    ASSERT_TRUE(game->SaveWorld("Ada"));
    // Both tails start at blockStart, so they match only if everything before the block also kept
    // its length.
    std::string resaved = SavedBytes().substr(blockStart);
    std::string block = bytes.substr(blockStart);
    // Given four iterators, mismatch stops at the end of the shorter range; reaching both ends
    // means the same length and the same bytes.
    auto differ = std::mismatch(block.begin(), block.end(), resaved.begin(), resaved.end());
    size_t at = static_cast<size_t>(differ.first - block.begin());
    // The message shows 48 bytes around the first difference; for a difference at byte 100 that is
    // bytes 76 to 123, and the at > 24 test keeps the start from wrapping below zero.
    EXPECT_TRUE(differ.first == block.end() && differ.second == resaved.end())
        << "the rivals save to the same bytes; they part at byte " << at << " of " << block.size() << ": "
        << ::testing::PrintToString(block.substr(at > 24 ? at - 24 : 0, 48)) << " against "
        << ::testing::PrintToString(resaved.substr(at > 24 ? at - 24 : 0, 48));
}

// A file can lack usable rivals in two ways: an older version that never wrote them, which loads
// whole with rivals from the start arguments, and a spoiled entity record, whose rivals after it
// are still read as saved.
TEST_F(WorldSaveRivals, AFileWithoutItsRivalsHasThemMadeAnewFromTheStartArguments)
{
    size_t blockStart = 0;
    std::string bytes = SaveChangedWorld(blockStart);
    std::vector<std::string> saved = RivalFacts();

    // The file as the version before the rivals wrote it, with the saved torch and without
    // the levels' filled words and the rivals: its fields load, the rivals are new.
    MessageBuffer olderBuffer;
    WorldSaveOldWriter olderWriter(olderBuffer, WorldSaveVersion::kCovenants - 1);
    // Only the torch is handed to the older writer, so that file holds exactly one entity record.
    for (int32_t number = 0; number < Game::kMaxEntities; ++number)
        if (const Entity* entity = game->GetEntity(number); entity && entity->modelName == kTorchModel)
            olderWriter.entities.push_back(entity);
    ASSERT_EQ(olderWriter.entities.size(), 1u);
    olderWriter.Write(*game);
    std::string older(reinterpret_cast<const char*>(olderBuffer.Data()), olderBuffer.Size());
    ASSERT_EQ(LoadBytes(older), Game::WorldLoadResult::Loaded);
    ExpectRivalsMadeAnew("older file");
    // The second rival was eliminated before the save; standing here shows the rivals came from
    // the start arguments, not from the file.
    EXPECT_FALSE(Rival(1)->eliminated);
    EXPECT_EQ(CountLinesHolding(debug, "World save"), 0) << "an older file is not at fault";

    // A measured entity record passed over leaves the rivals after it in step, read as saved.
    std::string passed = bytes;
    size_t model = passed.find(kTorchModel);
    ASSERT_NE(model, std::string::npos) << "the world holds saved objects";
    // The same-length replacement keeps every later offset, so the loader can pass over the record
    // and still reach the rival block intact.
    passed.replace(model, 6, "nodels");
    ASSERT_EQ(LoadBytes(passed), Game::WorldLoadResult::PartlyRead);
    EXPECT_EQ(RivalFacts(), saved);
    // No rebuild is logged, since the rivals were read.
    EXPECT_EQ(CountLinesHolding(debug, "the rivals are made anew"), 0);
}

// Each spoiled field or cut makes the load PartlyRead, keeps none of the block's rivals, and logs
// one line saying the rivals are made anew.
TEST_F(WorldSaveRivals, ABrokenRivalBlockLeavesNoneOfItsRivalsAndHasThemMadeAnew)
{
    size_t blockStart = 0;
    std::string bytes = SaveChangedWorld(blockStart);
    std::string name = Rival(0)->name;
    // This offset is the first rival's opening word, just after the count word; the labels below
    // treat it as the definition.
    size_t first = blockStart + 4;
    // The name is counted as its bytes plus one more: for a six-byte name, afterName is first +
    // 11, the difficulty sits at afterName + 4 and home x at afterName + 16, as the labels below
    // name them.
    size_t afterName = first + 4 + name.size() + 1;
    // Each call copies the whole file and writes four bytes in host order at the offset, so every
    // case starts from the good save.
    auto withWord = [&](size_t at, uint32_t word) {
        std::string changed = bytes;
        std::memcpy(changed.data() + at, &word, 4);
        return changed;
    };
    float nan = std::numeric_limits<float>::quiet_NaN();
    uint32_t nanWord = 0;
    // The NaN is copied bit for bit into a word, so it can be written like any other value.
    std::memcpy(&nanWord, &nan, 4);
    // The counts are all bits set, the top bit alone, 33, and one more than the three rivals
    // written; the last cut drops the zero word and one byte of the final rival.
    std::vector<std::pair<std::string, std::string>> broken = {
        {"count -1", withWord(blockStart, 0xFFFFFFFFu)},
        {"count 2^31", withWord(blockStart, 0x80000000u)},
        {"count 33", withWord(blockStart, 33)},
        {"count one more", withWord(blockStart, kRivals + 1)},
        {"definition -1", withWord(first, 0xFFFFFFFFu)},
        {"definition 9999", withWord(first, 9999)},
        {"difficulty 4", withWord(afterName + 4, 4)},
        {"home x NaN", withWord(afterName + 16, nanWord)},
        {"cut in the middle", bytes.substr(0, blockStart + (bytes.size() - blockStart) / 2)},
        {"cut before the last word", bytes.substr(0, bytes.size() - 4 - 1)},
    };
    for (const auto& [what, file] : broken) {
        // The log accumulates across cases, so each case counts before and after to check for
        // exactly one new line.
        int said = CountLinesHolding(debug, "the rivals are made anew");
        ASSERT_EQ(LoadBytes(file), Game::WorldLoadResult::PartlyRead) << what;
        ExpectRivalsMadeAnew(what);
        EXPECT_EQ(CountLinesHolding(debug, "the rivals are made anew"), said + 1) << what;
    }
    // Every cut inside the block, a stride apart: never a crash, never a rival twice.
    for (size_t cut = blockStart; cut < bytes.size() - 4; cut += 61) {
        // Cuts run 61 bytes apart from blockStart, where even the count word is dropped, up to
        // just before the zero word; a block of 610 bytes gives ten cuts, each loaded on its own.
        ASSERT_EQ(LoadBytes(bytes.substr(0, cut)), Game::WorldLoadResult::PartlyRead) << cut;
        ExpectRivalsMadeAnew("cut at " + std::to_string(cut));
    }
}

// ---- The rivals at work ------------------------------------------------------------------------

namespace {

// What a rival was doing, one line: activity, timers, raid, partners, each recruit's party,
// level, streaks and place, and each offer it waits on with the goods it names.
std::string RivalWork(const ActorCovenant& rival)
{
    // The lines are compared as whole strings before and after a load, so any field that does not
    // come back changes its rival's line.
    std::ostringstream line;
    line << "activity " << rival.activity << "/" << rival.cachedActivity << " timers";
    for (const RandomTimer& timer : rival.timerSet)
        line << " " << int{timer.running} << ":" << timer.minimum << ":" << timer.maximum << ":" << timer.total << ":"
             << timer.remaining;
    line << " alert " << rival.alertUntil.days << ":" << rival.alertUntil.hours << ":" << rival.alertUntil.minutes << ":"
         << rival.alertUntil.seconds << " think " << rival.nextThinkTime.minutes << ":" << rival.nextThinkTime.seconds
         << " damage " << rival.recentDamage << " from";
    for (float damage : rival.damageFrom)
        line << " " << damage;
    line << " rally " << rival.hasRallyPoint << "@" << rival.rallyPoint.level << "," << rival.rallyPoint.x << ","
         << rival.rallyPoint.y << " raid " << rival.raidUnderWay << "->" << rival.targetCovenant << " since "
         << rival.raidStart.minutes << ":" << rival.raidStart.seconds << " last " << rival.lastRaidEnd.hours
         << " shared " << rival.sharedRaidPartner << "/" << rival.sharedRaidTargetDamage << "/"
         << rival.sharedRaidPartnerDamage << " partner " << rival.adventurePartner << " xp";
    for (int32_t xp : rival.sharedAdventureXp)
        line << " " << xp;
    line << " walk " << rival.buyWalkBag << "/" << rival.buyWalkSlot << " recruits";
    for (int32_t slot = 0; slot < rival.GetRecruitSlots(); ++slot) {
        const Recruit* recruit = rival.GetRecruitRecord(slot);
        if (!recruit)
            continue;
        line << " " << slot << ":" << recruit->outWithParty << "/" << recruit->assignedLevel << "/"
             << recruit->winStreak << "/" << recruit->lossStreak;
        if (const Actor* actor = recruit->GetActor())
            line << "@" << actor->position.level << "," << actor->position.x << "," << actor->position.y;
    }
    line << " offers";
    // Every covenant index is asked; a record whose offer has no entries counts as no pending
    // offer and is left out.
    for (int32_t other = 0; other < kMaxCovenants; ++other) {
        const PendingOffer* pending = rival.GetPendingOfferRecord(other);
        if (pending->offer.entries.empty())
            continue;
        line << " to " << other << " type " << pending->offer.type << " resend " << pending->interval << "/"
             << pending->running << "/" << pending->remaining << "/" << pending->resendsLeft << " entries";
        for (const OfferEntry& entry : pending->offer.entries)
            line << " " << entry.side << ":" << entry.kind << ":" << entry.value;
        // Both sides' goods flags are printed back to back as two digits, side 0 then side 1.
        line << " goods held " << rival.HoldsOfferedGoods(other, 0) << rival.HoldsOfferedGoods(other, 1);
    }
    return line.str();
}

// The first filled cell of a rival's goods.
int32_t FirstGoodsSlot(const ActorCovenant& rival)
{
    // The result is -1 when the goods bag is empty, which the caller asserts against.
    for (int32_t slot = 0; slot < ActorCovenant::kGoodsSlots; ++slot)
        if (rival.GetStoredItem(ActorCovenant::kGoodsBag, slot))
            return slot;
    return -1;
}

} // namespace

// One rival is raiding with a running timer, one is adventuring with a companion and a half-waited
// trade, and the third holds a gift for the absent player; the load must give back every RivalWork
// line and the gate, and a resave must give the same block.
TEST_F(WorldSaveRivals, RivalsAtWorkComeBackAtTheirWorkAndSaveToTheSameBytes)
{
    // The first leads a raid on the third through its own gate.
    ActorCovenant& raider = *Rival(0);
    // Starting the raid makes the gate checked just below, which the load must bring back as the
    // rival's own.
    raider.StartRaid(2);
    ASSERT_EQ(raider.targetCovenant, 2);
    ASSERT_NE(raider.raidGate.Get(), nullptr);
    raider.timerSet[ActorCovenant::StopRaidTimer].running = 1;
    // The stop-raid timer is left mid-run with 13.25 of 40 seconds to go, fractions that would
    // show any loss in the save.
    raider.timerSet[ActorCovenant::StopRaidTimer].total = 40.0f;
    raider.timerSet[ActorCovenant::StopRaidTimer].remaining = 13.25f;
    raider.damageFrom[2] = 40.5f;
    raider.recentDamage = 12.5f;
    raider.sharedAdventureXp[1] = 77;
    raider.buyWalkBag = 3;
    raider.buyWalkSlot = 5;
    raider.alertUntil = TimeStamp{0, 1, 2, 3.5f};
    // The second is out adventuring on level 2 with a companion, and waits on a trade with the third.
    ActorCovenant& adventurer = *Rival(1);
    adventurer.activity = ActorCovenant::Adventuring;
    adventurer.cachedActivity = ActorCovenant::WishAdventure;
    adventurer.hasRallyPoint = true;
    adventurer.rallyPoint = At(320, 410, 0);
    adventurer.timerSet[ActorCovenant::AdventureTimer].running = 1;
    adventurer.timerSet[ActorCovenant::AdventureTimer].remaining = 21.75f;
    // The leader and the first other recruit with a creature.
    Recruit* leaderRecord = adventurer.FindRecruitByActor(adventurer.GetLeader());
    ASSERT_NE(leaderRecord, nullptr);
    std::vector<Recruit*> party = {leaderRecord};
    // The loop stops once the party holds the leader and one companion, and only recruits with a
    // creature are taken.
    for (int32_t slot = 0; slot < adventurer.GetRecruitSlots() && party.size() < 2; ++slot)
        if (Recruit* recruit = adventurer.GetRecruitRecord(slot); recruit && recruit != leaderRecord && recruit->GetActor())
            party.push_back(recruit);
    int32_t out = 0;
    for (Recruit* recruit : party) {
        recruit->outWithParty = true;
        recruit->assignedLevel = 2;
        recruit->winStreak = 2;
        // The two stand 40 apart on level 2, the leader at x 500 and the companion at x 540, both
        // at y 600.
        recruit->GetActor()->SetPosition(At(500.0f + 40.0f * static_cast<float>(out), 600, 2));
        ++out;
    }
    ASSERT_EQ(out, 2) << "the rival has a leader and a companion";
    int32_t goods = FirstGoodsSlot(adventurer);
    ASSERT_GE(goods, 0) << "a rival of the starting level holds goods";
    Offer trade;
    trade.type = ActorCovenant::kTradeOffer;
    // Side 0, the rival, offers the item in its first filled goods cell, and side 1 pays 250
    // money.
    trade.entries.push_back({0, TradeOfferKind::Item, TradeOfferEntry::PackItemPlace(ActorCovenant::kGoodsBag, goods)});
    trade.entries.push_back({1, TradeOfferKind::LeaderMoney, 250});
    adventurer.StorePendingOffer(trade, 2, ActorCovenant::kOfferResendSeconds);
    // Part of its wait gone, the offer not yet resent.
    adventurer.UpdatePendingOffers(ActorCovenant::kOfferResendSeconds - 12.5f);
    // The update takes kOfferResendSeconds − 12.5 seconds off the wait, leaving 12.5 seconds,
    // which is short of a resend.
    ASSERT_EQ(adventurer.GetPendingOfferRecord(2)->remaining, 12.5f);
    ASSERT_TRUE(adventurer.HoldsOfferedGoods(2, 0));
    // An offer to the player's covenant, which is not in the game yet: money only.
    Offer gift;
    gift.type = ActorCovenant::kGiftOffer;
    gift.entries.push_back({0, TradeOfferKind::LeaderMoney, 90});
    // This offer goes to index kRivals, where the player's covenant will be; it is money alone, so
    // no goods need finding.
    Rival(2)->StorePendingOffer(gift, kRivals, ActorCovenant::kOfferResendSeconds);
    std::vector<std::string> work;
    for (int32_t i = 0; i < kRivals; ++i)
        work.push_back(RivalWork(*Rival(i)));
    ASSERT_TRUE(game->SaveWorld("Ada"));
    std::string bytes = SavedBytes();
    std::string block = RivalBlock();

    ASSERT_EQ(LoadBytes(bytes), Game::WorldLoadResult::Loaded);
    for (int32_t i = 0; i < kRivals; ++i)
        EXPECT_EQ(RivalWork(*Rival(i)), work[static_cast<size_t>(i)]) << "rival " << i;
    EXPECT_EQ(CountLinesHolding(debug, "World save"), 0);
    // The load drops neither a rival nor an offer.
    EXPECT_EQ(CountLinesHolding(debug, "is dropped"), 0);
    const auto* gate = Rival(0)->raidGate.GetAs<Entity>();
    ASSERT_NE(gate, nullptr) << "the raid goes on through a gate of its own";
    // The gate read back must belong to covenant 0, and only one raid gate entity may exist, so it
    // was not made twice.
    EXPECT_EQ(gate->covenantIndex, 0);
    EXPECT_EQ(CountEntitiesOf("ObjectRaidGate"), 1);
    EXPECT_TRUE(Rival(0)->IsRaiding());
    // The companion follows its leader again, out on the level it was sent to.
    const Entity* leader = Rival(1)->GetLeader();
    ASSERT_NE(leader, nullptr);
    EXPECT_EQ(leader->position.level, 2);
    // This counts recruits other than the leader whose creature follows the leader; exactly one is
    // expected, the companion.
    int32_t following = 0;
    for (int32_t slot = 0; slot < Rival(1)->GetRecruitSlots(); ++slot)
        if (const Actor* actor = Rival(1)->GetRecruitActor(slot); actor && actor != leader && actor->GetLeader() == leader)
            ++following;
    EXPECT_EQ(following, 1);

    player = new Player();
    ASSERT_NE(game->AddEntity(player), -1);
    game->SetWorldRunning();
    ASSERT_TRUE(game->SaveWorld("Ada"));
    // The resave is compared with the block written before the load, so it must write the rivals'
    // work exactly as it was.
    EXPECT_EQ(RivalBlock(), block) << "the rivals save to the same bytes";
}

// Each case loads the good save, breaks one field of the first rival, saves, and loads that file;
// the whole block is refused, the line is logged once, and three fresh rivals appear.
TEST_F(WorldSaveRivals, ARivalWhoseWorkIsOutsideItsTablesIsRefusedWholeAndTheRivalsAreMadeAnew)
{
    float nan = std::numeric_limits<float>::quiet_NaN();
    // The values are out of range: an activity and a wish outside their tables, NaN or negative
    // timers, a target at kMaxCovenants, a partner of -2, NaN damage or rally point, a negative
    // streak, and offers with an unknown kind, too many entries or a negative resend time.
    std::vector<std::pair<std::string, std::function<void(ActorCovenant&)>>> broken = {
        {"activity 7", [](ActorCovenant& rival) { rival.activity = 7; }},
        {"wish -1", [](ActorCovenant& rival) { rival.cachedActivity = -1; }},
        {"timer NaN", [nan](ActorCovenant& rival) { rival.timerSet[ActorCovenant::BattleTimer].remaining = nan; }},
        {"timer below 0", [](ActorCovenant& rival) { rival.timerSet[ActorCovenant::RestTimer].remaining = -1.0f; }},
        {"raid target 32", [](ActorCovenant& rival) { rival.targetCovenant = kMaxCovenants; }},
        {"partner -2", [](ActorCovenant& rival) { rival.adventurePartner = -2; }},
        {"damage NaN", [nan](ActorCovenant& rival) { rival.damageFrom[3] = nan; }},
        {"rally NaN", [nan](ActorCovenant& rival) { rival.rallyPoint.x = nan; }},
        {"streak -1", [](ActorCovenant& rival) { rival.GetRecruitRecord(0)->lossStreak = -1; }},
        {"offer kind 12",
         [](ActorCovenant& rival) {
             Offer offer;
             offer.entries = {{0, TradeOfferKind::kLast + 1, 0}};
             rival.StorePendingOffer(offer, 2, ActorCovenant::kOfferResendSeconds);
         }},
        {"offer of 33 entries",
         [](ActorCovenant& rival) {
             Offer offer;
             offer.entries.assign(TradeOfferEntry::kMaxEntries + 1, {0, TradeOfferKind::LeaderMoney, 1});
             rival.StorePendingOffer(offer, 2, ActorCovenant::kOfferResendSeconds);
         }},
        {"offer resent after -5 seconds",
         [](ActorCovenant& rival) {
             Offer offer;
             offer.entries = {{0, TradeOfferKind::LeaderMoney, 1}};
             rival.StorePendingOffer(offer, 2, -5.0f);
         }},
    };
    ASSERT_NE(Rival(0)->GetRecruitRecord(0), nullptr);
    ASSERT_TRUE(game->SaveWorld("Ada"));
    std::string clean = SavedBytes();
    for (const auto& [what, breakIt] : broken) {
        // Reloading the good file each time keeps each case to a single fault.
        ASSERT_EQ(LoadBytes(clean), Game::WorldLoadResult::Loaded) << what;
        player = new Player();
        ASSERT_NE(game->AddEntity(player), -1);
        game->SetWorldRunning();
        breakIt(*Rival(0));
        ASSERT_TRUE(game->SaveWorld("Ada")) << what;
        std::string file = SavedBytes();
        int said = CountLinesHolding(debug, "the rivals are made anew");
        ASSERT_EQ(LoadBytes(file), Game::WorldLoadResult::PartlyRead) << what;
        ExpectRivalsMadeAnew(what);
        EXPECT_EQ(CountLinesHolding(debug, "the rivals are made anew"), said + 1) << what;
    }
}

// Goods of the player's covenant, which a resumed world does not hold until it joins: found then,
// at the rival's next step, or the offer dropped when the cell it names is empty.
TEST_F(WorldSaveRivals, AnOfferOnThePlayersGoodsFindsThemOnceItJoinsOrIsDroppedAndTheRestStand)
{
    // The buy names cell 0 of the player's first bag, which a resumed world cannot see until the
    // player's covenant joins; the peace offer to rival 1 names no goods.
    Offer buy;
    buy.type = ActorCovenant::kTradeOffer;
    buy.entries.push_back({1, TradeOfferKind::Item, TradeOfferEntry::PackItemPlace(InventoryGroupIndex::Bag1, 0)});
    buy.entries.push_back({0, TradeOfferKind::LeaderMoney, 40});
    Rival(0)->StorePendingOffer(buy, kRivals, ActorCovenant::kOfferResendSeconds);
    Offer peace;
    peace.type = ActorCovenant::kTradeOffer;
    peace.entries.push_back({2, TradeOfferKind::Peace, 0});
    Rival(0)->StorePendingOffer(peace, 1, ActorCovenant::kOfferResendSeconds);
    ASSERT_TRUE(game->SaveWorld("Ada"));
    std::string bytes = SavedBytes();

    // The test runs once with bread in that cell and once with the cell empty.
    for (bool holding : {true, false}) {
        ASSERT_EQ(LoadBytes(bytes), Game::WorldLoadResult::Loaded);
        ASSERT_NE(Rival(0)->GetPendingOffer(kRivals), nullptr) << "it waits for the player's covenant";
        EXPECT_FALSE(Rival(0)->HoldsOfferedGoods(kRivals, 1)) << "no deal on goods not yet found";
        player = new Player();
        ASSERT_NE(game->AddEntity(player), -1);
        if (holding) {
            std::unique_ptr<ItemBase> bread = std::make_unique<Item>();
            bread->SetEntry(database.FindEntryByName("TravelBread"));
            // The bag is given four cells before the bread goes in; the check below expects the
            // bread in cell 0, the cell the offer names.
            player->inventory->ResizeBag(InventoryGroupIndex::Bag1, 4);
            ASSERT_TRUE(player->inventory->AddItem(bread, InventoryGroupIndex::Bag1));
        }
        JoinPlayerCovenant(player);
        int said = CountLinesHolding(debug, "its saved offer to covenant 3 names what is not there");
        // This is called directly, as the rival's next step would call it: the offer stays when
        // its cell is filled and is otherwise dropped with one log line.
        Rival(0)->OfferSavedOffersAgain();
        EXPECT_EQ(Rival(0)->GetPendingOffer(kRivals) != nullptr, holding);
        if (holding) {
            EXPECT_TRUE(Rival(0)->HoldsOfferedGoods(kRivals, 1)) << "the very item in the cell it names";
        }
        EXPECT_EQ(CountLinesHolding(debug, "its saved offer to covenant 3 names what is not there"), said + (holding ? 0 : 1));
        // The peace offer stands in both runs with its terms unchanged.
        ASSERT_NE(Rival(0)->GetPendingOffer(1), nullptr);
        EXPECT_TRUE(Rival(0)->GetPendingOffer(1)->HasSameTerms(peace));
        EXPECT_EQ(CountRivals(), kRivals) << "one offer does not cost the rivals";
    }
}

// ---- The player's covenant -----------------------------------------------------------------------

TEST_F(WorldSaveRivals, ThePlayersCovenantTakesBackItsOwnSideOnceWhenItJoinsTheResumedWorld)
{
    // Joined to a world of three rivals, the player's covenant takes index 3; its side and earned
    // figures go into the save and must come back once, to the covenant that joins at that index.
    PlayerCovenant& own = JoinPlayerCovenant(player);
    ASSERT_EQ(own.index, kRivals);
    own.SetRelation(0, 33.5f);
    own.SetRelation(2, 71.25f);
    own.targetCovenant = 2;
    own.raidUnderway = true;
    own.adventurePartner = 1;
    // What it earned: the host's own figures, which no client sends.
    own.statistics.Set(CovenantStat::InfluenceAdventure, 1600);
    own.statistics.Set(CovenantStat::InfluenceWorld, 245);
    own.statistics.Set(CovenantStat::Money, 380);
    ASSERT_TRUE(game->SaveWorld("Ada"));
    std::string bytes = SavedBytes();

    ASSERT_EQ(LoadBytes(bytes), Game::WorldLoadResult::Loaded);
    EXPECT_EQ(CountLinesHolding(debug, "World save"), 0);
    player = new Player();
    ASSERT_NE(game->AddEntity(player), -1);
    PlayerCovenant& back = JoinPlayerCovenant(player);
    EXPECT_EQ(back.GetRelation(0), 33.5f);
    // The relation toward rival 1 was never set, so 0 is expected.
    EXPECT_EQ(back.GetRelation(1), 0.0f);
    EXPECT_EQ(back.GetRelation(2), 71.25f);
    EXPECT_EQ(back.targetCovenant, 2);
    EXPECT_TRUE(back.raidUnderway);
    EXPECT_EQ(back.adventurePartner, 1);
    EXPECT_EQ(back.statistics.Get(CovenantStat::InfluenceAdventure), 1600);
    EXPECT_EQ(back.statistics.Get(CovenantStat::InfluenceWorld), 245);
    EXPECT_EQ(back.statistics.Get(CovenantStat::Money), 380);
    // A further covenant added after it gets none of the kept side.
    PlayerCovenant& another = JoinPlayerCovenant(nullptr);
    EXPECT_EQ(another.GetRelation(0), 0.0f) << "the kept side is given once, to its own index";
    EXPECT_EQ(another.targetCovenant, -1);
    EXPECT_EQ(another.statistics.Get(CovenantStat::InfluenceAdventure), 0);

    // A cut record: the rivals stand as read, the covenant joins as new, and the load says so.
    ASSERT_EQ(LoadBytes(bytes.substr(0, bytes.size() - 3)), Game::WorldLoadResult::PartlyRead);
    // Cutting three bytes breaks the last word, which lies inside the player's covenant record:
    // one log line names it, the rivals read earlier stand, and the next covenant joins fresh.
    EXPECT_EQ(CountLinesHolding(debug, "its player covenant at byte"), 1);
    EXPECT_EQ(CountRivals(), kRivals);
    EXPECT_EQ(CountLinesHolding(debug, "the rivals are made anew"), 0);
    PlayerCovenant& fresh = JoinPlayerCovenant(nullptr);
    EXPECT_EQ(fresh.GetRelation(0), 0.0f);
    EXPECT_EQ(fresh.targetCovenant, -1);

    // The version before kept no statistics at the record's end: its side comes back whole without them.
    std::string older = bytes.substr(0, bytes.size() - 4 * (1 + CovenantStat::kCount));
    // The older file loses 4 × (1 + kCount) bytes from its end, one word plus one per statistic,
    // and its first word is rewritten in host order as the version before kPlayerCovenantFigures.
    int32_t before = WorldSaveVersion::kPlayerCovenantFigures - 1;
    std::memcpy(older.data(), &before, 4);
    ASSERT_EQ(LoadBytes(older), Game::WorldLoadResult::Loaded);
    // The count is still the one line from the cut load above, because this load adds none.
    EXPECT_EQ(CountLinesHolding(debug, "its player covenant at byte"), 1) << "no word of it this time";
    player = new Player();
    ASSERT_NE(game->AddEntity(player), -1);
    PlayerCovenant& old = JoinPlayerCovenant(player);
    EXPECT_EQ(old.GetRelation(2), 71.25f);
    EXPECT_EQ(old.adventurePartner, 1);
    EXPECT_EQ(old.statistics.Get(CovenantStat::InfluenceAdventure), 0);
}
