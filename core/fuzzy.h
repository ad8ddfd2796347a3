#pragma once
// The fuzzy matcher of pickers and palettes: every character of the query must occur in the
// candidate in the same order, not necessarily adjacent. Smart case: case is ignored unless
// the query holds an upper-case letter. A match scores higher when its characters run
// together, start words, and start early.

#include <optional>
#include <string_view>
#include <vector>

namespace vek::core::fuzzy {

// None when the candidate does not hold the query's characters in order; an empty query
// matches everything with score 0.
std::optional<int> match_score(std::string_view query, std::string_view candidate);

// Acceptance alone, with smart case by ASCII letters only: without an ASCII upper-case
// letter in the query, A to Z equal a to z; every other character, accented letters
// included, compares exactly. An empty query accepts everything.
bool accepts(std::string_view query, std::string_view candidate);

// The scores of the aligning matcher, which takes the best-scoring placement of the query
// instead of the first good one. Gaps count only between matched characters.
struct Weights {
  int match = 0;             // each matched character
  int gap_start = 0;         // the first skipped character of a gap
  int gap_extension = 0;     // each further one
  int first_multiplier = 1;  // the place bonus of the query's first character
  int word_start = 0;        // at the start or after white space
  int after_separator = 0;   // after other punctuation
  int case_change = 0;       // lower to upper case, or a letter to a digit
  int consecutive = 0;       // right after the previous match
  int case_mismatch = 0;     // same letter in the other case
};

// As match_score, with the best placement under the weights; case counts only when the
// query holds an ASCII upper-case letter.
std::optional<int> aligned_score(std::string_view query, std::string_view candidate, const Weights& weights);

// The same score with the candidate's matched characters (indices of Unicode scalars,
// ascending) of one best placement. The matrices are kept per thread and reused.
struct AlignedMatch {
  int score = 0;
  std::vector<size_t> positions;
  friend bool operator==(const AlignedMatch&, const AlignedMatch&) = default;
};
std::optional<AlignedMatch> aligned_match(std::string_view query, std::string_view candidate,
                                          const Weights& weights);

}  // namespace vek::core::fuzzy
