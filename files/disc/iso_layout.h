// Where an ISO 9660 file system keeps what the disc code reads of it: the
// volume descriptors and the fields of a directory record.
#pragma once

#include <cstdint>

namespace vexa::disc {

// Volume descriptors from sector 16 on: their types, and where the root's
// directory record lies in a primary or supplementary one.
constexpr uint32_t kFirstDescriptor = 16;
constexpr uint8_t kPrimaryDescriptor = 1;
constexpr uint8_t kSupplementaryDescriptor = 2;
constexpr uint8_t kTerminatorDescriptor = 255;
constexpr uint32_t kDescriptorRoot = 156;
// Offsets in a directory record.
constexpr uint32_t kRecordExtent = 2;
constexpr uint32_t kRecordSize = 10;
constexpr uint32_t kRecordFlags = 25;
constexpr uint8_t kFlagDirectory = 0x02;
constexpr uint32_t kRecordNameLength = 32;
constexpr uint32_t kRecordName = 33;

}  // namespace vexa::disc
