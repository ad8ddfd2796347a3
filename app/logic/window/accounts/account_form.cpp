/*
 * Runs the form that adds an account, from its choices and field signals to its checks, submit and
 * styles. submit_account_form checks the fields in a fixed order and puts a refusal into the
 * form's error signal; when all checks pass it sets pending to the new name and calls the create
 * callback. The write error and pending signals are shared with the caller: here the write error
 * is only cleared, while pending is set on submit and cleared on close. Closing clears the request
 * signal, and an effect on that signal removes what the last attempt left behind.
 */
#include "app/logic/window/accounts/account_form.h"

#include <algorithm>
#include <utility>

#include "app/logic/kit/components/entry.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/scaled_text.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "core/money_fmt.h"
#include "core/name_rule.h"
#include "core/unicode.h"

namespace vek::app::accounts {

namespace {
using T = core::theme::ThemeToken;
using theme::Length;
using theme::StyleRecord;

// Blank text becomes none, so an optional field is left unset rather than stored as an empty
// string.
std::optional<std::string> trimmed_or_none(std::string_view text) {
  const std::string_view t = core::unicode::trim(text);
  if (t.empty()) return std::nullopt;
  return std::string(t);
}

}  // namespace

const std::vector<components::SelectOption>& account_type_choices() {
  // Built once on the first call, so the returned reference stays valid. account_type_from_key
  // compares these same keys; one changed only here would be read as Brokerage.
  static const std::vector<components::SelectOption> choices = {
      {"brokerage", "Brokerage"}, {"roth_ira", "Roth IRA"},   {"trad_ira", "Traditional IRA"},
      {"401k", "401(k)"},         {"custom", "Custom\u2026"},
  };
  return choices;
}

const std::vector<components::SelectOption>& currency_choices() {
  // Filled once from core::all_currencies, so the choices follow that list without an edit here.
  static const std::vector<components::SelectOption> choices = [] {
    std::vector<components::SelectOption> out;
    for (const core::Currency c : core::all_currencies())
      out.push_back({std::string(core::code(c)), core::money_fmt::currency_choice_label(c)});
    return out;
  }();
  return choices;
}

std::string account_type_label(std::string_view key) {
  // The fallback label agrees with account_type_from_key, which also takes an unknown key as
  // Brokerage.
  return components::label_or(account_type_choices(), key, "Brokerage");
}

std::string currency_label(std::string_view code) {
  return components::label_or_value(currency_choices(), code);
}

core::AccountType account_type_from_key(std::string_view key, std::string_view custom_name) {
  if (key == "roth_ira") return core::AccountType::RothIra;
  if (key == "trad_ira") return core::AccountType::TradIra;
  if (key == "401k") return core::AccountType::Plan401k;
  if (is_custom_choice(key)) {
    const std::string_view name = core::unicode::trim(custom_name);
    // A blank custom name becomes "Other", so a custom type made here does not carry an empty
    // name.
    return core::AccountType::custom(name.empty() ? std::string("Other") : std::string(name));
  }
  return core::AccountType::Brokerage;
}

bool is_custom_choice(std::string_view key) { return key == kCustomTypeKey; }

void custom_choice_flag_updater(state::Signal<std::string> text, std::function<void(bool)> feed) {
  reactive::create_effect([text, feed = std::move(feed)] {
    feed(text.with([](const std::string& t) { return is_custom_choice(t); }));
  });
}

AccountFormFields make_account_form_fields(state::AccountFormRequest request, core::Currency base) {
  // The initialisers are positional and several neighbours share a type, so a swapped pair would
  // still compile. The form starts as a brokerage account in the base currency, with the tracking
  // switch on only for onboarding.
  AccountFormFields f{
      reactive::create_signal(std::string()),
      reactive::create_signal(std::string()),
      reactive::create_signal(std::string("brokerage")),
      reactive::create_signal(std::string()),
      reactive::create_signal(std::string(core::code(base))),
      reactive::create_signal(std::optional<std::string>()),
      reactive::create_signal(request == state::AccountFormRequest::Onboarding),
      reactive::create_signal(std::string()),
      reactive::create_signal(std::optional<std::string>()),
  };
  // An edit of a typed field takes the form's own refusal away, so it never stays under text
  // it no longer describes; the line asking for a name stays until one is typed.
  reactive::create_effect([f] {
    f.name.track();
    f.institution.track();
    f.type_key.track();
    f.custom_type.track();
    f.account_number.track();
    // The error is read and written untracked, so the effect depends on the five typed fields
    // alone. If it were tracked, setting a refusal would rerun the effect and could wipe the
    // message at once.
    reactive::untrack([&] {
      const std::optional<std::string> error = f.error.get_untracked();
      if (!error) return;
      if (*error == kNameNeededMessage && account_name_blank(f.name.get_untracked())) return;
      f.error.set(std::nullopt);
    });
  });
  return f;
}

// Takes a snapshot of the form without checking it; submit_account_form does the checks.
core::AccountInput account_input(const AccountFormFields& f) {
  core::AccountInput in;
  in.name = std::string(core::unicode::trim(f.name.get_untracked()));
  in.institution = std::string(core::unicode::trim(f.institution.get_untracked()));
  in.account_number = trimmed_or_none(f.account_number.get_untracked());
  in.account_type =
      account_type_from_key(core::unicode::trim(f.type_key.get_untracked()), f.custom_type.get_untracked());
  // A currency code that does not parse falls back to USD.
  in.cash_currency = core::parse_currency(f.currency.get_untracked()).value_or(core::Currency::USD);
  in.color = f.color.get_untracked();
  // The switch is a plain flag: on means Snapshot, off means Ledger.
  in.tracking = f.tracking.get_untracked() ? core::Tracking::Snapshot : core::Tracking::Ledger;
  return in;
}

void submit_account_form(const AccountFormFields& fields, const CreateAccount& create,
                         state::Signal<std::optional<std::string>> write_error,
                         state::Signal<std::optional<std::string>> pending) {
  // A pending name means a create is under way, so a second Enter or click does not send the
  // account twice.
  if (pending.is_alive() && pending.get_untracked()) return;
  // Both the handle and the callable inside it are tested, because the call at the end goes
  // through both.
  if (!create || !*create) {
    fields.error.set(std::string(kNoStorageMessage));
    return;
  }
  // Caught before the general validation so that the message is exactly kNameNeededMessage, the
  // text the effect in make_account_form_fields compares against.
  if (account_name_blank(fields.name.get_untracked())) {
    fields.error.set(std::string(kNameNeededMessage));
    return;
  }
  core::AccountInput input = account_input(fields);
  if (auto checked = core::account::validate(input); !checked) {
    fields.error.set(checked.error().fmt());
    return;
  }
  // account_input has already replaced a blank custom name with "Other", so the validation above
  // cannot see it; the typed text is checked by itself.
  if (is_custom_choice(core::unicode::trim(fields.type_key.get_untracked())))
    if (std::optional<std::string> why = custom_type_reason(fields.custom_type.get_untracked())) {
      fields.error.set(core::unicode::capitalize_first(*why));
      return;
    }
  // Old messages are cleared before the create call, so an error that the callback sets straight
  // away is not wiped afterwards.
  fields.error.set(std::nullopt);
  write_error.set(std::nullopt);
  // Set before the call for the same reason: whatever the callback does to pending comes later and
  // stands.
  if (pending.is_alive()) pending.set(input.name);
  (*create)(input);
}

// Packs the form for the quit sequence as three callbacks that hold copies of the signal handles,
// so they can outlive this call.
state::TypedAtQuit account_form_at_quit(const AccountFormFields& fields, const CreateAccount& create,
                                        state::Signal<std::optional<std::string>> write_error,
                                        state::Signal<std::optional<std::string>> pending) {
  state::TypedAtQuit out;
  out.what = "new account";
  out.typed = [fields] {
    // The form's signals may be gone by the time this runs; a form that no longer exists counts as
    // nothing typed.
    if (!fields.name.is_alive()) return false;
    const auto blank = [](const state::Signal<std::string>& text) {
      return core::unicode::trim(text.get_untracked()).empty();
    };
    // Only these three text fields count as typed. A changed type, currency or colour alone does
    // not, nor does a custom type name.
    return !blank(fields.name) || !blank(fields.institution) || !blank(fields.account_number);
  };
  out.save = [fields, create, write_error, pending] {
    // An account already being created needs no second submit, so this counts as saved.
    if (pending.is_alive() && pending.get_untracked()) return true;
    submit_account_form(fields, create, write_error, pending);
    // submit_account_form reports through the error signal. No error means that the checks passed
    // and the create was called, not that the write has finished.
    return !fields.error.get_untracked().has_value();
  };
  out.held = [error = fields.error] { error.set(state::quit_held_line(error.get_untracked())); };
  return out;
}

std::string_view add_account_label(bool pending) { return pending ? "Adding\u2026" : kFormTitle; }

void close_account_form(state::Signal<std::optional<state::AccountFormRequest>> request) {
  request.set(std::nullopt);
}

std::optional<std::string> custom_type_reason(std::string_view custom_name) {
  if (auto checked = core::name_rule::check(custom_name, "type name", core::account::kMaxNameChars); !checked)
    return checked.error().fmt();
  return std::nullopt;
}

std::optional<std::string> account_name_reason(std::string_view name) {
  // A blank name gives no reason here; add_account_refusal covers that case with its own message.
  if (account_name_blank(name)) return std::nullopt;
  if (auto checked = core::account::check_name(name); !checked) return checked.error().fmt();
  return std::nullopt;
}

std::optional<std::string> account_name_refusal(std::string_view name) {
  if (std::optional<std::string> why = account_name_reason(name))
    return core::unicode::capitalize_first(*why);
  return std::nullopt;
}

bool account_name_blank(std::string_view name) { return core::unicode::trim(name).empty(); }

std::optional<std::string> add_account_refusal(std::string_view name) {
  if (!account_name_blank(name)) return std::nullopt;
  return std::string(kNameNeededMessage);
}

std::optional<std::string> form_error_text(const std::optional<std::string>& form_error,
                                           const std::optional<std::string>& write_error) {
  // The form's own refusal hides a write error; the latter shows only when the form has none.
  return form_error ? form_error : write_error;
}

components::EventFlow account_form_key_handler(const keymap::KeyPress& press,
                                               const std::function<void()>& submit,
                                               const std::function<void()>& close) {
  return components::enter_escape_key(press, submit, close);
}

components::EventFlow pick_account_color(state::Signal<std::optional<std::string>> color,
                                         core::TagColor tag) {
  // Stored as the colour's key text, which swatch_chosen parses back for its comparison.
  color.set(std::string(tag.key()));
  return components::EventFlow::Stop;
}

components::EventFlow clear_account_color(state::Signal<std::optional<std::string>> color) {
  color.set(std::nullopt);
  return components::EventFlow::Stop;
}

bool swatch_chosen(const std::optional<std::string>& color, core::TagColor tag) {
  if (!color) return false;
  const std::optional<core::TagColor> parsed = core::TagColor::parse(*color);
  // Text that does not parse as a tag colour matches no swatch.
  return parsed && *parsed == tag;
}

// Leaves 64 px of the window free, within 240 to 640: a window of 1000 gives 640, one of 500 gives
// 436, and one of 200 gives 240, which is wider than the window.
double form_card_width(double window_width) { return std::min(640.0, std::max(window_width - 64.0, 240.0)); }

bool form_stacked(double card_width) { return card_width < kSideBySideCardWidth; }

// The same margin and lower limit as the width, but no upper limit: 800 gives 736.
double form_card_max_height(double window_height) { return std::max(window_height - 64.0, 240.0); }

void clear_write_error_on_close(state::Signal<std::optional<state::AccountFormRequest>> request,
                                state::Signal<std::optional<std::string>> write_error,
                                state::Signal<std::optional<std::string>> pending) {
  reactive::create_effect([request, write_error, pending] {
    // Only the request is tracked. While the form is open the effect stops here, so a write error
    // stays visible until the form closes.
    if (request.get()) return;
    // Each signal is set only when it holds something, which spares its readers a needless update.
    if (write_error.get_untracked()) write_error.set(std::nullopt);
    if (pending.is_alive() && pending.get_untracked()) pending.set(std::nullopt);
  });
}

// ----------------------------------------------------------------------------- looks

theme::StyleRecord editor_title_style() {
  const core::theme::Theme t = theme::current();
  StyleRecord s = theme::scaled_text(t.fonts.size_large, T::TextPrimary);
  s.font_weight = t.fonts.weight_title;
  return s;
}

theme::StyleRecord editor_subtitle_style() {
  StyleRecord s = theme::scaled_text(theme::current().fonts.size_caption, T::TextSecondary);
  s.line_height = 1.35;
  s.text_overflow = theme::TextOverflow::Wrap;
  return s;
}

theme::StyleRecord form_hint_style() {
  StyleRecord s = theme::scaled_text(theme::current().fonts.size_small, T::TextSecondary);
  s.line_height = 1.35;
  s.text_overflow = theme::TextOverflow::Wrap;
  return s;
}

theme::StyleRecord form_column_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.row_gap = 20;
  return s;
}

