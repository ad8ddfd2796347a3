// The Notes settings section built with fixture folders: the data folder's own vault, another
// folder chosen (the move ready), a move running, and a run without a data folder.
#include <memory>
#include <string>
#include <vector>

#include "app/logic/pages/settings/draft.h"
#include "app/logic/pages/settings/frame.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/pages/settings/notes_view.h"
#include "core/config/config.h"
#include "reactive/reactive.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace settings_notes_parts {

using app::theme::Length;
using app::theme::StyleRecord;

// The two optionals select the state. Without data_dir the current vault is empty as well; without
// chosen the user layer has no notes.vault_dir, and the section sees a configuration that names no
// folder.
app::settings::SettingsContext notes_context(std::optional<std::string> data_dir,
                                             std::optional<std::string> chosen) {
  core::config::LayeredConfig layers;
  // Has to run before the signal and the disk_layers closure take their copies of the layers, or
  // the chosen folder would reach neither.
  if (chosen) core::config::set_dotted(layers.user, "notes.vault_dir", core::config::ConfigValue(*chosen));
  app::settings::SettingsContext ctx;
  ctx.draft = app::settings::create_draft();
  ctx.config = reactive::create_signal(layers);
  ctx.disk_layers = [layers] { return layers; };
  auto& in = ctx.notes;
  in.data_dir = data_dir;
  std::optional<std::string> vault;
  // Built from the data folder and not from the chosen one: with "/home/you/.local/share/vek" the
  // current vault is "/home/you/.local/share/vek/notes" even when another folder is chosen. That
  // difference is what gives the move something to do.
  if (data_dir) vault = *data_dir + "/notes";
  in.current_vault = [vault] { return vault; };
  // The move's work is held, never run: the picture stays on "Moving notes…".
  auto held = std::make_shared<std::vector<app::state::OffThreadWork>>();
  // The closure shares ownership of the list, so work handed over after this function has returned
  // still has somewhere to go, and it lives as long as the closure does.
  in.run_off_thread = std::make_shared<const std::function<void(app::state::OffThreadWork)>>(
      [held](app::state::OffThreadWork w) { held->push_back(std::move(w)); });
  return ctx;
}

// Builds the section at a fixed 700 px and, for start_move, presses its move button once the
// section is in the column. The moving state is therefore reached through the section's own click
// handling and not by setting a flag.
toolkit::View* notes_column(app::settings::SettingsContext ctx, bool start_move) {
  auto* col = new toolkit::View(toolkit::Axis::Column);
  StyleRecord s;
  s.width = Length::px(700);
  col->set_layer(0, s);
  toolkit::View* section = ui::settings::notes_section(ctx);
  col->add(section);
  if (start_move) {
    // The button is found by its object name. If the name changes the click is skipped silently
    // and the column shows the state before the move.
    if (auto* move = section->findChild<toolkit::View*>(QStringLiteral("settings-vault-move")))
      move->dispatch_click();
  }
  return col;
}

}  // namespace settings_notes_parts
}  // namespace

void settings_notes_sheet(toolkit::View& page) {
  using namespace settings_notes_parts;
  const std::string data = "/home/you/.local/share/vek";
  auto* row = flow(24, 24, app::theme::AlignItems::Start);
  row->add(captioned(QStringLiteral("default-folder: the data folder's notes"),
                     notes_column(notes_context(data, std::nullopt), false)));
  row->add(captioned(QStringLiteral("other-folder-chosen: the move is ready"),
                     notes_column(notes_context(data, "/home/you/Documents/Vault"), false)));
  // Same inputs as the state before it; the click alone makes the difference.
  row->add(captioned(QStringLiteral("moving: Moving notes\u2026"),
                     notes_column(notes_context(data, "/home/you/Documents/Vault"), true)));
  row->add(captioned(QStringLiteral("no-data-dir"),
                     notes_column(notes_context(std::nullopt, std::nullopt), false)));
  page.add(row);
}

}  // namespace vek::app::ui::gallery
