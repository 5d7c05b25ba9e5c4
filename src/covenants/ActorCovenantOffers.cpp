// ActorCovenant -- the rival's trading: offers made, composed, balanced, received and answered, resent and withdrawn; deals carried out and watched; item-buy offers; its goods handed over and taken.
#include "covenants/ActorCovenant.h"

#include "core/LocSystem.h"
#include "core/MathUtil.h"
#include "core/RandomSystem.h"
#include "covenants/CovenantHost.h"
#include "covenants/OfferValuation.h"
#include "entities/GameServices.h"
#include "entities/Inventory.h"
#include "entities/Sentient.h"
#include "rules/Formulas.h"
#include "rules/GameData.h"
#include "rules/RulesEnums.h"
#include "rules/covenants/CovenantDefinition.h"
#include "rules/items/ItemBase.h"
#include "rules/items/ItemDefinition.h"

#include <algorithm>
#include <cmath>

namespace {

// A part of a stock is 4 to 6 per cent of it.
constexpr double kActorCovenantPartShare = 0.04;
// The spread is scaled by a fresh draw in [0, 1) on top of the 4 per cent.
constexpr double kActorCovenantPartSpread = 0.02;
// Of the other's crystals, at most this share pays for an offer before influence makes up the rest.
constexpr double kActorCovenantCrystalShare = 0.75;
// The item-buy walk looks through the carried bags.
constexpr int32_t kActorCovenantFirstBuyBag = InventoryGroupIndex::Bag1;
// UpdateAdventureParty walks the bags from the first of these to the last of them, both included.
constexpr int32_t kActorCovenantLastBuyBag = InventoryGroupIndex::Bag4;
// MakeOffer tries routes from this size downward.
constexpr int32_t kActorCovenantLargestRoute = TradeRouteType::kCount - 1;
// Multipliers read here: a gift's, a demand's and any trade's likelihood.
constexpr int32_t kActorCovenantGiftMultiplier = 11;
constexpr int32_t kActorCovenantDemandMultiplier = 12;
constexpr int32_t kActorCovenantTradeMultiplier = 13;
// The player's own news: the message log, with its alert.
constexpr int32_t kActorCovenantLapseMessageKind = 1;
// The third-covenant actions in the order they are weighed.
constexpr int32_t kActorCovenantActions[] = {TradeOfferAction::ProposePeace, TradeOfferAction::JointWar,
                                             TradeOfferAction::MakePeace, TradeOfferAction::CancelRoute,
                                             TradeOfferAction::JointRaid};

// ceil(stock x (4% + 2% x draw)); a fresh draw each time.
int32_t ActorCovenantPart(int64_t stock)
{
    // For example, a stock of 1000 with a draw of 0.5 gives ceil(1000 x 0.05) = 50. The result is
    // capped at the largest int32.
    double share = kActorCovenantPartShare + kActorCovenantPartSpread * DrawRandomFloat();
    return static_cast<int32_t>(std::min(std::ceil(static_cast<double>(stock) * share), 2147483647.0));
}

bool ActorCovenantOffersPeace(const Offer& offer)
{
    return std::any_of(offer.entries.begin(), offer.entries.end(),
                       [](const OfferEntry& entry) { return entry.kind == TradeOfferKind::Peace; });
}

// Items in entries and joint actions are named by this packed value, so two entries name the same
// bag and slot exactly when their packed values are equal.
int32_t ActorCovenantPackItem(int32_t bag, int32_t slot)
{
    return static_cast<int32_t>(PackBits16(static_cast<uint32_t>(bag), static_cast<uint32_t>(slot), 16));
}

// Matches only entries on the given side, so the same slot named by the other side does not count.
bool ActorCovenantNamesItem(const Offer& offer, int32_t side, int32_t value)
{
    return std::any_of(offer.entries.begin(), offer.entries.end(), [&](const OfferEntry& entry) {
        return entry.side == side && entry.kind == TradeOfferKind::Item && entry.value == value;
    });
}

// What a covenant's leader would notice in another leader's bags.
bool ActorCovenantWantsToBuy(const ItemBase& item)
{
    const ItemDefinition* definition = item.GetDefinition();
    // Items that cannot be dropped are never wanted. Relics, chests, hand items, and anything with
    // a quality above zero are.
    if (!definition || definition->noDrop)
        return false;
    int32_t type = item.GetItemType();
    return type == ItemType::Relic || type == ItemType::Chest || type == ItemType::HandPrimary ||
           type == ItemType::HandSecondary || item.GetQuality() > 0;
}

const GameSystemTuning& ActorCovenantOffersTuning()
{
    // Without game data, a default-constructed tuning stands in, so the callers always get one.
    static const GameSystemTuning kActorCovenantOffersDefaults;
    return gGameData ? gGameData->GetTuning() : kActorCovenantOffersDefaults;
}

} // namespace

// ---- Pending offers --------------------------------------------------------------------------------

void ActorCovenant::SendOffer(Covenant& to, const Offer& offer)
{
    // An empty offer, or one to this covenant itself, is never sent.
    if (offer.entries.empty() || &to == this)
        return;
    // The record is stored before the other hears the offer, because the other may answer within
    // ReceiveOffer, and OnOfferAnswered finds the deal only by matching this record.
    StorePendingOffer(offer, to.index, kOfferResendSeconds);
    to.ReceiveOffer(*this, offer);
}

