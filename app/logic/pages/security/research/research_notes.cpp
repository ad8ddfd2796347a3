/*
 * Writes a markdown brief about the selected security and hands it to the notes save callback as a
 * note. generate_brief drives the work: it gathers the loaded data through
 * brief_input_for_selected, renders it with brief_markdown, wraps the text with brief_note and
 * saves the result. The rendering helpers append to one string and leave out a section, heading
 * included, when it has no data. The gathered input borrows from shared maps that travel with it
 * in SelectedBrief, so that object has to live until the text is rendered. State is read untracked
 * throughout the gathering, so building a brief subscribes to nothing.
 */
#include "app/logic/pages/security/research/research_notes.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "app/logic/kit/notes/company_brief.h"
#include "app/logic/pages/security/header_block.h"
#include "app/logic/pages/security/research/ownership.h"
#include "app/logic/pages/security/security_notes.h"
#include "app/logic/window/state/app_state.h"
#include "core/ascii.h"
#include "core/filing.h"
#include "core/money_fmt.h"
#include "core/money_fmt_column.h"
#include "core/money_fmt_compact.h"
#include "core/num_fmt.h"
#include "core/unicode.h"
#include "data/clock.h"
#include "log/log.h"
#include "reactive/reactive.h"

namespace vek::app::security::research_notes {

namespace {
// Limits that keep the brief short. The description is measured in Unicode scalars, not bytes; the
// others count annual periods, transactions and filings.
constexpr size_t kDescriptionScalars = 600;
constexpr size_t kFundamentalRows = 5;
constexpr size_t kActivityRows = 8;
constexpr size_t kFilingLines = 6;

std::string money_compact_or_dash(const std::optional<core::Decimal>& v, core::Currency c) {
  return v ? core::money_fmt::format_money_compact(*v, c) : std::string(core::num_fmt::kNoFigure);
}

// The leading newline leaves a blank line after whatever was written before, as each section ends
// with one newline. The lines come without a newline of their own.
void append_list(std::string& out, std::string_view heading, const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  out += "\n## ";
  out += heading;
  out += "\n\n";
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) out += "\n";
    out += lines[i];
  }
  out += "\n";
}

// Writes exactly four cells, so any table using it needs a four-column heading and separator row.
void append_row(std::string& out, const BriefTableRow& row) {
  out += "| " + row[0] + " | " + row[1] + " | " + row[2] + " | " + row[3] + " |\n";
}

void append_overview(std::string& out, const core::CompanyOverview& o) {
  std::vector<std::string> profile;
  // Sector and industry share one line when both are known; an industry alone gets its own label
  // instead of standing under "Sector".
  if (o.sector && o.industry)
    profile.push_back("- Sector: " + *o.sector + " \u00b7 " + *o.industry);
  else if (o.sector)
    profile.push_back("- Sector: " + *o.sector);
  else if (o.industry)
    profile.push_back("- Industry: " + *o.industry);
  if (o.market_cap)
    profile.push_back("- Market cap: " + core::money_fmt::format_money_compact(*o.market_cap, o.currency));
  if (o.employees) profile.push_back("- Employees: " + employee_text(*o.employees));
  if (o.website) profile.push_back("- Website: " + *o.website);
  append_list(out, "Profile", profile);

  if (o.description && !o.description->empty()) {
    out += "\n";
    // Cutting by scalars cannot split a multi-byte character. The ellipsis depends on the full
    // length: a text of exactly 600 scalars is printed whole without one, and 601 gives 600 plus
    // the ellipsis.
    out += core::unicode::take_scalars(*o.description, kDescriptionScalars);
    if (core::unicode::count_scalars(*o.description) > kDescriptionScalars) out += "\u2026";
    out += "\n";
  }

  std::vector<std::string> valuation;
  if (o.pe_ratio) valuation.push_back("- P/E: " + core::money_fmt::multiple_text(*o.pe_ratio));
  if (o.forward_pe) valuation.push_back("- Fwd P/E: " + core::money_fmt::multiple_text(*o.forward_pe));
  if (o.ev_to_ebitda) valuation.push_back("- EV/EBITDA: " + core::money_fmt::multiple_text(*o.ev_to_ebitda));
  if (o.price_to_sales) valuation.push_back("- P/S: " + core::money_fmt::multiple_text(*o.price_to_sales));
  if (o.dividend_yield)
    valuation.push_back("- Dividend yield: " + core::money_fmt::pct_2dp(*o.dividend_yield));
  if (o.beta) valuation.push_back("- Beta: " + ratio_text(*o.beta));
  // A range needs both ends, so a single known bound prints nothing.
  if (o.week52_low && o.week52_high)
    valuation.push_back("- 52-week range: " + core::money_fmt::format_money(*o.week52_low, o.currency) +
                        " \u2013 " + core::money_fmt::format_money(*o.week52_high, o.currency));
  if (o.week52_change)
    valuation.push_back("- 52-week change: " + core::money_fmt::signed_pct_2dp(*o.week52_change));
  append_list(out, "Valuation snapshot", valuation);
}

