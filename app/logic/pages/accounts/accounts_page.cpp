/*
 * Drives the accounts page's layout state and builds the style records its views use. A measured
 * card width enters through record_page_width, narrow_layout_effect turns it into the narrow flag,
 * and list_context passes that flag on to the list. The effects write signals only on a real
 * change and read untracked whatever must not rerun them. Styles that need colours or font sizes
 * ask for the current theme on each call, so a record built earlier keeps the old theme's values.
 */
#include "app/logic/pages/accounts/accounts_page.h"

#include <cmath>
#include <utility>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/window/accounts/account_list.h"

namespace vek::app::accounts {

namespace {
using T = core::theme::ThemeToken;
using theme::Length;
using theme::StyleRecord;

// The look the two page buttons share: strong body text, 20 × 10 padding, radius 6.
StyleRecord page_button(const core::theme::Theme& t) {
  // Sets what both buttons share and leaves background, cursor and hover to the callers, which may
  // also replace the text colour.
  StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_body);
  s.font_weight = t.fonts.weight_strong;
  s.color = theme::direct_color(t, T::TextPrimary);
  s.set_padding(20, 10);
  s.radius = 6;
  // Keeps the button at its full width when the row runs short of room.
  s.flex_shrink = 0;
  return s;
}
}  // namespace

PageSignals make_page_signals() {
  // `narrow` starts as false whatever the initial width; narrow_layout_effect brings it into line.
  return {reactive::create_signal(components::table::Selection{}), reactive::create_signal(kInitialPageWidth),
          reactive::create_signal(false)};
}

void open_manual_account_form(const state::Signal<std::optional<state::AccountFormRequest>>& request) {
  request.set(state::AccountFormRequest::NewFromAccounts);
}

bool record_page_width(const state::Signal<double>& page_width, double width) {
  // The negated comparison also drops a NaN width, which a plain `<=` test would let through. The
  // distance is taken from the last stored width, so small steps add up: from 800, a width of
  // 800.3 is dropped and 800.6 is stored. The untracked read keeps a calling effect from depending
  // on the signal written below.
  if (!(std::abs(width - page_width.get_untracked()) > kWidthDeadBand)) return false;
  page_width.set(width);
  return true;
}

bool is_narrow(double width) { return width < kNarrowBelow; }

void narrow_layout_effect(state::Signal<double> page_width, state::Signal<bool> narrow) {
  reactive::create_effect([page_width, narrow] {
    // The width is the effect's one dependency. `narrow` is read untracked, since a tracked read
    // would make the effect rerun on its own write.
    const bool now = is_narrow(page_width.get());
    if (narrow.get_untracked() != now) narrow.set(now);
  });
}

void panel_body_effect(state::Signal<std::vector<state::AccountListRow>> rows, state::Signal<bool> flag,
                       std::function<void(std::vector<state::AccountListRow>, bool)> feed) {
  // The callback is moved into the effect because it is called again long after this function has
  // returned.
  reactive::create_effect([rows, flag, feed = std::move(feed)] {
    // Both signals are read here, tracked, before the call to `feed`. The call itself runs
    // untracked, so signals that `feed` reads do not become reasons to run it again.
    std::vector<state::AccountListRow> list = rows.get();
    const bool on = flag.get();
    reactive::untrack([&] { feed(std::move(list), on); });
  });
}

ListContext list_context(const state::FlowState& flows, const state::SharedHandles& shared,
                         const PageSignals& page) {
  // Designated initializers must follow the member order of ListContext, so reordering the struct
  // means reordering this list.
  return {.connect_action = shared.callbacks.brokerage.connect_account,
          .linking = flows.linking,
          .linking_configured = shared.brokerage_linking_configured,
          .account_form_request = flows.account_form_request,
          .selected_row = page.selected_row,
          .editing_account = flows.editing_account,
          .tracking_request = flows.tracking_dialog_request,
          .narrow = page.narrow,
          .import_statement = shared.callbacks.statement_file.import_statement};
}

components::table::NavRegistration install_accounts_nav(
    const state::NavigationState& nav, const state::FlowState& flows,
    state::Signal<components::table::Selection> selected) {
  // The row count is passed as a callback rather than a number, so keys pressed after the list has
  // changed see its current length. The last callback ignores the index it is given.
  components::table::NavHandle handle = components::table::list_nav(
      std::move(selected),
      [rows = flows.account_list_rows] {
        // Measures the list in place, without copying the rows or subscribing to them.
        return rows.with_untracked([](const std::vector<state::AccountListRow>& r) { return r.size(); });
      },
      [](size_t) {});
  return components::table::keyboard_nav(nav.list_navigator, std::move(handle), nav.current_view,
                                         state::View::Accounts);
}

