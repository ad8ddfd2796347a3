/*
 * Keeps the expected table shapes as one readable text and turns that text into a Schema value at
 * each call of the parser. The text is a constant and the parser builds its result in locals, so
 * calls share nothing that can change. Data flows one way: text, line, then an entry in the shape
 * of the table last named, which makes the meaning of a column, index or fk line depend on the
 * nearest table line above it. Lines are kept as whole strings without their indentation, so a
 * changed blank or word inside one gives a different schema.
 */
#pragma once
// The schema of a current vek.db, written out from the documented column tables (not
// from the migration scripts), in the line format of db_testing::table_shape; besides
// them the one-row count of ledger changes that the read cache follows, the counts of the
// other tables kept answers follow, and the kept answers themselves.

#include <sstream>
#include <string>
#include <string_view>

#include "db_fixture.h"

namespace vek::data::db_testing {

// A column line reads name, type, NN, default and pk in that order, without the parts that do not
// apply; note_links.entity_id shows them all. The number after pk is the place in the primary key:
// in prices security_id is pk1 and ts pk2, matching the auto index (security_id, ts). Tables keyed
// by one INTEGER column have no auto index on it, because SQLite makes such a column the rowid
// itself. Expression entries and the word partial show that an expression or condition exists, not
// its text, so idx_transactions_quantity_known_asc and idx_transactions_price_known_asc differ
// here by name only.
inline constexpr std::string_view kGoldenSchema = R"(
table accounts
  id TEXT NN pk1
  institution TEXT NN
  account_type TEXT NN
  nickname TEXT
  linked_via TEXT NN
  created_at TEXT NN
  cash_balance TEXT NN default='0'
  cash_currency TEXT NN default='USD'
  source TEXT NN default='manual'
  display_name TEXT
  color TEXT
  tracking TEXT NN default='ledger'
  account_number TEXT
  broker_id TEXT
  index auto unique (id)

table securities
  id TEXT NN pk1
  ticker TEXT
  cusip TEXT
  name TEXT NN
  security_type TEXT NN
  currency TEXT NN
  source TEXT NN default='manual'
  kind TEXT NN default='held'
  is_pinned BOOLEAN NN default=0
  region TEXT
  index auto unique (id)
  index idx_securities_kind (kind)
  index idx_securities_is_pinned (is_pinned) partial

table holdings
  id TEXT NN pk1
  account_id TEXT NN
  security_id TEXT NN
  quantity TEXT NN
  cost_basis TEXT NN
  as_of TEXT NN
  source TEXT NN default='manual'
  basis_reported TEXT
  shares_without_basis TEXT
  arrived_at TEXT
  index auto unique (id)
  index idx_holdings_account_security unique (account_id, security_id)
  fk account_id -> accounts(id)
  fk security_id -> securities(id)

table holding_snapshots
  id INTEGER pk1
  account_id TEXT NN
  security_id TEXT NN
  as_of TEXT NN
  quantity TEXT NN
  cost_basis TEXT NN
  currency TEXT NN
  value TEXT
  source TEXT NN
  created_at TEXT NN
  index auto unique (account_id, security_id, as_of)
  index holding_snapshots_account_asof (account_id, as_of)
  fk account_id -> accounts(id) CASCADE
  fk security_id -> securities(id)

table transactions
  id TEXT NN pk1
  account_id TEXT NN
  security_id TEXT NN
  kind TEXT NN
  quantity TEXT NN
  price TEXT NN
  amount TEXT NN
  trade_date TEXT NN
  settle_date TEXT
  source TEXT NN
  fees TEXT
  subtype TEXT
  iso_currency_code TEXT
  signature TEXT
  memo TEXT
  index auto unique (id)
  index idx_transactions_signature unique (signature)
  index idx_transactions_trade_date (trade_date DESC, id DESC)
  index idx_transactions_account_date (account_id, trade_date DESC, id DESC)
  index idx_transactions_security_date (security_id, trade_date DESC, id DESC)
  index idx_transactions_kind_date (kind, trade_date DESC, id DESC, subtype)
  index idx_transactions_kind_desc_date (kind DESC, trade_date DESC, id DESC)
  index idx_transactions_quantity_date (<expression>, trade_date DESC, id DESC)
  index idx_transactions_price_date (<expression>, trade_date DESC, id DESC)
  index idx_transactions_signed_amount_date (<expression>, trade_date DESC, id DESC)
  index idx_transactions_currency_signed_amount_date (<expression>, <expression>, trade_date DESC, id DESC)
  index idx_transactions_trade_date_asc (trade_date, id DESC)
  index idx_transactions_quantity_known_asc (<expression>, <expression>, trade_date DESC, id DESC)
  index idx_transactions_quantity_known_desc (<expression>, <expression> DESC, trade_date DESC, id DESC)
  index idx_transactions_price_known_asc (<expression>, <expression>, trade_date DESC, id DESC)
  index idx_transactions_price_known_desc (<expression>, <expression> DESC, trade_date DESC, id DESC)
  fk account_id -> accounts(id)
  fk security_id -> securities(id)

table synthesized_splits
  transaction_id TEXT NN pk1
  account_id TEXT NN
  security_id TEXT NN
  trade_date TEXT NN
  quantity TEXT NN
  index auto unique (transaction_id)

table lot_disposals
  sell_txn_id TEXT NN pk1
  lot_txn_id TEXT NN pk2
  quantity TEXT NN
  index auto unique (sell_txn_id, lot_txn_id)
  index idx_lot_disposals_lot_txn_id (lot_txn_id)
  fk sell_txn_id -> transactions(id) CASCADE
  fk lot_txn_id -> transactions(id) CASCADE
  without rowid

table ledger_changes
  id INTEGER pk1
  count INTEGER NN

table ledger_row_changes
  id TEXT NN pk1
  count INTEGER NN
  index auto unique (id)
  index idx_ledger_row_changes_count (count)
  without rowid

table kept_changes
  id INTEGER pk1
  prices INTEGER NN
  holdings INTEGER NN
  securities INTEGER NN
  fx_rates INTEGER NN
  quotes INTEGER NN default=0

table kept_answers
  key TEXT NN pk1
  stamp TEXT NN
  payload BLOB NN
  index auto unique (key)

table prices
  security_id TEXT NN pk1
  ts TEXT NN pk2
  open TEXT NN
  high TEXT NN
  low TEXT NN
  close TEXT NN
  volume INTEGER NN
  source TEXT NN
  adjclose TEXT
  index auto unique (security_id, ts)
  index idx_prices_security_id (security_id)
  index idx_prices_security_id_ts (security_id, ts DESC)
  fk security_id -> securities(id)

table intraday_bars
  security_id TEXT NN pk1
  interval TEXT NN pk2
  ts INTEGER NN pk3
  open TEXT NN
  high TEXT NN
  low TEXT NN
  close TEXT NN
  volume INTEGER NN
  source TEXT NN
  adjclose TEXT
  index auto unique (security_id, interval, ts)
  index idx_intraday_bars_security_id (security_id)

table quotes_live
  security_id TEXT NN pk1
  ts TEXT NN
  last TEXT NN
  bid TEXT
  ask TEXT
  day_change TEXT NN
  source TEXT NN
  last_fetched_at INTEGER
  last_unavailable_at INTEGER
  previous_close TEXT
  history_start_ts INTEGER
  index auto unique (security_id)
  fk security_id -> securities(id)

table fx_rates
  currency TEXT NN pk1
  date TEXT NN pk2
  usd_per_unit TEXT NN
  fetched_at TEXT NN
  index auto unique (currency, date)

table security_overview
  symbol TEXT pk1
  fetched_at TEXT NN
  payload_json TEXT NN
  index auto unique (symbol)
  index idx_security_overview_fetched_at (fetched_at)

table holder_snapshots
  symbol TEXT NN pk1
  kind TEXT NN pk2
  holder TEXT NN pk3
  report_date TEXT NN pk4
  shares TEXT
  pct_held TEXT
  value TEXT
  index auto unique (symbol, kind, holder, report_date)

table short_interest_snapshots
  symbol TEXT NN pk1
  as_of TEXT NN pk2
  shares_short TEXT
  pct_float TEXT
  index auto unique (symbol, as_of)

table sector_profiles
  security_id TEXT pk1
  fetched_at TEXT NN
  coverage TEXT NN
  payload_json TEXT NN
  index auto unique (security_id)
  index idx_sector_profiles_fetched_at (fetched_at)
  fk security_id -> securities(id) CASCADE

table fundamental_periods
  symbol TEXT NN pk1
  freq TEXT NN pk2
  period_end TEXT NN pk3
  fiscal_label TEXT NN
  revenue TEXT
  gross_profit TEXT
  operating_income TEXT
  net_income TEXT
  ebitda TEXT
  eps_diluted TEXT
  shares_diluted TEXT
  total_debt TEXT
  cash_and_equivalents TEXT
  total_equity TEXT
  dep_amort TEXT
  fcf TEXT
  source TEXT NN
  accession TEXT
  fetched_at TEXT NN
  index auto unique (symbol, freq, period_end)
  index idx_fundamental_periods_symbol (symbol)

table fundamentals_meta
  symbol TEXT pk1
  fetched_at TEXT NN
  coverage TEXT NN
  index auto unique (symbol)
  index idx_fundamentals_meta_fetched_at (fetched_at)

table filings
  symbol TEXT NN pk1
  accession TEXT NN pk2
  cik INTEGER NN
  form TEXT NN
  filing_date TEXT NN
  report_date TEXT
  primary_document TEXT NN
  description TEXT
  index auto unique (symbol, accession)
  index idx_filings_symbol_date (symbol, filing_date)

table settings
  key TEXT NN pk1
  value TEXT NN
  index auto unique (key)

table audit_log
  id INTEGER pk1
  action TEXT NN
  detail TEXT NN
  created_at TEXT NN
  actor TEXT NN default='user'
  index idx_audit_log_created_at (created_at)

table tags
  id TEXT pk1
  name TEXT NN
  color TEXT
  description TEXT
  pinned INTEGER NN default=0
  sort_order INTEGER
  created_at TEXT NN
  index auto unique (id)
  index auto unique (name NOCASE)

table tag_memberships
  tag_id TEXT NN pk1
  entity_type TEXT NN pk2
  entity_id TEXT NN pk3
  added_at TEXT NN
  index auto unique (tag_id, entity_type, entity_id)
  index idx_tag_memberships_entity (entity_type, entity_id)
  fk tag_id -> tags(id) CASCADE

table user_events
  id TEXT pk1
  scope TEXT NN
  security_id TEXT
  account_id TEXT
  event_date TEXT NN
  title TEXT NN
  body TEXT
  color TEXT
  created_at TEXT NN
  updated_at TEXT NN
  end_date TEXT
  kind TEXT NN default='note'
  index auto unique (id)
  index idx_user_events_security (security_id)
  index idx_user_events_date (event_date)
  index idx_user_events_kind (kind)
  fk security_id -> securities(id) CASCADE
  fk account_id -> accounts(id) CASCADE

table note_links
  note_id TEXT NN pk1
  entity_type TEXT NN pk2
  entity_id TEXT NN default='' pk3
  added_at TEXT NN
  index auto unique (note_id, entity_type, entity_id)
  index idx_note_links_entity (entity_type, entity_id)
  fk note_id -> user_events(id) CASCADE

table note_attachments
  id TEXT pk1
  note_id TEXT NN
  kind TEXT NN
  target TEXT NN
  title TEXT
  added_at TEXT NN
  index auto unique (id)
  index idx_note_attachments_note (note_id)
  fk note_id -> user_events(id) CASCADE

table chart_workspaces
  id TEXT pk1
  name TEXT NN
  spec TEXT NN
  updated_at INTEGER NN
  index auto unique (id)

table drawings
  id TEXT pk1
  workspace_id TEXT NN
  pane_index INTEGER NN
  payload TEXT NN
  updated_at INTEGER NN
  index auto unique (id)
  fk workspace_id -> chart_workspaces(id) CASCADE

table saved_views
  id TEXT pk1
  scope TEXT NN
  name TEXT NN
  spec TEXT NN
  created_at INTEGER NN
  updated_at INTEGER NN
  starred INTEGER NN default=0
  index auto unique (id)
  index idx_saved_views_scope_name (scope, name)

table snaptrade_users
  user_id TEXT NN pk1
  user_secret_ref TEXT NN
  registered_at TEXT NN
  index auto unique (user_id)

table snaptrade_connections
  authorization_id TEXT NN pk1
  user_id TEXT NN
  brokerage TEXT
  disabled INTEGER NN default=0
  last_synced_at TEXT
  index auto unique (authorization_id)

table snaptrade_account_sync
  account_id TEXT NN pk1
  transactions_last_successful_sync TEXT
  transactions_initial_sync_completed INTEGER
  transactions_first_transaction_date TEXT
  updated_at TEXT NN
  index auto unique (account_id)
  fk account_id -> accounts(id) CASCADE
)";

