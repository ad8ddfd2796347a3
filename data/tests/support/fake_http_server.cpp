#include "data/tests/fake_http_server.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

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
    Handler handler;
    {
      std::lock_guard lock(mu);
      seen_requests.push_back(seen);
      ++running;
      most_at_once = std::max(most_at_once, running);
      auto it = handlers.find(req.path);
      handler = it != handlers.end() ? it->second : fallback;
    }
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
      cv.wait_for(lock, answer.delay, [&] { return stopping; });
    }
    res.status = answer.status;
    for (const auto& [k, v] : answer.headers) res.set_header(k.c_str(), v);
    if (answer.stall_after_headers) {
      std::string body = answer.body;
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

  void make_certificate() {
    key = EVP_EC_gen("P-256");
    cert = X509_new();
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                              std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
      X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
      X509_add_ext(cert, ext, -1);
      X509_EXTENSION_free(ext);
    }
    X509_sign(cert, key, EVP_sha256());
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char* data = nullptr;
    long len = BIO_get_mem_data(bio, &data);
    cert_pem.assign(data, static_cast<size_t>(len));
    BIO_free(bio);
  }

  bool tls = false;
  X509* cert = nullptr;
  EVP_PKEY* key = nullptr;
  std::string cert_pem;
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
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
  State* s = state_.get();
  s->tls = tls == Tls::On;
  if (s->tls) {
    s->make_certificate();
    s->server = std::make_unique<httplib::SSLServer>(s->cert, s->key);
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
    s->stopping = true;
  }
  s->cv.notify_all();
  // stop() does nothing before the accept loop has started.
  while (!s->server->is_running() && !s->listen_ended) std::this_thread::yield();
  s->server->stop();
  s->thread.join();
  if (s->cert) X509_free(s->cert);
  if (s->key) EVP_PKEY_free(s->key);
}

uint16_t FakeHttpServer::port() const { return state_->port; }

std::string FakeHttpServer::base() const {
  return std::string(state_->tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(state_->port);
}

const std::string& FakeHttpServer::certificate_pem() const { return state_->cert_pem; }

void FakeHttpServer::on(const std::string& path, FakeAnswer answer) {
  on(path, [answer](const SeenRequest&) { return answer; });
}

void FakeHttpServer::on(const std::string& path, Handler handler) {
  std::lock_guard lock(state_->mu);
  state_->handlers[path] = std::move(handler);
}

void FakeHttpServer::otherwise(Handler handler) {
  std::lock_guard lock(state_->mu);
  state_->fallback = std::move(handler);
}

std::vector<SeenRequest> FakeHttpServer::requests() const {
  std::lock_guard lock(state_->mu);
  return state_->seen_requests;
}

size_t FakeHttpServer::request_count() const {
  std::lock_guard lock(state_->mu);
  return state_->seen_requests.size();
}

bool FakeHttpServer::wait_for_requests(size_t n, std::chrono::milliseconds limit) const {
  std::unique_lock lock(state_->mu);
  return state_->cv.wait_for(lock, limit, [&] { return state_->seen_requests.size() >= n; });
}

size_t FakeHttpServer::most_at_once() const {
  std::lock_guard lock(state_->mu);
  return state_->most_at_once;
}

}  // namespace vek::data::testing