theme::StyleRecord form_body_style(bool stacked) {
  StyleRecord s;
  s.width = Length::percent(100);
  if (stacked) {
    s.align_items = theme::AlignItems::Stretch;
    s.padding.right = 8;  // room for the scroll bar
  }
  s.row_gap = 24;
  s.column_gap = 24;
  s.margin.top = 16;
  if (!stacked) s.align_items = theme::AlignItems::Start;
  return s;
}

theme::StyleRecord identity_section_style(bool stacked) {
  StyleRecord s;
  s.row_gap = 10;
  if (stacked) {
    s.width = Length::percent(100);
  } else {
    // Beside the tracking column, whose width is fixed and does not shrink, this section takes the
    // width that remains.
    s.flex_grow = 1;
    s.flex_basis = Length::px(0);
  }
  // A zero minimum lets the section become narrower than its content would otherwise allow.
  s.min_width = Length::px(0);
  return s;
}

theme::StyleRecord tracking_section_style(bool stacked) {
  StyleRecord s;
  s.row_gap = 10;
  if (stacked) {
    s.width = Length::percent(100);
  } else {
    s.width = Length::px(kTrackingColumnWidth);
    s.flex_shrink = 0;
  }
  return s;
}

theme::StyleRecord form_section_heading_style() { return theme::caption_heading_style(); }