// Uses annual periods only, through pointers into the caller's span, and prints nothing when there
// are none.
void append_fundamentals(std::string& out, std::span<const core::FundamentalPeriod> periods,
                         core::Currency c) {
  std::vector<const core::FundamentalPeriod*> annual;
  for (const core::FundamentalPeriod& p : periods)
    if (p.freq == core::PeriodFreq::Annual) annual.push_back(&p);
  if (annual.empty()) return;
  // Sorts oldest first, drops from the front down to five, then reverses. Seven years from 2018 to
  // 2024 leave 2020 to 2024, printed from 2024 down. The growth sentence below relies on this
  // order, with the newest period at index 0.
  std::stable_sort(annual.begin(), annual.end(),
                   [](const auto* a, const auto* b) { return a->period_end < b->period_end; });
  if (annual.size() > kFundamentalRows) annual.erase(annual.begin(), annual.end() - kFundamentalRows);
  std::reverse(annual.begin(), annual.end());
  out += "\n## Fundamentals (annual)\n\n";
  out += "| Period | Revenue | Net income | Net margin | EPS (dil.) |\n";
  out += "|---|---|---|---|---|\n";
  // The margins of the column at one precision ("+10.00%" beside "+9.38%").
  std::vector<std::optional<core::Decimal>> margins;
  for (const core::FundamentalPeriod* p : annual) {
    std::optional<core::Decimal> m;
    // A missing figure or zero revenue leaves the margin unset. The unset entry is still pushed,
    // because margins[i] must stay aligned with annual[i].
    if (p->revenue && p->net_income && !p->revenue->is_zero()) m = p->net_income->checked_div(*p->revenue);
    margins.push_back(m);
  }
  const uint32_t places = core::money_fmt::pct_places(margins);
  for (size_t i = 0; i < annual.size(); ++i) {
    const core::FundamentalPeriod* p = annual[i];
    const std::string margin = margins[i] ? core::money_fmt::signed_pct_text(*margins[i], places)
                                          : std::string(core::num_fmt::kNoFigure);
    out += "| " + p->fiscal_label + " | " + money_compact_or_dash(p->revenue, c) + " | " +
           money_compact_or_dash(p->net_income, c) + " | " + margin + " | " +
           (p->eps_diluted ? core::money_fmt::format_money(*p->eps_diluted, c)
                           : std::string(core::num_fmt::kNoFigure)) +
           " |\n";
  }
  // The growth sentence needs two periods with revenue, and a nonzero earlier one to divide by.
  // The table is already written at this point, so returning drops just the sentence.
  if (annual.size() < 2 || !annual[0]->revenue || !annual[1]->revenue || annual[1]->revenue->is_zero())
    return;
  // Change over the earlier revenue: 110 after 100 gives 10 / 100 = 0.10. The checked steps yield
  // no value when they fail, and the sentence is then left out.
  const auto diff = annual[0]->revenue->checked_sub(*annual[1]->revenue);
  const auto growth = diff ? diff->checked_div(*annual[1]->revenue) : std::nullopt;
  if (!growth) return;
  out += "\nRevenue grew " + core::money_fmt::signed_pct_2dp(*growth) + " in " + annual[0]->fiscal_label +
         " versus " + annual[1]->fiscal_label + ".\n";
}
}  // namespace

std::string employee_text(uint64_t n) { return core::money_fmt::format_count_compact(n); }

// At most two decimals with trailing zeros dropped: 1.204 becomes 1.20 and reads "1.2".
std::string ratio_text(const core::Decimal& value) { return value.round_dp(2).normalize().to_string(); }

