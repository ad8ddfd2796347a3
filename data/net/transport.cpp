/*
 * Sends HTTP requests over libcurl and follows their redirects one hop at a time. build_client
 * sets up a ClientState that the copies of an HttpClient share. For each hop, send checks the URL
 * with check_target, waits for a permit of the host's budget and calls exchange. That borrows an
 * easy handle from the state's pool, and its callbacks fill a Transfer on the stack, which then
 * becomes an Answer or an error. Sends on several threads meet in the curl share, guarded by one
 * mutex per kind of data, and in the idle list, guarded by idle_mu.
 */
#include "data/net/transport.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <mutex>

#include "core/ascii.h"
#include "data/net/host_budget.h"
#include "data/net/redact.h"
#include "data/runtime.h"
#include "log/log.h"

namespace vek::data::net {

// What the copies of one client share. The curl share holds a raw pointer to this object for its
// lock callbacks, so the object is neither copied nor moved and lives behind a shared_ptr.
struct ClientState {
  ClientSettings settings;
  Allowlist allowlist;
  std::shared_ptr<HostBudgets> budgets;
  std::shared_ptr<const Clock> clock;
  bool require_https = true;
  bool use_system_proxy = true;
  std::string trusted_pem;
  CURLSH* share = nullptr;  // cookies, name look-ups and TLS sessions
  // One mutex per kind of shared data, indexed by curl_lock_data, so a name look-up does not wait
  // for a thread that is using the TLS sessions.
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
  // Idle handles keep their connections open for the next request. (A connection cache
  // shared between threads made parallel requests wait on each other.)
  std::mutex idle_mu;
  // Guarded by idle_mu and holds at most kIdleHandles entries. A handle in use is not listed here;
  // its PooledEasy owns it.
  std::vector<CURL*> idle;

