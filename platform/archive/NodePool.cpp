#include "platform/archive/NodePool.h"

#include <array>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define MOR_NODE_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MOR_NODE_POOL 0
#endif
#endif
#ifndef MOR_NODE_POOL
#define MOR_NODE_POOL 1
#endif

namespace mor::archive {

#if MOR_NODE_POOL

namespace {

constexpr size_t kGrain = alignof(std::max_align_t);
constexpr size_t kSizes = (kMaxPooledNode + kGrain - 1) / kGrain;
constexpr size_t kBlockBytes = 64 * 1024;

struct FreeNode {
    FreeNode* next;
};

size_t SizeIndex(size_t size) {
    return size == 0 ? 0 : (size - 1) / kGrain;
}

// What every thread shares: the blocks, and the free nodes of threads that ended.
struct Shared {
    std::mutex lock;
    std::vector<void*> blocks;
    std::array<FreeNode*, kSizes> free = {};
};

Shared& TheShared() {
    static Shared* const shared = new Shared; // never destroyed: nodes may go back at exit
    return *shared;
}

// A thread's lists. Trivially destroyed, so a node given back while the thread's objects are
// being destroyed still finds them; `ended` then sends it to the shared lists.
struct ThreadLists {
    std::array<FreeNode*, kSizes> free;
    char* carve;
    char* carveEnd;
    bool ended;
    bool handOffArmed;
};
constinit thread_local ThreadLists t_lists = {};

void Push(FreeNode*& head, void* node) {
    auto* free = static_cast<FreeNode*>(node);
    free->next = head;
    head = free;
}

// Hands the thread's free nodes to the shared lists when the thread ends.
struct HandOff {
    ~HandOff() {
        Shared& shared = TheShared();
        const std::lock_guard guard(shared.lock);
        for (size_t i = 0; i < kSizes; ++i) {
            while (FreeNode* node = t_lists.free[i]) {
                t_lists.free[i] = node->next;
                Push(shared.free[i], node);
            }
        }
        t_lists.carve = t_lists.carveEnd = nullptr;
        t_lists.ended = true;
    }
};

void* TakeSlow(size_t index) {
    ThreadLists& lists = t_lists;
    if (!lists.handOffArmed && !lists.ended) {
        static thread_local HandOff handOff;
        (void)handOff;
        lists.handOffArmed = true;
    }
    const size_t bytes = (index + 1) * kGrain;
    Shared& shared = TheShared();
    const std::lock_guard guard(shared.lock);
    if (FreeNode* node = shared.free[index]) {
        if (lists.ended) {
            shared.free[index] = node->next;
            return node;
        }
        // The whole list: one lock for many nodes.
        shared.free[index] = nullptr;
        lists.free[index] = node->next;
        return node;
    }
    if (size_t(lists.carveEnd - lists.carve) < bytes) {
        char* block = static_cast<char*>(::operator new(kBlockBytes));
        shared.blocks.push_back(block);
        if (lists.ended) {
            // A thread past its end keeps no block: the rest is cut into free nodes for all.
            for (char* at = block + bytes; at + bytes <= block + kBlockBytes; at += bytes) {
                Push(shared.free[index], at);
            }
            return block;
        }
        lists.carve = block;
        lists.carveEnd = block + kBlockBytes;
    }
    void* node = lists.carve;
    lists.carve += bytes;
    return node;
}

} // namespace

void* TakeNode(size_t size) {
    const size_t index = SizeIndex(size);
    ThreadLists& lists = t_lists;
    if (FreeNode* node = lists.free[index]) {
        lists.free[index] = node->next;
        return node;
    }
    const size_t bytes = (index + 1) * kGrain;
    if (size_t(lists.carveEnd - lists.carve) >= bytes) {
        void* node = lists.carve;
        lists.carve += bytes;
        return node;
    }
    return TakeSlow(index);
}

void GiveNode(void* node, size_t size) noexcept {
    if (node == nullptr) {
        return;
    }
    const size_t index = SizeIndex(size);
    ThreadLists& lists = t_lists;
    if (lists.ended) {
        Shared& shared = TheShared();
        const std::lock_guard guard(shared.lock);
        Push(shared.free[index], node);
        return;
    }
    Push(lists.free[index], node);
}

#else

void* TakeNode(size_t size) {
    return ::operator new(size);
}

void GiveNode(void* node, size_t size) noexcept {
    ::operator delete(node, size);
}

#endif

} // namespace mor::archive
