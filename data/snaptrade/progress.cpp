/*
 * Turns one sync event into its activity line, or into no line, by visiting the variant with one
 * lambda per event type. The text depends on the event alone, and no state is kept between calls.
 */
#include "data/snaptrade/progress.h"

namespace vek::data::snaptrade {
namespace {
namespace progress_detail {

constexpr size_t kNamesShown = 8;

// Zero takes the plural: "0 accounts", "1 account", "2 accounts". The noun must form its plural
// with a plain "s".
std::string counted(uint64_t n, std::string_view noun) {
  return std::to_string(n) + " " + std::string(noun) + (n == 1 ? "" : "s");
}

// Joins the lambdas' call operators into one overload set, from which std::visit picks by event
// type. There is no catch-all, so a new alternative in Event fails to compile until it gets a
// lambda below.
template <class... F>
struct Overload : F... {
  using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

}  // namespace progress_detail
}  // namespace

std::optional<std::string> SyncProgress::text() const {
  using namespace progress_detail;  // NOLINT: function scope
  return std::visit(Overload{
                        [](const Started&) -> std::optional<std::string> { return std::nullopt; },
                        [](const Finished&) -> std::optional<std::string> { return std::nullopt; },
                        [](const Connecting& e) -> std::optional<std::string> {
                          return "Connecting to " + e.brokerage + "\u2026";
                        },
                        [](const FoundAccounts& e) -> std::optional<std::string> {
                          return "Found " + counted(e.count, "account");
                        },
                        [](const AccountSynced& e) -> std::optional<std::string> {
                          return "Synced " + e.account + ": " + counted(e.positions, "position");
                        },
                        [](const AccountTransactions& e) -> std::optional<std::string> {
                          return e.account + ": " + counted(e.count, "transaction");
                        },
                        [](const NewHoldings& e) -> std::optional<std::string> {
                          // Without this the line would end in a bare "0 new holdings: ".
                          if (e.names.empty()) return std::nullopt;
                          std::string list;
                          const size_t shown = std::min(e.names.size(), kNamesShown);
                          for (size_t i = 0; i < shown; ++i) list += (i ? ", " : "") + e.names[i];
                          std::string out = counted(e.names.size(), "new holding") + ": " + list;
                          // The leading count covers all names, listed or not: ten names give "10
                          // new holdings: ", the first eight, then ", +2 more".
                          if (e.names.size() > kNamesShown)
                            out += ", +" + std::to_string(e.names.size() - kNamesShown) + " more";
                          return out;
                        },
                    },
                    event);
}

}  // namespace vek::data::snaptrade
