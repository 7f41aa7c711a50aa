#pragma once
// Adding rows to a channel's component table. Rows go in ascending order of
// window start, after the rows with the same start; a row whose window is
// changed later stays where it is, so the order may drift from the starts.

#include <cstdint>
#include <list>

#include "core/Channel.h"

namespace corv {

// Links `row` into the channel's table by its window start and makes the
// channel its owner. Throws std::bad_alloc like any allocation.
ComponentEntry& InsertComponent(Channel& channel, const ComponentEntry& row);

// Links `rows`, taken in their order, into the table as InsertComponent
// would one by one, but in O(n log n) for all of them (a table whose order
// has drifted from the starts gets them one by one, exactly as
// InsertComponent places them). Allocates nothing.
void InsertComponents(Channel& channel, std::list<ComponentEntry> rows);

// Frees every row with its calibration data. The channel's own peak records
// lose their component until the next results pass; merged copies in other
// channels are rebuilt by those channels' results passes.
void ClearComponents(Channel& channel);

// A new row whose window runs from 250 milli-minutes before `position` to 250
// after it (the view's "add component here"). The caller runs the results pass.
ComponentEntry& AddComponentAt(Channel& channel, double position_mm);

// "Add many components": `count` rows of equal width, one every `period`,
// numbered from `first_number`.
struct AddManyRequest {
  int count = 10;
  int first_number = 1;
  double first_start_mm = 0;  // window of the first row
  double first_end_mm = 0;
  double period_mm = 0;
};

// Most rows one request adds; more is a typing error, not a method.
inline constexpr int kAddManyLimit = 10000;

// The dialog's defaults at view position `position_mm`: 10 rows, the first
// starting at the whole minute at or before the position, 30 samples wide,
// one every 60 samples, numbered from `next_number`.
AddManyRequest DefaultAddManyRequest(double position_mm, int next_number, int timing_rate);

// Adds the rows: start, end and period are taken as sample indices; row k
// starts at first start + k × period samples and is as wide as the first,
// both converted back to whole milli-minutes. Returns the number after the
// last one used, which the next request starts from. A count above
// kAddManyLimit is held to it. When memory runs out the rows added so far
// stay and `out_of_memory` is set.
int AddManyComponents(Channel& channel, const AddManyRequest& request, int timing_rate,
                      bool& out_of_memory);

// The channel (0..5) whose table holds `component`, or -1.
int OwningChannel(const ChannelTable& channels, const ComponentEntry* component);

}  // namespace corv
