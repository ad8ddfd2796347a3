/*
 * Records crashes along two paths that share state. Exceptions reach on_panic through on_terminate
 * or report_caught; it may allocate, logs an event and appends a record to crashes.log. Fatal
 * signals reach on_fatal_signal, which fills fixed buffers, writes a record of the same layout
 * directly and passes the signal on. Both read the thread and view stored by set_main_thread and
 * record_view_switch, and both update the time of the last panic, so a crash on one path can make
 * the next on the other a cascade.
 */
#include "app/logic/support/panic_hook.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>

#include "log/log.h"

namespace vek::app::panic_hook {

namespace {
constexpr std::string_view kLogTarget = "vek::panic_hook";
constexpr const char* kNonText = "<non-string panic payload>";

// Meaningful only once main_thread_set is true, as pthread_t has no portable value for "no
// thread".
std::atomic<pthread_t> main_thread{0};
std::atomic<bool> main_thread_set{false};
// Zero means none so far, here and in last_view_switch_ms.
std::atomic<int64_t> last_panic_ms{0};
std::atomic<uint8_t> current_view_code{kNoView};
std::atomic<int64_t> last_view_switch_ms{0};
std::atomic<int64_t (*)()> clock_override{nullptr};
// The thread running the terminate handler: its abort must not be recorded twice.
std::atomic<pthread_t> terminating_thread{0};
std::atomic<bool> terminating{false};

// Prepared at install so the signal handlers need no allocation.
char crash_dir_text[4096];
char crash_file_text[4096];
bool have_crash_dir = false;
// The same folder for on_panic, which may allocate; the signal handler uses the two texts above.
std::optional<std::filesystem::path> crash_dir_path;
std::terminate_handler previous_terminate = nullptr;

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Parallel to kSignals: one index serves both arrays.
struct sigaction previous_actions[sizeof(kSignals) / sizeof(kSignals[0])];

// Milliseconds since the epoch: 5 s and 250,000,000 ns give 5250. A test clock's result is passed
// through as it is, negative values included.
int64_t wall_ms() {
  if (auto f = clock_override.load()) return f();
  struct timespec ts {};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  if (ts.tv_sec < 0) return 0;
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int64_t saturating_sub(int64_t a, int64_t b) {
  int64_t r;
  // Overflow needs operands of opposite sign, so a > b tells the side: INT64_MAX minus -1 stays at
  // INT64_MAX and does not wrap.
  if (__builtin_sub_overflow(a, b, &r)) return a > b ? INT64_MAX : INT64_MIN;
  return r;
}

struct Times {
  int64_t now;
  bool cascade;
  // -1 when no view switch has been recorded.
  int64_t since_switch;
};

// Lock-free, so the signal handlers may use it.
Times take_times() {
  Times t{};
  t.now = wall_ms();
  // Reads the old time and stores the new one in a single step, so of two threads crashing
  // together one sees the other as its predecessor. Call take_times once per crash: a second call
  // would find the first one's time and report a cascade.
  int64_t before = last_panic_ms.exchange(t.now);
  t.cascade = before != 0 && saturating_sub(t.now, before) < kCascadeWindowMs;
  int64_t switched = last_view_switch_ms.load();
  t.since_switch = switched == 0 ? -1 : saturating_sub(t.now, switched);
  return t;
}

std::string thread_name() {
  if (on_main_thread()) return "main";
  char buf[32] = {};
  if (::pthread_getname_np(::pthread_self(), buf, sizeof buf) != 0 || buf[0] == '\0') return "<unnamed>";
  return buf;
}

std::string demangle_frame(const char* frame) {
  // glibc writes "binary(symbol+0x12) [0xaddr]".
  std::string s(frame);
  size_t open = s.find('(');
  size_t plus = s.find('+', open == std::string::npos ? 0 : open);
  // "app(_Z3foov+0x12) [0x4a]" becomes "app(foo()+0x12) [0x4a]". A frame without a symbol, such as
  // "app(+0x12)", is returned unchanged, and so is one whose name does not demangle.
  if (open == std::string::npos || plus == std::string::npos || plus == open + 1) return s;
  std::string mangled = s.substr(open + 1, plus - open - 1);
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status),
                                              std::free);
  if (status != 0 || !name) return s;
  return s.substr(0, open + 1) + name.get() + s.substr(plus);
}

std::string capture_backtrace() {
  void* frames[64];
  int n = ::backtrace(frames, 64);
  std::unique_ptr<char*, void (*)(void*)> symbols(::backtrace_symbols(frames, n), std::free);
  std::string out;
  for (int i = 0; i < n; ++i) {
    out += "  ";
    // backtrace_symbols gives null when it cannot allocate; the frames then show as ? and the
    // record is still made.
    out += symbols ? demangle_frame(symbols.get()[i]) : std::string("?");
    out += '\n';
  }
  return out;
}

// mkdir -p of a NUL-terminated path, async-signal-safe. False when a part cannot be made.
bool make_dirs(const char* path) {
  char buf[4096];
  size_t len = std::strlen(path);
  if (len == 0 || len >= sizeof buf) return false;
  std::memcpy(buf, path, len + 1);
  // Cuts the path at each slash in turn: /a/b makes /a at i = 2 and /a/b at the final NUL, i = 4.
  // Starting at 1 skips the leading slash, which would leave an empty path.
  for (size_t i = 1; i <= len; ++i) {
    if (buf[i] == '/' || buf[i] == '\0') {
      char saved = buf[i];
      buf[i] = '\0';
      if (::mkdir(buf, 0777) != 0 && errno != EEXIST) return false;
      buf[i] = saved;
    }
  }
  // EEXIST is also the answer for a plain file of that name, so the end result is checked.
  struct stat st {};
  return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// A fixed buffer filled without allocation, for the signal path.
struct Buf {
  // Not NUL-terminated: readers must go by len. Text beyond 2048 bytes is dropped silently.
  char data[2048];
  size_t len = 0;
  void put(const char* s) {
    while (*s && len < sizeof data) data[len++] = *s++;
  }
  void put(std::string_view s) {
    for (char c : s) {
      if (len < sizeof data) data[len++] = c;
    }
  }
  void put_int(int64_t v) {
    char tmp[24];
    int n = 0;
    bool neg = v < 0;
    // Negated as unsigned, because -INT64_MIN does not fit an int64_t.
    uint64_t u = neg ? uint64_t(0) - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    // Digits come out last first (42 gives 2, then 4) and are copied back in reverse. The do-while
    // makes zero print as 0.
    do {
      tmp[n++] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u);
    if (neg && len < sizeof data) data[len++] = '-';
    while (n && len < sizeof data) data[len++] = tmp[--n];
  }
  void put_hex(uintptr_t v) {
    put("0x");
    char tmp[20];
    int n = 0;
    do {
      tmp[n++] = "0123456789abcdef"[v & 0xf];
      v >>= 4;
    } while (v);
    while (n && len < sizeof data) data[len++] = tmp[--n];
  }
};

// Continues after partial writes and interruptions; on another error the rest is given up, since a
// signal handler has nowhere to report it.
void write_all(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
}

const char* signal_name(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
  }
  return "signal";
}

void on_fatal_signal(int sig, siginfo_t* info, void* context) {
  // The calls below may change errno; a previous handler should find the interrupted code's value.
  int saved_errno = errno;
  // The search needs no bound, as install registers this handler for the signals in kSignals
  // alone.
  size_t slot = 0;
  while (kSignals[slot] != sig) ++slot;
  // The terminate handler already wrote this crash; its abort only ends the process.
  if (!(sig == SIGABRT && terminating.load() &&
        ::pthread_equal(terminating_thread.load(), ::pthread_self()))) {
    Times t = take_times();
    bool on_main = on_main_thread();
    uint8_t code = current_view_code.load();

    Buf payload;
    payload.put("fatal signal ");
    payload.put(signal_name(sig));
    // SIGABRT is left out because it carries no fault address.
    if (info && (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL)) {
      payload.put(" at address ");
      payload.put_hex(reinterpret_cast<uintptr_t>(info->si_addr));
    }

    // Repeats the layout of format_record by hand, so change the two together. The frames are not
    // held here; they go straight to the file after this text.
    Buf rec;
    rec.put("---\nts_ms: ");
    rec.put_int(t.now);
    rec.put("\ncascade: ");
    rec.put(t.cascade ? "true" : "false");
    rec.put("\nview: ");
    rec.put(view_name(code));
    rec.put("\nsince_switch_ms: ");
    rec.put_int(t.since_switch);
    rec.put("\nlocation: <unknown>\npayload: ");
    rec.put(std::string_view(payload.data, payload.len));
    rec.put("\nbacktrace:\n");

    // Stands in for the log event, which cannot be formatted here.
    Buf line;
    // PR_GET_NAME fills at most 16 bytes, its NUL included.
    char name[17] = {};
    ::prctl(PR_GET_NAME, name, 0, 0, 0);
    line.put("vek: panic captured: ");
    line.put(std::string_view(payload.data, payload.len));
    line.put(" on thread ");
    line.put(on_main ? "main" : (name[0] ? name : "<unnamed>"));
    line.put(on_main ? " (main thread)" : "");
    line.put(" cascade=");
    line.put(t.cascade ? "true" : "false");
    line.put("\n");
    // Goes out before any file work, so the crash is announced even if the folder cannot be made.
    write_all(STDERR_FILENO, line.data, line.len);

    if (have_crash_dir && make_dirs(crash_dir_text)) {
      int fd = ::open(crash_file_text, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
      if (fd >= 0) {
        write_all(fd, rec.data, rec.len);
        void* frames[64];
        int n = ::backtrace(frames, 64);
        ::backtrace_symbols_fd(frames, n, fd);
        write_all(fd, "\n", 1);
        ::close(fd);
      } else {
        static const char msg[] = "vek: failed to write crash log\n";
        write_all(STDERR_FILENO, msg, sizeof msg - 1);
      }
    }
  }

  // Hand the signal on: to the handler installed before ours, else the default action.
  const struct sigaction& prev = previous_actions[slot];
  errno = saved_errno;
  // The previous action is put back before its handler is called, so later signals of this kind go
  // to it and not here. If it returns, the default action below follows.
  if ((prev.sa_flags & SA_SIGINFO) && prev.sa_sigaction) {
    ::sigaction(sig, &prev, nullptr);
    prev.sa_sigaction(sig, info, context);
  } else if (prev.sa_handler != SIG_DFL && prev.sa_handler != SIG_IGN && prev.sa_handler != nullptr) {
    ::sigaction(sig, &prev, nullptr);
    prev.sa_handler(sig);
  }
  // The signal is blocked while its own handler runs, so raise leaves it pending; the default
  // action takes it when this handler returns.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  ::sigemptyset(&dfl.sa_mask);
  ::sigaction(sig, &dfl, nullptr);
  ::raise(sig);
}

void on_terminate() {
  // Stored before the flag, because on_fatal_signal reads the thread only after seeing terminating
  // set.
  terminating_thread.store(::pthread_self());
  terminating.store(true);
  PanicInfo info = info_from_exception(std::current_exception());
  // Tells a terminate without an exception apart from a thrown object that has no text; both
  // arrive as kNonText.
  if (!std::current_exception() && info.payload == kNonText)
    info.payload = "std::terminate called without an active exception";
  // The previous handler normally aborts, so on_panic does not return from it; on_fatal_signal
  // then recognises this thread and writes no second record.
  on_panic(info, [] {
    if (previous_terminate) previous_terminate();
  });
  // A terminate handler must not return, and the previous one may be absent or come back.
  std::abort();
}
}  // namespace

Panic::Panic(const std::string& message, SourceLocation where)
    : std::runtime_error(message),
      location_(std::string(where.file_name()) + ":" + std::to_string(where.line()) + ":" +
                std::to_string(where.column())) {}

void panic(const std::string& message, SourceLocation where) { throw Panic(message, where); }

// Rethrows to learn the type. Panic must be caught before std::exception, its base, or its
// location would be lost; the other types leave the location empty, which format_record shows as
// <unknown>.
PanicInfo info_from_exception(std::exception_ptr e) {
  PanicInfo info{kNonText, ""};
  if (!e) return info;
  try {
    std::rethrow_exception(e);
  } catch (const Panic& p) {
    info = {p.what(), p.location()};
  } catch (const std::exception& x) {
    info.payload = x.what();
  } catch (const std::string& s) {
    info.payload = s;
  } catch (const char* s) {
    info.payload = s ? s : kNonText;
  } catch (...) {}
  return info;
}

std::string format_record(const CrashRecord& r) {
  std::string out = "---\n";
  out += "ts_ms: " + std::to_string(r.ts_ms) + "\n";
  out += std::string("cascade: ") + (r.cascade ? "true" : "false") + "\n";
  out += "view: " + std::string(r.view) + "\n";
  out += "since_switch_ms: " + std::to_string(r.since_switch_ms) + "\n";
  out += "location: " + (r.location.empty() ? std::string("<unknown>") : r.location) + "\n";
  out += "payload: " + r.payload + "\n";
  out += "backtrace:\n";
  out += r.backtrace;
  // The backtrace already ends its last line, so this adds the blank line that closes a record.
  out += "\n";
  return out;
}

// The code is the position in the table, so the order is fixed: 2 is allocation, 13 import_review.
// Code 9 and those from 14 up give <unknown>. The text is static, so the signal handler can use
// it.
std::string_view view_name(unsigned code) {
  static constexpr std::string_view names[] = {
      "overview", "holdings", "allocation", "performance", "chart", "transactions", "accounts",
      "settings", "security", "<unknown>",  "tag",         "tags",  "notes",        "import_review"};
  return code < std::size(names) ? names[code] : "<unknown>";
}

void set_main_thread() {
  main_thread.store(::pthread_self());
  main_thread_set.store(true);
}

// pthread_self, unlike the kernel's thread id, stays the same in a forked child.
bool on_main_thread() {
  return main_thread_set.load() && ::pthread_equal(main_thread.load(), ::pthread_self());
}

void record_view_switch(uint8_t view_code) {
  current_view_code.store(view_code);
  int64_t now = wall_ms();
  // A negative clock is stored as 0, which take_times reads as no switch yet.
  last_view_switch_ms.store(now < 0 ? 0 : now);
}

void set_crash_dir(std::optional<std::filesystem::path> crash_dir) {
  crash_dir_path = crash_dir;
  have_crash_dir = false;
  if (crash_dir) {
    std::string dir = crash_dir->string();
    std::string file = (*crash_dir / "crashes.log").string();
    // Both texts must fit with their NUL. Otherwise the signal handler writes no file, while
    // on_panic still uses crash_dir_path.
    if (dir.size() < sizeof crash_dir_text && file.size() < sizeof crash_file_text) {
      std::memcpy(crash_dir_text, dir.c_str(), dir.size() + 1);
      std::memcpy(crash_file_text, file.c_str(), file.size() + 1);
      have_crash_dir = true;
    }
  }
}

void install(std::optional<std::filesystem::path> crash_dir) {
  set_crash_dir(std::move(crash_dir));
  // The first backtrace() loads the unwinder, which allocates: do it now, not in a handler.
  void* warm[4];
  (void)::backtrace(warm, 4);

  previous_terminate = std::set_terminate(on_terminate);

  // A stack of its own lets the main thread's handler run after a stack overflow.
  static std::unique_ptr<char[]> alt_stack;
  // sigaltstack covers only the calling thread, so install has to run on the main thread. The
  // static pointer keeps the memory alive for as long as the system may switch to it.
  if (!alt_stack) {
    constexpr size_t kAltSize = 64 * 1024;
    alt_stack = std::make_unique<char[]>(kAltSize);
    stack_t ss{};
    ss.ss_sp = alt_stack.get();
    ss.ss_size = kAltSize;
    ::sigaltstack(&ss, nullptr);
  }
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    struct sigaction sa {};
    sa.sa_sigaction = on_fatal_signal;
    // A thread without an alternate stack runs the handler on its normal one.
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    ::sigemptyset(&sa.sa_mask);
    ::sigaction(kSignals[i], &sa, &previous_actions[i]);
  }
}

