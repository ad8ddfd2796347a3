/*
 * Derives what a tag's page shows and carries out its toolbar actions. detail_data first merges
 * the portfolio into member rows and builds the rest of the body's data from them; built_card_ids
 * then picks the cards that have something to show, and card_body_height estimates their heights
 * from the same data. follow_selected_tag keeps a tag signal of the page's own, which is emptied
 * briefly when the selection changes. The actions hand the rows on, as tickers for a comparison or
 * as lines of a CSV file.
 */
#include "app/logic/pages/tags/detail/page_model.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/kit/csv_export/csv_export.h"
#include "app/logic/kit/keymap/shortcuts.h"
#include "core/keymap/keymap.h"
#include "core/unicode.h"

namespace vek::app::tags {

DetailData detail_data(const core::TagId& id, const std::vector<core::Tag>& tags,
                       const DetailSource& source) {
  DetailData out;
  out.id = id;
  if (auto it = std::find_if(tags.begin(), tags.end(), [&](const core::Tag& t) { return t.id == id; });
      it != tags.end())
    out.name = it->name;
  out.rows = merge_rows_by_key(id, source.members, source.positions, source.quotes, source.base);
  // The name is set by now, so a tag without members still has its title; the summary and the
  // lists keep their defaults.
  if (out.rows.empty()) return out;
  out.summary = rows_summary(out.rows, source.base);
  out.earnings = upcoming_earnings(out.rows, source.overviews, source.today, true);
  out.tiles = day_change_tile_items(out.rows, source.quotes);
  out.exposure = exposure_shares(out.rows);
  // Upper case is required, because member_transactions looks up upper-cased symbols in this set.
  // Empty tickers stay out, or each transaction without a symbol would count as a member's.
  for (const MemberRow& row : out.rows)
    if (!row.ticker.empty()) out.member_symbols.insert(core::unicode::to_upper(row.ticker));
  return out;
}

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. Its size is part of the type: a further card means raising the 8 here and in the
// header.
const std::array<DetailCard, 8>& detail_cards() {
  static const std::array<DetailCard, 8> cards{{
      {"earnings", "Upcoming Earnings", 6},
      {"heat", "Day Change", 6},
      {"compare", "Performance", 12},
      {"comps", "Peer Comparison", 12},
      {"activity", "Transaction History", 12},
      {"exposure", "Exposure by member", 12},
      {"members", "Members", 12},
      {"notes", "Notes", 12},
  }};
  return cards;
}

// Only the ids named here depend on the data. A card added to the table without a condition here
// is built every time, as "members" and "notes" are.
std::vector<std::string> built_card_ids(const DetailData& data) {
  std::vector<std::string> out;
  for (const DetailCard& card : detail_cards()) {
    const std::string_view id = card.id;
    if (id == "earnings" && data.earnings.empty()) continue;
    if (id == "heat" && data.tiles.empty()) continue;
    if (id == "activity" && data.rows.empty()) continue;
    if (id == "exposure" && data.exposure.size() < 2) continue;
    out.emplace_back(id);
  }
  return out;
}

double card_body_height(std::string_view id, const DetailData& data) {
  const double rows = static_cast<double>(data.rows.size());
  if (id == "members") return 48 + 37 * rows;
  // The comparison lists up to 24 members over its min, median and mean rows.
  if (id == "comps") return 150 + 37 * std::min(rows, 24.0);
  // Counts eight tiles to a line: 9 tiles give 1.125, rounded up to 2 lines or 140 px. The cast
  // comes before the division, as an integer division would drop the part that ceil needs.
  if (id == "heat") return 70 * std::ceil(static_cast<double>(data.tiles.size()) / 8);
  // Counts six dates at most, so the estimate stops growing at 40 + 216 = 256 px.
  if (id == "earnings") return 40 + 36 * static_cast<double>(std::min<size_t>(data.earnings.size(), 6));
  if (id == "exposure") return 64;
  if (id == "compare") return 300;
  if (id == "activity") return 320;
  return 120;
}

std::string member_count_text(uint64_t count) {
  return std::to_string(count) + " member" + (count == 1 ? "" : "s");
}

std::string add_security_hint(const core::keymap::Keymap* keymap) {
  using core::keymap::KeymapAction;
  // A null keymap and an action without a binding both end in the shorter hint, so the text names
  // a key only when one is bound.
  if (keymap)
    if (const std::optional<std::string> keys = keymap::shortcut_for_action(
            KeymapAction::plain(KeymapAction::Kind::OpenTagPicker), keymap->bindings))
      return "Add a security to this tag, or press `" + *keys + "` on any security to tag it.";
  return "Add a security to this tag.";
}

reactive::Signal<std::optional<core::TagId>> follow_selected_tag(
    const reactive::Signal<std::optional<core::TagId>>& selected,
    std::shared_ptr<animation::Scheduler> scheduler) {
  const auto page = reactive::create_signal(selected.get_untracked());
  // Remembers the last selection handled. The effect's first run finds it unchanged and stops, so
  // opening the page does not pass through the loading bars.
  auto seen = std::make_shared<std::optional<core::TagId>>(selected.get_untracked());
  reactive::create_effect([selected, page, seen, scheduler] {
    std::optional<core::TagId> now = selected.get();
    if (now == *seen) return;
    *seen = now;
    if (!scheduler) {  // nothing to wait on: the new tag at once
      reactive::untrack([&] { page.set(now); });
      return;
    }
    reactive::untrack([&] { page.set(std::nullopt); });
    scheduler->schedule_once(std::chrono::milliseconds(1), [selected, page, now] {
      // The callback can run after the scope that owns the signals has ended, so both are checked
      // before they are used.
      if (!selected.is_alive() || !page.is_alive()) return;
      // Going from A to B to C within the millisecond schedules two callbacks. The one for B finds
      // C selected and does nothing, so B's page is not built on the way.
      if (selected.get_untracked() == now) page.set(now);
    });
  });
  return page;
}

void open_members_in_compare(const std::vector<MemberRow>& rows,
                             const reactive::Signal<std::optional<std::vector<std::string>>>& request) {
  std::vector<std::string> tickers;
  for (const MemberRow& row : rows)
    if (!row.ticker.empty()) tickers.push_back(row.ticker);
  // Leaves the request signal untouched, so an earlier request is not replaced by an empty list.
  if (tickers.empty()) return;
  request.set(std::move(tickers));
}

void export_tag_members(const std::vector<MemberRow>& rows, platform::FileChooser& chooser,
                        const core::config::LayeredConfig& config, core::Date today) {
  std::vector<csv_export::MemberRow> lines;
  lines.reserve(rows.size());
  // The fields are filled by position, so their order has to follow that of csv_export::MemberRow.
  for (const MemberRow& r : rows)
    lines.push_back({r.ticker, r.name, r.last, r.day_change, r.quantity, r.market_value});
  csv_export::export_members_csv(lines, chooser, config, today);
}

}  // namespace vek::app::tags
