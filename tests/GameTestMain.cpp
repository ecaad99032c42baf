// The game's test programs start the way the game does: its registration first, so that every test,
// with a world or without, meets the game's views, settings types and engine configuration.
#include <gtest/gtest.h>

#include "client/RegisterGame.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  Brisko::RegisterGame();
  return RUN_ALL_TESTS();
}
