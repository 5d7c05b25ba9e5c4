// Game -- treaty changes, trade routes and raids between covenants, applied to both sides, passed on and announced to the players.
#include "server/Game.h"

#include "core/DebugSystem.h"
#include "core/LocSystem.h"
#include "core/StringUtil.h"
#include "covenants/Covenant.h"
#include "rules/RulesEnums.h"
#include "rules/covenants/DiplomacyText.h"

#include <algorithm>

namespace {

// DeclareWar queues the war sound as a world event once per call, so each nested war a follow-up
// brings queues another; StartRaid plays the raid sound at the first player.
constexpr const char* kGameDiplomacyWarSound = "Sounds/declaredWar.ogg";
constexpr const char* kGameDiplomacyRaidSound = "Sounds/startedRaid.ogg";
// Lifestone health thresholds: below 0.5 the covenant is reported threatened, below 0.25 in
// danger. For example, 0.3 gives the threatened line, 0.1 the danger line, and 0.6 sends nothing.
constexpr float kGameDiplomacyDangerFraction = 0.25f;
constexpr float kGameDiplomacyThreatFraction = 0.5f;
// Trade-offer kinds whose amounts both sides can offset: influence, money and crystals.
constexpr int32_t kGameDiplomacyNettedKinds[] = {TradeOfferKind::Influence, TradeOfferKind::LeaderMoney,
                                                 TradeOfferKind::CovenantMoney};

// Pacts are the treaties that a change to Peace, War or Raid cancels, which is what triggers
// BroadcastPactCancelled.
bool GameDiplomacyIsPact(int32_t treaty)
{
    return treaty == CovenantTreaty::NonAggressionPact || treaty == CovenantTreaty::MutualProtectionPact ||
           treaty == CovenantTreaty::Alliance;
}

// War and Raid both count as hostile, so DeclareWar skips a third already fighting the declarer,
// and HonourAlliance pulls an ally into either kind.
bool GameDiplomacyIsHostile(int32_t treaty)
{
    return treaty == CovenantTreaty::War || treaty == CovenantTreaty::Raid;
}

std::string GameDiplomacyLine(const Covenant& covenant)
{
    return DiplomacyText::CovenantLine(covenant);
}

} // namespace

// Every diplomacy loop goes through this lookup, so an eliminated covenant never joins a war,
// hears a broadcast or starts a treaty.
Covenant* Game::FindLivingCovenant(int32_t index) const
{
    Covenant* covenant = GetCovenant(index);
    return covenant && !covenant->eliminated ? covenant : nullptr;
}

void Game::AnnounceDiplomacy(int32_t first, int32_t second, int32_t treaty, bool silent)
{
    Covenant* a = FindLivingCovenant(first);
    Covenant* b = FindLivingCovenant(second);
    if (!a || !b || a == b || treaty < 0 || treaty >= CovenantTreaty::kCount)
        return;
    // AnnounceDiplomacy can recurse through FollowUpTreaty into DeclareWar or JoinPartnersWar and
    // back, once per ally or protector pulled in. The depth counter bounds such chains, and a
    // change past the limit is dropped with a warning.
    if (diplomacyDepth >= kMaxDiplomacyDepth) {
        DebugSystem::Print(kPrintWarning, "Diplomacy follow-ups nest deeper than %d; the change %d %d %d is dropped\n",
                           kMaxDiplomacyDepth, first, second, treaty);
        return;
    }
    // This runs before the no-change return, so any treaty attempt by the first player's covenant
    // sets the flag, even one that changes nothing.
    if (!leftStartLevel && static_cast<const EntityCovenant*>(a) == GetFirstPlayerCovenant())
        leftStartLevel = true;
    // Both old states are read before anything is set. They decide which side hears OnWarStarted,
    // and the first side's old state picks the peace message.
    int32_t ab = a->GetTreatyState(b->index);
    int32_t ba = b->GetTreatyState(a->index);
    // A war between covenants where one raids the other stays a raid, quietly.
    if (treaty == CovenantTreaty::War && (a->targetCovenant == b->index || b->targetCovenant == a->index)) {
        treaty = CovenantTreaty::Raid;
        silent = true;
    }
    // When both sides already hold the treaty, nothing is announced or followed up. This is what
    // ends recursion when a follow-up re-declares a war already fought.
    if (ab == treaty && ba == treaty)
        return;
    // Only the second side's old treaty is checked. For example, Alliance turning to Peace or War
    // broadcasts the cancelled pact to every living covenant.
    bool endsPact = treaty == CovenantTreaty::Peace || GameDiplomacyIsHostile(treaty);
    if (GameDiplomacyIsPact(ba) && endsPact)
        BroadcastPactCancelled(*a, *b);
    a->SetTreaty(b->index, treaty, elapsed);
    b->SetTreaty(a->index, treaty, elapsed);
    // Each side is told of its own changed state, as the covenant's own setter tells it: a rival
    // thinks less of the one it now fights.
    if (ab != treaty)
        a->OnWarStarted(b->index);
    if (ba != treaty)
        b->OnWarStarted(a->index);
    if (!silent)
        AnnounceTreaty(*a, *b, treaty, ab);
    // Only the follow-ups are counted in depth, so the announcement of the change itself never
    // counts against the limit.
    ++diplomacyDepth;
    FollowUpTreaty(*a, *b, treaty);
    --diplomacyDepth;
}

