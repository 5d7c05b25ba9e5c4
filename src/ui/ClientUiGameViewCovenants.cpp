// ClientUiGameViewCovenants -- the interface's view of the covenants over the client's mirrors: the game's covenant list, their relations and rankings, and the local player's covenant mirror with its history and diplomacy records.
#include "ui/ClientUiGameView.h"

#include "client/ClientApp.h"
#include "client/ClientMessages.h"
#include "client/CovenantRankings.h"
#include "client/EntityClient.h"
#include "client/GameClient.h"
#include "client/LocalPlayerLink.h"
#include "client/PlayerClient.h"
#include "client/PlayerCovenantClient.h"
#include "client/RecruitClient.h"
#include "core/ColorCode.h"
#include "core/EngineEnums.h"
#include "rules/Formulas.h"
#include "rules/GameData.h"
#include "rules/GameSystemTuning.h"
#include "rules/RulesEnums.h"
#include "ui/widgets/UISkillSlotRecruit.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Answers null without a game client or for an index outside 0 to the covenant count minus one, so
// callers need only check the pointer.
const CovenantClient* ViewCovenant(int32_t index)
{
    if (!gGameClient || index < 0 || index >= gGameClient->GetCovenantCount())
        return nullptr;
    return gGameClient->GetCovenant(index, false);
}

// The local player's own covenant mirror; none without a player or a covenant.
PlayerCovenantClient* ViewCovenantMirror()
{
    PlayerClient* player = gClientApp ? gClientApp->GetLocalPlayer() : nullptr;
    return player ? player->GetCovenant() : nullptr;
}

// What only the player's own mirror knows: the host's alerts, the offers waiting on an answer,
// the NPC the player targets that could join (the update's last recruit record) and whether the
// covenant is defeated. A won world ends every covenant of the list, the player's among them, so
// the list's flag would read a win as a loss.
void ViewOwnFlags(UiCovenantFacts& out)
{
    // Callers must have a covenant mirror, since it is used without a check; GetCovenantState only
    // calls this after ViewCovenantMirror answers non-null. The fields written here overwrite the
    // ones GetCovenantState took from the game's covenant list, such as defeated and beingRaided.
    const PlayerCovenantClient* mirror = ViewCovenantMirror();
    out.defeated = mirror->eliminated;
    out.beingRaided = mirror->GetAlertFlag(0);
    out.beingAttacked = mirror->GetAlertFlag(1);
    // FindCovenantRecord answers -1 when no record waits, so any other value means some covenant's
    // offer is pending.
    out.hasPendingDiplomacy = mirror->FindCovenantRecord() != -1;
    out.potentialRecruit = mirror->GetHero().entityNumber;
    // The client is not told the partner: it sees the other covenant's leader in the player's
    // party, where only a shared adventure puts a member of another covenant.
    const PlayerClient* player = gClientApp ? gClientApp->GetLocalPlayer() : nullptr;
    // If several members belong to other covenants, the last one in party order wins. Without a
    // player or game client the loop does nothing, and adventurePartner keeps the default that
    // GetCovenantState reset it to.
    for (size_t n = 0; player && gGameClient && n < player->party.size(); ++n) {
        const EntityClient* member = gGameClient->GetEntity(player->party[n]);
        // Members with no covenant (a negative index) and members of the player's own covenant are
        // skipped, so only a foreign covenant counts as the partner.
        if (member && member->covenantIndex >= 0 && member->covenantIndex != mirror->index)
            out.adventurePartner = member->covenantIndex;
    }
}

} // namespace

// Answers -1 when there is no local player or the player has no covenant.
int32_t ClientUiGameView::GetPlayerCovenantIndex() const
{
    const PlayerCovenantClient* mirror = ViewCovenantMirror();
    return mirror ? mirror->index : -1;
}

int32_t ClientUiGameView::GetCovenantCount() const
{
    return gGameClient ? gGameClient->GetCovenantCount() : 0;
}

bool ClientUiGameView::GetCovenant(int32_t index, UiCovenantFacts& out) const
{
    // GetCovenantState resets out, so the traits below start from an empty list and end with
    // exactly kMaxCovenantTraits entries. The covenant lookup after it cannot be null, because the
    // same index just succeeded.
    if (!GetCovenantState(index, out))
        return false;
    const CovenantClient* covenant = ViewCovenant(index);
    for (int32_t slot = 0; slot < kMaxCovenantTraits; ++slot)
        out.traits.push_back(covenant->GetTraitId(slot));
    out.name = covenant->GetShownName();
    // The closing code returns to the normal text colour, so text placed after the name is not
    // tinted with the covenant's colour.
    out.coloredName = MakeColorCode(out.colorIndex) + out.name + MakeColorCode(kNormalTextColor);
    return true;
}

// Appends to out and never clears it; on an unknown index it answers false and leaves out as it
// was.
bool ClientUiGameView::AppendCovenantName(int32_t index, bool colored, std::string& out) const
{
    const CovenantClient* covenant = ViewCovenant(index);
    if (!covenant)
        return false;
    // As GetCovenant's coloured name, written into the text's own room.
    if (colored)
        out += MakeColorCode(covenant->GetColor());
    out += covenant->GetShownName();
    if (colored)
        out += MakeColorCode(kNormalTextColor);
    return true;
}

