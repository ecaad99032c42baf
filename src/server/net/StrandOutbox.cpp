/*
 * Gathers what one pass of a strand queues: Stage, After and Forget arm a flush, which FlushIfDue
 * runs once the handlers counted by then have finished. Flush commits frames before it runs the
 * handed-on work.
 */
#include "net/StrandOutbox.h"

#include "net/WsSession.h"

namespace BriskoServer {

namespace {
thread_local StrandOutbox* tCurrent = nullptr;
}  // namespace

StrandOutbox::Scope::Scope(StrandOutbox* outbox) : _previous(tCurrent) {
  tCurrent = outbox;
}

StrandOutbox::Scope::~Scope() {
  tCurrent = _previous;
}

StrandOutbox* StrandOutbox::Current() {
  return tCurrent;
}

void StrandOutbox::Stage(WsSession& session, const SharedFrame& frame) {
  if (_frames.empty() || _frames.back() != frame) _frames.push_back(frame);
  if (session.Stage(_index, *frame)) _dirty.push_back(&session);
  ScheduleFlush();
}

void StrandOutbox::After(std::function<void()> work) {
  _after.push_back(std::move(work));
  ScheduleFlush();
}

void StrandOutbox::Forget(SessionId id) {
  auto it = connections.find(id);
  if (it == connections.end()) return;
  // Keeps the session alive for the raw pointer _dirty may still hold.
  _forgotten.push_back(std::move(it->second.session));
  connections.erase(it);
  ScheduleFlush();
}

void StrandOutbox::CommitNow(WsSession& session) {
  // It stays in the dirty list; its second commit finds nothing staged.
  session.Commit(_index);
}

// Zero means no flush is due, hence the floor of 1. With _posted at 7 the mark is 7, and later
// posts don't move it.
void StrandOutbox::ScheduleFlush() {
  // Every handler already posted adds to this pass; the one running now is among them.
  if (_flushAfter == 0) _flushAfter = std::max<uint64_t>(_posted.load(std::memory_order_relaxed), 1);
}

void StrandOutbox::FlushIfDue() {
  if (_flushAfter == 0) return;
  if (_finished < _flushAfter && _finished != _posted.load(std::memory_order_relaxed)) return;
  Scope scope(this);
  Flush();
}

void StrandOutbox::Flush() {
  _flushAfter = 0;
  for (WsSession* session : _dirty) session->Commit(_index);
  _dirty.clear();
  _frames.clear();
  _forgotten.clear();
  std::vector<std::function<void()>> after;
  // Swapped out first: work may call After again, which would grow the list being walked.
  after.swap(_after);
  for (std::function<void()>& work : after) work();
}

}  // namespace BriskoServer
