// TradeWindow -- the lists of the trade and diplomacy window: what each side holds, its tradeable goods, the treaties, routes and agreements on offer, the two offers, the treaties in force and the covenants an agreement may name.
#include "client/TradeWindow.h"

#include "client/ClientCommandTable.h"
#include "client/GameClient.h"
#include "client/PlayerClient.h"
#include "client/PlayerCovenantClient.h"
#include "core/LocSystem.h"
#include "core/StringUtil.h"
#include "core/UserVarSystem.h"
#include "rules/Formulas.h"
#include "rules/RulesEnums.h"
#include "rules/covenants/DiplomacyText.h"
#include "rules/items/ItemBase.h"
#include "rules/items/ItemDefinition.h"

#include <algorithm>
#include <iterator>

namespace {

// The bags whose goods each side lists: the player's four carried bags, and the loot bag that
// mirrors what the other covenant shows.
constexpr int32_t kTradePlayerBags[] = {2, 3, 4, 5};
// ListItems copies one of these two tables, by side, into a vector, so the player's four bags and
// the loot bag are walked by the same loop.
constexpr int32_t kTradeOtherBags[] = {15};

// Raid counts as war here as much as War does, so either one makes peace worth offering and keeps
// pacts and the shared adventure off the list.
bool TradeListAtWar(int32_t treaty)
{
    return treaty == CovenantTreaty::War || treaty == CovenantTreaty::Raid;
}

// The treaty whose name an entry of kinds 2 to 5 carries.
int32_t TradeListTreatyOf(int32_t kind)
{
    // Callers pass only the kinds Peace through Alliance, so the default case stands for Alliance.
    switch (kind) {
    case TradeOfferKind::Peace: return CovenantTreaty::Peace;
    case TradeOfferKind::NonAggressionPact: return CovenantTreaty::NonAggressionPact;
    case TradeOfferKind::MutualProtectionPact: return CovenantTreaty::MutualProtectionPact;
    default: return CovenantTreaty::Alliance;
    }
}

// A definition marked noDrop rules an item out whatever it is; an item with no definition is
// judged by its type and quality alone.
bool TradeListIsTradeable(const ItemBase& item)
{
    // The definition can be absent, so it is checked before noDrop is read.
    const ItemDefinition* definition = item.GetDefinition();
    if (definition && definition->noDrop)
        return false;
    int32_t type = item.GetItemType();
    // Relics, chests and either hand's gear qualify at any quality; anything else needs a quality
    // above Normal.
    return type == ItemType::Relic || type == ItemType::Chest || type == ItemType::HandPrimary ||
           type == ItemType::HandSecondary || item.GetQuality() > ItemRarity::Normal;
}

// An item's row shows its tooltip, and beside it what the player (or the recruit or house post
// the comparison keys chose) has in its place.
void TradeListItemHelp(PlayerClient& player, const ItemBase& item, ListEntry& row)
{
    // The tooltip is built against the player's stats into helpText, and the comparison with what
    // is worn goes into row.extra.
    ItemTooltipOptions options{player.GetStats()};
    item.BuildTooltip(options, row.helpText);
    player.BuildEquippedComparison(&item, options, row.extra);
}

ListEntry TradeListRow(std::string text, std::string command)
{
    // The row's name is the text shown; its value is the command line run when the row is chosen.
    ListEntry row;
    row.name = std::move(text);
    row.value = std::move(command);
    return row;
}

const char* TradeListAgreementKey(int32_t action)
{
    switch (action) {
    case TradeOfferAction::ProposePeace: return "$$MakePeaceWith$$";
    case TradeOfferAction::JointWar: return "$$DeclareWarOn$$";
    case TradeOfferAction::JointRaid: return "$$Raid$$";
    case TradeOfferAction::MakePeace: return "$$BreakTreatyWith$$";
    // The default covers CancelRoute and any action not named above.
    default: return "$$BreakTradeRouteWith$$";
    }
}

std::string TradeListCrystals(int64_t count)
{
    // The plural ending is added only when the loc system adds plural endings and the count is 2
    // or more, so 1 reads as "$$Crystal$$" and 2 as "$$Crystal$$s".
    bool plural = gLocSystem && gLocSystem->AddsPluralEndings() && count >= 2;
    // The count is cast to int32 before formatting, so only amounts that fit in int32 show as
    // held.
    return StringFormat("%s $$Crystal$$%s", FormatThousands(static_cast<int32_t>(count)).c_str(), plural ? "s" : "");
}

} // namespace

