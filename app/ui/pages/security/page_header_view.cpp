/*
 * Builds the security page's header, its breadcrumb trail and the row of period return tiles. The
 * header and the tiles are made once over a memo and then update in place: texts, styles and
 * visibility are bound to it, and parts whose structure varies sit in slots that rebuild from
 * their own piece of the snapshot. A slot compares its piece with the last one, so a price change
 * leaves the sector chip and the tags alone. Overloads that take a plain value wrap it in a memo
 * and share the same path. The breadcrumb is the exception, built from a state passed in.
 */
#include "app/ui/pages/security/page_header_view.h"

#include <QPointer>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/logic/kit/security/shared_widgets.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/pages/security/page_header.h"
#include "app/logic/pages/security/period_returns.h"
#include "app/logic/pages/security/tiles.h"
#include "app/ui/kit/components/chips.h"
#include "app/ui/kit/security/pill_label_view.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/pages/security/shared_widgets_view.h"
#include "app/ui/window/customize/helpers_view.h"
#include "data/clock.h"

namespace vek::app::ui::security {

namespace {
using ui::toolkit::Axis;
using ui::toolkit::View;

// Turns a plain function or a lambda into one std::function type before it reaches the toolkit's
// box. An unqualified `box` in this namespace means this one.
template <class F>
View* box(Axis axis, F style) {
  return ui::toolkit::box(axis, std::function<app::theme::StyleRecord()>(style));
}

using HeaderMemo = reactive::Memo<app::security::HeaderSnapshot>;

// A slot built again only when the part of the header it shows changes, from that part; with
// `hide_none` it is hidden while there is none (a flow then leaves no gap for it), else it
// stays as an empty box.
template <class K>
View* region(const HeaderMemo& snap,
             std::function<std::optional<K>(const app::security::HeaderSnapshot&)> part,
             std::function<QWidget*(const K&)> build, bool hide_none) {
  // A column without a style of its own: what it holds takes its width.
  auto* slot = new View(Axis::Column);
  // The memo is what makes the slot selective: it runs `part` on each new snapshot, but passes a
  // change on only if the result differs, so K needs a meaningful ==. It is made in the slot's
  // scope and goes away with the slot.
  const auto key = slot->scope().run(
      [&] { return reactive::create_memo<std::optional<K>>([snap, part] { return snap.with(part); }); });
  // Asks just whether there is a value, so the slot's visibility does not depend on which value it
  // is.
  if (hide_none)
    ui::toolkit::show_when(slot, [key] { return key.with([](const auto& k) { return k.has_value(); }); });
  ui::toolkit::dyn_child(slot, [key, build = std::move(build)]() -> QWidget* {
    const std::optional<K> now = key.get();
    // `build` runs untracked, so signals it reads directly do not rebuild the slot; bindings it
    // sets up inside still follow theirs. With no value the child is null and the slot is empty.
    return reactive::untrack([&]() -> QWidget* { return now ? build(*now) : nullptr; });
  });
  return slot;
}

// What the held-position strip shows.
struct Held {
  std::vector<state::PositionRow> rows;
  std::string key;
  core::Currency base = core::Currency::USD;
  // Decides whether the strip is rebuilt. Being defaulted, it takes in a newly added field by
  // itself; a field position_strip does not need would cause needless rebuilds.
  friend bool operator==(const Held&, const Held&) = default;
};

// What the price group shows.
struct PriceParts {
  // While false, the price group shows a dash and ignores the other fields.
  bool known = false;
  std::string text;
  std::optional<core::Currency> pill;
  std::optional<core::Decimal> day_change;
  // The price is compared as formatted text, so a move too small to alter the text, the pill or
  // the day change rebuilds nothing.
  friend bool operator==(const PriceParts&, const PriceParts&) = default;
};

// Makes either a lone dash or the price with its optional currency pill and change badge. The dash
// carries the same object name as the price, so a lookup by that name finds the one on show.
View* price_group(const PriceParts& parts) {
  if (!parts.known) {
    auto* dash = ui::toolkit::label("\u2014", app::security::header_price_dash_style);
    dash->setObjectName(QStringLiteral("header-price"));
    auto* row = box(Axis::Row, [] { return app::security::price_group_style(false); });
    row->add(dash);
    return row;
  }
  // One flag picks the row's style and decides whether the badge is added, which keeps the two in
  // agreement.
  const bool badge = parts.day_change.has_value();
  ui::toolkit::View* row = box(Axis::Row, [badge] { return app::security::price_group_style(badge); });
  row->setObjectName(QStringLiteral("price-group"));
  auto* price = ui::toolkit::label(parts.text, app::security::header_price_style);
  price->setObjectName(QStringLiteral("header-price"));
  price->set_max_lines(1);
  row->add(price);
  if (parts.pill) {
    View* slot = box(Axis::Row, app::security::currency_slot_style);
    slot->add(pill_label(*parts.pill));
    row->add(slot);
  }
  if (badge) row->add(change_badge(*parts.day_change));
  // The pieces keep their own widths at the start of the row.
  row->add(ui::toolkit::grow_spacer());
  return row;
}

// An unknown price gives default parts rather than no value, so the slot always has something to
// build and shows the dash. Those defaults are equal to each other, so going from one unknown
// state to another does not rebuild it.
View* price_region(const HeaderMemo& snap) {
  return region<PriceParts>(
      snap,
      [](const app::security::HeaderSnapshot& now) -> std::optional<PriceParts> {
        if (now.price_state != app::security::PriceState::Known) return PriceParts{};
        return PriceParts{true, app::security::header_price_text(now),
                          app::security::header_currency_pill(now), now.day_change};
      },
      price_group, false);
}

// Mixes two kinds of piece. The subtitle, the held pill and the tag button are made once and then
// bound or hidden; the sector, the earnings date and the tags are regions built again when their
// value changes. The order of the add calls is the order on screen.
View* meta_row(const HeaderMemo& snap, const HeaderContext& ctx) {
  // A flow: the pieces and the tags go on to a further line where the page is
  // narrow.
  ui::toolkit::View* row = box(Axis::Flow, app::security::header_meta_row_style);
  row->setObjectName(QStringLiteral("header-meta"));
  auto* subtitle = ui::toolkit::label("", app::security::header_subtitle_style);
  subtitle->setObjectName(QStringLiteral("header-subtitle"));
  subtitle->set_max_lines(1);
  ui::toolkit::bind_text(subtitle, [snap] { return snap.with(app::security::header_subtitle); });
  row->add(subtitle);
  row->add(region<std::string>(
      snap,
      [](const app::security::HeaderSnapshot& now) -> std::optional<std::string> {
        // An empty sector counts as none, so the slot is hidden and no blank chip appears.
        if (now.overview && now.overview->sector && !now.overview->sector->empty())
          return *now.overview->sector;
        return std::nullopt;
      },
      [](const std::string& sector) { return sector_chip(sector); }, true));
  auto* held = ui::toolkit::label("HELD", app::security::held_pill_style);
  held->setObjectName(QStringLiteral("held-pill"));
  held->set_max_lines(1);
  ui::toolkit::show_when(held, [snap] { return snap.with(app::security::header_held); });
  row->add(held);
  row->add(region<app::security::EarningsCaption>(
      snap,
      [today = ctx.today](const app::security::HeaderSnapshot& now) {
        return app::security::header_earnings_caption(now, today);
      },
      [](const app::security::EarningsCaption& caption) {
        View* chip = ui::components::name_date_caption(std::string("Earnings"), caption.date, caption.days);
        chip->setObjectName(QStringLiteral("earnings-caption"));
        return chip;
      },
      true));
  // Shared by the tags and the tag button, so both appear and vanish together. The test is on the
  // trimmed symbol: one of spaces alone counts as no symbol.
  const auto named = [](const app::security::HeaderSnapshot& now) {
    return !app::security::header_trimmed_symbol(now).empty();
  };
  row->add(region<std::string>(
      snap,
      [named](const app::security::HeaderSnapshot& now) -> std::optional<std::string> {
        // The symbol decides whether there are tags to show, but the held key is what they are
        // looked up by, and what rebuilds them when it changes.
        if (!named(now)) return std::nullopt;
        return now.held_key;
      },
      [ctx](const std::string& key) {
        return security_tags(key, ctx.symbol_tags, ctx.tag_colors, ctx.open_tag);
      },
      true));
  auto* add = ui::toolkit::label("+ Tag", app::security::outlined_chip_style);
  add->setObjectName(QStringLiteral("add-tag"));
  add->set_max_lines(1);
  // Reads the snapshot at the moment of the click, so the action goes to the security shown then
  // and not to the one present when the button was made.
  add->set_on_click([target = ctx.tag_picker_target, snap] {
    return snap.with([&](const auto& now) { return app::security::add_tag_click(target, now); });
  });
  ui::toolkit::show_when(add, [snap, named] { return snap.with(named); });
  row->add(add);
  return row;
}

using ReturnsMemo = reactive::Memo<app::security::PeriodReturnsInput>;

// Null for the other alternatives of the variant. The result points into `input`, so it must not
// be kept beyond the `with` call that supplied it.
const app::security::PeriodReturnsReady* ready_of(const app::security::PeriodReturnsInput& input) {
  return std::get_if<app::security::PeriodReturnsReady>(&input);
}

// A tile's line: the series' name and its return, or a skeleton bar while none is loaded.
View* return_line(const ReturnsMemo& input, const app::security::ReturnPeriod& period, bool comparison) {
  // The line and the skeleton are both built up front and shown on opposite answers of `loaded`,
  // so one of them is visible at a time and loading new data swaps them without a rebuild.
  auto* slot = new View(Axis::Column);
  ui::toolkit::View* line = box(Axis::Row, app::security::return_line_style);
  auto* name =
      ui::toolkit::label("", [comparison] { return app::security::return_line_name_style(comparison); });
  ui::toolkit::bind_text(name, [input, comparison] {
    return input.with([&](const auto& now) {
      const auto* ready = ready_of(now);
      return ready ? (comparison ? ready->comparison_symbol : ready->symbol) : std::string();
    });
  });
  line->add(name);
  line->add(ui::toolkit::grow_spacer());
  const auto text = [input, period, comparison] {
    return input.with([&](const auto& now) {
      const auto* ready = ready_of(now);
      // `period.field` is a pointer to member, which lets one expression read the same period from
      // either set of returns. Data not yet loaded gives nullopt, just as a period without a
      // figure does, and return_tile_text handles both.
      const std::optional<core::Decimal> value =
          ready ? (comparison ? ready->comparison : ready->security).*period.field : std::nullopt;
      return app::security::return_tile_text(value);
    });
  };
  // The colour and the text below come from the same function, so a figure and its tone cannot
  // disagree.
  auto* figure = ui::toolkit::label(
      "", [text] { return app::theme::body_strong_style(app::theme::color(text().token)); });
  figure->setObjectName(QStringLiteral("return-value"));
  figure->set_max_lines(1);
  ui::toolkit::bind_text(figure, [text] { return text().text; });
  line->add(figure);
  const auto loaded = [input] {
    return input.with([](const auto& now) { return ready_of(now) != nullptr; });
  };
  ui::toolkit::show_when(line, loaded);
  slot->add(line);
  View* skeleton = ui::customize::skeleton_bar(16);
  ui::toolkit::show_when(skeleton, [loaded] { return !loaded(); });
  slot->add(skeleton);
  return slot;
}

View* return_tile(const ReturnsMemo& input, const app::security::ReturnPeriod& period) {
  ui::toolkit::View* tile = box(Axis::Column, app::security::period_return_tile_style);
  // Turns null when the tile is destroyed, so a run of the effect after that leaves the widget
  // alone.
  QPointer<QWidget> guard(tile);
  tile->scope().run([&] {
    // Renames the tile as data arrives or goes, so a lookup by object name can tell a filled tile
    // from one still showing skeletons.
    reactive::create_effect([input, guard] {
      const bool loaded = input.with([](const auto& now) { return ready_of(now) != nullptr; });
      if (guard)
        guard->setObjectName(loaded ? QStringLiteral("return-tile") : QStringLiteral("return-skeleton"));
    });
  });
  tile->add(
      ui::toolkit::label(app::security::period_return_title(period.label), app::security::block_title_style));
  auto* close_note = ui::toolkit::label("", app::security::period_return_close_note_style);
  close_note->setObjectName(QStringLiteral("return-close-note"));
  // Used for both the text and the visibility: an empty note, whether from missing data or because
  // none applies, hides the label so that it takes no room.
  const auto note_text = [input] {
    return input.with([](const auto& now) {
      const auto* ready = ready_of(now);
      return ready ? app::security::period_return_close_note(ready->as_of, data::local_today())
                   : std::string();
    });
  };
  ui::toolkit::bind_text(close_note, note_text);
  ui::toolkit::show_when(close_note, [note_text] { return !note_text().empty(); });
  tile->add(close_note);
  tile->add(return_line(input, period, false));
  tile->add(return_line(input, period, true));
  return tile;
}
}  // namespace

// Label and value in a row. A maskable stat differs from a plain one in two ways: its text comes
// from a binding, and its colour goes through masked_tone, so that a gain's colour does not have
// to show while its amount is hidden.
ui::toolkit::View* position_stat(const app::security::PositionStat& stat) {
  ui::toolkit::View* cell = box(ui::toolkit::Axis::Row, app::security::position_stat_style);
  cell->setObjectName(QStringLiteral("position-stat"));
  cell->add(ui::toolkit::label(stat.label, app::theme::caption_secondary_style));
  // A list of accounts may be longer than the page is wide: it wraps; a figure
  // stays whole.
  const bool list = stat.label == "Accounts";
  // A maskable value starts out empty and gets its text from the binding below, so the plain
  // figure is not set first.
  auto* value =
      ui::toolkit::label(stat.mask == app::security::StatMask::None ? stat.text : std::string(),
                         [token = stat.colour, list, masks = stat.mask != app::security::StatMask::None] {
                           app::theme::StyleRecord s = app::security::small_emphasis_style(
                               app::theme::color(masks ? visibility::masked_tone(token) : token));
                           if (list) {
                             s.text_overflow = app::theme::TextOverflow::Wrap;
                             // A flex item does not shrink below its content by default; a minimum
                             // of zero and a shrink factor let the list narrow until it wraps.
                             s.min_width = app::theme::Length::px(0);
                             s.flex_shrink = 1;
                           }
                           return s;
                         });
  value->setObjectName(QStringLiteral("position-stat-value"));
  if (!list) value->set_max_lines(1);
  if (stat.mask != app::security::StatMask::None)
    ui::toolkit::bind_text(value, [plain = stat.text, mask = stat.mask] {
      return app::security::masked_stat_text(plain, mask);
    });
  cell->add(value);
  return cell;
}

// Returns null when position_stats has nothing for this key, which leaves the header's slot empty.
// The stats are computed before the strip is made, so no view is created in that case.
ui::toolkit::View* position_strip(std::span<const state::PositionRow> rows, std::string_view held_key,
                                  core::Currency base) {
  const auto stats = app::security::position_stats(rows, held_key, base);
  if (!stats) return nullptr;
  ui::toolkit::View* strip = box(ui::toolkit::Axis::Flow, app::security::position_strip_style);
  strip->setObjectName(QStringLiteral("position-strip"));
  for (const app::security::PositionStat& stat : *stats) strip->add(position_stat(stat));
  return strip;
}

ui::toolkit::View* page_header(reactive::Memo<app::security::HeaderSnapshot> snap, const HeaderContext& ctx) {
  using ui::toolkit::Axis;
  // Two children in a row: the column with the title, the meta row, the price and the position,
  // then the website link.
  ui::toolkit::View* root = box(Axis::Row, app::security::header_root_style);
  root->setObjectName(QStringLiteral("page-header"));
  ui::toolkit::View* left = box(Axis::Column, app::security::header_left_column_style);
  auto* title = ui::toolkit::label("", app::theme::page_title_text_style);
  title->setObjectName(QStringLiteral("header-title"));
  title->set_max_lines(1);
  ui::toolkit::bind_text(title, [snap] { return snap.with(app::security::header_title); });
  left->add(title);
  left->add(meta_row(snap, ctx));
  left->add(price_region(snap));
  // Not hidden when the security is not held: the slot stays in the column as an empty box.
  left->add(region<Held>(
      snap,
      [](const app::security::HeaderSnapshot& now) -> std::optional<Held> {
        if (!app::security::header_held(now)) return std::nullopt;
        return Held{now.held_rows, now.held_key, now.base_currency};
      },
      [](const Held& held) -> QWidget* { return position_strip(held.rows, held.key, held.base); }, false));
  root->add(left);
  // As with the sector, an empty address counts as none, but here the slot stays in the row as an
  // empty box.
  root->add(region<std::string>(
      snap,
      [](const app::security::HeaderSnapshot& now) -> std::optional<std::string> {
        if (now.overview && now.overview->website && !now.overview->website->empty())
          return *now.overview->website;
        return std::nullopt;
      },
      [opener = ctx.opener](const std::string& site) { return website_link(site, opener); }, false));
  return root;
}

// The memo returns its own copy of the snapshot each time, so this header keeps showing the values
// it was given.
ui::toolkit::View* page_header(const app::security::HeaderSnapshot& snap, const HeaderContext& ctx) {
  return page_header(reactive::create_memo<app::security::HeaderSnapshot>([snap] { return snap; }), ctx);
}

ui::toolkit::View* breadcrumb_trail(const app::security::BreadcrumbSignals& signals,
                                    const app::security::BreadcrumbState& state) {
  ui::toolkit::View* row = box(ui::toolkit::Axis::Row, app::security::breadcrumb_row_style);
  row->setObjectName(QStringLiteral("breadcrumb"));
  bool first = true;
  for (const app::security::Crumb& crumb : app::security::breadcrumb_crumbs(state)) {
    // The separator goes before each crumb but the first, so three crumbs get two and none trails
    // at the end.
    if (!first) row->add(crumb_separator());
    first = false;
    // Set by the switch and used right after it, so a new kind of crumb needs a case that creates
    // its label.
    ui::toolkit::TextLabel* l = nullptr;
    switch (crumb.kind) {
      case app::security::CrumbKind::Origin:
        l = ui::toolkit::label(crumb.text, [] { return app::security::crumb_link_style(true); });
        l->setObjectName(QStringLiteral("crumb-origin"));
        // Dereferenced without a test, so an origin crumb requires `state.origin` to be set. The
        // handler keeps a copy, as `state` is gone by the time of a click.
        l->set_on_click([signals, origin = *state.origin] {
          return app::security::breadcrumb_origin_click(signals, origin);
        });
        break;
      case app::security::CrumbKind::History:
        l = ui::toolkit::label(crumb.text, [] { return app::security::crumb_link_style(true); });
        l->setObjectName(QStringLiteral("crumb-history"));
        // The click passes the crumb's own index and not its place in the trail, which an origin
        // crumb in front would shift.
        l->set_on_click(
            [signals, i = crumb.index] { return app::security::breadcrumb_history_click(signals, i); });
        break;
      // The page one is on, so it gets no click handler and no link style.
      case app::security::CrumbKind::Current:
        l = ui::toolkit::label(crumb.text, app::theme::caption_strong_primary_style);
        l->setObjectName(QStringLiteral("crumb-current"));
        break;
    }
    l->set_max_lines(1);
    row->add(l);
  }
  // Takes up the rest of the row, so the crumbs stay together at its start.
  row->add(ui::toolkit::grow_spacer());
  return row;
}

ui::toolkit::View* period_returns_card(reactive::Memo<app::security::PeriodReturnsInput> input) {
  // A row so the tiles share its width equally.
  ui::toolkit::View* row = box(ui::toolkit::Axis::Row, app::security::period_returns_row_style);
  row->setObjectName(QStringLiteral("period-returns"));
  // Hidden for the empty alternative alone. In a state that is neither empty nor ready the row
  // stays visible and its tiles show skeletons.
  ui::toolkit::show_when(row, [input] {
    return input.with(
        [](const auto& now) { return !std::holds_alternative<app::security::PeriodReturnsEmpty>(now); });
  });
  // The tiles are created once, one for each period in the table's order; later input reaches them
  // through their bindings.
  for (const app::security::ReturnPeriod& p : app::security::kReturnPeriods) row->add(return_tile(input, p));
  return row;
}

// Wraps a copy of the value in a memo that yields it unchanged, so the row keeps the state it was
// built with.
ui::toolkit::View* period_returns_card(const app::security::PeriodReturnsInput& input) {
  return period_returns_card(
      reactive::create_memo<app::security::PeriodReturnsInput>([input] { return input; }));
}

}  // namespace vek::app::ui::security
