// ClientMessages -- what the client tells the player on screen: the world host's messages, refused actions, the diplomacy answer, and the won and lost game.
#include "client/ClientMessages.h"

#include "client/ClientApp.h"
#include "client/ClientCommandTable.h"
#include "client/ClientMusic.h"
#include "client/ClientProfiles.h"
#include "client/ClientUi.h"
#include "client/GameClient.h"
#include "client/LocalPlayerLink.h"
#include "client/TradeWindow.h"
#include "core/StringUtil.h"
#include "render/TextEvents.h"
#include "rules/GameData.h"
#include "rules/covenants/CovenantBase.h"
#include "rules/covenants/DiplomacyText.h"
#include "rules/covenants/OfferAnswers.h"

namespace {

ClientUi* ClientMessagesUi()
{
    return gClientApp ? gClientApp->GetUi() : nullptr;
}

LocalPlayerLink* ClientMessagesLink()
{
    return gClientApp ? gClientApp->GetLink() : nullptr;
}

} // namespace

void ClientMessages::RegisterCommands()
{
    if (!gClientApp)
        return;
    // Registered on the app's command table: args[0] is the world host's message type as a number
    // and args[1] its text. The text is added unsilenced, so any type that reaches the log also
    // plays the alert. Types 2 and 6 also go to the log, on top of their centred text.
    ClientCommandTable::Attach(*gClientApp, "msg", [](const std::vector<std::string>& args) {
        if (!gGameClient)
            return;
        int32_t type = ParseInt(args[0]);
        ClientMessages& messages = gGameClient->GetMessages();
        messages.AddMessage(type, args[1], false);
        if (type == 2 || type == 6)
            messages.ShowLogText(args[1]);
    });
    // args[0] is the covenant's answer and args[1] the covenant's index. The trade window turns
    // that answer into the response index that SetDiplomacyResponse looks up words for.
    ClientCommandTable::Attach(*gClientApp, "dipRes", [](const std::vector<std::string>& args) {
        if (!gGameClient)
            return;
        int32_t covenant = ParseInt(args[1]);
        gGameClient->GetMessages().SetDiplomacyResponse(
            covenant, gGameClient->GetTrade().WordsForAnswer(covenant, ParseInt(args[0])));
    });
}

// position is a ClientUi::TextPosition carried as an int. Nothing shows without the text events.
void ClientMessages::ShowText(const std::string& text, int32_t position, float seconds, int32_t id, bool centred,
                              bool allowMultiple) const
{
    if (!gTextEvents)
        return;
    ClientUi* ui = ClientMessagesUi();
    // Without an interface the text is placed at the origin rather than dropped.
    Vector2 where = ui ? ui->GetTextPosition(static_cast<ClientUi::TextPosition>(position)) : Vector2{};
    gTextEvents->AddGameNotice(text, where.x, where.y, seconds, id, centred, allowMultiple);
}

void ClientMessages::ShowLogText(const std::string& text)
{
    // Every log line shares kLogEventId; allowMultiple is what lets them stack instead of
    // replacing one another.
    ShowText(text, static_cast<int32_t>(ClientUi::TextPosition::Log), kLogSeconds, kLogEventId, false, true);
}

void ClientMessages::ShowNewsText(const std::string& text) const
{
    if (!gTextEvents)
        return;
    ClientUi* ui = ClientMessagesUi();
    Vector2 where = ui ? ui->GetTextPosition(ClientUi::TextPosition::Log) : Vector2{};
    // News goes through AddNewsLine at the same log position and for the same kLogSeconds as the
    // player's own lines.
    gTextEvents->AddNewsLine(text, where.x, where.y, kLogSeconds);
}

void ClientMessages::AddMessage(int32_t type, const std::string& text, bool silent)
{
    constexpr auto refusal = static_cast<int32_t>(ClientUi::TextPosition::Refusal);
    // Type 4 goes through ShowMessage with silent false, so it plays the invalid-action sound
    // whatever silent says. Types 2 and 5 share the refusal id, so a newer one replaces an older
    // one. Type 5 stays 3 seconds and type 2 one second.
    switch (type) {
    case 4:
        ShowMessage(text, false);
        return;
    case 5:
    case 2:
        ShowText(text, refusal, type == 5 ? 3.0f : 1.0f, kRefusalEventId, true, false);
        return;
    case 6:
        ShowText(text, static_cast<int32_t>(ClientUi::TextPosition::Notice), 1.0f, kNoticeEventId, true, false);
        return;
    // Types such as 0 or 1 land here. Type 3 (kNewsType) becomes a news line after the alert, and
    // any other type becomes a log line.
    default:
        if (!silent)
            client.GetMusic().PlayInterfaceSound(InterfaceSound::MessageAlert);
        if (type == kNewsType)
            ShowNewsText(text);
        else
            ShowLogText(text);
    }
}