theme::StyleRecord page_scroll_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.height = Length::percent(100);
  s.flex_grow = 1;
  // A flex item does not shrink below its content by default; zero minimums let the container stay
  // within the page area and scroll instead.
  s.min_width = Length::px(0);
  s.min_height = Length::px(0);
  return s;
}

theme::StyleRecord page_column_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.padding = theme::Edges{32, 32, 32, 32};
  return s;
}

theme::StyleRecord page_title_style() {
  const core::theme::Theme t = theme::current();
  StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_page_title);
  s.font_weight = t.fonts.weight_title;
  s.color = theme::direct_color(t, T::TextPrimary);
  s.margin.bottom = 24;
  return s;
}

theme::StyleRecord action_row_style() {
  StyleRecord s;
  s.column_gap = 12;
  s.row_gap = 12;
  s.align_items = theme::AlignItems::Center;
  s.margin.bottom = 24;
  return s;
}

theme::StyleRecord connect_button_style(bool running) {
  const core::theme::Theme t = theme::current();
  StyleRecord s = page_button(t);
  // A running link keeps the primary text from page_button and gets no hover look, so the button
  // does not appear clickable.
  if (running) {
    s.background = theme::color(t, T::BgHover);
    s.cursor = theme::Cursor::Default;
  } else {
    // The accent takes the inverse text, as every primary button does: the primary text of
    // a dark theme is too light to read on its light accent.
    s.color = theme::color(t, T::TextInverse);
    s.background = theme::color(t, T::TextAccent);
    s.cursor = theme::Cursor::Pointer;
    s.hover.edit().background = theme::color(t, T::BorderFocus);
  }
  return s;
}

theme::StyleRecord add_manually_button_style() {
  const core::theme::Theme t = theme::current();
  StyleRecord s = page_button(t);
  s.background = theme::color(t, T::BgSurface);
  s.set_border(1, theme::direct_color(t, T::BorderDefault));
  s.cursor = theme::Cursor::Pointer;
  s.hover.edit().background = theme::color(t, T::BgHover);
  return s;
}

theme::StyleRecord accounts_card_style() {
  const core::theme::Theme t = theme::current();
  StyleRecord s;
  s.width = Length::percent(100);
  // As narrow as its rows go, their border included.
  s.min_width = Length::px(kNarrowRowLeast + 2 * kCardBorder);
  s.background = theme::color(t, T::BgSurface);
  // The same border constant enters the minimum width above and kNarrowBelow; a literal here would
  // put both out of step with the drawn card.
  s.set_border(kCardBorder, theme::direct_color(t, T::BorderDefault));
  s.radius = 8;
  return s;
}

theme::StyleRecord header_row_style() {
  const core::theme::Theme t = theme::current();
  StyleRecord s;
  s.width = Length::percent(100);
  s.font_size = theme::scaled_size(t, t.fonts.size_small);
  s.color = theme::color(t, T::TextSecondary);
  s.border_bottom = theme::BorderSide{1, theme::direct_color(t, T::BorderDefault)};
  // The edges run top, right, bottom, left, hence the right inset before the left one.
  s.padding = theme::Edges{10, kRowRight, 10, kRowLeft};
  s.column_gap = kRowGap;
  s.row_gap = kRowGap;
  s.align_items = theme::AlignItems::Center;
  return s;
}

theme::StyleRecord heading_cell_style(Heading heading, bool narrow) {
  StyleRecord s;
  // Shrinking is turned off so that a tight row cannot squeeze the column out of line with the
  // cells below it.
  const auto fixed = [&s](double width) {
    s.width = Length::px(width);
    s.flex_shrink = 0;
  };
  switch (heading) {
    case Heading::Accent: fixed(kAccentColumn); break;
    case Heading::Type:
      fixed(kTypeColumn);
      if (narrow) s.display = theme::Display::None;
      break;
    case Heading::Name: fixed(narrow ? kNarrowNameColumn : kNameColumn); break;
    case Heading::Tracking: fixed(kTrackingColumn); break;
    case Heading::LastSynced:
      // Takes the room the fixed columns leave: it grows from a basis of zero, and the zero
      // minimum lets it become narrower than its text.
      s.flex_grow = 1;
      s.flex_basis = Length::px(0);
      s.min_width = Length::px(0);
      break;
    // Returns at once, so this heading takes its whole style from update_actions_style and skips
    // the ellipsis rule below.
    case Heading::Actions: return update_actions_style();
  }
  if (heading == Heading::Name || heading == Heading::Tracking || heading == Heading::LastSynced)
    s.text_overflow = theme::TextOverflow::Ellipsis;
  return s;
}

}  // namespace vek::app::accounts
