#pragma once
// Storage for the nodes of a node-based container, carved in order from large
// blocks. Nodes made one after another sit side by side in memory, so a walk
// along them reads memory in order, and making one costs no heap call. Freed
// nodes are reused; the blocks are kept until the pool goes, so a container
// that is cleared and filled again (every re-integration) allocates nothing.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace corv {

class NodePool {
 public:
  NodePool() = default;
  NodePool(const NodePool&) = delete;
  NodePool& operator=(const NodePool&) = delete;

  // A node of `size` bytes, aligned for any scalar. Every node of one pool
  // has the size of the first; the caller keeps to that (see Serves).
  void* Allocate(size_t size);
  void Deallocate(void* node);
  // True when nodes of `size` bytes come from this pool: the first size asked
  // for (any size before that).
  bool Serves(size_t size) const { return node_size_ == 0 || node_size_ == Rounded(size); }
  // With no node in use, hands nodes out again from the start of the first
  // block, in order; otherwise does nothing.
  void RewindIfUnused();

 private:
  struct FreeNode {
    FreeNode* next;
  };
  void* Carve();  // the next node of the blocks, adding a block when they are used up
  static constexpr size_t kNodesPerBlock = 512;
  static size_t Rounded(size_t size) {
    constexpr size_t a = alignof(std::max_align_t);
    return (std::max(size, sizeof(FreeNode)) + a - 1) / a * a;
  }

  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  size_t node_size_ = 0;
  size_t block_ = 0;  // block being carved
  size_t used_ = 0;   // nodes carved from it
  FreeNode* free_ = nullptr;
  size_t live_ = 0;
};

// A standard allocator over a shared NodePool: single objects of the pool's
// node size come from the pool, anything else from the heap. Copies (and
// moves, which copy) share the pool, which lives as long as any of them.
template <typename T>
class NodePoolAllocator {
 public:
  using value_type = T;
  using propagate_on_container_move_assignment = std::true_type;
  using propagate_on_container_swap = std::true_type;
  using is_always_equal = std::false_type;

  NodePoolAllocator() : pool_(std::make_shared<NodePool>()) {}
  template <typename U>
  NodePoolAllocator(const NodePoolAllocator<U>& other) noexcept : pool_(other.pool()) {}
  // A moved-from container must still be usable, so a move keeps the pool.
  NodePoolAllocator(const NodePoolAllocator&) noexcept = default;
  NodePoolAllocator(NodePoolAllocator&& other) noexcept : pool_(other.pool_) {}
  NodePoolAllocator& operator=(const NodePoolAllocator&) noexcept = default;
  NodePoolAllocator& operator=(NodePoolAllocator&& other) noexcept {
    pool_ = other.pool_;
    return *this;
  }

  T* allocate(size_t n) {
    if (n == 1 && pool_->Serves(sizeof(T))) return static_cast<T*>(pool_->Allocate(sizeof(T)));
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, size_t n) noexcept {
    if (n == 1 && pool_->Serves(sizeof(T))) {
      pool_->Deallocate(p);
    } else {
      std::allocator<T>().deallocate(p, n);
    }
  }

  const std::shared_ptr<NodePool>& pool() const { return pool_; }

  template <typename U>
  bool operator==(const NodePoolAllocator<U>& other) const noexcept {
    return pool_ == other.pool();
  }

 private:
  std::shared_ptr<NodePool> pool_;
};

}  // namespace corv
