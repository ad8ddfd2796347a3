#include "core/fuzzy.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <limits>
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

// The bonus of a match at `at`, by what comes before it.
int place_bonus(const std::vector<UChar32>& text, size_t at, const Weights& w) {
  if (at == 0) return w.word_start;
  const UChar32 before = text[at - 1], here = text[at];
  if (u_isUWhiteSpace(before)) return w.word_start;
  if (!u_isalnum(before)) return w.after_separator;
  if ((u_islower(before) && u_isupper(here)) || (u_isalpha(before) && u_isdigit(here))) return w.case_change;
  return 0;
}

}  // namespace

namespace {

// The two texts of one alignment as scalars, with their lower case when case is ignored;
// kept per thread so that scoring a list allocates nothing once the buffers have grown.
struct Texts {
  std::vector<UChar32> q, c, lower_q, lower_c;
  bool fold = false;
  bool same(size_t k, size_t i) const { return q[k] == c[i] || (fold && lower_q[k] == lower_c[i]); }
};

UChar32 to_lower_scalar(UChar32 ch) {
  if (ch < 0x80) return ch >= 'A' && ch <= 'Z' ? ch + ('a' - 'A') : ch;
  return u_tolower(ch);
}

void decode(std::string_view text, std::vector<UChar32>& out) {
  out.clear();
  for (size_t i = 0; i < text.size();) {
    const int32_t ch = unicode::next_scalar(text, i);
    out.push_back(ch < 0 ? 0xFFFD : ch);
  }
}

enum class Prepared { EmptyQuery, NoPlacement, Ready };

// Fills the thread's texts. A placement exists exactly when the query's characters occur
// in the candidate in order, so most candidates of a long list are turned away here
// before the alignment fills its table.
Prepared prepare(std::string_view query, std::string_view candidate, Texts& t) {
  decode(query, t.q);
  if (t.q.empty()) return Prepared::EmptyQuery;
  decode(candidate, t.c);
  if (t.c.size() < t.q.size()) return Prepared::NoPlacement;
  t.fold = std::none_of(t.q.begin(), t.q.end(), [](UChar32 ch) { return ch >= 'A' && ch <= 'Z'; });
  if (t.fold) {
    t.lower_q.resize(t.q.size());
    std::transform(t.q.begin(), t.q.end(), t.lower_q.begin(), to_lower_scalar);
    t.lower_c.resize(t.c.size());
    std::transform(t.c.begin(), t.c.end(), t.lower_c.begin(), to_lower_scalar);
  }
  size_t k = 0;
  for (size_t i = 0; i < t.c.size() && k < t.q.size(); ++i)
    if (t.same(k, i)) ++k;
  return k == t.q.size() ? Prepared::Ready : Prepared::NoPlacement;
}

}  // namespace

std::optional<int> aligned_score(std::string_view query, std::string_view candidate, const Weights& w) {
  thread_local Texts t;
  thread_local std::vector<long> best, next;
  switch (prepare(query, candidate, t)) {
    case Prepared::EmptyQuery: return 0;
    case Prepared::NoPlacement: return std::nullopt;
    case Prepared::Ready: break;
  }
  const std::vector<UChar32>& c = t.c;
  const size_t m = t.q.size();

  // best[i]: the best score with the current query character matched at i (none: no
  // placement). A gap of g characters costs gap_start + (g - 1) * gap_extension, so the
  // best earlier placement is carried as a running maximum of score - j * gap_extension.
  constexpr long kNone = std::numeric_limits<long>::min() / 4;
  best.assign(c.size(), kNone);
  next.assign(c.size(), kNone);
  for (size_t k = 0; k < m; ++k) {
    long carried = kNone;  // max over j <= i - 2 of best[j] - j * gap_extension
    for (size_t i = 0; i < c.size(); ++i) {
      if (k > 0 && i >= 2 && best[i - 2] != kNone)
        carried = std::max(carried, best[i - 2] - static_cast<long>(i - 2) * w.gap_extension);
      next[i] = kNone;
      if (!t.same(k, i)) continue;
      const bool exact = t.q[k] == c[i];
      long here =
          w.match + place_bonus(c, i, w) * (k == 0 ? w.first_multiplier : 1) + (exact ? 0 : w.case_mismatch);
      if (k == 0) {
        next[i] = here;
        continue;
      }
      long from = kNone;
      if (i >= 1 && best[i - 1] != kNone) from = best[i - 1] + w.consecutive;
      if (carried != kNone) {
        // A gap from j to i skips i - j - 1 characters.
        const long gap_from =
            carried + static_cast<long>(i) * w.gap_extension - 2L * w.gap_extension + w.gap_start;
        from = std::max(from, gap_from);
      }
      if (from != kNone) next[i] = from + here;
    }
    std::swap(best, next);
  }
  const long top = *std::max_element(best.begin(), best.end());
  if (top == kNone) return std::nullopt;
  return static_cast<int>(top);
}

