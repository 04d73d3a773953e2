// A raw Mode 2 Form 1 image made from an ISO: each 2048-byte sector becomes
// a 2352-byte one with its sync, header, subheader, EDC and ECC; the
// subheader marks the last sector of each file and directory, and of the
// volume descriptors, as the end of a record and of a file.
#pragma once

#include <string>
#include <string_view>

#include "files/atomic_output.h"

namespace vexa::disc {

class DiscImage;

// The raw image of an open ISO, handed to `write` a run of sectors at a
// time, so that an image of any size takes the memory of one run. False with
// the reason when the ISO is raw or cannot be read, or when `write` fails.
bool WriteRawImage(const DiscImage& iso, const PieceWriter& write, std::string& reason);
// The same, whole in `bin`, for small images.
bool MakeRawImage(const DiscImage& iso, std::string& bin, std::string& reason);
// The CUE sheet that names the raw image's BIN by `binName`.
std::string RawCueSheet(std::string_view binName);

}  // namespace vexa::disc
