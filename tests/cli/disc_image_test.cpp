// vexa build --disc and vexa disc against images made by genisoimage and
// read back by libcdio's own utilities (cd-read, iso-read, iso-info, cd-info)
// and by genisoimage's isoinfo.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "files/disc/sector_codes.h"
#include "files/psx_exe.h"
#include "cli/output_safety_support.h"
#include "support/run_command.h"
#include "support/test_support.h"

namespace vexa::test {
namespace {

namespace fs = std::filesystem;

#if defined(VEXA_GENISOIMAGE) && defined(VEXA_CD_READ) && defined(VEXA_ISO_READ) && defined(VEXA_CD_INFO) && \
    defined(VEXA_ISO_INFO) && defined(VEXA_ISOINFO)
constexpr bool kHaveTools = true;
constexpr const char* kGenisoimage = VEXA_GENISOIMAGE;
constexpr const char* kCdRead = VEXA_CD_READ;
constexpr const char* kIsoRead = VEXA_ISO_READ;
constexpr const char* kCdInfo = VEXA_CD_INFO;
constexpr const char* kIsoInfo = VEXA_ISO_INFO;
constexpr const char* kIsoinfo = VEXA_ISOINFO;
#else
constexpr bool kHaveTools = false;
constexpr const char* kGenisoimage = "";
constexpr const char* kCdRead = "";
constexpr const char* kIsoRead = "";
constexpr const char* kCdInfo = "";
constexpr const char* kIsoInfo = "";
constexpr const char* kIsoinfo = "";
#endif

// The boot EXE: 3 sectors, t_addr 80010000, all of it loaded.
constexpr uint32_t kExeSize = 0x1800;

std::string BootExe() {
    PsxExeHeader h;
    h.pc0 = h.tAddr = 0x80010000;
    h.tSize = kExeSize - kPsxExeHeaderSize;
    h.sAddr = kPsxExeDefaultStack;
    std::string bytes = EncodePsxExeHeader(h);
    for (uint32_t i = 0; bytes.size() < kExeSize; ++i) bytes.push_back(static_cast<char>(i * 7 + 1));
    return bytes;
}

bool Shell(const std::string& directory, const std::string& command) {
    return std::system(("cd '" + directory + "' && " + command + " >/dev/null 2>&1").c_str()) == 0;
}

struct Listed {
    uint32_t lsn = 0;
    uint32_t size = 0;
};

// The LBA and size of a file from `vexa disc ls`.
Listed Find(const std::string& listing, const std::string& path) {
    Listed listed;
    size_t start = 0;
    while (start < listing.size()) {
        const size_t end = listing.find('\n', start);
        const std::string line = listing.substr(start, end - start);
        start = end + 1;
        if (line.size() > path.size() && line.size() > 20 && std::isdigit(static_cast<unsigned char>(line[7])) &&
            line.compare(line.size() - path.size(), path.size(), path) == 0 &&
            line[line.size() - path.size() - 1] == ' ') {
            listed.lsn = static_cast<uint32_t>(std::stoul(line.substr(0, 8)));
            listed.size = static_cast<uint32_t>(std::stoul(line.substr(9, 10)));
        }
    }
    return listed;
}

// A disc made by genisoimage: SYSTEM.CNF booting SLUS_123.45, the EXE, and
// a data file in the sectors right after it; as an ISO and (through vexa
// disc raw) as a raw BIN with its CUE sheet.
class DiscImages : public ::testing::Test {
protected:
    void SetUp() override {
        if (!kHaveTools) GTEST_SKIP() << "genisoimage, cd-read or iso-read is missing (scripts/install-deps installs them)";
        fs::create_directories(dir.Path() / "root" / "ZDIR");
        dir.Write("root/SYSTEM.CNF", "BOOT = cdrom:\\SLUS_123.45;1\r\nTCB = 4\r\nEVENT = 10\r\nSTACK = 801FFFF0\r\n");
        dir.Write("root/SLUS_123.45", BootExe());
        dir.Write("root/SLUS_DAT.BIN", std::string(3000, '\x33'));
        dir.Write("root/ZDIR/INNER.TXT", "inner");
        ASSERT_TRUE(Shell(dir.Path().string(), std::string(kGenisoimage) + " -quiet -V VEXATEST -o game.iso root"));
        const CommandResult raw = RunVexa("disc raw game.iso -o game.bin", dir.Path().string());
        ASSERT_EQ(raw.exitCode, 0) << raw.err;
        const CommandResult ls = RunVexa("disc ls game.iso", dir.Path().string());
        ASSERT_EQ(ls.exitCode, 0) << ls.err;
        exe = Find(ls.out, "/SLUS_123.45");
        data = Find(ls.out, "/SLUS_DAT.BIN");
        ASSERT_EQ(exe.size, kExeSize);
        ASSERT_EQ(data.lsn, exe.lsn + 3) << ls.out;
    }

