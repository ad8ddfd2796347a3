// The self-update's costs against a loopback service. The check: the release feed and
// the update manifest asked one after the other, as a check-now does before it posts
// its answer, in microseconds. The download: a 200 MB package streamed over TLS to a
// file with its SHA-256 taken on the way, in MB/s, with the process's resident memory
// peak above where it started (it stays flat: no body is held whole). The install: a signed package of a 30
// MB program unpacked, checked file by file against its signed manifest and swapped in, in ms.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "data/net/host_budget.h"
#include "data/net/release_client.h"
#include "data/sha256.h"
#include "data/tests/loopback_certificate.h"
#include "data/update/download.h"
#include "data/update/release.h"
#include "data/update/self_update.h"

namespace {

namespace fs = std::filesystem;
using namespace vek::data;  // NOLINT: benchmark file

// Not a multiple of the block size: 3,051 whole blocks make 199,950,336 bytes and leave a last
// piece of 49,664, which both the digest and the server have to cut short.
constexpr uint64_t kPackageSize = 200ull * 1000 * 1000;
constexpr size_t kPatternSize = 1 << 16;

// The package's bytes: one pseudo-random 64 KiB block over and over, so the server writes
// them without holding 200 MB and the digest is known before the download.
const std::string& pattern() {
  // The fixed seed gives the same bytes in each run. A static local is built once even when
  // several threads arrive together, which matters because the server's threads read it too.
  static const std::string block = [] {
    std::mt19937 gen(177);
    std::string b(kPatternSize, '\0');
    for (char& c : b) c = static_cast<char>(gen());
    return b;
  }();
  return block;
}

// Hashes the same sequence of blocks that the package route sends, without building the package. A
// change to the block or the size reaches both sides through the shared constants.
std::string package_digest() {
  Sha256 sha;
  for (uint64_t done = 0; done < kPackageSize; done += kPatternSize)
    sha.update(std::string_view(pattern()).substr(0, std::min<uint64_t>(kPatternSize, kPackageSize - done)));
  return sha.finish_hex();
}

// The update service on 127.0.0.1: the feed, the manifest and the package.
struct UpdateService {
  // Both kinds of server sit behind the same base pointer, so the routes are registered once and
  // behave alike with and without TLS.
  explicit UpdateService(bool tls) {
    if (tls) {
      certificate = std::make_unique<vek::data::testing::LoopbackCertificate>();
      server = std::make_unique<httplib::SSLServer>(certificate->cert, certificate->key);
    } else {
      server = std::make_unique<httplib::Server>();
    }
    // Answers go out at once: with Nagle on, the header and the body wait on a delayed ACK.
    server->set_tcp_nodelay(true);
    server->Get("/api/release", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"available":true,"version":"0.4.0","min_supported_version":"0.2.0"})",
                      "application/json");
    });
    server->Post("/api/update", [](const httplib::Request&, httplib::Response& res) {
      // A canned answer for the check alone: its size, digest and address do not describe the
      // package served here, so the download benchmark builds its own manifest.
      res.set_content(R"({"version":"0.4.0","url":"https://127.0.0.1/vek-0.4.0.tar.gz","size":1024,)"
                      R"("sha256":"00","filename":"vek-0.4.0.tar.gz"})",
                      "application/json");
    });
    server->Get("/vek-0.4.0.tar.gz", [](const httplib::Request&, httplib::Response& res) {
      // The library calls back with the next offset until the full size is sent. Each call writes
      // at most to the end of the block: offset 70,000 starts at byte 4,464 and sends up to
      // 61,072. The bytes depend on the offset alone, so they match the digest however the calls
      // are cut.
      res.set_content_provider(kPackageSize, "application/gzip",
                               [](size_t offset, size_t length, httplib::DataSink& sink) {
                                 const size_t at = offset % kPatternSize;
                                 const size_t n = std::min(length, kPatternSize - at);
                                 return sink.write(pattern().data() + at, n);
                               });
    });
    port = server->bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server->listen_after_bind(); });
  }
  // The wait matters for a benchmark that returns early, when the listening loop may not have
  // started: stopping too soon would do nothing and the join would hang.
  ~UpdateService() {
    while (!server->is_running()) std::this_thread::yield();
    server->stop();
    thread.join();
  }
  UpdateService(const UpdateService&) = delete;
  UpdateService& operator=(const UpdateService&) = delete;

  // Only the TLS service has a certificate, so only its environment carries one to trust. The
  // raised budgets keep the per-host limit out of the measured times.
  net::NetEnvironment environment() const {
    net::NetEnvironment env = net::NetEnvironment::loopback(static_cast<uint16_t>(port));
    env.budgets = std::make_shared<net::HostBudgets>(net::HostBudget{1'000'000, 1'000'000});
    if (certificate) env.trusted_pem = certificate->pem;
    return env;
  }
  // The scheme follows the certificate, so it always matches the server that was started. The path
  // must begin with a slash, as it is joined straight to the port.
  std::string url(const std::string& path) const {
    return (certificate ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port) + path;
  }

  // Declared before the server so that it is destroyed after it, since the server was built from
  // its certificate and key.
  std::unique_ptr<vek::data::testing::LoopbackCertificate> certificate;
  std::unique_ptr<httplib::Server> server;
  int port = 0;
  std::thread thread;
};

