#pragma once
// The writes the person asked for that have not ended yet. Quitting closes the database
// only after them, so a tag made or a note saved just before the quit is kept rather than
// failing on a closed pool halfway through.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "data/stored/error.h"

namespace vek::app::services {

// A write the window showed as done is worth a slower quit: it may wait behind the runtime's
// other jobs, and on a busy machine that took over 5 s. The limit only ends a hung write.
inline constexpr std::chrono::seconds kPendingWritesLimit{30};

class PendingWrites {
 public:
  // Counts one write while the ticket (or a copy of it) lives.
  using Ticket = std::shared_ptr<void>;
  Ticket enter();

  // Waits until no write is left, or `limit` passes; true when none is left.
  bool wait_idle(std::chrono::milliseconds limit);

 private:
  struct State {
    std::mutex mu;
    std::condition_variable idle;
    size_t count = 0;
  };
  // Shared with the tickets, which may outlive this.
  std::shared_ptr<State> state_ = std::make_shared<State>();
};
using PendingWritesHandle = std::shared_ptr<PendingWrites>;

// Vek's own writes of settings keys, each from the moment the window asks for it until it has
// run (or was dropped unrun): a follower of other programs' commits leaves such a key to them.
class OwnSettingWrites {
 public:
  // Counts one write of `key` while the ticket (or a copy of it) lives.
  PendingWrites::Ticket enter(const std::string& key);
  // The keys asked for since the last call, with those still on their way.
  std::set<std::string> take_touched();

 private:
  struct State {
    std::mutex mu;
    std::map<std::string, size_t> pending;
    std::set<std::string> touched;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// `job` counted from now until it has run, or until it is dropped unrun (a stopped runtime
// drops its queue). Null `writes`: `job` as it is.
template <class F>
std::function<void()> counted_write(const PendingWritesHandle& writes, F job) {
  return [ticket = writes ? writes->enter() : nullptr, job = std::move(job)]() mutable {
    job();
    ticket.reset();
  };
}

// Runs `write` until it lands, fails another way, or another program's hold on the database
// has lasted `retry_for`, trying again each half second; `first_hold` is told at the first hold.
data::stored::Result<vek::Unit> write_through_holds(
    std::chrono::milliseconds retry_for, const std::function<data::stored::Result<vek::Unit>()>& write,
    const std::function<void()>& first_hold);

}  // namespace vek::app::services