void TradeWindow::RegisterLists()
{
    // Without a command system nothing is registered, and none of the lists below can be asked
    // for.
    if (!gCommandSystem)
        return;
    // Each row pairs a player-side and an other-side provider name with one fill function that
    // takes the side as its argument.
    struct SideList {
        const char* player;
        const char* other;
        void (*fill)(const TradeWindow& trade, int32_t side, std::vector<ListEntry>& rows);
    };
    // The lambdas capture nothing, so each one converts to the plain function pointer the table
    // holds.
    static constexpr SideList kSideLists[] = {
        {"getTradePlayerGold", "getTradeOtherGold",
         [](const TradeWindow& t, int32_t side, std::vector<ListEntry>& rows) { t.ListGold(side, rows); }},
        {"getTradePlayerInfluence", "getTradeOtherInfluence",
         [](const TradeWindow& t, int32_t side, std::vector<ListEntry>& rows) { t.ListInfluence(side, rows); }},
        {"getTradePlayerCrystals", "getTradeOtherCrystals",
         [](const TradeWindow& t, int32_t side, std::vector<ListEntry>& rows) { t.ListCrystals(side, rows); }},
        {"getTradePlayerMoneyInfluence", "getTradeOtherMoneyInfluence",
         [](const TradeWindow& t, int32_t side, std::vector<ListEntry>& rows) {
             // The money-and-influence lists carry influence then crystals, with no gold row.
             t.ListInfluence(side, rows);
             t.ListCrystals(side, rows);
         }},
        {"getTradePlayerAllMoney", "getTradeOtherAllMoney",
         [](const TradeWindow& t, int32_t side, std::vector<ListEntry>& rows) {
             t.ListGold(side, rows);
             t.ListInfluence(side, rows);
             t.ListCrystals(side, rows);
         }},
        {"getTradePlayerItems", "getTradeOtherItems",
         [](const TradeWindow& t, int32_t side, std::vector<ListEntry>& rows) { t.ListItems(side, rows); }},
        {"getTradePlayerTreaties", "getTradeOtherTreaties",
         [](const TradeWindow& t, int32_t side, std::vector<ListEntry>& rows) { t.ListTreaties(side, rows); }},
        {"getTradePlayerOffer", "getTradeOtherOffer",
         [](const TradeWindow& t, int32_t side, std::vector<ListEntry>& rows) { t.ListOffer(t.offer, side, rows); }},
        {"getIncomingTradePlayerOffer", "getIncomingTradeOtherOffer",
         [](const TradeWindow& t, int32_t side, std::vector<ListEntry>& rows) {
             // The incoming lists show GetAnsweredOffer rather than the incoming field, so the
             // selected covenant's waiting offer wins over the last offer heard.
             t.ListOffer(t.GetAnsweredOffer(), side, rows);
         }},
    };
    for (const SideList& list : kSideLists) {
        // fill is copied into each closure because the table row is a loop variable.
        auto fill = list.fill;
        gCommandSystem->RegisterInfoProc(list.player, [fill](std::vector<ListEntry>& rows) {
            // The game client is looked up each time the list is asked for; while there is none,
            // the list stays empty.
            if (gGameClient)
                fill(gGameClient->GetTrade(), kPlayerSide, rows);
        });
        gCommandSystem->RegisterInfoProc(list.other, [fill](std::vector<ListEntry>& rows) {
            if (gGameClient)
                fill(gGameClient->GetTrade(), kOtherSide, rows);
        });
    }
    gCommandSystem->RegisterInfoProc("getCurrentTreaties", [](std::vector<ListEntry>& rows) {
        if (gGameClient)
            gGameClient->GetTrade().ListCurrentTreaties(rows);
    });
    gCommandSystem->RegisterInfoProc("getCovenantsForAgreement", [](std::vector<ListEntry>& rows) {
        if (gGameClient)
            gGameClient->GetTrade().ListCovenantsForAgreement(rows);
    });
    // The NPC list comes from the local covenant's recruits and is empty when the player has no
    // covenant.
    gCommandSystem->RegisterInfoProc("getNpcList", [](std::vector<ListEntry>& rows) {
        if (PlayerCovenantClient* own = GetLocalCovenant())
            own->ListRecruits(rows);
    });
}

