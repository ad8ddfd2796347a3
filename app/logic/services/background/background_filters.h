#pragma once
// Small adapters the shell lends to background jobs and pages: the quote-refresh filter,
// the note-link and symbol-picker filters, a stored filing as a chart event, the two steps
// the tag-change job runs for a new member, and two start-up error texts.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/datetime.h"
#include "core/filing.h"
#include "core/note.h"
#include "data/clock.h"
#include "data/error.h"
#include "data/repo/fundamentals.h"
#include "data/repo/repository.h"

namespace vek::app::services {

// What the background cycle prepared for one pass over its refresh list.
struct QuoteSkipContext {
  std::unordered_map<std::string, std::string> security_by_symbol;
  std::unordered_map<std::string, int64_t> stored_at_by_security;  // Unix seconds
  int64_t cutoff = 0;
  uint64_t skipped = 0;
};

// Whether the symbol stays in the refresh list: it leaves only when its security's stored
// quote is strictly newer than the cut-off, which counts it as skipped.
bool skip_current_quote(QuoteSkipContext& context, std::string_view symbol);

// A dated event of the chart's event ribbon; only a filing's members are filled here.
struct MarketEvent {
  uint8_t kind = 0;  // 1: a filing
  std::string form;
  std::string accession;
  std::string url;
  std::optional<core::Date> report_date;
  core::FilingFamily family;
  int64_t time = 0;  // Unix seconds
  std::optional<core::Date> filing_date;
  friend bool operator==(const MarketEvent&, const MarketEvent&) = default;
};

inline constexpr std::string_view kFilingsArchiveBase = core::filing::kEdgarArchive;

// Appends the filing as an event at 00:00 UTC of its filing date, its document addressed
// as <archive>/<cik>/<accession without dashes>/<primary document>.
void append_filing_event(const data::repo::Filing& filing, std::vector<MarketEvent>& events,
                         std::string_view archive_base = kFilingsArchiveBase);

// Asks the price-history queue for a security's history: the (security id, ticker) pairs,
// the window and two flags whose meaning belongs to the queue.
using HistoryRequestSender =
    std::function<void(std::vector<std::pair<std::string, std::string>> members, core::Instant from,
                       core::Instant to, std::array<bool, 2> flags)>;

// The last five years (1825 days) of a new tag member, with both flags set; nothing
// without a sender.
void request_member_history(const std::optional<HistoryRequestSender>& sender, std::string security_id,
                            std::string ticker, const data::Clock& clock);

// Stores the security as chart-only (ticker and name the symbol, type stock, source
// "yahoo"), keeping the currency of a stored row (else USD); the store's rules keep a held
// row held. A failure is logged at debug level and goes no further.
void ensure_chart_only_security(const data::SqliteRepository& repo, const core::SecurityId& id,
                                std::string_view symbol);

// "encryption key unavailable: <error>".
std::string key_unavailable_error(data::DataError error);
// The error's display text alone.
std::string data_error_text(data::DataError error);

}  // namespace vek::app::services
