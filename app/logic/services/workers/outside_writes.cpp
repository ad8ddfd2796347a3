#include "app/logic/services/workers/outside_writes.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "app/logic/services/jobs/security_reads.h"
#include "app/logic/services/jobs/startup_reads.h"
#include "app/logic/window/effects/service_effects.h"
#include "data/repo/kept_answers.h"
#include "data/repo/ledger_positions.h"
#include "data/repo/repository.h"
#include "data/repo/settings.h"
#include "data/sql.h"
#include "log/log.h"
#include "reactive/reactive.h"

namespace vek::app::services {

bool committed_elsewhere(const FileLook& before, const FileLook& now) {
  if (!before.version || !now.version) return false;
  if (before.version->epoch != now.version->epoch) return true;  // another file at the path
  return before.version->data_version != now.version->data_version && before.own_commits == now.own_commits;
}

std::optional<StoredAgentSwitches> read_stored_agent_switches(const data::SqliteRepository& repo) {
  StoredAgentSwitches texts;
  static_assert(std::tuple_size_v<StoredAgentSwitches> == jobs::kAgentSettingKeys.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    auto read = data::repo::get_setting(repo, jobs::kAgentSettingKeys[i]);
    if (!read) return std::nullopt;
    texts[i] = std::move(*read);
  }
  return texts;
}

std::vector<std::pair<size_t, bool>> moved_agent_switches(const StoredAgentSwitches& before,
                                                          const StoredAgentSwitches& now) {
  const bool caps_stored = std::any_of(now.begin() + 1, now.end(),
                                       [](const std::optional<std::string>& t) { return t.has_value(); });
  std::vector<std::pair<size_t, bool>> moved;
  for (size_t i = 0; i < now.size(); ++i) {
    if (i > 0 && !caps_stored) break;
    if (before[i] != now[i]) moved.emplace_back(i, now[i] == "true");
  }
  return moved;
}

namespace {

// Sets the switches that moved in the file, on the window's thread; one that already shows
// that state is left alone, so nothing downstream runs for it.
std::function<void()> apply_agent_switches(const state::AgentState& agent,
                                           std::vector<std::pair<size_t, bool>> moved) {
  return [agent, moved = std::move(moved)] {
    if (!agent.enabled.is_alive()) return;
    const auto caps = window::agent_capability_signals(agent);
    reactive::batch([&] {
      for (const auto& [index, on] : moved) {
        const state::Signal<bool>& signal = index == 0 ? agent.enabled : caps[index - 1];
        if (signal.get_untracked() != on) signal.set(on);
      }
    });
  };
}

// The page's research with the stored prices, on the window's thread; the research of a page
// left since, or of another security, is left alone.
std::function<void()> rebind_research(
    const state::Signal<std::shared_ptr<const state::SecurityResearch>>& research, StoredPrices now) {
  return [research, now = std::move(now)] {
    if (!research.is_alive()) return;
    const std::shared_ptr<const state::SecurityResearch> shown = research.get_untracked();
    if (!shown) return;
    if (auto rebound = rebind_stored_prices(*shown, now))
      research.set(std::make_shared<const state::SecurityResearch>(std::move(*rebound)));
  };
}

template <class T>
T read_locked(const std::shared_ptr<window::Locked<T>>& cell, T fallback) {
  if (!cell) return fallback;
  std::lock_guard lock(cell->mu);
  return cell->value;
}

// Whether the tables the page's prices are read from stand as they did: the quotes, the bars,
// the securities (which row the ticker is) and the ledger (its splits move a quote's day).
bool same_price_inputs(const data::repo::ChangeCounts& a, const data::repo::ChangeCounts& b) {
  return a.quotes == b.quotes && a.prices == b.prices && a.securities == b.securities && a.ledger == b.ledger;
}

// Holds the repository and the window's mailbox weakly: the runtime keeps the tick until it
// stops, and a strong hold would keep the database and the window alive after the quit.
struct Follower {
  std::weak_ptr<data::SqliteRepository> repo;
  SnapshotRebuild rebuild;
  std::shared_ptr<window::Locked<std::string>> benchmark_symbol;
  std::shared_ptr<window::Locked<core::Currency>> base_currency;
  std::weak_ptr<window::Locked<window::UiMailbox>> ui;
  std::weak_ptr<window::Locked<window::SyncMailbox>> sync;
  std::weak_ptr<platform::UiWaker> waker;
  std::shared_ptr<window::LatestSnapshot::FollowedBase> snapshot_base;
  std::optional<state::AgentState> agent;
  std::optional<state::Signal<std::shared_ptr<const state::SecurityResearch>>> research;
  std::shared_ptr<OwnSettingWrites> own_agent_writes;
  std::optional<StoredAgentSwitches> agent_seen{};  // as the last look read them
  std::string file{};                               // as the pool's connections name it
  std::optional<FileLook> last{};
  std::optional<int64_t> ledger_seen{};  // the file's count of ledger changes the holdings follow
  bool ledger_due = false;               // another program's commit whose follow has not been made
  bool ledger_warned = false;            // the follow's failure is in the log once a spell
  // The open page's symbol and the file's counts of changes when its prices were read last.
  std::optional<std::pair<std::string, data::repo::ChangeCounts>> prices_read{};

  FileLook look(data::SqliteRepository& db) {
    if (file.empty()) {
      auto conn = db.pool().acquire();
      if (!conn) return {};
      file = (*conn)->path();
    }
    FileLook now;
    // Counted first: a commit of ours that lands between the two reads is then one the
    // version shows and the count does not, which costs a rebuild, never a missed one.
    now.own_commits = data::sql::own_commits(file);
    now.version = db.read_cache().version();
    return now;
  }