// A war message goes only to the covenant declared on. Peace, alliance and pact news go to
// everyone, and Raid falls to the default and prints nothing here, because StartRaid sends its own
// message.
void Game::AnnounceTreaty(Covenant& first, Covenant& second, int32_t treaty, int32_t oldTreaty)
{
    std::string one = GameDiplomacyLine(first);
    std::string two = GameDiplomacyLine(second);
    std::string pact = DiplomacyText::Treaty(treaty);
    switch (treaty) {
    case CovenantTreaty::War:
        // JoinPartnersWar passes the enemy as first and the joiner as second. In that case the
        // joiner is told it honours its treaty with the partner rather than being told of a plain
        // declaration.
        if (&second == warJoiner && warJoinerPartner) {
            // The enemy declared nothing: the joiner keeps its treaty with its partner.
            std::string honoured = DiplomacyText::Treaty(second.GetTreatyState(warJoinerPartner->index));
            AnnounceForCovenant(&second, 0,
                                MakeLocToken("DeclareWarHonorTreaty", "%s %s %s %s %s", two.c_str(), honoured.c_str(),
                                             GameDiplomacyLine(*warJoinerPartner).c_str(), pact.c_str(), one.c_str()));
            break;
        }
        AnnounceForCovenant(&second, 0, MakeLocToken("XDeclaresWarOnY", "%s %s %s", one.c_str(), pact.c_str(),
                                                     two.c_str()));
        break;
    case CovenantTreaty::Peace:
        // oldTreaty is the first side's previous state, so ending a pact reads as a cancellation
        // naming the old pact rather than as a new peace.
        if (GameDiplomacyIsPact(oldTreaty)) {
            std::string ended = DiplomacyText::Treaty(oldTreaty);
            SendMessage(MakeLocToken("XCancelledTreatyWithY", "%s %s %s", one.c_str(), ended.c_str(), two.c_str()),
                        kMessageNewsKind);
        } else {
            SendMessage(MakeLocToken("XAndYDeclarePeace", "%s %s", one.c_str(), two.c_str()), kMessageNewsKind);
        }
        break;
    case CovenantTreaty::Alliance:
        SendMessage(MakeLocToken("XAndYHaveForgedAnAlliance", "%s %s %s", one.c_str(), two.c_str(), pact.c_str()),
                    kMessageNewsKind);
        break;
    case CovenantTreaty::NonAggressionPact:
    case CovenantTreaty::MutualProtectionPact:
        SendMessage(MakeLocToken("XAndYHaveSignedZTreaty", "%s %s %s", one.c_str(), two.c_str(), pact.c_str()),
                    kMessageNewsKind);
        break;
    default:
        break;
    }
}

