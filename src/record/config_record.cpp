// Little-endian encoding of the record's fields.
#include "record/config_record.hpp"

#include <bit>
#include <cassert>
#include <cstring>

namespace vozodor::record {

std::int16_t ConfigRecord::integer(IntegerField field) const {
  const auto raw =
      static_cast<std::uint16_t>(bytes_[field.offset] | (bytes_[field.offset + 1] << 8));
  return static_cast<std::int16_t>(raw);
}

void ConfigRecord::set_integer(IntegerField field, std::int16_t value) {
  const auto raw = static_cast<std::uint16_t>(value);
  bytes_[field.offset] = static_cast<std::uint8_t>(raw & 0xFFu);
  bytes_[field.offset + 1] = static_cast<std::uint8_t>(raw >> 8);
}

float ConfigRecord::real(RealField field) const { return std::bit_cast<float>(real_bits(field)); }

void ConfigRecord::set_real(RealField field, float value) {
  set_real_bits(field, std::bit_cast<std::uint32_t>(value));
}

std::uint32_t ConfigRecord::real_bits(RealField field) const {
  std::uint32_t raw = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    raw |= static_cast<std::uint32_t>(bytes_[field.offset + i]) << (8 * i);
  }
  return raw;
}

void ConfigRecord::set_real_bits(RealField field, std::uint32_t bits) {
  for (std::size_t i = 0; i < 4; ++i) {
    bytes_[field.offset + i] = static_cast<std::uint8_t>((bits >> (8 * i)) & 0xFFu);
  }
}

std::string_view ConfigRecord::text(TextField field) const {
  const char* start = reinterpret_cast<const char*>(bytes_.data() + field.offset);
  // Never read beyond the field: a field without terminator shows its whole width.
  const void* nul = std::memchr(start, 0, field.width);
  const std::size_t length = nul != nullptr
                                 ? static_cast<std::size_t>(static_cast<const char*>(nul) - start)
                                 : field.width;
  return {start, length};
}

void ConfigRecord::set_text(TextField field, std::string_view text) {
  // Callers refuse longer texts; the cut only keeps a mistake inside the field.
  assert(text.size() < field.width);
  const std::size_t length = text.size() < field.width ? text.size() : field.width - 1;
  if (length > 0) {  // an empty view may have no data pointer at all
    std::memcpy(bytes_.data() + field.offset, text.data(), length);
  }
  bytes_[field.offset + length] = 0;
}

}  // namespace vozodor::record