// Kilobytes of the process's resident memory: now, or at its peak since the last reset.
size_t resident_kib(std::string_view field) {
  // The field name includes its colon. For a line like "VmRSS:   5120 kB" the number parser skips
  // the blanks and stops at the unit, giving 5120. A field that is not found gives 0.
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(field)) return std::strtoull(line.c_str() + field.size(), nullptr, 10);
  return 0;
}
// On Linux, writing 5 here sets the peak (VmHWM) back to the current resident size. The temporary
// stream is flushed and closed at the end of the statement, so the reset is done before the next
// reading.
void reset_resident_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A folder removed when the benchmark ends.
struct Scratch {
  Scratch() {
    // mkdtemp fills in the six X in place, so it needs a writable string. When it fails, the path
    // stays empty and the destructor removes nothing.
    std::string tmpl = (fs::temp_directory_path() / "vek-bench-update-XXXXXX").string();
    path = mkdtemp(tmpl.data()) ? fs::path(tmpl) : fs::path();
  }
  ~Scratch() {
    // The error code form reports a failed removal without throwing, which a destructor must not
    // do.
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  fs::path path;
};

// Runs over plain HTTP, so no TLS handshake is in the figure. The two requests run in sequence,
// and one item is the pair of them.
void BM_UpdateCheck(benchmark::State& state) {
  UpdateService service(false);
  auto client = net::make_release_client(service.environment());
  if (!client) {
    state.SkipWithError("no release client");
    return;
  }
  for (auto _ : state) {
    auto release = release::fetch_release(*client);
    auto manifest = update::fetch_manifest(*client);
    if (!release || !manifest) state.SkipWithError("check failed");
    benchmark::DoNotOptimize(manifest);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_UpdateCheck)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_DownloadPackage(benchmark::State& state) {
  UpdateService service(true);
  const net::NetEnvironment env = service.environment();
  Scratch scratch;
  // The digest is computed here, before the loop, so the only hashing in the timed part is the
  // download's own.
  const update::UpdateManifest manifest{"0.4.0", service.url("/vek-0.4.0.tar.gz"), kPackageSize,
                                        package_digest(), "vek-0.4.0.tar.gz"};
  const fs::path file = scratch.path / "vek-0.4.0.tar.gz";
  size_t growth = 0;
  for (auto _ : state) {
    // The order matters: the peak is reset first, then the starting size is read, and the peak is
    // read after the download. The server runs in the same process, so its memory is in these
    // numbers as well.
    reset_resident_peak();
    const size_t before = resident_kib("VmRSS:");
    auto got = update::download_package(manifest, file, env.allowlist, env, [](uint64_t, uint64_t) {});
    if (!got) state.SkipWithError(got.error().fmt().c_str());
    const size_t peak = resident_kib("VmHWM:");
    // Keeps the largest growth of all iterations. The sizes are unsigned, so a peak below the
    // start is taken as 0 instead of wrapping round to a huge number.
    growth = std::max(growth, peak > before ? peak - before : 0);
    std::error_code ec;
    // Each iteration downloads to a path with no file left from the one before.
    fs::remove(file, ec);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPackageSize));
  state.counters["resident_peak_growth_kib"] = static_cast<double>(growth);
}
BENCHMARK(BM_DownloadPackage)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// A fresh Ed25519 pair; the signature of MANIFEST.
struct SigningKey {
  SigningKey() {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EVP_PKEY_keygen_init(ctx);
    // Key generation allocates the key because the member starts as null, and the destructor frees
    // it. Copying is deleted so that two objects never free the same key.
    EVP_PKEY_keygen(ctx, &key);
    EVP_PKEY_CTX_free(ctx);
    // The length goes in as the room available and comes back as the bytes written. The vector
    // already has its 32 bytes, the size of a raw Ed25519 public key, as members are initialised
    // before this body runs.
    size_t len = public_key.size();
    EVP_PKEY_get_raw_public_key(key, public_key.data(), &len);
  }
  ~SigningKey() { EVP_PKEY_free(key); }
  SigningKey(const SigningKey&) = delete;
  SigningKey& operator=(const SigningKey&) = delete;
  std::string sign(const std::string& message) const {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // No digest is named because Ed25519 does its own hashing. It also takes the message whole,
    // hence the single call to sign instead of updates in pieces.
    EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key);
    std::string sig(64, '\0');
    size_t len = sig.size();
    EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &len,
                   reinterpret_cast<const unsigned char*>(message.data()), message.size());
    EVP_MD_CTX_free(ctx);
    sig.resize(len);
    return sig;
  }
  EVP_PKEY* key = nullptr;
  std::vector<uint8_t> public_key = std::vector<uint8_t>(32);
};

