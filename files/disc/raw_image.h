// A raw Mode 2 Form 1 image made from an ISO: each 2048-byte sector becomes
// a 2352-byte one with its sync, header, subheader, EDC and ECC; the
// subheader marks the last sector of each file and directory, and of the
// volume descriptors, as the end of a record and of a file.
#pragma once

#include <string>
#include <string_view>

namespace vexa::disc {

class DiscImage;

// The raw image of an open ISO and the CUE sheet that names its BIN by
// `binName`. False with the reason when the ISO is raw or cannot be read.
bool MakeRawImage(const DiscImage& iso, std::string_view binName, std::string& bin, std::string& cue,
                  std::string& reason);
// The same for the ISO at `isoPath`, opened for it.
bool MakeRawImage(std::string_view isoPath, std::string_view binName, std::string& bin, std::string& cue,
                  std::string& reason);

}  // namespace vexa::disc
