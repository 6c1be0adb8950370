// The record's bytes: round trip, field encodings, text stores that keep the bytes behind.
#include <gtest/gtest.h>

#include <cmath>

#include "record/config_record.hpp"
#include "support/files.hpp"

namespace vozodor::record {
namespace {

using test_support::Bytes;

// Checks the record against raw byte offsets, so that a change of layout or encoding shows up even
// when setters and getters still agree with each other. Tests plant or read bytes directly and
// compare them with what the field accessors do. Input given as bytes must not exceed the record's
// size; a shorter one leaves zeros behind it.
ConfigRecord from(const Bytes& bytes) {
  ConfigRecord::Bytes raw{};
  std::copy(bytes.begin(), bytes.end(), raw.begin());
  return ConfigRecord(raw);
}

Bytes slice(const ConfigRecord& r, std::size_t offset, std::size_t size) {
  return Bytes(r.bytes().begin() + static_cast<std::ptrdiff_t>(offset),
               r.bytes().begin() + static_cast<std::ptrdiff_t>(offset + size));
}

TEST(ConfigRecord, RewritingARealWithItsOwnValueKeepsItsBitsNanPayloadsIncluded) {
  ConfigRecord r;
  const Bytes nan_with_payload{0x01, 0x00, 0xC0, 0x7F};
  std::copy(nan_with_payload.begin(), nan_with_payload.end(), r.bytes().begin() + 2);
  // Compared as bytes afterwards, since a NaN never equals itself and a lost payload bit would go
  // unnoticed.
  r.set_real(kPointsPerKbUp, r.real(kPointsPerKbUp));
  EXPECT_EQ(slice(r, 2, 4), nan_with_payload);
}

TEST(ConfigRecord, FieldsEncodeLittleEndian) {
  ConfigRecord r;
  r.set_users_listed(10);
  r.set_real(kPointsPerKbUp, 2.5f);
  r.set_real(kPointsPerKbDown, -0.5f);
  EXPECT_EQ(slice(r, 0, 2), (Bytes{0x0A, 0x00}));
  // 2.5f is 0x40200000, stored lowest byte first.
  EXPECT_EQ(slice(r, 2, 4), (Bytes{0x00, 0x00, 0x20, 0x40}));
  EXPECT_EQ(slice(r, 6, 4), (Bytes{0x00, 0x00, 0x00, 0xBF}));
  r.bytes()[0] = 0xFF;
  r.bytes()[1] = 0xFF;
  // The count is a signed 16-bit value, so FF FF reads as -1, not 65535.
  EXPECT_EQ(r.users_listed(), -1);
  EXPECT_EQ(r.real(kPointsPerKbDown), -0.5f);
}

TEST(ConfigRecord, StoringATextChangesOnlyTheBytesUpToItsTerminator) {
  // A patterned fill makes a stray write anywhere in the record visible.
  ConfigRecord r = from(test_support::pattern_bytes(kRecordSize, 7));
  const TextField field = kUserFilePath;
  const std::string old_text = "abcdef";
  std::copy(old_text.begin(), old_text.end(), r.bytes().begin() + 26);
  r.bytes()[26 + 6] = 0;
  const Bytes with_old(r.bytes().begin(), r.bytes().end());

  r.set_text(field, "xy");

  EXPECT_EQ(r.text(field), "xy");
  Bytes expected = with_old;
  expected[26] = 'x';
  expected[27] = 'y';
  expected[28] = 0;
  EXPECT_EQ(Bytes(r.bytes().begin(), r.bytes().end()), expected);
  // Only 26 to 28 change, so the tail of "abcdef" survives behind the new terminator.
  EXPECT_EQ(slice(r, 29, 4), (Bytes{'d', 'e', 'f', 0}));
}

TEST(ConfigRecord, TextWithoutTerminatorShowsItsWidthAndNoMore) {
  ConfigRecord r;
  for (std::size_t i = 0; i < 20; ++i) {
    r.bytes()[826 + i] = 'k';
  }
  // A read running past the 20 bytes of slot 1 would pick up this letter.
  r.bytes()[846] = 'Z';  // the next slot's first byte
  EXPECT_EQ(r.text(row_colour(1)), std::string(20, 'k'));
  EXPECT_EQ(r.text(row_colour(2)), "Z");
}

TEST(ConfigRecord, SlotAndEntryOffsets) {
  EXPECT_EQ(row_colour(1).offset, 826u);
  EXPECT_EQ(row_colour(11).offset, 1026u);
  EXPECT_EQ(excluded_name(1).offset, 1046u);
  EXPECT_EQ(excluded_name(5).offset, 1174u);
  // The last entry must end exactly where the record does.
  EXPECT_EQ(excluded_name(5).offset + excluded_name(5).width, kRecordSize);
}

}  // namespace
}  // namespace vozodor::record