void Game::FollowUpTreaty(Covenant& first, Covenant& second, int32_t treaty)
{
    switch (treaty) {
    // Both War and Raid run DeclareWar with the first covenant as declarer, so a raid also closes
    // trade routes and calls in the target's protectors.
    case CovenantTreaty::War:
    case CovenantTreaty::Raid:
        DeclareWar(first, second);
        break;
    case CovenantTreaty::Peace:
        // Making peace, each lets the other go: its members hate the other's no longer, and a
        // raid on the other ends.
        first.ForgetCovenant(second);
        second.ForgetCovenant(first);
        break;
    case CovenantTreaty::MutualProtectionPact:
        // Each direction is run because each side has its own raiders and its own treaties with
        // third covenants.
        HonourProtectionPact(first, second);
        HonourProtectionPact(second, first);
        break;
    case CovenantTreaty::Alliance:
        HonourAlliance(first, second);
        HonourAlliance(second, first);
        break;
    default:
        break;
    }
}

// Every living third whose raid targets the partner is put at war with the side, unless the side
// holds a protection pact or alliance with that third.
void Game::HonourProtectionPact(Covenant& side, Covenant& partner)
{
    // By index: a follow-up may change what the list's covenants hold, never the list itself.
    for (int32_t i = 0; i < GetCovenantCount(); ++i) {
        Covenant* third = FindLivingCovenant(i);
        if (!third || third == &side || third == &partner || third->targetCovenant != partner.index)
            continue;
        int32_t toThird = side.GetTreatyState(third->index);
        if (toThird != CovenantTreaty::MutualProtectionPact && toThird != CovenantTreaty::Alliance)
            JoinPartnersWar(side, partner, *third);
    }
}

// Any third at war with or raiding the partner is put at war with the ally unless the ally is
// itself allied to it. For example, A allied to B, C at war with B, and A at peace with C leads to
// C declaring war on A.
void Game::HonourAlliance(Covenant& ally, Covenant& partner)
{
    for (int32_t i = 0; i < GetCovenantCount(); ++i) {
        Covenant* third = FindLivingCovenant(i);
        if (!third || third == &ally || third == &partner ||
            !GameDiplomacyIsHostile(third->GetTreatyState(partner.index)))
            continue;
        if (ally.GetTreatyState(third->index) != CovenantTreaty::Alliance)
            JoinPartnersWar(ally, partner, *third);
    }
}

void Game::JoinPartnersWar(Covenant& joiner, Covenant& partner, Covenant& enemy)
{
    // These fields are read by AnnounceTreaty and DeclareWar inside the nested call. DeclareWar
    // clears them at its start, so the wars it brings in turn are told as their own.
    warJoiner = &joiner;
    warJoinerPartner = &partner;
    AnnounceDiplomacy(enemy.index, joiner.index, CovenantTreaty::War, false);
    // A war already fought reaches no follow-up to clear them.
    warJoiner = nullptr;
    warJoinerPartner = nullptr;
}

void Game::DeclareWar(Covenant& declarer, Covenant& target)
{
    // The joined war's route is told as closed by it; the wars this one brings are their own.
    bool joined = warJoiner == &target;
    warJoiner = nullptr;
    warJoinerPartner = nullptr;
    // The route kind is taken before closing, as the larger of the two sides' kinds; for example,
    // 0 and 2 gives 2, so the closed-by-war message can name it.
    int32_t route = std::max(declarer.GetTradeRouteKind(target.index), target.GetTradeRouteKind(declarer.index));
    SetTradeRoute(&declarer, &target, 0, joined);
    // In a joined war the closure is silent in SetTradeRoute and is told only here, and only to
    // the declarer, when a route existed and is now gone.
    if (joined && route != 0 && declarer.GetTradeRouteKind(target.index) == 0)
        AnnounceForCovenant(&declarer, 0,
                            MakeLocToken("XTradeRouteWithYClosedByWar", "%s %s %s", GameDiplomacyLine(target).c_str(),
                                         DiplomacyText::TradeRoute(route).c_str(), GameDiplomacyLine(declarer).c_str()));
    target.OnWarDeclaredOn(declarer);
    for (int32_t i = 0; i < GetCovenantCount(); ++i) {
        Covenant* third = FindLivingCovenant(i);
        if (!third || third == &declarer || third == &target)
            continue;
        int32_t s1 = declarer.GetTreatyState(third->index);
        int32_t s2 = target.GetTreatyState(third->index);
        if (GameDiplomacyIsHostile(s1))
            continue;
        // A third steps in for the target only where its treaty with the declarer does not match
        // the one it holds with the target. Protection is skipped if it also protects or allies
        // with the declarer, and alliance is skipped if it is also allied to the declarer.
        bool protects = s2 == CovenantTreaty::MutualProtectionPact && s1 != CovenantTreaty::MutualProtectionPact &&
                        s1 != CovenantTreaty::Alliance;
        bool allied = s2 == CovenantTreaty::Alliance && s1 != CovenantTreaty::Alliance;
        if (!protects && !allied)
            continue;
        // The war is declared silently so that the third hears the honour message below instead of
        // the plain declaration.
        AnnounceDiplomacy(third->index, declarer.index, CovenantTreaty::War, true);
        std::string honoured = DiplomacyText::Treaty(s2);
        std::string war = DiplomacyText::Treaty(CovenantTreaty::War);
        AnnounceForCovenant(third, 0,
                            MakeLocToken("DeclareWarHonorTreaty", "%s %s %s %s %s", GameDiplomacyLine(*third).c_str(),
                                         honoured.c_str(), GameDiplomacyLine(target).c_str(), war.c_str(),
                                         GameDiplomacyLine(declarer).c_str()));
    }
    WorldEventRequest sound;
    sound.name = kGameDiplomacyWarSound;
    QueueWorldEvent(sound);
}

