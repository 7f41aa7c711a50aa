#include "integration/IntegrateStep.h"

#include <algorithm>
#include <list>
#include <new>

#include "integration/Baseline.h"
#include "integration/EngineArithmetic.h"
#include "integration/IntegrationParameters.h"
#include "integration/KeepBaselineBelowData.h"
#include "integration/MakePeak.h"
#include "integration/PointArea.h"

namespace corv {

using namespace integration_detail;

namespace {

using EventCursor = std::list<EventEntry>::const_iterator;

// What one pass carries from step to step.
struct Pass {
  Channel& channel;
  int rate;
  const IntegrationContext& context;
  int32_t n;          // samples stored
  int64_t c;          // sample index of the step
  int32_t d;          // carried direction
  EventCursor event;  // next integration event
  // Every point after this index is made by this pass (the last index
  // before it; -1 when there was none).
  int64_t made_after;
};

// A point the step may add.
struct Candidate {
  int32_t index = 0;
  int32_t value = 0;
  int32_t type = kBased;
  bool closing = false;  // the last step's point, added whatever lies at its index
};

enum class Choice { kNone, kSuppressed, kPoint };

// The row `next_integ_event` points at, found by address so that a cursor
// into a replaced table is never followed (it then counts as exhausted).
EventCursor FindEventCursor(const Channel& channel) {
  const auto& events = channel.events;
  if (channel.next_integ_event == nullptr) return events.end();
  for (auto it = events.begin(); it != events.end(); ++it) {
    if (&*it == channel.next_integ_event) return it;
  }
  return events.end();
}

int64_t FirstStepIndex(const Channel& channel) {
  return std::max<int64_t>({0, channel.integrated_count, channel.detect_next});
}

// Step 1: the events due at or before this step; returns their force codes.
int ApplyDueEvents(Pass& pass) {
  Channel& channel = pass.channel;
  int force = kForceNone;
  while (pass.event != channel.events.end() && EventSampleIndex(*pass.event, pass.rate) <= pass.c) {
    force |= ApplyIntegEvent(channel, *pass.event);
    ++pass.event;
    channel.next_integ_event = pass.event == channel.events.end() ? nullptr : &*pass.event;
  }
  return force;
}

// Step 3: the chromatogram starts with a based point of value 0 at index 0.
bool CreateStartPoint(Channel& channel, const IntegrationContext& context) {
  IntegrationPoint* p = nullptr;
  try {
    p = channel.ipoints.Create(0, 0, kBased);
  } catch (const std::bad_alloc&) {
    context.ReportOutOfMemory();
    return false;
  }
  channel.ipoints_tail = p;
  channel.last_real_ipoint = p;
  channel.slope_state = kFlat;
  return true;
}

// Step 4: the sample at c against the mean of `detect_count` samples taken
// `detect_step` apart before it.
int32_t DetectDirection(const Channel& channel, int64_t c, int32_t n) {
  const int32_t count = channel.detect_count;
  const int64_t step = channel.detect_step;
  const int64_t sum = WithSampleReader(channel, c - count * step, c - step + 1, [&](auto read) {
    int64_t s = 0;
    for (int32_t k = 1; k <= count; ++k) s += read(c - k * step);
    return s;
  });
  const int64_t mean = sum / count;
  const int64_t t = SampleAt(channel, std::min<int64_t>(c, n - 1));
  if (t < mean - channel.detect_threshold) return kFalling;
  if (t > mean + channel.detect_threshold) return kRising;
  return kFlat;
}

// Step 5: a valley (falling, then rising or flat) or a peak start (flat, then
// rising) triggers a point. While rising, flat counts as rising.
bool JudgeTrigger(int32_t stored, int32_t& d) {
  if (stored == kRising) {
    if (d == kFlat) d = kRising;
    return false;
  }
  if (stored == kFalling) return d == kRising || d == kFlat;
  if (stored == kFlat) return d == kRising;
  return false;
}

// The smallest sample of the detector's window before c; the later on equal
// values.
int32_t ValleyIndex(const Channel& channel, int64_t c) {
  const int64_t window = int64_t{channel.detect_step} * channel.detect_count;
  const int64_t lowest = std::max<int64_t>(c - window + 1, 0);
  return WithSampleReader(channel, std::min(lowest, c - 1), c, [&](auto read) {
    int64_t best = c - 1;
    for (int64_t i = c - 2; i >= lowest; --i) {
      if (read(i) < read(best)) best = i;
    }
    return static_cast<int32_t>(best);
  });
}

// Kind of a valley point in the current mode; -1 when the mode makes none.
int32_t ValleyKind(const Channel& channel, int32_t value) {
  switch (channel.integ_mode) {
    case kModeNone:
    case kInhibit:
      return -1;
    case kDrop:
    case kRubberBand:
      return kDrop;
    case kBased:
    case kLeadSkim:
    case kTrailSkim:
    case kLeadHoriz:
    case kTrailHoriz:
      return channel.integ_mode;
    default:
      break;
  }
  // Auto: a valley close above the last baseline point rests on the baseline.
  const IntegrationPoint* real = channel.last_real_ipoint;
  const bool near_baseline = real != nullptr && real->baseline != UNRESOLVED &&
                             real->baseline + channel.base_threshold > static_cast<double>(value);
  return near_baseline ? kBased : kDrop;
}

int32_t ForcedKind(const Channel& channel) {
  if (channel.integ_mode == kInhibit) return kInhibit;
  if (channel.integ_mode == kRubberBand) return kRubberBand;
  return kBased;
}

// Step 6: the closing point of the last step, a forced point, or a valley.
Choice ChooseCandidate(const Pass& pass, bool last, int force, bool trigger, Candidate& out) {
  const Channel& channel = pass.channel;
  if (last) {
    out = {pass.n - 1, static_cast<int32_t>(SampleAt(channel, pass.n - 1)), kBased, true};
    return Choice::kPoint;
  }
  if (force != kForceNone) {
    const bool zero = (force & kForceZeroPoint) != 0;
    const auto value = zero ? 0 : static_cast<int32_t>(SampleAt(channel, pass.c));
    out = {static_cast<int32_t>(pass.c), value, ForcedKind(channel), false};
    return Choice::kPoint;
  }
  if (!trigger) return Choice::kNone;
  const int32_t valley = ValleyIndex(channel, pass.c);
  const auto value = static_cast<int32_t>(SampleAt(channel, valley));
  const int32_t kind = ValleyKind(channel, value);
  if (kind < 0) return Choice::kSuppressed;
  out = {valley, value, kind, false};
  return Choice::kPoint;
}

// Step 8: a baseline point resolves the pending points after the last
// resolved one, which then get their areas and records.
void ResolvePendingPoints(Pass& pass, const Candidate& cand) {
  Channel& channel = pass.channel;
  const IntegrationPoint* tail = channel.ipoints.tail();
  if (!IsBaselinePointType(cand.type) || tail == nullptr || tail->baseline != UNRESOLVED) return;
  IntegrationPoint* real = channel.last_real_ipoint;
  IntegrationPoint* first = real != nullptr ? real->next : channel.ipoints.head();
  // Without a resolved point the baseline starts where a start point would.
  int32_t i0 = real != nullptr ? real->index : 0;
  auto b0 = real != nullptr ? static_cast<int32_t>(SampleAt(channel, real->index)) : 0;
  for (IntegrationPoint* p = first; p != nullptr; p = p->next) {
    if (p->baseline == UNRESOLVED) {
      p->baseline = ResolveBaseline(*p, i0, b0, cand.index, cand.value);
      ComputePointArea(*p, channel, pass.rate);
    } else {
      i0 = p->index;
      b0 = p->baseline;
    }
  }
  for (IntegrationPoint* p = first; p != nullptr && p->index < cand.index; p = p->next) {
    MakePeak(*p, channel, pass.context);
  }
}

// Step 9: the candidate joins the list when it lies after the last point.
void AppendCandidate(Pass& pass, const Candidate& cand) {
  Channel& channel = pass.channel;
  const IntegrationPoint* tail = channel.ipoints.tail();
  if (tail != nullptr && cand.index <= tail->index) return;
  IntegrationPoint* p = nullptr;
  try {
    p = channel.ipoints.Create(cand.index, cand.value, cand.type);
  } catch (const std::bad_alloc&) {
    pass.context.ReportOutOfMemory();
    return;
  }
  // The area of a resolved peak places the apex itself; otherwise (and until
  // the baseline is resolved) it is the largest sample since the last point.
  if (p->baseline == UNRESOLVED || !AreaPlacesApex(*p)) {
    p->apex = LargestSampleIndex(channel, tail != nullptr ? tail->index : 0, cand.index);
  }
  channel.ipoints_tail = p;
  if (p->baseline == UNRESOLVED) {
    p->area = 0;
    p->parent_share = 0;
    return;
  }
  channel.last_real_ipoint = p;
  ComputePointArea(*p, channel, pass.rate);
  MakePeak(*p, channel, pass.context);
}

// One detector step at sample c; false only when the start point failed.
bool RunStep(Pass& pass) {
  Channel& channel = pass.channel;
  const int force = ApplyDueEvents(pass);
  const bool last = !channel.running && pass.c + channel.detect_step >= pass.n;
  if (pass.c == 0 && channel.ipoints.empty() && channel.integ_mode != kInhibit) {
    return CreateStartPoint(channel, pass.context);
  }
  bool trigger = false;
  if (pass.c >= channel.detect_start) {
    pass.d = DetectDirection(channel, pass.c, pass.n);
    trigger = JudgeTrigger(channel.slope_state, pass.d);
  }
  Candidate cand;
  const Choice choice = ChooseCandidate(pass, last, force, trigger, cand);
  if (choice == Choice::kSuppressed) return true;  // the detector state does not advance
  const IntegrationPoint* tail = channel.ipoints.tail();
  const bool occupied = !cand.closing && tail != nullptr && tail->index == cand.index;
  if (choice == Choice::kPoint && !occupied) {
    ResolvePendingPoints(pass, cand);
    AppendCandidate(pass, cand);
  }
  channel.slope_state = pass.d;
  return true;
}

void FinishPass(Pass& pass) {
  Channel& channel = pass.channel;
  channel.detect_next = static_cast<int32_t>(std::min<int64_t>(pass.c, INT32_MAX));
  if (channel.integrated_count != pass.n) {
    channel.integrated_count = pass.n;
    KeepBaselineBelowData(channel, pass.rate, pass.context, pass.made_after);
  }
  channel.ipoints_tail = channel.ipoints.tail();
}

}  // namespace

bool IntegrateStep(Channel& channel, int timing_rate, const IntegrationContext& context) {
  if (!channel.integrate) return true;
  if (context.options.protect_run && channel.running) return true;
  const int32_t n = UsableSamples(channel);
  if (n == 0) return true;
  // A record that was never reset has no stride; it must not loop for ever.
  if (channel.detect_step < 1 || channel.detect_count < 1) {
    SetPeakSensitivity(channel, channel.peak_sensitivity);
  }
  Pass pass{channel,
            timing_rate,
            context,
            n,
            FirstStepIndex(channel),
            channel.slope_state,
            FindEventCursor(channel),
            channel.ipoints.empty() ? -1 : channel.ipoints.tail()->index};
  // While running, a pass with no sample beyond the stride has nothing to examine.
  if (!channel.running || pass.c < n) {
    do {
      if (!RunStep(pass)) return false;
      pass.c += channel.detect_step;
    } while (pass.c < n);
  }
  FinishPass(pass);
  return true;
}

bool IntegrateStep(ChannelTable& table, int channel, const IntegrationContext& context) {
  if (channel < 0 || channel >= kChannelCount) return true;
  return IntegrateStep(table[channel], table.timing_rate(), context);
}

}  // namespace corv