    // The file's bytes as libcdio's utilities read them from the image.
    std::string ReadBack(const std::string& image, const Listed& file) {
        const std::string out = dir.File("readback");
        std::remove(out.c_str());
        const bool iso = image.ends_with(".iso");
        const std::string command =
            iso ? std::string(kIsoRead) + " -i " + image + " -e '/SLUS_123.45;1' -o readback"
                : std::string(kCdRead) + " --mode m2f1 " + (image.ends_with(".cue") ? "--cue-file " : "--bin-file ") +
                      image + " -s " + std::to_string(file.lsn) + " -n " + std::to_string((file.size + 2047) / 2048) +
                      " --no-header --no-hexdump -o readback";
        EXPECT_TRUE(Shell(dir.Path().string(), command)) << command;
        std::string bytes = ReadFile(out);
        if (!iso) bytes.resize(file.size);
        return bytes;
    }

    ScratchDir dir;
    Listed exe;
    Listed data;
};

// The same hook inserted into the EXE alone, for what the image must hold.
constexpr const char* kHook =
    "code_start 80010800\n"
    "ptci 80010010 J hook\n"
    "hook:\n"
    "    ADDIU t0, t0, 1\n"
    "    J 80010014\n"
    "    NOOP\n";

TEST_F(DiscImages, AHookInsertedInEachFormatIsWhatTheSameInsertMakesOfTheFileAlone) {
    dir.Write("hook.vexa", kHook);
    dir.Write("alone.exe", BootExe());
    const CommandResult alone = RunVexa("build hook.vexa -o alone.exe --exe", dir.Path().string());
    ASSERT_EQ(alone.exitCode, 0) << alone.out;
    const std::string expected = ReadFile(dir.File("alone.exe"));
    ASSERT_NE(expected, BootExe());

    struct Case {
        const char* image;   // what the build names
        const char* data;    // the file that holds the sectors
        uint32_t sectorSize;
    } cases[] = {{"game.iso", "game.iso", 2048}, {"game.bin", "game.bin", 2352}, {"game.cue", "game.bin", 2352}};
    const std::string pristineIso = ReadFile(dir.File("game.iso"));
    const std::string pristineBin = ReadFile(dir.File("game.bin"));
    for (const Case& c : cases) {
        dir.Write("game.iso", pristineIso);
        dir.Write("game.bin", pristineBin);
        const std::string before = ReadFile(dir.File(c.data));
        const CommandResult r = RunVexa(std::string("build hook.vexa -o ") + c.image + " --disc --exe", dir.Path().string());
        EXPECT_EQ(r.exitCode, 0) << c.image << r.out << r.err;
        EXPECT_EQ(r.out, "Generation is over!\n12 bytes was generated\n") << c.image;
        EXPECT_EQ(ReadBack(c.image, exe), expected) << c.image;

        // Every byte outside the file's sectors is as it was.
        const std::string after = ReadFile(dir.File(c.data));
        ASSERT_EQ(after.size(), before.size()) << c.image;
        const size_t from = size_t{exe.lsn} * c.sectorSize;
        const size_t to = from + 3 * size_t{c.sectorSize};
        EXPECT_TRUE(after.compare(0, from, before, 0, from) == 0) << c.image;
        EXPECT_TRUE(after.compare(to, std::string::npos, before, to, std::string::npos) == 0) << c.image;
        if (c.sectorSize == 2352) {
            // Sync, header and subheader of each changed sector stay.
            for (size_t s = from; s < to; s += 2352) EXPECT_EQ(after.substr(s, 24), before.substr(s, 24)) << c.image;
        }
        const CommandResult check = RunVexa(std::string("disc check ") + c.image, dir.Path().string());
        EXPECT_EQ(check.exitCode, 0) << c.image << check.out;
    }
}

TEST_F(DiscImages, AFileCannotGrowIntoTheSectorsAfterIt) {
    // Code right after the EXE's loaded area grows it by a page, a fourth sector.
    dir.Write("grow.vexa", "code_start 80011000\nNOOP\n");
    for (const char* image : {"game.iso", "game.cue"}) {
        const std::string data = std::string(image) == "game.iso" ? "game.iso" : "game.bin";
        const std::string before = ReadFile(dir.File(data));
        const CommandResult r = RunVexa(std::string("build grow.vexa -o ") + image + " --disc --exe", dir.Path().string());
        EXPECT_EQ(r.exitCode, 1) << image;
        EXPECT_EQ(r.out, "File on the disc image needs 8192 bytes, has room for 6144\n") << image;
        EXPECT_NE(r.err.find("/SLUS_123.45 cannot grow into the sectors after it"), std::string::npos) << r.err;
        EXPECT_EQ(ReadFile(dir.File(data)), before) << image;
        EXPECT_FALSE(fs::exists(dir.File(data + ".vexa-journal"))) << image;
    }
}

TEST_F(DiscImages, AFileThatGrowsWithinItsLastSectorGetsItsNewSize) {
    // 3000 bytes: room for 4096. A packet whose second module writes at 3000
    // makes it 3004 bytes long; the name is matched without case or version.
    dir.Write("one.vexa", "file_index 0\ncode_start 0\nptcd 0 11223344\n");
    dir.Write("two.vexa", "file_index 0\ncode_start BB8\nSPU\n");
    dir.Write("both.pkt", "one.vexa\ntwo.vexa\n");
    const CommandResult r = RunVexa("build both.pkt -o game.cue --disc --disc-file 'slus_dat.bin;1'", dir.Path().string());
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    std::string expected(3000, '\x33');
    expected.replace(0, 4, Words({0x11223344}));
    expected += Words({0x27BDFFFC});
    EXPECT_EQ(ReadBack("game.cue", {data.lsn, 3004}), expected);
    const CommandResult ls = RunVexa("disc ls game.cue", dir.Path().string());
    EXPECT_EQ(Find(ls.out, "/SLUS_DAT.BIN").size, 3004u) << ls.out;
    EXPECT_EQ(RunVexa("disc check game.cue", dir.Path().string()).exitCode, 0);
    // libcdio's cd-info reads the new size from the directory record as well.
    ASSERT_TRUE(Shell(dir.Path().string(), "(" + std::string(kCdInfo) +
                                               " --cue-file game.cue --iso9660 --no-header --no-device-info "
                                               "--no-cddb --quiet > info.out)"));
    EXPECT_NE(ReadFile(dir.File("info.out")).find("[LSN " + std::string(6 - std::to_string(data.lsn).size(), ' ') +
                                                  std::to_string(data.lsn) + "]      3004 "),
              std::string::npos)
        << ReadFile(dir.File("info.out"));
}

// SYSTEM.CNF names the boot file on either CD-ROM device, in any case, with
// or without spaces, version and '\' between directories.
TEST_F(DiscImages, TheBootLineNamesTheFileOnEitherDevice) {
    struct Case {
        const char* line;
        const char* boot;  // what disc ls says
    } cases[] = {
        {"BOOT = cdrom:\\SLUS_123.45;1", "/SLUS_123.45"},
        {"BOOT = cdrom0:\\SLUS_123.45;1", "/SLUS_123.45"},
        {"boot=CDROM0:\\slus_123.45;1", "/SLUS_123.45"},
        {"BOOT\t =\t cdrom0:\\SLUS_123.45 ", "/SLUS_123.45"},
        {"BOOT = cdrom0:\\ZDIR\\INNER.TXT;1", "/ZDIR/INNER.TXT"},
        {"BOOT = cdrom1:\\SLUS_123.45;1", "none"},
        {"BOOT = cdrom0:\\MISSING.EXE;1", "none"},
    };
    for (const Case& c : cases) {
        dir.Write("root/SYSTEM.CNF", std::string(c.line) + "\r\nTCB = 4\r\n");
        ASSERT_TRUE(Shell(dir.Path().string(), std::string(kGenisoimage) + " -quiet -o boot.iso root")) << c.line;
        const CommandResult ls = RunVexa("disc ls boot.iso", dir.Path().string());
        EXPECT_EQ(ls.exitCode, 0) << c.line;
        EXPECT_NE(ls.out.find(std::string("\nboot   ") + c.boot + "\n"), std::string::npos) << c.line << "\n" << ls.out;
    }
}

// The size after "]" on the line of an iso-info listing that ends with `name`.
std::string ListedSize(const std::string& listing, const std::string& name) {
    for (size_t start = 0; start < listing.size();) {
        const size_t end = std::min(listing.find('\n', start), listing.size());
        const std::string line = listing.substr(start, end - start);
        start = end + 1;
        const size_t bracket = line.find(']');
        if (bracket == std::string::npos || !line.ends_with("  " + name)) continue;
        const size_t from = line.find_first_not_of(' ', bracket + 1);
        return line.substr(from, line.find(' ', from) - from);
    }
    return "not listed";
}

// A disc with a Joliet tree beside the primary one (and Rock Ridge in it):
// a file that grows gets its new size in both, and each reader of either
// tree gets all of its new bytes. Only the file's sector and the two
// directory sectors that name it change.
TEST_F(DiscImages, AFileThatGrowsGetsItsNewSizeInTheJolietTreeToo) {
    ASSERT_TRUE(Shell(dir.Path().string(), std::string(kGenisoimage) + " -quiet -J -r -V VEXATEST -o joliet.iso root"));
    const std::string before = ReadFile(dir.File("joliet.iso"));
    auto readers = [&] {
        const std::string primary = std::string(kIsoInfo) + " --no-header --no-joliet -l -i joliet.iso > primary.out";
        const std::string joliet = std::string(kIsoInfo) + " --no-header -l -i joliet.iso > joliet.out";
        EXPECT_TRUE(Shell(dir.Path().string(), "(" + primary + ") && (" + joliet + ")"));
        return std::pair{ReadFile(dir.File("primary.out")), ReadFile(dir.File("joliet.out"))};
    };
    // The Joliet tree is read by the listing: it has no Rock Ridge modes.
    const auto [primaryBefore, jolietBefore] = readers();
    ASSERT_EQ(ListedSize(primaryBefore, "SLUS_DAT.BIN"), "3000") << primaryBefore;
    ASSERT_EQ(ListedSize(jolietBefore, "SLUS_DAT.BIN"), "3000") << jolietBefore;
    ASSERT_NE(primaryBefore.find("-r--r--r--"), std::string::npos) << primaryBefore;
    ASSERT_EQ(jolietBefore.find("-r--r--r--"), std::string::npos) << jolietBefore;

    dir.Write("grow.vexa", "file_index 0\ncode_start BB8\nSPU\n");
    const CommandResult r = RunVexa("build grow.vexa -o joliet.iso --disc --disc-file /SLUS_DAT.BIN", dir.Path().string());
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const std::string expected = std::string(3000, '\x33') + Words({0x27BDFFFC});

    const auto [primary, joliet] = readers();
    EXPECT_EQ(ListedSize(primary, "SLUS_DAT.BIN"), "3004") << primary;
    EXPECT_EQ(ListedSize(joliet, "SLUS_DAT.BIN"), "3004") << joliet;
    ASSERT_TRUE(Shell(dir.Path().string(), std::string(kIsoRead) + " -i joliet.iso -e /SLUS_DAT.BIN -o primary.bin"));
    ASSERT_TRUE(Shell(dir.Path().string(), "(" + std::string(kIsoinfo) + " -i joliet.iso -J -x /SLUS_DAT.BIN > joliet.bin)"));
    EXPECT_TRUE(ReadFile(dir.File("primary.bin")) == expected);
    EXPECT_TRUE(ReadFile(dir.File("joliet.bin")) == expected);

    const std::string after = ReadFile(dir.File("joliet.iso"));
    ASSERT_EQ(after.size(), before.size());
    std::vector<size_t> changed;
    for (size_t at = 0; at < after.size(); at += 2048) {
        if (after.compare(at, 2048, before, at, 2048) != 0) changed.push_back(at / 2048);
    }
    EXPECT_EQ(changed.size(), 3u);
    const CommandResult ls = RunVexa("disc ls joliet.iso", dir.Path().string());
    const size_t lsn = Find(ls.out, "/SLUS_DAT.BIN").lsn;
    EXPECT_NE(std::find(changed.begin(), changed.end(), lsn + 1), changed.end()) << ls.out;
}

TEST_F(DiscImages, ListCheckAndExtract) {
    const CommandResult ls = RunVexa("disc ls game.cue", dir.Path().string());
    EXPECT_EQ(ls.exitCode, 0);
    const std::string listing =
        "format CUE sheet with a BIN (2352-byte raw sectors)\n"
        "volume VEXATEST\n"
        "boot   /SLUS_123.45\n"
        "     LBA       SIZE  PATH\n" +
        std::string(8 - std::to_string(exe.lsn).size(), ' ') + std::to_string(exe.lsn) + "       6144  /SLUS_123.45\n";
    EXPECT_EQ(ls.out.substr(0, listing.size()), listing);
    EXPECT_NE(ls.out.find("      3000  /SLUS_DAT.BIN\n"), std::string::npos);
    EXPECT_NE(ls.out.find("        68  /SYSTEM.CNF\n"), std::string::npos) << ls.out;

    CommandResult r = RunVexa("disc extract game.cue /slus_123.45 -o boot.exe", dir.Path().string());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFile(dir.File("boot.exe")), BootExe());
    r = RunVexa("disc extract game.iso NOPE.BIN -o nope", dir.Path().string());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "vexa: game.iso: NOPE.BIN is not on the disc\n");
    EXPECT_FALSE(fs::exists(dir.File("nope")));

