#include "app/logic/services/workers/outside_writes.h"

#include <mutex>
#include <utility>

#include "data/repo/repository.h"
#include "data/sql.h"
#include "log/log.h"

namespace vek::app::services {

bool committed_elsewhere(const FileLook& before, const FileLook& now) {
  if (!before.version || !now.version) return false;
  if (before.version->epoch != now.version->epoch) return true;  // another file at the path
  return before.version->data_version != now.version->data_version && before.own_commits == now.own_commits;
}

namespace {

template <class T>
T read_locked(const std::shared_ptr<window::Locked<T>>& cell, T fallback) {
  if (!cell) return fallback;
  std::lock_guard lock(cell->mu);
  return cell->value;
}

struct Follower {
  OutsideWritesInputs in;
  std::string file;  // as the pool's connections name it
  std::optional<FileLook> last;

  FileLook look() {
    if (file.empty()) {
      auto conn = in.repo->pool().acquire();
      if (!conn) return {};
      file = (*conn)->path();
    }
    FileLook now;
    // Counted first: a commit of ours that lands between the two reads is then one the
    // version shows and the count does not, which costs a rebuild, never a missed one.
    now.own_commits = data::sql::own_commits(file);
    now.version = in.repo->read_cache().version();
    return now;
  }

  void tick() {
    FileLook now = look();
    const bool elsewhere = last && committed_elsewhere(*last, now);
    if (now.version) last = now;
    if (!elsewhere || !in.rebuild) return;
    vek::log::info("vek", "another program changed the database; reading the portfolio again");
    std::optional<state::PortfolioSnapshot> snapshot = in.rebuild(
        read_locked(in.benchmark_symbol, std::string()), read_locked(in.base_currency, core::Currency::USD));
    if (snapshot) in.mailbox.post_snapshot(std::move(*snapshot));
  }
};

}  // namespace

std::function<void()> outside_writes_follower(OutsideWritesInputs inputs) {
  auto follower = std::make_shared<Follower>(Follower{std::move(inputs), {}, {}});
  return [follower] { follower->tick(); };
}

void follow_outside_writes(const data::RuntimeHandle& runtime, OutsideWritesInputs inputs) {
  if (!inputs.repo) return;
  runtime.run_every(kOutsideWritesPeriod,
                    [tick = outside_writes_follower(std::move(inputs)), stopping = runtime.stopping()] {
                      if (!stopping()) tick();
                    });
}

}  // namespace vek::app::services
