/*
 * Checks the node pool by itself and then through the point lists that draw their nodes from it.
 * Raw addresses show when a freed node is reused. For the lists, Fill stores known values and Walk
 * reads them back while checking the links, so a node handed out twice shows up as a wrong value
 * or a broken link.
 */
#include "core/NodePool.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/IntegrationPoint.h"

namespace corv {
namespace {

TEST(NodePoolTest, ReusesFreedNodesAndRewindsOnlyWhenAllAreFree) {
  NodePool pool;
  void* first = pool.Allocate(40);
  void* second = pool.Allocate(40);
  EXPECT_NE(first, second);
  pool.Deallocate(second);
  // A freed node is handed out again before the pool moves on to unused memory.
  EXPECT_EQ(pool.Allocate(40), second);

  // `first` is still in use: rewinding would hand it out a second time.
  pool.Deallocate(second);
  pool.RewindIfUnused();
  EXPECT_NE(pool.Allocate(40), first);

  NodePool empty;
  void* a = empty.Allocate(40);
  empty.Deallocate(a);
  empty.RewindIfUnused();
  EXPECT_EQ(empty.Allocate(40), a);
}

TEST(NodePoolTest, ServesOnlyTheSizeOfItsFirstNode) {
  NodePool pool;
  EXPECT_TRUE(pool.Serves(24));
  // The first allocation ties the pool to 24 bytes, and giving the node back does not undo that.
  pool.Deallocate(pool.Allocate(24));
  EXPECT_TRUE(pool.Serves(24));
  EXPECT_FALSE(pool.Serves(200));
}

// The list's points, checked for order and for links both ways.
std::vector<int32_t> Walk(const PointList& points) {
  std::vector<int32_t> values;
  const IntegrationPoint* prev = nullptr;
  for (const auto& [index, p] : points) {
    EXPECT_EQ(p.prev, prev) << "at index " << index;
    if (prev != nullptr) {
      EXPECT_EQ(prev->next, &p) << "at index " << index;
    }
    values.push_back(p.value);
    prev = &p;
  }
  if (prev != nullptr) {
    EXPECT_EQ(prev->next, nullptr);
  }
  return values;
}

void Fill(PointList& points, int count, int32_t value) {
  // Indexes are ten apart, which leaves room to insert between two points.
  for (int i = 0; i < count; ++i) points.Create(i * 10, value + i, kDrop);
}

TEST(PointListPoolTest, AListMovedAwayKeepsItsPointsWhenTheOldOneIsRefilled) {
  PointList moved;
  Fill(moved, 3, 100);
  PointList kept = std::move(moved);
  // The moved-from list shares the pool; clearing it must not hand the kept
  // points out again.
  moved.Clear();
  Fill(moved, 3000, 0);
  EXPECT_EQ(Walk(kept), (std::vector<int32_t>{100, 101, 102}));
  EXPECT_EQ(Walk(moved).size(), 3000u);
}

TEST(PointListPoolTest, ListsInAGrowingVectorKeepTheirLinks) {
  std::vector<PointList> lists;
  std::vector<const IntegrationPoint*> heads;
  for (int k = 0; k < 20; ++k) {
    lists.emplace_back();
    Fill(lists.back(), 5, 1000 * k);
    heads.push_back(lists.back().head());
  }
  for (int k = 0; k < 20; ++k) {
    // Growth relocates the list objects inside the vector, but their nodes must stay put: the head
    // is compared with the address noted before later lists were added.
    EXPECT_EQ(lists[static_cast<size_t>(k)].head(), heads[static_cast<size_t>(k)]);
    EXPECT_EQ(Walk(lists[static_cast<size_t>(k)]).front(), 1000 * k);
  }
}

TEST(PointListPoolTest, RefilledAfterClearWithInsertsAndRemovals) {
  PointList points;
  Fill(points, 1500, 0);
  points.Clear();
  EXPECT_TRUE(points.empty());
  Fill(points, 1200, 0);
  points.Remove(points.Find(500));
  points.Remove(points.Find(510));
  points.Create(505, -1, kBased);  // between two points
  PointList copy;
  copy = points;
  const std::vector<int32_t> values = Walk(copy);
  EXPECT_EQ(values, Walk(points));
  // 1200 points less two removed plus one inserted give 1199. Indexes 500 and 510 held the values
  // 50 and 51, so the -1 at index 505 now sits between 49 and 52.
  ASSERT_EQ(values.size(), 1199u);
  EXPECT_EQ(values[49], 49);
  EXPECT_EQ(values[50], -1);
  EXPECT_EQ(values[51], 52);
}

}  // namespace
}  // namespace corv