// ---- What each side holds ------------------------------------------------------------------------------

void TradeWindow::ListGold(int32_t side, std::vector<ListEntry>& rows) const
{
    // The other side's purse is not mirrored: its row asks for an amount without showing one.
    std::string text = side == kPlayerSide ? FormatMoney(static_cast<int32_t>(GetMoney(side))) : "$$Money$$";
    // The command carries the side, 0 or 1, so the amount chooser knows whose gold it sets.
    rows.push_back(TradeListRow(text, StringFormat("ChooseGoldAmount %d", side)));
}

void TradeWindow::ListInfluence(int32_t side, std::vector<ListEntry>& rows) const
{
    // Influence is cast to int32 for FormatThousands, as the crystal count is.
    std::string amount = FormatThousands(static_cast<int32_t>(GetInfluence(side)));
    rows.push_back(TradeListRow(StringFormat("%s $$Influence$$", amount.c_str()),
                                StringFormat("ChooseInfluenceAmount %d", side)));
}

void TradeWindow::ListCrystals(int32_t side, std::vector<ListEntry>& rows) const
{
    rows.push_back(TradeListRow(TradeListCrystals(GetCrystals(side)), StringFormat("ChooseCrystalsAmount %d", side)));
}

void TradeWindow::ListItems(int32_t side, std::vector<ListEntry>& rows) const
{
    // With no local player, neither side lists any goods, since both read the local inventory.
    PlayerClient* player = ClientCommandTable::GetLocalPlayer();
    if (!player)
        return;
    const InventoryClient& inventory = player->GetInventory();
    // The other side's goods are read from the local inventory too, from the loot bag that mirrors
    // them.
    auto bags = side == kPlayerSide ? std::vector<int32_t>(std::begin(kTradePlayerBags), std::end(kTradePlayerBags))
                                    : std::vector<int32_t>(std::begin(kTradeOtherBags), std::end(kTradeOtherBags));
    for (int32_t bag : bags) {
        for (int32_t slot = 0; slot < inventory.GetSlotCount(bag); ++slot) {
            const ItemBase* item = inventory.GetItem(bag, slot);
            // DescribeEntry reads this place back with the bag in the low 16 bits and the slot in
            // the high 16 bits.
            int32_t place = TradeOfferEntry::PackItemPlace(bag, slot);
            // Empty slots, untradeable items and items already offered from this side are skipped,
            // so an item can be added to the offer only once.
            if (!item || !TradeListIsTradeable(*item) ||
                std::count(offer.begin(), offer.end(), TradeOfferEntry{side, TradeOfferKind::Item, place}) > 0)
                continue;
            ListEntry row = TradeListRow(item->GetDisplayName(), StringFormat("addItemToOffer %d %d", side, place));
            TradeListItemHelp(*player, *item, row);
            rows.push_back(std::move(row));
        }
    }
}

// ---- Treaties, routes and agreements ------------------------------------------------------------------

