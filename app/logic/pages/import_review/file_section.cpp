/*
 * Supplies the file section of the review page: facts about the file read, the column mapping and
 * the online look-up switch. Mapping edits live in signals of their own, made by
 * column_mapping_state, and do not touch the decisions until apply_column_mapping turns them into
 * a CsvColumnMap. Both that and the look-up switch end in request_replan, which brings the
 * decisions up to date, gathers the staged import and calls the replan callback. On a read-only
 * page the values come from the finished plan and the actions do nothing.
 */
#include "app/logic/pages/import_review/file_section.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/import_review/review_frame.h"
#include "core/unicode.h"
#include "data/import_csv/cells.h"
#include "data/import_csv/dates.h"

namespace vek::app::import_review {

namespace {
using theme::Length;
using theme::StyleRecord;
using T = core::theme::ThemeToken;

// The reader's field keys and the targets they stand for.
constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kFieldTargets = {{
    {"date", "date"},
    {"settledate", "settle_date"},
    {"action", "kind"},
    {"symbol", "ticker"},
    {"quantity", "quantity"},
    {"price", "price"},
    {"amount", "amount"},
    {"account", "account"},
    {"currency", "currency"},
    {"description", "memo"},
}};

// A tracked read: a caller in a reactive scope runs again when the network state changes. Callers
// that only act on a click have to wrap it in untrack. A signal that is no longer alive counts as
// not offline.
bool offline(const ImportReviewState& r) { return r.network_state.is_alive() && r.network_state.get() == 2; }

// A name that matches none of the header's columns as the reader compares them.
std::string no_column_name(const std::vector<std::string>& cells) {
  // Both sides are normalized before the comparison, since a name that differs only in its raw
  // spelling could still match a column. If the file has a column headed "(no column)", "(no
  // column 2)" is tried next, and so on until one is free.
  const std::vector<std::string> keys = data::import_csv::normalize_headers(cells);
  std::string name = "(no column)";
  for (int n = 2; std::ranges::find(keys, data::import_csv::normalize_header(name)) != keys.end(); ++n)
    name = "(no column " + std::to_string(n) + ")";
  return name;
}
}  // namespace

// A file with no detected layout is treated like one read with the generic layout, so callers need
// not test for empty themselves.
bool layout_is_generic(std::string_view layout) { return layout.empty() || layout == kGenericLayout; }

std::vector<components::SelectOption> layout_options(std::string_view layout) {
  std::vector<components::SelectOption> out;
  // The detected layout is offered first and only if there is one; the generic choice is there in
  // both cases, so the list is never empty.
  if (!layout_is_generic(layout)) out.push_back({std::string(kDetectedLayout), review_layout_label(layout)});
  out.push_back({std::string(kGenericLayout), std::string(kGenericLayoutLabel)});
  return out;
}

std::string rows_fact_text(const core::ParsedStatement& statement) {
  // Rows and holdings are added up: 4 rows, 1 holding and 2 skipped lines read "5 read · 2
  // skipped".
  std::string text = std::to_string(statement.rows.size() + statement.holdings.size()) + " read";
  if (statement.skipped > 0) text += " \u00b7 " + std::to_string(statement.skipped) + " skipped";
  return text;
}

// Speaks up only when there is something to know: a UTF-8 or UTF-16 file with nothing dropped
// gives an empty text. Windows-1252 is always named, and one dropped byte in a UTF-8 file reads
// "UTF-8 · 1 byte that is not text dropped".
std::string text_fact_text(const core::ParsedStatement& statement) {
  std::string text;
  switch (statement.encoding) {
    case core::StatementEncoding::Utf8: text = "UTF-8"; break;
    case core::StatementEncoding::Utf16: text = "UTF-16"; break;
    case core::StatementEncoding::Windows1252: text = "Windows-1252 (the file is not UTF-8)"; break;
  }
  const uint64_t dropped = statement.bytes_not_text;
  if (dropped > 0)
    text += " \u00b7 " + std::to_string(dropped) + (dropped == 1 ? " byte" : " bytes") + " that " +
            (dropped == 1 ? "is" : "are") + " not text dropped";
  else if (statement.encoding != core::StatementEncoding::Windows1252)
    return {};
  return text;
}

std::vector<std::string> cleaned_memo_lines(const core::ParsedStatement& statement) {
  constexpr size_t kShown = 5;
  std::vector<std::string> lines;
  for (const core::CleanedMemo& memo : statement.cleaned_memos) {
    // The list stops at five so that a file with many changed memos does not fill the page; 7
    // memos give five lines and then "and 2 more memos changed".
    if (lines.size() == kShown) break;
    lines.push_back("Memo of row " + memo.reference + " changed: " + memo.reason);
  }
  if (const size_t more = statement.cleaned_memos.size() - lines.size(); more > 0)
    lines.push_back("and " + std::to_string(more) + (more == 1 ? " more memo" : " more memos") + " changed");
  return lines;
}

bool currency_from_file(const core::import::ImportPlan& plan) {
  const core::ParsedStatement* st = plan.statement.get();
  // OFX names its currency, Interactive Brokers its account's; a table names it in a column.
  if (!st || !st->header || st->format == "ofx" || st->layout == "ibkr" || st->currency) return true;
  // The fields run parallel to the columns and an entry is empty where the reader gave the column
  // no meaning, so the comparison is with an optional.
  return std::ranges::any_of(st->header->fields,
                             [](const std::optional<std::string>& f) { return f == "currency"; });
}

std::string currency_fact_text(const core::import::ImportPlan& plan) {
  const std::string code(core::code(plan.currency));
  std::string text =
      code + (currency_from_file(plan) ? " (from file)" : " (base currency; the file names none)");
  // Rows the file writes in another currency keep it; say so, or their amounts read as
  // the statement's.
  const core::ParsedStatement* st = plan.statement.get();
  // Without a statement there are no accounts or rows to compare, so the plan's currency is the
  // whole text.
  if (!st) return text;
  const auto in_currencies = [](const std::set<core::Currency>& others) {
    // One other currency is named by its code; two or more are summed up, which keeps the fact
    // short.
    return others.size() == 1 ? std::string(core::code(*others.begin())) : std::string("other currencies");
  };
  // An account whose own statement names another currency (one OFX file, two statements).
  std::map<std::string, core::Currency, std::less<>> own;
  std::set<core::Currency> account_others;
  for (const core::StatementAccount& a : st->account_details) {
    // An account that names no currency is left out of the map and falls back to the plan's
    // currency in own_of.
    if (!a.currency) continue;
    own.emplace(a.key, *a.currency);
    if (*a.currency != plan.currency) account_others.insert(*a.currency);
  }
  const auto own_of = [&](const std::string& account) {
    const auto it = own.find(account);
    return it == own.end() ? plan.currency : it->second;
  };
  if (!account_others.empty()) {
    std::vector<std::string> keys;
    for (const auto& [key, c] : own)
      if (c != plan.currency) keys.push_back(key);
    text += " \u00b7 ";
    text += keys.size() == 1 ? "account " + keys.front() : std::to_string(keys.size()) + " accounts";
    text += " in " + in_currencies(account_others);
  }
  std::set<core::Currency> others;
  size_t count = 0;
  const auto note = [&](core::Currency c, const std::string& account) {
    // A row is measured against its own account's currency, not the plan's, or every row of a
    // foreign account would be reported a second time. With a USD plan and account A in EUR, A's
    // EUR rows are silent and one USD row in A gives "USD (from file) · account A in EUR · 1 row
    // in USD".
    if (c == own_of(account)) return;
    others.insert(c);
    ++count;
  };
  for (const core::StatementRow& r : st->rows) note(r.currency, r.account);
  for (const core::StatementHolding& h : st->holdings) note(h.currency, h.account);
  if (count == 0) return text;
  text +=
      " \u00b7 " + std::to_string(count) + (count == 1 ? " row in " : " rows in ") + in_currencies(others);
  return text;
}

const std::vector<components::SelectOption>& column_target_options() {
  // Built once and shared, so the returned reference stays valid for the rest of the run. The
  // values are the same words initial_column_target returns and column_map_from compares with; a
  // new target has to be added in all three.
  static const std::vector<components::SelectOption> options = {
      {"ignore", "Ignore"},     {"date", "Date"},     {"settle_date", "Settle date"},
      {"kind", "Kind"},         {"ticker", "Ticker"}, {"quantity", "Quantity"},
      {"price", "Price"},       {"amount", "Amount"}, {"account", "Account"},
      {"currency", "Currency"}, {"memo", "Memo"},
  };
  return options;
}

std::vector<std::string> header_cells(const core::import::ImportPlan& plan) {
  // The plan's own header row wins over the columns the reader reported. With neither the result
  // is empty, and the mapping then has no columns to offer.
  if (plan.header_row) return *plan.header_row;
  if (plan.statement && plan.statement->header) return plan.statement->header->columns;
  return {};
}

std::string initial_column_target(size_t position, std::string_view cell,
                                  const std::optional<core::CsvColumnMap>& applied,
                                  const std::optional<core::StatementHeader>& header) {
  // A mapping that was already applied is asked before the reader's own detection, so the editor
  // opens with the person's earlier choice for a column.
  if (applied) {
    const core::CsvColumnMap& m = *applied;
    // Some fields of the map are plain strings and others optional; holding them all as optionals
    // lets one loop compare them, and a field that is not set matches no column.
    const std::array<std::pair<const std::optional<std::string>, std::string_view>, 10> fields = {{
        {m.date, "date"},
        {m.settle_date, "settle_date"},
        {m.kind, "kind"},
        {m.ticker, "ticker"},
        {m.quantity, "quantity"},
        {m.price, "price"},
        {m.amount, "amount"},
        {m.account, "account"},
        {m.currency, "currency"},
        {m.memo, "memo"},
    }};
    for (const auto& [field, target] : fields)
      if (field && *field == cell) return std::string(target);
  }
  // The position is checked because the header may list fewer fields than there are cells. The
  // reader's keys differ from the targets in places: "action" becomes "kind" and "description"
  // becomes "memo".
  if (header && position < header->fields.size() && header->fields[position]) {
    for (const auto& [key, target] : kFieldTargets)
      if (*header->fields[position] == key) return std::string(target);
  }
  return "ignore";
}

std::optional<std::string> date_format_refusal(std::string_view format) {
  format = core::unicode::trim(format);
  // An empty format is no mistake, because column_map_from puts the default format in its place.
  if (format.empty()) return std::nullopt;
  const auto problem = data::import_csv::date_format_problem(format);
  if (!problem) return std::nullopt;
  // An unknown directive is named in the message so the person can find it; the other problem has
  // no single culprit, and its message lists the parts a format needs.
  if (problem->kind == data::import_csv::DateFormatProblem::Kind::UnknownDirective)
    return "%" + problem->directive +
           " is no part of a date Vek reads; use %Y or %y, %m, %b or %B, and %d, as in %d/%m/%Y";
  return std::string(
      "A date format needs a year (%Y or %y), a month (%m, %b or %B) and a day (%d), as in "
      "%d/%m/%Y");
}

core::CsvColumnMap column_map_from(const std::vector<std::string>& cells,
                                   const std::vector<std::string>& targets, std::string_view date_format) {
  core::CsvColumnMap m = core::CsvColumnMap::defaults();
  m.reviewed = true;
  const std::string_view format = core::unicode::trim(date_format);
  m.date_format = format.empty() ? std::string(kDefaultDateFormat) : std::string(format);
  // A field no column is pointed at keeps its default name only while no column answers to
  // it: a column headed "Type" that the person set to Ignore is read for nothing.
  const std::vector<std::string> keys = data::import_csv::normalize_headers(cells);
  // A name that matches no header cell, so a field given it finds no column when the file is read
  // again.
  const std::string none = no_column_name(cells);
  // Has to run before the targets are applied, since it would otherwise wipe the columns the
  // person chose. It covers the six fields that always hold a name; the optional ones are only set
  // by a target below.
  for (std::string* field : {&m.ticker, &m.kind, &m.quantity, &m.price, &m.amount, &m.date})
    if (std::ranges::find(keys, data::import_csv::normalize_header(*field)) != keys.end()) *field = none;
  // Stops at the shorter of the two lists. When two columns point at the same target the later one
  // overwrites the earlier, and "ignore" matches no branch, so such a column sets nothing.
  for (size_t i = 0; i < cells.size() && i < targets.size(); ++i) {
    std::string cell(core::unicode::trim(cells[i]));
    const std::string& t = targets[i];
    if (t == "date")
      m.date = cell;
    else if (t == "settle_date")
      m.settle_date = cell;
    else if (t == "kind")
      m.kind = cell;
    else if (t == "ticker")
      m.ticker = cell;
    else if (t == "quantity")
      m.quantity = cell;
    else if (t == "price")
      m.price = cell;
    else if (t == "amount")
      m.amount = cell;
    else if (t == "account")
      m.account = cell;
    else if (t == "currency")
      m.currency = cell;
    else if (t == "memo")
      m.memo = cell;
  }
  return m;
}

bool look_up_switch_state(const ReviewOptionsContext& ctx) {
  // Read-only, the switch shows what the finished import was run with and not the decisions now in
  // the signal.
  if (ctx.read_only) return ctx.plan && ctx.plan->decisions.lookup_online;
  // Offline the switch shows off whatever the decision says. The decision is left as it is, so the
  // earlier choice shows again when the network returns.
  if (offline(ctx.review)) return false;
  if (!ctx.review.decisions.is_alive()) return false;
  return ctx.review.decisions.with([](const core::import::ImportDecisions& d) { return d.lookup_online; });
}

std::string_view look_up_hint(const ReviewOptionsContext& ctx) {
  // The cases come in the same order as in look_up_switch_state, so the hint explains the state
  // the switch is showing.
  if (ctx.read_only) return kLookUpReadOnlyHint;
  if (offline(ctx.review)) return kLookUpOfflineHint;
  return kLookUpHint;
}

std::string_view look_up_fact_text(bool on) { return on ? "On" : "Off"; }

void toggle_look_up_online(const ReviewOptionsContext& ctx) {
  if (ctx.read_only || !ctx.review.decisions.is_alive()) return;
  // Offline, a press must not change the decision: the switch shows off there even when the
  // decision is on, so flipping it would store a value the person did not see.
  if (reactive::untrack([&] { return offline(ctx.review); })) return;
  const bool now = reactive::untrack([&] { return look_up_switch_state(ctx); });
  // The new value is worked out from what the switch showed before the update. It must be stored
  // before request_replan is called, because that reads the look-up choice back from the
  // decisions.
  ctx.review.decisions.update([&](core::import::ImportDecisions& d) { d.lookup_online = !now; });
  // No new column map is passed, so the one in the decisions is used again and the person's
  // mapping survives the switch.
  request_replan(ctx, std::nullopt, false);
}

void request_replan(const ReviewOptionsContext& ctx, const std::optional<core::CsvColumnMap>& column_map,
                    bool remember) {
  const ImportReviewState& r = ctx.review;
  // Without a callback or live signals nothing is changed at all; in particular, a new column map
  // is not stored for a replan that cannot start.
  if (!r.replan || !r.staged_import.is_alive() || !r.decisions.is_alive()) return;
  // A copy, so the plan and raw text stay held until the callback returns, even if the callback
  // replaces the staged import.
  const std::optional<state::StagedImport> staged = r.staged_import.get_untracked();
  if (!staged) return;
  const bool look_up =
      r.decisions.with_untracked([](const core::import::ImportDecisions& d) { return d.lookup_online; });
  std::optional<core::CsvColumnMap> map = column_map;
  if (map) {
    // Stored in the decisions as well as sent, so a later replan that brings no map of its own,
    // such as the one from the look-up switch, finds this one.
    r.decisions.update([&](core::import::ImportDecisions& d) { d.column_map = map; });
  } else {
    map = r.decisions.with_untracked([](const core::import::ImportDecisions& d) { return d.column_map; });
  }
  state::ColumnMapRequest request;
  // The map is moved out here, so it must not be read after this line; the decisions hold their
  // own copy.
  request.column_map = std::move(map);
  request.plan = staged->plan;
  request.raw_text = staged->raw_text;
  request.remember = remember;
  request.look_up_online = look_up;
  request.return_view = staged->return_view;
  (*r.replan)(request);
}

ColumnMappingState column_mapping_state(const ReviewOptionsContext& ctx) {
  ColumnMappingState st;
  st.options = ctx;
  st.live = !ctx.read_only;
  // Read-only, the mapping the import ran with; live, the one being edited.
  const std::optional<core::CsvColumnMap> applied =
      ctx.read_only ? (ctx.plan ? ctx.plan->decisions.column_map : std::nullopt)
      : ctx.review.decisions.is_alive()
          ? ctx.review.decisions.with_untracked(
                [](const core::import::ImportDecisions& d) { return d.column_map; })
          : std::nullopt;
  if (ctx.plan) {
    st.header_cells = header_cells(*ctx.plan);
    const std::optional<core::StatementHeader> header =
        ctx.plan->statement ? ctx.plan->statement->header : std::nullopt;
    // One signal per header cell in the same order. apply_column_mapping pairs the two lists by
    // position, so neither may be sorted or filtered on its own.
    for (size_t i = 0; i < st.header_cells.size(); ++i)
      st.targets.push_back(
          reactive::create_signal(initial_column_target(i, st.header_cells[i], applied, header)));
  }
  st.date_format = reactive::create_signal(applied ? applied->date_format : std::string(kDefaultDateFormat));
  st.remember = reactive::create_signal(false);
  // A changed mapping needs the file's text to read again, so this stays false when the staged
  // import carries none, and apply_enabled then keeps the mapping from being applied.
  st.raw_text_kept = !ctx.read_only && ctx.review.staged_import.is_alive() &&
                     ctx.review.staged_import.with_untracked([](const auto& s) { return s && s->raw_text; });
  return st;
}

void apply_column_mapping(const ColumnMappingState& st) {
  // Tested again here and not just on the button, so a call from elsewhere cannot send a date
  // format that was refused.
  if (!apply_enabled(st)) return;
  std::vector<std::string> targets;
  for (const auto& t : st.targets) targets.push_back(t.get_untracked());
  // The signals are read untracked because this runs as an action; it needs their values at this
  // moment and no subscription.
  const core::CsvColumnMap map = column_map_from(st.header_cells, targets, st.date_format.get_untracked());
  request_replan(st.options, map, st.remember.get_untracked());
}

// All three must hold: text to read again, a page that is not read-only, and a date format without
// a complaint.
bool apply_enabled(const ColumnMappingState& st) { return st.raw_text_kept && st.live && !apply_refusal(st); }

std::optional<std::string> apply_refusal(const ColumnMappingState& st) {
  if (!st.date_format.is_alive()) return std::nullopt;
  // A tracked read, so a message or button drawn from it follows the format as it is typed.
  return st.date_format.with([](const std::string& format) { return date_format_refusal(format); });
}

theme::StyleRecord file_section_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.row_gap = 8;
  return s;
}

