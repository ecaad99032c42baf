#include <gtest/gtest.h>

#include <memory>

#include "server/core/Tutor.h"

namespace BriskoServer {
namespace {

constexpr int64_t kT0 = 1'000'000;
constexpr int64_t kRunning = kT0 + 3;
constexpr uint32_t kLearner = 1;
constexpr uint32_t kTutor = 2;

// A flat pile of `kinds` whole triples, every card free.
Deal FlatDeal(int32_t kinds) {
  Deal deal;
  for (int32_t slot = 0; slot < 3 * kinds; ++slot)
    deal.cards.push_back(Card{slot + 1, 1001 + slot / 3, 2 * (slot % 8), 2 * (slot / 8), 0});
  return deal;
}

class TutorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MatchRules rules;
    rules.pickCountdownSec = 20;
    rules.itemChancePercent = 0;
    rules.scriptedItems = {1, 4, 7, 10, 13, 16, 17};
    rules.botStartItems = {Tutor::kParalysis, Tutor::kCows, Tutor::kCows};
    rules.botsHaveCountdown = false;
    std::vector<Seat> seats{{kLearner, "learner", "", false}, {kTutor, "tutor", "", true}};
    match = std::make_unique<Match>(9, RoomType::kGuide, rules, FlatDeal(8), seats, Rng(1));
    match->Start(kT0, out);
  }
  // The learner takes the three cards of kind 1001 + k.
  void LearnerClears(int32_t k, int64_t now) {
    for (int32_t n = 0; n < 3; ++n) ASSERT_EQ(Pick(kLearner, 3 * k + n + 1, now), ResultCode::kOk);
  }
  ResultCode Pick(uint32_t uid, int32_t index, int64_t now) {
    const Card* c = match->GetBoard().Find(index);
    return match->Pick(uid, c ? c->x : 0, c ? c->y : 0, index, now, out);
  }
  const MatchPlayer& P(uint32_t uid) { return *match->Find(uid); }
  std::unique_ptr<Match> match;
  Outbox out;
};

TEST_F(TutorTest, AfterTwoClearsTheLearnerIsParalysedAndTheirCountdownRunsOutMeanwhile) {
  LearnerClears(7, kRunning);
  Tutor::Turn(*match, kTutor, kRunning, out);
  EXPECT_EQ(P(kLearner).paralysedUntil, 0) << "one clear is too early";
  LearnerClears(6, kRunning);
  Tutor::Turn(*match, kTutor, kRunning + 1, out);
  EXPECT_EQ(P(kLearner).paralysedUntil, kRunning + 1 + 8);
  EXPECT_EQ(P(kLearner).nextPickTime, kRunning + 1 + Tutor::kCountdownCutSec);
  match->Tick(kRunning + 1 + Tutor::kCountdownCutSec, out);
  EXPECT_EQ(P(kLearner).shrink, 1);
  EXPECT_EQ(P(kLearner).Limit(), 6);
  EXPECT_EQ(Pick(kLearner, 7, kRunning + 7), ResultCode::kCannotPickNow);
  // The tutor itself waits as long as it likes: it has no countdown.
  match->Tick(kRunning + 200, out);
  EXPECT_EQ(P(kTutor).shrink, 0);
  EXPECT_EQ(P(kTutor).state, PlayerState::kPlaying);
}

// The lesson costs the learner a place in the hand: given to a full hand it would put them out, and
// the tutorial would end there.
TEST_F(TutorTest, TheCountdownsLessonWaitsForAFreePlaceInTheHand) {
  LearnerClears(0, kRunning);
  LearnerClears(1, kRunning);
  for (int32_t index : {7, 8, 10, 11, 13, 14, 16})
    ASSERT_EQ(Pick(kLearner, index, kRunning), ResultCode::kOk);
  ASSERT_EQ(P(kLearner).HandSize(), P(kLearner).Limit());
  Tutor::Turn(*match, kTutor, kRunning + 1, out);
  match->Tick(kRunning + 1 + Tutor::kCountdownCutSec, out);
  EXPECT_EQ(P(kLearner).state, PlayerState::kPlaying);
  EXPECT_EQ(P(kLearner).paralysedUntil, 0) << "no lesson while the hand is full";
  // A clear makes room, and the lesson follows.
  ASSERT_EQ(Pick(kLearner, 9, kRunning + 6), ResultCode::kOk);
  Tutor::Turn(*match, kTutor, kRunning + 7, out);
  EXPECT_EQ(P(kLearner).paralysedUntil, kRunning + 7 + 8);
  match->Tick(kRunning + 7 + Tutor::kCountdownCutSec, out);
  EXPECT_EQ(P(kLearner).Limit(), 6);
  EXPECT_EQ(P(kLearner).state, PlayerState::kPlaying);
}

