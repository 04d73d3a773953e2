// The rollback journal: a change and its journal, and what opening the
// image makes of journals left behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "files/disc/disc_journal.h"
#include "files/disc/sector_codes.h"
#include "support/test_support.h"

namespace vexa::test {
namespace {

using namespace vexa::disc;

// Writes the least significant byte first: the value 100 in 4 bytes becomes 64 00 00 00 in hex.
// `bytes` must not exceed 8, the width of the value.
void Append(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

// A journal written by hand in its file format: one run of old bytes.
std::string Journal(uint64_t imageSize, uint64_t offset, const std::string& old) {
    // Eight bytes of magic, the image size (8), the number of runs (4), then the run's offset (8)
    // and length (4). The old bytes therefore start at byte 32, and with "old" the whole journal
    // takes 39 bytes.
    std::string bytes = "VEXAJRN1";
    Append(bytes, imageSize, 8);
    Append(bytes, 1, 4);
    Append(bytes, offset, 8);
    Append(bytes, old.size(), 4);
    bytes += old;
    // The checksum covers everything before it, and is computed before Append extends the string.
    Append(bytes, ComputeEdc(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size())), 4);
    return bytes;
}

struct Opened {
    Recovery recovery = Recovery::NoJournal;
    bool ok = false;
    std::string reason;
};

Opened Recover(const std::string& image) {
    Opened opened;
    // Opened for writing as well, since a rollback puts the old bytes back through this
    // descriptor.
    const int fd = ::open(image.c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    opened.ok = RecoverImage(fd, image, opened.recovery, opened.reason);
    ::close(fd);
    return opened;
}

TEST(DiscJournal, AChangeLeavesNoJournal) {
    ScratchDir dir;
    const std::string image = dir.Write("image.bin", std::string(100, 'a'));
    const int fd = ::open(image.c_str(), O_RDWR | O_CLOEXEC);
    std::string reason;
    // The second change fills bytes 98 and 99 and so ends exactly at the image's end, which is
    // still allowed. {99, "RR"} below would reach byte 101.
    EXPECT_TRUE(ChangeImage(fd, image, {{10, "XYZ"}, {98, "QQ"}}, reason)) << reason;
    // A change past the end would make the image longer: refused untouched.
    EXPECT_FALSE(ChangeImage(fd, image, {{0, "b"}, {99, "RR"}}, reason));
    ::close(fd);
    std::string expected(100, 'a');
    expected.replace(10, 3, "XYZ").replace(98, 2, "QQ");
    // The refused call listed a valid change at byte 0 first; the 'a' still there shows that
    // nothing was written before the refusal.
    EXPECT_EQ(ReadFile(image), expected);
    EXPECT_FALSE(std::filesystem::exists(JournalPathOf(image)));
}

// The cut at 30 bytes falls inside the length field, at bytes 28 to 31, and the damaged byte 29
// lies there too. The run at offset 99 would end at 102, past the 100 bytes of the image.
TEST(DiscJournal, JournalsLeftBehind) {
    struct Case {
        const char* what;
        std::string journal;
        bool ok;
        Recovery recovery;
        std::string image;  // afterwards
        bool journalStays;
    } cases[] = {
        {"a complete journal is rolled back", Journal(100, 10, "old"), true, Recovery::Restored,
         std::string(10, 'n') + "old" + std::string(87, 'n'), false},
        {"a journal cut short was never completed: the image was not touched",
         Journal(100, 10, "old").substr(0, 30), true, Recovery::Discarded, std::string(100, 'n'), false},
        {"a damaged byte", Journal(100, 10, "old").replace(29, 1, "?"), true, Recovery::Discarded,
         std::string(100, 'n'), false},
        {"a run past the image's end", Journal(100, 99, "old"), true, Recovery::Discarded, std::string(100, 'n'),
         false},
        {"a journal of an image of another size is left alone", Journal(4096, 10, "old"), false,
         Recovery::NoJournal, std::string(100, 'n'), true},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        const std::string image = dir.Write("image.bin", std::string(100, 'n'));
        // The name is spelled out, so the rollback case also pins where RecoverImage looks for the
        // journal.
        dir.Write("image.bin.vexa-journal", c.journal);
        const Opened opened = Recover(image);
        EXPECT_EQ(opened.ok, c.ok) << c.what << ": " << opened.reason;
        if (c.ok) {
            // A refused image has no recovery result to compare; its reason for staying closed is
            // the size, 4096 against 100.
            EXPECT_EQ(opened.recovery, c.recovery) << c.what;
        }
        EXPECT_EQ(ReadFile(image), c.image) << c.what;
        EXPECT_EQ(std::filesystem::exists(JournalPathOf(image)), c.journalStays) << c.what;
    }
}

}  // namespace
}  // namespace vexa::test
