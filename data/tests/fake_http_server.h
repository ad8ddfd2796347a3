#pragma once
// A scripted HTTP(S) server on 127.0.0.1 for the network clients' tests: answers and
// delays per path, a log of what arrived, and the most handlers that ran at once. The TLS
// form makes a self-signed certificate for 127.0.0.1 when it starts.

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <strings.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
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
};

inline FakeAnswer answer_text(std::string body) {
  FakeAnswer a;
  a.body = std::move(body);
  return a;
}

inline FakeAnswer answer_redirect(std::string location, int status = 302) {
  FakeAnswer a;
  a.status = status;
  a.headers = {{"Location", std::move(location)}};
  return a;
}

struct SeenRequest {
  std::string method;
  std::string target;                              // as sent: path and query, still percent-encoded
  std::string path;                                // decoded
  std::multimap<std::string, std::string> params;  // decoded
  std::multimap<std::string, std::string> headers;
  std::string body;
  std::chrono::steady_clock::time_point at;

  std::string header(const std::string& name) const {
    for (const auto& [k, v] : headers) {
      if (strcasecmp(k.c_str(), name.c_str()) == 0) return v;
    }
    return {};
  }
};

class FakeHttpServer {
 public:
  using Handler = std::function<FakeAnswer(const SeenRequest&)>;
  enum class Tls { Off, On };

  explicit FakeHttpServer(Tls tls = Tls::Off) : tls_(tls == Tls::On) {
    if (tls_) {
      make_certificate();
      server_ = std::make_unique<httplib::SSLServer>(cert_, key_);
    } else {
      server_ = std::make_unique<httplib::Server>();
    }
    // One request per connection: idle kept-alive connections would hold server threads.
    server_->set_keep_alive_max_count(1);
    auto route = [this](const httplib::Request& req, httplib::Response& res) { serve(req, res); };
    // Every path, line breaks included (decoded paths may hold them; "." does not match them).
    const char* any = "[\\s\\S]*";
    server_->Get(any, route);
    server_->Post(any, route);
    server_->Put(any, route);
    server_->Delete(any, route);
    port_ = static_cast<uint16_t>(server_->bind_to_any_port("127.0.0.1"));
    // The socket listens already; connections wait in its backlog until the loop runs.
    thread_ = std::thread([this] {
      server_->listen_after_bind();
      listen_ended_ = true;
    });
  }

  ~FakeHttpServer() {
    {
      std::lock_guard lock(mu_);
      stopping_ = true;
    }
    cv_.notify_all();
    // stop() does nothing before the accept loop has started.
    while (!server_->is_running() && !listen_ended_) std::this_thread::yield();
    server_->stop();
    thread_.join();
    if (cert_) X509_free(cert_);
    if (key_) EVP_PKEY_free(key_);
  }

  FakeHttpServer(const FakeHttpServer&) = delete;
  FakeHttpServer& operator=(const FakeHttpServer&) = delete;

  uint16_t port() const { return port_; }
  std::string base() const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
  }
  std::string url(const std::string& path) const { return base() + path; }
  const std::string& certificate_pem() const { return cert_pem_; }

  // The answer for one path (compared without the query); a later call replaces it.
  void on(const std::string& path, FakeAnswer answer) {
    on(path, [answer](const SeenRequest&) { return answer; });
  }
  void on(const std::string& path, Handler handler) {
    std::lock_guard lock(mu_);
    handlers_[path] = std::move(handler);
  }
  // For paths without an answer of their own; without it they get 404.
  void otherwise(Handler handler) {
    std::lock_guard lock(mu_);
    fallback_ = std::move(handler);
  }

  std::vector<SeenRequest> requests() const {
    std::lock_guard lock(mu_);
    return seen_;
  }
  size_t request_count() const {
    std::lock_guard lock(mu_);
    return seen_.size();
  }
  // Waits (at most `limit`) until `n` requests have arrived.
  bool wait_for_requests(size_t n, std::chrono::milliseconds limit = std::chrono::seconds(30)) const {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, limit, [&] { return seen_.size() >= n; });
  }
  size_t most_at_once() const {
    std::lock_guard lock(mu_);
    return most_at_once_;
  }

 private:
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
      std::lock_guard lock(mu_);
      seen_.push_back(seen);
      ++running_;
      most_at_once_ = std::max(most_at_once_, running_);
      auto it = handlers_.find(req.path);
      handler = it != handlers_.end() ? it->second : fallback_;
    }
    cv_.notify_all();
    FakeAnswer answer;
    if (handler) {
      answer = handler(seen);
    } else {
      answer.status = 404;
      answer.body = "no answer scripted for " + req.path;
    }
    if (answer.delay.count() > 0) {
      std::unique_lock lock(mu_);
      cv_.wait_for(lock, answer.delay, [&] { return stopping_; });
    }
    res.status = answer.status;
    for (const auto& [k, v] : answer.headers) res.set_header(k.c_str(), v);
    res.set_content(answer.body, answer.content_type.c_str());
    std::lock_guard lock(mu_);
    --running_;
  }

  void make_certificate() {
    key_ = EVP_EC_gen("P-256");
    cert_ = X509_new();
    X509_set_version(cert_, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert_), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert_), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert_), 86400);
    X509_set_pubkey(cert_, key_);
    X509_NAME* name = X509_get_subject_name(cert_);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    X509_set_issuer_name(cert_, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert_, cert_, nullptr, nullptr, 0);
    for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                              std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
      X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
      X509_add_ext(cert_, ext, -1);
      X509_EXTENSION_free(ext);
    }
    X509_sign(cert_, key_, EVP_sha256());
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert_);
    char* data = nullptr;
    long len = BIO_get_mem_data(bio, &data);
    cert_pem_.assign(data, static_cast<size_t>(len));
    BIO_free(bio);
  }

  bool tls_;
  X509* cert_ = nullptr;
  EVP_PKEY* key_ = nullptr;
  std::string cert_pem_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  std::atomic<bool> listen_ended_{false};
  uint16_t port_ = 0;

  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  bool stopping_ = false;
  std::map<std::string, Handler> handlers_;
  Handler fallback_;
  std::vector<SeenRequest> seen_;
  size_t running_ = 0;
  size_t most_at_once_ = 0;
};

}  // namespace vek::data::testing
