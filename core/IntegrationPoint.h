#pragma once
// The points of a channel's integration and the peaks made from them.

#include <cstdint>
#include <functional>
#include <iterator>
#include <list>
#include <map>
#include <utility>

#include "core/NodePool.h"

namespace corv {

// A baseline that is not known yet.
inline constexpr int32_t UNRESOLVED = INT32_MIN;
// A real quantity that does not exist; anything at or below it counts as none.
inline constexpr double NO_VALUE = -1e11;
inline bool IsNoValue(double v) {
  return v <= NO_VALUE;
}

// Point kinds; the same codes name the integration modes that produce them.
enum PointType : int32_t {
  kDrop = 1,
  kBased = 2,
  kLeadSkim = 3,
  kTrailSkim = 4,
  kLeadHoriz = 5,
  kTrailHoriz = 6,
  kInhibit = 7,
  kRubberBand = 8,
  kStoredDrop = 99,  // accepted from stored files, handled like kDrop
};

// True for the kinds whose baseline is their own value when created.
inline bool IsBaselinePointType(int32_t type) {
  return type == kBased || type == kInhibit || type == kRubberBand;
}

struct IntegrationPoint {
  int32_t type = kDrop;
  int32_t index = 0;
  int32_t value = 0;  // the sample at `index`; 0 for a chromatogram's start point and INTEG ZERO
  int32_t baseline = UNRESOLVED;
  int32_t apex = 0;         // apex sample index of the peak that ends here
  double area = 0;          // area of the peak ending here (a skimmed rider: above the skim line)
  double parent_share = 0;  // skimmed rider only: area credited to the parent peak
  int32_t centroid = 0;
  int32_t share_centroid = 0;
  int32_t manual = 0;    // set or passed over by a manual edit
  int32_t inserted = 0;  // inserted by the stay-below-data pass; not saved
  IntegrationPoint* next = nullptr;
  IntegrationPoint* prev = nullptr;
};

// The doubly linked point list, sorted by index with at most one point per
// index. Points keep their addresses until they are removed.
class PointList {
 public:
  PointList() = default;
  PointList(const PointList& other) { *this = other; }
  PointList& operator=(const PointList& other);
  PointList(PointList&&) noexcept = default;
  PointList& operator=(PointList&&) noexcept = default;

  // The point at `index`, created with `value` and `type` when there is none
  // (an existing point is returned unchanged).
  IntegrationPoint* Create(int32_t index, int32_t value, int32_t type);
  IntegrationPoint* Find(int32_t index);
  // The last point with an index at or below `index`, or null.
  IntegrationPoint* FindAtOrBefore(int32_t index);
  const IntegrationPoint* Find(int32_t index) const;
  const IntegrationPoint* FindAtOrBefore(int32_t index) const;
  void Remove(IntegrationPoint* point);
  void Clear();

  IntegrationPoint* head() { return points_.empty() ? nullptr : &points_.begin()->second; }
  IntegrationPoint* tail() { return points_.empty() ? nullptr : &points_.rbegin()->second; }
  const IntegrationPoint* head() const {
    return points_.empty() ? nullptr : &points_.begin()->second;
  }
  const IntegrationPoint* tail() const {
    return points_.empty() ? nullptr : &points_.rbegin()->second;
  }
  size_t size() const { return points_.size(); }
  bool empty() const { return points_.empty(); }

  // Iteration in index order.
  auto begin() { return points_.begin(); }
  auto end() { return points_.end(); }
  auto begin() const { return points_.begin(); }
  auto end() const { return points_.end(); }

 private:
  // Points made in index order lie in order in memory, which keeps the
  // engine's walks along the list fast.
  using Map = std::map<int32_t, IntegrationPoint, std::less<int32_t>,
                       NodePoolAllocator<std::pair<const int32_t, IntegrationPoint>>>;
  Map points_;
};

struct ComponentEntry;

struct PeakRecord {
  double raw_area = 0;    // as integrated, skimmed riders merged
  double area = 0;        // reported: raw_area, NO_VALUE or a sum by peak rule
  double quant_area = 0;  // area less the spike channel's matching peak
  double area_percent = 0;
  int32_t apex = 0;    // sample index of the apex
  int32_t height = 0;  // signal at the apex minus the baseline there, truncated
  int32_t start = 0;
  int32_t end = 0;
  int32_t half_left = 0, half_right = 0;            // width points at 50 %
  int32_t tenth_left = 0, tenth_right = 0;          // at 10 %
  int32_t twentieth_left = 0, twentieth_right = 0;  // at 5 %
  int32_t centroid = 0;
  double measure = -1;  // calibration result after dilution; -1 when none
  double norm_percent = 0;
  double amount = 0;
  const ComponentEntry* component = nullptr;
  int32_t manual = 0;
  int32_t spike_subtracted = 0;
  int32_t merged = 0;
  int32_t source_channel = 0;
};

// A record of a channel's PeakList kept past the moment it was found (an
// open window, a modal dialog, anything across a nested event loop): it
// names the record only while the list has not been rebuilt since, and is
// read back through PeakList::Get.
struct PeakRef {
  const PeakRecord* record = nullptr;
  uint64_t generation = 0;  // 0 is no list's
  int32_t apex = 0;         // the record's, to find its successor by
};

// The peak records of a channel, sorted by apex: a new record goes after
// every record whose apex is less than or equal to its own.
//
// Every change that may free records (Clear, RemoveIf, assignment) gives
// the list a generation no list of the process had before, so that a
// PeakRef taken earlier no longer resolves. Inserting, appending and
// changing records in place keep the generation.
class PeakList {
 public:
  PeakList() = default;
  PeakList(const PeakList& other) : peaks_(other.peaks_) {}
  PeakList& operator=(const PeakList& other);
  PeakList(PeakList&& other) noexcept;
  PeakList& operator=(PeakList&& other) noexcept;

  PeakRecord& Insert(const PeakRecord& record);
  void Clear();
  template <class Predicate>
  void RemoveIf(Predicate&& remove) {
    peaks_.remove_if(std::forward<Predicate>(remove));
    Renew();
  }
  size_t size() const { return peaks_.size(); }
  bool empty() const { return peaks_.empty(); }
  PeakRecord* tail() { return peaks_.empty() ? nullptr : &peaks_.back(); }
  auto begin() { return peaks_.begin(); }
  auto end() { return peaks_.end(); }
  auto begin() const { return peaks_.begin(); }
  auto end() const { return peaks_.end(); }
  // For changing and adding records; removing them goes through RemoveIf
  // or Clear, which renew the generation.
  std::list<PeakRecord>& records() { return peaks_; }

  uint64_t generation() const { return generation_; }
  // `record` (one of this list's, or null) as a reference that survives
  // only as long as the list is not rebuilt.
  PeakRef Ref(const PeakRecord* record) const {
    return {record, generation_, record != nullptr ? record->apex : 0};
  }
  // The record `ref` names, or null once the list was rebuilt after it was
  // taken (or `ref` is empty).
  const PeakRecord* Get(const PeakRef& ref) const {
    return ref.generation == generation_ ? ref.record : nullptr;
  }

 private:
  static uint64_t NewGeneration();
  void Renew() { generation_ = NewGeneration(); }

  std::list<PeakRecord> peaks_;
  uint64_t generation_ = NewGeneration();
};

}  // namespace corv
