// The research module bodies on fixtures: the ownership card for each holder kind, the short
// interest with and without history, the notes module with a via-tag and an agent-written
// note, 31 recent transactions and the placeholders; then the filings list and its footer,
// a family filter, the source badges on their card headers, the notes header and the
// company brief of a seeded M security.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/security/research/badges.h"
#include "app/logic/pages/security/research/filings.h"
#include "app/logic/pages/security/research/ownership.h"
#include "app/logic/pages/security/research/research_notes.h"
#include "app/logic/window/display/transaction_row.h"
#include "app/logic/window/modules/module_card.h"
#include "app/logic/window/security/recent_transactions.h"
#include "app/ui/kit/components/markdown/renderer.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/pages/security/research/documents_view.h"
#include "app/ui/pages/security/research/ownership_card_view.h"
#include "app/ui/pages/security/security_notes_view.h"
#include "app/ui/window/security/recent_transactions_view.h"
#include "app/ui/window/security/shared_views_view.h"
#include "bench/support/portfolio.h"
#include "core/decimal.h"
#include "data/clock.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace research_bodies_parts {

using app::theme::Length;
using app::theme::StyleRecord;
using core::dec;
using core::theme::ThemeToken;
using namespace std::chrono;
namespace research = app::security::research;
namespace security = app::security;

// The chrono operators do not check the calendar: 2025, 2, 30 would give a date whose ok() is
// false. Callers here pass real days.
core::Date ymd(int y, unsigned m, unsigned d) { return year(y) / month(m) / day(d); }

// The style function captures the width by value, so it stays valid after this call returns. Only
// the width is fixed; the height is left to the content, and children stack 8 px apart.
toolkit::View* panel(double width) {
  return toolkit::box(toolkit::Axis::Column, [width] {
    StyleRecord s;
    s.width = Length::px(width);
    s.set_padding(14, 12);
    s.row_gap = 8;
    s.column_gap = 8;
    s.background = app::theme::color(ThemeToken::BgSurface);
    s.set_border(1, app::theme::color(ThemeToken::BorderSubtle));
    s.radius = 6;
    return s;
  });
}

// A module card's header row as the stack draws it: the title, then its badge.
toolkit::View* card_header(const std::string& title, QWidget* badge, QWidget* controls = nullptr) {
  // The badge is added without a check, so a caller with no badge passes a spacer, as the notes
  // header in filings_brief_sheet does. Only the controls may be null.
  auto* row = toolkit::box(toolkit::Axis::Row, [] {
    StyleRecord s;
    s.width = Length::percent(100);
    s.align_items = app::theme::AlignItems::Center;
    s.column_gap = 10;
    return s;
  });
  row->add(toolkit::label(title, [] { return app::modules::card_title_style(); }));
  row->add(badge);
  // The growing spacer takes the free width, which keeps the badge beside the title and pushes the
  // controls to the right edge.
  row->add(toolkit::grow_spacer());
  if (controls) row->add(controls);
  return row;
}

// Fractions and money come in as text, so they become exact decimals with no rounding through a
// double. A share of the company is a fraction: "0.0874" means 8.74%.
core::HolderRow holder(const char* name, uint64_t shares, const char* pct, const char* value,
                       const char* change) {
  core::HolderRow h;
  h.holder = name;
  h.shares = shares;
  h.pct_held = dec(pct);
  h.value = dec(value);
  // A null change leaves pct_change unset, which is a different case from "0". Among the
  // institutions below, State Street has a change of zero and Geode has none.
  if (change) h.pct_change = dec(change);
  return h;
}

