#pragma once
// A scripted HTTP(S) server on 127.0.0.1 for the network clients' tests: answers and
// delays per path, a log of what arrived, and the most handlers that ran at once. The TLS
// form makes a self-signed certificate for 127.0.0.1 when it starts.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vek::data::testing {

struct FakeAnswer {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Not one the server compresses on its own, so bodies go out exactly as given.
  std::string content_type = "application/octet-stream";
  // Held this long before answering, or until the server stops.
  std::chrono::milliseconds delay{0};
  // Sends the status line, the headers and the body, promising one byte more, then holds
  // the connection until the server stops: an answer that stalls while it is read.
  bool stall_after_headers = false;
};

FakeAnswer answer_text(std::string body);
FakeAnswer answer_redirect(std::string location, int status = 302);

struct SeenRequest {
  std::string method;
  std::string target;                              // as sent: path and query, still percent-encoded
  std::string path;                                // decoded
  std::multimap<std::string, std::string> params;  // decoded
  std::multimap<std::string, std::string> headers;
  std::string body;
  std::chrono::steady_clock::time_point at;

  std::string header(const std::string& name) const;
};

class FakeHttpServer {
 public:
  using Handler = std::function<FakeAnswer(const SeenRequest&)>;
  enum class Tls { Off, On };

  explicit FakeHttpServer(Tls tls = Tls::Off);
  ~FakeHttpServer();

  FakeHttpServer(const FakeHttpServer&) = delete;
  FakeHttpServer& operator=(const FakeHttpServer&) = delete;

  uint16_t port() const;
  std::string base() const;
  std::string url(const std::string& path) const { return base() + path; }
  const std::string& certificate_pem() const;

  // The answer for one path (compared without the query); a later call replaces it.
  void on(const std::string& path, FakeAnswer answer);
  void on(const std::string& path, Handler handler);
  // For paths without an answer of their own; without it they get 404.
  void otherwise(Handler handler);

  std::vector<SeenRequest> requests() const;
  size_t request_count() const;
  // Waits (at most `limit`) until `n` requests have arrived.
  bool wait_for_requests(size_t n, std::chrono::milliseconds limit = std::chrono::seconds(30)) const;
  size_t most_at_once() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vek::data::testing
