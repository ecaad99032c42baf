#pragma once

// One strand's side of sending. The frames its handlers queue for a connection are held until the
// strand has run as many handlers as had been posted to it when the first of them was queued (or
// until it has nothing left to run, if that comes first); then each connection gets them as one
// write, at the end of that handler, with no wait of its own. Work for other strands handed on with
// After waits for that moment too, so that it cannot overtake frames queued before it.

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "server/core/Game.h"

namespace BriskoServer {

class WsSession;

class StrandOutbox {
 public:
  using Strand = boost::asio::strand<boost::asio::io_context::executor_type>;

  // A connection this strand may write to; lentTo is the lobby's note of the room strand that writes
  // to it meanwhile (-1: none).
  struct Connection {
    std::shared_ptr<WsSession> session;
    int lentTo = -1;
  };

  StrandOutbox(size_t index, Strand strand) : _index(index), _strand(std::move(strand)) {}
  StrandOutbox(const StrandOutbox&) = delete;
  StrandOutbox& operator=(const StrandOutbox&) = delete;

  size_t Index() const { return _index; }
  Strand& GetStrand() { return _strand; }
  // The outbox of the strand whose handler runs on this thread, or none.
  static StrandOutbox* Current();

  // Runs f on the strand as a handler of this outbox.
  template <typename F>
  void Post(F&& f) {
    _posted.fetch_add(1, std::memory_order_relaxed);
    boost::asio::post(_strand, [this, f = std::forward<F>(f)]() mutable {
      Run(f);
      ++_finished;
      FlushIfDue();
    });
  }
  // Wraps a completion handler (a timer's) so that it runs as a handler of this outbox.
  template <typename F>
  auto Bind(F&& f) {
    return [this, f = std::forward<F>(f)](auto&&... args) mutable {
      {
        Scope scope(this);
        f(std::forward<decltype(args)>(args)...);
      }
      FlushIfDue();
    };
  }
  // Runs f here and now as a handler of this outbox (the caller is on the strand).
  template <typename F>
  void Run(F& f) {
    Scope scope(this);
    f();
  }

  // Within a handler: the frame goes to the connection with this pass's others.
  void Stage(WsSession& session, const SharedFrame& frame);
  // Within a handler: work (a post to another strand) that runs once this pass's frames are handed on.
  void After(std::function<void()> work);
  // Within a handler: the connection leaves the table; it stays alive until this pass is flushed.
  void Forget(SessionId id);
  // Within a handler: what this pass queued for the connection goes to it now, ahead of what another
  // strand queues for it from now on.
  void CommitNow(WsSession& session);

  // The connections of this strand, by session (its own strand only).
  std::unordered_map<SessionId, Connection> connections;

 private:
  class Scope {
   public:
    explicit Scope(StrandOutbox* outbox);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    StrandOutbox* _previous;
  };

  void ScheduleFlush();
  void FlushIfDue();
  void Flush();

  const size_t _index;
  Strand _strand;
  std::vector<WsSession*> _dirty;
  // One reference per distinct frame of the pass, not one per receiver: the connections copy the
  // bytes when the pass is flushed.
  std::vector<SharedFrame> _frames;
  std::vector<std::function<void()>> _after;
  std::vector<std::shared_ptr<WsSession>> _forgotten;
  std::atomic<uint64_t> _posted{0};  // handlers posted with Post, from any thread
  uint64_t _finished = 0;            // of those, run to the end (the strand only)
  uint64_t _flushAfter = 0;          // flush once _finished reaches it; 0 = nothing to flush
};

}  // namespace BriskoServer