  ClientState() = default;
  ClientState(const ClientState&) = delete;
  ClientState& operator=(const ClientState&) = delete;
  // The handles go first, because libcurl refuses to free a share that a handle is still attached
  // to. The mutexes still exist at this point, since members are destroyed after this body, so the
  // lock callbacks can run during the clean-up.
  ~ClientState() {
    for (CURL* c : idle) curl_easy_cleanup(c);
    if (share) curl_share_cleanup(share);
  }
};

namespace {
namespace transport_detail {

// Counts per thread and so needs no lock; exchange adds to it and answered_on_this_thread reads
// it.
thread_local uint64_t answered_here = 0;

constexpr std::string_view kLogTarget = "vek_data::net::transport";

struct TransportUrlFree {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
// Limits the handles parked for reuse, not the exchanges running at once: a fifth parallel
// exchange creates its own handle, which is freed on return if four are parked by then.
constexpr size_t kIdleHandles = 4;

// A handle of the client's pool for one exchange; back to the pool afterwards.
class PooledEasy {
 public:
  // Takes the handle returned last, whose connections are the most recently used. The lock covers
  // just the list; resetting or creating a handle happens outside it.
  explicit PooledEasy(ClientState& st) : st_(st) {
    {
      std::lock_guard lock(st_.idle_mu);
      if (!st_.idle.empty()) {
        c_ = st_.idle.back();
        st_.idle.pop_back();
      }
    }
    if (c_) {
      // Clears the options of the previous exchange, so exchange must set each one it relies on
      // every time.
      curl_easy_reset(c_);  // keeps the open connections
    } else {
      // May be null when memory is short; exchange tests get() before it uses the handle.
      c_ = curl_easy_init();
    }
  }
  // The header list, the parsed URL and the error buffer belong to the exchange or its caller, and
  // libcurl keeps bare pointers to them. They are cleared before the handle becomes visible to
  // other threads in the pool.
  ~PooledEasy() {
    if (!c_) return;
    // Nothing of this exchange may outlive it in the handle.
    curl_easy_setopt(c_, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(c_, CURLOPT_CURLU, nullptr);
    curl_easy_setopt(c_, CURLOPT_ERRORBUFFER, nullptr);
    // Drops the handle's list of cookie files, which a reset would leak; the client's jar
    // lives in the share and stays.
    if (st_.settings.cookie_jar) curl_easy_setopt(c_, CURLOPT_COOKIEFILE, static_cast<char*>(nullptr));
    std::lock_guard lock(st_.idle_mu);
    if (st_.idle.size() < kIdleHandles) {
      st_.idle.push_back(c_);
    } else {
      curl_easy_cleanup(c_);
    }
  }
  PooledEasy(const PooledEasy&) = delete;
  PooledEasy& operator=(const PooledEasy&) = delete;
  CURL* get() const { return c_; }

 private:
  ClientState& st_;
  CURL* c_ = nullptr;
};
struct TransportListFree {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using UrlHandle = std::unique_ptr<CURLU, TransportUrlFree>;

// Changes ASCII letters alone and ignores the locale; other bytes pass through as they are.
std::string transport_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

const char* method_name(Method m) {
  switch (m) {
    case Method::Get: return "GET";
    case Method::Post: return "POST";
    case Method::Put: return "PUT";
    case Method::Delete: return "DELETE";
  }
  return "GET";
}

// libcurl passes back the CURLSHOPT_USERDATA pointer as state, which build_client sets to the
// ClientState. share_unlock releases the same mutex, found by the same index.
void share_lock(CURL*, curl_lock_data data, curl_lock_access, void* state) {
  static_cast<ClientState*>(state)->locks[static_cast<size_t>(data)].lock();
}
void share_unlock(CURL*, curl_lock_data data, void* state) {
  static_cast<ClientState*>(state)->locks[static_cast<size_t>(data)].unlock();
}

// libcurl must be initialised before its other functions are used. Threads that build clients at
// the same moment wait here until the first has finished.
void global_init_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A URL as the connection will read it.
struct Target {
  // The parsed form that was checked. exchange hands this very handle to libcurl, so the text is
  // not parsed a second time with a possibly different result.
  UrlHandle url;
  std::string text;
  std::string host;  // lower-cased
  bool https = false;
};

// The string belongs to libcurl and must go back through curl_free, so it is copied first. A part
// the URL does not have gives nullopt.
std::optional<std::string> url_part(CURLU* u, CURLUPart part) {
  char* out = nullptr;
  if (curl_url_get(u, part, &out, 0) != CURLUE_OK || !out) return std::nullopt;
  std::string s(out);
  curl_free(out);
  return s;
}

// Parses the URL the way the connection will and checks it: the host must be the one the
// allowlist check reads out of the text and be listed; https where it is required.
vek::Result<Target, HttpError> check_target(const ClientState& st, const std::string& url,
                                            bool https_required) {
  Target t;
  t.text = url;
  t.url.reset(curl_url());
  if (!t.url) return vek::Err(HttpError::of(HttpError::Kind::Build, "out of memory"));
  // With no flags set, a URL without a scheme is an error instead of having one guessed for it.
  if (CURLUcode rc = curl_url_set(t.url.get(), CURLUPART_URL, url.c_str(), 0); rc != CURLUE_OK) {
    return vek::Err(HttpError::of(HttpError::Kind::MalformedUrl, curl_url_strerror(rc)));
  }
  std::string scheme = transport_lower(url_part(t.url.get(), CURLUPART_SCHEME).value_or(""));
  t.host = transport_lower(url_part(t.url.get(), CURLUPART_HOST).value_or(""));
  // "https://evil.example?@listed.host/" reads as the listed host to a plain text split but
  // connects to evil.example: where the two disagree, refuse.
  if (t.host != host_of(url) || !allows(st.allowlist, t.host)) {
    log_blocked_host(t.host);
    return vek::Err(HttpError::blocked_host(t.host));
  }
  t.https = scheme == "https";
  // https passes, and http passes where https is not required. Anything else is refused even then,
  // so ftp is blocked in an environment that allows http.
  if (!t.https && (scheme != "http" || https_required)) {
    log::warn(kLogTarget, "outbound request blocked: scheme not allowed",
              {{"scheme", scheme}, {"url", url_for_log(url)}});
    return vek::Err(HttpError::of(HttpError::Kind::BlockedScheme, "\"" + scheme + "\" for " + t.host));
  }
  return t;
}

// Cancelled as soon as either token is (a null one never is).
class EitherToken {
 public:
  // Callbacks are registered just when there are two tokens to join; with one or none, get() hands
  // that token or null straight through. The callbacks capture this, which is why the object
  // cannot be copied.
  EitherToken(const CancelToken* a, const CancelToken* b) : a_(a), b_(b) {
    if (!a_ || !b_) return;
    id_a_ = a_->on_cancel([this] { both_.cancel(); });
    id_b_ = b_->on_cancel([this] { both_.cancel(); });
  }
  // Takes the callbacks off again, since the tokens can outlive this object and would otherwise
  // call into a destroyed one.
  ~EitherToken() {
    if (!a_ || !b_) return;
    a_->remove(id_a_);
    b_->remove(id_b_);
  }
  EitherToken(const EitherToken&) = delete;
  EitherToken& operator=(const EitherToken&) = delete;
  const CancelToken* get() const { return a_ && b_ ? &both_ : a_ ? a_ : b_; }

