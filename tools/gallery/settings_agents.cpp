// The AI Agents settings section: access off on fresh data, a server listening with one
// session, skills exported by an older build, the activity of a busy session, a run whose
// executable gave no folder, and the page column of a 720 px window.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "agent/activity.h"
#include "agent/socket/presence.h"
#include "app/logic/pages/settings/agents.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/pages/settings/agents_view.h"
#include "core/datetime.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace settings_agents_parts {

namespace logic = app::settings;
using app::theme::Length;
using app::theme::StyleRecord;

// The defaults describe fresh data, so a sample names only what differs from that. Sessions count
// only while listening is set.
struct AgentsShot {
  bool access = false;
  bool listening = false;
  size_t sessions = 0;
  size_t events = 0;
  std::optional<state::SkillsExport> exported;
  bool unresolved = false;
};

logic::AgentsInputs agents_inputs(const AgentsShot& shot) {
  logic::AgentsInputs in;
  in.access = reactive::create_signal(shot.access);
  // The capabilities follow the access flag, so a sample has them all on or all off.
  for (size_t i = 0; i < in.capabilities.size(); ++i)
    in.capabilities[i] = reactive::create_signal(shot.access);
  // A writer that does nothing, so using a switch in the gallery saves nothing.
  in.writer = std::make_shared<const std::function<void(const std::string&, const std::string&)>>(
      [](const std::string&, const std::string&) {});
  in.skills_export = reactive::create_signal(shot.exported);
  if (!shot.unresolved) in.executable = std::filesystem::path("/opt/vek/bin/vek");
  auto presence = std::make_shared<agent::socket::AgentPresence>();
  if (shot.listening) {
    presence->start_listening();
    agent::socket::SessionCounter counter{shot.sessions};
    for (size_t i = 0; i < shot.sessions; ++i) presence->join("session " + std::to_string(i + 1), &counter);
  }
  in.presence = presence;
  auto log = std::make_shared<agent::ActivityLog>();
  // A fixed time keeps the pictures alike from run to run. The result is used unchecked, which the
  // valid literal allows.
  const core::Instant start = *core::parse_rfc3339("2026-03-05T14:02:00Z");
  const char* tools[] = {"portfolio_summary", "holdings", "company_overview", "notes_search",
                         "price_history"};
  // This entry counts as one of the events, which is why the loop starts at 1: two events give
  // this one and "holdings".
  if (shot.events > 0) log->push({"agent.enabled", "agent socket started", 0, start});
  for (size_t i = 1; i < shot.events; ++i) {
    // Varied but repeatable entries, pushed oldest first. For i = 3 it is "notes_search" with an
    // error, the figure 12 + 111 = 123 and a time 27 seconds after the start. The remainder keeps
    // the figure between 12 and 911.
    log->push({tools[i % 5], i % 7 == 3 ? "error:capability_disabled" : "ok", 12 + (i * 37) % 900,
               start + std::chrono::seconds(9 * i)});
  }
  in.activity = log;
  return in;
}

toolkit::View* agents_column(const AgentsShot& shot, double width) {
  auto* col = new toolkit::View(toolkit::Axis::Column);
  StyleRecord s;
  s.width = Length::px(width);
  col->set_layer(0, s);
  col->add(ui::settings::agents_section(agents_inputs(shot)));
  return col;
}

}  // namespace settings_agents_parts
}  // namespace

void settings_agents_sheet(toolkit::View& page) {
  using namespace settings_agents_parts;
  auto* row = flow(24, 24, app::theme::AlignItems::Start);
  row->add(captioned(QStringLiteral("access-off: fresh data"), agents_column({}, 640)));
  AgentsShot one;
  one.access = true;
  one.listening = true;
  one.sessions = 1;
  one.events = 2;
  row->add(captioned(QStringLiteral("listening-one-session"), agents_column(one, 640)));
  // Copied from the listening sample, so only the export differs between the two pictures.
  AgentsShot older = one;
  // A literal version that has to stay below kSkillsVersion for the picture to show an older
  // export; the busy sample takes the constant itself and so stays current.
  older.exported = state::SkillsExport{"/home/you/skills/vek-skills", "0.2.0"};
  row->add(captioned(QStringLiteral("exported-older-version"), agents_column(older, 640)));
  AgentsShot busy = one;
  busy.events = 60;
  busy.exported = state::SkillsExport{"/home/you/skills/vek-skills", std::string(logic::kSkillsVersion)};
  row->add(captioned(QStringLiteral("activity-M: the newest 20 of 60"), agents_column(busy, 640)));
  // Starts from the defaults again, so access is off here too.
  AgentsShot unresolved;
  unresolved.unresolved = true;
  row->add(captioned(QStringLiteral("path-unresolved"), agents_column(unresolved, 640)));
  // The busy sample once more, at 460 instead of 640, so that only the width differs.
  row->add(
      captioned(QStringLiteral("narrow-720: the page column of a 720 px window"), agents_column(busy, 460)));
  page.add(row);
}

}  // namespace vek::app::ui::gallery
