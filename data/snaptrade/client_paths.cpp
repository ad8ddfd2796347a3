/*
 * Checks a method and path against a fixed table, writes query strings, and separates transport
 * failures that came before an answer from the rest. The table lookup cuts pattern and path at
 * slashes and compares the pieces; the query builder orders its pairs, then percent-encodes keys
 * and values separately. The functions share nothing but the constant table.
 */
#include "data/snaptrade/client_paths.h"

#include <algorithm>
#include <array>

namespace vek::data::snaptrade::client {
namespace {

struct Endpoint {
  net::Method method;
  std::string_view path;
};

constexpr std::array<Endpoint, 10> kEndpoints{{
    {net::Method::Get, "/snapTrade/listUsers"},
    {net::Method::Post, "/snapTrade/registerUser"},
    {net::Method::Delete, "/snapTrade/deleteUser"},
    {net::Method::Post, "/snapTrade/login"},
    {net::Method::Get, "/authorizations"},
    {net::Method::Get, "/accounts"},
    {net::Method::Get, "/accounts/{accountId}/positions"},
    {net::Method::Get, "/accounts/{accountId}/options"},
    {net::Method::Get, "/accounts/{accountId}/balances"},
    {net::Method::Get, "/accounts/{accountId}/activities"},
}};

// Empty pieces are kept: "/accounts" gives "" and "accounts", while "/accounts/" gives a third,
// empty piece and so matches no pattern. The views point into the caller's text.
std::vector<std::string_view> segments(std::string_view path) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (;;) {
    size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) {
      out.push_back(path.substr(start));
      return out;
    }
    out.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
}

bool matches(std::string_view pattern, std::string_view path) {
  const auto want = segments(pattern);
  const auto got = segments(path);
  if (want.size() != got.size()) return false;
  for (size_t i = 0; i < want.size(); ++i) {
    // "/accounts//positions" has as many pieces as the pattern; only this empty check refuses it.
    if (want[i] == "{accountId}") {
      if (got[i].empty()) return false;
    } else if (want[i] != got[i]) {
      return false;
    }
  }
  return true;
}

// Without the casts, a signed char would put bytes from 0x80 up before ASCII.
bool byte_less(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

}  // namespace

bool endpoint_permitted(net::Method method, std::string_view path) {
  return std::any_of(kEndpoints.begin(), kEndpoints.end(),
                     [&](const Endpoint& e) { return e.method == method && matches(e.path, path); });
}

std::string percent_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    // Unsigned, so that the shift below stays within kHex: 0xC3 becomes "%C3".
    const auto c = static_cast<unsigned char>(ch);
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '.' || c == '_' || c == '~';
    if (keep) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xF]);
    }
  }
  return out;
}

std::string encode_query(const std::vector<QueryPair>& pairs) {
  // Pointers are sorted by the raw keys, before encoding; pairs with equal keys keep the caller's
  // order. {b=2, a=x y} becomes "a=x%20y&b=2".
  std::vector<const QueryPair*> sorted;
  sorted.reserve(pairs.size());
  for (const auto& p : pairs) sorted.push_back(&p);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const QueryPair* a, const QueryPair* b) { return byte_less(a->first, b->first); });
  std::string out;
  for (const QueryPair* p : sorted) {
    // Empty only before the first pair, since even an empty pair writes "=".
    if (!out.empty()) out.push_back('&');
    out += percent_encode(p->first);
    out.push_back('=');
    out += percent_encode(p->second);
  }
  return out;
}

bool is_in_transit(const net::HttpError& error) {
  switch (error.kind) {
    case net::HttpError::Kind::TimedOut:
    case net::HttpError::Kind::Send: return !error.answer_started;
    default: return false;
  }
}

}  // namespace vek::data::snaptrade::client
