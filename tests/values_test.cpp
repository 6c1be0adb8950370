// The value readers and the real display: what a typed line gives, byte for byte as the editors
// read it, and how a stored real is shown.
#include "settings/values.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

namespace vozodor::settings {
namespace {

// Values keep their low 16 bits: 65537 - 65536 is 1, and 32768 becomes -32768. The twenty nines
// give -1 by wrapping, since 10^20 is a multiple of 65536, but stopping at the largest 64-bit
// integer would give -1 too, so that case does not tell the two apart.
TEST(ParseInt, ReadsTheIntegerAtTheStartAndWraps) {
  const struct {
    std::string text;
    std::int16_t value;
  } cases[] = {
      {"  42abc", 42},
      {"+7", 7},
      {"-12", -12},
      {"7.9", 7},
      {"- 5", 0},
      {"abc", 0},
      {"", 0},
      {"65537", 1},
      {"32768", -32768},
      {"\t\n\v\f\r 9", 9},
      {"--5", 0},
      {"-65535", 1},
      {"99999999999999999999", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("text \"" + c.text + "\"");
    EXPECT_EQ(parse_int(c.text), c.value);
  }
}

// The longest number at the start counts, with d as good as e for the exponent. An exponent
// without digits is dropped, so "3e+" is 3, and "0x10" ends after its first 0. The words "inf" and
// "nan" hold no digits and give 0, while a number too large for a double does give infinity.
TEST(ParseReal, ReadsTheRealAtTheStart) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    std::string text;
    double value;
  } cases[] = {
      {"2.5", 2.5},    {" -1.5e1", -15.0},
      {"1d2", 100.0},  {"1D2", 100.0},
      {".5", 0.5},     {"5.", 5.0},
      {"3e", 3.0},     {"3e+", 3.0},
      {"1e2x", 100.0}, {"1.2.3", 1.2},
      {"1,5", 1.0},    {".", 0.0},
      {"-", 0.0},      {"abc", 0.0},
      {"0x10", 0.0},   {"inf", 0.0},
      {"nan", 0.0},    {"", 0.0},
      {"1e400", inf},  {"-1e400", -inf},
      {"+4E-1", 0.4},  {"100.000001", 100.000001},
      {"12 34", 12.0}, {"- 5", 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("text \"" + c.text + "\"");
    EXPECT_EQ(parse_real(c.text), c.value);
  }
}

TEST(ParseReal, SignOfZero) {
  for (const char* text : {"-0", "-0.000", "-.0e5", "-", "-x"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(parse_real(text), 0.0);
    // -0.0 equals 0.0, so the comparison above cannot see the sign.
    EXPECT_FALSE(std::signbit(parse_real(text)));
  }
  // Too small for double precision keeps its sign, as the C conversion does.
  EXPECT_EQ(parse_real("-1e-400"), 0.0);
  EXPECT_TRUE(std::signbit(parse_real("-1e-400")));
  EXPECT_FALSE(std::signbit(parse_real("1e-400")));
}

TEST(FormatReal, OneDecimalHalfToEvenNoSignOnZero) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float value;
    std::string shown;
  } cases[] = {
      {2.5f, "2.5"},
      {0.25f, "0.2"},
      {0.75f, "0.8"},
      {-2.75f, "-2.8"},
      {-0.04f, "0.0"},
      {-100.0f, "-100.0"},
      {-0.0f, "0.0"},
      {0.05f, "0.1"},
      {0.5f, "0.5"},
      {100.0f, "100.0"},
      {inf, "inf"},
      {-inf, "-inf"},
      {nan, "nan"},
      {-nan, "-nan"},
      {1e20f, "100000002004087734272.0"},
      {3.4028235e38f, "340282346638528859811704183484516925440.0"},
      {1e-45f, "0.0"},
      {-1e-45f, "0.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(format_real(c.value), c.shown);
  }
}

// The display is the C library's "%.1f" of the widened value, spelled without it: the two agree
// on floats spread over every exponent and on the floats nearest the ties of the settings' range.
TEST(FormatReal, IsTheCLibrarysOneDecimal) {
  // Gives false on a mismatch, so that the loops below stop at the first one instead of reporting
  // thousands.
  const auto same_as_printf = [](std::uint32_t bits) {
    const auto value = std::bit_cast<float>(bits);
    if (!std::isfinite(value)) {
      return true;
    }
    // The longest text, the largest float negated, takes 42 characters and the final null.
    char expected[64];
    const int length = std::snprintf(expected, sizeof expected, "%.1f", static_cast<double>(value));
    std::string shown(expected, static_cast<std::size_t>(length));
    if (shown == "-0.0") {
      shown = "0.0";
    }
    const bool same = format_real(value) == shown;
    EXPECT_TRUE(same) << std::hex << bits << ": " << format_real(value) << " for " << shown;
    return same;
  };
  // The counter has 64 bits because a 32-bit one would wrap before passing UINT32_MAX and never
  // end the loop. The step leaves about 209 floats for each sign and exponent.
  for (std::uint64_t bits = 0; bits <= UINT32_MAX; bits += 40009) {
    if (!same_as_printf(static_cast<std::uint32_t>(bits))) {
      return;
    }
  }
  // The floats nearest each half tenth from 0.05 to 200.05, and their negatives.
  for (int twentieths = 1; twentieths <= 4001; twentieths += 2) {
    // Odd twentieths are the half tenths: 3 gives 0.15. Neighbouring bit patterns are neighbouring
    // floats, so eight steps each way cover both sides of the tie.
    const auto middle = std::bit_cast<std::uint32_t>(static_cast<float>(twentieths / 20.0));
    for (std::uint32_t bits = middle - 8; bits <= middle + 8; ++bits) {
      if (!same_as_printf(bits) || !same_as_printf(bits | 0x80000000u)) {
        return;
      }
    }
  }
}

// In "  -1d-3x" the number begins at 2, after the blanks, and ends at 7, just past the 3. An
// exponent without digits is left out, so "1e+" ends at 1.
TEST(ScanReal, TheNumberEndsWhereTheEditorsStopReading) {
  const struct {
    const char* text;
    std::size_t begin;
    std::size_t end;
    // Tells a lone sign from a number: "+" spans 0 to 1 yet has no digit.
    bool any_digit;
  } cases[] = {
      {"2.5", 0, 3, true}, {"  -1d-3x", 2, 7, true}, {"1e", 0, 1, true},    {"1e+", 0, 1, true},
      {".5", 0, 2, true},  {"5.", 0, 2, true},       {"1.2.3", 0, 3, true}, {"+", 0, 1, false},
      {"", 0, 0, false},   {"abc", 0, 0, false},     {"e5", 0, 0, false},   {"0000", 0, 4, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const RealScan scan = scan_real(c.text);
    EXPECT_EQ(scan.begin, c.begin);
    EXPECT_EQ(scan.end, c.end);
    EXPECT_EQ(scan.any_digit, c.any_digit);
  }
}

}  // namespace
}  // namespace vozodor::settings
