#include "core/fuzzy.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <vector>

#include "core/unicode.h"

namespace vek::core::fuzzy {

namespace {

constexpr int kMatch = 16;
constexpr int kAdjacent = 12;
constexpr int kWordStart = 10;
constexpr int kFirstCharacter = 8;
constexpr int kGapPenalty = 1;
constexpr int kMaxGapPenalty = 6;

std::vector<UChar32> scalars(std::string_view text) {
  std::vector<UChar32> out;
  for (size_t i = 0; i < text.size();) {
    const int32_t c = unicode::next_scalar(text, i);
    out.push_back(c < 0 ? 0xFFFD : c);
  }
  return out;
}

bool word_start(const std::vector<UChar32>& text, size_t at) {
  if (at == 0) return true;
  const UChar32 before = text[at - 1];
  if (!u_isalnum(before)) return true;
  // camelCase: an upper-case letter after a lower-case one starts a word.
  return u_isupper(text[at]) && u_islower(before);
}

}  // namespace

std::optional<int> match_score(std::string_view query, std::string_view candidate) {
  const std::vector<UChar32> q = scalars(query);
  if (q.empty()) return 0;
  const std::vector<UChar32> c = scalars(candidate);
  bool fold = true;
  for (UChar32 ch : q) {
    if (u_isupper(ch)) fold = false;
  }
  auto same = [fold](UChar32 a, UChar32 b) { return fold ? u_tolower(a) == u_tolower(b) : a == b; };

  // The latest place each query character can take while the rest still fits after it;
  // none of them when the query is no subsequence at all.
  std::vector<size_t> latest(q.size());
  size_t end = c.size();
  for (size_t k = q.size(); k-- > 0;) {
    size_t i = end;
    while (i > 0 && !same(q[k], c[i - 1])) --i;
    if (i == 0) return std::nullopt;
    latest[k] = i - 1;
    end = i - 1;
  }

  // From the left, each character takes the next adjacent match, else the next word start
  // that leaves room for the rest, else its first match.
  int score = 0;
  size_t at = 0;
  std::optional<size_t> previous;
  for (size_t k = 0; k < q.size(); ++k) {
    std::optional<size_t> first, preferred;
    for (size_t i = at; i <= latest[k]; ++i) {
      if (!same(q[k], c[i])) continue;
      if (!first) first = i;
      if ((previous && i == *previous + 1) || word_start(c, i)) {
        preferred = i;
        break;
      }
    }
    const size_t i = preferred ? *preferred : *first;
    score += kMatch;
    if (previous && i == *previous + 1) score += kAdjacent;
    if (word_start(c, i)) score += kWordStart;
    if (i == 0) score += kFirstCharacter;
    const size_t gap = i - (previous ? *previous + 1 : 0);
    score -= static_cast<int>(std::min<size_t>(gap * kGapPenalty, kMaxGapPenalty));
    previous = i;
    at = i + 1;
  }
  return score;
}

}  // namespace vek::core::fuzzy
