// OfferAnswers -- the answers one covenant gives another's offer, as the world host sends them to the client ("dipRes") and the client words them.
#pragma once

#include <cstdint>

// Balancing's results first, then the answers to a received offer.
constexpr int32_t kAnswerEmpty = 1;
constexpr int32_t kAnswerBalanced = 2;
constexpr int32_t kAnswerClose = 3;
constexpr int32_t kAnswerRefused = 4;
constexpr int32_t kAnswerTradeAccepted = 8;
constexpr int32_t kAnswerTradeRefused = 9;
constexpr int32_t kAnswerDemandMet = 10;
constexpr int32_t kAnswerDemandRefused = 11;
constexpr int32_t kAnswerOtherCannotPay = 17;
constexpr int32_t kAnswerCannotPay = 18;
constexpr int32_t kAnswerEven = 19;
constexpr int32_t kAnswerGiftAccepted = 20;
// The relations screen's own opening words with a covenant, as the client picks them: the
// covenant waits on the player, has answered the player's offer, has put an offer to the player,
// or has put a demand for tribute.
constexpr int32_t kAnswerAwaitingYourWord = 5;
constexpr int32_t kAnswerTheyAnsweredYou = 6;
constexpr int32_t kAnswerTheirOfferWaits = 7;
constexpr int32_t kAnswerTheirDemandWaits = 12;
// The player's own answer to a covenant's offer, as its trade window tells it.
constexpr int32_t kAnswerTheirOfferAccepted = 21;
constexpr int32_t kAnswerTheirOfferRefused = 22;
// The world host's word to the maker of an offer another player never heard.
constexpr int32_t kAnswerOfferNotHeard = 23;
// The world host's word to a player whose acceptance finds a side short of its part: the player's
// own, or the offering covenant's (spent or moved since it offered).
constexpr int32_t kAnswerYouCannotPayDeal = 24;
constexpr int32_t kAnswerTheyCannotPayDeal = 25;
// The player's refusal of a covenant's demand for tribute, told as a demand's.
constexpr int32_t kAnswerTheirDemandRefused = 26;
// The world host's word that a covenant asked for an offer makes none for the player's goods.
constexpr int32_t kAnswerNoOfferForGoods = 27;
// The client's own words for the answer 2 to a preview of the offer being built: the covenant
// would take these terms (to a counter-offer the same 2 means it offers its own back).
constexpr int32_t kAnswerWouldAccept = 28;
// The world host's word that a covenant asked for an offer waits for the player's answer to the
// offer or demand it has already put.
constexpr int32_t kAnswerAnswerTheirsFirst = 29;
