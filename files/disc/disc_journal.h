// The rollback journal of an image changed in place: the old contents of the
// bytes about to be written are written aside and synced first, the image is
// then changed and synced, and the journal removed. Whoever opens the image
// next and finds a journal puts the old contents back, so that a kill or a
// power cut leaves the image either as it was or as it was meant to become.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::disc {

// Bytes to put at an offset of the image.
struct ImageChange {
    uint64_t offset = 0;
    std::string bytes;
};

// Reads `size` bytes at `offset`; false with errno set (EIO for an end of
// file before them).
bool ReadExactly(int fd, char* bytes, size_t size, uint64_t offset);

// Where the journal of an image file lies: beside it.
std::string JournalPathOf(std::string_view imagePath);

enum class Recovery { NoJournal, Restored, Discarded };

// Rolls back a journal left by an interrupted change of the image open as
// `imageFd` (for reading and writing): Restored when the old contents were
// put back, Discarded for a journal that was never completed (the image was
// not touched yet). False, with the reason, when it cannot be done; the
// journal then stays for the next try.
bool RecoverImage(int imageFd, std::string_view imagePath, Recovery& recovery, std::string& reason);

// Writes the changes into the image under a journal. False with the reason
// when something failed; a failure after the image was touched is rolled
// back from the journal before returning where the system allows it.
bool ChangeImage(int imageFd, std::string_view imagePath, const std::vector<ImageChange>& changes,
                 std::string& reason);

}  // namespace vexa::disc