    // One damaged byte in the data of the EXE's second sector, one in the
    // Q parity of the sector after it.
    EXPECT_EQ(RunVexa("disc check game.bin", dir.Path().string()).out,
              std::to_string(ReadFile(dir.File("game.bin")).size() / 2352) + " sectors read, 0 bad\n");
    std::string bin = ReadFile(dir.File("game.bin"));
    bin[(exe.lsn + 1) * 2352 + 100] ^= 1;
    bin[(exe.lsn + 2) * 2352 + 2351] ^= 1;
    dir.Write("game.bin", bin);
    r = RunVexa("disc check game.cue", dir.Path().string());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("bad EDC/ECC in sector " + std::to_string(exe.lsn + 1) + "\nbad EDC/ECC in sector " +
                         std::to_string(exe.lsn + 2) + "\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(" sectors read, 2 bad\n"), std::string::npos) << r.out;
}

TEST_F(DiscImages, TheRawImageHoldsTheIsoInMode2Form1) {
    const std::string iso = ReadFile(dir.File("game.iso"));
    const std::string bin = ReadFile(dir.File("game.bin"));
    ASSERT_EQ(bin.size() / 2352, iso.size() / 2048);
    EXPECT_EQ(ReadFile(dir.File("game.cue")), "FILE \"game.bin\" BINARY\r\n  TRACK 01 MODE2/2352\r\n    INDEX 01 00:00:00\r\n");
    const uint32_t sectors = static_cast<uint32_t>(iso.size() / 2048);
    ASSERT_TRUE(Shell(dir.Path().string(), std::string(kCdRead) + " --mode m2f1 --cue-file game.cue -s 0 -n " +
                                               std::to_string(sectors) + " --no-header --no-hexdump -o all.out"));
    EXPECT_TRUE(ReadFile(dir.File("all.out")) == iso);
    // The last sector of each file ends a record and a file; the others are data.
    auto submode = [&](uint32_t lsn) { return static_cast<uint8_t>(bin[size_t{lsn} * 2352 + 18]); };
    EXPECT_EQ(submode(exe.lsn), 0x08);
    EXPECT_EQ(submode(exe.lsn + 1), 0x08);
    EXPECT_EQ(submode(exe.lsn + 2), 0x89);
    EXPECT_EQ(submode(data.lsn + 1), 0x89);
    EXPECT_EQ(submode(16), 0x08);  // the primary volume descriptor
    EXPECT_EQ(RunVexa("disc check game.bin", dir.Path().string()).exitCode, 0);
}

// A 200 MB ISO (sparse: the fixture's volume, then sectors of zeros with a
// marker on each side of a few run boundaries) becomes its raw image in a
// small part of its size in memory, every sector as a whole image gives it.
TEST_F(DiscImages, ALargeIsoBecomesARawImageInBoundedMemory) {
    constexpr uint32_t kSectors = 100 * 1024;
    const std::string iso = dir.File("big.iso");
    fs::copy_file(dir.File("game.iso"), iso);
    fs::resize_file(iso, uint64_t{kSectors} * 2048);
    const uint32_t marked[] = {511, 512, 1023, 1024, 65536, kSectors - 1};
    {
        std::fstream file(iso, std::ios::binary | std::ios::in | std::ios::out);
        for (uint32_t lsn : marked) {
            file.seekp(std::streamoff{lsn} * 2048 + 100);
            file << "sector " << lsn;
        }
    }
    struct stat info {};
    ASSERT_EQ(::stat(iso.c_str(), &info), 0);
    if (uint64_t(info.st_blocks) * 512 > uint64_t(info.st_size) / 4) GTEST_SKIP() << "no sparse files here";

    ProcessOptions options;
    options.directory = dir.Path().string();
    // A listing of the same image is the measure: both peaks hold what the
    // child had of this process from the fork.
    const CommandResult ls = RunVexaProcess({"disc", "ls", "big.iso"}, options);
    const CommandResult r = RunVexaProcess({"disc", "raw", "big.iso", "-o", "big.bin"}, options);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_LT(r.peakKilobytes - ls.peakKilobytes, 200 * 1024 / 4) << "peak resident memory in KB beyond a listing's";
    EXPECT_EQ(ReadFile(dir.File("big.cue")), "FILE \"big.bin\" BINARY\r\n  TRACK 01 MODE2/2352\r\n    INDEX 01 00:00:00\r\n");

    // The fixture's raw image is the start of this one.
    std::ifstream in(iso, std::ios::binary);
    std::ifstream out(dir.File("big.bin"), std::ios::binary);
    const std::string small = ReadFile(dir.File("game.bin"));
    std::string start(small.size(), '\0');
    ASSERT_TRUE(out.read(start.data(), static_cast<std::streamsize>(start.size())));
    EXPECT_TRUE(start == small);
    ASSERT_EQ(fs::file_size(dir.File("big.bin")), uint64_t{kSectors} * 2352);
    out.seekg(0);
    std::string data(2048, '\0');
    std::string raw(2352, '\0');
    uint32_t wrong = 0;
    for (uint32_t lsn = 0; lsn < kSectors && in.read(data.data(), 2048) && out.read(raw.data(), 2352); ++lsn) {
        const auto* sector = reinterpret_cast<const uint8_t*>(raw.data());
        const bool ok = disc::HeaderLsn(sector) == lsn && disc::KindOf(sector) == disc::SectorKind::Mode2Form1 &&
                        raw.compare(24, 2048, data) == 0;
        if (!ok && wrong++ < 4) ADD_FAILURE() << "sector " << lsn;
    }
    EXPECT_EQ(wrong, 0u);
    for (uint32_t lsn : marked) {
        out.seekg(std::streamoff{lsn} * 2352);
        ASSERT_TRUE(out.read(raw.data(), 2352));
        EXPECT_TRUE(disc::SectorCodesValid(reinterpret_cast<const uint8_t*>(raw.data()))) << lsn;
        EXPECT_EQ(raw.substr(24 + 100, 7), "sector ") << lsn;
    }
}

// A raw image that does not fit on its disk: nothing of it is left, and a
// BIN there before keeps its bytes; one that fits is written whole.
TEST_F(DiscImages, ARawImageThatDoesNotFitLeavesNoOutput) {
    struct Case {
        const char* size;  // of the tmpfs
        bool fits;
    } cases[] = {{"256k", false}, {"2m", true}};
    for (const Case& c : cases) {
        SmallTmpfs disk(c.size);
        if (!disk.Mounted()) GTEST_SKIP() << disk.Problem();
        const std::string bin = disk.File("game.bin");
        { std::ofstream(bin, std::ios::binary) << "EARLIER"; }
        const CommandResult r = RunVexa("disc raw game.iso -o " + bin, dir.Path().string());
        if (c.fits) {
            EXPECT_EQ(r.exitCode, 0) << c.size << r.err;
            EXPECT_TRUE(ReadFile(bin) == ReadFile(dir.File("game.bin"))) << c.size;
            EXPECT_EQ(Snapshot(disk.Path()).size(), 2u) << c.size;
        } else {
            EXPECT_EQ(r.exitCode, 1) << c.size;
            EXPECT_EQ(r.err, "vexa: " + bin + ": No space left on device\n") << c.size;
            EXPECT_EQ(ReadFile(bin), "EARLIER") << c.size;
            EXPECT_EQ(Snapshot(disk.Path()).size(), 1u) << c.size << ": a CUE sheet or a replacement file was left";
        }
    }
}

TEST_F(DiscImages, BadImagesAndUsage) {
    dir.Write("plain.iso", std::string(0x10000, '\0'));
    dir.Write("plain.cue", "FILE nothing\n");
    ASSERT_EQ(mkfifo(dir.File("fifo.cue").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(dir.File("fifo.bin").c_str(), 0600), 0);
    struct Case {
        const char* args;
        int exitCode;
        const char* out;  // standard output, or a piece of standard error for a failed disc command
    } cases[] = {
        {"disc ls plain.iso", 1, "plain.iso: libiso9660 finds no ISO 9660 file system in it"},
        {"disc ls missing.cue", 1, "missing.cue: No such file or directory"},
        {"disc ls plain.cue", 1, "plain.cue: not a CUE sheet that libcdio can read"},
        {"disc ls fifo.cue", 1, "fifo.cue: not a regular file"},
        {"disc ls fifo.bin", 1, "fifo.bin: not a regular file"},
        {"disc ls game.iso extra", 2, "usage: vexa disc"},
        {"disc frob game.iso", 2, "unknown disc action frob"},
        {"disc extract game.iso /SYSTEM.CNF", 2, "-o goes with disc extract and disc raw only"},
        {"disc raw game.bin -o again.bin", 1, "game.bin: already a raw image"},
        {"disc raw game.iso -o game.iso", 1, "game.iso: the same file as the image game.iso"},
        {"disc extract game.cue /SYSTEM.CNF -o game.bin", 1, "game.bin: the same file as the image game.bin"},
        // A BIN and its CUE sheet need two files: a stream or a device takes one of them at most.
        {"disc raw game.iso -o -", 2, "-o needs a file, not -\nusage: vexa disc"},
        {"disc raw game.iso -o /dev/null", 2, "-o needs a file, not /dev/null\n"},
        {"disc raw game.iso -o fifo.bin", 2, "-o needs a file, not fifo.bin\n"},
        {"disc raw game.iso -o fifo.raw", 2, "-o needs a file, not fifo.cue\n"},
        {"build hook.vexa -o plain.iso --disc", 1, "Disc image can't be opened\n"},
        {"build hook.vexa -o game.iso --disc --disc-file /NONE", 1, "File is not on the disc image: /NONE\n"},
        {"build hook.vexa -o game.iso --disc --new", 2, "--disc inserts into an existing image"},
        {"build hook.vexa -o game.iso --disc-file /X", 2, "--disc-file needs --disc"},
    };
    dir.Write("hook.vexa", kHook);
    const std::string iso = ReadFile(dir.File("game.iso"));
    for (const Case& c : cases) {
        const CommandResult r = RunVexa(c.args, dir.Path().string());
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args;
        const std::string& text = std::string(c.args).starts_with("build") && c.exitCode == 1 ? r.out : r.err;
        EXPECT_NE(text.find(c.out), std::string::npos) << c.args << ": " << r.out << r.err;
        if (std::string(c.args).starts_with("disc")) {
            EXPECT_EQ(r.out, "") << c.args;
        }
    }
    EXPECT_EQ(ReadFile(dir.File("game.iso")), iso);
    for (const char* made : {"-", "-.cue", "fifo.raw"}) EXPECT_FALSE(fs::exists(dir.File(made))) << made;
}

// The entry a front end calls: a build on the driver's worker into the boot
// file of an image, with the rollback of an interrupted change told to it.
TEST_F(DiscImages, TheDriverBuildsIntoAnImageForAFrontEnd) {
    if (!HaveStrace()) GTEST_SKIP() << "strace is not installed (scripts/install-deps installs it)";
    dir.Write("hook.vexa", kHook);
    dir.Write("alone.exe", BootExe());
    ASSERT_EQ(RunVexa("build hook.vexa -o alone.exe --exe", dir.Path().string()).exitCode, 0);
    // A journal left by a change that was cut off after it was synced.
    const std::string before = ReadFile(dir.File("game.bin"));
    {
        ProcessOptions options;
        options.directory = dir.Path().string();
        options.prefix = StraceInjecting("unlink", "signal=KILL:when=1");
        RunVexaProcess({"build", "hook.vexa", "-o", "game.cue", "--disc", "--exe"}, options);
    }
    ASSERT_TRUE(fs::exists(dir.File("game.bin.vexa-journal")));

    TestApp t;
    t.app.Driver().Services().state.exe.enabled = true;
    std::vector<std::string> restored;
    DiscOptions disc;
    disc.restored = [&](const std::string& path) { restored.push_back(path); };
    ASSERT_TRUE(t.app.Driver().StartDiscBuild(dir.File("hook.vexa"), dir.File("game.cue"), disc));
    t.app.Driver().WaitForBuild();
    EXPECT_EQ(t.console.Text(), "Generation is over!\r\n12 bytes was generated\r\n");
    EXPECT_EQ(ReadBack("game.cue", exe), ReadFile(dir.File("alone.exe")));
    EXPECT_EQ(restored, std::vector<std::string>{dir.File("game.bin")});
    EXPECT_FALSE(fs::exists(dir.File("game.bin.vexa-journal")));
    EXPECT_NE(ReadFile(dir.File("game.bin")), before);
}

// A crafted directory record that points back at the root: the walk lists
// it once instead of entering the same directory again and again.
TEST_F(DiscImages, ADirectoryThatPointsAtTheRootIsWalkedOnce) {
    std::string iso = ReadFile(dir.File("game.iso"));
    const auto word = [&](size_t at) {
        return uint32_t{static_cast<uint8_t>(iso[at])} | uint32_t{static_cast<uint8_t>(iso[at + 1])} << 8 |
               uint32_t{static_cast<uint8_t>(iso[at + 2])} << 16 | uint32_t{static_cast<uint8_t>(iso[at + 3])} << 24;
    };
    const uint32_t root = word(16 * 2048 + 156 + 2);
    bool pointed = false;
    for (size_t at = size_t{root} * 2048; iso[at] != 0; at += static_cast<uint8_t>(iso[at])) {
        if (iso.compare(at + 33, 4, "ZDIR") != 0) continue;
        for (int b = 0; b < 4; ++b) {
            iso[at + 2 + b] = static_cast<char>(root >> (8 * b));
            iso[at + 9 - b] = static_cast<char>(root >> (8 * b));
        }
        pointed = true;
    }
    ASSERT_TRUE(pointed);
    dir.Write("loop.iso", iso);
    const CommandResult r = RunVexa("disc ls loop.iso", dir.Path().string());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("  /ZDIR/\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("/ZDIR/"), r.out.rfind("/ZDIR/")) << r.out;
}

// Two builds at once into one image: the lock lets one finish before the
// other reads the file, so neither change is lost.
TEST_F(DiscImages, ConcurrentBuildsAreSerialised) {
    for (int round = 0; round < 4; ++round) {
        dir.Write("a.vexa", "file_index 0\ncode_start 0\nptcd 0 A" + std::to_string(round) + "\n");
        dir.Write("b.vexa", "file_index 0\ncode_start 0\nptcd 800 B" + std::to_string(round) + "\n");
        ProcessOptions options;
        options.directory = dir.Path().string();
        VexaProcess a({"build", "a.vexa", "-o", "game.cue", "--disc", "--disc-file", "SLUS_DAT.BIN"}, options);
        VexaProcess b({"build", "b.vexa", "-o", "game.cue", "--disc", "--disc-file", "SLUS_DAT.BIN"}, options);
        EXPECT_EQ(a.Wait().exitCode, 0);
        EXPECT_EQ(b.Wait().exitCode, 0);
        const std::string file = ReadBack("game.cue", data);
        EXPECT_EQ(file.substr(0, 4), Words({0xA0u + round})) << round;
        EXPECT_EQ(file.substr(0x800, 4), Words({0xB0u + round})) << round;
    }
}

// A build into the image killed, or failing, at each invocation of each call
// that changes files: once the next vexa command has opened the image, it is
// exactly as before the build or exactly as after it, and no journal is left.
TEST_F(DiscImages, KilledOrFailingBuildsLeaveTheImageBeforeOrAfter) {
    if (!HaveStrace()) GTEST_SKIP() << "strace is not installed (scripts/install-deps installs it)";
    dir.Write("hook.vexa", kHook);
    const std::vector<std::string> args = {"build", "hook.vexa", "-o", "game.cue", "--disc", "--exe"};
    const std::string before = ReadFile(dir.File("game.bin"));
    auto fresh = [&] {
        auto copy = std::make_unique<ScratchDir>();
        fs::copy(dir.Path(), copy->Path(), fs::copy_options::recursive);
        return copy;
    };
    std::string after;
    {
        auto done = fresh();
        ProcessOptions options;
        options.directory = done->Path().string();
        ASSERT_EQ(RunVexaProcess(args, options).exitCode, 0);
        after = ReadFile(done->File("game.bin"));
        ASSERT_NE(after, before);
    }
    auto counting = fresh();
    const std::map<std::string, int> counts =
        CountCalls(args, counting->Path().string(), "write,pwrite64,fsync,fdatasync,ftruncate,unlink,unlinkat,openat");
    ASSERT_FALSE(counts.empty());
    int runs = 0;
    for (const auto& [call, count] : counts) {
        for (int n = 1; n <= std::min(count, 12); ++n) {
            for (const bool kill : {true, false}) {
#ifdef __SANITIZE_ADDRESS__
                // The sanitizer runtime writes to a pipe of its own and stops
                // on errors it does not expect.
                if (!kill && call == "write") continue;
#endif
                const std::string fault =
                    kill ? "signal=KILL" : (call == "write" || call == "pwrite64" ? "error=ENOSPC" : "error=EIO");
                const std::string label = call + " #" + std::to_string(n) + " " + fault;
                auto run = fresh();
                ProcessOptions options;
                options.directory = run->Path().string();
                options.prefix = StraceInjecting(call, fault + ":when=" + std::to_string(n));
                const CommandResult r = RunVexaProcess(args, options);
                ++runs;
                const bool journal = fs::exists(run->File("game.bin.vexa-journal"));
                const CommandResult next = RunVexa("disc ls game.cue", run->Path().string());
                EXPECT_EQ(next.exitCode, 0) << label << next.err;
                const std::string now = ReadFile(run->File("game.bin"));
                EXPECT_TRUE(now == before || now == after) << label << ": the image is torn";
                // A rollback is said; a journal that was never completed is
                // dropped without a word, the image being untouched.
                if (!next.err.empty()) {
                    EXPECT_TRUE(journal) << label;
                    EXPECT_EQ(next.err, "vexa: game.bin: an interrupted change was rolled back from its journal\n")
                        << label;
                    EXPECT_TRUE(now == before) << label;
                }
                if (r.exitCode == 0) {
                    EXPECT_TRUE(now == after) << label << ": a build that succeeded was undone";
                } else if (r.exitCode == 1) {
                    EXPECT_TRUE(now == before) << label << ": a build that failed changed the image";
                    if (call != "openat") {
                        EXPECT_NE(r.out.find("Disc image can't"), std::string::npos) << label << r.out;
                    }
                } else {
                    EXPECT_TRUE(kill) << label << ": ended by " << r.signal;
                }
                EXPECT_FALSE(fs::exists(run->File("game.bin.vexa-journal"))) << label;
                EXPECT_EQ(RunVexa("disc check game.cue", run->Path().string()).exitCode, 0) << label;
            }
        }
    }
    EXPECT_GT(runs, 10);
}

}  // namespace
}  // namespace vexa::test