const Offer* ActorCovenant::GetPendingOffer(int32_t other) const
{
    const PendingOffer* pending = GetPendingOfferRecord(other);
    return pending && !pending->offer.entries.empty() ? &pending->offer : nullptr;
}

void ActorCovenant::OfferSavedOffersAgain()
{
    int32_t count = gCovenantHost ? std::min(gCovenantHost->GetCovenantCount(), kMaxCovenants) : 0;
    for (int32_t u = 0; u < count; ++u) {
        PendingOffer& pending = pendingOffers[static_cast<size_t>(u)];
        // Only records flagged as waiting for a player to join are sent again, and the flag is
        // cleared so each is sent once.
        if (pending.offer.entries.empty() || !pending.awaitsJoin)
            continue;
        pending.awaitsJoin = false;
        // If the offered goods cannot be found again, the saved offer is dropped instead of being
        // sent.
        if (!FindOfferedGoodsAgain(u)) {
            DropSavedOffer(u);
            continue;
        }
        // Mended: it waited on the host alone, and the player who joined never heard it to answer.
        Offer again = pending.offer;
        if (Covenant* to = gCovenantHost->GetCovenant(u))
            to->ReceiveOffer(*this, again);
    }
}

void ActorCovenant::UpdatePendingOffers(float seconds)
{
    int32_t count = gCovenantHost ? std::min(gCovenantHost->GetCovenantCount(), kMaxCovenants) : 0;
    for (int32_t u = 0; u < count; ++u) {
        PendingOffer& pending = pendingOffers[static_cast<size_t>(u)];
        if (pending.offer.entries.empty() || !pending.running)
            continue;
        // Each record counts down, and only a record that has reached zero acts.
        pending.remaining = std::max(0.0f, pending.remaining - seconds);
        if (pending.remaining > 0.0f)
            continue;
        // With no resends left, the offer is withdrawn as ignored, which lowers the relation and
        // tells the player. For example, two resends mean three sendings before the withdrawal.
        if (pending.resendsLeft <= 0) {
            WithdrawOffer(u, true);
            continue;
        }
        --pending.resendsLeft;
        // The countdown restarts from the stored interval.
        pending.remaining = pending.total = pending.interval;
        // The other may answer at once, which clears the record: it hears a copy.
        Offer again = pending.offer;
        if (Covenant* to = gCovenantHost->GetCovenant(u))
            to->ReceiveOffer(*this, again);
    }
}

void ActorCovenant::WithdrawOffer(int32_t other, bool ignored)
{
    const Offer* pending = GetPendingOffer(other);
    if (!pending)
        return;
    // The type is read before ClearOfferTo empties the record that `pending` points into.
    bool demand = pending->type == kDemandOffer;
    ClearOfferTo(other, false);
    if (demand)
        ChangeRelation(other, Roll("RelationChangeMinDemandRejected", "RelationChangeMaxDemandRejected"), false);
    if (ignored)
        ChangeRelation(other, Roll("RelationChangeMinTradeIgnored", "RelationChangeMaxTradeIgnored"), false);
    Covenant* to = gCovenantHost ? gCovenantHost->GetCovenant(other) : nullptr;
    if (!to)
        return;
    // The other side is told the offer is gone before any message is sent.
    to->OnOfferExpired(*this);
    // Left unanswered through every resend: the player whose covenant it waited on hears that it
    // lapsed, else it went from the screens without a word (after a save, unseen); a demand is
    // called one to the last.
    const Entity* player = ignored ? to->GetPlayer() : nullptr;
    if (player && gGameServices)
        gGameServices->SendMessageTo(player->entityNumber,
                                     MakeLocToken(demand ? "DemandLapsed" : "OfferLapsed", "%s",
                                                  gCovenantHost->GetCovenantText(index).c_str()),
                                     kActorCovenantLapseMessageKind);
}

// ---- Making an offer -----------------------------------------------------------------------------------