 private:
  const CancelToken* a_;
  const CancelToken* b_;
  CancelToken both_;
  uint64_t id_a_ = 0, id_b_ = 0;
};

// What the callbacks of one exchange see.
struct Transfer {
  const Clock* clock = nullptr;
  const CancelToken* cancel = nullptr;
  std::optional<Clock::TimePoint> deadline;
  // Most bytes body may hold; what goes to the sink is not counted.
  size_t cap = 0;
  std::string body;
  std::vector<Header> headers;
  // This flag and the other stop flags record why a callback ended the transfer. libcurl reports
  // just a general write or abort code for these, so exchange reads the flags to pick the error.
  bool over_cap = false;
  // Set once a status line has arrived, and left set when a later head replaces the headers.
  bool status_line = false;
  bool timed_out = false;
  bool cancelled = false;
  // Lets on_body ask for the status of the answer whose body is arriving.
  CURL* easy = nullptr;
  const std::function<bool(std::string_view)>* sink = nullptr;
  bool sink_refused = false;
  std::optional<std::chrono::milliseconds> idle;
  Clock::TimePoint last_data{};
  bool stalled = false;
};

// Returning a number other than n makes libcurl end the transfer with a write error. Each chunk
// also restarts the idle time that on_progress measures.
size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  t->last_data = t->clock->now();
  if (t->sink) {
    long status = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
    // Only a 2xx body goes to the sink. The body of an error or a redirect falls through to the
    // capped buffer, so the receiver does not mistake it for the data it asked for.
    if (status >= 200 && status < 300) {
      if ((*t->sink)(std::string_view(data, n))) return n;
      t->sink_refused = true;
      return 0;
    }
  }
  // A body of exactly cap bytes is accepted: with a cap of 10 and 8 bytes held, a chunk of 2 fits
  // and a chunk of 3 ends the transfer.
  if (t->body.size() + n > t->cap) {
    t->over_cap = true;
    return 0;  // ends the transfer with a write error
  }
  t->body.append(data, n);
  return n;
}

// Receives one header line per call, including the status line and the empty line that ends the
// head, which has no colon and is passed over. The return value is the full length with the line
// break, although the line is trimmed for reading.
size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  std::string_view line(data, n);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    t->status_line = true;
    t->headers.clear();  // a new answer head (after 100 Continue, or a proxy's)
  } else if (size_t colon = line.find(':'); colon != std::string_view::npos) {
    // Split at the first colon, so a value such as a URL keeps its own colons.
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    // Repeated headers stay separate entries in the order they arrived.
    t->headers.push_back(Header{std::string(line.substr(0, colon)), std::string(value)});
  }
  return n;
}

// libcurl calls this throughout the transfer, also while no data moves, and a nonzero return
// aborts it. Cancellation is tested first, so a request that is both cancelled and late is
// reported as cancelled.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  if (t->cancel && t->cancel->cancelled()) {
    t->cancelled = true;
    return 1;
  }
  // Measured on the client's clock, whereas the library's own timeout, set in exchange, runs on
  // real time.
  if (t->deadline && t->clock->now() >= *t->deadline) {
    t->timed_out = true;
    return 1;
  }
  // last_data starts at the beginning of the exchange, so the wait for the connection and the
  // first byte counts as idle time too.
  if (t->idle && t->clock->now() - t->last_data >= *t->idle) {
    t->stalled = true;
    return 1;
  }
  return 0;
}

// The length 3 is given explicitly because the set contains a NUL, at which a plain string literal
// would end.
bool header_safe(std::string_view s) {
  return s.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// redirect holds the URL to go to next, and is set only for the statuses that exchange treats as
// redirects.
struct Answer {
  Response response;
  std::optional<std::string> redirect;
};

// One request and its answer, no redirect followed.
vek::Result<Answer, HttpError> exchange(ClientState& st, Target& target, Method method,
                                        const std::vector<Header>& headers, const std::string& body,
                                        const CancelToken* cancel, std::optional<Clock::TimePoint> deadline,
                                        const std::function<bool(std::string_view)>* sink,
                                        std::optional<std::chrono::milliseconds> idle) {
  // Declared before the list, the Transfer and the error buffer, so it is destroyed after them and
  // clears the handle's pointers last.
  PooledEasy easy(st);
  if (!easy.get()) return vek::Err(HttpError::of(HttpError::Kind::Build, "out of memory"));
  CURL* c = easy.get();

  std::unique_ptr<curl_slist, TransportListFree> list;
  auto add_header = [&](const std::string& line) {
    // On success this returns the head of the list, usually the same pointer as before. The old
    // pointer is therefore released before the reset, which would otherwise free the list just
    // extended. On failure the old list is untouched and stays owned.
    curl_slist* next = curl_slist_append(list.get(), line.c_str());
    if (next) {
      (void)list.release();
      list.reset(next);
    }
  };
  for (const Header& h : headers) {
    // Refused rather than repaired: a line break in a name or value would start a header of its
    // own, and a NUL would cut the line short. The error carries the name but not the value.
    if (h.name.empty() || !header_safe(h.name) || !header_safe(h.value) ||
        h.name.find(':') != std::string::npos) {
      return vek::Err(HttpError::of(HttpError::Kind::InvalidHeader, h.name));
    }
    add_header(h.name + ": " + h.value);
  }
  add_header("Expect:");  // no 100-continue round trip before a body

  Transfer tr;
  tr.clock = st.clock.get();
  tr.cancel = cancel;
  tr.deadline = deadline;
  tr.cap = st.settings.body_cap;
  tr.easy = c;
  // send passes the address of body_sink even when that function is empty, so an empty one is
  // turned into no sink here.
  tr.sink = sink && *sink ? sink : nullptr;
  tr.idle = idle;
  tr.last_data = st.clock->now();
  char error_text[CURL_ERROR_SIZE] = {};

  // libcurl keeps the pointer, so target must stay alive until the transfer ends; send holds it
  // for the whole hop.
  curl_easy_setopt(c, CURLOPT_CURLU, target.url.get());
  curl_easy_setopt(c, CURLOPT_SHARE, st.share);
  // Keeps libcurl from using signals for its timeouts, which would not work with several threads
  // sending at once.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // Redirects go back to send, which checks the next host and takes its permit before any
  // connection is made.
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, st.require_https ? "https" : "http,https");
  curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  // 2 makes the certificate's name match the host; the line above checks the chain it was signed
  // by.
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!st.trusted_pem.empty()) {
    // NOCOPY leaves libcurl reading trusted_pem itself. That string belongs to the ClientState,
    // which send keeps alive, and is not changed after build_client.
    curl_blob blob{const_cast<char*>(st.trusted_pem.data()), st.trusted_pem.size(), CURL_BLOB_NOCOPY};
    curl_easy_setopt(c, CURLOPT_CAINFO_BLOB, &blob);
  }
  if (!st.use_system_proxy) curl_easy_setopt(c, CURLOPT_PROXY, "");
  if (st.settings.user_agent) curl_easy_setopt(c, CURLOPT_USERAGENT, st.settings.user_agent->c_str());
  if (st.settings.connect_timeout.count() > 0) {
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(st.settings.connect_timeout.count()));
  }
  if (deadline) {
    // Rounded up because libcurl reads 0 as no limit at all: 0.4 ms left becomes 1 ms. Time
    // already used up, for example while waiting for a permit, ends here without a connection.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - st.clock->now()).count();
    if (left <= 0) return vek::Err(HttpError::of(HttpError::Kind::TimedOut));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(left));
  }
  if (st.settings.cookie_jar) curl_easy_setopt(c, CURLOPT_COOKIEFILE, "");  // the engine, on the shared jar
  curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
  // The list is not copied, so it has to outlive curl_easy_perform.
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, list.get());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_text);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &tr);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &tr);
  // Without this libcurl does not call on_progress, and cancellation, the clock's deadline and the
  // idle limit would go unnoticed.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &tr);
  switch (method) {
    case Method::Get: break;
    case Method::Post: curl_easy_setopt(c, CURLOPT_POST, 1L); break;
    case Method::Put:
    // Changes just the verb on the request line; a body is attached below.
    case Method::Delete: curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method_name(method)); break;
  }
  // A Post sets its body even when it is empty, so that libcurl sends a length of zero instead of
  // asking its read callback for data. Put and Delete carry one only when there is something to
  // send.
  if (method != Method::Get && (method == Method::Post || !body.empty())) {
    // The size is given because the body may contain NUL bytes. The data itself is not copied and
    // stays with the caller during the transfer.
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
  }

  // The lambda limits the OutsideWait object to the transfer itself; it is gone before the result
  // is looked at.
  const CURLcode rc = [&] {
    const OutsideWait waiting;
    return curl_easy_perform(c);
  }();
  // Counted before the result is examined, so an answer that breaks off after its status line
  // counts as well.
  if (tr.status_line) ++answered_here;
  // The callbacks' flags are tested before the general codes, because a cancelled or stalled
  // transfer comes back as a mere abort and a full buffer as a mere write error.
  if (rc != CURLE_OK) {
    std::string detail = error_text[0] ? std::string(error_text) : std::string(curl_easy_strerror(rc));
    if (tr.cancelled) return vek::Err(HttpError::of(HttpError::Kind::Cancelled));
    if (tr.stalled) {
      HttpError e = HttpError::of(HttpError::Kind::Stalled);
      // Whole seconds, rounded down: an idle limit of 1500 ms is reported as 1.
      e.limit = static_cast<size_t>(std::chrono::duration_cast<std::chrono::seconds>(*tr.idle).count());
      return vek::Err(std::move(e));
    }
    if (tr.sink_refused)
      return vek::Err(HttpError::of(HttpError::Kind::Send, "the body's receiver stopped it"));
    // Covers both the deadline seen by on_progress and the library's own timers, the connect
    // timeout among them.
    if (tr.timed_out || rc == CURLE_OPERATION_TIMEDOUT) {
      HttpError e = HttpError::of(HttpError::Kind::TimedOut, detail);
      e.answer_started = tr.status_line;
      return vek::Err(std::move(e));
    }
    if (tr.over_cap) {
      HttpError e = HttpError::of(HttpError::Kind::BodyTooLarge);
      e.limit = tr.cap;
      return vek::Err(std::move(e));
    }
    if (rc == CURLE_URL_MALFORMAT) return vek::Err(HttpError::of(HttpError::Kind::MalformedUrl, detail));
    if (rc == CURLE_UNSUPPORTED_PROTOCOL)
      return vek::Err(HttpError::of(HttpError::Kind::BlockedScheme, detail));
    HttpError e = HttpError::of(HttpError::Kind::Send, detail);
    e.answer_started = tr.status_line;
    return vek::Err(std::move(e));
  }

  Answer a;
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  a.response.status = static_cast<int>(status);
  a.response.headers = std::move(tr.headers);
  a.response.body = std::move(tr.body);
  a.response.url = target.text;
  // Other 3xx answers, such as 304, are returned as they are.
  if (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) {
    char* location = nullptr;
    // With following switched off, libcurl still works out the absolute address of the next hop.
    // The pointer belongs to the handle, so the text is copied before the handle goes back to the
    // pool.
    if (curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location) a.redirect = location;
  }
  return a;
}

