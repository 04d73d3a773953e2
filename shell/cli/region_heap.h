// The command line's memory: one reservation of address space, made at the
// first request, from which blocks are cut in order and to which freed
// blocks go back by size for the next request of that size.
//
// The C library's allocator gives each thread that allocates a heap of its
// own, which it maps, trims and grows as the thread goes. Every such change
// of the address space makes the page faults of all the other threads wait,
// and a build's threads start together and fault their first pages
// together. Here the address space does not change after the first request.
// Each thread cuts its small blocks from a chunk of its own, so that no two
// threads fault the same fresh page; chunks, larger blocks and the lists of
// freed blocks are shared under a lock that is held only for a few dozen
// instructions (a build allocates a few thousand blocks, so the threads
// seldom meet at it).
//
// Nothing goes back to the system before the process ends: a command line
// process runs one command.
#pragma once

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace vexa::cli {

// The size class of a block of `size` bytes (1 to kLargestClassed), and the
// size of the blocks of a class: steps of 16 bytes up to 128, then eight
// steps for every doubling, so that a block above 128 bytes is at most an
// eighth larger than asked.
constexpr uint32_t SizeClassOf(size_t size) noexcept {
    if (size <= 128) return static_cast<uint32_t>((size + 15) / 16 - 1);
    // 2^e < size <= 2^(e+1), in eight steps of 2^(e-3).
    const uint32_t e = static_cast<uint32_t>(std::bit_width(size - 1)) - 1;
    const uint32_t step = static_cast<uint32_t>((size - 1 - (size_t{1} << e)) >> (e - 3));
    return 8 + (e - 7) * 8 + step;
}

constexpr size_t SizeOfClass(uint32_t sizeClass) noexcept {
    if (sizeClass < 8) return (size_t{sizeClass} + 1) * 16;
    const uint32_t e = 7 + (sizeClass - 8) / 8;
    const uint32_t step = (sizeClass - 8) % 8;
    return (size_t{1} << e) + (size_t{step} + 1) * (size_t{1} << (e - 3));
}

class RegionHeap {
public:
    // Blocks of up to this size come in size classes, each with its list of
    // freed blocks; larger ones are cut to the page and reused by best fit.
    static constexpr size_t kLargestClassed = size_t{64} << 10;

    // Reserves `reserve` bytes of address space, or for 0 as much as the
    // system grants of 1 GiB or, failing that, 128 MiB.
    constexpr explicit RegionHeap(size_t reserve = 0) noexcept : wanted_(reserve) {}
    // The reservation outlives the object unless it is given back
    // (Unreserve): memory from a heap of the process may be freed as late
    // as the last destructor.
    ~RegionHeap() = default;
    RegionHeap(const RegionHeap&) = delete;
    RegionHeap& operator=(const RegionHeap&) = delete;

    // A block of `size` bytes aligned to 16, or nullptr when this heap
    // cannot give one (no address space, or none left): the caller then
    // takes the block elsewhere.
    void* Allocate(size_t size) noexcept;
    // The same for an alignment above 16 (a power of two).
    void* AllocateAligned(size_t size, size_t alignment) noexcept;
    // Takes a block back; false for a block that is not from this heap.
    bool Free(void* block) noexcept;
    // Gives the address space back. Every block must be free.
    void Unreserve() noexcept;

private:
    enum State : int { kUnreserved, kReserving, kReady, kUnavailable };
    struct FreeBlock {
        FreeBlock* next;
    };
    static constexpr size_t kClasses = SizeClassOf(kLargestClassed) + 1;
    // Blocks of up to this size are cut from the thread's chunk; larger
    // classed blocks take whole pages of their own.
    static constexpr size_t kLargestChunked = size_t{8} << 10;
    static constexpr size_t kChunk = size_t{64} << 10;

    bool Ready() noexcept;
    void Reserve() noexcept;
    bool Owns(const void* block) const noexcept;
    void Lock() noexcept;
    void Unlock() noexcept { lock_.clear(std::memory_order_release); }
    // Under the lock: whole pages from the reservation, and a freed large block.
    char* CutPages(size_t bytes) noexcept;
    void* TakeLarge(size_t payload) noexcept;
    // Writes the header of a block that starts at `block`.
    static void* Begin(char* block, size_t payload, uint32_t kind, uint32_t sizeClass) noexcept;
    // From the calling thread's chunk, without the lock.
    void* CutFromChunk(size_t payload, uint32_t sizeClass) noexcept;

    size_t wanted_ = 0;
    // Tells this reservation from every other one of the process, so that a
    // thread's chunk is only used with the reservation it came from.
    uint64_t reservation_ = 0;
    std::atomic<int> state_{kUnreserved};
    std::atomic_flag lock_;
    char* base_ = nullptr;
    size_t reserved_ = 0;
    size_t cut_ = 0;
    FreeBlock* classFree_[kClasses] = {};
    FreeBlock* largeFree_ = nullptr;
};

}  // namespace vexa::cli