// The first player's covenant is not left out: its own chances below decide, and leaving it out would
// give a single player's game no offers from rivals at all.
void ActorCovenant::MakeOffer(int32_t u)
{
    Covenant* other = gCovenantHost ? gCovenantHost->GetCovenant(u) : nullptr;
    const CovenantDefinition* definition = Definition();
    // A pending offer to the same covenant blocks any new one.
    if (!other || other == this || other->eliminated || !definition || GetPendingOffer(u))
        return;
    // The overall chance of trading at all, scaled by this covenant's trade multiplier.
    if (!(DrawRandomFloat() < DefinitionFloat("TotalTradeChance") * GetFloatStat(kActorCovenantTradeMultiplier)))
        return;
    // The curves are read at the relation raised by weighted fear, clamped to 0 through 100. For
    // example, a relation of 40 with a fear of 20 and a multiplier of 0.5 reads at 50.
    float x = std::clamp(GetRelation(u) + fear[static_cast<size_t>(u)] * DefinitionFloat("TradeRelationFearMult"),
                         0.0f, 100.0f);
    // A line below nothing weighs nothing.
    float d = std::max(0.0f, definition->demandChance.At(x) * GetFloatStat(kActorCovenantDemandMultiplier));
    float t = std::max(0.0f, definition->tradeChance.At(x));
    float g = std::max(0.0f, definition->giftChance.At(x) * GetFloatStat(kActorCovenantGiftMultiplier));
    if (!(d + t + g > 0.0f))
        return;
    // One draw over the three weights picks demand below `d`, gift at `d + t` or above, and trade
    // between them. For example, with d 1, t 2, g 1 and r 3.5, the draw picks a gift.
    float r = DrawRandomScaled(RandomStream::GameData, d + t + g);
    bool player = other->IsPlayerCovenant();
    if (r < d || r >= d + t) {
        bool demand = r < d;
        // Toward a player's covenant, demands and gifts need a further draw to pass.
        if (player &&
            !(DrawRandomFloat() < DefinitionFloat(demand ? "DemandChanceWithPlayer" : "GiftChanceWithPlayer")))
            return;
        Offer offer;
        offer.entries.resize(1);
        if (!ComposeOffer(*other, demand, !demand, offer.entries[0]))
            return;
        offer.type = demand ? kDemandOffer : kGiftOffer;
        offer.itemsOnly = offer.HoldsOnlyGoods();
        SendOffer(*other, offer);
        return;
    }
    // Trades are never offered in war or during a raid.
    int32_t treaty = GetTreatyState(u);
    if (treaty == CovenantTreaty::War || treaty == CovenantTreaty::Raid)
        return;
    float close = -DefinitionFloat("CloseToWantingTreaty");
    int32_t proposal = 0;
    // Only the next step up the treaty ladder is proposed, and only when its measure comes within
    // CloseToWantingTreaty of wanting it.
    if ((treaty == CovenantTreaty::None || treaty == CovenantTreaty::Peace) && NonAggressionMeasure(*other, 0) > close)
        proposal = TradeOfferKind::NonAggressionPact;
    else if (treaty == CovenantTreaty::NonAggressionPact && MutualProtectionMeasure(*other, 0) > close)
        proposal = TradeOfferKind::MutualProtectionPact;
    else if (treaty == CovenantTreaty::MutualProtectionPact && AllianceMeasure(*other, 0) > close)
        proposal = TradeOfferKind::Alliance;
    Offer offer;
    if (proposal != 0) {
        offer.entries = {{2, proposal, 0}};
        // The proposal goes out only if BalanceOffer can add the payment that makes it even;
        // otherwise the trade-route proposals are tried next.
        if (BalanceOffer(*other, offer, 1.0f) == kAnswerBalanced) {
            SendOffer(*other, offer);
            return;
        }
    }
    float closeRoute = -DefinitionFloat("CloseToWantingTradeRoute");
    // Routes are tried from the largest size down, stopping above the route already held, and the
    // first one that balances is sent.
    for (int32_t size = kActorCovenantLargestRoute; size > GetTradeRouteKind(u); --size) {
        if (!(TradeRouteMeasure(*other, 0, size) > closeRoute))
            continue;
        offer.entries = {{2, TradeOfferKind::TradeRoute, size}};
        if (BalanceOffer(*other, offer, 1.0f) == kAnswerBalanced) {
            SendOffer(*other, offer);
            return;
        }
    }
    if (player && !(DrawRandomFloat() < DefinitionFloat("ItemTradeChanceWithPlayer")))
        return;
    // Replaces anything a failed proposal or its payments left in the offer with one fresh entry.
    offer.entries.assign(1, OfferEntry{});
    if (!ComposeOffer(*other, false, false, offer.entries[0]))
        return;
    offer.type = kTradeOffer;
    if (BalanceOffer(*other, offer, 1.0f) == kAnswerBalanced)
        SendOffer(*other, offer);
}