bool TradeWindow::Holds(int32_t side, int32_t kind) const
{
    // Only the offer being built is searched; the incoming offer never hides a row.
    return std::any_of(offer.begin(), offer.end(),
                       [&](const TradeOfferEntry& e) { return e.side == side && e.kind == kind; });
}

bool TradeWindow::CanAgreeAbout(int32_t action, int32_t side, int32_t third) const
{
    // Own covenant and partner are read first because neither may be the third covenant an
    // agreement names.
    int32_t own = GetOwnCovenant();
    int32_t partner = GetPartner();
    const CovenantClient* candidate = client.GetCovenant(third, false);
    // An unknown, eliminated or party covenant can never be named.
    if (!candidate || third == own || third == partner || candidate->eliminated)
        return false;
    // The treaty is read from the covenant of the side asked for; when that covenant is not found
    // it counts as Peace, which makes ProposePeace, MakePeace and CancelRoute all false.
    const CovenantClient* sideCovenant = client.GetCovenant(SideCovenant(side), false);
    int32_t treaty = sideCovenant ? sideCovenant->GetTreatyState(third) : CovenantTreaty::Peace;
    switch (action) {
    case TradeOfferAction::ProposePeace: return TradeListAtWar(treaty);
    // Breaking a treaty needs one that is neither war nor plain peace, that is a pact or an
    // alliance.
    case TradeOfferAction::MakePeace: return !TradeListAtWar(treaty) && treaty != CovenantTreaty::Peace;
    // A route can be cancelled only when the side's covenant has a nonzero route kind with the
    // third.
    case TradeOfferAction::CancelRoute: return sideCovenant && sideCovenant->GetTradeRouteKind(third) != 0;
    case TradeOfferAction::JointWar: {
        // Whatever the side: a war both parties already fight needs no agreement.
        const CovenantClient* mine = client.GetCovenant(own, false);
        const CovenantClient* theirs = client.GetCovenant(partner, false);
        // If either party's covenant is not found, the joint war is allowed.
        return !(mine && theirs && TradeListAtWar(mine->GetTreatyState(third)) &&
                 TradeListAtWar(theirs->GetTreatyState(third)));
    }
    // JointRaid and any other action are allowed for every covenant that passed the checks above.
    default: return true;
    }
}

void TradeWindow::ListCovenantsForAgreement(std::vector<ListEntry>& rows) const
{
    // The action is 0 when there is no user var system.
    int32_t action = gUserVarSystem ? gUserVarSystem->GetIntByName("AgreementType") : 0;
    int32_t side = GetAgreementSide();
    for (int32_t third = 0; third < client.GetCovenantCount(); ++third) {
        // This is the entry choosing this covenant would add; a covenant already named for this
        // action and side is left out.
        TradeOfferEntry entry{side, TradeOfferKind::JointAction, TradeOfferEntry::PackAgreement(action, third)};
        if (!CanAgreeAbout(action, side, third) || std::count(offer.begin(), offer.end(), entry) > 0)
            continue;
        // The row's value is just the covenant's index, which the caller reads back as its choice.
        rows.push_back(TradeListRow(client.GetCovenantName(third), StringFormat("%d", third)));
    }
}

