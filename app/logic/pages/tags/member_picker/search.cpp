/*
 * Turns queries into picker rows and runs the search that feeds them. The search effect settles
 * the signals at once from the local index and the cache, or marks them as searching and starts a
 * remote job. That job shares the slot and the waker; the waker fires the arrival trigger, and the
 * delivery effect then drains the slot into the remote, failed and searching signals. Each live
 * run of the search effect raises the slot's generation, so a job from an earlier run carries an
 * older number.
 */
#include "app/logic/pages/tags/member_picker/search.h"

#include <set>
#include <utility>

#include "core/unicode.h"
#include "data/runtime.h"

namespace vek::app::member_picker {

std::vector<core::Tag> matching_tags(const std::vector<core::Tag>& tags, std::string_view query) {
  // Only the query is trimmed: " Tech " becomes "tech" and finds "Biotech".
  const std::string needle = core::unicode::to_lower(core::unicode::trim(query));
  std::vector<core::Tag> out;
  for (const core::Tag& t : tags)
    if (needle.empty() || core::unicode::to_lower(t.name).find(needle) != std::string::npos) out.push_back(t);
  return out;
}

bool is_in_tag(const state::SymbolTagMap& memberships, std::string_view tag_id,
               std::string_view security_id) {
  if (!memberships) return false;
  const auto found = memberships->find(core::SecurityId(std::string(security_id)));
  // A security can be in the map with a null tag list, which counts as being in no tag.
  if (found == memberships->end() || !found->second) return false;
  for (const core::TagId& id : *found->second)
    if (id.str() == tag_id) return true;
  return false;
}

std::vector<SecurityPickRow> security_rows(const std::vector<core::SearchHit>& local,
                                           const std::vector<state::RemoteQuote>& remote,
                                           std::string_view tag_id, const state::SymbolTagMap& memberships) {
  std::set<std::string> ids;
  std::set<std::string> symbols;
  std::vector<SecurityPickRow> rows;
  for (const core::SearchHit& hit : local) {
    const auto* security = std::get_if<core::SecurityId>(&hit.target);
    if (!security) continue;
    // Duplicates are judged by id alone among local hits. The ticker insert below ignores its
    // result, so two securities sharing a ticker both keep a row.
    if (!ids.insert(security->str()).second) continue;
    symbols.insert(core::unicode::to_upper(core::unicode::trim(hit.ticker)));
    rows.push_back({security->str(), hit.ticker, hit.name, is_in_tag(memberships, tag_id, security->str())});
  }
  for (const state::RemoteQuote& hit : remote) {
    // A remote hit has no security id, so its normalised symbol stands in: " abc " gets the id
    // "ABC" and is dropped if a local hit already has the ticker "abc".
    std::string normal = core::unicode::to_upper(core::unicode::trim(hit.symbol));
    if (normal.empty()) continue;
    if (!symbols.insert(normal).second) continue;
    // A local hit's id may equal this symbol even though its ticker differs, so the ids are
    // checked as well.
    if (!ids.insert(normal).second) continue;
    // Worked out before the push, because the braces below move the symbol away first.
    const bool in_tag = is_in_tag(memberships, tag_id, normal);
    rows.push_back({std::move(normal), hit.symbol, hit.name, in_tag});
  }
  return rows;
}

PickerState make_picker_state(reactive::Signal<Target> target) {
  return PickerState{std::move(target),
                     reactive::create_signal(std::string()),
                     reactive::create_signal(size_t{0}),
                     reactive::create_signal(size_t{0}),
                     reactive::create_signal(800.0),
                     reactive::create_signal(std::vector<core::SearchHit>()),
                     reactive::create_signal(std::vector<state::RemoteQuote>()),
                     reactive::create_signal(false),
                     reactive::create_signal(false),
                     reactive::create_trigger(),
                     std::make_shared<window::RemoteSearchSlot>()};
}

void install_search_effects(const PickerState& p, window::SymbolSearchServices services) {
  // Made once and shared by every job; it stays null when the services offer no waker.
  std::shared_ptr<platform::UiWaker> waker;
  if (services.main_thread_waker)
    waker = services.main_thread_waker([arrival = p.arrival] { arrival.try_notify(); });

  reactive::create_effect([p, services, waker] {
    // Both signals are read before any early return, so each run depends on the target and the
    // query.
    const Target target = p.target.get();
    const std::string text(core::unicode::trim(p.query.get()));
    if (!p.local.is_alive()) return;
    // The effect must depend on those two signals alone; nothing read in here may become a reason
    // to rerun it.
    reactive::untrack([&] {
      p.selected.set(0);
      // Raised even on runs that start no search, so closing the picker or blanking the query also
      // leaves a running job behind. fetch_add returns the old value: from 4 the slot goes to 5,
      // and the added 1 makes this run 5 too.
      const uint64_t generation = p.slot->generation.fetch_add(1) + 1;
      // The batch keeps observers from seeing a mix, such as new rows beside the failure flag of
      // the previous query.
      auto settle = [&](std::vector<core::SearchHit> local, std::vector<state::RemoteQuote> remote,
                        bool searching) {
        reactive::batch([&] {
          p.local.set(std::move(local));
          p.remote.set(std::move(remote));
          p.searching.set(searching);
          p.failed.set(false);
        });
      };
      if (!target || !target->tag || text.empty()) return settle({}, {}, false);
      std::vector<core::SearchHit> local;
      if (services.local) local = services.local(text, kLocalHits);
      // A cached answer without hits is still an answer and starts no job.
      if (services.cache)
        if (auto cached = services.cache->get(text))
          return settle(std::move(local), std::move(*cached), false);
      if (!services.remote || !services.runtime || !services.runtime->valid())
        return settle(std::move(local), {}, false);
      // Local rows appear before the job starts, and the previous query's remote rows are cleared
      // along with them.
      settle(std::move(local), {}, true);
      window::RemoteSearchJob job;
      job.query = text;
      job.generation = generation;
      job.remote = services.remote;
      job.cache = services.cache;
      job.slot = p.slot;
      job.waker = waker;
      job.log_target = std::string(kLogTarget);
      job.log_message = std::string(kFailureLog);
      window::start_remote_search(*services.runtime, std::move(job));
    });
  });

  reactive::create_effect([p] {
    p.arrival.track();
    if (!p.remote.is_alive()) return;
    std::optional<window::RemoteSearchOutcome> taken = window::drain_remote_search(*p.slot);
    // A wake can find the slot with nothing to take; the signals are then left as they are.
    if (!taken) return;
    reactive::untrack([&] {
      reactive::batch([&] {
        p.failed.set(taken->failed());
        // A missing hit list becomes an empty one. The local signal is not touched, so local
        // matches outlast a failed search.
        p.remote.set(taken->hits ? std::move(*taken->hits) : std::vector<state::RemoteQuote>());
        p.searching.set(false);
      });
    });
  });
}

}  // namespace vek::app::member_picker