bool ActorCovenant::ComposeOffer(const Covenant& other, bool demand, bool gift, OfferEntry& entry) const
{
    using Candidate = CovenantDefinition::OfferCandidate;
    const CovenantDefinition* definition = Definition();
    if (!definition || !gCovenantHost)
        return false;
    std::vector<std::pair<OfferEntry, float>> candidates;
    // Negative weights count as zero, so they can never be drawn.
    auto add = [&](const OfferEntry& made, float weight) { candidates.emplace_back(made, std::max(0.0f, weight)); };
    auto addPart = [&](int32_t side, int32_t kind, int64_t stock, Candidate candidate) {
        // An empty stock offers nothing, and a part that rounds to zero is skipped.
        if (stock <= 0)
            return;
        if (int32_t amount = ActorCovenantPart(stock); amount > 0)
            add({side, kind, amount}, definition->GetOfferChance(candidate, demand, gift, 0));
    };
    // For a gift this covenant gives on side 0; for a demand the other gives on side 1. Either way
    // the candidates are a share of the giver's crystals and influence.
    if (gift || demand) {
        const Covenant& giver = gift ? static_cast<const Covenant&>(*this) : other;
        int32_t side = gift ? 0 : 1;
        addPart(side, TradeOfferKind::CovenantMoney, giver.statistics.Get(CovenantStat::Money), Candidate::Crystals);
        addPart(side, TradeOfferKind::Influence, giver.GetTotalInfluence(), Candidate::Influence);
    } else {
        std::vector<int32_t> held;
        // A plain trade offers one stored item from the goods bag, chosen at random among the
        // occupied slots.
        for (int32_t slot = 0; slot < inventory->GetSlotCount(kGoodsBag); ++slot)
            if (inventory->GetItem(kGoodsBag, slot))
                held.push_back(slot);
        if (!held.empty()) {
            auto n = static_cast<int32_t>(held.size());
            // The index is clamped, because the scaled draw could land on `n` itself.
            auto k = std::clamp(
                static_cast<int32_t>(std::floor(DrawRandomScaled(RandomStream::GameData, static_cast<float>(n)))), 0,
                n - 1);
            add({0, TradeOfferKind::Item, ActorCovenantPackItem(kGoodsBag, held[static_cast<size_t>(k)])},
                definition->GetOfferChance(Candidate::StoredItem, demand, gift, 0));
        }
    }
    // Gifts never carry actions on third covenants. Each action is tried against every other
    // covenant `w` in the array's order.
    if (!gift) {
        for (int32_t action : kActorCovenantActions) {
            for (int32_t w = 0; w < gCovenantHost->GetCovenantCount(); ++w) {
                if (w == index || w == other.index)
                    continue;
                bool mineTied = HasPactWith(w) || GetTradeRouteKind(w) > 0;
                bool wanted = false;
                switch (action) {
                case TradeOfferAction::ProposePeace: wanted = mineTied && !other.eliminated && other.IsAtWarWith(w); break;
                case TradeOfferAction::JointWar: wanted = !eliminated && IsAtWarWith(w) && !other.IsAtWarWith(w); break;
                case TradeOfferAction::MakePeace: wanted = !mineTied && !other.eliminated && other.HasPactWith(w); break;
                case TradeOfferAction::CancelRoute: wanted = !mineTied && other.GetTradeRouteKind(w) > 0; break;
                default: {
                    const Covenant* third = gCovenantHost->GetCovenant(w);
                    wanted = third && other.targetCovenant != w &&
                             (targetCovenant == w ||
                              (!third->IsBeingRaided() &&
                               WantsToRaid(w, false, DefinitionFloat("RaidChanceMultEnemyBeingRaided"))));
                    break;
                }
                }
                if (!wanted)
                    continue;
                // A joint war sits on side 2 and the other actions on side 1. The action and `w`
                // are packed into the value.
                OfferEntry made{action == TradeOfferAction::JointWar ? 2 : 1, TradeOfferKind::JointAction,
                                ActorCovenantPackItem(action, w)};
                // Actions the valuation puts at exactly zero are never offered.
                if (OfferValuation::AgreementValue(*this, made, other, 0) != 0.0f)
                    add(made, definition->GetOfferChance(Candidate::ThirdCovenant, demand, gift, action));
            }
        }
    }
    float sum = 0.0f;
    for (const auto& candidate : candidates)
        sum += candidate.second;
    if (candidates.empty() || !(sum > 0.0f))
        return false;
    // A weighted draw over the candidates. For example, weights 1 and 3 with a draw of 2.5 pass 1,
    // then 4, which picks the second.
    float t = DrawRandomScaled(RandomStream::GameData, sum);
    float running = 0.0f;
    for (const auto& [made, weight] : candidates) {
        running += weight;
        if (running > t) {
            entry = made;
            return true;
        }
    }
    // Rounding can leave the last sum at the draw: the last candidate that weighs anything.
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it)
        if (it->second > 0.0f) {
            entry = it->first;
            return true;
        }
    return false;
}

// ---- Balancing -----------------------------------------------------------------------------------------