// The figures agree with each other: 1,312,000,000 shares at 0.0874 and 352,000,000 at 0.0235 both
// imply about 15 billion shares outstanding. Keep that ratio when changing a holder.
core::CompanyOverview ownership_overview() {
  core::CompanyOverview o;
  o.symbol = "DEMO";
  o.ownership = core::OwnershipSummary{dec("0.0012"), dec("0.6431"), dec("0.6502"), 6123};
  // These structs are filled by position, so the values must follow the field order. The two share
  // counts repeat the last two of short_history, so the block and its history tell the same story.
  o.short_interest = core::ShortInterest{12'345'678,       11'800'000,       dec("0.0245"),
                                         ymd(2025, 3, 14), ymd(2025, 2, 28), dec("1.15")};
  o.institutions = {holder("Vanguard Group Inc", 1'312'000'000, "0.0874", "298400000000", "0.0112"),
                    holder("Blackrock Inc.", 1'041'500'000, "0.0694", "236800000000", "-0.0043"),
                    holder("State Street Corporation", 589'000'000, "0.0392", "133900000000", "0"),
                    holder("Geode Capital Management", 301'250'000, "0.0201", "68500000000", nullptr)};
  o.funds = {holder("Total Stock Market Index Fund", 460'100'000, "0.0307", "104600000000", "0.0051"),
             holder("500 Index Fund", 352'000'000, "0.0235", "80000000000", "-0.0102")};
  core::InsiderHolder a{"Jane Roe", "Chief Executive Officer", 3'280'000, "Sale", ymd(2025, 2, 3)};
  // The second insider has neither a title nor a date, so the table also has to draw a row with
  // those cells missing.
  core::InsiderHolder b{"John Poe", std::nullopt, 950, "Stock Award(Grant)", std::nullopt};
  o.insider_holders = {a, b};
  // The twelve rows mix the optional fields on different cycles, so that gaps fall in different
  // combinations. Odd rows are sales and even rows are grants.
  for (int i = 0; i < 12; ++i) {
    core::InsiderTransaction t;
    t.insider = i % 2 ? "Jane Roe" : "Richard Miles";
    // Multiples of three have no relation: rows 0, 3, 6 and 9.
    t.relation = i % 3 ? std::optional<std::string>("Director") : std::nullopt;
    t.text =
        i % 2 ? "Sale at price 212.40 - 215.10 per share." : "Stock Award(Grant) at price 0.00 per share.";
    t.shares = 12'000 + static_cast<uint64_t>(i) * 4'100;
    // Only the sales carry a value, rising from 2,671,000 at row 1 to 3,581,000 at row 11. The
    // grants leave it unset rather than zero.
    if (i % 2) t.value = dec(std::to_string(2'580'000 + i * 91'000));
    // Row 4 is the one without a date. The others run five days apart, oldest first, from
    // 2025-01-06 to 2025-03-02.
    if (i != 4) t.date = year_month_day{sys_days{ymd(2025, 1, 6)} + days{i * 5}};
    o.insider_transactions.push_back(std::move(t));
  }
  return o;
}

// Entries are keyed by holder kind and name, and the names are spelled as in ownership_overview.
// Geode and the 500 Index Fund have no entry, which gives the cards holders without any history.
research::HolderHistory holder_history() {
  research::HolderHistory h;
  const char* names[] = {"Vanguard Group Inc", "Blackrock Inc.", "State Street Corporation"};
  // The series get shorter down the list: five, four and three points, the last being the count
  // the sheet's caption names for a sparkline. The remainder by 11 keeps the shares between 0.0800
  // and 0.0810 while they go up and down: the first holder reads 0.0800, 0.0807, 0.0803. Steps of
  // 91 days give 2024-03-31, 2024-06-30, 2024-09-29 and so on.
  for (int n = 0; n < 3; ++n)
    for (int q = 0; q < 5 - n; ++q)
      h[{"institution", names[n]}].push_back(
          {year_month_day{sys_days{ymd(2024, 3, 31)} + days{q * 91}},
           dec(std::to_string(800 + (q * 7 + n * 3) % 11)) * dec("0.0001")});
  // The last point equals the fund's pct_held in ownership_overview, 0.0307, so the line ends at
  // the figure in the row.
  h[{"fund", "Total Stock Market Index Fund"}] = {{ymd(2024, 6, 30), dec("0.0299")},
                                                  {ymd(2024, 9, 30), dec("0.0302")},
                                                  {ymd(2024, 12, 31), dec("0.0307")}};
  return h;
}

std::vector<std::pair<core::Date, uint64_t>> short_history() {
  std::vector<std::pair<core::Date, uint64_t>> out;
  const uint64_t shares[] = {10'200'000, 10'900'000, 11'400'000, 11'100'000, 11'800'000, 12'345'678};
  // The snapshots run oldest first, 15 days apart, from 2024-12-13 to 2025-02-26. The fourth count
  // drops from 11,400,000 to 11,100,000, so the series is not a plain climb.
  for (int i = 0; i < 6; ++i)
    out.push_back({year_month_day{sys_days{ymd(2024, 12, 13)} + days{i * 15}}, shares[i]});
  return out;
}

// Gives the notes panel its starting state: no links for a new note, no new note begun and no note
// selected.
security::NoteOpenSignals no_open(toolkit::View& page) {
  security::NoteOpenSignals open;
  // The signals are created while the page's scope runs, as the other signals of these sheets are.
  // The struct is declared outside so that the handles can be returned once the run ends.
  page.scope().run([&] {
    open.new_note_links = reactive::create_signal(std::vector<core::NoteLinkTarget>());
    open.new_note = reactive::create_signal(false);
    open.selected_note = reactive::create_signal(std::optional<core::UserEventId>());
  });
  return open;
}

std::vector<state::TransactionRow> transaction_rows(int n) {
  std::vector<state::TransactionRow> out;
  // Five kinds cycle with the row number, so row 5 is a Buy again. Buy appears twice in the cycle.
  const core::TransactionKind kinds[] = {core::TransactionKind::Buy, core::TransactionKind::Dividend,
                                         core::TransactionKind::Sell, core::TransactionKind::Buy,
                                         core::TransactionKind::Fee};
  for (int i = 0; i < n; ++i) {
    core::Transaction t;
    t.id = core::TransactionId("t-" + std::to_string(1000 + i));
    // The account label set below uses the same test on i, so acct2 is shown as "Roth IRA"
    // throughout. Change both together.
    t.account_id = core::AccountId(i % 3 ? "acct1" : "acct2");
    t.security_id = core::SecurityId("DEMO");
    t.kind = kinds[i % 5];
    // Newest first, nine days apart: 31 rows reach back from 2025-03-20 to 2024-06-23, crossing a
    // year.
    t.trade_date = year_month_day{sys_days{ymd(2025, 3, 20)} - days{i * 9}};
    // Dividends and fees move no shares, so their quantity is zero, and the price below follows it
    // to zero. The other kinds hold 5 to 11 shares.
    t.quantity = t.kind == core::TransactionKind::Dividend || t.kind == core::TransactionKind::Fee
                     ? core::Decimal()
                     : dec(std::to_string(5 + i % 7));
    t.price = core::Money{t.quantity.is_zero() ? core::Decimal() : dec("212.45"), core::Currency::USD};
    // The amount is a simple ramp, not quantity times price: row 0 has 5 shares at 212.45 but an
    // amount of 300.
    const core::Decimal amount = dec(std::to_string(300 + i * 17));
    // Money coming in is negative and money going out is positive. The dividend in row 1 is -317
    // and the fee in row 4 is 368.
    t.amount = core::Money{
        t.kind == core::TransactionKind::Sell || t.kind == core::TransactionKind::Dividend ? -amount : amount,
        core::Currency::USD};
    // Row 6 is a dividend that would be -402. Setting it to zero gives one row whose quantity,
    // price and amount are all zero, while its currency stays USD.
    if (i == 6) t.amount.amount = core::Decimal();
    // The lookups are passed empty and the rates are the defaults; both the amounts and the target
    // currency are USD. With no account names supplied, the label is written onto the finished row
    // afterwards.
    out.push_back(window::build_transaction_row(t, {}, {}, core::FxRates{}, core::Currency::USD));
    out.back().account_label = i % 3 ? "Joint Brokerage Account (…4821)" : "Roth IRA";
  }
  return out;
}

std::vector<data::repo::Filing> sample_filings(int n) {
  std::vector<data::repo::Filing> out;
  // Seven forms cycle, with 8-K twice and an amended 10-Q/A as the last. The family filters of the
  // filings sheet depend on this mix.
  const char* forms[] = {"10-Q", "8-K", "10-K", "8-K", "DEF 14A", "4", "10-Q/A"};
  for (int i = 0; i < n; ++i) {
    data::repo::Filing f;
    f.symbol = "DEMO";
    f.form = forms[i % 7];
    // Newest first, eleven days apart. A report date, where there is one, lies 40 days before its
    // filing.
    f.filing_date = year_month_day{sys_days{ymd(2025, 3, 1)} - days{i * 11}};
    // Filings 3, 8, 13 and so on have no report date.
    if (i % 5 != 3) f.report_date = year_month_day{sys_days{f.filing_date} - days{40}};
    f.cik = 320193;
    // The first part is the cik padded to ten digits, and the running number at the end makes the
    // accession different for each filing.
    f.accession = "0000320193-25-0" + std::to_string(10000 + i);
    f.primary_document = "demo-" + std::to_string(i) + ".htm";
    // The description cycles apart from the form: filings 2, 8, 14 and so on have none, and of the
    // rest the multiples of four take the long text. Filing 8 is in both groups and stays without
    // one, because this test comes first.
    if (i % 6 != 2)
      f.description = i % 4 == 0
                          ? "Quarterly report pursuant to Section 13 or 15(d) of the Securities Exchange Act"
                          : "Current report";
    out.push_back(std::move(f));
  }
  return out;
}

// The brief of the seeded M portfolio's first security that has research and filings.
std::string m_brief() {
  const vek::bench::Portfolio p = vek::bench::generate(vek::bench::Size::M);
  const vek::bench::Research& r = p.research;
  // With no overviews there is no security to choose, so the sheet shows this text instead of
  // calling front() on an empty list.
  if (r.overviews.empty()) return "no research";
  const core::CompanyOverview& o = r.overviews.front();
  // Periods, filings and transactions of the whole portfolio lie in shared lists, so each is
  // narrowed to the chosen symbol by a full pass that keeps the list's order.
  std::vector<core::FundamentalPeriod> periods;
  for (const auto& period : r.periods)
    if (period.symbol == o.symbol) periods.push_back(period);
  std::vector<data::repo::Filing> filings;
  for (const vek::bench::FilingRow& f : r.filings)
    if (f.symbol == o.symbol)
      filings.push_back({f.symbol, f.accession, f.cik, f.form, f.filing_date, f.report_date,
                         f.primary_document, f.description});
  std::vector<state::TransactionRow> rows;
  // Transactions carry a security id instead of a symbol, so this match relies on the generated
  // ids being spelled as the symbols.
  for (const core::Transaction& t : p.transactions)
    if (t.security_id.str() == o.symbol)
      rows.push_back(window::build_transaction_row(t, {}, {}, p.fx_rates(), core::Currency::USD));
  security::research_notes::BriefInput in;
  in.symbol = o.symbol;
  // A fixed day instead of today's keeps the brief the same from one render to the next. It is the
  // day of the clock behind the source badges too.
  in.generated_on = ymd(2026, 12, 20);
  // This points into the local portfolio, so the brief has to be built before the function
  // returns. What leaves is a string of its own.
  in.overview = &o;
  in.periods = periods;
  in.activity = security::research_notes::activity_rows(rows, o.symbol);
  in.filings = filings;
  return security::research_notes::brief_markdown(in);
}

}  // namespace research_bodies_parts
}  // namespace

// Fills the page from top to bottom with four sections. Captioned panels go into a flow, the flow
// into its section and the section onto the page, so the order of the calls is the order on the
// sheet.
void ownership_notes_activity_sheet(toolkit::View& page) {
  using namespace research_bodies_parts;
  // The card input takes the addresses of the overview and the history, and the views stay on the
  // page after this function returns. Static storage keeps those addresses valid and builds the
  // fixtures once.
  static const core::CompanyOverview kOverview = ownership_overview();
  static const research::HolderHistory kHolders = holder_history();
  static const std::vector<std::pair<core::Date, uint64_t>> kShort = short_history();

  auto* ownership = section(QStringLiteral("Ownership & Short Interest"));
  auto* orow = flow(20, 12, app::theme::AlignItems::Start);
  const auto card = [&](research::HolderKind kind, double width) {
    auto* p = panel(width);
    p->add(ui::security::research::ownership_card({&kOverview, &kHolders, kShort, kind, std::nullopt}));
    return p;
  };
  orow->add(captioned(QStringLiteral("institutions, QoQ sparklines from three points"),
                      card(research::HolderKind::Institution, 760)));
  orow->add(captioned(QStringLiteral("funds"), card(research::HolderKind::Fund, 760)));
  orow->add(captioned(QStringLiteral("insiders"), card(research::HolderKind::Insider, 760)));
  ownership->add(orow);
  page.add(ownership);

  auto* shorts = section(QStringLiteral("Short interest"));
  auto* srow = flow(20, 12, app::theme::AlignItems::Start);
  // Builds the short interest block alone, without the ownership card around it, so its history
  // cases can be compared side by side.
  const auto block = [&](const core::CompanyOverview& o, research::ShortSnapshots snaps) {
    auto* p = panel(420);
    p->add(ui::security::research::short_interest_block(o, snaps));
    return p;
  };
  srow->add(captioned(QStringLiteral("six snapshots"), block(kOverview, kShort)));
  // The first two entries are the oldest ones, 2024-12-13 and 2024-12-28. The caption states the
  // expected result: two snapshots are too few to draw a history.
  srow->add(captioned(QStringLiteral("two snapshots: no history"),
                      block(kOverview, research::ShortSnapshots(kShort).first(2))));
  // Only the fraction of the float is set, 0.009 or 0.9%. The counts, dates and remaining figure
  // are unset, so the block must manage without them.
  static const core::CompanyOverview kFloatOnly = [] {
    core::CompanyOverview o;
    o.short_interest = core::ShortInterest{std::nullopt, std::nullopt, dec("0.009"),
                                           std::nullopt, std::nullopt, std::nullopt};
    return o;
  }();
  srow->add(captioned(QStringLiteral("only the float share"), block(kFloatOnly, {})));
  // The empty extreme: an overview with nothing filled in, a null history and no snapshots, drawn
  // through the whole card rather than the block.
  static const core::CompanyOverview kNothing;
  srow->add(captioned(QStringLiteral("no short interest, no breakdown"), [&] {
    auto* p = panel(420);
    p->add(ui::security::research::ownership_card(
        {&kNothing, nullptr, {}, research::HolderKind::Fund, std::nullopt}));
    return p;
  }()));
  shorts->add(srow);
  page.add(shorts);

  auto* notes = section(QStringLiteral("Notes and transaction history"));
  auto* nrow = flow(20, 12, app::theme::AlignItems::Start);
  static const std::vector<core::UserEvent> kNotes = [] {
    std::vector<core::UserEvent> out;
    // The body and the colour are optional, so a note can go without either. The creation time is
    // set to 15:00 on the note's own date, which keeps it fixed between renders.
    const auto add = [&](const char* id, core::Date date, const char* title,
                         std::vector<core::NoteLinkTarget> links, std::optional<std::string> body,
                         std::optional<std::string> color) {
      core::UserEvent n;
      n.id = core::UserEventId(id);
      n.event_date = date;
      n.title = title;
      n.links = std::move(links);
      n.body = std::move(body);
      n.color = std::move(color);
      n.created_at = sys_days{date} + hours{15};
      out.push_back(std::move(n));
    };
    const core::NoteLinkTarget demo = core::NoteLinkTarget::security(core::SecurityId("DEMO"));
    // The sector note links to this tag and not to DEMO. It can reach DEMO's panel only through
    // the security_tags entry below, which gives DEMO the same tag.
    const core::NoteLinkTarget semis = core::NoteLinkTarget::tag(core::TagId("tag-semis"));
    add("n3", ymd(2025, 3, 12), "Q4 call: margins guided up", {demo},
        "Management raised the **gross margin** outlook to 43–44% for the year.", "#4f8ef7");
    add("n2", ymd(2025, 2, 20), "Sector note: capex cycle", {semis}, "Capex across the group turns in Q3.",
        "teal");
    add("n1", ymd(2025, 1, 6), "Company brief", {demo}, "# DEMO\n\nGenerated summary of cached data.",
        std::nullopt);
    // A body made of a heading and no text, the edge case for a card that previews the body.
    add("n0", ymd(2024, 11, 4), "Position review", {demo}, "## Only a heading", "orange");
    // Changes the note added just before, so it must stay directly after that call. The end date
    // turns the note into a span from 2024-11-04 to 2024-12-02.
    out.back().end_date = ymd(2024, 12, 2);
    return out;
  }();
  // The look is keyed by the same tag id that the sector note links to; under a different id the
  // note would have no name or colour to show for its tag.
  const auto looks = std::make_shared<std::unordered_map<core::TagId, state::TagLook>>();
  (*looks)[core::TagId("tag-semis")] = state::TagLook{"Semiconductors", core::TagColor{}};
  reactive::Signal<state::TagColorMap> tags;
  page.scope().run([&] { tags = reactive::create_signal(state::TagColorMap(looks)); });
  const security::NoteOpenSignals open = no_open(page);
  // All the panels get the same notes, so the symbol alone decides what is listed. "DEMO" matches
  // directly or through its tag; "OTHER" has neither a link nor a tag and gives the empty panel
  // further down.
  const auto notes_panel = [&](std::optional<std::string> symbol, double width) {
    auto* p = panel(width);
    ui::security::NotesPanelInput in;
    in.symbol = std::move(symbol);
    in.notes = kNotes;
    in.security_tags = {{core::SecurityId("DEMO"), {core::TagId("tag-semis")}}};
    in.tags = tags;
    // Only the id n1, the company brief, is named as agent-written, so the other notes show the
    // contrast.
    in.authorship = [](const core::UserEvent& n) { return security::agent_authorship(n, {"n1"}); };
    in.open = open;
    p->add(ui::security::notes_panel(in));
    return p;
  };
  nrow->add(
      captioned(QStringLiteral("notes: via a tag, agent-written, a date span"), notes_panel("DEMO", 520)));
  // The references below are pointers into this vector. It is static and must not grow or be
  // replaced while a list still uses them.
  static const std::vector<state::TransactionRow> kRows = transaction_rows(31);
  security::TransactionRefs refs;
  for (const auto& r : kRows) refs.push_back(&r);
  auto* list = panel(640);
  list->add(ui::security::recent_transactions_list(refs, false, [] {}));
  nrow->add(captioned(QStringLiteral("31 recent transactions"), list));
  auto* tag_list = panel(700);
  // The flag is the one difference from the list before: true adds the symbol, which a tag's list
  // needs because its members are different securities.
  tag_list->add(ui::security::recent_transactions_list(refs, true, [] {}));
  nrow->add(captioned(QStringLiteral("a tag's members, with the symbol"), tag_list));
  notes->add(nrow);
  page.add(notes);

  auto* empty = section(QStringLiteral("Placeholders and narrow"));
  auto* erow = flow(20, 12, app::theme::AlignItems::Start);
  auto* placeholders = panel(360);
  // The texts come from the constants of the logic layer, so the sheet follows any change to their
  // wording.
  for (std::string_view text : {research::kOwnershipLoading, security::kNoSecuritySelected,
                                security::kNoLinkedNotes, security::kNoSecurityTransactions})
    placeholders->add(ui::security::placeholder_label(std::string(text)));
  erow->add(captioned(QStringLiteral("placeholders"), placeholders));
  erow->add(captioned(QStringLiteral("no linked notes"), notes_panel("OTHER", 360)));
  // The same cards, lists and notes as above at smaller widths, 560 instead of 760 here, to show
  // how the columns give way.
  erow->add(captioned(QStringLiteral("ownership, narrow"), card(research::HolderKind::Institution, 560)));
  auto* narrow_list = panel(560);
  narrow_list->add(ui::security::recent_transactions_list(refs, false, [] {}));
  erow->add(captioned(QStringLiteral("transactions, narrow"), narrow_list));
  erow->add(captioned(QStringLiteral("notes, narrow"), notes_panel("DEMO", 360)));
  empty->add(erow);
  page.add(empty);
}

// Puts one unbreakable word in a note's title, in its body and in the reading view. A layout that
// takes its minimum width from the longest word would be pushed wider than its panel here.
void note_card_long_word_sheet(toolkit::View& page) {
  using namespace research_bodies_parts;
  // A word of 2,000 letters with no space in it (a pasted token, a run of keys).
  static const std::string kWord = [] {
    std::string w;
    // The alphabet repeats 76 times and then runs on to "x", so a cut or a break can be located by
    // its letter.
    for (int i = 0; i < 2000; ++i) w += static_cast<char>('a' + i % 26);
    return w;
  }();
  static const std::vector<core::UserEvent> kNotes = [] {
    std::vector<core::UserEvent> out;
    core::UserEvent n;
    n.id = core::UserEventId("n-long");
    n.event_date = ymd(2025, 3, 12);
    n.title = "Pasted " + kWord;
    n.links = {core::NoteLinkTarget::security(core::SecurityId("DEMO"))};
    n.body = "Token: " + kWord + " ends here.";
    n.created_at = sys_days{n.event_date} + hours{15};
    // The note is copied in, not moved, because the plain note is made from it next.
    out.push_back(n);
    // An ordinary note with the same link, date and creation time stands below the long one, so a
    // card that has grown wider shows up against it.
    core::UserEvent plain = n;
    plain.id = core::UserEventId("n-plain");
    plain.title = "Q4 call: margins guided up";
    plain.body = "Management raised the gross margin outlook.";
    out.push_back(plain);
    return out;
  }();
  // No note here links to a tag, so an empty map of looks is enough, but the panel still gets a
  // valid signal.
  reactive::Signal<state::TagColorMap> tags;
  page.scope().run([&] {
    tags = reactive::create_signal(
        state::TagColorMap(std::make_shared<std::unordered_map<core::TagId, state::TagLook>>()));
  });
  const security::NoteOpenSignals open = no_open(page);
  auto* notes = section(QStringLiteral("A long unbroken word keeps the card's width"));
  auto* row = flow(20, 12, app::theme::AlignItems::Start);
  for (double width : {520.0, 360.0}) {
    auto* p = panel(width);
    ui::security::NotesPanelInput in;
    in.symbol = "DEMO";
    in.notes = kNotes;
    in.tags = tags;
    in.open = open;
    p->add(ui::security::notes_panel(in));
    row->add(captioned(QStringLiteral("notes card, %1 px").arg(width), p));
  }
  // Links in the rendered text do nothing: the handler is a real function that ignores its
  // argument, so the view is not handed a null one.
  static const markdown::LinkHandler ignore =
      std::make_shared<const std::function<void(const std::string&)>>([](const std::string&) {});
  auto* reading = panel(420);
  reading->add(markdown::markdown_view("Before the token.\n\nToken: " + kWord + " ends here.", ignore));
  row->add(captioned(QStringLiteral("reading view, 420 px: the word breaks at the line's end"), reading));
  notes->add(row);
  page.add(notes);
}

void filings_brief_sheet(toolkit::View& page) {
  using namespace research_bodies_parts;
  namespace filings = security::filings;
  namespace badges = ui::security::badges;
  // One shared list of 60 filings serves three of the four panels. The lambda takes the pointer by
  // value, so passing it on costs no copy of the filings.
  static const auto kFilings = std::make_shared<const filings::FilingList>(sample_filings(60));
  // One signal holds the number of rows shown for all four panels, so a change to it reaches them
  // together. At 25 of 60, 35 filings are left for the footer to offer.
  reactive::Signal<uint32_t> shown;
  page.scope().run([&] { shown = reactive::create_signal(uint32_t{25}); });

  auto* list = section(QStringLiteral("Filings"));
  auto* lrow = flow(20, 12, app::theme::AlignItems::Start);
  // Each panel gets its own filter signal. The chips take the signal and the list takes the family
  // itself, so both start from the same choice.
  const auto filings_panel = [&](std::optional<core::FilingFamily> family, double width,
                                 std::shared_ptr<const filings::FilingList> source) {
    auto* p = panel(width);
    reactive::Signal<std::optional<core::FilingFamily>> filter;
    page.scope().run([&] { filter = reactive::create_signal(family); });
    p->add(card_header(
        "Filings",
        toolkit::label("SEC EDGAR \u00b7 60 filings", [] { return app::theme::caption_secondary_style(); }),
        ui::security::filings::family_chips(filter)));
    p->add(ui::security::filings::filings_list({std::move(source), family, 25}, shown, nullptr));
    return p;
  };
  lrow->add(
      captioned(QStringLiteral("25 of 60 with the footer"), filings_panel(std::nullopt, 640, kFilings)));
  // The 60 filings hold nine 10-Q and eight 10-Q/A. With amendments counted that makes 17 rows,
  // below the limit of 25.
  lrow->add(captioned(QStringLiteral("filtered to 10-Q (amendments included)"),
                      filings_panel(core::FilingFamily::Quarterly, 640, kFilings)));
  // The forms must be replaced: the first six samples include a DEF 14A at index 4, which the
  // Proxy filter would find. As S-1 throughout, the list has filings and yet none that match.
  static const auto kOthers = std::make_shared<const filings::FilingList>([] {
    std::vector<data::repo::Filing> out = sample_filings(6);
    for (auto& f : out) f.form = "S-1";
    return out;
  }());
  lrow->add(captioned(QStringLiteral("Proxy: no filings match this filter"),
                      filings_panel(core::FilingFamily::Proxy, 560, kOthers)));
  lrow->add(captioned(QStringLiteral("narrow"), filings_panel(std::nullopt, 560, kFilings)));
  list->add(lrow);
  page.add(list);

  auto* cards = section(QStringLiteral("Source badges and the notes header"));
  auto* crow = flow(20, 12, app::theme::AlignItems::Start);
  // A clock stopped at noon on 2026-12-20 keeps the ages in the badges from changing with the time
  // of the render.
  static const data::ManualClock kClock(system_clock::time_point(sys_days{ymd(2026, 12, 20)} + hours{12}));
  // 42 minutes before the stopped clock is 11:18, the same age as the badges written out by hand
  // below.
  const core::Instant fetched = time_point_cast<core::Instant::duration>(kClock.wall() - minutes{42});
  auto* headers = panel(720);
  headers->add(card_header("Financial Performance",
                           ui::security::badges::source_badge("SEC EDGAR + Yahoo \u00b7 as of 42m ago")));
  headers->add(card_header("Growth & Margins", ui::security::badges::source_badge("as of 42m ago")));
  headers->add(
      card_header("Valuation", ui::security::badges::source_badge("SEC EDGAR + Yahoo \u00b7 as of 42m ago")));
  headers->add(card_header(
      "Estimates & Analysts",
      ui::security::badges::caption_badge(app::security::badges::yahoo_badge_text(fetched, kClock))));
  // 26 hours earlier still, so this fetch is 26 hours and 42 minutes old and its text has to deal
  // with an age of more than a day.
  headers->add(card_header("Ownership & Short Interest",
                           ui::security::badges::caption_badge(
                               app::security::badges::yahoo_badge_text(fetched - hours{26}, kClock))));
  headers->add(card_header("Peer Comparison",
                           ui::security::badges::source_badge(
                               app::security::badges::as_of_badge_text(fetched - hours{3}, kClock))));
  // Without a text there is no badge to draw, and the header must still line up with the ones
  // above.
  headers->add(card_header("Filings", ui::security::badges::source_badge(std::nullopt)));
  crow->add(captioned(QStringLiteral("six badges; none for the filings card without a count"), headers));
  // The header's actions need an application state. An empty one, created in the page's scope, is
  // enough to draw them.
  const state::AppState kState = page.scope().run([] { return state::AppState::create_empty(); });
  auto* notes_header = panel(520);
  // A spacer stands in for the badge, which card_header adds without a check.
  notes_header->add(card_header("Notes", toolkit::grow_spacer(),
                                ui::security::research_notes::header_actions(kState, nullptr)));
  crow->add(captioned(QStringLiteral("the notes card header"), notes_header));
  cards->add(crow);
  page.add(cards);

  auto* brief = section(QStringLiteral("Company brief of a seeded M security"));
  // Static, so the whole portfolio is generated only the first time this sheet is built.
  static const std::string kBrief = m_brief();
  auto* frame = panel(1500);
  // The brief is a note: it reads as the note's reading view renders it.
  static const markdown::LinkHandler no_links =
      std::make_shared<const std::function<void(const std::string&)>>([](const std::string&) {});
  toolkit::View* text = markdown::markdown_view(kBrief, no_links);
  // The name lets a caller that has only the page find this text among its children.
  text->setObjectName(QStringLiteral("brief-text"));
  frame->add(text);
  brief->add(frame);
  page.add(brief);
}

}  // namespace vek::app::ui::gallery
