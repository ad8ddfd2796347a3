#pragma once
// Identifier types: each wraps one text and is a type of its own, so an account id
// cannot stand where a security id is expected. Notes, tags, attachments, drawings and
// workspaces get minted ids: prefix, clock reading in nanoseconds, "-", counter.

#include <atomic>
#include <compare>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vek::core {

namespace ids {
// Clock readings of the two minting families (0 when the clock cannot be expressed).
std::string signed_nanos_now();    // signed 64-bit nanoseconds since 1970
std::string unsigned_nanos_now();  // unsigned 128-bit nanoseconds since 1970
struct NotMinted {};
struct SignedClock {};
struct UnsignedClock {};
}  // namespace ids

template <class Tag>
class Id {
 public:
  Id() = default;
  explicit Id(std::string text) : text_(std::move(text)) {}

  const std::string& str() const { return text_; }
  bool empty() const { return text_.empty(); }

  // A fresh id; counters are process-wide and never reset.
  static Id mint() requires(!std::is_same_v<typename Tag::Clock, ids::NotMinted>) {
    static std::atomic<uint64_t> counter{Tag::kFirstCounter};
    const uint64_t n = counter.fetch_add(1, std::memory_order_relaxed);
    std::string clock = std::is_same_v<typename Tag::Clock, ids::SignedClock> ? ids::signed_nanos_now()
                                                                              : ids::unsigned_nanos_now();
    return Id(std::string(Tag::kPrefix) + clock + "-" + std::to_string(n));
  }

  friend bool operator==(const Id&, const Id&) = default;
  friend std::strong_ordering operator<=>(const Id& a, const Id& b) { return a.text_ <=> b.text_; }

 private:
  std::string text_;
};

namespace id_tags {
struct Account {
  using Clock = ids::NotMinted;
};
struct Security {
  using Clock = ids::NotMinted;
};
struct Transaction {
  using Clock = ids::NotMinted;
};
struct Holding {
  using Clock = ids::NotMinted;
};
struct Lot {
  using Clock = ids::NotMinted;
};
struct UserEvent {
  using Clock = ids::SignedClock;
  static constexpr std::string_view kPrefix = "ue-";
  static constexpr uint64_t kFirstCounter = 1;
};
struct Drawing {
  using Clock = ids::SignedClock;
  static constexpr std::string_view kPrefix = "d-";
  static constexpr uint64_t kFirstCounter = 1;
};
struct Attachment {
  using Clock = ids::SignedClock;
  static constexpr std::string_view kPrefix = "att-";
  static constexpr uint64_t kFirstCounter = 1;
};
struct Tag {
  using Clock = ids::UnsignedClock;
  static constexpr std::string_view kPrefix = "tag-";
  static constexpr uint64_t kFirstCounter = 0;
};
struct Workspace {
  using Clock = ids::UnsignedClock;
  static constexpr std::string_view kPrefix = "ws-";
  static constexpr uint64_t kFirstCounter = 0;
};
}  // namespace id_tags

using AccountId = Id<id_tags::Account>;          // chosen by whoever creates the account
using SecurityId = Id<id_tags::Security>;        // the ticker in upper case
using TransactionId = Id<id_tags::Transaction>;  // chosen by whoever records it
using HoldingId = Id<id_tags::Holding>;          // account id, "-", security id
using LotId = Id<id_tags::Lot>;                  // the id of the Buy that opened the lot
using UserEventId = Id<id_tags::UserEvent>;
using DrawingId = Id<id_tags::Drawing>;
using AttachmentId = Id<id_tags::Attachment>;
using TagId = Id<id_tags::Tag>;
using WorkspaceId = Id<id_tags::Workspace>;

HoldingId holding_id(const AccountId& account, const SecurityId& security);

}  // namespace vek::core

template <class Tag>
struct std::hash<vek::core::Id<Tag>> {
  size_t operator()(const vek::core::Id<Tag>& id) const noexcept {
    return std::hash<std::string>{}(id.str());
  }
};
