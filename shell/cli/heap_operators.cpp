// The command line's operator new and delete: blocks from the process's
// RegionHeap, and from the C library when that has none to give. Builds with
// a sanitizer keep the library's operators, which the sanitizer watches.
#include <cstdlib>
#include <new>

#include "shell/cli/region_heap.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define VEXA_LIBRARY_OPERATORS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VEXA_LIBRARY_OPERATORS 1
#endif

#ifndef VEXA_LIBRARY_OPERATORS

namespace {

// The process's heap: constant-initialised, so that it is there for the
// first allocation of any static constructor, and never destroyed, so that
// it is there for the last free of any static destructor.
constinit vexa::cli::RegionHeap processHeap;

// As the standard operator new does: the new-handler is asked for room
// until it gives some or throws, and without one the request fails.
void* FromLibrary(std::size_t size, std::size_t alignment) {
    if (size == 0) size = 1;
    while (true) {
        void* block = alignment <= alignof(std::max_align_t)
                          ? std::malloc(size)
                          : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
        if (block != nullptr) return block;
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        handler();
    }
}

void* New(std::size_t size) {
    if (void* block = processHeap.Allocate(size)) return block;
    return FromLibrary(size, alignof(std::max_align_t));
}

void* NewAligned(std::size_t size, std::align_val_t alignment) {
    const auto bytes = static_cast<std::size_t>(alignment);
    if (void* block = processHeap.AllocateAligned(size, bytes)) return block;
    return FromLibrary(size, bytes);
}

template <typename Allocation>
void* WithoutThrowing(Allocation allocation) noexcept {
    try {
        return allocation();
    } catch (...) {
        return nullptr;
    }
}

void Delete(void* block) noexcept {
    if (!processHeap.Free(block)) std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return New(size); }
void* operator new[](std::size_t size) { return New(size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return NewAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return NewAligned(size, alignment); }

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return WithoutThrowing([&] { return New(size); });
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return WithoutThrowing([&] { return New(size); });
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return WithoutThrowing([&] { return NewAligned(size, alignment); });
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return WithoutThrowing([&] { return NewAligned(size, alignment); });
}

void operator delete(void* block) noexcept { Delete(block); }
void operator delete[](void* block) noexcept { Delete(block); }
void operator delete(void* block, std::size_t) noexcept { Delete(block); }
void operator delete[](void* block, std::size_t) noexcept { Delete(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Delete(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Delete(block); }
void operator delete(void* block, std::align_val_t) noexcept { Delete(block); }
void operator delete[](void* block, std::align_val_t) noexcept { Delete(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { Delete(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { Delete(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { Delete(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { Delete(block); }

#endif