void write_file(const fs::path& p, const std::string& bytes, fs::perms mode) {
  fs::create_directories(p.parent_path());
  // The stream is a temporary, so the file is written and closed before its permissions are set.
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
  fs::permissions(p, mode);
}

void write_folder(const fs::path& dir, const std::string& version, size_t program_size) {
  const fs::perms exec = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                         fs::perms::others_read | fs::perms::others_exec;
  const fs::perms plain =
      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
  // Whole blocks are added until the size is reached, then the excess is cut: 30,000,000 bytes
  // take 458 blocks, or 30,015,488, less the last 15,488. The random bytes repeat only every 64
  // KiB, beyond gzip's 32 KiB window, so the package hardly shrinks.
  std::string program;
  program.reserve(program_size);
  while (program.size() < program_size) program += pattern();
  program.resize(program_size);
  write_file(dir / "bin" / "vek", program, exec);
  write_file(dir / "bin" / "vek-mcp", program.substr(0, program_size / 4), exec);
  write_file(dir / "VERSION", version + "\n", plain);
}

// True only for a normal exit with code 0. A command ended by a signal, or one that could not be
// started, counts as failed.
bool run(const std::string& command) {
  const int rc = std::system(command.c_str());
  return WIFEXITED(rc) && WEXITSTATUS(rc) == 0;
}

void BM_InstallPackage(benchmark::State& state) {
  Scratch scratch;
  const SigningKey key;
  const fs::path made = scratch.path / "made" / "vek";
  write_folder(made, "0.4.0", 30u * 1000 * 1000);
  // Taken while the folder holds just the two programs and VERSION, so neither the manifest nor
  // its signature can be listed in it. The same string is then written and signed: a later change
  // to a single byte would break the match.
  const std::string manifest = self_update::manifest_text(made, key.public_key);
  const fs::perms plain =
      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
  write_file(made / "MANIFEST", manifest, plain);
  write_file(made / "MANIFEST.sig", key.sign(manifest), plain);
  const fs::path package = scratch.path / "vek-0.4.0.tar.gz";
  // Packing from the parent folder makes every entry start with vek/ instead of the scratch path.
  if (!run("/usr/bin/tar -czf '" + package.string() + "' -C '" + made.parent_path().string() + "' vek")) {
    state.SkipWithError("tar failed");
    return;
  }
  const fs::path current = scratch.path / "install" / "vek";
  const fs::path staging = scratch.path / "updates";
  const fs::path archive = staging / "vek-0.4.0.tar.gz";
  for (auto _ : state) {
    state.PauseTiming();
    std::error_code ec;
    // Every iteration installs over a fresh 0.3.0 folder with a 1,000-byte program. Staging has to
    // be emptied before the copy, because copy_file fails when the target exists; the original
    // package stays outside it for the next round.
    fs::remove_all(current, ec);
    fs::remove_all(staging, ec);
    write_folder(current, "0.3.0", 1000);
    fs::create_directories(staging);
    fs::copy_file(package, archive);
    state.ResumeTiming();
    auto staged = self_update::extract_and_verify(archive, staging, "0.4.0", key.public_key);
    if (!staged) {
      state.SkipWithError(staged.error().message.c_str());
      // Leaves the loop, unlike the check below, because the install step would otherwise read a
      // staged folder that does not exist.
      break;
    }
    auto installed = self_update::install_bundle(current, *staged);
    if (!installed) state.SkipWithError(installed.error().message.c_str());
  }
  state.counters["package_mb"] = static_cast<double>(fs::file_size(package)) / 1e6;
}
BENCHMARK(BM_InstallPackage)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
