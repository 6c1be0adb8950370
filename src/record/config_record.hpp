// The configuration record: its 1206 bytes, their layout, and named access to the fields.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vozodor::record {

inline constexpr std::size_t kRecordSize = 1206;

// A fixed-width text field: 8-bit characters ended by a zero byte inside the field.
struct TextField {
  std::size_t offset;
  std::size_t width;
};

// A little-endian two's-complement 16-bit field.
struct IntegerField {
  std::size_t offset;
};

// A little-endian IEEE 754 single-precision field.
struct RealField {
  std::size_t offset;
};

inline constexpr IntegerField kUsersListed{0};
inline constexpr RealField kPointsPerKbUp{2};
inline constexpr RealField kPointsPerKbDown{6};
inline constexpr RealField kPointsPerCall{10};
inline constexpr RealField kPointsPerFileUp{14};
inline constexpr RealField kPointsPerFileDown{18};
inline constexpr RealField kPointsPerMessage{22};
inline constexpr TextField kUserFilePath{26, 200};
inline constexpr TextField kBulletinPath{226, 200};
inline constexpr std::size_t kReservedOffset = 426;
inline constexpr std::size_t kReservedSize = 400;
inline constexpr std::size_t kRowColoursOffset = 826;
inline constexpr std::size_t kRowColourWidth = 20;
inline constexpr int kRowColourSlots = 11;
inline constexpr std::size_t kExcludedNamesOffset = 1046;
inline constexpr std::size_t kExcludedNameWidth = 32;
inline constexpr int kExcludedNameEntries = 5;

// Slot 1 to 11 of `row_colours`.
constexpr TextField row_colour(int slot) {
  return {kRowColoursOffset + kRowColourWidth * static_cast<std::size_t>(slot - 1),
          kRowColourWidth};
}

// Entry 1 to 5 of `excluded_names`.
constexpr TextField excluded_name(int entry) {
  return {kExcludedNamesOffset + kExcludedNameWidth * static_cast<std::size_t>(entry - 1),
          kExcludedNameWidth};
}

// One row of the file layout, in file order.
struct LayoutEntry {
  std::string_view name;
  std::size_t offset;
  std::size_t size;
};

inline constexpr std::array<LayoutEntry, 12> kLayout{{
    {"users_listed", kUsersListed.offset, 2},
    {"points_per_kb_up", kPointsPerKbUp.offset, 4},
    {"points_per_kb_down", kPointsPerKbDown.offset, 4},
    {"points_per_call", kPointsPerCall.offset, 4},
    {"points_per_file_up", kPointsPerFileUp.offset, 4},
    {"points_per_file_down", kPointsPerFileDown.offset, 4},
    {"points_per_message", kPointsPerMessage.offset, 4},
    {"user_file_path", kUserFilePath.offset, kUserFilePath.width},
    {"bulletin_path", kBulletinPath.offset, kBulletinPath.width},
    {"reserved", kReservedOffset, kReservedSize},
    {"row_colours", kRowColoursOffset, kRowColourWidth* kRowColourSlots},
    {"excluded_names", kExcludedNamesOffset, kExcludedNameWidth* kExcludedNameEntries},
}};

constexpr bool layout_is_contiguous() {
  std::size_t next = 0;
  for (const LayoutEntry& e : kLayout) {
    if (e.offset != next) {
      return false;
    }
    next += e.size;
  }
  return next == kRecordSize;
}
static_assert(layout_is_contiguous(), "the fields must follow one another and fill 1206 bytes");

// The record is its bytes; every accessor encodes or decodes in place.
class ConfigRecord {
 public:
  using Bytes = std::array<std::uint8_t, kRecordSize>;

  ConfigRecord() = default;
  explicit ConfigRecord(const Bytes& bytes) : bytes_(bytes) {}

  const Bytes& bytes() const { return bytes_; }
  Bytes& bytes() { return bytes_; }

  // Sets all 1206 bytes to zero, as for a new file.
  void clear() { bytes_.fill(0); }

  std::int16_t integer(IntegerField field) const;
  void set_integer(IntegerField field, std::int16_t value);

  std::int16_t users_listed() const { return integer(kUsersListed); }
  void set_users_listed(std::int16_t value) { set_integer(kUsersListed, value); }

  float real(RealField field) const;
  void set_real(RealField field, float value);
  // The real's four bytes as they are: a NaN's bits survive only here on 32-bit x86, where a
  // float returned or passed through the x87 registers comes back quieted.
  std::uint32_t real_bits(RealField field) const;
  void set_real_bits(RealField field, std::uint32_t bits);

  // Gives the text up to its terminator, or the whole field when it holds none.
  std::string_view text(TextField field) const;
  // Stores a text of at most width - 1 characters and its terminator; bytes behind stay.
  void set_text(TextField field, std::string_view text);

 private:
  Bytes bytes_{};
};

}  // namespace vozodor::record