void TradeWindow::ListTreaties(int32_t side, std::vector<ListEntry>& rows) const
{
    // The partner is read straight from selectedCovenant and is range-checked before use, since it
    // may be -1.
    int32_t partner = client.selectedCovenant;
    const CovenantClient* mine = client.GetCovenant(GetOwnCovenant(), false);
    // No relation record can name a covenant past the 32 a game holds.
    int32_t treaty = mine && partner >= 0 && partner < kMaxCovenants ? mine->GetTreatyState(partner)
                                                                     : CovenantTreaty::Peace;
    bool atWar = TradeListAtWar(treaty);
    // Peace is listed only while at war and not already in the offer.
    if (atWar && !Holds(kBothSides, TradeOfferKind::Peace))
        rows.push_back(TradeListRow(DiplomacyText::Treaty(CovenantTreaty::Peace),
                                    StringFormat("addToOffer %d %d", kBothSides, TradeOfferKind::Peace)));
    // The list starts one step above the current treaty: at Peace it offers the non-aggression
    // pact, mutual protection and alliance; at a mutual protection pact only alliance; at alliance
    // or war the start is past Alliance, so none are offered.
    int32_t firstPact = treaty == CovenantTreaty::Peace                  ? TradeOfferKind::NonAggressionPact
                        : treaty == CovenantTreaty::NonAggressionPact    ? TradeOfferKind::MutualProtectionPact
                        : treaty == CovenantTreaty::MutualProtectionPact ? TradeOfferKind::Alliance
                                                                         : TradeOfferKind::Alliance + 1;
    // Once any pact is in the offer, no other pact is listed.
    bool pactOffered = Holds(kBothSides, TradeOfferKind::NonAggressionPact) ||
                       Holds(kBothSides, TradeOfferKind::MutualProtectionPact) ||
                       Holds(kBothSides, TradeOfferKind::Alliance);
    // The loop steps the kind by one from firstPact to Alliance.
    for (int32_t kind = firstPact; !pactOffered && kind <= TradeOfferKind::Alliance; ++kind)
        rows.push_back(TradeListRow(DiplomacyText::Treaty(TradeListTreatyOf(kind)),
                                    StringFormat("addToOffer %d %d", kBothSides, kind)));
    // The shared adventure is listed only when not at war and not already offered.
    if (!atWar && !Holds(kBothSides, TradeOfferKind::SharedAdventure)) {
        ListEntry row = TradeListRow("$$SharedAdventureTitle$$", "addAdventureToOffer");
        row.helpText = "$$SharedAdventureDesc$$";
        rows.push_back(std::move(row));
    }
    struct Agreement {
        int32_t action;
        int32_t side;
    };
    // Joint war and joint raid always bind both sides; the other three bind the side this list is
    // for.
    const Agreement agreements[] = {{TradeOfferAction::JointWar, kBothSides},
                                    {TradeOfferAction::JointRaid, kBothSides},
                                    {TradeOfferAction::ProposePeace, side},
                                    {TradeOfferAction::MakePeace, side},
                                    {TradeOfferAction::CancelRoute, side}};
    for (const Agreement& agreement : agreements) {
        bool any = false;
        // A menu row appears only when at least one third covenant qualifies; the search stops at
        // the first.
        for (int32_t third = 0; !any && third < client.GetCovenantCount(); ++third)
            any = CanAgreeAbout(agreement.action, agreement.side, third);
        if (any)
            rows.push_back(TradeListRow(std::string(TradeListAgreementKey(agreement.action)) + "...",
                                        StringFormat("chooseOtherCovenant %d %d", agreement.action, agreement.side)));
    }
    // Route is 0 when there is no own covenant or partner.
    int32_t route = mine && partner >= 0 && partner < kMaxCovenants ? mine->GetTradeRouteKind(partner) : 0;
    bool routeOffered = Holds(kBothSides, TradeOfferKind::TradeRoute);
    // Each route kind above the current one and below kCount is offered: with route 1, kinds 2 up
    // to kCount-1 are offered. std::max keeps a negative kind from starting the loop below 1.
    for (int32_t kind = std::max(route, 0) + 1; !routeOffered && kind < TradeRouteType::kCount; ++kind)
        rows.push_back(TradeListRow(DiplomacyText::TradeRoute(kind) + " $$TradeRoute$$",
                                    StringFormat("addTradeRouteToOffer %d", kind)));
}