theme::StyleRecord form_row_style(bool stacked) {
  StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = stacked ? theme::AlignItems::Stretch : theme::AlignItems::Center;
  s.column_gap = 10;
  // When stacked, the row gap lies between a caption and its own field, so it is kept small to
  // hold the two together.
  s.row_gap = stacked ? 4 : 10;
  return s;
}

theme::StyleRecord form_caption_style(bool stacked) {
  StyleRecord s = theme::scaled_text(theme::current().fonts.size_base, T::TextSecondary);
  // Side by side, the fixed width lines up the fields of all rows; stacked, the caption needs no
  // column.
  if (!stacked) s.width = Length::px(kFormCaptionWidth);
  s.flex_shrink = 0;
  s.text_overflow = theme::TextOverflow::Wrap;  // "Account number" takes two lines
  return s;
}

theme::StyleRecord form_tight_row_style() {
  StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 4;
  s.column_gap = 4;
  return s;
}

theme::StyleRecord swatch_row_style() {
  StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.column_gap = 8;
  s.row_gap = 8;
  s.flex_wrap = theme::FlexWrap::Wrap;
  return s;
}

theme::StyleRecord swatch_style(core::TagColor tag, bool chosen) {
  const core::theme::Theme t = theme::current();
  StyleRecord s;
  s.width = Length::px(16);
  s.height = Length::px(16);
  s.flex_shrink = 0;
  // Half of the 16 px side, which makes the swatch a circle.
  s.radius = 8;
  s.background = theme::tag_color(t.kind, tag);
  s.cursor = theme::Cursor::Pointer;
  const core::theme::Color ring = theme::color(t, T::TextPrimary);
  // The chosen swatch keeps its ring; the others show the same ring only under the pointer.
  if (chosen)
    s.set_border(2, ring);
  else
    s.hover.edit().set_border(2, ring);
  return s;
}

