/*
 * Pins down how an Event keeps and calls its handlers: in the order they were added, duplicates
 * included, and removed by equality of the delegate. Handlers write numbers into a vector, so one
 * comparison checks both who ran and in what order. The last test changes the list from inside a
 * running handler.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Event.h"

namespace {

using Engine::Delegate;
using Engine::Event;

struct Receiver {
  std::vector<int>* calls;
  int tag;
  void OnRaise() { calls->push_back(tag); }
};

TEST(EventTest, HandlerAddedTwiceRunsTwiceAndRemovalTakesTheLatest) {
  std::vector<int> calls;
  Receiver a{&calls, 1};
  Receiver b{&calls, 2};
  Event<> event;
  event.Add(Delegate<void()>::Bind(&a, &Receiver::OnRaise));
  event.Add(Delegate<void()>::Bind(&b, &Receiver::OnRaise));
  event.Add(Delegate<void()>::Bind(&a, &Receiver::OnRaise));
  event.Raise();
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 1}));
  calls.clear();
  // Removing the first equal entry instead of the last would leave 2, 1 rather than 1, 2.
  event.Remove(Delegate<void()>::Bind(&a, &Receiver::OnRaise));  // built again: still equal
  event.Raise();
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
}

TEST(EventTest, RemovingAnUnknownHandlerChangesNothing) {
  std::vector<int> calls;
  Receiver a{&calls, 1};
  Receiver other{&calls, 9};
  Event<> event;
  event.Add(Delegate<void()>::Bind(&a, &Receiver::OnRaise));
  event.Remove(Delegate<void()>::Bind(&other, &Receiver::OnRaise));
  event.Remove(Delegate<void()>::FromCallable([] {}));
  EXPECT_EQ(event.Count(), 1u);
}

TEST(EventTest, RaiseUsesTheListAsItWasWhenItBegan) {
  Event<int> event;
  std::vector<int> calls;
  Delegate<void(int)> late = Delegate<void(int)>::FromCallable([&](int v) { calls.push_back(100 + v); });
  Delegate<void(int)> second = Delegate<void(int)>::FromCallable([&](int v) { calls.push_back(20 + v); });
  Delegate<void(int)> first = Delegate<void(int)>::FromCallable([&](int v) {
    calls.push_back(10 + v);
    event.Add(late);
    event.Remove(second);
  });
  event.Add(first);
  event.Add(second);
  event.Raise(1);
  EXPECT_EQ(calls, (std::vector<int>{11, 21}));  // removed handler still ran, new one did not
  calls.clear();
  // first runs again and adds late once more, but this raise sees just the late added during the
  // previous one: 10 + 2, then 100 + 2.
  event.Raise(2);
  EXPECT_EQ(calls, (std::vector<int>{12, 102}));
}

}  // namespace