// The title, source line and closing note are written for any input, so a symbol with no data
// still gives a complete, if short, brief.
std::string brief_markdown(const BriefInput& in) {
  // Without an overview there is no reported currency and amounts are shown in US dollars.
  // Fundamentals can be present without one, so this fallback is reachable.
  const core::Currency currency = in.overview ? in.overview->currency : core::Currency::USD;
  // An overview with an empty name is treated like no overview, and the symbol then stands in both
  // places of the title.
  const std::string name = in.overview && !in.overview->name.empty() ? in.overview->name : in.symbol;
  std::string out = "# " + name + " (" + in.symbol + ")\n\n";
  out += "Vek company brief generated on " + research::month_day_year(in.generated_on) +
         " from locally cached Yahoo Finance and SEC EDGAR data.\n";
  if (in.overview) append_overview(out, *in.overview);
  append_fundamentals(out, in.periods, currency);
  if (!in.positions.empty()) {
    out +=
        "\n## Position\n\n| Account | Shares | Market value | Cost basis "
        "|\n|---|---|---|---|\n";
    for (const BriefTableRow& r : in.positions) append_row(out, r);
  }
  if (!in.activity.empty()) {
    out +=
        "\n## Recent activity\n\n| Date | Type | Quantity | Amount "
        "|\n|---|---|---|---|\n";
    // Takes the first eight as given, so the rows must arrive newest first, as activity_rows
    // returns them. Eleven rows print eight and then "3 more".
    for (size_t i = 0; i < in.activity.size() && i < kActivityRows; ++i) append_row(out, in.activity[i]);
    if (in.activity.size() > kActivityRows)
      out += "\n" + std::to_string(in.activity.size() - kActivityRows) + " more in the Transactions view.\n";
  }
  if (!in.filings.empty()) {
    out += "\n## Recent filings\n\n";
    // Prints the first six filings in the order given; nothing is sorted here.
    for (size_t i = 0; i < in.filings.size() && i < kFilingLines; ++i) {
      const data::repo::Filing& f = in.filings[i];
      // An empty description counts as absent, so the line shows the mark rather than a gap before
      // the link.
      const std::string description =
          f.description && !f.description->empty() ? *f.description : std::string(core::num_fmt::kNoFigure);
      out += "- " + f.form + " \u00b7 " + research::month_day_year(f.filing_date) + " \u00b7 " + description +
             " ([document](" + core::filing::filing_document_url(f.cik, f.accession, f.primary_document) +
             "))\n";
    }
  }
  out +=
      "\n---\n\nCached data; figures reflect the last sync, not live "
      "quotes. Not investment advice.\n";
  return out;
}

// One row for each matching holding, so a symbol held in several accounts appears once per
// account, in the order of the input. The symbols are compared without regard to ASCII case.
std::vector<BriefTableRow> position_rows(std::span<const state::HoldingRow> rows, std::string_view symbol) {
  std::vector<BriefTableRow> out;
  for (const state::HoldingRow& r : rows)
    if (core::ascii::equal_ignoring_case(r.ticker, symbol))
      out.push_back({r.account_label, r.quantity, r.market_value, r.cost_basis});
  return out;
}

// Orders by the trade date itself rather than its display text, newest first, with equal dates as
// listed. All matches are returned without a limit, because brief_markdown needs the full count to
// say how many it left out.
std::vector<BriefTableRow> activity_rows(std::span<const state::TransactionRow> rows,
                                         std::string_view symbol) {
  std::vector<const state::TransactionRow*> matched;
  for (const state::TransactionRow& r : rows)
    if (core::ascii::equal_ignoring_case(r.symbol, symbol)) matched.push_back(&r);
  std::stable_sort(matched.begin(), matched.end(),
                   [](const auto* a, const auto* b) { return a->trade_date > b->trade_date; });
  std::vector<BriefTableRow> out;
  out.reserve(matched.size());
  for (const state::TransactionRow* r : matched)
    out.push_back({r->date_text, r->kind_label, r->quantity_text, r->amount_text});
  return out;
}

// There is one brief per title: a note whose title equals the one made from the symbol gives its
// id and creation time to the new version, so saving replaces it instead of adding a second. The
// first match wins if several share the title.
Result<core::UserEvent, core::CoreError> brief_note(const BriefNoteInput& in) {
  const std::string title = app::notes::brief_title(in.symbol);
  std::optional<core::UserEventId> id;
  // Stands for a new note; an existing brief overwrites it with its own creation time below, while
  // the update time passed to create is the current one in both cases.
  core::Instant created = in.now;
  for (const core::UserEvent& n : in.notes)
    if (n.title == title) {
      id = n.id;
      created = n.created_at;
      break;
    }
  // Called only when no brief was found, so regenerating uses up no new id.
  if (!id) id = in.new_id();
  auto note = core::UserEvent::create(*id, core::NoteScope::security(core::SecurityId(in.symbol)), in.today,
                                      std::nullopt, title, std::nullopt, std::nullopt, created, in.now);
  if (!note) return Err(std::move(note).error());
  // Each step takes the note over by move and returns a new result, so a failure ends the build at
  // once with that step's error and no half-built note escapes.
  auto bodied = core::UserEvent::check_body(std::move(*note), in.body);
  if (!bodied) return Err(std::move(bodied).error());
  auto linked = core::note::normalize_links(std::move(*bodied),
                                            {core::NoteLinkTarget::security(core::SecurityId(in.symbol))});
  if (!linked) return Err(std::move(linked).error());
  return std::move(*linked);
}

