/*
 * Reduces the shown page to a subject, a key plus a sorted id list, and sends requests through the
 * shared callbacks when that subject differs from the previous run's. Page, selected tag and tag
 * map are read with tracking, so a change in them reruns the effect; securities and holdings are
 * read untracked, at the moment of asking. The two public helpers turn the subject's ids into what
 * the requests carry.
 */
#include "app/logic/window/effects/tag_requests.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "app/logic/window/state/app_state.h"
#include "reactive/reactive.h"

namespace vek::app::window {

namespace {
// Equal only when key and ids both match, so the tags page and a tag holding the very same
// securities count as two subjects.
struct TagSubject {
  std::string key;
  std::vector<std::string> ids;
  friend bool operator==(const TagSubject&, const TagSubject&) = default;
};

// The result points into `securities`, so it is good only while that vector is left alone; null
// for an unknown id.
const core::Security* find_security(const std::vector<core::Security>& securities, const std::string& id) {
  for (const core::Security& sec : securities)
    if (sec.id.str() == id) return &sec;
  return nullptr;
}
}  // namespace

std::vector<std::string> tickers_for_ids(const std::vector<std::string>& ids,
                                         const std::vector<core::Security>& securities) {
  std::vector<std::string> out;
  for (const std::string& id : ids) {
    const core::Security* sec = find_security(securities, id);
    if (sec && sec->ticker && !sec->ticker->empty()) out.push_back(*sec->ticker);
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> tag_insight_pairs(
    const std::vector<std::string>& member_ids, const std::vector<state::HoldingRow>& rows,
    const std::vector<core::Security>& securities) {
  // Each group keeps the order of `member_ids`: members a, b, c with a row for b alone give b, a,
  // c.
  std::vector<std::pair<std::string, std::string>> held, others;
  for (const std::string& id : member_ids) {
    auto row = std::find_if(rows.begin(), rows.end(),
                            [&](const state::HoldingRow& r) { return r.security_id == id; });
    if (row != rows.end()) {
      held.emplace_back(id, row->ticker);
      continue;
    }
    const core::Security* sec = find_security(securities, id);
    others.emplace_back(id, sec && sec->ticker && !sec->ticker->empty() ? *sec->ticker : id);
  }
  held.insert(held.end(), others.begin(), others.end());
  return held;
}

void install_tag_research_effect(const state::AppState& s) {
  struct Seen {
    bool ran = false;
    std::optional<TagSubject> subject;
  };
  // Shared with the effect's closure, so it outlives this call and carries the last subject from
  // run to run.
  auto seen = std::make_shared<Seen>();
  reactive::create_effect([s, seen] {
    std::optional<TagSubject> now;
    const state::View view = s.nav.current_view.get();
    if (view == state::View::Tags) {
      TagSubject subject{std::string(kTagsOverviewKey), {}};
      s.subject.symbol_tags.with([&](const state::SymbolTagMap& map) {
        if (map)
          for (const auto& [id, tags] : *map) subject.ids.push_back(id.str());
      });
      now = std::move(subject);
    } else if (view == state::View::Tag) {
      // Without a selected tag `now` stays empty and nothing is asked, as on an unrelated page.
      if (auto tag = s.subject.selected_tag.get()) {
        TagSubject subject{tag->str(), {}};
        s.subject.symbol_tags.with([&](const state::SymbolTagMap& map) {
          if (!map) return;
          for (const auto& [id, tags] : *map)
            if (tags && std::find(tags->begin(), tags->end(), *tag) != tags->end())
              subject.ids.push_back(id.str());
        });
        now = std::move(subject);
      }
    }
    if (now) {
      // std::unique drops only neighbours, hence the sort first; it also makes two subjects equal
      // whatever order the map was walked in.
      std::sort(now->ids.begin(), now->ids.end());
      now->ids.erase(std::unique(now->ids.begin(), now->ids.end()), now->ids.end());
    }
    // Another page stores an empty subject, so coming back asks again even with unchanged members,
    // while a tag edit that leaves the ids as they were stops here.
    const bool same = seen->ran && now && seen->subject == now;
    seen->ran = true;
    seen->subject = now;
    if (!now || same) return;

    const auto& insights = s.shared->callbacks.reads.request_tag_insights;
    if (!insights || !*insights) return;
    const auto securities = s.portfolio.securities.get_untracked();
    std::vector<std::string> tickers = tickers_for_ids(now->ids, securities);
    if (!tickers.empty()) {
      (*insights)(state::TagInsightsRequest(tickers));
      if (const auto& fundamentals = s.shared->callbacks.reads.request_fundamentals;
          fundamentals && *fundamentals) {
        // The insights request just sent reads the list's overviews.
        if (tickers.size() == 1)
          (*fundamentals)(state::FundamentalsRequest(tickers.front()));
        else
          (*fundamentals)(state::PeriodsRequest{std::move(tickers)});
      }
    }
    // Reached even when no member has a ticker, since a pair falls back to the id; only a tag
    // without members sends nothing here.
    if (view == state::View::Tag) {
      auto pairs = tag_insight_pairs(now->ids, s.portfolio.holding_rows.get_untracked(), securities);
      if (!pairs.empty()) (*insights)(state::TagInsightsRequest(std::move(pairs)));
    }
  });
}

}  // namespace vek::app::window
