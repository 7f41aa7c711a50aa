#include "core/NodePool.h"

#include <utility>

#if defined(__has_include)
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace corv {

// Under AddressSanitizer a node that is not in use is poisoned, so a stale
// pointer into the pool is still caught.

void* NodePool::Allocate(size_t size) {
  if (node_size_ == 0) node_size_ = Rounded(size);
  void* node = nullptr;
  if (free_ != nullptr) {
    ASAN_UNPOISON_MEMORY_REGION(free_, node_size_);
    node = free_;
    free_ = free_->next;
  } else {
    node = Carve();
  }
  ++live_;
  return node;
}

void* NodePool::Carve() {
  if (block_ < blocks_.size() && used_ == kNodesPerBlock) {
    ++block_;
    used_ = 0;
  }
  if (block_ == blocks_.size()) {
    // Left uninitialised: every node is constructed before use.
    std::unique_ptr<std::byte[]> block(new std::byte[kNodesPerBlock * node_size_]);
    blocks_.push_back(std::move(block));
    ASAN_POISON_MEMORY_REGION(blocks_.back().get(), kNodesPerBlock * node_size_);
    used_ = 0;
  }
  std::byte* node = blocks_[block_].get() + node_size_ * used_++;
  ASAN_UNPOISON_MEMORY_REGION(node, node_size_);
  return node;
}

void NodePool::Deallocate(void* node) {
  auto* f = static_cast<FreeNode*>(node);
  f->next = free_;
  free_ = f;
  ASAN_POISON_MEMORY_REGION(node, node_size_);
  --live_;
}

void NodePool::RewindIfUnused() {
  if (live_ != 0) return;
  free_ = nullptr;
  block_ = 0;
  used_ = 0;
}

}  // namespace corv
