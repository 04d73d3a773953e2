#include "shell/cli/region_heap.h"

#include <sys/mman.h>

#include <thread>

namespace vexa::cli {
namespace {

constexpr size_t kGrain = 16;
constexpr size_t kPage = 4096;
constexpr size_t kDefaultReserve = size_t{1} << 30;
constexpr size_t kSmallerReserve = size_t{128} << 20;
// A freed large block serves a request of at least half its size.
constexpr size_t kLargeReuseFactor = 2;

enum BlockKind : uint32_t { kClassed = 1, kLarge = 2, kAligned = 3 };

// Before every block: what Free needs to put it back. For kAligned, `size`
// is how far the block given out lies past the block it was cut from.
struct alignas(kGrain) BlockHeader {
    uint64_t size;
    uint32_t kind;
    uint32_t sizeClass;
};
static_assert(sizeof(BlockHeader) == kGrain);

BlockHeader& HeaderOf(void* block) { return *(static_cast<BlockHeader*>(block) - 1); }

// Counts the reservations of the process, to tell each from the others
// (a new one may lie where an earlier one was).
std::atomic<uint64_t> reservations{0};

// The chunk that the calling thread cuts its small blocks from.
struct ThreadChunk {
    uint64_t reservation = 0;
    char* next = nullptr;
    char* end = nullptr;
};
thread_local ThreadChunk threadChunk;

constexpr size_t RoundUp(size_t size, size_t to) { return (size + to - 1) / to * to; }

void PauseBriefly() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

}  // namespace

void RegionHeap::Reserve() noexcept {
    const size_t sizes[] = {wanted_ != 0 ? wanted_ : kDefaultReserve, wanted_ != 0 ? 0 : kSmallerReserve};
    for (const size_t size : sizes) {
        if (size == 0) break;
        // Address space only: a page is used once it is touched.
        void* region = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (region != MAP_FAILED) {
            base_ = static_cast<char*>(region);
            reserved_ = size;
            reservation_ = reservations.fetch_add(1, std::memory_order_relaxed) + 1;
            state_.store(kReady, std::memory_order_release);
            return;
        }
    }
    state_.store(kUnavailable, std::memory_order_release);
}

bool RegionHeap::Ready() noexcept {
    int state = state_.load(std::memory_order_acquire);
    if (state == kReady) return true;
    if (state == kUnreserved && state_.compare_exchange_strong(state, kReserving, std::memory_order_acquire)) {
        Reserve();
    }
    while ((state = state_.load(std::memory_order_acquire)) == kReserving) std::this_thread::yield();
    return state == kReady;
}

bool RegionHeap::Owns(const void* block) const noexcept {
    const auto* byte = static_cast<const char*>(block);
    return base_ != nullptr && byte >= base_ && byte < base_ + reserved_;
}

// Spins: the lock is held for a few dozen instructions, far less than a
// thread takes to fall asleep and wake. A holder that the system has put
// aside gets the processor back by the yield.
void RegionHeap::Lock() noexcept {
    for (uint32_t tries = 1; lock_.test_and_set(std::memory_order_acquire); ++tries) {
        if (tries % 64 == 0) {
            std::this_thread::yield();
        } else {
            PauseBriefly();
        }
    }
}

char* RegionHeap::CutPages(size_t bytes) noexcept {
    if (bytes > reserved_ - cut_) return nullptr;
    char* pages = base_ + cut_;
    cut_ += bytes;
    return pages;
}

// Written outside the lock: the header is often the first byte of a fresh
// page, and the fault would keep the other threads waiting.
void* RegionHeap::Begin(char* block, size_t payload, uint32_t kind, uint32_t sizeClass) noexcept {
    auto* header = reinterpret_cast<BlockHeader*>(block);
    *header = {payload, kind, sizeClass};
    return header + 1;
}

void* RegionHeap::CutFromChunk(size_t payload, uint32_t sizeClass) noexcept {
    ThreadChunk& chunk = threadChunk;
    const size_t bytes = sizeof(BlockHeader) + payload;
    if (chunk.reservation != reservation_ || static_cast<size_t>(chunk.end - chunk.next) < bytes) {
        // What is left of the old chunk is never touched, so it costs no memory.
        Lock();
        char* fresh = CutPages(kChunk);
        Unlock();
        if (fresh == nullptr) return nullptr;
        chunk = {reservation_, fresh, fresh + kChunk};
    }
    char* block = chunk.next;
    chunk.next += bytes;
    return Begin(block, payload, kClassed, sizeClass);
}

// The smallest freed large block that holds `payload` bytes and is not
// much larger.
void* RegionHeap::TakeLarge(size_t payload) noexcept {
    FreeBlock** best = nullptr;
    uint64_t bestSize = 0;
    for (FreeBlock** link = &largeFree_; *link != nullptr; link = &(*link)->next) {
        const uint64_t size = HeaderOf(*link).size;
        if (size >= payload && size / kLargeReuseFactor <= payload && (best == nullptr || size < bestSize)) {
            best = link;
            bestSize = size;
        }
    }
    if (best == nullptr) return nullptr;
    FreeBlock* block = *best;
    *best = block->next;
    return block;
}

void* RegionHeap::Allocate(size_t size) noexcept {
    if (!Ready()) return nullptr;
    if (size == 0) size = 1;
    if (size > reserved_) return nullptr;
    if (size > kLargestClassed) {
        // The header and the block together fill whole pages.
        const size_t payload = RoundUp(size + sizeof(BlockHeader), kPage) - sizeof(BlockHeader);
        Lock();
        void* reused = TakeLarge(payload);
        char* pages = reused == nullptr ? CutPages(sizeof(BlockHeader) + payload) : nullptr;
        Unlock();
        if (reused != nullptr) return reused;
        return pages != nullptr ? Begin(pages, payload, kLarge, 0) : nullptr;
    }
    const uint32_t sizeClass = SizeClassOf(size);
    const size_t payload = SizeOfClass(sizeClass);
    const bool ownPages = payload > kLargestChunked;
    Lock();
    FreeBlock* freed = classFree_[sizeClass];
    if (freed != nullptr) classFree_[sizeClass] = freed->next;
    char* pages = freed == nullptr && ownPages ? CutPages(RoundUp(sizeof(BlockHeader) + payload, kPage)) : nullptr;
    Unlock();
    if (freed != nullptr) return freed;
    if (ownPages) return pages != nullptr ? Begin(pages, payload, kClassed, sizeClass) : nullptr;
    return CutFromChunk(payload, sizeClass);
}

void* RegionHeap::AllocateAligned(size_t size, size_t alignment) noexcept {
    if (alignment <= kGrain) return Allocate(size);
    if (!Ready() || size > reserved_ || alignment > reserved_) return nullptr;
    // Room to move the block up to the alignment, with a header of its own.
    void* outer = Allocate(size + alignment);
    if (outer == nullptr) return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(outer);
    const uintptr_t aligned = RoundUp(start + sizeof(BlockHeader), alignment);
    void* block = reinterpret_cast<void*>(aligned);
    HeaderOf(block) = {aligned - start, kAligned, 0};
    return block;
}

bool RegionHeap::Free(void* block) noexcept {
    if (block == nullptr) return true;
    if (state_.load(std::memory_order_acquire) != kReady || !Owns(block)) return false;
    const BlockHeader& header = HeaderOf(block);
    if (header.kind == kAligned) return Free(static_cast<char*>(block) - header.size);
    auto* freed = static_cast<FreeBlock*>(block);
    Lock();
    if (header.kind == kClassed) {
        freed->next = classFree_[header.sizeClass];
        classFree_[header.sizeClass] = freed;
    } else {
        freed->next = largeFree_;
        largeFree_ = freed;
    }
    Unlock();
    return true;
}

void RegionHeap::Unreserve() noexcept {
    if (state_.load(std::memory_order_acquire) == kReady) ::munmap(base_, reserved_);
    base_ = nullptr;
    reserved_ = 0;
    reservation_ = 0;
    cut_ = 0;
    for (FreeBlock*& list : classFree_) list = nullptr;
    largeFree_ = nullptr;
    state_.store(kUnreserved, std::memory_order_release);
}

}  // namespace vexa::cli