// For a wait that was not granted; an end other than cancellation counts as time running out.
HttpError budget_error(PermitEnd end) {
  return HttpError::of(end == PermitEnd::Cancelled ? HttpError::Kind::Cancelled : HttpError::Kind::TimedOut);
}

// An absent time means no limit, so the other one wins; the result is absent only when both are.
std::optional<Clock::TimePoint> earlier(std::optional<Clock::TimePoint> a,
                                        std::optional<Clock::TimePoint> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

}  // namespace transport_detail
}  // namespace

// Counts hops, not calls to send: a request answered after two redirects adds 3.
uint64_t answered_on_this_thread() { return transport_detail::answered_here; }

const ClientSettings& HttpClient::settings() const { return state_->settings; }
const Allowlist& HttpClient::allowlist() const { return state_->allowlist; }

vek::Result<HttpClient, HttpError> build_client(const NetEnvironment& env, ClientSettings settings) {
  using namespace transport_detail;  // NOLINT: function scope
  // Has to come before the first use of libcurl below.
  global_init_once();
  auto st = std::make_shared<ClientState>();
  st->settings = std::move(settings);
  st->allowlist = env.allowlist;
  // Clients built with the environment's budgets draw on the same permits per host; without them
  // this client gets a set of its own.
  st->budgets = env.budgets ? env.budgets : std::make_shared<HostBudgets>(HostBudget{});
  st->clock = env.clock ? env.clock : SystemClock::shared();
  st->require_https = env.require_https;
  st->use_system_proxy = env.use_system_proxy;
  st->trusted_pem = env.trusted_pem;
  st->share = curl_share_init();
  // An early return destroys st, whose destructor frees the share if there is one.
  if (!st->share)
    return vek::Err(HttpError::of(HttpError::Kind::Build, "cannot create the connection share"));
  // The lock functions and their state are in place before any handle uses the share. The raw
  // pointer stays valid because the ClientState owns the share and frees it first.
  bool ok = curl_share_setopt(st->share, CURLSHOPT_LOCKFUNC, share_lock) == CURLSHE_OK &&
            curl_share_setopt(st->share, CURLSHOPT_UNLOCKFUNC, share_unlock) == CURLSHE_OK &&
            curl_share_setopt(st->share, CURLSHOPT_USERDATA, st.get()) == CURLSHE_OK &&
            curl_share_setopt(st->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS) == CURLSHE_OK &&
            curl_share_setopt(st->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION) == CURLSHE_OK;
  // With the jar in the share, cookies set through one pooled handle are seen by the others.
  // Without it, cookies are not shared at all.
  if (ok && st->settings.cookie_jar) {
    ok = curl_share_setopt(st->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE) == CURLSHE_OK;
  }
  if (!ok) return vek::Err(HttpError::of(HttpError::Kind::Build, "cannot set up the connection share"));
  return HttpClient(std::move(st));
}