  // Transactions another program wrote move the holdings of ledger-tracked accounts as Vek's
  // own writes do. Tried again at each look while another program holds the file.
  bool follow_ledger(const data::SqliteRepository& db) {
    auto done = data::repo::follow_ledger_changed_elsewhere(db, *ledger_seen);
    if (!done) {
      if (!ledger_warned)
        vek::log::warn("vek",
                       "the holdings could not follow transactions another program wrote; tried again: " +
                           done.error().fmt());
      ledger_warned = true;
      return false;
    }
    ledger_due = false;
    ledger_warned = false;
    const bool moved = done->changes != *ledger_seen;
    ledger_seen = done->changes;
    if (done->followed.changed > 0)
      vek::log::info("vek", "holdings follow transactions another program wrote",
                     {{"changed", std::to_string(done->followed.changed)}});
    return moved;
  }

  void follow_agent_switches(const data::SqliteRepository& db, const window::MailboxHandle& mailbox) {
    // Taken before the read: a write that lands after it is one of these or the next look's.
    const std::set<std::string> own =
        own_agent_writes ? own_agent_writes->take_touched() : std::set<std::string>{};
    auto now = read_stored_agent_switches(db);
    if (!now) return;
    const std::optional<StoredAgentSwitches> before = std::exchange(agent_seen, *now);
    if (!before) return;  // the first read is what the window started from
    auto changes = moved_agent_switches(*before, *now);
    std::erase_if(changes, [&](const std::pair<size_t, bool>& c) {
      return own.contains(std::string(jobs::kAgentSettingKeys[c.first]));
    });
    if (changes.empty()) return;
    mailbox.write([&](window::UiMailbox& m) {
      m.finished_work.push_back(apply_agent_switches(*agent, std::move(changes)));
    });
  }

  // The page's stored prices when a table they are read from changed since the last read of
  // them (or another security is shown); none when none did, so a commit that leaves them
  // alone (a note, a setting, a kept answer) reads no bars and gives the window nothing to do.
  std::optional<StoredPrices> prices_if_moved(const data::SqliteRepository& db, const std::string& asked) {
    // Read before the prices: a write that lands between is read again at the next look.
    const std::optional<data::repo::ChangeCounts> counts = data::repo::change_counts(db);
    if (counts && prices_read && prices_read->first == asked &&
        same_price_inputs(prices_read->second, *counts))
      return std::nullopt;
    if (counts)
      prices_read.emplace(asked, *counts);
    else
      prices_read.reset();
    return read_stored_prices(db, asked);
  }

  void tick() {
    const auto db = repo.lock();
    window::MailboxHandle mailbox;
    mailbox.ui = ui.lock();
    mailbox.sync = sync.lock();
    mailbox.waker = waker.lock();
    mailbox.snapshot_base = snapshot_base;
    if (!db || !mailbox.ui || !mailbox.sync) return;
    FileLook now = look(*db);
    const bool elsewhere = last && committed_elsewhere(*last, now);
    const bool first = !last;
    const bool moved = first || (last->version && now.version && last->version != now.version);
    if (now.version) last = now;
    if (!ledger_seen) {
      if (auto count = data::repo::ledger_change_count(*db)) ledger_seen = *count;
    } else if (elsewhere) {
      ledger_due = true;
    }
    const bool followed = ledger_due && follow_ledger(*db);
    // The follow's own commit is no other program's: the next look starts after it.
    if (followed)
      if (FileLook after = look(*db); after.version) last = after;
    if (moved && agent) follow_agent_switches(*db, mailbox);
    std::optional<StoredPrices> prices;
    if (moved && !first && research) {
      std::string asked;
      {
        std::lock_guard lock(mailbox.ui->mu);
        asked = mailbox.ui->value.research_asked;
      }
      if (!asked.empty()) prices = prices_if_moved(*db, asked);
    }
    if ((elsewhere || followed) && rebuild) {
      vek::log::info("vek", "another program changed the database; reading the portfolio again");
      std::optional<state::PortfolioSnapshot> snapshot = rebuild(
          read_locked(benchmark_symbol, std::string()), read_locked(base_currency, core::Currency::USD));
      if (snapshot) mailbox.post_snapshot(std::move(*snapshot));
    }
    // After the snapshot: one drain takes both, so the price and the value shown agree.
    if (prices)
      mailbox.write([&](window::UiMailbox& m) {
        m.finished_work.push_back(rebind_research(*research, std::move(*prices)));
      });
  }
};

}  // namespace

std::function<void()> outside_writes_follower(OutsideWritesInputs inputs) {
  // Named: by place, a flag's `false` lands in the ledger's count as a count of 0.
  auto follower =
      std::make_shared<Follower>(Follower{.repo = inputs.repo,
                                          .rebuild = std::move(inputs.rebuild),
                                          .benchmark_symbol = std::move(inputs.benchmark_symbol),
                                          .base_currency = std::move(inputs.base_currency),
                                          .ui = inputs.mailbox.ui,
                                          .sync = inputs.mailbox.sync,
                                          .waker = inputs.mailbox.waker,
                                          .snapshot_base = inputs.mailbox.snapshot_base,
                                          .agent = std::move(inputs.agent),
                                          .research = std::move(inputs.research),
                                          .own_agent_writes = std::move(inputs.own_agent_writes)});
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
