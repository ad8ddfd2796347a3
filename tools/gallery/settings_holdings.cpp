// The Holdings settings section built with fixture layers: the built-in defaults, a
// configuration from user.toml and local.toml (badges, chips, an account filter), and the
// page column's width in a 720 px window.
#include <string>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/settings/draft.h"
#include "app/logic/pages/settings/frame.h"
#include "app/ui/pages/settings/holdings_view.h"
#include "core/config/config.h"
#include "reactive/reactive.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace settings_holdings_parts {

using app::theme::Length;
using app::theme::StyleRecord;

// The caller's layers go both into the config signal and into disk_layers, so the section finds no
// difference between what it shows and what it reads as saved. The account rows must be filled
// before their signal is created, because the signal is given the vector as it stands at that
// point.
app::settings::SettingsContext holdings_context(const core::config::LayeredConfig& layers) {
  app::settings::SettingsContext ctx;
  ctx.draft = app::settings::create_draft();
  ctx.config = reactive::create_signal(layers);
  // Captured by value: a caller may pass a temporary, as the defaults state does with {}, and a
  // reference would dangle once the section calls this later.
  ctx.disk_layers = [layers] { return layers; };
  std::vector<app::state::AccountListRow> rows(2);
  // This id is what default_account_filter in configured_layers names, so the two strings must
  // stay equal for the filter to point at an account that exists.
  rows[0].id = "acct-1";
  rows[0].institution = "Alpha Securities";
  rows[0].nickname = "Alpha Securities Roth IRA - ****5678";
  rows[1].id = "acct-2";
  rows[1].institution = "Manual";
  ctx.accounts.rows = reactive::create_signal(rows);
  return ctx;
}

// A text that fails to parse is dropped without a message and its layer stays empty, so a typo
// here shows up as a configured column that looks like the defaults.
core::config::LayeredConfig configured_layers() {
  core::config::LayeredConfig c;
  auto user = core::config::parse_toml(
      "[holdings]\ndefault_view = \"flat\"\ndefault_sort = \"weight\"\n"
      "columns = [\"ticker\", \"name\", \"market_value\", \"weight\", \"tags\", \"div_yield\"]\n"
      "sticky_columns = [\"ticker\"]\n"
      "[holdings.drawer]\ndefault_range = \"5y\"\ndividend_history_size = 24\n"
      "[holdings.sparkline]\nenabled = false\ncolor = \"accent\"\n"
      "[holdings.filters]\ndefault_account_filter = \"acct-1\"\nfree_text = \"ETF\"\n");
  if (user.ok()) c.user = std::move(*user);
  // The user text has a [holdings.drawer] table too, but with other keys, so both layers
  // contribute to one table and neither hides a value of the other.
  auto local = core::config::parse_toml("[holdings.drawer]\ndouble_click_to_open = true\n");
  if (local.ok()) c.local = std::move(*local);
  return c;
}

toolkit::View* page_column(double width, const core::config::LayeredConfig& layers) {
  auto* col = new toolkit::View(toolkit::Axis::Column);
  StyleRecord s;
  s.width = Length::px(width);
  col->set_layer(0, s);
  col->add(ui::settings::holdings_section(holdings_context(layers)));
  return col;
}

}  // namespace settings_holdings_parts
}  // namespace

void settings_holdings_sheet(toolkit::View& page) {
  using namespace settings_holdings_parts;
  auto* row = flow(24, 24, app::theme::AlignItems::Start);
  row->add(captioned(QStringLiteral("defaults: no [holdings] table"), page_column(812, {})));
  row->add(captioned(QStringLiteral("configured: user.toml and local.toml"),
                     page_column(812, configured_layers())));
  // 720 is the window's width in this state; the column itself is laid 460 px wide, over the same
  // layers as the configured state, so the two differ in width alone.
  row->add(captioned(QStringLiteral("narrow-720: the page column at 720 px"),
                     page_column(460, configured_layers())));
  page.add(row);
}

}  // namespace vek::app::ui::gallery