std::optional<AlignedMatch> aligned_match(std::string_view query, std::string_view candidate,
                                          const Weights& w) {
  thread_local Texts t;
  thread_local std::vector<long> score;
  thread_local std::vector<size_t> from_index;
  switch (prepare(query, candidate, t)) {
    case Prepared::EmptyQuery: return AlignedMatch{};
    case Prepared::NoPlacement: return std::nullopt;
    case Prepared::Ready: break;
  }
  const std::vector<UChar32>& q = t.q;
  const std::vector<UChar32>& c = t.c;
  const size_t n = c.size(), m = q.size();

  // The same recurrence as aligned_score, with every row kept and the placement each
  // cell came from, so the best alignment can be walked back.
  constexpr long kNone = std::numeric_limits<long>::min() / 4;
  constexpr size_t kNoFrom = static_cast<size_t>(-1);
  score.assign(m * n, kNone);
  from_index.assign(m * n, kNoFrom);
  for (size_t k = 0; k < m; ++k) {
    long carried = kNone;
    size_t carried_at = kNoFrom;
    const long* prev = k > 0 ? &score[(k - 1) * n] : nullptr;
    for (size_t i = 0; i < n; ++i) {
      if (k > 0 && i >= 2 && prev[i - 2] != kNone) {
        const long v = prev[i - 2] - static_cast<long>(i - 2) * w.gap_extension;
        if (v > carried) {
          carried = v;
          carried_at = i - 2;
        }
      }
      if (!t.same(k, i)) continue;
      const bool exact = q[k] == c[i];
      const long here =
          w.match + place_bonus(c, i, w) * (k == 0 ? w.first_multiplier : 1) + (exact ? 0 : w.case_mismatch);
      if (k == 0) {
        score[i] = here;
        continue;
      }
      long best_from = kNone;
      size_t at = kNoFrom;
      if (i >= 1 && prev[i - 1] != kNone) {
        best_from = prev[i - 1] + w.consecutive;
        at = i - 1;
      }
      if (carried != kNone) {
        const long gap_from =
            carried + static_cast<long>(i) * w.gap_extension - 2L * w.gap_extension + w.gap_start;
        if (gap_from > best_from) {
          best_from = gap_from;
          at = carried_at;
        }
      }
      if (best_from != kNone) {
        score[k * n + i] = best_from + here;
        from_index[k * n + i] = at;
      }
    }
  }
  const long* last = &score[(m - 1) * n];
  const size_t end = static_cast<size_t>(std::max_element(last, last + n) - last);
  if (last[end] == kNone) return std::nullopt;
  AlignedMatch out;
  out.score = static_cast<int>(last[end]);
  out.positions.resize(m);
  size_t i = end;
  for (size_t k = m; k-- > 0;) {
    out.positions[k] = i;
    if (k > 0) i = from_index[k * n + i];
  }
  return out;
}

bool accepts(std::string_view query, std::string_view candidate) {
  const std::vector<UChar32> q = scalars(query);
  if (q.empty()) return true;
  const bool fold = std::none_of(q.begin(), q.end(), [](UChar32 ch) { return ch >= 'A' && ch <= 'Z'; });
  auto ascii_lower = [](UChar32 ch) { return ch >= 'A' && ch <= 'Z' ? ch + ('a' - 'A') : ch; };
  size_t k = 0;
  for (size_t i = 0; i < candidate.size() && k < q.size();) {
    const int32_t decoded = unicode::next_scalar(candidate, i);
    const UChar32 ch = decoded < 0 ? 0xFFFD : decoded;
    if (ch == q[k] || (fold && ascii_lower(ch) == ascii_lower(q[k]))) ++k;
  }
  return k == q.size();
}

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