void Game::SetTradeRoute(Covenant* first, Covenant* second, int32_t kind, bool silent)
{
    // Pointers that are no longer the covenant stored at their own index are refused, so a
    // covenant that was replaced cannot take a route.
    if (!first || !second || first == second || first->eliminated || second->eliminated ||
        first != GetCovenant(first->index) || second != GetCovenant(second->index))
        return;
    int32_t ab = first->GetTradeRouteKind(second->index);
    int32_t ba = second->GetTradeRouteKind(first->index);
    // A route already in force keeps its start, so its income keeps growing.
    if (ab != kind)
        first->SetTradeRoute(second->index, kind, elapsed);
    if (ba != kind)
        second->SetTradeRoute(first->index, kind, elapsed);
    std::string one = GameDiplomacyLine(*first);
    std::string two = GameDiplomacyLine(*second);
    // Closing does nothing when neither side had a route. Otherwise the broadcast and message name
    // the first side's old kind.
    if (kind == 0) {
        if (ab == 0 && ba == 0)
            return;
        BroadcastTradeRouteChanged(*first, *second, ab);
        if (!silent) {
            std::string route = DiplomacyText::TradeRoute(ab);
            AnnounceForCovenant(first, 0, MakeLocToken("XCancelledYTradeRouteWithZ", "%s %s %s", one.c_str(),
                                                       route.c_str(), two.c_str()));
        }
        return;
    }
    // Opening is announced only when at least one side actually changed kind.
    if (!silent && !(ab == kind && ba == kind)) {
        std::string route = DiplomacyText::TradeRoute(kind);
        AnnounceForCovenant(first, 0,
                            MakeLocToken("XAndYStartZTradeRoute", "%s %s %s", one.c_str(), two.c_str(), route.c_str()));
    }
}

void Game::StartRaid(int32_t raider, int32_t raided)
{
    Covenant* a = GetCovenant(raider);
    Covenant* b = GetCovenant(raided);
    if (!a || !b || a == b)
        return;
    // The raided covenant hears of the raid and reacts before the Raid treaty is set and its
    // follow-up war runs.
    AnnounceForCovenant(b, 0, MakeLocToken("XIsRaidingY", "%s %s", GameDiplomacyLine(*a).c_str(),
                                           GameDiplomacyLine(*b).c_str()));
    b->OnRaidStarted(*a);
    AnnounceDiplomacy(raider, raided, CovenantTreaty::Raid, false);
    QueueSoundAtFirstPlayer(kGameDiplomacyRaidSound, 0.0f, 0.0f);
}

void Game::StopRaid(int32_t raider, int32_t raided)
{
    Covenant* a = GetCovenant(raider);
    Covenant* b = GetCovenant(raided);
    if (!a || !b || a == b)
        return;
    // The raider's target is cleared first, so the War set below is not turned back into a Raid by
    // the raider's own target.
    a->targetCovenant = -1;
    if (a->eliminated || b->eliminated || a->GetTreatyState(b->index) != CovenantTreaty::Raid)
        return;
    SendMessage(MakeLocToken("XHasStoppedRaidingY", "%s %s", GameDiplomacyLine(*a).c_str(),
                             GameDiplomacyLine(*b).c_str()),
                kMessageNewsKind);
    // The raid's end told that the war goes on: no one declares the war the raid already was.
    AnnounceDiplomacy(raider, raided, CovenantTreaty::War, true);
    // Each side drops its raid state only after the treaty has turned back to war.
    a->StopRaid();
    b->StopRaid();
}