int32_t ActorCovenant::BalanceOffer(const Covenant& other, Offer& offer, float factor) const
{
    if (offer.entries.empty())
        return kAnswerEmpty;
    OfferValuation::Worth worth = OfferValuation::ValueOffer(*this, other, 0, OfferValuation::kModeJudge, offer);
    float g = worth.gain;
    float v = worth.give;
    // The factor is applied against the other side: it inflates what this covenant gives, or
    // deflates what it gains. For example, a factor of 1.2 turns a gain of 100 against 90 given
    // into 83.3, so the other must pay 7.
    if (v > g)
        v *= factor;
    else
        g /= factor;
    offer.itemsOnly = offer.HoldsOnlyGoods();
    // An offer of goods alone is evened with leader money, or with a stored item plus money.
    if (offer.itemsOnly) {
        if (g < v) {
            // The other pays the gap rounded up. For example, 105.2 against 100 asks 6.
            auto d = static_cast<int32_t>(std::min(std::ceil(static_cast<double>(v) - g), 2147483647.0));
            if (OfferValuation::GetLeaderMoney(other) < d)
                return kAnswerOtherCannotPay;
            if (d > 0)
                offer.entries.push_back({1, TradeOfferKind::LeaderMoney, d});
            return kAnswerBalanced;
        }
        if (g > v) {
            // This covenant pays the gap rounded down.
            auto d = static_cast<int32_t>(std::min(std::floor(static_cast<double>(g) - v), 2147483647.0));
            if (GetMoney() >= d) {
                if (d > 0)
                    offer.entries.push_back({0, TradeOfferKind::LeaderMoney, d});
                return kAnswerBalanced;
            }
            // Goods this covenant already gives in the offer cannot pay twice.
            int32_t best = -1;
            int32_t bestValue = 0;
            // Picks the most valuable free stored item that does not exceed the gap, and pays the
            // rest in money. For example, with a gap of 50 and items worth 30 and 60, it gives the
            // 30 item and 20 money.
            for (int32_t slot = 0; slot < inventory->GetSlotCount(kGoodsBag); ++slot) {
                const ItemBase* item = inventory->GetItem(kGoodsBag, slot);
                if (!item || ActorCovenantNamesItem(offer, 0, ActorCovenantPackItem(kGoodsBag, slot)))
                    continue;
                auto value = static_cast<int32_t>(std::min(std::ceil(static_cast<double>(GetItemTradeValue(*item, true))), 2147483647.0));
                if (value > bestValue && value <= d) {
                    best = slot;
                    bestValue = value;
                }
            }
            int32_t rest = d - bestValue;
            if (best == -1 || GetMoney() < rest)
                return kAnswerCannotPay;
            offer.entries.push_back({0, TradeOfferKind::Item, ActorCovenantPackItem(kGoodsBag, best)});
            if (rest != 0)
                offer.entries.push_back({0, TradeOfferKind::LeaderMoney, rest});
            return kAnswerBalanced;
        }
        // Gain equals what is given, so nothing is added.
        return kAnswerEven;
    }
    if (g == v)
        return kAnswerBalanced;
    // The side that falls short pays: crystals when they are enough, else three quarters of its
    // crystals and influence for the rest.
    bool theyPay = g < v;
    const Covenant& payer = theyPay ? other : static_cast<const Covenant&>(*this);
    int32_t side = theyPay ? 1 : 0;
    // Rounding favours this covenant: the other pays the gap rounded up, and this covenant pays it
    // rounded down.
    double gap = theyPay ? std::ceil(static_cast<double>(v) - g) : std::floor(static_cast<double>(g) - v);
    auto d = static_cast<int32_t>(std::min(gap, 2147483647.0));
    int32_t c = OfferValuation::FindCrystalAmount(payer, offer, *this, !theyPay, d, side);
    if (c > 0) {
        offer.entries.push_back({side, TradeOfferKind::CovenantMoney, c});
        return kAnswerBalanced;
    }
    // For example, 400 crystals give 300 here, and influence must cover the value those 300 fall
    // short of.
    auto t = static_cast<int32_t>(std::floor(kActorCovenantCrystalShare * payer.statistics.Get(CovenantStat::Money)));
    float crystals = std::fabs(OfferValuation::CrystalsValue(*this, t, !theyPay));
    double covered = theyPay ? std::floor(crystals) : std::ceil(crystals);
    auto rest = static_cast<int32_t>(std::clamp(d - covered, -2147483647.0, 2147483647.0));
    int32_t i = OfferValuation::FindInfluenceAmount(payer, offer, *this, !theyPay, rest, side);
    if (i <= 0)
        return theyPay ? kAnswerOtherCannotPay : kAnswerCannotPay;
    offer.entries.push_back({side, TradeOfferKind::CovenantMoney, t});
    offer.entries.push_back({side, TradeOfferKind::Influence, i});
    return kAnswerBalanced;
}

// ---- Offers received and answered -------------------------------------------------------------------

