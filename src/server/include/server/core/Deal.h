#pragma once

#include <cstdint>
#include <vector>

#include "server/core/Board.h"
#include "server/core/Rng.h"

namespace BriskoServer {

// What a deal looks like: how many cards, which kinds, and how hard it is to hold.
struct DealShape {
  int32_t cardCount = 90;  // a multiple of three
  int32_t firstKind = 1001;
  int32_t kindCount = 16;
  int32_t maxHeld = 4;      // the known clearing order never holds more than this many cards
  int32_t maxOriginX = 16;  // origins 0..maxOriginX, so quarters reach maxOriginX + 1
  int32_t maxOriginY = 18;
  int32_t bandSize = 12;  // cards placed per band; bands alternate between even and odd offsets
};

// A dealt pile with one order of picks that clears it: every card is free when its turn comes and
// every three consecutive picks are of one kind, so the hand never exceeds DealShape::maxHeld.
struct Deal {
  std::vector<Card> cards;
  std::vector<int32_t> clearingOrder;  // card identities
};

// How many cards a room of `seats` gets: cardsPerSeat for each seat, at least `minimum`, in whole triples.
int32_t PileSize(int32_t minimum, int32_t cardsPerSeat, int32_t seats);
// Deals a layered, clearable pile.
Deal DealPile(const DealShape& shape, Rng& rng);
// The tutorial's small fixed pile: 36 cards in three layers, twelve kinds.
Deal TutorialDeal();

}  // namespace BriskoServer
