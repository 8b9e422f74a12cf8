#pragma once
// A caller's record as a reader finds it when the caller did not clear it:
// every byte a marker, and more marker bytes right behind the record. What
// the reader leaves alone keeps the marker, and a copy that runs past the
// record's end shows in the bytes behind it.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tavo {
namespace testing {

template <typename Record>
struct MarkedRecord {
  static constexpr unsigned char kMarker = 0x55;

  explicit MarkedRecord(unsigned char marker = kMarker) : marker(marker) {
    std::memset(&record, marker, sizeof record);
    std::memset(behind, marker, sizeof behind);
  }

  // Every byte of `field`, a part of the record, still holds the marker.
  template <typename Field>
  bool untouched(const Field& field) const {
    return allMarker(&field, sizeof field);
  }
  bool recordUntouched() const { return untouched(record); }
  bool nothingWrittenBehind() const { return untouched(behind); }
  bool allUntouched() const { return recordUntouched() && nothingWrittenBehind(); }

  Record record;
  unsigned char behind[16];
  unsigned char marker;

 private:
  bool allMarker(const void* start, size_t size) const {
    const auto* bytes = static_cast<const unsigned char*>(start);
    for (size_t i = 0; i < size; ++i) {
      if (bytes[i] != marker) return false;
    }
    return true;
  }
};

}  // namespace testing
}  // namespace tavo