void Game::AnnounceLifestone(int32_t covenant, float healthFraction)
{
    Covenant* living = FindLivingCovenant(covenant);
    if (!living || !(healthFraction < kGameDiplomacyThreatFraction))
        return;
    // These keys are sent as they are inside the formatted line, after the covenant's name.
    const char* key = healthFraction < kGameDiplomacyDangerFraction ? "$$CovenantsLifestoneInDanger$$"
                                                                     : "$$CovenantsLifestoneIsThreatened$$";
    SendMessage(StringFormat("%s %s", GameDiplomacyLine(*living).c_str(), key), kMessageNewsKind);
}

void Game::BroadcastPactCancelled(Covenant& first, Covenant& second)
{
    for (int32_t i = 0; i < GetCovenantCount(); ++i)
        if (Covenant* covenant = FindLivingCovenant(i))
            covenant->OnTreatyCancelled(first, second);
}

void Game::BroadcastTradeRouteChanged(Covenant& first, Covenant& second, int32_t kind)
{
    for (int32_t i = 0; i < GetCovenantCount(); ++i)
        if (Covenant* covenant = FindLivingCovenant(i))
            covenant->OnTradeRouteCancelled(first, second, kind);
}

// For each netted kind, positive amounts are summed per side, where side 0 is one side and any
// other value the other. Each side's entries, in list order, are then cut by the smaller total.
// For example, side 0 offers 100 and side 1 offers 30 and 50: the common amount is 80, side 0's
// entry becomes 20, and side 1's entries both become 0.
void Game::NetTradeOffer(TradeOffer& offer)
{
    for (int32_t kind : kGameDiplomacyNettedKinds) {
        int64_t totals[2] = {0, 0};
        // A negative amount offers nothing and takes nothing off.
        for (const TradeOfferEntry& entry : offer.entries)
            if (entry.kind == kind && entry.value > 0)
                totals[entry.side == 0 ? 0 : 1] += entry.value;
        int64_t common = std::min(totals[0], totals[1]);
        int64_t budgets[2] = {common, common};
        for (TradeOfferEntry& entry : offer.entries) {
            if (entry.kind != kind || entry.value <= 0)
                continue;
            int64_t& budget = budgets[entry.side == 0 ? 0 : 1];
            // An entry equal to the remaining budget takes the else branch, which also leaves it
            // at 0 and the budget empty.
            if (entry.value < budget) {
                budget -= entry.value;
                entry.value = 0;
            } else {
                entry.value = static_cast<int32_t>(entry.value - budget);
                budget = 0;
            }
        }
    }
}

// Treaties are set directly, with no announcement, follow-up, OnWarStarted or pact broadcast.
// Eliminated covenants are reset as well, since GetCovenant is used rather than
// FindLivingCovenant.
void Game::SetPeaceWithAll(int32_t covenant)
{
    Covenant* own = GetCovenant(covenant);
    if (!own)
        return;
    for (int32_t i = 0; i < GetCovenantCount(); ++i) {
        Covenant* other = GetCovenant(i);
        if (!other || other == own)
            continue;
        own->SetTreaty(i, CovenantTreaty::Peace, elapsed);
        other->SetTreaty(covenant, CovenantTreaty::Peace, elapsed);
    }
}

// Routes close on both sides with no message and no trade-route broadcast, unlike SetTradeRoute
// with kind 0.
void Game::ClearTradeRoutesOfAll(int32_t covenant)
{
    Covenant* own = GetCovenant(covenant);
    if (!own)
        return;
    for (int32_t i = 0; i < GetCovenantCount(); ++i) {
        Covenant* other = GetCovenant(i);
        if (!other || other == own)
            continue;
        own->SetTradeRoute(i, 0, elapsed);
        other->SetTradeRoute(covenant, 0, elapsed);
    }
}
