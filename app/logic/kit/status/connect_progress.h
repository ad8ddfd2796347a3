#pragma once
// The one-line status of the brokerage connect flow and the demo load, as the first-run
// step shows it under its cards.

#include <optional>
#include <string>

namespace vek::app::status {

struct ProgressLabel {
  std::string text;
  bool error = false;
  friend bool operator==(const ProgressLabel&, const ProgressLabel&) = default;
};

// The connect error first (the only error), then a running link's progress, the connect
// notice, an added account, and the demo's loaded or loading notice; nothing otherwise.
// Offline the loaded demo says it shows the prices it was stored with, as none come in.
std::optional<ProgressLabel> connect_progress_label(const std::optional<std::string>& connect_error,
                                                    bool linking, const std::string& progress,
                                                    const std::optional<std::string>& connect_notice,
                                                    bool account_added, bool demo_loading, bool demo_loaded,
                                                    bool offline = false);

}  // namespace vek::app::status
