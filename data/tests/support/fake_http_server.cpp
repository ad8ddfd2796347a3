/*
 * Runs a scripted HTTP or HTTPS server on a loopback port and records the requests that reach it.
 * Server threads come through catch-all routes into State::serve, which notes the request under
 * mu, picks the handler for its path or the fallback, and builds the answer outside that lock.
 * Tests script answers and read the records under the same mutex. cv serves two kinds of waiter:
 * tests waiting for requests and answers being held back, which the destructor releases by setting
 * stopping.
 */
#include "data/tests/fake_http_server.h"

#include "data/tests/loopback_certificate.h"

#include <httplib.h>

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vek::data::testing {

FakeAnswer answer_text(std::string body) {
  FakeAnswer a;
  a.body = std::move(body);
  return a;
}

FakeAnswer answer_redirect(std::string location, int status) {
  FakeAnswer a;
  a.status = status;
  a.headers = {{"Location", std::move(location)}};
  return a;
}

// Header names are compared without regard to case, as HTTP requires. The first match wins, and an
// absent header gives the same empty text as an empty one.
std::string SeenRequest::header(const std::string& name) const {
  for (const auto& [k, v] : headers) {
    if (strcasecmp(k.c_str(), name.c_str()) == 0) return v;
  }
  return {};
}

struct FakeHttpServer::State {
  void serve(const httplib::Request& req, httplib::Response& res) {
    SeenRequest seen;
    seen.method = req.method;
    seen.target = req.target;
    seen.path = req.path;
    for (const auto& [k, v] : req.params) seen.params.emplace(k, v);
    for (const auto& [k, v] : req.headers) seen.headers.emplace(k, v);
    seen.body = req.body;
    seen.at = std::chrono::steady_clock::now();
    // The handler is copied under the lock but called after it is released, so it may itself call
    // on() or requests(), and a slow one does not block other requests.
    Handler handler;
    {
      std::lock_guard lock(mu);
      seen_requests.push_back(seen);
      ++running;
      // A request counts as running from here until its answer is filled in. Sending comes later,
      // so a body that stalls after the headers is no longer counted.
      most_at_once = std::max(most_at_once, running);
      auto it = handlers.find(req.path);
      handler = it != handlers.end() ? it->second : fallback;
    }
    // Waiters wake before the answer is made, so a test can act while this request's answer is
    // still delayed.
    cv.notify_all();
    FakeAnswer answer;
    if (handler) {
      answer = handler(seen);
    } else {
      answer.status = 404;
      answer.body = "no answer scripted for " + req.path;
    }
    if (answer.delay.count() > 0) {
      std::unique_lock lock(mu);
      // The delay ends early once stopping is set; otherwise a long one would hold up the
      // destructor.
      cv.wait_for(lock, answer.delay, [&] { return stopping; });
    }
    res.status = answer.status;
    for (const auto& [k, v] : answer.headers) res.set_header(k.c_str(), v);
    if (answer.stall_after_headers) {
      std::string body = answer.body;
      // The promised length is one byte more than is sent: "abc" announces 4 bytes and delivers 3,
      // so the client has its headers and text but keeps waiting. The lambda owns a copy of the
      // body because it runs after serve has returned.
      res.set_content_provider(body.size() + 1, answer.content_type,
                               [this, body](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset == 0 && !body.empty()) sink.write(body.data(), body.size());
                                 std::unique_lock lock(mu);
                                 cv.wait(lock, [&] { return stopping; });
                                 return false;
                               });
    } else {
      res.set_content(answer.body, answer.content_type.c_str());
    }
    std::lock_guard lock(mu);
    --running;
  }

  bool tls = false;
  // Declared before server, so it is destroyed after it and the certificate and key outlive the
  // server that uses them.
  std::unique_ptr<LoopbackCertificate> certificate;
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  // Set when the accept loop has returned. Without it the destructor would spin forever if the
  // loop ended before it was seen running.
  std::atomic<bool> listen_ended{false};
  uint16_t port = 0;

  mutable std::mutex mu;
  mutable std::condition_variable cv;
  bool stopping = false;
  std::map<std::string, Handler> handlers;
  Handler fallback;
  std::vector<SeenRequest> seen_requests;
  size_t running = 0;
  size_t most_at_once = 0;
};