theme::StyleRecord file_card_column_style() { return file_section_style(); }

theme::StyleRecord file_line_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.column_gap = 8;
  s.align_items = theme::AlignItems::Center;
  return s;
}

theme::StyleRecord mapping_card_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.padding = theme::Edges{12, 12, 12, 12};
  s.set_border(1, theme::color(T::BorderSubtle));
  s.radius = 8;
  s.background = theme::color(T::BgSurface);
  s.row_gap = 8;
  return s;
}

theme::StyleRecord mapping_rows_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.row_gap = 6;
  return s;
}

theme::StyleRecord mapping_cell_style() {
  StyleRecord s = theme::caption_secondary_style();
  s.flex_grow = 1;
  s.flex_shrink = 1;
  // With a minimum of zero the cell can become narrower than its text, which is what lets a long
  // column name end in an ellipsis and not push the row wider.
  s.min_width = Length::px(0);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  return s;
}

theme::StyleRecord mapping_label_style(bool tertiary) {
  StyleRecord s = tertiary ? theme::caption_tertiary_style() : theme::caption_secondary_style();
  s.flex_grow = 1;
  s.min_width = Length::px(0);
  return s;
}

theme::StyleRecord date_format_field_style() {
  StyleRecord s;
  s.width = Length::px(112);
  // A fixed width that does not shrink, so the field keeps its size whatever stands beside it.
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord no_header_box_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.padding = theme::Edges{12, 12, 12, 12};
  return s;
}

theme::StyleRecord wrapped_caption_style(bool tertiary) {
  StyleRecord s = tertiary ? theme::caption_tertiary_style() : theme::caption_secondary_style();
  s.width = Length::percent(100);
  // Notices here are full sentences, so they wrap onto more lines within the full width and are
  // not cut.
  s.text_overflow = theme::TextOverflow::Wrap;
  return s;
}

theme::StyleRecord look_up_column_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.row_gap = 4;
  return s;
}

}  // namespace vek::app::import_review
