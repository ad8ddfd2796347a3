#include "app/logic/views/chart/workspace.h"

#include <array>
#include <chrono>

namespace vek::app::workspace {

namespace {
namespace workspace_detail {

constexpr std::string_view kUnnamed = "Unnamed workspace";

bool ascii_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Audit names, in variant order.
constexpr std::array<std::string_view, 8> kDrawingIds = {
    "trendline", "horizontal", "vertical", "rect", "parallel_channel", "fib", "text", "measurement"};
constexpr std::array<std::string_view, 12> kIndicatorIds = {
    "sma", "ema", "wma", "vwap", "rsi", "macd", "bb", "atr", "volume_ma", "obv", "drawdown", "rcorr"};

std::string_view flag_text(bool on) { return on ? "true" : "false"; }

}  // namespace workspace_detail
}  // namespace

core::ChartWorkspace create_workspace(state::Signal<state::View> current_view,
                                      state::Signal<std::vector<data::repo::WorkspaceSummary>> list,
                                      state::Signal<std::optional<core::WorkspaceId>> current,
                                      state::Signal<std::map<core::WorkspaceId, core::ChartWorkspace>> loaded,
                                      const state::Launcher<void(const core::ChartWorkspace&)>& save,
                                      core::Instant now) {
  core::ChartWorkspace ws;
  ws.id = core::WorkspaceId::mint();
  ws.name = std::string(workspace_detail::kUnnamed);
  ws.time_range.kind = core::TimeRange::Kind::All;
  core::Pane pane;
  pane.chart_type.kind = core::ChartType::Kind::Area;
  ws.panes.push_back(std::move(pane));
  list.update([&](std::vector<data::repo::WorkspaceSummary>& rows) {
    rows.push_back({ws.id, ws.name, std::chrono::floor<std::chrono::seconds>(now)});
  });
  loaded.update([&](auto& map) { map.insert_or_assign(ws.id, ws); });
  current.set(ws.id);
  current_view.set(state::View::Chart);
  if (save && *save) (*save)(ws);
  return ws;
}

std::string slugify_name(std::string_view name, std::string_view workspace_id) {
  std::string out;
  bool dash = false;
  for (char c : name) {
    if (workspace_detail::ascii_alnum(c)) {
      out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
      dash = false;
    } else if (!out.empty() && !dash) {
      out += '-';
      dash = true;
    }
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  if (out.empty()) return "workspace-" + std::string(workspace_id);
  return out;
}

void export_file_name(const core::ChartWorkspace& workspace,
                      const state::Launcher<void(const core::WorkspaceId&, const std::string&,
                                                 const std::string&)>& export_file,
                      const std::optional<std::string>& folder) {
  if (!export_file || !*export_file) return;
  (*export_file)(workspace.id, slugify_name(workspace.name, workspace.id.str()) + ".toml",
                 folder.value_or(""));
}

std::string describe_drawing(const core::Drawing& drawing) {
  namespace d = workspace_detail;
  const auto kind = static_cast<size_t>(drawing.kind);
  const std::string_view id =
      kind < d::kDrawingIds.size() ? d::kDrawingIds[kind] : std::string_view("unknown");
  return "kind=" + std::string(id) + " id=" + drawing.id.str() +
         " locked=" + std::string(d::flag_text(drawing.locked)) +
         " hidden=" + std::string(d::flag_text(drawing.hidden));
}

std::string describe_indicator(const core::IndicatorInstance& indicator) {
  namespace d = workspace_detail;
  const auto kind = static_cast<size_t>(indicator.kind);
  std::string out(kind < d::kIndicatorIds.size() ? d::kIndicatorIds[kind] : std::string_view("unknown"));
  for (std::string_view name : {"window", "period", "fast"}) {
    if (auto it = indicator.params.find(std::string(name)); it != indicator.params.end()) {
      out += "(" + it->second + ")";
      break;
    }
  }
  out += indicator.target == core::IndicatorTarget::Separate ? " target=sub" : " target=main";
  out += indicator.style.visible ? " visible=on" : " visible=off";
  return out;
}

}  // namespace vek::app::workspace
