#include "app/logic/pages/notes/link_search.h"

#include <algorithm>
#include <optional>
#include <unordered_set>
#include <utility>

#include "core/unicode.h"
#include "data/repo/prices.h"
#include "data/runtime.h"

namespace vek::app::notes {

namespace {
// A balance tracked by value alone sits in the rows as a placeholder security, not one a
// note can link to.
bool is_value_placeholder(std::string_view security_id) { return security_id.ends_with(":VALUE"); }

// Reads the list in place (tracked); a signal gone reads as an empty list.
template <class List, class F>
decltype(auto) with_list(const reactive::Signal<List>& signal, F&& f) {
  static const List kEmpty;
  if (!signal.is_alive()) return f(kEmpty);
  return signal.with(std::forward<F>(f));
}
}  // namespace

std::vector<LinkCandidate> link_candidates(std::string_view query, std::span<const core::Tag> tags,
                                           std::span<const state::HoldingRow> rows,
                                           std::span<const core::Security> stored,
                                           std::span<const state::RemoteQuote> remote,
                                           std::span<const core::NoteLinkTarget> links) {
  std::vector<IdName> accounts;
  std::vector<IdName> securities;
  std::unordered_set<std::string_view> account_ids;
  std::unordered_set<std::string> security_ids;
  for (const state::HoldingRow& row : rows) {
    if (account_ids.insert(row.account_id).second) accounts.emplace_back(row.account_id, row.account_label);
    if (!is_value_placeholder(row.security_id) && security_ids.insert(row.security_id).second)
      securities.emplace_back(row.security_id, row.name.value_or(std::string()));
  }
  std::vector<std::pair<std::string, size_t>> by_name;  // lower-cased name, place
  by_name.reserve(accounts.size());
  for (size_t i = 0; i < accounts.size(); ++i)
    by_name.emplace_back(core::unicode::to_lower(accounts[i].second), i);
  std::stable_sort(by_name.begin(), by_name.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<IdName> sorted_accounts;
  sorted_accounts.reserve(accounts.size());
  for (const auto& [_, i] : by_name) sorted_accounts.push_back(std::move(accounts[i]));
  const auto by_id = [](const IdName& a, const IdName& b) { return a.first < b.first; };
  std::sort(securities.begin(), securities.end(), by_id);
  const size_t held = securities.size();
  for (const core::Security& s : stored)
    if (!is_value_placeholder(s.id.str()) && !data::repo::is_store_series_id(s.id.str()) &&
        security_ids.insert(s.id.str()).second)
      securities.emplace_back(s.id.str(), s.name);
  std::sort(securities.begin() + static_cast<std::ptrdiff_t>(held), securities.end(), by_id);
  for (const state::RemoteQuote& hit : remote) {
    std::string symbol = core::unicode::to_upper(core::unicode::trim(hit.symbol));
    if (symbol.empty() || !security_ids.insert(symbol).second) continue;
    securities.emplace_back(std::move(symbol), hit.name);
  }
  return match_link_candidates(query, tags, sorted_accounts, securities, links);
}

LinkSearch make_link_search() {
  return LinkSearch{reactive::create_signal(std::string()),
                    reactive::create_signal(std::vector<state::RemoteQuote>()), reactive::create_trigger(),
                    std::make_shared<window::RemoteSearchSlot>()};
}

void install_link_search(const LinkSearch& search, const window::SymbolSearchServices& services) {
  std::shared_ptr<platform::UiWaker> waker;
  if (services.main_thread_waker)
    waker = services.main_thread_waker([arrival = search.arrival] { arrival.try_notify(); });

  reactive::create_effect([search, services, waker] {
    const std::string text(core::unicode::trim(search.query.get()));
    reactive::untrack([&] {
      const uint64_t generation = search.slot->generation.fetch_add(1) + 1;
      const auto show = [&](std::vector<state::RemoteQuote> hits) {
        if (search.remote_hits.is_alive()) search.remote_hits.set(std::move(hits));
      };
      if (text.empty()) return show({});
      if (services.cache)
        if (auto cached = services.cache->get(text)) return show(std::move(*cached));
      if (!services.remote || !services.runtime || !services.runtime->valid()) return show({});
      window::RemoteSearchJob job;
      job.query = text;
      job.generation = generation;
      job.remote = services.remote;
      job.cache = services.cache;
      job.slot = search.slot;
      job.waker = waker;
      job.limit = kLinkSearchLimit;
      job.log_target = std::string(kLinkSearchLogTarget);
      job.log_message = std::string(kLinkSearchFailure);
      window::start_remote_search(*services.runtime, std::move(job));
    });
  });

  reactive::create_effect([search] {
    search.arrival.track();
    if (!search.remote_hits.is_alive()) return;
    std::optional<window::RemoteSearchOutcome> taken = window::drain_remote_search(*search.slot);
    if (!taken) return;
    reactive::untrack([&] {
      search.remote_hits.set(taken->hits ? std::move(*taken->hits) : std::vector<state::RemoteQuote>());
    });
  });
}

void install_results_memo(reactive::Signal<std::vector<LinkCandidate>> results, const LinkSearch& search,
                          reactive::Signal<std::vector<core::Tag>> tags,
                          reactive::Signal<state::HoldingRows> rows,
                          reactive::Signal<std::vector<core::Security>> stored,
                          reactive::Signal<std::vector<core::NoteLinkTarget>> links) {
  reactive::create_effect([=] {
    const std::string query = search.query.try_get().value_or(std::string());
    std::vector<LinkCandidate> next = with_list(tags, [&](const std::vector<core::Tag>& tag_list) {
      return with_list(rows, [&](const std::vector<state::HoldingRow>& row_list) {
        return with_list(stored, [&](const std::vector<core::Security>& stored_list) {
          return with_list(search.remote_hits, [&](const std::vector<state::RemoteQuote>& hits) {
            return with_list(links, [&](const std::vector<core::NoteLinkTarget>& present) {
              return link_candidates(query, tag_list, row_list, stored_list, hits, present);
            });
          });
        });
      });
    });
    if (!results.is_alive()) return;
    const bool same = results.with_untracked([&](const auto& shown) { return shown == next; });
    if (!same) results.set(std::move(next));
  });
}

}  // namespace vek::app::notes