TEST_F(TutorTest, TheSunshineBringsCowsButAnImmuneLearnerIsLeftAloneUntilItEnds) {
  // Two clears (warmth and fog, both used) and the countdown's lesson.
  LearnerClears(0, kRunning);
  ASSERT_EQ(Pick(kLearner, 22, kRunning), ResultCode::kOk);
  ASSERT_EQ(match->UseItem(kLearner, 1, kRunning, out), ResultCode::kOk);
  LearnerClears(1, kRunning);
  ASSERT_EQ(match->UseItem(kLearner, 4, kRunning, out), ResultCode::kOk);
  Tutor::Turn(*match, kTutor, kRunning, out);
  ASSERT_GT(P(kLearner).paralysedUntil, 0);
  // Four more: expand (used), immunity (kept), paralysis (used), sunshine.
  int64_t now = kRunning + 9;
  match->Tick(now, out);
  LearnerClears(2, now);
  ASSERT_EQ(match->UseItem(kLearner, 7, now, out), ResultCode::kOk);
  LearnerClears(3, now);
  LearnerClears(4, now);
  ASSERT_EQ(match->UseItem(kLearner, 13, now, out), ResultCode::kOk);
  LearnerClears(5, now);
  ASSERT_EQ(match->UseItem(kLearner, 10, now, out), ResultCode::kOk);  // immune for 10 s
  ASSERT_EQ(P(kLearner).items, std::vector<int32_t>{Tutor::kSunshine});
  Tutor::Turn(*match, kTutor, now + 4, out);
  EXPECT_EQ(P(kLearner).cows, 0);
  match->Tick(now + 10, out);
  Tutor::Turn(*match, kTutor, now + 10, out);
  EXPECT_EQ(P(kLearner).cows, 4);
  EXPECT_EQ(P(kLearner).cowsUntil, now + 10 + 12);
  // Unused, the sunshine brings the second cows once the first have gone, and then no more.
  match->Tick(now + 22, out);
  Tutor::Turn(*match, kTutor, now + 22, out);
  EXPECT_EQ(P(kLearner).cowsUntil, now + 22 + 12);
  match->Tick(now + 34, out);
  Tutor::Turn(*match, kTutor, now + 34, out);
  EXPECT_EQ(P(kLearner).cows, 0);
}

TEST_F(TutorTest, TheTutorCollectsOneWholeTripleTheLearnerDoesNotHoldAndThenWaits) {
  ASSERT_EQ(Pick(kLearner, 1, kRunning), ResultCode::kOk);  // the learner starts on kind 1001
  for (int turn = 0; turn < 10; ++turn) Tutor::Turn(*match, kTutor, kRunning + turn, out);
  EXPECT_EQ(P(kTutor).clears, 1);
  EXPECT_EQ(P(kTutor).HandSize(), 0);
  EXPECT_EQ(match->GetBoard().Remaining(), 24u - 1 - 3);
  // Kind 1001 is still whole for the learner.
  EXPECT_EQ(Pick(kLearner, 2, kRunning + 10), ResultCode::kOk);
  EXPECT_EQ(Pick(kLearner, 3, kRunning + 10), ResultCode::kOk);
  EXPECT_EQ(P(kLearner).clears, 1);
}

TEST_F(TutorTest, ACardGivenByAWarmthIsFinishedByTheTutor) {
  LearnerClears(0, kRunning);                               // awards warmth 1
  ASSERT_EQ(Pick(kLearner, 4, kRunning), ResultCode::kOk);  // one card of kind 1002
  ASSERT_EQ(match->UseItem(kLearner, 1, kRunning, out), ResultCode::kOk);
  ASSERT_EQ(P(kTutor).CountOf(1002), 1);
  Tutor::Turn(*match, kTutor, kRunning + 1, out);
  Tutor::Turn(*match, kTutor, kRunning + 2, out);
  EXPECT_EQ(P(kTutor).clears, 1);
  EXPECT_EQ(P(kTutor).score, 10);
}

}  // namespace
}  // namespace BriskoServer
