/*
 * Reads typed values out of TIFF directory entries. An entry keeps its values either in an owned
 * byte buffer or as one value of at most four bytes in its value slot, as OwnsBuffer decides.
 * RawValue fetches element i from whichever place holds it. EntryUnsigned, EntrySigned and
 * EntryFloat convert between integer, rational and floating types by calling one another. The tag
 * overloads take the first entry with the tag and raise an error when there is none, while
 * EntryUnsignedOr returns a fallback instead.
 */
#include "readers/tiff/TiffEntry.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "foundation/Exceptions.h"

namespace orbelin {

namespace {

struct TFieldType {
  unsigned size;
  const char* name;
};

// Indexed directly by the field type code, so the order of the rows must follow the codes. Row 0
// has size 0 and serves as the unknown type.
constexpr TFieldType kFieldTypes[] = {
    {0, "Unknown"},         {1, "Byte"},        {1, "ASCII"},     {2, "Small"},        {4, "Long"},
    {8, "Rational"},        {1, "Signed byte"}, {1, "Undefined"}, {2, "Signed small"}, {4, "Signed long"},
    {8, "Signed rational"}, {4, "Float"},       {8, "Double"},
};

[[noreturn]] void RaiseIncompatible(const tIFDItem& entry, const char* target) {
  RaiseErrorFmt<Exception>("Incompatible types: cannot convert \"%s\" to \"%s\".", FieldTypeName(entry.type), target);
}

// For rationals, count is the number of pairs. RawValue's own buffer check guards the two 32-bit
// halves of each pair.
void CheckIndex(const tIFDItem& entry, uint32_t i) {
  if (i >= entry.count)
    RaiseErrorFmt<EArgumentOutOfRange>("Out of range: Item[%d] does not exist.", static_cast<int>(i));
}

// Element i of type T, from the buffer when the entry owns one, else from the value slot
// (which holds at most one value of at most 4 bytes, low bytes first).
template <class T>
T RawValue(const tIFDItem& entry, uint32_t i) {
  T result{};
  // The slot path ignores i. It is reached only when count is at most 1, where CheckIndex has
  // already limited i to 0.
  if (entry.OwnsBuffer()) {
    const size_t at = static_cast<size_t>(i) * sizeof(T);
    if (at + sizeof(T) > entry.buffer.size())
      RaiseErrorFmt<EArgumentOutOfRange>("Out of range: Item[%d] does not exist.", static_cast<int>(i));
    std::memcpy(&result, entry.buffer.data() + at, sizeof(T));
  } else if constexpr (sizeof(T) <= sizeof(entry.value)) {
    std::memcpy(&result, &entry.value, sizeof(T));
  } else {
    // A type wider than the four-byte slot cannot be read from it.
    RaiseErrorFmt<EArgumentOutOfRange>("Out of range: Item[%d] does not exist.", static_cast<int>(i));
  }
  return result;
}

// Round half to even, saturating at the ends of the 64-bit range, NaN as 0.
int64_t RoundToInt64(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::nearbyint(value);
  if (rounded <= static_cast<double>(std::numeric_limits<int64_t>::min())) return std::numeric_limits<int64_t>::min();
  // The cast of the int64 maximum to double is 2^63, so values at or beyond it saturate instead of
  // overflowing the conversion. Under the default rounding mode, 2.5 gives 2 and 3.5 gives 4.
  if (rounded >= static_cast<double>(std::numeric_limits<int64_t>::max())) return std::numeric_limits<int64_t>::max();
  return static_cast<int64_t>(rounded);
}

const tIFDItem& RequireEntry(const tIFDItems& entries, uint16_t tag) {
  const tIFDItem* entry = FindEntry(entries, tag);
  if (!entry) RaiseErrorFmt<Exception>("Tag %u not found.", static_cast<unsigned>(tag));
  return *entry;
}

}  // namespace

unsigned FieldTypeSize(uint16_t type) { return type <= kLastKnownFieldType ? kFieldTypes[type].size : 0; }

const char* FieldTypeName(uint16_t type) {
  return type <= kLastKnownFieldType ? kFieldTypes[type].name : kFieldTypes[0].name;
}

bool tIFDItem::OwnsBuffer() const {
  // An ASCII, undefined, rational or double entry uses a buffer even with a single value. Only a
  // lone byte, short, long or float stays in the slot.
  return count > 1 || type == ftAscii || type == ftRational || type == ftUndefined || type == ftSignedRational ||
         type == ftDouble;
}

uint32_t EntryUnsigned(const tIFDItem& entry, uint32_t i) {
  CheckIndex(entry, i);
  switch (entry.type) {
    case ftByte:
      return RawValue<uint8_t>(entry, i);
    case ftShort:
      return RawValue<uint16_t>(entry, i);
    case ftLong:
      return RawValue<uint32_t>(entry, i);
    case ftSignedByte:
    case ftSignedShort:
    case ftSignedLong:
      // Signed values are reinterpreted, so -1 comes back as 4294967295.
      return static_cast<uint32_t>(EntrySigned(entry, i));
    case ftRational:
    case ftSignedRational:
    case ftFloat:
    case ftDouble:
      // Floating and rational values are rounded and then cut to 32 bits: a rational 7/2 gives 4.
      return static_cast<uint32_t>(RoundToInt64(EntryFloat(entry, i)));
    default:
      RaiseIncompatible(entry, "Long");
  }
}

int32_t EntrySigned(const tIFDItem& entry, uint32_t i) {
  CheckIndex(entry, i);
  switch (entry.type) {
    case ftSignedByte:
      return RawValue<int8_t>(entry, i);
    case ftSignedShort:
      return RawValue<int16_t>(entry, i);
    case ftSignedLong:
      return RawValue<int32_t>(entry, i);
    case ftByte:
    case ftShort:
    case ftLong:
      // Unsigned values above the int32 maximum wrap, so 4294967295 becomes -1.
      return static_cast<int32_t>(EntryUnsigned(entry, i));
    case ftRational:
    case ftSignedRational:
    case ftFloat:
    case ftDouble:
      return static_cast<int32_t>(RoundToInt64(EntryFloat(entry, i)));
    default:
      RaiseIncompatible(entry, "Signed long");
  }
}

double EntryFloat(const tIFDItem& entry, uint32_t i) {
  CheckIndex(entry, i);
  switch (entry.type) {
    case ftRational: {
      // Rational element i is the pair at 32-bit positions 2i and 2i + 1. A zero denominator gives
      // 0 instead of infinity or NaN, and 72/1 gives 72.0.
      const uint32_t numerator = RawValue<uint32_t>(entry, 2 * i);
      const uint32_t denominator = RawValue<uint32_t>(entry, 2 * i + 1);
      return denominator == 0 ? 0.0 : static_cast<double>(numerator) / denominator;
    }
    case ftSignedRational: {
      const int32_t numerator = RawValue<int32_t>(entry, 2 * i);
      const int32_t denominator = RawValue<int32_t>(entry, 2 * i + 1);
      return denominator == 0 ? 0.0 : static_cast<double>(numerator) / denominator;
    }
    case ftFloat:
      return RawValue<float>(entry, i);
    case ftDouble:
      return RawValue<double>(entry, i);
    case ftByte:
    case ftShort:
    case ftLong:
      // The integer conversions never call back into EntryFloat for integer types, so this
      // delegation cannot loop.
      return EntryUnsigned(entry, i);
    case ftSignedByte:
    case ftSignedShort:
    case ftSignedLong:
      return EntrySigned(entry, i);
    default:
      RaiseIncompatible(entry, "Double");
  }
}

const tIFDItem* FindEntry(const tIFDItems& entries, uint16_t tag) {
  for (const auto& entry : entries)
    if (entry.tag == tag) return &entry;
  return nullptr;
}

uint32_t EntryUnsigned(const tIFDItems& entries, uint16_t tag, uint32_t i) {
  return EntryUnsigned(RequireEntry(entries, tag), i);
}

int32_t EntrySigned(const tIFDItems& entries, uint16_t tag, uint32_t i) {
  return EntrySigned(RequireEntry(entries, tag), i);
}

double EntryFloat(const tIFDItems& entries, uint16_t tag, uint32_t i) {
  return EntryFloat(RequireEntry(entries, tag), i);
}

uint32_t EntryUnsignedOr(const tIFDItems& entries, uint16_t tag, uint32_t fallback, uint32_t i) {
  const tIFDItem* entry = FindEntry(entries, tag);
  // Only a missing tag gives the fallback. A present entry of an incompatible type, or too short
  // for i, still raises.
  return entry ? EntryUnsigned(*entry, i) : fallback;
}

}  // namespace orbelin