void TradeWindow::ListCurrentTreaties(std::vector<ListEntry>& rows) const
{
    // GetPartner gives -1 while the client does not hold the covenant, and nothing is listed when
    // it is not found.
    const CovenantClient* partner = client.GetCovenant(GetPartner(), false);
    int32_t own = GetOwnCovenant();
    if (!partner)
        return;
    // The treaty and route are read from the partner's record toward the player's own covenant.
    int32_t treaty = partner->GetTreatyState(own);
    // Plain peace and war get no row; only a pact or an alliance is a treaty in force here.
    if (treaty == CovenantTreaty::NonAggressionPact || treaty == CovenantTreaty::MutualProtectionPact ||
        treaty == CovenantTreaty::Alliance)
        rows.push_back(TradeListRow(DiplomacyText::Treaty(treaty), "MainTreaty"));
    if (int32_t route = partner->GetTradeRouteKind(own); route != 0)
        rows.push_back(TradeListRow(DiplomacyText::TradeRoute(route), "TradeRoute"));
}

// ---- The offers ---------------------------------------------------------------------------------------------

void TradeWindow::ListOffer(const std::vector<TradeOfferEntry>& entries, int32_t side,
                            std::vector<ListEntry>& rows) const
{
    // A clause that binds both (a pact, a route, an adventure together) is listed on both sides:
    // each gives it, and either list takes it back out.
    for (size_t i = 0; i < entries.size(); ++i) {
        // Entries of the other side are skipped; both-sides entries are kept.
        if (entries[i].side != side && entries[i].side != kBothSides)
            continue;
        // The remove command carries the entry's position in the list it came from, so positions
        // shift after each removal.
        ListEntry row = TradeListRow("", StringFormat("removeFromOffer %d", static_cast<int32_t>(i)));
        // The name is set after the row exists because DescribeEntry may also write the row's
        // tooltip and comparison.
        row.name = DescribeEntry(entries[i], &row);
        rows.push_back(std::move(row));
    }
}

std::string TradeWindow::DescribeEntry(const TradeOfferEntry& entry, ListEntry* row) const
{
    switch (entry.kind) {
    case TradeOfferKind::Influence: return StringFormat("%s $$Influence$$", FormatThousands(entry.value).c_str());
    // CovenantMoney is shown as crystals, while LeaderMoney is shown as money.
    case TradeOfferKind::CovenantMoney: return TradeListCrystals(entry.value);
    case TradeOfferKind::LeaderMoney: return FormatMoney(entry.value);
    case TradeOfferKind::TradeRoute: return DiplomacyText::TradeRoute(entry.value) + " $$TradeRoute$$";
    case TradeOfferKind::SharedAdventure: return "$$SharedAdventureTitle$$";
    case TradeOfferKind::JointAction:
        // The low 16 bits hold the action and the high 16 bits the third covenant, as
        // PackAgreement packed them in ListCovenantsForAgreement.
        return StringFormat("%s %s", TradeListAgreementKey(entry.value & 0xFFFF),
                            client.GetCovenantName(entry.value >> 16).c_str());
    case TradeOfferKind::Item: {
        // The goods named are those of the covenant whose offer the window shows.
        int32_t owner = client.selectedCovenant >= 0 ? client.selectedCovenant : incomingFrom;
        // A name the host told for this covenant and entry wins over any lookup in the local
        // inventory.
        for (const OfferedGoods& goods : offeredGoods)
            if (goods.from == owner && goods.entry == entry)
                return goods.name;
        PlayerClient* player = ClientCommandTable::GetLocalPlayer();
        // Otherwise the packed place is looked up in the local inventory; with no player or no
        // item there, the text is empty.
        const ItemBase* item =
            player ? player->GetInventory().GetItem(entry.value & 0xFFFF, entry.value >> 16) : nullptr;
        if (!item)
            return std::string();
        // Without a row, only the text is given.
        if (row)
            TradeListItemHelp(*player, *item, *row);
        return item->GetDisplayName();
    }
    default:
        // Only treaty kinds get a name; any other kind gives empty text.
        return entry.kind >= TradeOfferKind::Peace && entry.kind <= TradeOfferKind::Alliance
                   ? DiplomacyText::Treaty(TradeListTreatyOf(entry.kind))
                   : std::string();
    }
}
