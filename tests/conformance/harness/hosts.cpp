/*
 * Implements the harness's note and tag writers and its canned research source. A write is packed
 * into a closure, spawned on the runtime and run against the shared repository with the agent as
 * audit actor; its result, with repository errors turned into agent errors, goes to the reply
 * callback. The note writer's path and length queries skip the runtime and ask the repository's
 * vault on the calling thread. Research answers are built once, when the source is made, and
 * handed to the fake source together with the shared offline flag.
 */
#include "tests/conformance/harness/hosts.h"

#include <chrono>
#include <optional>
#include <tuple>
#include <utility>

#include "agent/tests/fake_research.h"
#include "core/decimal.h"
#include "data/notes_vault/disk_vault.h"
#include "data/notes_vault/notes_vault.h"
#include "data/repo/notes.h"
#include "data/repo/repository.h"
#include "data/repo/tags.h"
#include "tests/conformance/harness/fixture.h"

namespace vek::agent::harness {

namespace {
namespace hosts_detail {

using data::stored::AuditActor;
using FakeResearchCanned = testing::FakeResearch::Canned;

// Moves a success value through unchanged. An error is wrapped as a CoreError first, because the
// agent's own error is made from that type.
template <class T>
AgentResult<T> agent_result(data::repo::RepoResult<T> r) {
  if (!r) return Err(AgentError::from_core(core::CoreError(std::move(r).error())));
  return std::move(r).value();
}

// Runs one repository call on the runtime, unless the caller gave up first.
template <class T, class F>
void on_runtime(const data::RuntimeHandle& runtime, CancelToken cancel, AgentReply<T> reply, F body) {
  // The closure owns the token, the reply and the body, since the call that spawned it may have
  // returned before it runs.
  runtime.spawn([cancel = std::move(cancel), reply = std::move(reply), body = std::move(body)]() mutable {
    // Cancellation is looked at once, before the body starts. A call cancelled by then does
    // nothing and sends no reply; one that has started runs to its end and replies.
    if (cancel.cancelled()) return;
    reply(body());
  });
}

// Writes run as tasks on the runtime and answer through the reply; the two const queries return
// their answer directly. Both kinds share one repository, which each spawned task also holds by
// its own shared pointer, so it outlives the writer if need be.
class RepoNoteWriter final : public NoteWriter {
 public:
  RepoNoteWriter(data::RuntimeHandle runtime, std::shared_ptr<data::SqliteRepository> repo)
      : runtime_(std::move(runtime)), repo_(std::move(repo)) {}

  void save_note(core::UserEvent note, std::optional<core::UserEvent> read, CancelToken cancel,
                 AgentReply<vek::Unit> reply) override {
    on_runtime(runtime_, std::move(cancel), std::move(reply),
               [repo = repo_, note = std::move(note), read = std::move(read)]() -> AgentResult<vek::Unit> {
                 // Holds the version the agent read, if there was one. With no earlier read the
                 // list stays empty, so the repository is told of no version the agent has seen.
                 std::vector<core::UserEvent> known;
                 if (read) known.push_back(*read);
                 auto saved =
                     agent_result(data::repo::save_note_over(*repo, note, known, AuditActor::Agent, true));
                 // Two outcomes are told apart here: an error means the call itself failed, while
                 // a success whose value tests true means the note had changed since it was read.
                 // Only a success that tests false is reported as saved.
                 if (!saved) return Err(std::move(saved).error());
                 if (*saved) return Err(note_changed_since_read(note.id.str()));
                 return vek::Unit{};
               });
  }
  void delete_note(std::string id, CancelToken cancel, AgentReply<vek::Unit> reply) override {
    on_runtime(runtime_, std::move(cancel), std::move(reply),
               [repo = repo_, id = std::move(id)]() -> AgentResult<vek::Unit> {
                 auto r = data::repo::delete_note(*repo, core::UserEventId(id), AuditActor::Agent, true);
                 // The missing note is recognised by the start of the error text, as rfind at
                 // position 0 tests for a prefix. The wording must stay in step with the
                 // repository's message, or the agent gets the general core error instead of
                 // not_found.
                 if (!r && r.error().fmt().rfind("unknown user event", 0) == 0)
                   return Err(AgentError::not_found(r.error().fmt()));
                 return agent_result(std::move(r));
               });
  }
  std::optional<std::string> note_path(std::string_view id) const override {
    // The vault is asked for on each call, so one set on the repository after this writer was made
    // is still found. Without a vault there is no path to give.
    const auto vault = repo_->vault();
    if (!vault) return std::nullopt;
    return vault->note_path_of(id);
  }
  std::optional<uint64_t> cut_body_chars(const core::UserEvent& note) const override {
    const auto vault = repo_->vault();
    if (!vault) return std::nullopt;
    return data::notes_vault::file_body_chars_when_cut(*vault, note);
  }