void ActorCovenant::ReceiveOffer(Covenant& from, const Offer& offer)
{
    // A sender outside the arrays is ignored without an answer.
    if (offer.entries.empty() || &from == this || from.index < 0 || from.index >= kMaxCovenants)
        return;
    // Trade, demand and gift offers count as plain. Any other type is answered as a counter-offer,
    // or with a measure of how close the terms come.
    bool plain = offer.type == kTradeOffer || offer.type == kDemandOffer || offer.type == kGiftOffer;
    // An offer that names what its giver lacks is refused as it stands.
    if (!offer.IsWellFormed(from, *this) || !gCovenantHost || !gCovenantHost->CanAffordOffer(&from, this, offer)) {
        from.OnOfferAnswered(*this, offer, false, plain ? kAnswerTradeRefused : kAnswerRefused);
        return;
    }
    auto u = static_cast<size_t>(from.index);
    // Valued from this covenant's own side, side 1.
    OfferValuation::Worth own = OfferValuation::ValueOffer(*this, from, 1, OfferValuation::kModeJudge, offer);
    float g = own.gain;
    float v = own.give;
    if (!offer.itemsOnly) {
        OfferValuation::Worth theirs = OfferValuation::ValueOffer(from, *this, 0, OfferValuation::kModeJudge, offer);
        float surplus = std::max(0.0f, theirs.gain - theirs.give);
        // Trade wish makes the other's surplus, plus the equal-trade amount, count as gain. For
        // example, a wish of 0.5, a surplus of 20 and an amount of 10 add 15.
        g += tradeWish[u] * (surplus + DefinitionFloat("RelationChangeEqualTrade"));
        if (offer.type == kDemandOffer)
            g += DrawRandomScaled(RandomStream::GameData, demandWish[u]) * DefinitionFloat("BaseDemandValue");
    }
    bool accepted = false;
    int32_t answer = kAnswerRefused;
    Offer answered = offer;
    switch (offer.type) {
    case kTradeOffer:
        accepted = v <= g;
        answer = accepted ? kAnswerTradeAccepted : kAnswerTradeRefused;
        break;
    case kDemandOffer:
        accepted = v <= g;
        answer = accepted ? kAnswerDemandMet : kAnswerDemandRefused;
        break;
    case kGiftOffer:
        accepted = v <= g;
        answer = accepted ? kAnswerGiftAccepted : kAnswerTradeRefused;
        break;
    // Sides are swapped so BalanceOffer sees the terms as made by this covenant, then swapped
    // back. The answer is BalanceOffer's code, and `accepted` stays false.
    case kCounterOffer:
        answered.SwapSides();
        answer = BalanceOffer(from, answered, kCounterOfferFactor);
        answered.SwapSides();
        break;
    // Balanced when the gain covers what is given, close while what is given stays under the
    // counter-offer factor times the gain, and refused beyond that.
    default: answer = v <= g ? kAnswerBalanced : v < kCounterOfferFactor * g ? kAnswerClose : kAnswerRefused; break;
    }
    if (offer.type == kDemandOffer && !accepted) {
        float change = ChangeRelation(from.index, Roll("RelationChangeMinDemand", "RelationChangeMaxDemand"), false);
        from.DescribeRelationChange(this, change);
    }
    // A real offer of peace (not the window's preview of one) is answered before the world: a
    // refusal is news.
    if (plain && gCovenantHost && ActorCovenantOffersPeace(offer))
        gCovenantHost->AnnouncePeaceResponse(*this, from, accepted);
    // The sender gets the copy, which may carry payments BalanceOffer added to a counter-offer.
    from.OnOfferAnswered(*this, answered, accepted, answer);
}

void ActorCovenant::OnOfferAnswered(Covenant& to, const Offer& offer, bool accepted, int32_t response)
{
    const PendingOffer* pending = GetPendingOfferRecord(to.index);
    // An answer that no longer matches the stored record is ignored.
    if (!pending || pending->offer.entries.empty() || !pending->Matches(offer))
        return;
    // The terms as this covenant made them; the record is cleared first, so the goods leaving
    // with the deal withdraw nothing.
    Offer deal = pending->offer;
    ClearOfferTo(to.index, false);
    // Mended: an answered offer stayed listed on the player's screen as though it still waited.
    to.OnOfferExpired(*this);
    if (!accepted && deal.type == kDemandOffer) {
        float change = ChangeRelation(to.index, Roll("RelationChangeMinDemandRejected", "RelationChangeMaxDemandRejected"), false);
        to.DescribeRelationChange(this, change);
    }
    // The deal carried out is the stored terms, not the answering copy.
    if (accepted && gCovenantHost)
        gCovenantHost->ExecuteOffer(deal, this, &to);
    to.OnOfferResult(*this, response);
}

// ---- Deals carried out ----------------------------------------------------------------------------------

void ActorCovenant::OnOfferExecuted(const Offer& offer, int32_t side, Covenant* other)
{
    if (!other || other == this || other->index < 0 || other->index >= kMaxCovenants)
        return;
    // A gift given by this covenant changes nothing here.
    if (offer.type == kGiftOffer && side == 0)
        return;
    OfferValuation::Worth own = OfferValuation::ValueOffer(*this, *other, side, OfferValuation::kModeCarriedOut, offer);
    float g = own.gain;
    float v = own.give;
    if (!offer.itemsOnly) {
        int32_t otherSide = side == 0 ? 1 : 0;
        OfferValuation::Worth theirs = OfferValuation::ValueOffer(*other, *this, otherSide, OfferValuation::kModeCarriedOut, offer);
        g += tradeWish[static_cast<size_t>(other->index)] *
             (std::max(0.0f, theirs.gain - theirs.give) + DefinitionFloat("RelationChangeEqualTrade"));
    }
    float d = g - v;
    if (offer.itemsOnly) {
        // For goods alone, the change is measured against the other's items plus its leader's
        // money, but never less than MinComparisionGold.
        float worth = static_cast<float>(other->statistics.Get(CovenantStat::Items)) +
                      static_cast<float>(OfferValuation::GetLeaderMoney(*other));
        float m = std::max(worth, DefinitionFloat("MinComparisionGold"));
        // Nothing to compare with would divide by nothing.
        if (!(m > 0.0f))
            m = 1.0f;
        // For example, a worth of 1000 with a gain of 120 against 100 given scales the surplus of
        // 20 as 20 / 1000 times the extra multiplier, then adds 100 / 1000 times the base
        // multiplier.
        if (d > 0.0f)
            d = d / m * DefinitionFloat("RelationChangePersistentTradeExtraMult");
        d += std::min(g, v) / m * DefinitionFloat("RelationChangePersistentTradeMult");
        float items = 0.0f;
        // Items received from the other side are added up at their carried-out value, with
        // negative values counted as zero.
        for (const OfferEntry& entry : offer.entries)
            if (entry.kind == TradeOfferKind::Item && entry.side != side)
                items += std::max(0.0f, OfferValuation::ValueOfferEntry(*this, *other, side, OfferValuation::kModeCarriedOut, entry));
        // The share of the gain that was not items scales the change down. For example, items
        // worth 60 of a gain of 120 remove half of the change times (1 -
        // RelationChangeCrapItemsMult).
        if (g > 0.0f && items / g < 1.0f)
            d -= (1.0f - items / g) * d * (1.0f - DefinitionFloat("RelationChangeCrapItemsMult"));
        d = std::min(d, DefinitionFloat("MaxRelationChangePersistentTrade"));
    } else {
        // Otherwise a surplus adds the equal-trade amount, and no surplus gives that amount alone.
        d = d > 0.0f ? d + DefinitionFloat("RelationChangeEqualTrade") : DefinitionFloat("RelationChangeEqualTrade");
        if (offer.type == kDemandOffer && side == 0)
            d *= DefinitionFloat("RelationChangeDemandAcceptedMult");
    }
    // A demand met by this covenant adds the demand roll on top.
    bool demandOnMe = offer.type == kDemandOffer && side == 1;
    if (demandOnMe)
        d += Roll("RelationChangeMinDemand", "RelationChangeMaxDemand");
    float change = ChangeRelation(other->index, d, !(demandOnMe && d < 0.0f));
    other->DescribeRelationChange(this, change);
}