theme::StyleRecord auto_chip_style(bool no_color) {
  const core::theme::Theme t = theme::current();
  StyleRecord s = theme::scaled_text(t.fonts.size_caption, T::TextSecondary);
  s.set_padding(6, 2);
  s.radius = 4;
  s.cursor = theme::Cursor::Pointer;
  // The border is 1 px in both states, so choosing no colour changes the chip's colour but not its
  // size.
  s.set_border(1, theme::color(t, no_color ? T::TextPrimary : T::BorderSubtle));
  s.hover.edit().background = theme::color(t, T::BgHover);
  return s;
}

// The field grows with its row up to kFormSelectWidth and may shrink as far as the row requires.
theme::StyleRecord form_field_fit_style() {
  StyleRecord s;
  s.width = Length::automatic();
  s.max_width = Length::px(kFormSelectWidth);
  s.min_width = Length::px(0);
  s.flex_grow = 1;
  return s;
}

// The 12 px between the error line and the buttons are their own right margins, so a
// hidden error line leaves no gap before the buttons at the right end.
theme::StyleRecord form_footer_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.justify_content = theme::JustifyContent::End;
  s.align_items = theme::AlignItems::Center;
  s.column_gap = 0;
  return s;
}

theme::StyleRecord form_footer_gap_style() {
  theme::StyleRecord s;
  s.margin.right = 12;
  return s;
}

theme::StyleRecord form_error_style() {
  StyleRecord s = theme::scaled_text(theme::current().fonts.size_body, T::TextNegative);
  s.max_width = Length::px(560);
  s.line_height = 1.35;
  s.text_overflow = theme::TextOverflow::Wrap;
  // With no minimum width and shrinking allowed, a long message wraps instead of pushing the
  // buttons out of the row.
  s.min_width = Length::px(0);
  s.flex_shrink = 1;
  s.flex_grow = 1;  // the free width, so the buttons sit at the right end
  s.margin.right = 12;
  return s;
}

}  // namespace vek::app::accounts
