#pragma once
// The least forms of records the window state holds whose full form belongs to a page or
// service built elsewhere (holdings table, transactions table, chart workspace, update
// flow, background loop). Each carries only what the shell reads; the owner widens it.
// The portfolio snapshot and its rows are in portfolio_snapshot.h.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/logic/kit/state/shared_records.h"
#include "app/logic/window/state/portfolio_snapshot.h"
#include "app/logic/window/state/shared_rows.h"
#include "core/datetime.h"
#include "core/ids.h"

namespace vek::app::state {

// The exact figures behind a holdings row's texts, field by field of the same name: amounts
// in the base currency except `price` and `market_value_native` (in the row's currency),
// percentages in percent units (12.3 is 12.3 %). Each is there when its text shows a
// number. What sorts, filters, weights and rolls read, never the texts.
struct HoldingFigures {
  std::optional<core::Decimal> quantity{};
  std::optional<core::Decimal> price{};
  std::optional<core::Decimal> market_value{};
  std::optional<core::Decimal> market_value_native{};
  std::optional<core::Decimal> cost_basis{};
  std::optional<core::Decimal> day_change{};
  std::optional<core::Decimal> gain_loss{};
  std::optional<core::Decimal> gain_loss_pct{};
  std::optional<core::Decimal> weight{};
  friend bool operator==(const HoldingFigures&, const HoldingFigures&) = default;
};

// One position row of the holdings table: the figures as display texts, ready to show, and
// the figures behind them.
struct HoldingRow {
  std::string security_id;  // ends in ":VALUE" for an account tracked by its value alone
  std::string account_id;
  std::string account_label;
  std::string ticker;
  std::optional<std::string> name;  // display name; absent or empty when unknown
  std::string quantity{};
  std::string price{};
  std::string market_value{};         // in the base currency
  std::string market_value_native{};  // in the position's currency
  std::string cost_basis{};
  // "15 sh without a cost basis; the cost and the gain are of the other 2 sh": shares held
  // whose cost is not known beside those `cost_basis` is of, and a cost not converted at its
  // lots' trade dates' rates. The cost cell marks its amount and opens this over it. Empty
  // when every share has its cost, each lot at its trade date's rate.
  std::string basis_note{};
  std::string day_change{};
  std::string gain_loss{};
  std::string gain_loss_pct{};
  std::string weight{};  // "12.3%"; empty without a value
  std::string source{};
  std::optional<core::Decimal> day_change_pct{};  // percent units: 1.5 is 1.5 %
  bool fx_missing = false;                        // no exchange rate for `currency` yet
  ChangeDirection day_direction = ChangeDirection::Unknown;
  ChangeDirection gain_direction = ChangeDirection::Unknown;
  core::Currency currency = core::Currency::USD;
  uint8_t asset_class_code = 4;  // 0 cash, 1 equity, 2 ETF, 3 fixed income, 4 other
  std::optional<std::string> account_color{};
  HoldingFigures figures{};
  friend bool operator==(const HoldingRow&, const HoldingRow&) = default;
};

// Every holding's row, largest value first: one list the window's signal and its readers
// share (see `SharedRows`).
using HoldingRows = SharedRows<HoldingRow>;

// Holding rows under one group key (an account, an asset class …).
struct HoldingGroup {
  std::string key;
  std::vector<HoldingRow> rows;
  friend bool operator==(const HoldingGroup&, const HoldingGroup&) = default;
};

// A recently opened security; `detail` stays in memory and is never written out.
struct RecentSecurity {
  std::string symbol;
  std::string name;
  std::optional<std::string> detail;
  friend bool operator==(const RecentSecurity&, const RecentSecurity&) = default;
};

// A holdings table row's key: its accounts (comma-joined ids) and its security.
struct HoldingRowKey {
  std::string accounts;
  std::string security_id;
  friend bool operator==(const HoldingRowKey&, const HoldingRowKey&) = default;
};

// A chart pane: its workspace and its place in the pane list.
using PaneKey = std::pair<core::WorkspaceId, size_t>;

// A local date-time with the offset it was taken at.
struct PaneDateTime {
  core::Date date{};
  int32_t seconds_of_day = 0;
  int32_t offset_seconds = 0;
  friend bool operator==(const PaneDateTime&, const PaneDateTime&) = default;
};

// The three texts naming a security for the security drawer (the first is its id).
struct SecurityTarget {
  std::string security_id;
  std::string symbol;
  std::string name;
  friend bool operator==(const SecurityTarget&, const SecurityTarget&) = default;
};

// Who the security picker adds securities for: a tag (its id and name), or nobody in
// particular.
struct SecurityPickerTarget {
  struct ForTag {
    std::string tag_id;
    std::string tag_name;
    friend bool operator==(const ForTag&, const ForTag&) = default;
  };
  std::optional<ForTag> tag;  // none: untargeted
  friend bool operator==(const SecurityPickerTarget&, const SecurityPickerTarget&) = default;
};

// A command for the note editor; a new command raises the sequence, so a repeat runs again.
struct NotesEditorCommand {
  enum class Code : uint8_t { SaveNow, FocusProperties, AddLink };
  Code code = Code::SaveNow;
  uint64_t sequence = 0;  // 0: none sent yet
  friend bool operator==(const NotesEditorCommand&, const NotesEditorCommand&) = default;
};

// What became of one note save, known by the note's id and the saved copy's update stamp;
// each outcome the window receives raises the sequence.
struct NoteSaveOutcome {
  uint64_t sequence = 0;
  std::optional<core::UserEventId> id;
  core::Instant updated_at{};
  std::optional<std::string> error;  // none: stored
  friend bool operator==(const NoteSaveOutcome&, const NoteSaveOutcome&) = default;
};

// One row of the saved-views table.
struct SavedViewRow {
  std::string id;
  std::string scope;  // "holdings" for views of the holdings table
  bool starred = false;
  std::string spec;    // TOML; empty when the page's state could not be written
  std::string name{};  // what its pill shows
  core::Instant created_at{};
  core::Instant updated_at{};
  friend bool operator==(const SavedViewRow&, const SavedViewRow&) = default;
};

// A saved-view write the store refused: what was asked of which view, the store's reason, and
// the views as stored after it (none when they could not be read either).
struct SavedViewRefusal {
  enum class Action : uint8_t { Save, Delete, Star };
  Action action = Action::Save;
  std::string id;
  std::string name;  // empty when the write did not carry one
  std::string error;
  std::optional<std::vector<SavedViewRow>> stored;
};

// The holdings filter the allocation page sets when a bucket is opened.
enum class SessionDimension : uint8_t { AssetClass, Sector, Region, AccountType, Custom, Currency };
struct SessionFilter {
  SessionDimension dimension = SessionDimension::AssetClass;
  std::string first;
  std::string second;
  friend bool operator==(const SessionFilter&, const SessionFilter&) = default;
};

// The periods of a list of securities whose overviews the tag insights loader reads in the
// same turn: the fundamentals loader leaves their overviews to it.
struct PeriodsRequest {
  std::vector<std::string> symbols;
  friend bool operator==(const PeriodsRequest&, const PeriodsRequest&) = default;
};
// What the fundamentals loader is asked for: one security's symbol, a list of them, or a
// list's periods alone.
using FundamentalsRequest = std::variant<std::string, std::vector<std::string>, PeriodsRequest>;

// What the tag insights loader is asked for: tickers, or at most twelve (security id,
// ticker) pairs of one tag's members.
using TagInsightsRequest =
    std::variant<std::vector<std::string>, std::vector<std::pair<std::string, std::string>>>;

// What the holders loader is asked for: one symbol's holder snapshots.
struct HoldersRequest {
  std::string symbol;
  friend bool operator==(const HoldersRequest&, const HoldersRequest&) = default;
};

// What the chart bars loader is asked for: a symbol's bars of one interval ("1d", "1wk",
// "5m" …) over a window in Unix seconds. `sequence` numbers the request; when `latest`
// is set, an answer whose number is no longer the latest is dropped.
struct PriceBarsRequest {
  std::string symbol;
  std::string interval;
  int64_t start = 0;
  int64_t end = 0;
  uint64_t sequence = 0;
  std::shared_ptr<std::atomic<uint64_t>> latest;
};

// The lookback of the price history charts (the security page's and the drawers'), counted
// back from the newest bar; stored as one byte, codes 0 to 5 in this order.
enum class DrawerRange : uint8_t { OneMonth, ThreeMonths, SixMonths, OneYear, FiveYears, Max };

// The chart time ranges; the state starts on the whole history.
enum class TimeRange : uint8_t { Day1, Day5, Month1, Month3, Month6, Ytd, Year1, Year3, Year5, All };

// The chart inspector's tabs.
enum class InspectorTab : uint8_t { Indicators, Events, Objects };

// What the release feed said about this build; support state 2 means too old to sync.
struct ReleaseStatus {
  uint8_t support_state = 0;
  friend bool operator==(const ReleaseStatus&, const ReleaseStatus&) = default;
};

// Whether this run keeps the data at rest encrypted, as the privacy settings show it.
struct EncryptionStatus {
  enum class Kind : uint8_t { On, Off, OffByOverride, Unavailable };
  // Where the key is: the OS keychain, an owner-only key file (in `key_folder`), or the
  // passphrase the person starts Vek with.
  enum class KeyPlace : uint8_t { Keychain, KeyFile, Passphrase };
  EncryptionStatus() = default;
  EncryptionStatus(Kind k, std::string why = {}) : kind(k), error(std::move(why)) {}  // NOLINT
  Kind kind = Kind::Off;
  std::string error;  // why no key could be had; Unavailable only
  KeyPlace key_place = KeyPlace::Keychain;
  std::string key_folder;  // KeyFile only
  friend bool operator==(const EncryptionStatus&, const EncryptionStatus&) = default;
};

// Where and which version of the agent skills were last exported.
struct SkillsExport {
  std::string folder;
  std::string version;
  friend bool operator==(const SkillsExport&, const SkillsExport&) = default;
};

// The sending end of the channel to background work. `try_send` answers false when the
// channel is full or closed; the background loop gives it its body.
struct BackgroundSender {
  std::function<bool()> try_send;
};

// The idle state of the symbol search the pickers share; its searches widen it.
struct SymbolSearchState {
  friend bool operator==(const SymbolSearchState&, const SymbolSearchState&) = default;
};

// The overview widget whose options show, and the point their popover hangs from.
struct WidgetOptionsTarget {
  std::string widget_id;
  WindowPoint at;
  friend bool operator==(const WidgetOptionsTarget&, const WidgetOptionsTarget&) = default;
};

}  // namespace vek::app::state
