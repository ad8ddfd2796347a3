/*
 * Parses the whole workspace before collecting anything, so a text that fails to parse gives an
 * error and no partial list; a ticker plotted in two panes comes out twice.
 */
#include "data/repo/chart_subjects.h"

#include "core/chart/workspace_toml.h"

namespace vek::data::repo {

vek::Result<std::vector<std::string>, core::workspace_toml::DocumentError> chart_ticker_subjects(
    std::string_view spec) {
  VEK_TRY(const core::ChartWorkspace ws, core::workspace_toml::parse(spec));
  std::vector<std::string> out;
  for (const auto& pane : ws.panes) {
    for (const auto& subject : pane.symbols) {
      if (subject.kind == core::PaneSubject::Kind::Ticker) out.push_back(subject.text);
    }
  }
  return out;
}

}  // namespace vek::data::repo
