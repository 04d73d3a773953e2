// EDC and ECC of raw sectors, checked against the definitions of ECMA-130
// computed here in their plainest form: the EDC as a polynomial division bit
// by bit, and the P and Q parity through the two check equations that each
// of their vectors must meet in GF(2^8).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "files/disc/sector_codes.h"

namespace vexa::test {
namespace {

using namespace vexa::disc;

// x^8 + x^4 + x^3 + x^2 + 1, the field of the P and Q parity.
uint8_t Times(uint8_t a, uint8_t b) {
    uint8_t product = 0;
    for (int bit = 0; bit < 8; ++bit) {
        if (b & (1 << bit)) product ^= a;
        a = static_cast<uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1D : 0));
    }
    return product;
}

uint8_t AlphaPower(int n) {
    uint8_t value = 1;
    for (int i = 0; i < n; ++i) value = Times(value, 2);
    return value;
}

// ECMA-130 14.3: P(x) = (x^16 + x^15 + x^2 + 1)(x^16 + x^2 + x + 1), the bits
// of each byte taken least significant first, the remainder kept the same way.
uint32_t ReferenceEdc(const uint8_t* bytes, size_t size) {
    // The product polynomial, bit i standing for x^i.
    uint64_t polynomial = 0;
    const int first[] = {16, 15, 2, 0};
    const int second[] = {16, 2, 1, 0};
    for (int a : first) {
        for (int b : second) polynomial ^= uint64_t{1} << (a + b);
    }
    // The message times x^32, divided: one bit at a time, highest power first.
    uint64_t remainder = 0;
    for (size_t i = 0; i < size + 4; ++i) {
        const uint8_t byte = i < size ? bytes[i] : 0;
        for (int bit = 0; bit < 8; ++bit) {
            remainder = (remainder << 1) | ((byte >> bit) & 1);
            if (remainder & (uint64_t{1} << 32)) remainder ^= polynomial;
        }
    }
    // Bit k of the remainder (x^k) goes to bit 31 - k of the 32-bit EDC
    // field read least significant first.
    uint32_t edc = 0;
    for (int k = 0; k < 32; ++k) {
        if (remainder & (uint64_t{1} << k)) edc |= 1u << (31 - k);
    }
    return edc;
}

uint32_t StoredLittle32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// Both check sums of one vector, whose last two bytes are its parity:
// sum v_i = 0 and sum alpha^(n-1-i) v_i = 0.
bool VectorChecks(const std::vector<uint8_t>& vector) {
    uint8_t plain = 0;
    uint8_t weighted = 0;
    const int n = static_cast<int>(vector.size());
    for (int i = 0; i < n; ++i) {
        plain ^= vector[i];
        weighted ^= Times(AlphaPower(n - 1 - i), vector[i]);
    }
    return plain == 0 && weighted == 0;
}

// ECMA-130 Annex A: the 2340 bytes from the header on are 1170 words, each
// byte in its plane (the word's low or high byte). P vectors are the 43
// columns of 24 words plus 2 parity words, in each plane; Q vectors the 26
// diagonals of 43 words (one row and one column on per word, wrapping at
// 1118) plus 2 parity words.
bool ParityChecks(const uint8_t* sector, bool headerAsZero) {
    std::vector<uint8_t> codeword(sector + 12, sector + 12 + 2340);
    if (headerAsZero) std::memset(codeword.data(), 0, 4);
    auto byte = [&](int word, int plane) { return codeword[static_cast<size_t>(2 * word + plane)]; };
    for (int plane = 0; plane < 2; ++plane) {
        for (int column = 0; column < 43; ++column) {
            std::vector<uint8_t> vector;
            for (int row = 0; row < 26; ++row) vector.push_back(byte(43 * row + column, plane));
            if (!VectorChecks(vector)) return false;
        }
        for (int diagonal = 0; diagonal < 26; ++diagonal) {
            std::vector<uint8_t> vector;
            for (int step = 0; step < 43; ++step) vector.push_back(byte((43 * diagonal + 44 * step) % 1118, plane));
            vector.push_back(byte(1118 + diagonal, plane));
            vector.push_back(byte(1118 + 26 + diagonal, plane));
            if (!VectorChecks(vector)) return false;
        }
    }
    return true;
}

std::vector<uint8_t> Sector(uint8_t mode, uint8_t submode, unsigned seed) {
    std::vector<uint8_t> sector(kRawSectorSize, 0);
    std::mt19937 random(seed);
    for (size_t i = 16; i < sector.size(); ++i) sector[i] = static_cast<uint8_t>(random());
    WriteSectorHeader(sector.data(), 1234 + seed, mode);
    if (mode == 2) {
        for (int copy = 0; copy < 2; ++copy) {
            sector[16 + 4 * copy] = 1;
            sector[17 + 4 * copy] = 0;
            sector[18 + 4 * copy] = submode;
            sector[19 + 4 * copy] = 0;
        }
    }
    return sector;
}