void on_panic(const PanicInfo& info, const std::function<void()>& previous) {
  // Taken before the folder work and the previous handler, while the stack still shows what led
  // here.
  std::string backtrace = capture_backtrace();
  Times t = take_times();
  bool on_main = on_main_thread();
  std::string thread = thread_name();
  std::string_view view = view_name(current_view_code.load());

  vek::log::error(kLogTarget, "panic captured",
                  {{"cascade", t.cascade ? "true" : "false"},
                   {"on_main", on_main ? "true" : "false"},
                   {"thread", thread},
                   {"view", std::string(view)},
                   {"since_switch_ms", std::to_string(t.since_switch)},
                   {"location", info.location},
                   {"payload", info.payload},
                   {"backtrace", backtrace}});

  if (crash_dir_path) {
    std::error_code ec;
    std::filesystem::create_directories(*crash_dir_path, ec);
    // An error is ignored if the folder exists all the same.
    if (!ec || std::filesystem::is_directory(*crash_dir_path, ec)) {
      std::string record =
          format_record({t.now, t.cascade, view, t.since_switch, info.location, info.payload, backtrace});
      int fd =
          ::open((*crash_dir_path / "crashes.log").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
      bool ok = fd >= 0;
      std::string error = ok ? "" : std::strerror(errno);
      if (ok) {
        // One write on an O_APPEND descriptor keeps records from different threads apart. A short
        // write is reported, not continued.
        ssize_t w = ::write(fd, record.data(), record.size());
        if (w != static_cast<ssize_t>(record.size())) {
          ok = false;
          error = w < 0 ? std::strerror(errno) : "short write";
        }
        ::close(fd);
      }
      if (!ok) vek::log::warn(kLogTarget, "failed to write crash log", {{"error", error}});
    }
  }

  if (previous) previous();

  // Reached only if the previous handler is absent or returns. A first panic lets the caller go
  // on; a second on the main thread within the window ends the process, which stops an endless
  // loop of caught failures.
  if (t.cascade && on_main) {
    vek::log::error(kLogTarget, "panic cascade detected on main thread within " +
                                    std::to_string(kCascadeWindowMs) + "ms; aborting");
    // Straight out: no handlers, no unwinding, nothing written on the way.
    struct sigaction dfl {};
    // With our own handler still in place, abort would lead to on_fatal_signal and a second
    // record.
    dfl.sa_handler = SIG_DFL;
    ::sigemptyset(&dfl.sa_mask);
    ::sigaction(SIGABRT, &dfl, nullptr);
    std::abort();
  }
}

// For an exception the caller has already caught: it is recorded and control returns, unless it
// completes a cascade on the main thread.
void report_caught(const PanicInfo& info) { on_panic(info, nullptr); }

// Null brings the real clock back.
void set_clock_for_tests(int64_t (*now_ms)()) { clock_override.store(now_ms); }

// Leaves the test clock, the crash folder and the main thread as they are.
void reset_for_tests() {
  last_panic_ms.store(0);
  current_view_code.store(kNoView);
  last_view_switch_ms.store(0);
}

}  // namespace vek::app::panic_hook
