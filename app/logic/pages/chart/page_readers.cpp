/*
 * Turns the shown workspace and its pane selection into the titles, counts and lists that the
 * chart page displays, and writes measured pane sizes back to signals. The workspace readers go
 * through `pane_at`, so a missing workspace or a stale index ends in a fallback value. Titles are
 * built in layers: the pane gives its subjects, each subject its label, and a ticker's label comes
 * from its security and the holdings rows.
 */
#include "app/logic/pages/chart/page_readers.h"

#include <algorithm>
#include <cmath>

#include "app/logic/pages/chart/resolver.h"
#include "app/logic/window/charts/chart_pane.h"

namespace vek::app::chart_page {

namespace {
using K = core::PaneSubject::Kind;

// A ticker's labels through its security; the ticker itself for both without one.
resolver::SecurityLabels ticker_labels(const core::PaneSubject& subject,
                                       const std::vector<core::Security>& securities,
                                       const std::vector<state::HoldingRow>& rows) {
  const auto key = chart_pane::series_key(subject, securities);
  if (!key) return {subject.text, subject.text};
  resolver::SecurityLabels labels = resolver::security_labels(key->name, rows);
  // A security not held has no row: its ticker, and its name from the securities list.
  if (labels.label == key->name && labels.detail == key->name) {
    // Both labels equal to the key's name is taken as the sign that no row matched. The detail
    // keeps that name unless a security with the same id is found.
    labels.label = subject.text;
    for (const core::Security& s : securities)
      if (s.id.str() == key->name) labels.detail = s.name.empty() ? subject.text : s.name;
  }
  return labels;
}
}  // namespace

// The pointer refers into the caller's workspace, so it must not outlive that value or a change to
// its panes.
const core::Pane* pane_at(const Workspace& workspace, size_t index) {
  if (!workspace || index >= workspace->panes.size()) return nullptr;
  return &workspace->panes[index];
}

std::string subject_label(const core::PaneSubject& subject, const std::vector<core::Security>& securities,
                          const std::vector<state::HoldingRow>& rows) {
  switch (subject.kind) {
    case K::Ticker: return ticker_labels(subject, securities, rows).label;
    case K::Portfolio: return "Portfolio";
    case K::Account:
    case K::Tag: break;
  }
  // Accounts and tags are shown by their own text, which needs no lookup.
  return subject.text;
}

std::string pane_title_text(size_t index, const std::vector<core::PaneSubject>& subjects,
                            const std::vector<core::Security>& securities,
                            const std::vector<state::HoldingRow>& rows) {
  std::string title = "Pane " + std::to_string(index + 1);
  if (subjects.empty()) return title;
  std::string joined = subject_label(subjects[0], securities, rows);
  if (subjects.size() >= 2) joined += ", " + subject_label(subjects[1], securities, rows);
  // Only the first two subjects are named: index 0 with A, B and C gives "Pane 1 — A, B, …".
  if (subjects.size() >= 3) joined += ", \u2026";
  return title + " \u2014 " + joined;
}

std::string pane_title(size_t primary, const Workspace& workspace,
                       const std::vector<core::Security>& securities,
                       const std::vector<state::HoldingRow>& rows) {
  const core::Pane* pane = pane_at(workspace, primary);
  if (!pane) return "Pane " + std::to_string(primary + 1);
  return pane_title_text(primary, pane->symbols, securities, rows);
}

core::ChartType primary_chart_type(const state::PaneSelection& selection, const Workspace& workspace) {
  const core::Pane* pane = pane_at(workspace, selection.primary);
  return pane ? pane->chart_type : core::ChartType{};
}

size_t primary_subject_count(const state::PaneSelection& selection, const Workspace& workspace) {
  const core::Pane* pane = pane_at(workspace, selection.primary);
  return pane ? pane->symbols.size() : 0;
}

// Returns a copy, so a caller can edit the list without touching the workspace.
std::vector<core::Drawing> pane_drawings(size_t index, const Workspace& workspace) {
  const core::Pane* pane = pane_at(workspace, index);
  return pane ? pane->drawings : std::vector<core::Drawing>{};
}

std::vector<core::IndicatorInstance> pane_indicators(size_t index, const Workspace& workspace) {
  const core::Pane* pane = pane_at(workspace, index);
  return pane ? pane->indicators : std::vector<core::IndicatorInstance>{};
}

void track_height(reactive::Signal<double> height, double y0, double y1) {
  if (height.is_alive()) height.set(y1 - y0);
}

void track_width(reactive::Signal<double> width, double x0, double x1, bool positive) {
  const double w = x1 - x0;
  // The liveness test comes first because the next operand reads the signal. That read is
  // untracked, so a calling effect does not subscribe to the width it sets. From a stored 300,
  // 300.4 is dropped and 301 is kept; small steps add up, since the comparison is with the stored
  // width.
  if (!width.is_alive() || std::fabs(width.get_untracked() - w) <= 0.5) return;
  // Written as a negation so that NaN is turned away too.
  if (positive && !(w > 1)) return;
  width.set(w);
}

}  // namespace vek::app::chart_page
