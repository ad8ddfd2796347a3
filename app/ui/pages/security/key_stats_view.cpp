/*
 * Turns a statistics snapshot into sections of label and value tiles, and a company overview into
 * a description with its facts. The statistics pass through three steps: the module reads the
 * snapshot, the body picks a placeholder or a column, and each section decides whether it has
 * something to show. The profile takes a fixed overview instead, so what rebuilds it is a flip
 * between its two layouts, driven by the width of its root. Both build their widgets inside
 * untrack, so a signal read during construction does not become a trigger of a rebuild.
 */
#include "app/ui/pages/security/key_stats_view.h"

#include <algorithm>

#include "app/logic/kit/security/shared_widgets.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/width_watch.h"
#include "app/ui/pages/security/tiles_view.h"
#include "app/ui/window/security/shared_views_view.h"

namespace vek::app::ui::security {

ui::toolkit::View* stat_section(const std::string& title,
                                const std::vector<std::pair<std::string, std::string>>& rows) {
  using ui::toolkit::Axis;
  // all_of is true for an empty range, so a section without rows is dropped too. One real value
  // among dashes keeps the whole section, dashes included.
  if (std::all_of(rows.begin(), rows.end(), [](const auto& r) { return r.second == "\u2014"; }))
    return nullptr;
  ui::toolkit::View* section = ui::toolkit::box(Axis::Column, app::security::stat_section_style);
  section->setObjectName(QStringLiteral("stat-section"));
  auto* heading = ui::toolkit::label(title, app::security::section_title_style);
  heading->setObjectName(QStringLiteral("stat-section-title"));
  section->add(heading);
  section->add(stat_tile_grid(rows));
  return section;
}

ui::toolkit::View* key_stats_body(const app::security::KeyStatsSnapshot& snap) {
  using ui::toolkit::Axis;
  // No overview means the data is still loading, while an overview that yields no sections is a
  // final result; the two get different texts.
  if (!snap.overview) return placeholder_label(std::string(app::security::kLoadingCompanyProfile));
  const std::vector<app::security::StatSection> sections =
      app::security::key_stat_sections(*snap.overview, snap.periods.get());
  if (sections.empty()) return placeholder_label(std::string(app::security::kNoStatistics));
  ui::toolkit::View* column = ui::toolkit::box(Axis::Column, app::security::key_stats_column_style);
  column->setObjectName(QStringLiteral("key-stats"));
  // A section of dashes comes back as null and must not reach add.
  for (const app::security::StatSection& s : sections)
    if (ui::toolkit::View* v = stat_section(s.title, s.rows)) column->add(v);
  return column;
}

ui::toolkit::View* key_stats_module(std::function<app::security::KeyStatsSnapshot()> input) {
  using ui::toolkit::Axis;
  ui::toolkit::View* host = ui::toolkit::box(Axis::Column, [] {
    app::theme::StyleRecord s;
    s.width = app::theme::Length::percent(100);
    return s;
  });
  ui::toolkit::dyn_child(host, [input = std::move(input)]() -> QWidget* {
    // Called outside untrack on purpose: the signals `input` reads here are what rebuilds the
    // body.
    const app::security::KeyStatsSnapshot snap = input();
    return reactive::untrack([&] { return key_stats_body(snap); });
  });
  return host;
}

ui::toolkit::View* company_profile(const core::CompanyOverview& overview,
                                   std::shared_ptr<app::platform::Opener> opener) {
  using ui::toolkit::Axis;
  auto* root = new ui::toolkit::View(Axis::Column);
  root->setObjectName(QStringLiteral("company-profile"));
  // Side by side while both columns fit, else the facts under the paragraph.
  reactive::Signal<bool> wide = root->scope().run([] { return reactive::create_signal(false); });
  // The signal starts false, so the first build is the stacked one until a width is reported.
  // Comparing before the set means that resizing within one layout rebuilds nothing, and is_alive
  // covers a report that arrives after the root's scope has ended.
  ui::toolkit::watch_width(root, [wide](double w) {
    if (wide.is_alive() && wide.get_untracked() != app::security::profile_side_by_side(w))
      wide.set(app::security::profile_side_by_side(w));
  });
  ui::toolkit::dyn_child(root, [wide, overview, opener]() -> QWidget* {
    // The read that triggers a rebuild. The overview and the opener are captured by copy, as later
    // builds run after the caller's reference may be gone.
    const bool side = wide.get();
    return reactive::untrack([&]() -> QWidget* {
      ui::toolkit::View* body = ui::toolkit::box(side ? Axis::Row : Axis::Column,
                                                 [side] { return app::security::profile_root_style(side); });
      auto* paragraph = ui::toolkit::label(app::security::profile_description(overview),
                                           [side] { return app::security::profile_description_style(side); });
      paragraph->setObjectName(QStringLiteral("profile-description"));
      body->add(paragraph);
      ui::toolkit::View* facts =
          ui::toolkit::box(Axis::Column, [side] { return app::security::profile_facts_style(side); });
      facts->setObjectName(QStringLiteral("profile-facts"));
      // The sector, like the website below, may be absent or an empty string; both leave its block
      // out.
      if (overview.sector && !overview.sector->empty()) {
        ui::toolkit::View* block = ui::toolkit::box(Axis::Column, app::security::profile_sector_block_style);
        block->add(ui::toolkit::label("Sector", app::theme::caption_secondary_style));
        block->add(sector_chip(*overview.sector));
        facts->add(block);
      }
      const auto pairs = app::security::profile_facts(overview);
      if (!pairs.empty()) facts->add(compact_stat_tiles(pairs, 110));
      if (overview.website && !overview.website->empty()) facts->add(website_link(*overview.website, opener));
      body->add(facts);
      return body;
    });
  });
  return root;
}

}  // namespace vek::app::ui::security