TEST(SectorCodes, EdcIsTheCrcOfEcma130) {
    const uint8_t nothing[1] = {0};
    EXPECT_EQ(ComputeEdc(nothing, 0), 0u);
    for (unsigned seed = 0; seed < 4; ++seed) {
        const std::vector<uint8_t> bytes = Sector(2, kSubmodeData, seed);
        for (size_t size : {size_t{1}, size_t{4}, size_t{2056}, size_t{2332}}) {
            EXPECT_EQ(ComputeEdc(bytes.data() + 16, static_cast<uint32_t>(size)), ReferenceEdc(bytes.data() + 16, size))
                << "seed " << seed << ", " << size << " bytes";
        }
    }
}

TEST(SectorCodes, EachFormGetsTheCodesOfItsLayout) {
    for (unsigned seed = 0; seed < 3; ++seed) {
        // Mode 2 Form 1: EDC over subheader and data, parity with the header as zero.
        std::vector<uint8_t> form1 = Sector(2, kSubmodeData, seed);
        FillSectorCodes(form1.data());
        EXPECT_EQ(KindOf(form1.data()), SectorKind::Mode2Form1);
        EXPECT_EQ(StoredLittle32(&form1[2072]), ReferenceEdc(&form1[16], 2056));
        EXPECT_TRUE(ParityChecks(form1.data(), true));
        EXPECT_FALSE(ParityChecks(form1.data(), false));
        EXPECT_TRUE(SectorCodesValid(form1.data()));

        // Mode 1: EDC over sync, header and data, 8 zero bytes, parity with the header.
        std::vector<uint8_t> mode1 = Sector(1, 0, seed);
        FillSectorCodes(mode1.data());
        EXPECT_EQ(StoredLittle32(&mode1[2064]), ReferenceEdc(mode1.data(), 2064));
        EXPECT_EQ(std::vector<uint8_t>(mode1.begin() + 2068, mode1.begin() + 2076), std::vector<uint8_t>(8, 0));
        EXPECT_TRUE(ParityChecks(mode1.data(), false));
        EXPECT_TRUE(SectorCodesValid(mode1.data()));

        // Mode 2 Form 2: an EDC over subheader and 2324 data bytes, no parity.
        std::vector<uint8_t> form2 = Sector(2, kSubmodeForm2, seed);
        const std::vector<uint8_t> before = form2;
        FillSectorCodes(form2.data());
        EXPECT_EQ(StoredLittle32(&form2[2348]), ReferenceEdc(&form2[16], 2332));
        EXPECT_TRUE(std::equal(before.begin(), before.begin() + 2348, form2.begin()));
        EXPECT_TRUE(SectorCodesValid(form2.data()));
    }
}

TEST(SectorCodes, ADamagedSectorIsFound) {
    std::vector<uint8_t> sector = Sector(2, kSubmodeData, 7);
    FillSectorCodes(sector.data());
    // Data, EDC, P parity, Q parity, subheader: one flipped bit each.
    for (size_t at : {size_t{24}, size_t{2071}, size_t{2073}, size_t{2100}, size_t{2351}, size_t{18}}) {
        std::vector<uint8_t> damaged = sector;
        damaged[at] ^= 0x10;
        EXPECT_FALSE(SectorCodesValid(damaged.data())) << at;
    }
    // The header takes no part in the Form 1 codes: another address keeps them.
    std::vector<uint8_t> moved = sector;
    WriteSectorHeader(moved.data(), 99, 2);
    EXPECT_TRUE(SectorCodesValid(moved.data()));
    // A Form 2 sector without an EDC has nothing to check.
    std::vector<uint8_t> form2 = Sector(2, kSubmodeForm2, 8);
    std::memset(&form2[2348], 0, 4);
    EXPECT_TRUE(SectorCodesValid(form2.data()));
    // Neither is an audio sector a data sector with codes.
    std::vector<uint8_t> audio(kRawSectorSize, 0x55);
    EXPECT_EQ(KindOf(audio.data()), SectorKind::Other);
}

TEST(SectorCodes, HeaderAddresses) {
    struct Case {
        uint32_t lsn;
        uint8_t minute, second, frame;
    } cases[] = {{0, 0x00, 0x02, 0x00}, {16, 0x00, 0x02, 0x16}, {74, 0x00, 0x02, 0x74},
                 {4350, 0x01, 0x00, 0x00}, {329849, 0x73, 0x19, 0x74}};
    for (const Case& c : cases) {
        uint8_t sector[kRawSectorSize] = {};
        WriteSectorHeader(sector, c.lsn, 2);
        EXPECT_TRUE(HasSync(sector));
        EXPECT_EQ(sector[12], c.minute) << c.lsn;
        EXPECT_EQ(sector[13], c.second) << c.lsn;
        EXPECT_EQ(sector[14], c.frame) << c.lsn;
        EXPECT_EQ(sector[15], 2);
        EXPECT_EQ(HeaderLsn(sector), c.lsn);
    }
}

}  // namespace
}  // namespace vexa::test
