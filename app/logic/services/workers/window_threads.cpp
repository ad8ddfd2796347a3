/*
 * The calls that open files each start a detached thread owning its opener and paths, so they
 * return at once and the caller's arguments need not outlive them. The bridge's thread is kept
 * instead, because it has to be stopped and joined. The refresh request needs no thread and only
 * tries to send.
 */
#include "app/logic/services/workers/window_threads.h"

#include <thread>
#include <utility>

#include "app/logic/kit/toast/toast.h"
#include "app/logic/window/state/app_state.h"
#include "log/log.h"

namespace vek::app::services {

namespace {
constexpr std::string_view kNotesViewTarget = "vek::views::notes::view";
constexpr std::string_view kNotesEditorTarget = "vek::views::notes::editor";
constexpr std::string_view kSettingsTarget = "vek::views::settings::allocation";

platform::OpenTarget path_target(const std::filesystem::path& path) {
  return {platform::TargetKind::Path, path.string()};
}
}  // namespace

void reveal_notes_folder(std::shared_ptr<platform::Opener> opener, std::filesystem::path folder) {
  std::thread([opener = std::move(opener), folder = std::move(folder)] {
    auto opened = opener->open(path_target(folder));
    if (!opened)
      vek::log::warn(kNotesViewTarget,
                     "could not open notes folder " + folder.string() + ": " + opened.error().message);
  }).detach();
}

void open_attachment(std::shared_ptr<platform::Opener> opener, std::filesystem::path file) {
  std::thread([opener = std::move(opener), file = std::move(file)] {
    auto opened = opener->open(path_target(file));
    if (!opened)
      vek::log::warn(kNotesEditorTarget,
                     "failed to open attachment " + file.string() + ": " + opened.error().message);
  }).detach();
}

void reveal_classifications_now(platform::Opener& opener, const std::filesystem::path& path,
                                const std::string& shown) {
  // A file is shown selected in its folder; anything else is handed over as it is, and a
  // path that does not exist makes the opener fail.
  std::error_code ec;
  // With the error_code overload a failed lookup gives false instead of throwing, so the path goes
  // to open() and any failure there is reported below.
  auto done =
      std::filesystem::is_regular_file(path, ec) ? opener.reveal(path) : opener.open(path_target(path));
  if (done) return;
  vek::log::warn(kSettingsTarget, "could not reveal " + shown + ": " + done.error().message);
  toast::push(toast::ToastKind::Error, "Couldn't open classifications.toml", shown);
}

void reveal_classifications(std::shared_ptr<platform::Opener> opener, std::filesystem::path path,
                            std::string shown) {
  std::thread([opener = std::move(opener), path = std::move(path), shown = std::move(shown)] {
    reveal_classifications_now(*opener, path, shown);
  }).detach();
}

UiBridgeThread::UiBridgeThread(UiBridgeInputs inputs) {
  // Set before the inputs move into the thread, replacing a stop the caller may have put there, so
  // that the destructor's request reaches this very loop.
  inputs.stop = stop_;
  thread_ = std::thread([inputs = std::move(inputs)]() mutable { run_ui_bridge(std::move(inputs)); });
}

UiBridgeThread::~UiBridgeThread() {
  // The request must precede the join: the loop sees it between rounds, while a join alone would
  // last until all four inputs close.
  stop_->request();
  if (thread_.joinable()) thread_.join();
}

void request_refresh(const state::AppState& s) {
  const auto& background = s.shared->background;
  // Without a background loop, or with no sender set, the press does nothing.
  if (background && background->try_send) (void)background->try_send();
}

}  // namespace vek::app::services
