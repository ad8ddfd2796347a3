/*
 * Holds small independent helpers that sit between stored data and their callers. The quote filter
 * reads two lookup maps and counts what it drops in the shared context; the others convert a
 * filing, ask for price history, write a chart-only row or word an error.
 */
#include "app/logic/services/background/background_filters.h"

#include <algorithm>
#include <chrono>

#include "core/unicode.h"
#include "data/repo/securities.h"
#include "log/log.h"

namespace vek::app::services {

namespace {
constexpr std::string_view kTagsLogTarget = "vek::tags";
constexpr auto kMemberHistoryWindow = std::chrono::days(5 * 365);
}  // namespace

// Follows symbol to security id to stored time, and a gap in either lookup keeps the symbol. With
// a cut-off of 1000, a quote stored at 1000 stays in the list and one stored at 1001 leaves it.
bool skip_current_quote(QuoteSkipContext& context, std::string_view symbol) {
  auto sec = context.security_by_symbol.find(std::string(symbol));
  if (sec == context.security_by_symbol.end()) return true;
  auto stored = context.stored_at_by_security.find(sec->second);
  if (stored == context.stored_at_by_security.end()) return true;
  if (stored->second <= context.cutoff) return true;
  ++context.skipped;
  return false;
}

void append_filing_event(const data::repo::Filing& filing, std::vector<MarketEvent>& events,
                         std::string_view archive_base) {
  MarketEvent e;
  e.kind = 1;
  e.form = filing.form;
  e.accession = filing.accession;
  e.family = core::FilingFamily::from_form(filing.form);
  e.url =
      core::filing::filing_document_url(filing.cik, filing.accession, filing.primary_document, archive_base);
  e.report_date = filing.report_date;
  // Dividing by one second turns the day count into Unix seconds: 2024-01-02 gives 1704153600.
  e.time = std::chrono::sys_days(filing.filing_date).time_since_epoch() / std::chrono::seconds(1);
  e.filing_date = filing.filing_date;
  events.push_back(std::move(e));
}

void request_member_history(const std::optional<HistoryRequestSender>& sender, std::string security_id,
                            std::string ticker, const data::Clock& clock) {
  // Two kinds of absence are tested: no optional value, and an empty std::function, which would
  // throw when called.
  if (!sender || !*sender) return;
  auto now = std::chrono::time_point_cast<core::Instant::duration>(clock.wall());
  core::Instant from = now - kMemberHistoryWindow;
  std::vector<std::pair<std::string, std::string>> members;
  members.emplace_back(std::move(security_id), std::move(ticker));
  (*sender)(std::move(members), from, now, {true, true});
}

void ensure_chart_only_security(const data::SqliteRepository& repo, const core::SecurityId& id,
                                std::string_view symbol) {
  if (auto written = data::repo::add_chart_only_security(repo, id, symbol); !written)
    log::debug(kTagsLogTarget,
               "chart-only security upsert for tag membership failed: " + written.error().fmt());
}

std::string key_unavailable_error(data::DataError error) {
  return "encryption key unavailable: " + error.fmt();
}

std::string data_error_text(data::DataError error) { return error.fmt(); }

}  // namespace vek::app::services