void ActorCovenant::OnKillReport(const Offer& offer, Covenant& maker, Covenant& accepter)
{
    if (offer.type == kDemandOffer) {
        // A demand on a covenant that this one holds a pact or a route with changes this
        // covenant's relation with the maker.
        if (HasPactWith(accepter.index) || GetTradeRouteKind(accepter.index) > 0)
            ChangeRelation(maker.index, Roll("RelationChangeMinDemandOfFriend", "RelationChangeMaxDemandOfFriend"), false);
        return;
    }
    // A trade with this covenant's enemy changes its relation with the enemy's trading partner.
    if (IsAtWarWith(maker.index))
        ChangeRelation(accepter.index, Roll("RelationChangeMinTradeWithEnemy", "RelationChangeMaxTradeWithEnemy"), false);
    if (IsAtWarWith(accepter.index))
        ChangeRelation(maker.index, Roll("RelationChangeMinTradeWithEnemy", "RelationChangeMaxTradeWithEnemy"), false);
}

// ---- Item-buy offers --------------------------------------------------------------------------------------

bool ActorCovenant::UpdateAdventureParty(Covenant& other)
{
    const auto* leader = dynamic_cast<const Sentient*>(other.GetLeader());
    if (!leader || !leader->inventory || &other == this)
        return false;
    const InventoryBase& carried = *leader->inventory;
    // A bag below the first, such as the -1 left after a finished walk, starts the walk over.
    if (buyWalkBag < kActorCovenantFirstBuyBag) {
        buyWalkBag = kActorCovenantFirstBuyBag;
        buyWalkSlot = -1;
    }
    while (buyWalkBag <= kActorCovenantLastBuyBag) {
        // Advances one slot, moving to the next bag when the slot count runs out. The position
        // persists between calls, so each call resumes where the last one left off.
        if (++buyWalkSlot >= carried.GetSlotCount(buyWalkBag)) {
            ++buyWalkBag;
            buyWalkSlot = -1;
            continue;
        }
        const ItemBase* item = carried.GetItem(buyWalkBag, buyWalkSlot);
        if (!item || !ActorCovenantWantsToBuy(*item))
            continue;
        Offer offer;
        // The item is named on side 0 as a slot in the leader's bags, then swapped to the other
        // side as the thing this covenant would get.
        offer.entries = {{0, TradeOfferKind::Item, ActorCovenantPackItem(buyWalkBag, buyWalkSlot)}};
        offer.SwapSides();
        offer.type = kTradeOffer;
        // Only the item against this covenant's money is a purchase.
        bool purchase = BalanceOffer(other, offer, DefinitionFloat("TradeAdvantage")) == kAnswerBalanced &&
                        offer.entries.size() == 2 && offer.entries[1].side == 0 &&
                        offer.entries[1].kind == TradeOfferKind::LeaderMoney;
        if (purchase)
            SendOffer(other, offer);
        // The walk stops at the first wanted item, whether or not it can be bought, and leaves the
        // position there.
        return purchase;
    }
    // The end of the last bag resets the walk to its start.
    buyWalkBag = -1;
    buyWalkSlot = -1;
    return false;
}