// Returns nullopt only when nothing is selected; data that is not loaded just leaves its part of
// the input unset.
std::optional<SelectedBrief> brief_input_for_selected(const state::AppState& s, core::Date today) {
  const std::optional<SecurityRef> selected = selected_ref(s);
  if (!selected) return std::nullopt;
  // The maps are keyed by the upper-cased symbol; a typed selection may be
  // lower case.
  const std::string key = core::unicode::ascii_upper(selected->symbol);
  SelectedBrief out;
  BriefInput& in = out.input;
  in.symbol = selected->symbol;
  in.generated_on = today;
  // The result keeps these maps itself because the input points into them: the overview pointer,
  // the periods and the filings would otherwise lose their backing once the state replaced a map.
  out.overviews = s.loaded.overviews.get_untracked();
  out.periods = s.loaded.fundamentals_periods.get_untracked();
  out.filings = s.loaded.fundamentals_filings.get_untracked();
  // The overview behind the key statistics is preferred to the loaded map, so the brief agrees
  // with the page; the map serves only when the page has none.
  if (std::optional<core::CompanyOverview> page =
          reactive::untrack([&] { return key_stats_snapshot(s).overview; })) {
    // Moved to shared storage so that the raw pointer taken next stays valid when the result is
    // returned or moved.
    out.shown = std::make_shared<const core::CompanyOverview>(std::move(*page));
    in.overview = out.shown.get();
  } else if (out.overviews) {
    if (auto it = out.overviews->find(key); it != out.overviews->end()) in.overview = &it->second;
  }
  if (out.periods)
    if (auto it = out.periods->find(key); it != out.periods->end()) in.periods = it->second;
  if (out.filings)
    if (auto it = out.filings->find(key); it != out.filings->end()) in.filings = it->second;
  s.portfolio.holding_rows.with_untracked([&](const std::vector<state::HoldingRow>& rows) {
    // The selection goes in as typed, without the upper-cased key, as the row filters ignore case.
    in.positions = position_rows(rows, selected->symbol);
  });
  s.portfolio.transaction_rows.with_untracked([&](const std::vector<state::TransactionRow>& rows) {
    in.activity = activity_rows(rows, selected->symbol);
  });
  return out;
}

// Does nothing without a selection, as there would be no symbol to attach the note to.
void new_note_for_security(const state::AppState& s) {
  const std::optional<SecurityRef> selected = selected_ref(s);
  if (!selected) return;
  start_note_for_security(note_open_signals(s), selected->symbol);
}

// Ends quietly when saving is not wired up or nothing is selected; only a failed note build is
// logged.
void generate_brief(const state::AppState& s, const data::Clock& clock) {
  const auto save = s.shared->callbacks.jobs.notes.save_edited_note;
  // Tests the holder first and then the function in it, since either may be empty and the call at
  // the end uses both.
  if (!save || !*save) return;
  // Read once, so the date printed in the text, the note's date and its timestamp all come from
  // the same moment, even around midnight.
  const auto wall = clock.wall();
  const core::Date today = data::local_calendar_date(wall);
  const std::optional<SelectedBrief> selected = brief_input_for_selected(s, today);
  if (!selected) return;
  BriefNoteInput note_in;
  note_in.symbol = selected->input.symbol;
  // Rendered while selected is alive, since its input borrows from the maps it holds.
  note_in.body = brief_markdown(selected->input);
  note_in.today = today;
  note_in.now = std::chrono::time_point_cast<std::chrono::nanoseconds>(wall);
  note_in.new_id = [] { return core::UserEventId::mint(); };
  // The brief it replaces, as listed: a row another program changed since is not written over.
  std::vector<core::UserEvent> read;
  Result<core::UserEvent, core::CoreError> note =
      s.subject.notes.with_untracked([&](const std::vector<core::UserEvent>& all) {
        note_in.notes = all;
        auto made = brief_note(note_in);
        // Matched by id: a replaced brief is copied here as it was listed, whereas a newly minted
        // id matches nothing and leaves the list empty.
        if (made)
          for (const core::UserEvent& n : all)
            if (n.id == made->id) read.push_back(n);
        return made;
      });
  // A failed build is reported as a warning and nothing is saved, so an existing brief stays as it
  // was.
  if (!note) {
    vek::log::warn("vek::views::security::research::notes", "company brief build failed",
                   {{"err", note.error().fmt()}});
    return;
  }
  (*save)(*note, read);
}

}  // namespace vek::app::security::research_notes
