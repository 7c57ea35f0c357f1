// The private heap of a RELOAD document: an arena of zero-filled blocks.
// Small blocks are cut from large chunks and recycled through free lists by
// size; large blocks are separate allocations on a list. Destroying the heap
// releases everything at once, so documents never free node by node.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/os_posix.h"
#include "storage/reload_internal.h"

namespace RELOAD {

namespace {

// Every block is preceded by this header.
struct BlockHeader {
    uint32_t cap;   // payload capacity
    uint32_t size;  // payload bytes in use (what the caller asked for)
};

// A large block: list links, then the common header, then the payload.
struct LargeBlock {
    LargeBlock* prev;
    LargeBlock* next;
    BlockHeader h;
};

constexpr size_t kGrain = 8;
constexpr size_t kSmallMax = 512;  // largest payload cut from chunks
constexpr size_t kClasses = kSmallMax / kGrain + 1;
constexpr size_t kFirstChunk = 16 * 1024;
constexpr size_t kMaxChunk = 4 * 1024 * 1024;
// Nodes are the bulk of a document: they get a pool of their own, without headers.
constexpr size_t kNodeBlock = (sizeof(NODE) + kGrain - 1) / kGrain * kGrain;

inline BlockHeader* header_of(void* block) {
    return reinterpret_cast<BlockHeader*>(static_cast<char*>(block) - sizeof(BlockHeader));
}

// A document read whole from a file gets one region sized from the file
// instead of a chain of chunks: its pages come zeroed from the system and are
// touched once, in order, as the nodes are read. Below this the chunks do.
constexpr size_t kMinRegion = 4 * 1024 * 1024;
// The most a byte of file can ask of the heap: the smallest record (7 bytes)
// makes a node, and a string value costs its length, a terminator, a block
// header and rounding on top of the bytes that hold it.
constexpr uint64_t kMinRecordBytes = 7;
constexpr uint64_t kStringOverhead = sizeof(BlockHeader) + kGrain;

// Full-size chunks of freed documents, kept for the next large document: a
// fresh chunk costs a page fault per 4 KiB on first touch, which dominates
// loading a big file, while a kept one only needs zeroing. Bounded, so that
// at most this much stays with the process after documents are freed.
constexpr size_t kKeptChunks = 8;  // 32 MiB

class ChunkCache {
public:
    ~ChunkCache() {
        for (void* c : kept_) std::free(c);
    }
    void* take() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (kept_.empty()) return nullptr;
        void* c = kept_.back();
        kept_.pop_back();
        return c;
    }
    // Keeps the chunk or frees it.
    void give(void* chunk) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (kept_.size() < kKeptChunks) {
                kept_.push_back(chunk);
                return;
            }
        }
        std::free(chunk);
    }

private:
    std::mutex mutex_;
    std::vector<void*> kept_;
};

ChunkCache& chunk_cache() {
    static ChunkCache cache;
    return cache;
}

}  // namespace

struct ReloadHeap {
    struct Chunk {
        void* mem;
        size_t size;
    };
    std::vector<Chunk> chunks;
    char* cur = nullptr;
    bool cur_dirty = false;  // the current chunk was kept from another document
    size_t left = 0;
    size_t next_chunk = kFirstChunk;
    void* free_lists[kClasses] = {};
    LargeBlock* large = nullptr;
    int64_t in_use = 0;

    void* region = nullptr;
    size_t region_size = 0;

    ~ReloadHeap() {
        os_unmap_memory(region, region_size);
        for (const Chunk& c : chunks) {
            if (c.size == kMaxChunk) chunk_cache().give(c.mem);
            else std::free(c.mem);
        }
        while (large) {
            LargeBlock* next = large->next;
            std::free(large);
            large = next;
        }
    }

    void* free_nodes = nullptr;

    // Carving goes on in the region until it is used up, then in chunks.
    void reserve(size_t bytes) {
        if (region || bytes < kMinRegion) return;
        region = os_map_memory(bytes);
        if (!region) return;
        region_size = bytes;
        cur = static_cast<char*>(region);
        left = bytes;
        cur_dirty = false;
    }

    // A fresh zeroed piece of a chunk. New chunks come zeroed from calloc;
    // kept ones are zeroed piece by piece, while the piece is about to be used.
    char* carve(size_t need) {
        if (left < need) {
            void* chunk = next_chunk == kMaxChunk ? chunk_cache().take() : nullptr;
            cur_dirty = chunk != nullptr;
            if (!chunk) chunk = std::calloc(1, next_chunk);
            if (!chunk) return nullptr;
            chunks.push_back({chunk, next_chunk});
            cur = static_cast<char*>(chunk);
            left = next_chunk;
            if (next_chunk < kMaxChunk) next_chunk *= 2;
        }
        char* p = cur;
        if (cur_dirty) std::memset(p, 0, need);
        cur += need;
        left -= need;
        return p;
    }

