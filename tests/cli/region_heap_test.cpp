/*
 * Exercises a heap that cuts its blocks out of one reserved address range, first in isolation and
 * then beneath the real command line. The heap tests fill each block with a known byte and compare
 * it later, so that two blocks that overlap betray themselves by a changed byte. Addresses are
 * compared after a free to see which block the heap hands out again. The last test runs the built
 * program twice, once with its address space limited, and compares the outputs.
 */
#include "shell/cli/region_heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "support/run_command.h"

namespace vexa::cli {
namespace {

// A heap that gives its address space back at the end of the test.
struct TestHeap : RegionHeap {
    using RegionHeap::RegionHeap;
    // Tests may end with blocks still taken, because the whole range goes back here at once.
    ~TestHeap() { Unreserve(); }
};

struct Block {
    unsigned char* bytes;
    size_t size;
    unsigned char fill;
};

void Fill(const Block& block) { std::memset(block.bytes, block.fill, block.size); }

// Finds an overlap only if the other block was filled with a different byte, so blocks alive
// together need distinct fills.
bool Intact(const Block& block) {
    return std::all_of(block.bytes, block.bytes + block.size, [&](unsigned char b) { return b == block.fill; });
}

TEST(RegionHeap, EverySizeHasTheSmallestClassThatHoldsIt) {
    uint32_t previous = 0;
    for (size_t size = 1; size <= RegionHeap::kLargestClassed; ++size) {
        const uint32_t sizeClass = SizeClassOf(size);
        const size_t held = SizeOfClass(sizeClass);
        ASSERT_GE(held, size) << size;
        ASSERT_EQ(held % 16, 0u) << size;
        // Class 0 has no smaller neighbour to compare with.
        if (sizeClass > 0) {
            ASSERT_LT(SizeOfClass(sizeClass - 1), size) << size;
        }
        // Up to 128 bytes the rounding wastes at most 15 bytes, and above that at most an eighth.
        // For 129 the bound is 129 + 16 = 145, which with the multiple of 16 leaves 144 as the
        // largest block allowed.
        ASSERT_LE(held, size <= 128 ? size + 15 : size + size / 8) << size;
        ASSERT_GE(sizeClass, previous) << size;
        previous = sizeClass;
    }
}

TEST(RegionHeap, BlocksAreAlignedSeparateAndTakenBackBySize) {
    TestHeap heap;
    // The pairs step over 16, 128, 8192 and 65536, where rounding or the way a block is served may
    // change. The checks below use positions in this list: 6 is 1000, 9 is 40000 and 12 is 300000.
    const size_t sizes[] = {1, 15, 16, 17, 128, 129, 1000, 8192, 8193, 40000, 65536, 65537, 300000};
    std::vector<Block> blocks;
    for (size_t i = 0; i < std::size(sizes); ++i) {
        auto* bytes = static_cast<unsigned char*>(heap.Allocate(sizes[i]));
        ASSERT_NE(bytes, nullptr) << sizes[i];
        EXPECT_EQ(reinterpret_cast<uintptr_t>(bytes) % 16, 0u) << sizes[i];
        // Fills run from 1 to 13, so they differ from each other and from zeroed memory.
        blocks.push_back({bytes, sizes[i], static_cast<unsigned char>(i + 1)});
        Fill(blocks.back());
    }
    // Checked only after the last block is written, so that a later block running into an earlier
    // one is seen.
    for (const Block& block : blocks) EXPECT_TRUE(Intact(block)) << block.size;

    // A freed block serves the next request of its class, and a freed large
    // block the next one that it holds without being twice as large.
    for (const Block& block : blocks) ASSERT_TRUE(heap.Free(block.bytes));
    EXPECT_EQ(heap.Allocate(1000), blocks[6].bytes);
    EXPECT_EQ(heap.Allocate(40000), blocks[9].bytes);
    // The free block of 300000 bytes is at least twice 100000, so it is passed over. For 200000 it
    // is taken, because 300000 is less than 400000.
    EXPECT_NE(heap.Allocate(100000), blocks[12].bytes);
    EXPECT_EQ(heap.Allocate(200000), blocks[12].bytes);
}

TEST(RegionHeap, AlignedBlocksKeepTheirAlignmentAndGoBack) {
    TestHeap heap;
    for (const size_t alignment : {32u, 64u, 4096u}) {
        for (const size_t size : {1u, 100u, 70000u}) {
            auto* bytes = static_cast<unsigned char*>(heap.AllocateAligned(size, alignment));
            ASSERT_NE(bytes, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(bytes) % alignment, 0u) << alignment << " " << size;
            const Block block{bytes, size, 0x5A};
            Fill(block);
            EXPECT_TRUE(Intact(block));
            // An aligned block goes back through the ordinary Free, with the very pointer that was
            // handed out.
            EXPECT_TRUE(heap.Free(bytes));
        }
    }
}

TEST(RegionHeap, AFullOrUnreservedHeapRefusesAndForeignBlocksAreNotItsOwn) {
    TestHeap heap(size_t{1} << 20);
    EXPECT_EQ(heap.Allocate(size_t{2} << 20), nullptr);
    std::vector<void*> taken;
    while (void* block = heap.Allocate(100000)) taken.push_back(block);
    // 1 MiB is 1048576 bytes, so at most 10 blocks of 100000 fit. The lower bound of 8 leaves
    // 248576 bytes for rounding and the heap's own records.
    EXPECT_GE(taken.size(), 8u);
    EXPECT_LE(taken.size(), 10u);
    EXPECT_EQ(heap.Allocate(100000), nullptr);
    // What was given stays usable, and goes back.
    ASSERT_TRUE(heap.Free(taken.back()));
    // The heap was full, so only the block just freed can serve this request.
    EXPECT_EQ(heap.Allocate(100000), taken.back());

    // Without its address space a heap gives nothing and owns nothing.
    TestHeap impossible(size_t{1} << 62);
    // No process can have 2^62 bytes of address space, so the reservation fails and each request
    // must return null.
    EXPECT_EQ(impossible.Allocate(16), nullptr);
    EXPECT_EQ(impossible.AllocateAligned(16, 64), nullptr);

    void* foreign = std::malloc(64);
    // False means that the heap left the block alone, and the caller still has to pass it to
    // std::free.
    EXPECT_FALSE(heap.Free(foreign));
    EXPECT_FALSE(impossible.Free(foreign));
    std::free(foreign);
    // Null counts as handled, as it does for std::free.
    EXPECT_TRUE(heap.Free(nullptr));
}

// A thread's chunk belongs to the reservation it was cut from: after the
// address space is given back and taken anew, the next small block comes
// from the new reservation (one from the old would fault when written).
TEST(RegionHeap, ANewReservationStartsNewChunks) {
    TestHeap heap;
    ASSERT_NE(heap.Allocate(32), nullptr);
    heap.Unreserve();
    auto* bytes = static_cast<unsigned char*>(heap.Allocate(32));
    ASSERT_NE(bytes, nullptr);
    std::memset(bytes, 1, 32);
    EXPECT_TRUE(heap.Free(bytes));
}

TEST(RegionHeap, ThreadsShareTheHeapWithoutTouchingEachOthersBlocks) {
    TestHeap heap;
    constexpr int kThreads = 6;
    constexpr int kRounds = 3000;
    std::vector<std::thread> threads;
    // Each thread writes only its own element, and the main thread reads them after the joins, so
    // no lock is needed.
    std::vector<int> faults(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&heap, &faults, t] {
            // The fixed seed gives each thread the same random numbers on every run; only the
            // interleaving varies.
            std::mt19937 random(static_cast<unsigned>(t) + 1);
            std::vector<Block> live;
            for (int round = 0; round < kRounds; ++round) {
                if (!live.empty() && random() % 3 == 0) {
                    const size_t i = random() % live.size();
                    if (!Intact(live[i])) ++faults[t];
                    heap.Free(live[i].bytes);
                    // The last block fills the gap, since the order of live blocks does not
                    // matter.
                    live[i] = live.back();
                    live.pop_back();
                    continue;
                }
                const size_t size = random() % 4 == 0 ? 1 + random() % 100000 : 1 + random() % 600;
                auto* bytes = static_cast<unsigned char*>(heap.Allocate(size));
                if (bytes == nullptr) {
                    ++faults[t];
                    continue;
                }
                // Thread t fills with 40t to 40t + 39, so thread 0 uses 0 to 39 and thread 5 uses
                // 200 to 239. No two threads share a fill. A seventh thread would pass 255 and
                // wrap into the range of thread 0.
                live.push_back({bytes, size, static_cast<unsigned char>(t * 40 + round % 40)});
                Fill(live.back());
            }
            for (const Block& block : live) {
                if (!Intact(block)) ++faults[t];
                heap.Free(block.bytes);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(faults[t], 0) << "thread " << t;
}

// The command line takes its blocks from the C library when the system
// grants it no reservation (here a limit of its address space), and builds
// the same file.
TEST(RegionHeap, TheCommandLineBuildsTheSameWithoutItsReservation) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a sanitizer needs more address space than the limit leaves";
#endif
    test::ScratchDir dir;
    std::string list;
    for (unsigned i = 0; i < 12; ++i) {
        const std::string file = "m" + std::to_string(i) + ".vexa";
        std::string source = i == 0 ? "code_start 80010000\n" : "";
        // Each module jumps to the label of the next and the last one back to the first, so the
        // build must resolve names across all modules.
        source += "l" + std::to_string(i) + ": LI t0, 12345678\nJAL l" + std::to_string((i + 1) % 12) + "\nNOOP\n";
        dir.Write(file, source);
        list += file + "\n";
    }
    dir.Write("p.prj", list);
    test::ProcessOptions options;
    options.directory = dir.Path().string();
    const test::CommandResult reserved = test::RunVexaProcess({"build", "p.prj", "-o", "a.psx", "--new"}, options);
    // prlimit starts the program with its address space capped at 64 MiB.
    options.prefix = {"prlimit", "--as=" + std::to_string(size_t{64} << 20)};
    const test::CommandResult limited = test::RunVexaProcess({"build", "p.prj", "-o", "b.psx", "--new"}, options);
    ASSERT_EQ(reserved.exitCode, 0) << reserved.err;
    ASSERT_EQ(limited.exitCode, 0) << limited.err;
    EXPECT_EQ(limited.out, reserved.out);
    EXPECT_EQ(test::ReadFile(dir.File("b.psx")), test::ReadFile(dir.File("a.psx")));
    // Each module gives 16 bytes: two words for LI and one each for JAL and NOOP. The fixed size
    // keeps two equally wrong files from passing.
    EXPECT_EQ(test::ReadFile(dir.File("a.psx")).size(), 12u * 16);
}

}  // namespace
}  // namespace vexa::cli
