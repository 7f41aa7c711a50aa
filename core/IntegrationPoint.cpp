/*
 * Keeps integration points in a map ordered by index, with prev and next links threaded through
 * the entries so that neighbours can be walked without a lookup. Create and Remove keep map order
 * and links in step. The peak half holds records in ascending apex order and calls Renew when its
 * whole contents are replaced, moved away or cleared.
 */
#include "core/IntegrationPoint.h"

#include <atomic>
#include <iterator>
#include <tuple>

namespace corv {

PointList& PointList::operator=(const PointList& other) {
  // Clear below would empty the source as well if both were the same list.
  if (this == &other) return *this;
  Clear();
  for (const auto& [index, point] : other.points_) {
    IntegrationPoint* p = Create(index, point.value, point.type);
    IntegrationPoint* next = p->next;
    IntegrationPoint* prev = p->prev;
    *p = point;
    // The whole-record copy brought in links to the other list's points, so this list's own are
    // put back. The source runs in ascending order, so next is still null here and the following
    // Create sets it.
    p->next = next;
    p->prev = prev;
  }
  return *this;
}

IntegrationPoint* PointList::Create(int32_t index, int32_t value, int32_t type) {
  // Points mostly come in index order: appending after the last one with a
  // hint takes constant time, and nothing follows the new point.
  const bool append = points_.empty() || points_.rbegin()->first < index;
  IntegrationPoint* last = points_.empty() ? nullptr : &points_.rbegin()->second;
  bool inserted = true;
  auto it = points_.end();
  if (append) {
    it = points_.try_emplace(points_.end(), index);
  } else {
    std::tie(it, inserted) = points_.try_emplace(index);
  }
  IntegrationPoint& p = it->second;
  // An index already present keeps its point as it is; the value and type passed in are ignored.
  if (!inserted) return &p;
  p.type = type;
  p.index = index;
  p.value = value;
  p.baseline = IsBaselinePointType(type) ? value : UNRESOLVED;
  if (append) {
    p.prev = last;
    if (last != nullptr) last->next = &p;
    return &p;
  }
  // With points at 10 and 30, creating 20 links 10 to 20 here and 20 to 30 below.
  if (it != points_.begin()) {
    IntegrationPoint& before = std::prev(it)->second;
    p.prev = &before;
    before.next = &p;
  }
  if (auto after = std::next(it); after != points_.end()) {
    p.next = &after->second;
    after->second.prev = &p;
  }
  return &p;
}

IntegrationPoint* PointList::Find(int32_t index) {
  auto it = points_.find(index);
  return it == points_.end() ? nullptr : &it->second;
}

IntegrationPoint* PointList::FindAtOrBefore(int32_t index) {
  // upper_bound gives the first point past index: with points at 10 and 30, 20 finds 10, 30 finds
  // 30 and 5 finds nothing.
  auto it = points_.upper_bound(index);
  if (it == points_.begin()) return nullptr;
  return &std::prev(it)->second;
}

const IntegrationPoint* PointList::Find(int32_t index) const {
  auto it = points_.find(index);
  return it == points_.end() ? nullptr : &it->second;
}

const IntegrationPoint* PointList::FindAtOrBefore(int32_t index) const {
  auto it = points_.upper_bound(index);
  if (it == points_.begin()) return nullptr;
  return &std::prev(it)->second;
}

void PointList::Clear() {
  points_.clear();
  // The next integration makes its points in the same memory, in order.
  points_.get_allocator().pool()->RewindIfUnused();
}

void PointList::Remove(IntegrationPoint* point) {
  if (point == nullptr) return;
  // The neighbours are joined before the erase destroys the point; the caller's pointer is
  // dangling afterwards.
  if (point->prev) point->prev->next = point->next;
  if (point->next) point->next->prev = point->prev;
  points_.erase(point->index);
}

uint64_t PeakList::NewGeneration() {
  static std::atomic<uint64_t> last{0};
  // The atomic increment gives concurrent callers different numbers, starting at 1.
  return ++last;
}

PeakList& PeakList::operator=(const PeakList& other) {
  if (this == &other) return *this;
  peaks_ = other.peaks_;
  Renew();
  return *this;
}

// The records move with the list; both lists are new ones to a holder.
PeakList::PeakList(PeakList&& other) noexcept : peaks_(std::move(other.peaks_)) {
  other.Renew();
}

PeakList& PeakList::operator=(PeakList&& other) noexcept {
  if (this == &other) return *this;
  peaks_ = std::move(other.peaks_);
  Renew();
  other.Renew();
  return *this;
}

void PeakList::Clear() {
  peaks_.clear();
  Renew();
}

PeakRecord& PeakList::Insert(const PeakRecord& record) {
  // Records usually arrive in apex order, so look from the back.
  auto it = peaks_.end();
  while (it != peaks_.begin() && std::prev(it)->apex > record.apex) --it;
  // Equal apexes keep their order of arrival, since the search stops behind the last one not
  // greater: 7 goes between 5 and 9, a second 9 after the first.
  return *peaks_.insert(it, record);
}

}  // namespace corv
