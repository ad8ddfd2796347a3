#pragma once
// The error of the age file layer.

#include <string>

#include "core/result.h"

namespace vek::data::age {

struct Error {
  enum class Kind {
    IdentityParse,  // an identity or recipient text does not parse
    Header,         // not an age file, or a malformed or truncated header
    NoMatch,        // no stanza opens with the key, header MAC mismatch, work factor too high
    Payload,        // damaged or truncated payload
    Encrypt,        // setting up the encryption failed
  };
  // What a NoMatch says of the key: it opened no stanza, it opened one but the header's
  // MAC fails (the header was changed), or the header asks for more work than allowed.
  enum class KeyCheck { Unknown, Refused, HeaderChanged, TooMuchWork };
  Kind kind;
  std::string message;
  KeyCheck key = KeyCheck::Unknown;
};

template <class T>
using AgeResult = Result<T, Error>;

}  // namespace vek::data::age
