#pragma once

#include <cstddef>
#include <cstdint>

// The IEEE registries as generated at build time (ieee/ieee_table_generator.cpp): three tables sorted
// by key, one per prefix length, with offsets into one pool of NUL-terminated organisation names.
// `large` holds MA-L (24-bit keys), `medium` MA-M (28-bit), `small` MA-S and IAB (36-bit).
namespace IeeeTable {

extern const char names[];
extern const std::uint64_t largeKeys[];
extern const std::uint32_t largeNames[];
extern const std::size_t largeCount;
extern const std::uint64_t mediumKeys[];
extern const std::uint32_t mediumNames[];
extern const std::size_t mediumCount;
extern const std::uint64_t smallKeys[];
extern const std::uint32_t smallNames[];
extern const std::size_t smallCount;

} // namespace IeeeTable