FakeHttpServer::FakeHttpServer(Tls tls) : state_(std::make_unique<State>()) {
  // The routes and the thread hold this raw pointer; it stays valid because State lives on the
  // heap until after the destructor has joined the thread.
  State* s = state_.get();
  s->tls = tls == Tls::On;
  if (s->tls) {
    s->certificate = std::make_unique<LoopbackCertificate>();
    s->server = std::make_unique<httplib::SSLServer>(s->certificate->cert, s->certificate->key);
  } else {
    s->server = std::make_unique<httplib::Server>();
  }
  // One request per connection: idle kept-alive connections would hold server threads.
  s->server->set_keep_alive_max_count(1);
  auto route = [s](const httplib::Request& req, httplib::Response& res) { s->serve(req, res); };
  // Every path, line breaks included (decoded paths may hold them; "." does not match them).
  const char* any = "[\\s\\S]*";
  s->server->Get(any, route);
  s->server->Post(any, route);
  s->server->Put(any, route);
  s->server->Delete(any, route);
  s->port = static_cast<uint16_t>(s->server->bind_to_any_port("127.0.0.1"));
  // The socket listens already; connections wait in its backlog until the loop runs.
  s->thread = std::thread([s] {
    s->server->listen_after_bind();
    s->listen_ended = true;
  });
}

FakeHttpServer::~FakeHttpServer() {
  State* s = state_.get();
  {
    std::lock_guard lock(s->mu);
    // Set under the mutex, so a waiter cannot test the old value and then miss the notification.
    s->stopping = true;
  }
  s->cv.notify_all();
  // stop() does nothing before the accept loop has started.
  while (!s->server->is_running() && !s->listen_ended) std::this_thread::yield();
  s->server->stop();
  s->thread.join();
}

uint16_t FakeHttpServer::port() const { return state_->port; }

std::string FakeHttpServer::base() const {
  return std::string(state_->tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(state_->port);
}

// A plain server gives a shared empty string; with TLS the reference is valid as long as the
// server object.
const std::string& FakeHttpServer::certificate_pem() const {
  static const std::string none;
  return state_->certificate ? state_->certificate->pem : none;
}

void FakeHttpServer::on(const std::string& path, FakeAnswer answer) {
  on(path, [answer](const SeenRequest&) { return answer; });
}

// A later call for the same path replaces the earlier handler. The lookup uses the path without
// its query string.
void FakeHttpServer::on(const std::string& path, Handler handler) {
  std::lock_guard lock(state_->mu);
  state_->handlers[path] = std::move(handler);
}

void FakeHttpServer::otherwise(Handler handler) {
  std::lock_guard lock(state_->mu);
  state_->fallback = std::move(handler);
}

// Returns a copy, so a caller can walk it while further requests arrive.
std::vector<SeenRequest> FakeHttpServer::requests() const {
  std::lock_guard lock(state_->mu);
  return state_->seen_requests;
}

size_t FakeHttpServer::request_count() const {
  std::lock_guard lock(state_->mu);
  return state_->seen_requests.size();
}

// n is the total since the server started, not a number of new requests; if that many have come
// already, it returns true at once.
bool FakeHttpServer::wait_for_requests(size_t n, std::chrono::milliseconds limit) const {
  std::unique_lock lock(state_->mu);
  return state_->cv.wait_for(lock, limit, [&] { return state_->seen_requests.size() >= n; });
}

size_t FakeHttpServer::most_at_once() const {
  std::lock_guard lock(state_->mu);
  return state_->most_at_once;
}

}  // namespace vek::data::testing
