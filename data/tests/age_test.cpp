/*
 * Checks the age encryption code in both directions against the installed age tool, then against
 * damaged files, wrong keys and excessive work factors, and last its base64 and bech32 encodings.
 * Plaintexts come from one byte pattern; a trickling source and a collecting sink drive the
 * streamed calls, whose results must agree with the whole-buffer ones. Plain commands go through
 * the shell, while passphrase runs need a terminal of their own. Checks that need the tool are
 * skipped where it is not installed; the others still run.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "data/age/age.h"
#include "data/age/base64.h"
#include "data/age/bech32.h"
#include "data/tests/temp_dir.h"
#include "test_data_dir.h"

namespace vek::data::age {
namespace {

using testing::read_bytes;
using testing::read_text;
using testing::shell_quote;
using testing::TempDir;
using testing::write_bytes;

bool have_age_tool() {
  return std::filesystem::exists("/usr/bin/age") && std::filesystem::exists("/usr/bin/age-keygen");
}

// Gives the wait status of std::system, not the exit code (on Linux an exit of 1 reads as 256), so
// compare it with 0 and nothing else.
int run(const std::string& cmd) { return std::system((cmd + " 2>/dev/null").c_str()); }

std::vector<uint8_t> pattern(size_t n) {
  std::vector<uint8_t> v(n);
  // i * 131 alone repeats every 256 bytes, which would make all full 64 KiB chunks equal. The
  // shifted term adds 1 per 512 bytes: byte 0 is 0 but byte 65536 is 128, so neighbouring chunks
  // differ and a swap would show.
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 131 + (i >> 9));
  return v;
}

std::string as_text(const Secret& s) { return std::string(s.view()); }
std::string as_text(const std::vector<uint8_t>& v) { return {v.begin(), v.end()}; }

// A source that hands out at most `piece` bytes a call, so chunks straddle its reads.
Source trickle(const std::vector<uint8_t>& bytes, size_t piece) {
  // The position is shared, so copies of the returned source go on from the same place. The bytes
  // are held by reference and must outlive the source. At the end the minimum is 0, which is how
  // the reader learns that nothing is left.
  auto at = std::make_shared<size_t>(0);
  return [&bytes, piece, at](std::span<uint8_t> into) -> AgeResult<size_t> {
    const size_t n = std::min({piece, into.size(), bytes.size() - *at});
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(*at), n, into.begin());
    *at += n;
    return n;
  };
}

// A sink that collects the pieces it is handed.
Sink collect(std::vector<uint8_t>& into) {
  // Appends to the caller's vector, which must outlive the sink and start empty if it is to be
  // compared with the plaintext.
  return [&into](std::span<const uint8_t> piece) -> AgeResult<Unit> {
    into.insert(into.end(), piece.begin(), piece.end());
    return Unit{};
  };
}

// Sizes around the 64 KiB chunk boundary, where the last-chunk rules bite, and around the
// 16 chunks sealed together.
const size_t kSizes[] = {0,         1,      65535,      65536,          65537,
                         3 * 65536, 200000, 16 * 65536, 16 * 65536 + 1, 33 * 65536 - 1};

TEST(Age, IdentityTextAndRecipientMatchTheTool) {
  if (!have_age_tool()) GTEST_SKIP() << "age tool not installed";
  auto id = generate_identity();
  ASSERT_TRUE(id.ok());
  const std::string text(id->view());
  EXPECT_TRUE(text.starts_with("AGE-SECRET-KEY-1"));
  // The prefix up to and including the separator 1 takes 16 characters, 32 key bytes take 52
  // five-bit symbols and the checksum 6: 16 + 52 + 6 = 74.
  EXPECT_EQ(text.size(), 74u);
  // Bech32 forbids mixed case, so one lower-case letter here would make the identity unreadable.
  for (char c : text) EXPECT_FALSE(c >= 'a' && c <= 'z') << text;

  TempDir dir;
  write_bytes(dir / "key.txt", text + "\n");
  ASSERT_EQ(run("age-keygen -y -o " + shell_quote(dir / "pub.txt") + " " + shell_quote(dir / "key.txt")), 0);
  std::string tool_recipient = read_text(dir / "pub.txt");
  while (!tool_recipient.empty() && tool_recipient.back() == '\n') tool_recipient.pop_back();
  auto ours = recipient_of(text);
  ASSERT_TRUE(ours.ok());
  EXPECT_EQ(*ours, tool_recipient);
  // Either case parses.
  std::string lower = text;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(recipient_of(lower).value(), tool_recipient);
}

TEST(Age, OurFilesDecryptWithTheTool) {
  if (!have_age_tool()) GTEST_SKIP() << "age tool not installed";
  TempDir dir;
  auto id = generate_identity().value().clone();
  write_bytes(dir / "key.txt", std::string(id.view()) + "\n");
  const std::string recipient = recipient_of(id.view()).value();
  for (size_t n : kSizes) {
    SCOPED_TRACE(n);
    auto plain = pattern(n);
    auto file = encrypt_to_recipient(plain, recipient);
    ASSERT_TRUE(file.ok()) << file.error().message;
    // The streamed form, its plaintext read in pieces that straddle the chunks.
    std::vector<uint8_t> streamed;
    // With reads of 7000 bytes the tenth covers 63000 to 70000 and so crosses the first chunk
    // boundary at 65536.
    ASSERT_TRUE(encrypt_to_recipient(trickle(plain, 7000), recipient, collect(streamed)).ok());
    // Each encryption draws its own random file key, so the two files cannot be compared with each
    // other; what the tool decrypts from them is.
    for (const auto& bytes : {*file, streamed}) {
      write_bytes(dir / "f.age", bytes);
      // Both forms hold the same plaintext, so an output left by the first could pass for that of
      // the second.
      std::filesystem::remove(dir / "out");
      ASSERT_EQ(run("age -d -i " + shell_quote(dir / "key.txt") + " -o " + shell_quote(dir / "out") + " " +
                    shell_quote(dir / "f.age")),
                0);
      EXPECT_EQ(read_bytes(dir / "out"), plain);
    }
  }
}

TEST(Age, ToolFilesDecryptWithOurs) {
  if (!have_age_tool()) GTEST_SKIP() << "age tool not installed";
  TempDir dir;
  ASSERT_EQ(run("age-keygen -o " + shell_quote(dir / "key.txt")), 0);
  // The key file holds comment lines and the identity line.
  const std::string key_file = read_text(dir / "key.txt");
  const size_t at = key_file.find("AGE-SECRET-KEY-");
  ASSERT_NE(at, std::string::npos);
  // Cuts the identity from its prefix up to the line's end; the newline is not part of the key.
  const std::string identity = key_file.substr(at, key_file.find('\n', at) - at);
  const std::string recipient = recipient_of(identity).value();
  for (size_t n : kSizes) {
    SCOPED_TRACE(n);
    auto plain = pattern(n);
    write_bytes(dir / "in", plain);
    ASSERT_EQ(
        run("age -r " + recipient + " -o " + shell_quote(dir / "f.age") + " " + shell_quote(dir / "in")), 0);
    const auto file = read_bytes(dir / "f.age");
    auto out = decrypt_with_identity(file, identity);
    ASSERT_TRUE(out.ok()) << out.error().message;
    EXPECT_EQ(as_text(*out), as_text(plain));
    std::vector<uint8_t> streamed;
    auto opened = decrypt_with_identity(trickle(file, 5000), identity, collect(streamed));
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    EXPECT_EQ(streamed, plain);
  }
}

// Waits for the child until the deadline (a pidfd becomes readable when it exits): its exit
// status, -1 when it ended by a signal or cannot be waited for, none when still running.
std::optional<int> wait_for_exit(pid_t pid, std::chrono::steady_clock::time_point deadline) {
  // Where the kernel offers no pidfd this is -1, and the loop below falls back to looking every 5
  // ms.
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  std::optional<int> result;
  for (;;) {
    int status = 0;
    // Asked before the deadline is checked, so a child that has already exited is still reaped
    // when no time is left.
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      result = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
    if (done < 0 && errno != EINTR) {
      result = -1;
      break;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{pidfd, POLLIN, 0};
    // Without a pidfd, poll gets no descriptors and is just a 5 ms sleep. Its result is not
    // needed: waitpid decides on the next turn.
    poll(pidfd >= 0 ? &p : nullptr, pidfd >= 0 ? 1 : 0, pidfd >= 0 ? static_cast<int>(left.count()) : 5);
  }
  if (pidfd >= 0) close(pidfd);
  // An empty result means the child has not been reaped; the caller still has to do that.
  return result;
}

// Runs the tool on a terminal of its own (it reads passphrases only from one) and answers
// each passphrase prompt; gives the exit status, or -1 when it did not finish in time.
int run_with_passphrase(const std::vector<std::string>& args, const std::string& passphrase) {
  int master = -1;
  // The child gets the new terminal as its controlling one and as its standard streams; master is
  // this side of it.
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) return -1;
  if (pid == 0) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached when exec fails. _exit skips the exit handlers and the buffered output the child
    // inherited from the test process.
    _exit(127);
  }
  std::string seen;
  size_t answered = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{master, POLLIN, 0};
    // Wakes at least every 200 ms so that a silent tool cannot hold the loop past the deadline.
    if (poll(&p, 1, 200) <= 0) continue;
    char buf[256];
    const ssize_t n = read(master, buf, sizeof buf);
    // On Linux a read from the master fails with EIO once the other side is closed, so an error
    // here is the normal end.
    if (n <= 0) break;  // the tool closed its terminal
    seen.append(buf, static_cast<size_t>(n));
    // Counted anew over all output so far, because a read may split the word: "Enter passph" gives
    // 0 prompts, and the next piece "rase" brings it to 1. The count already answered keeps a
    // prompt from being answered twice.
    size_t prompts = 0;
    for (size_t at = seen.find("passphrase"); at != std::string::npos; at = seen.find("passphrase", at + 1))
      ++prompts;
    for (; answered < prompts; ++answered) {
      const std::string line = passphrase + "\n";
      if (write(master, line.data(), line.size()) < 0) break;
    }
  }
  close(master);
  // The tool may close its terminal a moment before it exits: wait for it until the same
  // deadline, and only kill it once that has passed.
  if (auto exit_status = wait_for_exit(pid, deadline)) return *exit_status;
  kill(pid, SIGKILL);
  int status = 0;
  // SIGKILL cannot be caught, so this wait ends, and it leaves no zombie behind.
  waitpid(pid, &status, 0);
  return -1;
}

TEST(Age, OurPassphraseFilesDecryptWithTheTool) {
  if (!have_age_tool()) GTEST_SKIP() << "age tool not installed";
  TempDir dir;
  const auto plain = pattern(70000);
  // 70000 bytes make one full chunk and a last one of 4464. Work factor 10 means 1024 scrypt
  // iterations, which keeps the test quick.
  write_bytes(dir / "f.age", encrypt_with_passphrase(plain, "tool pass", 10).value());
  ASSERT_EQ(
      run_with_passphrase({"age", "-d", "-o", (dir / "out").string(), (dir / "f.age").string()}, "tool pass"),
      0);
  EXPECT_EQ(read_bytes(dir / "out"), plain);
}

TEST(Age, AWrapDerivedAheadSealsAFileTheToolAndWeOpen) {
  auto wrap = derive_passphrase_wrap("ahead pass", 10);
  ASSERT_TRUE(wrap.ok()) << wrap.error().message;
  // Taken now because the wrap is moved into the encryption below. Finding this salt in the file's
  // header proves that the prepared wrap was used and not a fresh one.
  const std::string salt = base64_encode(wrap->salt);
  EXPECT_TRUE(wrap_fits(*wrap, "ahead pass", 10));
  EXPECT_FALSE(wrap_fits(*wrap, "ahead pasS", 10));
  EXPECT_FALSE(wrap_fits(*wrap, "ahead pass", 11));

  const auto plain = pattern(3 * 65536 + 7);
  std::vector<uint8_t> file;
  ASSERT_TRUE(encrypt_with_wrap(trickle(plain, 5000), std::move(*wrap), collect(file)).ok());
  EXPECT_NE(as_text(file).find("-> scrypt " + salt + " 10\n"), std::string::npos);
  auto out = decrypt_with_passphrase(file, "ahead pass", 10);
  ASSERT_TRUE(out.ok()) << out.error().message;
  EXPECT_EQ(as_text(*out), as_text(plain));
  EXPECT_FALSE(decrypt_with_passphrase(file, "ahead pasS", 10).ok());

  // Placed after our own round trip, so that part is checked without the tool as well.
  if (!have_age_tool()) GTEST_SKIP() << "age tool not installed";
  TempDir dir;
  write_bytes(dir / "f.age", file);
  ASSERT_EQ(run_with_passphrase({"age", "-d", "-o", (dir / "out").string(), (dir / "f.age").string()},
                                "ahead pass"),
            0);
  EXPECT_EQ(read_bytes(dir / "out"), plain);
}

TEST(Age, PassphraseFileMadeByTheTool) {
  const auto file = read_bytes(std::string(VEK_TEST_DATA_DIR) + "/passphrase.age");
  const auto expected = read_text(std::string(VEK_TEST_DATA_DIR) + "/passphrase.txt");
  ASSERT_FALSE(file.empty());
  auto out = decrypt_with_passphrase(file, "correct horse battery staple", kMaxScryptLogN);
  ASSERT_TRUE(out.ok()) << out.error().message;
  EXPECT_EQ(as_text(*out), expected);
  // The tool wrote work factor 18: a reader capped below it refuses before any scrypt work.
  auto capped = decrypt_with_passphrase(file, "correct horse battery staple", 17);
  ASSERT_FALSE(capped.ok());
  // A wrong passphrase has this same kind, so the message is what tells the cap apart from it.
  EXPECT_EQ(capped.error().kind, Error::Kind::NoMatch);
  EXPECT_NE(capped.error().message.find("work factor"), std::string::npos);
}

TEST(Age, PassphraseRoundTripAndWorkFactorCap) {
  auto plain = pattern(70000);
  auto file = encrypt_with_passphrase(plain, "pw", 10);
  ASSERT_TRUE(file.ok());
  auto out = decrypt_with_passphrase(*file, "pw", 10);
  ASSERT_TRUE(out.ok()) << out.error().message;
  EXPECT_EQ(as_text(*out), as_text(plain));
  auto wrong = decrypt_with_passphrase(*file, "pW", 10);
  ASSERT_FALSE(wrong.ok());
  EXPECT_EQ(wrong.error().kind, Error::Kind::NoMatch);

  // The stanza's work factor is checked against the cap before its MAC can be.
  std::string text = as_text(*file);
  const size_t at = text.find(" 10\n");
  ASSERT_NE(at, std::string::npos);
  // The replacement has the same length, so nothing but the work factor in the stanza line
  // changes.
  text.replace(at, 4, " 30\n");
  std::vector<uint8_t> raised(text.begin(), text.end());
  // Cap 14 is below the 30 asked for, but 40 is above it: the second round shows that the reader
  // has a ceiling of its own, whatever the caller allows.
  for (int cap : {14, 40}) {
    auto r = decrypt_with_passphrase(raised, "pw", cap);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, Error::Kind::NoMatch);
    EXPECT_NE(r.error().message.find("work factor"), std::string::npos) << r.error().message;
  }
  // An identity does not open a passphrase file.
  auto id = generate_identity().value().clone();
  auto r = decrypt_with_identity(*file, id.view());
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind, Error::Kind::NoMatch);
}

TEST(Age, DamagedFilesGiveNoPlaintext) {
  // The cases keep views into both identities, so these must outlive the table.
  auto id = generate_identity().value().clone();
  auto other = generate_identity().value().clone();
  const auto plain = pattern(2 * 65536 + 100);
  const auto file = encrypt_to_recipient(plain, recipient_of(id.view()).value()).value();
  const std::string text = as_text(file);
  // The offsets follow the age layout: header_end is the first dash of the MAC line, the MAC
  // starts 4 bytes on, after the dashes and a space, and the payload after that line's newline.
  // The payload is a 16-byte nonce, then chunks each followed by a 16-byte tag.
  const size_t header_end = text.find("\n---") + 1;
  const size_t mac_at = header_end + 4;
  const size_t payload_at = text.find('\n', header_end) + 1;

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    Error::Kind kind;
    std::string_view key;
  };
  // Edits a fresh copy each time, so a row's damage does not reach the next.
  auto edited = [&](auto edit) {
    std::vector<uint8_t> b = file;
    edit(b);
    return b;
  };
  // Swapping A and B changes the character whatever it was and keeps the base64 valid, so the
  // refusal comes from the cryptography, not the parser. The plaintext ends in a chunk of 100
  // bytes, 116 with its tag. Removing it leaves two intact chunks, refused because neither is
  // sealed as the last.
  const std::vector<Case> cases = {
      {"empty file", {}, Error::Kind::Header, id.view()},
      {"not an age file", edited([](auto& b) { b[0] = 'x'; }), Error::Kind::Header, id.view()},
      {"truncated header", edited([&](auto& b) { b.resize(header_end - 5); }), Error::Kind::Header,
       id.view()},
      {"header cut before MAC line", edited([&](auto& b) { b.resize(header_end); }), Error::Kind::Header,
       id.view()},
      {"flipped MAC", edited([&](auto& b) { b[mac_at + 3] = b[mac_at + 3] == 'A' ? 'B' : 'A'; }),
       Error::Kind::NoMatch, id.view()},
      {"altered stanza body",
       edited([&](auto& b) { b[header_end - 6] = b[header_end - 6] == 'A' ? 'B' : 'A'; }),
       Error::Kind::NoMatch, id.view()},
      {"stanza body not base64", edited([&](auto& b) { b[header_end - 6] = '!'; }), Error::Kind::Header,
       id.view()},
      {"wrong key", file, Error::Kind::NoMatch, other.view()},
      {"no payload at all", edited([&](auto& b) { b.resize(payload_at); }), Error::Kind::Payload, id.view()},
      {"truncated last chunk", edited([](auto& b) { b.pop_back(); }), Error::Kind::Payload, id.view()},
      {"flipped last chunk", edited([](auto& b) { b[b.size() - 40] ^= 0x80; }), Error::Kind::Payload,
       id.view()},
      {"last chunk removed", edited([&](auto& b) { b.resize(payload_at + 16 + 2 * (65536 + 16)); }),
       Error::Kind::Payload, id.view()},
      {"flipped first chunk", edited([&](auto& b) { b[payload_at + 16 + 5] ^= 0x01; }), Error::Kind::Payload,
       id.view()},
      {"trailing bytes", edited([](auto& b) { b.push_back(0); }), Error::Kind::Payload, id.view()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = decrypt_with_identity(c.bytes, c.key);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, c.kind) << r.error().message;
    // Streamed, the same refusal; what reached the sink is the caller's to throw away.
    std::vector<uint8_t> out;
    auto streamed = decrypt_with_identity(trickle(c.bytes, 10000), c.key, collect(out));
    ASSERT_FALSE(streamed.ok());
    EXPECT_EQ(streamed.error().kind, c.kind);
    EXPECT_EQ(streamed.error().message, r.error().message);
  }
  auto bad_identity = decrypt_with_identity(file, "AGE-SECRET-KEY-1NOTAKEY");
  ASSERT_FALSE(bad_identity.ok());
  EXPECT_EQ(bad_identity.error().kind, Error::Kind::IdentityParse);
}

TEST(Age, Encodings) {
  struct B64 {
    std::vector<uint8_t> bytes;
    std::string text;
  };
  // Standard alphabet without padding. 0xff 0xee splits into the six-bit values 63, 62 and 56, the
  // last filled up with zero bits: "/+4".
  for (const auto& c : std::vector<B64>{{{}, ""}, {{0}, "AA"}, {{0xff, 0xee}, "/+4"}, {{1, 2, 3}, "AQID"}}) {
    EXPECT_EQ(base64_encode(c.bytes), c.text);
    EXPECT_EQ(base64_decode(c.text), c.bytes);
  }
  // Refused in turn: set bits left over after the last byte, padding, a lone character, a space, a
  // newline, and the URL alphabet.
  for (std::string_view bad : {"AB", "AA==", "A", "AA AA", "AA\n", "A-A_"})
    EXPECT_FALSE(base64_decode(bad)) << bad;

  auto bytes_of = [](const Bech32& b) {
    return std::vector<uint8_t>(b.data.bytes().begin(), b.data.bytes().end());
  };
  // The shortest form: a one-letter prefix, the separator and six checksum characters, with no
  // data. The upper-case prefix comes back in lower case.
  auto minimal = bech32_decode("A12UEL5L");
  ASSERT_TRUE(minimal);
  EXPECT_EQ(minimal->hrp, "a");
  EXPECT_TRUE(minimal->data.empty());
  auto all_chars = bech32_decode("abcdef1qpzry9x8gf2tvdw0s3jn54khce6mua7lmqqqxw");
  ASSERT_TRUE(all_chars);
  EXPECT_EQ(all_chars->hrp, "abcdef");
  // In turn: mixed case, a changed checksum, an empty prefix, and too few characters to hold a
  // checksum.
  for (std::string_view bad : {"A12uEL5L", "a12uel5m", "12uel5l", "a1qqqq"})
    EXPECT_FALSE(bech32_decode(bad)) << bad;
  const std::vector<uint8_t> bytes = {0, 1, 2, 250, 255};
  auto round_trip = bech32_decode(bech32_encode("age", bytes));
  ASSERT_TRUE(round_trip);
  EXPECT_EQ(bytes_of(*round_trip), bytes);
}

}  // namespace
}  // namespace vek::data::age
