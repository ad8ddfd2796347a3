/*
 * Turns the text of an age header into a Header and back, and ties it to the file key with an
 * HMAC. Reading runs parse_header first, then header_mac_matches over the same bytes once a file
 * key is at hand; parsing alone does not check the MAC. Writing runs header_with_stanza, then
 * close_header, which comes last because its MAC covers the text before it. Both directions go
 * through header_mac and must feed it the same range, from the version line through the three
 * dashes.
 */
#include "data/age/header.h"

#include <openssl/crypto.h>

#include <optional>

#include "data/age/base64.h"

namespace vek::data::age {

namespace {

constexpr std::string_view kVersionLine = "age-encryption.org/v1";
constexpr size_t kBodyColumns = 64;

bool is_stanza_arg(std::string_view a) {
  if (a.empty()) return false;
  for (char c : a)
    if (c < 0x21 || c > 0x7e) return false;
  return true;
}

// Keeps empty pieces instead of merging runs of spaces: two spaces between a and b give three
// pieces, the middle one empty, and empty input gives one empty piece. parse_header then refuses
// doubled, leading or trailing spaces through is_stanza_arg, and a parsed stanza has at least one
// argument.
std::vector<std::string> split_spaces(std::string_view s) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t sp = s.find(' ', start);
    out.emplace_back(s.substr(start, sp == std::string_view::npos ? std::string_view::npos : sp - start));
    if (sp == std::string_view::npos) break;
    start = sp + 1;
  }
  return out;
}

// The HMAC key is derived from the file key under the label "header", which keeps it apart from
// the payload key made from the same file key.
bool header_mac(const FileKey& file_key, std::string_view header, std::span<uint8_t, 32> mac) {
  Key32 hmac_key;
  if (!hkdf_sha256(file_key.span(), {}, "header", hmac_key.b)) return false;
  return hmac_sha256(hmac_key.span(), {reinterpret_cast<const uint8_t*>(header.data()), header.size()}, mac);
}

// Walks the header one line at a time.
class LineReader {
 public:
  explicit LineReader(std::string_view all) : all_(all) {}
  std::optional<std::string_view> next() {
    // A final line without its newline counts as no line, so a header cut in mid-line is reported
    // as truncated.
    const size_t nl = all_.find('\n', pos_);
    if (nl == std::string_view::npos) return std::nullopt;
    std::string_view line = all_.substr(pos_, nl - pos_);
    pos_ = nl + 1;
    return line;
  }
  size_t pos() const { return pos_; }

 private:
  std::string_view all_;
  size_t pos_ = 0;
};

}  // namespace

AgeResult<Header> parse_header(std::span<const uint8_t> file) {
  const std::string_view all(reinterpret_cast<const char*>(file.data()), file.size());
  auto header_error = [](std::string m) { return Err(Error{Error::Kind::Header, std::move(m)}); };
  if (all.starts_with("-----BEGIN AGE ENCRYPTED FILE-----"))
    return header_error("armored files are not accepted");

  LineReader lines(all);
  auto version = lines.next();
  if (!version) return header_error("header is truncated");
  if (*version != kVersionLine) return header_error("unknown format or version");

  Header h;
  for (;;) {
    const size_t line_start = lines.pos();
    auto line = lines.next();
    if (!line) return header_error("header is truncated");
    if (line->starts_with("-> ")) {
      Stanza st;
      st.args = split_spaces(line->substr(3));
      for (const auto& a : st.args)
        if (!is_stanza_arg(a)) return header_error("malformed stanza opening line");
      for (;;) {
        auto body_line = lines.next();
        if (!body_line) return header_error("header is truncated");
        if (body_line->size() > kBodyColumns) return header_error("stanza body line too long");
        auto chunk = base64_decode(*body_line);
        if (!chunk) return header_error("malformed stanza body");
        st.body.insert(st.body.end(), chunk->begin(), chunk->end());
        // Only a line under 64 columns ends the body, and it may be empty: 48 bytes encode to one
        // full line, so an empty line must follow.
        if (body_line->size() < kBodyColumns) break;
      }
      h.stanzas.push_back(std::move(st));
      continue;
    }
    if (line->starts_with("---")) {
      if (!line->starts_with("--- ")) return header_error("malformed closing line");
      auto mac = base64_decode(line->substr(4));
      if (!mac || mac->size() != 32) return header_error("malformed header MAC");
      std::copy(mac->begin(), mac->end(), h.mac.begin());
      // The MAC covers the three dashes but not the space after them: a closing line at offset 100
      // gives 103. close_header computes its MAC at the same point.
      h.mac_input_len = line_start + 3;
      h.payload_start = lines.pos();
      break;
    }
    return header_error("unexpected line in header");
  }
  if (h.stanzas.empty()) return header_error("no recipient stanzas");
  return h;
}

std::string header_with_stanza(std::initializer_list<std::string_view> args, std::span<const uint8_t> body) {
  std::string out(kVersionLine);
  out += "\n->";
  for (std::string_view a : args) {
    out += ' ';
    out += a;
  }
  out += '\n';
  const std::string b64 = base64_encode(body);
  size_t i = 0;
  while (b64.size() - i >= kBodyColumns) {
    out.append(b64, i, kBodyColumns);
    out += '\n';
    i += kBodyColumns;
  }
  // A body that fills its last line exactly ends with an empty line.
  out.append(b64, i, std::string::npos);
  out += '\n';
  return out;
}

bool close_header(std::string& header, const FileKey& file_key) {
  // The header must already end in a newline, as header_with_stanza leaves it. On failure the
  // dashes stay appended, so the string cannot be closed a second time.
  header += "---";
  std::array<uint8_t, 32> mac{};
  if (!header_mac(file_key, header, mac)) return false;
  header += ' ';
  header += base64_encode(mac);
  header += '\n';
  return true;
}

// The file must be the bytes the header was parsed from, because mac_input_len is an offset into
// them. CRYPTO_memcmp takes the same time wherever the MACs differ.
bool header_mac_matches(std::span<const uint8_t> file, const Header& header, const FileKey& file_key) {
  std::array<uint8_t, 32> mac{};
  const std::string_view text(reinterpret_cast<const char*>(file.data()), header.mac_input_len);
  return header_mac(file_key, text, mac) && CRYPTO_memcmp(mac.data(), header.mac.data(), 32) == 0;
}

}  // namespace vek::data::age