bool ClientUiGameView::GetCovenantState(int32_t index, UiCovenantFacts& out) const
{
    const CovenantClient* covenant = ViewCovenant(index);
    if (!covenant)
        return false;
    // Clearing first means no field from an earlier query survives, including the own-covenant
    // fields that only ViewOwnFlags fills.
    out = UiCovenantFacts{};
    out.homeHealth = covenant->GetHomeHealth();
    out.maxHomeHealth = covenant->GetHomeMaxHealth();
    // A covenant counts as raiding whenever it has a target, that is, whenever targetCovenant is
    // zero or more.
    out.raiding = covenant->targetCovenant >= 0;
    out.targetCovenant = covenant->targetCovenant;
    out.beingRaided = covenant->recordFlag;
    out.defeated = covenant->eliminated;
    out.colorIndex = covenant->GetColor();
    out.strength = covenant->ComputeStrength();
    out.baseTaxes = covenant->GetBaseIncome();
    out.taxes = covenant->GetTotalTaxes();
    out.guardCosts = covenant->statistics.Get(CovenantStat::GuardCosts);
    // The own-covenant flags are only added for the player's covenant, and only when its mirror
    // exists.
    if (ViewCovenantMirror() && index == GetPlayerCovenantIndex())
        ViewOwnFlags(out);
    return true;
}

int32_t ClientUiGameView::GetTreaty(int32_t from, int32_t to) const
{
    // Without a game client, any pair of covenants answers 1.
    return gGameClient ? gGameClient->GetRankings().GetTreatyState(from, to) : 1;
}

bool ClientUiGameView::HasTradeRoute(int32_t a, int32_t b) const
{
    // Any nonzero route kind counts as a route; a missing treaty record gives kind 0.
    return GetTradeRouteKind(a, b) != 0;
}

bool ClientUiGameView::GetCovenantStat(int32_t covenant, int32_t index, int32_t& out) const
{
    const CovenantClient* mirror = ViewCovenant(covenant);
    // The index is checked against the covenant's own statistics count, so an out-of-range index
    // answers false instead of reading past the list.
    if (!mirror || index < 0 || index >= mirror->statistics.GetCount())
        return false;
    out = mirror->statistics.Get(index);
    return true;
}

bool ClientUiGameView::GetCovenantFunStat(int32_t covenant, int32_t index, int32_t& out) const
{
    const PlayerCovenantClient* mirror = ViewCovenantMirror();
    // Only the player's own covenant has tracked totals on the client, so any other covenant
    // answers false.
    if (!mirror || covenant != mirror->index || index < 0 || index >= PlayerCovenantClient::kTrackedValues)
        return false;
    out = mirror->GetTrackedTotal(index);
    return true;
}

int32_t ClientUiGameView::GetCovenantByPower(int32_t position) const
{
    return gGameClient ? gGameClient->GetRankings().GetPowerRankCovenant(position) : -1;
}

int32_t ClientUiGameView::GetCovenantPowerRank(int32_t covenant) const
{
    return gGameClient ? gGameClient->GetRankings().GetPowerRank(covenant) : -1;
}

int32_t ClientUiGameView::GetCovenantInfluenceRank(int32_t covenant) const
{
    return gGameClient ? gGameClient->GetRankings().GetInfluenceRank(covenant) : -1;
}

float ClientUiGameView::GetOwnRelation(int32_t from, int32_t to) const
{
    const CovenantClient* covenant = ViewCovenant(from);
    // Reads the relation the from-covenant's own mirror holds, unlike GetRelation, which reads the
    // rankings; it gives 0 when either the covenant or the relation is missing.
    return covenant && covenant->HasRelation(to) ? covenant->GetRelation(to) : 0.0f;
}

int32_t ClientUiGameView::GetTradeRouteIncome(int32_t covenant, int32_t partner) const
{
    const CovenantClient* mirror = ViewCovenant(covenant);
    // No covenant, no relation or route kind 0 gives zero income. Otherwise the income is computed
    // from the covenant's base income, the route kind and the relation's time stamp.
    if (!mirror || !mirror->HasRelation(partner) || mirror->GetTradeRouteKind(partner) == 0)
        return 0;
    return mirror->GetTradeRouteIncome(mirror->GetBaseIncome(), partner, mirror->GetTradeRouteKind(partner),
                                       mirror->GetRelationTimeStamp(partner));
}

int32_t ClientUiGameView::GetTradePartner() const
{
    return gGameClient ? gGameClient->selectedCovenant : -1;
}

float ClientUiGameView::GetOfferSecondsLeft(int32_t covenant) const
{
    const PlayerCovenantClient* mirror = ViewCovenantMirror();
    // -1 means no answer, given when the player's mirror or the game client is missing; otherwise
    // the time is measured against the game client's clock.
    return mirror && gGameClient ? mirror->GetOfferSecondsLeft(covenant, gGameClient->clock) : -1.0f;
}