// Parses the text above: "table" lines open a table; column lines come before the
// index, fk and "without rowid" lines.
inline Schema golden_schema() {
  Schema out;
  // The stream holds its own copy of the text, made through std::string because istringstream does
  // not take the string_view as it is here. Reading line by line then leaves the constant
  // untouched.
  std::istringstream in{std::string(kGoldenSchema)};
  std::string line;
  // Points at the entry being filled and is null until the first table line. The text must
  // therefore open with a table line, because the other lines go through this pointer without a
  // check. It is set again wherever an entry is added to the result, so adding a table cannot
  // leave it pointing at an outdated place.
  TableShape* current = nullptr;
  while (std::getline(in, line)) {
    // Only blanks count as indentation; a tab would be taken as content.
    const size_t start = line.find_first_not_of(' ');
    // An empty line gives npos. That happens on the first read, because the raw string begins with
    // a line break, and again between tables. Without the skip, substr would throw
    // std::out_of_range for npos.
    if (start == std::string::npos) continue;
    // Cuts the front and leaves the end as it is: a column line indented by two blanks has start 2
    // and loses just those, while a trailing blank would stay in the stored text and count as a
    // difference.
    line = line.substr(start);
    // The blank that ends each prefix makes the test match a whole first word. Columns such as
    // interval or index_x fall through to the last branch, but a column named exactly table, index
    // or fk would be taken for another kind of line.
    if (line.starts_with("table ")) {
      // Drops the six characters of the prefix, so "table fx_rates" gives the key fx_rates. The
      // entry comes into being here even if no lines follow, and a table named twice would go on
      // filling the same entry.
      current = &out[line.substr(6)];
    } else if (line.starts_with("index ") || line.starts_with("fk ") || line == "without rowid") {
      // The whole line is stored, leading word included. The two auto indexes of tags stay two
      // entries because their column lists, (id) and (name NOCASE), make the texts differ.
      current->other.insert(line);
    } else {
      // Whatever is left counts as a column, so a misspelt index or fk line would land here
      // instead of being reported. The order of the text is kept: lot_disposals yields
      // sell_txn_id, lot_txn_id, quantity. A new column therefore has to be written at its real
      // position in the table.
      current->columns.push_back(line);
    }
  }
  return out;
}

}  // namespace vek::data::db_testing