vek::Result<Response, HttpError> send(const HttpClient& client, const Request& request,
                                      const CancelToken* caller_cancel,
                                      std::optional<Clock::TimePoint> deadline) {
  using namespace transport_detail;  // NOLINT: function scope
  // A send on a runtime's worker ends too when that runtime quits.
  const EitherToken either(caller_cancel, worker_quit_token());
  const CancelToken* cancel = either.get();
  // Ends before a permit is taken or a connection opened.
  if (cancel && cancel->cancelled()) return vek::Err(HttpError::of(HttpError::Kind::Cancelled));
  // A reference of its own keeps the state alive until this call returns, even if the client
  // object goes away meanwhile.
  std::shared_ptr<ClientState> keep = client.state_;
  ClientState& st = *keep;
  const Clock& clock = *st.clock;

  Method method = request.method;
  // Copied together with the method, body and URL, because a redirect may change them while the
  // caller's request stays as it was.
  std::vector<Header> headers = request.headers;
  std::string body = request.body;
  std::string url = request.url;
  std::optional<Response> last;  // the redirect answer that led here
  std::string first_host;
  // Once one hop has used https, later hops must too, even where the environment allows http.
  bool came_by_https = false;

  // Hop 0 is the request itself. With ten redirects allowed, up to eleven requests are sent, and a
  // redirect in the eleventh answer is the error.
  for (int hop = 0;; ++hop) {
    auto target = check_target(st, url, st.require_https || came_by_https);
    if (!target) {
      bool refused = target.error().kind == HttpError::Kind::BlockedHost ||
                     target.error().kind == HttpError::Kind::BlockedScheme;
      // last is empty on the first hop, so a refused original URL is an error whatever the flag
      // says. A redirect that cannot be parsed is an error as well.
      if (last && refused && request.keep_refused_redirect) return std::move(*last);
      return vek::Err(std::move(target).error());
    }
    if (hop == 0) {
      // Once erased, these headers stay away for the rest of the chain, even if it later returns
      // to the first host.
      first_host = target->host;
    } else if (target->host != first_host) {
      // Credentials meant for the first host do not travel to another one.
      std::erase_if(headers, [](const Header& h) {
        return core::ascii::equal_ignoring_case(h.name, "authorization") ||
               core::ascii::equal_ignoring_case(h.name, "cookie");
      });
    }

    PermitEnd permit = wait_for_permit(st.budgets->host(target->host), clock, cancel, deadline);
    if (permit != PermitEnd::Granted) return vek::Err(budget_error(permit));
    // Set once, after the first permit, so later hops share what remains of it and their waits for
    // a permit count against it.
    if (hop == 0 && st.settings.request_timeout.count() > 0) {
      deadline = earlier(deadline, clock.now() + st.settings.request_timeout);
    }

    auto answer = exchange(st, *target, method, headers, body, cancel, deadline, &request.body_sink,
                           request.idle_timeout);
    if (!answer) {
      log::debug(kLogTarget, "http request failed",
                 {{"client", st.settings.name},
                  {"method", method_name(method)},
                  {"url", url_for_log(url)},
                  {"error", answer.error().fmt()}});
      return vek::Err(std::move(answer).error());
    }
    log::debug(kLogTarget, "http request",
               {{"client", st.settings.name},
                {"method", method_name(method)},
                {"url", url_for_log(url)},
                {"status", std::to_string(answer->response.status)}});
    if (!answer->redirect || !request.follow_redirects) return std::move(answer->response);
    if (hop == kMaxRedirects) {
      HttpError e = HttpError::of(HttpError::Kind::TooManyRedirects);
      e.limit = kMaxRedirects;
      return vek::Err(std::move(e));
    }
    int status = answer->response.status;
    // 303 turns any method into a Get without a body, while 301 and 302 do so for a Post. 307 and
    // 308 repeat the method and the body unchanged.
    if (status == 303 || ((status == 301 || status == 302) && method == Method::Post)) {
      method = Method::Get;
      body.clear();
    }
    came_by_https = came_by_https || target->https;
    url = std::move(*answer->redirect);
    last = std::move(answer->response);
  }
}

vek::Result<Response, HttpError> successful(Response response) {
  if (response.status >= 200 && response.status < 300) return response;
  HttpError e = HttpError::of(HttpError::Kind::Status);
  e.status = response.status;
  return vek::Err(std::move(e));
}

// The view points into the response, which must outlive it. An absent header gives nullopt, a
// present but empty one an empty view.
std::optional<std::string_view> header(const Response& response, std::string_view name) {
  using namespace transport_detail;  // NOLINT: function scope
  for (const Header& h : response.headers) {
    if (core::ascii::equal_ignoring_case(h.name, name)) return std::string_view(h.value);
  }
  return std::nullopt;
}

}  // namespace vek::data::net