void ClientMessages::ShowMessage(const std::string& text, bool silent)
{
    if (!silent)
        client.GetMusic().PlayInterfaceSound(InterfaceSound::InvalidAction);
    // Shown at the refusal position for 3 seconds under kRefusalEventId, so it replaces any
    // refusal or type 2 text still showing.
    ShowText(text, static_cast<int32_t>(ClientUi::TextPosition::Refusal), 3.0f, kRefusalEventId, true, false);
}

void ClientMessages::SetDiplomacyResponse(int32_t covenantIndex, int32_t responseIndex)
{
    const CovenantBase* covenant = client.GetCovenant(covenantIndex, false);
    if (!covenant)
        return;
    LocalPlayerLink* link = ClientMessagesLink();
    // With no link or no covenant of its own, the player's covenant index is passed as -1.
    // DiplomacyText::Response writes into diplomacyResponse in place.
    const CovenantBase* own = link ? link->GetPlayerCovenant() : nullptr;
    // A response the covenant has no words for leaves the last answer standing.
    DiplomacyText::Response(*covenant, own ? own->index : -1, responseIndex, diplomacyResponse);
}

void ClientMessages::SetDiplomacyText(int32_t covenantIndex, int32_t kind)
{
    const CovenantBase* covenant = client.GetCovenant(covenantIndex, false);
    // Accepted: the inclusive range from kAnswerAwaitingYourWord to kAnswerTheirOfferWaits, plus
    // kAnswerTheirDemandWaits. Any other kind leaves the last text standing.
    bool known = (kind >= kAnswerAwaitingYourWord && kind <= kAnswerTheirOfferWaits) || kind == kAnswerTheirDemandWaits;
    if (!covenant || !known)
        return;
    LocalPlayerLink* link = ClientMessagesLink();
    const CovenantBase* own = link ? link->GetPlayerCovenant() : nullptr;
    // The kind's number is written into the text key itself, after the covenant's mood
    // description.
    diplomacyResponse = StringFormat("%s $$DiplomacyResponse%d$$",
                                     DiplomacyText::MoodDescription(*covenant, own ? own->index : -1).c_str(), kind);
}

bool ClientMessages::IsVictoryPending() const
{
    // A victory counts only once the game has started, is pending and is not held back.
    return client.IsStarted() && client.victoryPending && !client.victoryHeld;
}

bool ClientMessages::IsPlayerCovenantEliminated() const
{
    LocalPlayerLink* link = ClientMessagesLink();
    const CovenantBase* own = link ? link->GetPlayerCovenant() : nullptr;
    return own && own->eliminated;
}

void ClientMessages::WinGame()
{
    // Order matters here: the win is recorded in the profiles before ApplyProfileUnlocks runs, so
    // this win counts toward the unlocks. Without tuning's forceWin, no WinGame menu is opened;
    // only the text, sound and record are kept.
    client.gameOverShown = true;
    if (LocalPlayerLink* link = ClientMessagesLink())
        link->TriggerHint("WonGame");
    client.GetMusic().PlayInterfaceSound(InterfaceSound::WonGame);
    wonText = gGameData ? gGameData->GetTuning().wonGameText : std::string();
    client.GetProfiles().RecordWin();
    client.ApplyProfileUnlocks();
    if (!gGameData || !gGameData->GetTuning().forceWin)
        return;
    if (ClientUi* ui = ClientMessagesUi()) {
        ui->HideMenus();
        ui->RunMenuLine("showMenu WinGame");
    }
}

void ClientMessages::LoseGame()
{
    // The end of the game lets go of the player: where its sound plays is taken first.
    int32_t owner = -1;
    SoundPos where;
    // Taken before Client::EndGame, because afterwards the player's body and link may no longer
    // give a place. The lost-game sound below plays at this spot.
    ClientMusic::FindLocalPlayerSpot(owner, where);
    Client::EndGame();
    client.gameOverShown = true;
    if (ClientUi* ui = ClientMessagesUi()) {
        // Open menus are hidden first, so the LoseGame menu stands alone.
        ui->HideMenus();
        ui->RunMenuLine("showMenu LoseGame");
    }
    client.GetMusic().PlayInterfaceSoundAt(InterfaceSound::LostGame, owner, where);
    lostText = gGameData ? gGameData->GetTuning().lostGameText : std::string();
}
