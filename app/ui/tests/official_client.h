#pragma once
// The official MCP client as an agent host runs it (tests/conformance/client_driver.mjs under
// node, through vek-mcp), driven from a real-window test one tool call at a time.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "app/tests/vek_harness.h"
#include "test_data_dir.h"

namespace vek::app::testing {

inline const std::filesystem::path kConformance = ::vek::test::recorded_path("conformance");

// tests/conformance/client_driver.mjs under node: one tool call per line, on the event loop.
class OfficialClient {
 public:
  // Connects to the data folder's agent socket; false (with the reason in `failure`) when
  // the client did not say it was ready.
  bool start(Running& app, const std::filesystem::path& data_dir) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VEK_BUILD_DIR"), QString::fromStdString(::vek::test::recorded_path("build")));
    node_.setProcessEnvironment(env);
    node_.setWorkingDirectory(QString::fromStdString(kConformance.string()));
    node_.start(QStringLiteral("node"),
                {QString::fromStdString((kConformance / "client_driver.mjs").string()),
                 QString::fromStdString(data_dir.string())});
    const nlohmann::json ready = next_line(app);
    failure = ready.dump();
    return ready.is_object() && ready.value("ready", false);
  }

  // The client's answer to one call: {"result": the tool result} or {"error": text}.
  nlohmann::json call(Running& app, const std::string& tool, const nlohmann::json& arguments,
                      bool new_session = false) {
    const nlohmann::json line = {{"tool", tool}, {"arguments", arguments}, {"new_session", new_session}};
    node_.write(QByteArray::fromStdString(line.dump() + "\n"));
    return next_line(app);
  }

  // Ends the client with its input and waits for it to go.
  void finish(Running& app) {
    node_.closeWriteChannel();
    (void)app.wait_until([&] { return node_.state() == QProcess::NotRunning; });
  }

  // A client still running when a failed check ended the test is stopped with it.
  ~OfficialClient() {
    if (node_.state() == QProcess::NotRunning) return;
    node_.kill();
    node_.waitForFinished();
  }

  std::string failure;

 private:
  nlohmann::json next_line(Running& app) {
    const bool got =
        app.wait_until([&] { return node_.canReadLine() || node_.state() == QProcess::NotRunning; });
    if (!got || !node_.canReadLine())
      return {{"error", "the client said nothing: " + node_.readAllStandardError().toStdString()}};
    return nlohmann::json::parse(node_.readLine().toStdString(), nullptr, false);
  }

  QProcess node_;
};

// The structured content of a served call; an empty object (with the failure reported)
// otherwise.
inline nlohmann::json served(const nlohmann::json& answer) {
  const nlohmann::json& r = answer.contains("result") ? answer["result"] : nlohmann::json();
  const bool ok = r.is_object() && !r.value("isError", false) && r.contains("structuredContent");
  EXPECT_TRUE(ok) << answer.dump();
  return ok ? r["structuredContent"] : nlohmann::json::object();
}

// The {code, message, retryable} of a refused call; an empty object (with the failure
// reported) otherwise.
inline nlohmann::json refused(const nlohmann::json& answer) {
  const nlohmann::json& r = answer.contains("result") ? answer["result"] : nlohmann::json();
  const bool ok = r.is_object() && r.value("isError", false);
  EXPECT_TRUE(ok) << answer.dump();
  return ok ? nlohmann::json::parse(r["content"][0].value("text", "{}"), nullptr, false)
            : nlohmann::json::object();
}

// True when the conformance bed's node modules are installed (scripts/setup).
inline bool official_client_available() {
  return std::filesystem::exists(kConformance / "node_modules" / ".package-lock.json");
}

}  // namespace vek::app::testing
