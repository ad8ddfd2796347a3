#pragma once
// Stand-ins the window tests hand the harness: a file chooser that answers every dialog with
// one file, and market data on a local server that finds nothing.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/platform/file_chooser.h"
#include "data/tests/fake_http_server.h"

namespace vek::app::ui::test_support {

// Answers every open dialog with the file it holds (a test may change it between dialogs
// through the shared path) and notes each dialog's title; saves nothing.
class OneFileChooser final : public vek::app::platform::FileChooser {
 public:
  explicit OneFileChooser(std::shared_ptr<const std::filesystem::path> file) : file_(std::move(file)) {}
  explicit OneFileChooser(std::filesystem::path file)
      : file_(std::make_shared<const std::filesystem::path>(std::move(file))) {}
  std::optional<std::filesystem::path> save_file(const std::string&) override { return std::nullopt; }
  std::optional<std::filesystem::path> open_panel(const vek::app::platform::FilePanel& panel) override {
    titles.push_back(panel.title);
    return *file_;
  }
  std::vector<std::string> titles;

 private:
  std::shared_ptr<const std::filesystem::path> file_;
};

// A market-data server that answers each symbol search at once with no hit: an import's
// look-up of a new symbol neither waits on an address where nothing listens nor queues
// behind the start's price refreshes.
inline std::shared_ptr<data::testing::FakeHttpServer> answering_market() {
  auto server = std::make_shared<data::testing::FakeHttpServer>();
  data::testing::FakeAnswer none = data::testing::answer_text(R"({"quotes":[]})");
  none.content_type = "application/json";
  server->on("/v1/finance/search", none);
  return server;
}

}  // namespace vek::app::ui::test_support
