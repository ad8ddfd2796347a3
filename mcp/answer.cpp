#include "mcp/answer.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <nlohmann/json.hpp>

#include "mcp/utf8.h"

namespace vek::mcp {

namespace {
namespace answer_detail {

nlohmann::json request_id(std::string_view line) {
  if (!is_valid_utf8(line)) return nullptr;
  // The JSON reader would skip a byte-order mark; the host's line must be JSON alone.
  if (line.starts_with("\xEF\xBB\xBF")) return nullptr;
  // Copying a deeply nested id would recurse once per level when it is written back.
  bool too_deep = false;
  auto limit_depth = [&too_deep](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
    using E = nlohmann::json::parse_event_t;
    if ((event == E::object_start || event == E::array_start) && depth >= kMaxJsonDepth) {
      too_deep = true;
      return false;
    }
    return !too_deep;
  };
  auto value = nlohmann::json::parse(line, limit_depth, /*allow_exceptions=*/false);
  if (too_deep || value.is_discarded() || !value.is_object()) return nullptr;
  auto it = value.find("id");
  if (it == value.end()) return nullptr;
  return std::move(*it);
}

}  // namespace answer_detail
}  // namespace

FirstLine read_first_line(int fd) {
  FirstLine out;
  std::array<char, 8192> buf;
  for (;;) {
    ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, -1) >= 0 || errno == EINTR) continue;
      }
      out.error = LineError::ReadFailed;
      return out;
    }
    if (n == 0) break;
    const size_t before = out.bytes.size();
    out.bytes.append(buf.data(), static_cast<size_t>(n));
    if (auto lf = out.bytes.find('\n', before); lf != std::string::npos) {
      out.bytes.resize(lf + 1);
      break;
    }
    if (out.bytes.size() >= kMaxFirstLine) break;
  }
  if (out.bytes.size() > kMaxFirstLine || (out.bytes.size() == kMaxFirstLine && out.bytes.back() != '\n')) {
    out.error = LineError::TooLong;
    out.bytes.clear();
  }
  return out;
}

std::string unreachable_answer(const FirstLine& line, std::string_view message) {
  nlohmann::json id = line.error ? nlohmann::json(nullptr) : answer_detail::request_id(line.bytes);
  // nlohmann::json keeps object members sorted by key, which is the order the answer is
  // written in (the id's own members included).
  nlohmann::json answer = {
      {"error", {{"code", -32000}, {"data", {{"code", "app_unreachable"}}}, {"message", message}}},
      {"id", std::move(id)},
      {"jsonrpc", "2.0"},
  };
  return answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace vek::mcp
