// The PS-X EXE header writer, reader and checks.
#include <gtest/gtest.h>

#include "files/psx_exe.h"

namespace vexa::test {
namespace {

// A header without problems for a file of 0x1800 bytes: 0x800 of header and 0x1000 of text, loaded
// at 0x80010000 to 0x80010FFF. Data, BSS and stack lie above the text, clear of it. The table of
// bad headers relies on this, since each case changes only what it is about.
PsxExeHeader Sample() {
    PsxExeHeader h;
    h.pc0 = 0x80010008;
    h.gp0 = 0x11223344;
    h.tAddr = 0x80010000;
    h.tSize = 0x1000;
    h.dAddr = 0x80017788;
    h.dSize = 0x00000304;
    h.bAddr = 0x80020000;
    h.bSize = 0x00000400;
    h.sAddr = 0x801E0000;
    h.sSize = 0x0000C0D0;
    h.region = std::string(kPsxExeDefaultRegion);
    return h;
}

TEST(PsxExe, HeaderBytesAtTheirOffsets) {
    const std::string bytes = EncodePsxExeHeader(Sample());
    ASSERT_EQ(bytes.size(), 0x800u);
    // Written out by hand: magic, eight zero bytes, then ten words least
    // significant byte first.
    const std::string expected(
        "PS-X EXE\0\0\0\0\0\0\0\0"
        "\x08\x00\x01\x80" "\x44\x33\x22\x11" "\x00\x00\x01\x80" "\x00\x10\x00\x00"
        "\x88\x77\x01\x80" "\x04\x03\x00\x00" "\x00\x00\x02\x80" "\x00\x04\x00\x00"
        "\x00\x00\x1E\x80" "\xD0\xC0\x00\x00",
        0x38);
    // The literal contains zero bytes, so its length is given explicitly: 8 bytes of magic, 8
    // zeros and ten words of 4 make 56, or 0x38.
    EXPECT_EQ(bytes.substr(0, 0x38), expected);
    // Twenty zero bytes separate the last word from the region text at 0x4C.
    EXPECT_EQ(bytes.substr(0x38, 0x4C - 0x38), std::string(0x14, '\0'));
    EXPECT_EQ(bytes.substr(0x4C, 55), "Sony Computer Entertainment Inc. for North America area");
    // The region text is 55 characters long; everything after it up to the end of the header must
    // be zero.
    EXPECT_EQ(bytes.substr(0x4C + 55), std::string(0x800 - 0x4C - 55, '\0'));
}

TEST(PsxExe, ReadsBackWhatItWrote) {
    const PsxExeHeader h = Sample();
    // The check takes the start of the file and the file's size separately, so the header alone is
    // enough here and no text has to follow it.
    const PsxExeCheck check = CheckPsxExe(EncodePsxExeHeader(h), 0x800 + h.tSize);
    ASSERT_TRUE(check.hasHeader);
    EXPECT_TRUE(check.problems.empty());
    // Going through the field table compares each field listed there, so a field added to it is
    // covered without a change here.
    for (const PsxExeField& field : kPsxExeFields) EXPECT_EQ(check.header.*field.member, h.*field.member) << field.name;
    EXPECT_EQ(check.header.region, h.region);
}

TEST(PsxExe, RegionTextIsCutToTheHeader) {
    PsxExeHeader h = Sample();
    h.region = std::string(0x800, 'R');
    std::string bytes = EncodePsxExeHeader(h);
    ASSERT_EQ(bytes.size(), 0x800u);
    EXPECT_EQ(bytes.back(), '\0');
    // The text may take 0x800 - 0x4C - 1 = 1971 characters, because the header's last byte stays
    // zero as its end.
    EXPECT_EQ(CheckPsxExe(bytes, 0x1800).header.region, std::string(0x800 - 0x4C - 1, 'R'));

    bytes[0x4C + 3] = '\0';  // the text ends at its first zero byte
    EXPECT_EQ(CheckPsxExe(bytes, 0x1800).header.region, "RRR");
}

// RAM ends at 0x80200000. Text of 0x1000 bytes at 0x801FF000 ends exactly there and passes, while
// at 0x801FF800 it runs 0x800 bytes over. Data at 0x801FFF00 with size 0x101 is one byte too long.
// Addresses are compared by their place in RAM: BSS at 0x00010800 is the same memory as
// 0x80010800, inside the text.
TEST(PsxExe, BadHeadersAndTheirProblems) {
    using P = PsxExeProblem;
    using Fields = void (*)(PsxExeHeader&);
    using Bytes = void (*)(std::string&, uint64_t& fileSize);
    // The problems are compared in order, so a case must list them as the check reports them. A
    // text size of 0x1001 is first not whole pages, then past the file, since 0x800 + 0x1001 =
    // 0x1801 exceeds 0x1800. With a size of 0 the text is empty, so no entry point can lie inside
    // it and two problems appear. A null function leaves its stage unchanged.
    struct Case {
        const char* what;
        Fields fields;  // changes before the header is written
        Bytes bytes;    // changes to the written header and the file size
        std::vector<P> problems;
    } cases[] = {
        {"consistent", nullptr, nullptr, {}},
        {"bytes after the loaded area", nullptr, [](std::string&, uint64_t& size) { size = 0x1801; }, {}},
        {"one byte short of a header", nullptr, [](std::string& b, uint64_t& size) { b.resize(size = 0x7FF); },
         {P::ShorterThanHeader}},
        {"a whole header but a short start", nullptr, [](std::string& b, uint64_t&) { b.resize(0x10); },
         {P::ShorterThanHeader}},
        {"empty file", nullptr, [](std::string& b, uint64_t& size) { b.clear(), size = 0; }, {P::ShorterThanHeader}},
        {"wrong magic", nullptr, [](std::string& b, uint64_t&) { b[7] = 'F'; }, {P::WrongMagic}},
        {"lower-case magic", nullptr, [](std::string& b, uint64_t&) { b[0] = 'p'; }, {P::WrongMagic}},
        {"t_size 0", [](PsxExeHeader& h) { h.tSize = 0; }, nullptr, {P::TextSizeZero, P::EntryOutsideText}},
        {"t_size not whole pages", [](PsxExeHeader& h) { h.tSize = 0xFFC; }, nullptr, {P::TextSizeNotWholePages}},
        {"t_size past the file", [](PsxExeHeader& h) { h.tSize = 0x1800; }, nullptr, {P::TextPastEndOfFile}},
        {"t_size past the file by a byte", nullptr, [](std::string&, uint64_t& size) { size = 0x17FF; },
         {P::TextPastEndOfFile}},
        {"t_size odd and past the file", [](PsxExeHeader& h) { h.tSize = 0x1001; }, nullptr,
         {P::TextSizeNotWholePages, P::TextPastEndOfFile}},
        {"t_addr not a word", [](PsxExeHeader& h) { h.tAddr = 0x80010002, h.pc0 = 0x80010004; }, nullptr,
         {P::TextAddressNotWordAligned}},
        {"t_addr in the uncached segment", [](PsxExeHeader& h) { h.tAddr = h.pc0 = 0xA0010000; }, nullptr, {}},
        {"t_addr in the user segment", [](PsxExeHeader& h) { h.tAddr = h.pc0 = 0x00010000; }, nullptr, {}},
        {"loaded area ends with the RAM", [](PsxExeHeader& h) { h.tAddr = h.pc0 = 0x801FF000; }, nullptr, {}},
        {"loaded area past the RAM", [](PsxExeHeader& h) { h.tAddr = h.pc0 = 0x801FF800; }, nullptr,
         {P::TextOutsideRam}},
        {"t_addr in no RAM segment", [](PsxExeHeader& h) { h.tAddr = h.pc0 = 0x1F000000; }, nullptr,
         {P::TextOutsideRam}},
        {"pc0 at the last word", [](PsxExeHeader& h) { h.pc0 = 0x80010FFC; }, nullptr, {}},
        {"pc0 just past the loaded area", [](PsxExeHeader& h) { h.pc0 = 0x80011000; }, nullptr,
         {P::EntryOutsideText}},
        {"pc0 below t_addr", [](PsxExeHeader& h) { h.pc0 = 0x8000FFFC; }, nullptr, {P::EntryOutsideText}},
        {"pc0 not a word", [](PsxExeHeader& h) { h.pc0 = 0x80010002; }, nullptr, {P::EntryOutsideText}},
        // The kernel's 64 KiB, in each segment it is seen through.
        {"loaded over the kernel", [](PsxExeHeader& h) { h.tAddr = h.pc0 = 0x80000000; }, nullptr,
         {P::TextOverKernel}},
        {"loaded over the kernel's mirror", [](PsxExeHeader& h) { h.tAddr = h.pc0 = 0x0000F800; }, nullptr,
         {P::TextOverKernel}},
        {"loaded over the uncached kernel", [](PsxExeHeader& h) { h.tAddr = h.pc0 = 0xA0008000; }, nullptr,
         {P::TextOverKernel}},
        {"data past the RAM", [](PsxExeHeader& h) { h.dAddr = 0x801FFF00, h.dSize = 0x101; }, nullptr,
         {P::DataOutsideRam}},
        {"no data: its address is not looked at", [](PsxExeHeader& h) { h.dAddr = 0xFFFFFFFF, h.dSize = 0; }, nullptr,
         {}},
        {"BSS over the last loaded byte", [](PsxExeHeader& h) { h.bAddr = 0x80010FFF; }, nullptr, {P::BssOverText}},
        {"BSS over the text through another segment", [](PsxExeHeader& h) { h.bAddr = 0x00010800; }, nullptr,
         {P::BssOverText}},
        {"BSS right after the text", [](PsxExeHeader& h) { h.bAddr = 0x80011000; }, nullptr, {}},
        {"BSS in the kernel's RAM", [](PsxExeHeader& h) { h.bAddr = 0x80000100; }, nullptr, {P::BssOutsideRam}},
        {"BSS past the RAM", [](PsxExeHeader& h) { h.bAddr = 0x801FFE00, h.bSize = 0x204; }, nullptr,
         {P::BssOutsideRam}},
        {"stack 0: the loader's own", [](PsxExeHeader& h) { h.sAddr = 0, h.sSize = 0; }, nullptr, {}},
        {"stack at the end of the RAM", [](PsxExeHeader& h) { h.sAddr = 0x80200000, h.sSize = 0; }, nullptr,
         {P::StackOutsideRam}},
        {"stack not a word", [](PsxExeHeader& h) { h.sAddr = 0x801FFFF1, h.sSize = 0; }, nullptr,
         {P::StackOutsideRam}},
        {"stack size past the RAM", [](PsxExeHeader& h) { h.sAddr = 0x801FFFF0, h.sSize = 0x10; }, nullptr,
         {P::StackOutsideRam}},
    };
    for (const Case& c : cases) {
        PsxExeHeader h = Sample();
        if (c.fields) c.fields(h);
        // Changes to fields must come before encoding and changes to bytes after it; the latter
        // can produce files that the writer itself would not, such as one with a wrong magic.
        std::string bytes = EncodePsxExeHeader(h);
        uint64_t size = 0x1800;
        if (c.bytes) c.bytes(bytes, size);
        const PsxExeCheck check = CheckPsxExe(bytes, size);
        EXPECT_EQ(check.problems, c.problems) << c.what;
        // Only a file that is too short or has the wrong magic has no readable header; with other
        // problems the fields are still filled in. The empty list is tested first, so problems[0]
        // is never read from it.
        const bool readable =
            c.problems.empty() || (c.problems[0] != P::ShorterThanHeader && c.problems[0] != P::WrongMagic);
        EXPECT_EQ(check.hasHeader, readable) << c.what;
        // Each problem that a case expects must also have a text to show.
        for (P problem : c.problems) EXPECT_FALSE(DescribePsxExeProblem(problem).empty());
    }
}

// A valid address is a whole word in RAM above the kernel's first 64 KiB, through any of the three
// segments. 0x801FFFFC is the last word and 0x80200000 is just past it; 0x8000FFFC is the word
// right below the 64 KiB limit. Zero is refused here, although the header check accepts a stack of
// 0 as the loader's own.
TEST(PsxExe, StackAddresses) {
    struct Case {
        uint32_t address;
        bool valid;
    } cases[] = {
        {0x801FFFF0, true},  {0x801FFFFC, true},  {0x80010000, true},  {0x001FFFF0, true}, {0xA01FFFF0, true},
        {0x801FFFF1, false}, {0x801FFFFE, false}, {0x80200000, false}, {0xFFFFFFFF, false}, {0, false},
        {0x8000FFFC, false}, {0x9F000000, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsPsxStackAddress(c.address), c.valid) << std::hex << c.address;
}

// The segment bits are dropped and one header of 0x800 bytes is taken off: 0xA0100800 becomes
// 0x100800, then 0x100000. Rounding goes up to multiples of 0x800, so 0x801 needs a second page,
// while 0 and 0x800 stay as they are.
TEST(PsxExe, FileIndexLiesOneHeaderBeforeTheLoadAddress) {
    EXPECT_EQ(PsxExeFileIndex(0x80010000), 0xF800u);
    EXPECT_EQ(PsxExeFileIndex(0x80020000), 0x1F800u);
    EXPECT_EQ(PsxExeFileIndex(0xA0100800), 0x100000u);
    EXPECT_EQ(RoundUpToPages(0), 0u);
    EXPECT_EQ(RoundUpToPages(1), 0x800u);
    EXPECT_EQ(RoundUpToPages(0x800), 0x800u);
    EXPECT_EQ(RoundUpToPages(0x801), 0x1000u);
}

}  // namespace
}  // namespace vexa::test
