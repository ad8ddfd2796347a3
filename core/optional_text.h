#pragma once
// A text that may be absent, held in one word. Records kept by the hundred thousand (the
// ledger's memos and subtypes) mostly have none, and an optional string takes 40 bytes
// either way. Reads as an optional string; copies copy the text.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vek::core {

class OptionalText {
 public:
  OptionalText() = default;
  OptionalText(std::nullopt_t) {}                                   // NOLINT(google-explicit-constructor)
  OptionalText(std::string text) : text_(make(std::move(text))) {}  // NOLINT(google-explicit-constructor)
  OptionalText(const char* text) : text_(make(text)) {}             // NOLINT(google-explicit-constructor)
  OptionalText(std::optional<std::string> text)                     // NOLINT(google-explicit-constructor)
      : text_(text ? make(std::move(*text)) : nullptr) {}
  OptionalText(const OptionalText& other) : text_(other.text_ ? make(*other.text_) : nullptr) {}
  OptionalText(OptionalText&&) noexcept = default;
  OptionalText& operator=(const OptionalText& other) {
    if (this != &other) text_ = other.text_ ? make(*other.text_) : nullptr;
    return *this;
  }
  OptionalText& operator=(OptionalText&&) noexcept = default;
  ~OptionalText() = default;

  bool has_value() const { return text_ != nullptr; }
  explicit operator bool() const { return has_value(); }
  const std::string& operator*() const { return *text_; }
  const std::string* operator->() const { return text_.get(); }
  std::string value_or(std::string_view fallback) const { return text_ ? *text_ : std::string(fallback); }
  void reset() { text_.reset(); }
  // As the optional string it reads as, for what takes one.
  std::optional<std::string> optional() const {
    return text_ ? std::optional<std::string>(*text_) : std::nullopt;
  }

  friend bool operator==(const OptionalText& a, const OptionalText& b) {
    return a.has_value() == b.has_value() && (!a.text_ || *a.text_ == *b.text_);
  }
  // Beside an optional string as one: none equals none (the optional's own templates
  // would take an absent right side as unequal to anything).
  friend bool operator==(const OptionalText& a, const std::optional<std::string>& b) {
    return a.has_value() == b.has_value() && (!a.text_ || *a.text_ == *b);
  }
  friend bool operator==(const OptionalText& a, const std::string& b) { return a.text_ && *a.text_ == b; }
  friend bool operator==(const OptionalText& a, const char* b) { return a.text_ && *a.text_ == b; }
  friend bool operator==(const OptionalText& a, std::nullopt_t) { return !a.text_; }

 private:
  static std::unique_ptr<const std::string> make(std::string text) {
    return std::make_unique<const std::string>(std::move(text));
  }

  std::unique_ptr<const std::string> text_;
};

static_assert(sizeof(OptionalText) == sizeof(void*));

}  // namespace vek::core
