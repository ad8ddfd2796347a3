#pragma once
// The one rule for a name, whichever door it comes by (a form, the palette, the agent, a
// statement): what it refuses, how a name from outside is made to pass it, the form two
// names are compared in, and how a refusal quotes text that holds what does not show.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"
#include "core/result.h"

namespace vek::core::name_rule {

inline constexpr size_t kMaxChars = 120;

// The rule for every name a person types (accounts, tags, workspaces, saved views, note
// titles), checked on the trimmed text, in this order: at most `max_chars` characters, no
// control characters, nothing that reverses the text, something that shows, and no invisible
// character anywhere in it (zero-width spaces, word joiners, the byte-order mark, soft
// hyphens, fillers and the other format characters; a zero-width joiner or non-joiner only
// where a script or an emoji sequence joins with it, a variation selector only after a
// character it selects a form of). Each message begins with `what` ("tag name contains
// control characters"); the invisible character is named by its code ("tag name contains
// invisible characters (U+200B)"). An empty name passes: each kind says that in words of its
// own.
Result<Unit, CoreError> check(std::string_view name, std::string_view what, size_t max_chars = kMaxChars);

// The checks a free text field shares with names (an institution, an account number): at
// most `max_chars` characters, no control characters, nothing that reverses the text.
Result<Unit, CoreError> check_text(std::string_view text, std::string_view what, size_t max_chars);

// A name from outside (a statement, a title made a file name) made to pass the rule where
// that keeps its meaning: control characters and line breaks become spaces when they are
// white space and go otherwise, what reverses the text and what does not show goes, runs of
// white space become one space, and a name over `max_chars` is cut at a word with "…". None
// when nothing that shows is left.
std::optional<std::string> clean(std::string_view name, size_t max_chars = kMaxChars);

// The form two names are compared in, so that two that read alike are one name: NFKC with
// case folding (which drops what does not show), runs of white space as one space, trimmed.
std::string key(std::string_view name);
bool same(std::string_view a, std::string_view b);

// The text as a refusal quotes it: each character that does not show (controls, what
// reverses the text, invisible characters) written as its code, "1<U+0007>0".
std::string shown(std::string_view text);

}  // namespace vek::core::name_rule