    NODE* allocate_node() {
        void* block = free_nodes;
        if (block) {
            std::memcpy(&free_nodes, block, sizeof(void*));
            std::memset(block, 0, kNodeBlock);
        } else {
            block = carve(kNodeBlock);
            if (!block) return nullptr;
        }
        in_use += static_cast<int64_t>(sizeof(NODE));
        return static_cast<NODE*>(block);
    }

    void release_node(NODE* node) {
        in_use -= static_cast<int64_t>(sizeof(NODE));
        std::memcpy(static_cast<void*>(node), &free_nodes, sizeof(void*));
        free_nodes = node;
    }

    void* allocate(size_t size) {
        if (size > UINT32_MAX - 64) return nullptr;
        if (size == 0) size = 1;
        void* block;
        if (size > kSmallMax) {
            auto* lb = static_cast<LargeBlock*>(std::calloc(1, sizeof(LargeBlock) + size));
            if (!lb) return nullptr;
            lb->h.cap = static_cast<uint32_t>(size);
            lb->next = large;
            if (large) large->prev = lb;
            large = lb;
            block = lb + 1;
        } else {
            size_t cap = (size + kGrain - 1) / kGrain * kGrain;
            size_t cls = cap / kGrain;
            if (free_lists[cls]) {
                block = free_lists[cls];
                std::memcpy(&free_lists[cls], block, sizeof(void*));
                std::memset(block, 0, cap);
            } else {
                char* piece = carve(sizeof(BlockHeader) + cap);
                if (!piece) return nullptr;
                reinterpret_cast<BlockHeader*>(piece)->cap = static_cast<uint32_t>(cap);
                block = piece + sizeof(BlockHeader);
            }
        }
        header_of(block)->size = static_cast<uint32_t>(size);
        in_use += static_cast<int64_t>(size);
        return block;
    }

    void release(void* block) {
        if (!block) return;
        BlockHeader* h = header_of(block);
        in_use -= h->size;
        if (h->cap > kSmallMax) {
            LargeBlock* lb = static_cast<LargeBlock*>(block) - 1;
            if (lb->prev) lb->prev->next = lb->next;
            else large = lb->next;
            if (lb->next) lb->next->prev = lb->prev;
            std::free(lb);
        } else {
            size_t cls = h->cap / kGrain;
            std::memcpy(block, &free_lists[cls], sizeof(void*));
            free_lists[cls] = block;
        }
    }

    void* reallocate(void* block, size_t newsize) {
        if (!block) return allocate(newsize);
        BlockHeader* h = header_of(block);
        if (newsize == 0) newsize = 1;
        if (newsize <= h->cap) {
            // Bytes past `size` may hold what a shrink left; growth must read as zero.
            if (newsize > h->size) std::memset(static_cast<char*>(block) + h->size, 0, newsize - h->size);
            in_use += static_cast<int64_t>(newsize) - h->size;
            h->size = static_cast<uint32_t>(newsize);
            return block;
        }
        void* grown = allocate(newsize);
        if (!grown) return nullptr;
        std::memcpy(grown, block, h->size);
        release(block);
        return grown;
    }
};

bool RHEAPINIT(DOC* doc) {
    if (!doc) return false;
    auto heap = std::make_unique<ReloadHeap>();
    doc->HEAP = heap.release();
    return true;
}

bool RHEAPDESTROY(DOC* doc) {
    if (!doc || !doc->HEAP) return false;
    std::unique_ptr<ReloadHeap> heap(doc->HEAP);
    doc->HEAP = nullptr;
    return true;
}

void* RCALLOCATE(size_t size, DOC* doc) {
    if (!doc || !doc->HEAP) return nullptr;
    return doc->HEAP->allocate(size);
}

void* RREALLOCATE(void* block, DOC* doc, size_t newsize) {
    if (!doc || !doc->HEAP) return nullptr;
    return doc->HEAP->reallocate(block, newsize);
}

void RDEALLOCATE(void* block, DOC* doc) {
    if (!doc || !doc->HEAP) return;
    doc->HEAP->release(block);
}

namespace detail {

void heap_reserve_for_file(DOC* doc, int64_t file_bytes) {
    if (!doc || !doc->HEAP || file_bytes <= 0) return;
    const uint64_t records = static_cast<uint64_t>(file_bytes) / kMinRecordBytes + 1;
    const uint64_t bound = records * (kNodeBlock + kStringOverhead) + static_cast<uint64_t>(file_bytes);
    if (bound > SIZE_MAX / 2) return;
    doc->HEAP->reserve(static_cast<size_t>(bound));
}

NODE* heap_node(DOC* doc) { return doc && doc->HEAP ? doc->HEAP->allocate_node() : nullptr; }

void heap_release_node(DOC* doc, NODE* node) {
    if (doc && doc->HEAP && node) doc->HEAP->release_node(node);
}

}  // namespace detail

int64_t DOCUMENTMEMORYUSAGE(DOC* doc) {
    if (!doc || !doc->HEAP) return 0;
    return doc->HEAP->in_use;
}

}  // namespace RELOAD