 private:
  data::RuntimeHandle runtime_;
  std::shared_ptr<data::SqliteRepository> repo_;
};

// Each override packs its arguments into an operation on the repository and passes it to run(),
// which adds the task, the cancel check and the error mapping. Strings are moved into the
// operation because the override returns before it is carried out.
class RepoTagWriter final : public TagWriter {
 public:
  RepoTagWriter(data::RuntimeHandle runtime, std::shared_ptr<data::SqliteRepository> repo)
      : runtime_(std::move(runtime)), repo_(std::move(repo)) {}

  void create_tag(core::Tag tag, CancelToken cancel, AgentReply<vek::Unit> reply) override {
    run(std::move(cancel), std::move(reply), [tag = std::move(tag)](const data::SqliteRepository& r) {
      return data::repo::create_tag(r, tag, AuditActor::Agent);
    });
  }
  void rename_tag(std::string id, std::string new_name, CancelToken cancel,
                  AgentReply<vek::Unit> reply) override {
    run(std::move(cancel), std::move(reply),
        [id = std::move(id), name = std::move(new_name)](const data::SqliteRepository& r) {
          return data::repo::rename_tag(r, core::TagId(id), name, AuditActor::Agent);
        });
  }
  void recolor_tag(std::string id, std::optional<core::TagColor> color, CancelToken cancel,
                   AgentReply<vek::Unit> reply) override {
    run(std::move(cancel), std::move(reply), [id = std::move(id), color](const data::SqliteRepository& r) {
      return data::repo::set_tag_color(r, core::TagId(id), color, AuditActor::Agent);
    });
  }
  // An absent description is passed on as an empty optional, so it stays distinct from an empty
  // text.
  void describe_tag(std::string id, std::optional<std::string> description, CancelToken cancel,
                    AgentReply<vek::Unit> reply) override {
    run(std::move(cancel), std::move(reply),
        [id = std::move(id), description = std::move(description)](const data::SqliteRepository& r) {
          return data::repo::set_tag_description(r, core::TagId(id), description, AuditActor::Agent);
        });
  }
  void set_tag_pinned(std::string id, bool pinned, CancelToken cancel, AgentReply<vek::Unit> reply) override {
    run(std::move(cancel), std::move(reply), [id = std::move(id), pinned](const data::SqliteRepository& r) {
      return data::repo::set_tag_pinned(r, core::TagId(id), pinned, AuditActor::Agent);
    });
  }
  void delete_tag(std::string id, CancelToken cancel, AgentReply<vek::Unit> reply) override {
    run(std::move(cancel), std::move(reply), [id = std::move(id)](const data::SqliteRepository& r) {
      return data::repo::delete_tag(r, core::TagId(id), AuditActor::Agent);
    });
  }
  // The third string is not used. The repository's bool reaches the reply as it is.
  void add_tag_member(std::string tag_id, std::string security_id, std::string, CancelToken cancel,
                      AgentReply<bool> reply) override {
    run(std::move(cancel), std::move(reply),
        [tag = std::move(tag_id), security = std::move(security_id)](const data::SqliteRepository& r) {
          return data::repo::add_tag_member(r, core::TagId(tag), core::SecurityId(security),
                                            AuditActor::Agent);
        });
  }
  void remove_tag_member(std::string tag_id, std::string security_id, CancelToken cancel,
                         AgentReply<bool> reply) override {
    run(std::move(cancel), std::move(reply),
        [tag = std::move(tag_id), security = std::move(security_id)](const data::SqliteRepository& r) {
          return data::repo::remove_tag_member(r, core::TagId(tag), core::SecurityId(security),
                                               AuditActor::Agent);
        });
  }

 private:
  // T follows from the reply, Unit or bool here, and op must return a repository result of that
  // same type. The task copies the shared pointer, so op never runs on a repository already
  // destroyed.
  template <class T, class F>
  void run(CancelToken cancel, AgentReply<T> reply, F op) {
    on_runtime(runtime_, std::move(cancel), std::move(reply),
               [repo = repo_, op = std::move(op)] { return agent_result(op(*repo)); });
  }