bool ClientUiGameView::IsOfferADemand(int32_t covenant) const
{
    const PlayerCovenantClient* mirror = ViewCovenantMirror();
    return mirror && mirror->IsDemandFrom(covenant);
}

float ClientUiGameView::GetRelation(int32_t from, int32_t to) const
{
    return gGameClient ? gGameClient->GetRankings().GetRelationValue(from, to) : 0.0f;
}

int32_t ClientUiGameView::GetTradeRouteKind(int32_t from, int32_t to) const
{
    if (!gGameClient)
        return 0;
    // Without a treaty record between the two covenants there is no route, so the kind is 0.
    std::optional<RelationRecord> record = gGameClient->GetRankings().GetTreatyRecord(from, to);
    return record ? record->tradeRoute : 0;
}

bool ClientUiGameView::HasCovenantMirror() const
{
    return ViewCovenantMirror() != nullptr;
}

int32_t ClientUiGameView::GetHistoryCount() const
{
    const PlayerCovenantClient* mirror = ViewCovenantMirror();
    return mirror ? static_cast<int32_t>(mirror->GetHistory().size()) : 0;
}

bool ClientUiGameView::GetHistoryValue(int32_t point, int32_t covenant, int32_t value, int32_t& out) const
{
    const PlayerCovenantClient* mirror = ViewCovenantMirror();
    constexpr int32_t kValues = PlayerCovenantClient::kSampledStats;
    // Only the lower bound of covenant is checked here. Its upper bound is enforced by the sample
    // size check below.
    if (!mirror || point < 0 || point >= GetHistoryCount() || covenant < 0 || value < 0 || value >= kValues)
        return false;
    const std::vector<int32_t>& sample = mirror->GetHistory()[static_cast<size_t>(point)];
    // Each sample lays out kValues entries per covenant in covenant order. If kValues were 4,
    // covenant 2's value 1 would sit at 2*4+1 = 9.
    size_t at = static_cast<size_t>(covenant) * kValues + static_cast<size_t>(value);
    // A point taken before the covenant existed holds nothing of it.
    if (at >= sample.size())
        return false;
    out = sample[at];
    return true;
}

int32_t ClientUiGameView::FindDiplomacyRecord() const
{
    const PlayerCovenantClient* mirror = ViewCovenantMirror();
    return mirror ? mirror->FindCovenantRecord() : -1;
}

// A record's kind is the first word of its first entry.
int32_t ClientUiGameView::GetDiplomacyRecordKind(int32_t covenant) const
{
    PlayerCovenantClient* mirror = ViewCovenantMirror();
    const auto* record = mirror ? mirror->GetCovenantRecord(covenant) : nullptr;
    // Answers 0 when there is no mirror, no record for the covenant, or the record has no entries.
    return record && !record->empty() ? record->front()[0] : 0;
}

void ClientUiGameView::SetPlayerTrading(bool on) const
{
    // Only the local player's trade flag changes; without a player nothing happens.
    if (PlayerClient* player = gClientApp ? gClientApp->GetLocalPlayer() : nullptr)
        player->tradeFlag = on;
}

void ClientUiGameView::SetDiplomacyText(int32_t covenant, int32_t kind) const
{
    // Without a game client the text is not set.
    if (gGameClient)
        gGameClient->GetMessages().SetDiplomacyText(covenant, kind);
}

void ClientUiGameView::ShowAllDiplomacyRecords() const
{
    // Like the calls near it that reach the mirror or the link, this does nothing when the target
    // is missing.
    if (PlayerCovenantClient* mirror = ViewCovenantMirror())
        mirror->ShowAllCovenantRecords();
}

void ClientUiGameView::ForgetAnsweredOffer() const
{
    if (PlayerCovenantClient* mirror = ViewCovenantMirror())
        mirror->ForgetAnswered();
}

void ClientUiGameView::OfferHelpTopic(const std::string& topic) const
{
    if (LocalPlayerLink* link = gClientApp ? gClientApp->GetLink() : nullptr)
        link->OfferHelpTopic(topic);
}

bool ClientUiGameView::GetRumorCost(int32_t covenant, int32_t kind, int32_t& cost) const
{
    // An unknown covenant answers false and leaves cost untouched; otherwise the covenant's own
    // answer decides and fills cost.
    const CovenantClient* target = ViewCovenant(covenant);
    return target && target->GetRumorCost(kind, cost);
}

const IntArray* ClientUiGameView::GetSelectedRecruitStats() const
{
    // The recruit comes from the recruit skill slot widget's selection, so the stats are null when
    // nothing is selected there.
    const RecruitClient* recruit = UISkillSlotRecruit::GetSelectedRecruit();
    return recruit ? &recruit->stats : nullptr;
}

bool ClientUiGameView::GetSelectedRecruitList(std::vector<int32_t>& entries) const
{
    const RecruitClient* recruit = UISkillSlotRecruit::GetSelectedRecruit();
    if (!recruit)
        return false;
    // The selected recruit's id list replaces whatever entries held; with no selection, entries is
    // left unchanged and false is returned.
    entries = recruit->idList;
    return true;
}
