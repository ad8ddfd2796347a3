/*
 * Picks the one status line to show from several flags and texts that may be set at the same time.
 * The order of the tests is the priority: the first that holds returns, so moving one changes
 * which message hides the others.
 */
#include "app/logic/kit/status/connect_progress.h"

namespace vek::app::status {

std::optional<ProgressLabel> connect_progress_label(const std::optional<std::string>& connect_error,
                                                    bool linking, const std::string& progress,
                                                    const std::optional<std::string>& connect_notice,
                                                    bool account_added, bool demo_loading, bool demo_loaded,
                                                    bool offline) {
  // A present but empty text still counts, here and for the notice: presence is tested, not
  // content.
  if (connect_error) return ProgressLabel{*connect_error, true};
  // A running link hides an earlier notice; until it reports progress, the waiting text stands in.
  if (linking)
    return ProgressLabel{
        progress.empty() ? "Waiting for the SnapTrade portal in your browser\u2026" : progress, false};
  if (connect_notice) return ProgressLabel{*connect_notice, false};
  if (account_added) return ProgressLabel{"Account added", false};
  // Tested before demo_loading, so the loaded text wins if both flags are set. This is the one
  // branch that reads offline.
  if (demo_loaded)
    return ProgressLabel{
        std::string(offline ? "Demo portfolio loaded with its stored prices; Vek is offline, so "
                              "its price history and returns fill in once it's back online. "
                            : "Demo portfolio loaded. Prices fill in over the next few seconds. ") +
            "Before importing your own data or connecting a brokerage, remove it with Reset All "
            "Data under Settings > Privacy.",
        false};
  if (demo_loading)
    return ProgressLabel{"Loading the demo portfolio\u2026 accounts, holdings, and five years of history.",
                         false};
  return std::nullopt;
}

}  // namespace vek::app::status
