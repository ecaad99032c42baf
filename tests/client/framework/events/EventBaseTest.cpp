/*
 * Checks how EventBase keeps handlers per event type and calls them on Notify, and how two fronts
 * pass their calls on to such a store. A test registers handlers, sends events and reads from the
 * listener's vector which calls arrived and in what order. Handlers are compared by bound object
 * and method, so a test can remove one without keeping the original.
 */
#include <gtest/gtest.h>

#include <vector>

#include "client/framework/events/EventBase.h"
#include "client/framework/events/MonoEventBase.h"
#include "client/framework/events/SystemEventBase.h"

namespace {

using namespace Velmora::Core::Event;

struct Clicked : IEvent {
  int button = 0;
};
struct Toggled : IEvent {  // the same fields as Clicked, another type
  int button = 0;
};

// Toggled values are stored negated, so one vector tells which method ran: button 4 gives 4 or -4.
struct Listener {
  std::vector<int> seen;
  void OnClicked(const Clicked& e) { seen.push_back(e.button); }
  void OnToggled(const Toggled& e) { seen.push_back(-e.button); }
};

TEST(EventBaseTest, TwiceRegisteredRunsTwiceAndEachUnRegisterRemovesOne) {
  EventBase store;
  Listener l;
  const auto handler = EventHandler<Clicked>::Bind(&l, &Listener::OnClicked);
  store.Register<Clicked>(handler);
  store.Register<Clicked>(EventHandler<Clicked>::Bind(&l, &Listener::OnClicked));
  store.Notify(Clicked{{}, 1});
  EXPECT_EQ(l.seen.size(), 2u);
  store.UnRegister<Clicked>(handler);
  store.Notify(Clicked{{}, 2});
  store.UnRegister<Clicked>(handler);
  store.Notify(Clicked{{}, 3});
  // Event 1 meets two entries, event 2 the one left, event 3 none.
  EXPECT_EQ(l.seen, (std::vector<int>{1, 1, 2}));
  EXPECT_EQ(store.HandlerCount<Clicked>(), 0u);  // the entry stays, empty
}

TEST(EventBaseTest, TypesWithTheSameFieldsAreKeptApart) {
  EventBase store;
  Listener l;
  store.Register<Toggled>(EventHandler<Toggled>::Bind(&l, &Listener::OnToggled));
  store.Notify(Clicked{{}, 4});
  EXPECT_TRUE(l.seen.empty());
  store.Notify(Toggled{{}, 4});
  EXPECT_EQ(l.seen, (std::vector<int>{-4}));
}

TEST(EventBaseTest, UnknownHandlerAndUnknownTypeChangeNothing) {
  EventBase store;
  Listener a, b;
  store.Register<Clicked>(EventHandler<Clicked>::Bind(&a, &Listener::OnClicked));
  // The method matches but the object differs, so a's entry stays.
  store.UnRegister<Clicked>(EventHandler<Clicked>::Bind(&b, &Listener::OnClicked));
  store.UnRegister<Toggled>(EventHandler<Toggled>::Bind(&a, &Listener::OnToggled));
  store.Notify(Toggled{{}, 1});
  store.Notify(Clicked{{}, 7});
  EXPECT_EQ(a.seen, (std::vector<int>{7}));
}

TEST(EventBaseTest, HandlerAddedDuringANotificationWaitsForTheNext) {
  EventBase store;
  Listener later;
  int outer = 0;
  store.Register<Clicked>(EventHandler<Clicked>::FromCallable([&](const Clicked&) {
    ++outer;
    // Each notification adds later once more, so a third event would reach it twice.
    store.Register<Clicked>(EventHandler<Clicked>::Bind(&later, &Listener::OnClicked));
  }));
  store.Notify(Clicked{{}, 1});
  EXPECT_TRUE(later.seen.empty());
  store.Notify(Clicked{{}, 2});
  EXPECT_EQ(later.seen, (std::vector<int>{2}));
  EXPECT_EQ(outer, 2);
}

TEST(EventBaseTest, FrontsForwardOnlyWhenBound) {
  SystemEventBase system;
  MonoEventBase view;
  Listener l;
  system.Register<Clicked>(EventHandler<Clicked>::Bind(&l, &Listener::OnClicked));
  // Neither front has a delegate yet, so registering and notifying go nowhere and do not fail.
  system.Notify(Clicked{{}, 1});
  view.Notify(Clicked{{}, 2});
  EXPECT_TRUE(l.seen.empty());

  EventBase store;
  view.SetEventDelegate(&store);
  // This lands in store itself, so events sent directly or through view both arrive.
  view.Register<Clicked>(EventHandler<Clicked>::Bind(&l, &Listener::OnClicked));
  store.Notify(Clicked{{}, 3});
  view.Notify(Clicked{{}, 4});
  EXPECT_EQ(l.seen, (std::vector<int>{3, 4}));
}

}  // namespace