  data::RuntimeHandle runtime_;
  std::shared_ptr<data::SqliteRepository> repo_;
};

// Gives 21:00 UTC on the day, so 13 March 2026 becomes 2026-03-13 21:00.
core::Instant harness_instant(std::chrono::sys_days day) {
  return core::Instant(day) + std::chrono::hours(21);
}

// NVDA is not stored: its quote and 1,200 daily bars come only from here.
FakeResearchCanned canned_market() {
  using namespace std::chrono;
  FakeResearchCanned c;
  core::Quote nvda;
  nvda.security_id = core::SecurityId("NVDA");
  nvda.ts = harness_instant(sys_days(year{2026} / March / 13));
  nvda.last = core::dec("875.20");
  // Agrees with the prices around it: 875.20 - 878.30 = -3.10. Change the three together.
  nvda.day_change = core::dec("-3.10");
  nvda.previous_close = core::dec("878.30");
  nvda.source = "yahoo";
  nvda.currency = core::Currency::USD;
  c.quotes = {nvda};
  auto& bars = c.bars["NVDA"];
  // The bars fall on consecutive calendar days, weekends included, from 1 January 2022 (i = 0) to
  // 14 April 2025 (i = 1199). They are appended oldest first. Prices are flat, so the volume, 1000
  // to 2199, is what tells one bar from another besides its time.
  for (int i = 0; i < 1200; ++i) {
    core::PriceBar b;
    b.security_id = core::SecurityId("NVDA");
    b.ts = harness_instant(sys_days(year{2022} / January / 1) + days(i));
    b.open = b.high = b.low = b.close = core::dec("100.00");
    // Differs from the close of 100.00, so an answer shows which of the two it was built from.
    b.adjclose = core::dec("99.50");
    b.volume = 1000 + i;
    b.source = "yahoo";
    bars.push_back(std::move(b));
  }
  // The ticker text also serves as the target id, for the account hit as well.
  auto hit = [](core::HitKind kind, const char* ticker, const char* name) {
    core::SearchHit h;
    h.target = core::SecurityId(ticker);
    h.ticker = ticker;
    h.name = name;
    h.kind = kind;
    return h;
  };
  c.local = {hit(core::HitKind::Held, "AAPL", "Apple Inc."),
             hit(core::HitKind::Account, "IRA 123456789", "Roth IRA 123456789"),
             hit(core::HitKind::ChartOnly, "SPY", "SPDR S&P 500 ETF Trust")};
  // AAPL is also among the local hits, so a search that joins both lists meets a duplicate.
  c.remote = {{"AAPL", "Apple Inc.", "NMS"}, {"NVDA", "NVIDIA Corporation", "NMS"}, {"NVD.F", "NVIDIA", ""}};
  // NESN has no live overview: with its stored copy undecodable, it cannot be served.
  const core::Instant now = std::chrono::time_point_cast<std::chrono::nanoseconds>(system_clock::now());
  // All four share one fetch time. The day count is signed: 10 puts AAPL's report ten days after
  // the fetch's day, -3 puts VOD.L's three days before it, and the empty optional leaves VXUS
  // without one.
  for (const auto& [symbol, name, report] :
       {std::tuple{"AAPL", "Apple Inc. (live)", std::optional<int>(10)},
        std::tuple{"VOD.L", "Vodafone Group Plc (live)", std::optional<int>(-3)},
        std::tuple{"VXUS", "Vanguard Total International Stock ETF (live)", std::optional<int>()},
        std::tuple{"NVDA", "NVIDIA Corporation (live)", std::optional<int>(30)}})
    c.overviews[symbol] = harness_overview(symbol, name, report, now);
  return c;
}

}  // namespace hosts_detail
}  // namespace

std::shared_ptr<NoteWriter> repo_note_writer(data::RuntimeHandle runtime,
                                             std::shared_ptr<data::SqliteRepository> repo) {
  return std::make_shared<hosts_detail::RepoNoteWriter>(std::move(runtime), std::move(repo));
}

std::shared_ptr<TagWriter> repo_tag_writer(data::RuntimeHandle runtime,
                                           std::shared_ptr<data::SqliteRepository> repo) {
  return std::make_shared<hosts_detail::RepoTagWriter>(std::move(runtime), std::move(repo));
}

std::shared_ptr<ResearchSource> canned_research(std::shared_ptr<const std::atomic<bool>> offline,
                                                std::chrono::milliseconds overview_delay) {
  auto source = std::make_shared<testing::FakeResearch>(hosts_detail::canned_market(), std::move(offline));
  // Set before the source is handed out, so no overview request can arrive ahead of the delay.
  source->delay_overviews(overview_delay);
  return source;
}

}  // namespace vek::agent::harness
