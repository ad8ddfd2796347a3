#include "data/repo/chart_subjects.h"

#include "core/chart/workspace_toml.h"

namespace vek::data::repo {

vek::Result<std::vector<std::string>, std::string> chart_ticker_subjects(std::string_view spec) {
  auto parsed = core::workspace_toml::parse(spec);
  if (!parsed) return Err(std::move(parsed).error().message);
  const core::ChartWorkspace ws = std::move(parsed).value();
  std::vector<std::string> out;
  for (const auto& pane : ws.panes) {
    for (const auto& subject : pane.symbols) {
      if (subject.kind == core::PaneSubject::Kind::Ticker) out.push_back(subject.text);
    }
  }
  return out;
}

}  // namespace vek::data::repo