bool ActorCovenant::SuggestTrade(Covenant& other)
{
    // One step of the walk stops at the end of the bags or at an item it cannot pay for, where a
    // player who asked would be told "no offer" though the next step offers. Begun midway, the walk
    // passes the end once and starts over to reach the items behind where it began.
    bool passedEnd = buyWalkBag < 0;
    while (true) {
        int32_t bag = buyWalkBag;
        int32_t slot = buyWalkSlot;
        if (UpdateAdventureParty(other))
            return true;
        // The loop ends when a step left the position unchanged, as happens with no leader or
        // bags, or when the walk reaches the end a second time.
        if (buyWalkBag >= 0 ? bag == buyWalkBag && slot == buyWalkSlot : passedEnd)
            return false;
        passedEnd = passedEnd || buyWalkBag < 0;
    }
}

// ---- Goods --------------------------------------------------------------------------------------------

float ActorCovenant::GetItemTradeValue(const ItemBase& item, bool own) const
{
    // The value is the price times the sell percent plus the addition percent scaled by `q`.
    int32_t p = item.GetValue(true);
    float q = 0.0f;
    if (own) {
        int32_t slots = inventory->GetSlotCount(kGoodsBag);
        int32_t cheaper = 0;
        for (int32_t slot = 0; slot < slots; ++slot) {
            const ItemBase* there = inventory->GetItem(kGoodsBag, slot);
            if (there != &item && (there ? there->GetValue(true) : 0) < p)
                ++cheaper;
        }
        // For owned goods, `q` is the item's rank among the bag's slots, where empty slots count
        // as cheaper. For example, 3 cheaper of 10 slots gives 0.4.
        q = slots > 0 ? static_cast<float>(1 + cheaper) / static_cast<float>(slots) : 0.0f;
    } else {
        int32_t bag = kGoodsBag;
        int32_t slot = ChooseStoreSlot(item, bag);
        const ItemBase* there = slot >= 0 ? inventory->GetItem(bag, slot) : nullptr;
        if (slot >= 0 && !there) {
            q = 1.0f;
        } else if (there) {
            auto a = static_cast<float>(p);
            auto b = static_cast<float>(there->GetValue(true));
            // For goods coming in, `q` is 1 for an empty slot. For a slot it would replace, `q` is
            // the gain over the current item, capped at 1: for example, 150 against 100 gives 0.5.
            // An item worth no more gives 0.
            q = (p == 0 || a <= b) ? 0.0f : b == 0.0f ? 1.0f : std::min(a / b - 1.0f, 1.0f);
        }
    }
    return (DefinitionFloat("TradeAdditionPercent") * q + GetSellPercent(ActorCovenantOffersTuning(), p)) *
           static_cast<float>(p);
}

std::unique_ptr<ItemBase> ActorCovenant::RemoveStoredItem(int32_t bag, int32_t slot)
{
    // Only the goods bag is taken from, and an empty slot gives nothing.
    if (bag != kGoodsBag || !inventory->GetItem(bag, slot))
        return nullptr;
    std::unique_ptr<ItemBase> item = inventory->RemoveAt(bag, slot);
    int32_t named = ActorCovenantPackItem(bag, slot);
    int32_t count = gCovenantHost ? std::min(gCovenantHost->GetCovenantCount(), kMaxCovenants) : 0;
    // Every pending offer that names this slot is withdrawn, since its item is gone.
    for (int32_t u = 0; u < count; ++u)
        if (const Offer* pending = GetPendingOffer(u); pending && ActorCovenantNamesItem(*pending, 0, named))
            WithdrawOffer(u, false);
    return item;
}

bool ActorCovenant::GiveStoredItem(std::unique_ptr<ItemBase>& item, int32_t)
{
    // Always stores the item and reports success.
    StoreItem(std::move(item));
    return true;
}

// ---- Rumours ------------------------------------------------------------------------------------------

void ActorCovenant::MaybeStartRumor(int32_t u)
{
    Covenant* them = gCovenantHost ? gCovenantHost->GetCovenant(u) : nullptr;
    const CovenantDefinition* definition = Definition();
    if (!them || them == this || !definition)
        return;
    float x = std::clamp(GetRelation(u), 0.0f, 100.0f);
    // The curve is read at the relation clamped to 0 through 100, and passes when it beats a draw
    // in [0, 100).
    if (!(definition->rumorChance.At(x) > DrawRandomScaled(RandomStream::GameData, 100.0f)))
        return;
    float quick = std::max(0.0f, DefinitionFloat("RumorChanceQuick"));
    float planned = std::max(0.0f, DefinitionFloat("RumorChancePlanned"));
    float crafted = std::max(0.0f, DefinitionFloat("RumorChanceCrafted"));
    // A weighted draw picks the quick, planned or well-crafted level, with negative weights
    // counted as zero.
    float r = DrawRandomScaled(RandomStream::GameData, quick + planned + crafted);
    int32_t level = r < quick ? RumorLevel::Quick : r < quick + planned ? RumorLevel::Planned : RumorLevel::WellCrafted;
    // The cost is the level's tuned cost times the target leader's level, rounded up. For example,
    // 50 at leader level 3 costs 150. The rumour starts only when this covenant's money covers it.
    double cost = std::ceil(static_cast<double>(ActorCovenantOffersTuning().rumorCostPerLevel[static_cast<size_t>(level)]) *
                            them->leaderLevel);
    if (std::isfinite(cost) && statistics.Get(CovenantStat::Money) >= cost)
        gCovenantHost->StartRumor(level, this, them);
}
