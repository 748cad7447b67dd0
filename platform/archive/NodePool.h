#pragma once
// Memory for the nodes of the object maps and lists. Loading a site makes a node for every map
// entry and list element, hundreds of thousands of them, and the general allocator costs more
// per node than reading the entry: nodes are cut from large blocks instead, and kept on a free
// list of their size when given back. Each thread has its own lists (no lock per node) and hands
// them on when it ends; blocks are kept for the program's life.
// Under AddressSanitizer every node comes from the general allocator, so it sees each one.

#include <cstddef>
#include <memory>

namespace mor::archive {

inline constexpr size_t kMaxPooledNode = 64;

// A node of at most kMaxPooledNode bytes, aligned for any type; back with the same size.
void* TakeNode(size_t size);
void GiveNode(void* node, size_t size) noexcept;

// A standard allocator that takes single nodes from the pool.
template <class T>
class NodeAllocator {
public:
    using value_type = T;

    NodeAllocator() noexcept = default;
    template <class U>
    NodeAllocator(const NodeAllocator<U>&) noexcept {}

    T* allocate(size_t count) {
        if (Pooled() && count == 1) {
            return static_cast<T*>(TakeNode(sizeof(T)));
        }
        return std::allocator<T>().allocate(count);
    }
    void deallocate(T* pointer, size_t count) noexcept {
        if (Pooled() && count == 1) {
            GiveNode(pointer, sizeof(T));
            return;
        }
        std::allocator<T>().deallocate(pointer, count);
    }

    template <class U>
    bool operator==(const NodeAllocator<U>&) const noexcept {
        return true;
    }

private:
    static constexpr bool Pooled() {
        return sizeof(T) <= kMaxPooledNode && alignof(T) <= alignof(std::max_align_t);
    }
};

} // namespace mor::archive
