#include "tools/SignatureMatch.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "core/Messages.h"
#include "core/Paths.h"
#include "core/Text.h"

namespace corv {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Lower bounds are shrunk by this much so that rounding in the sums they
// stand for can never make them exceed the sums themselves.
constexpr double kBoundSafety = 1e-9;

SignaturePeak& PeakAt(Signature& s, int32_t i) {
  return s.peaks[static_cast<size_t>(i)];
}
const SignaturePeak& PeakAt(const Signature& s, int32_t i) {
  return s.peaks[static_cast<size_t>(i)];
}

struct Candidate {
  int32_t peak;
  double distance;
};

struct Partners {
  int32_t before = -1, after = -1;  // stored peaks
};

// The running sums of the least-squares fit, added in pair-table order: the
// sums after n pairs are the very sums a fresh pass over the n pairs makes.
struct FitSums {
  double sa = 0, sb = 0, saa = 0, sab = 0;

  FitSums Plus(double a, double b) const {
    FitSums s = *this;
    s.sa += a;
    s.sb += b;
    s.saa += a * a;
    s.sab += a * b;
    return s;
  }
};

// The map through n ≥ 2 pairs with sums `s`; the map stays when the line is
// not determined or not finite.
void ApplyFit(Signature& stored, size_t n, const FitSums& s) {
  const double nn = static_cast<double>(n);
  const double det = nn * s.saa - s.sa * s.sa;
  if (det == 0) return;
  const double slope = (nn * s.sab - s.sa * s.sb) / det;
  const double offset = (s.saa * s.sb - s.sab * s.sa) / det;
  if (!std::isfinite(slope) || !std::isfinite(offset)) return;
  stored.map_slope = slope;
  stored.map_offset = offset;
}

// One pair sets the offset only.
void ApplyOffset(Signature& stored, double a, double b) {
  const double offset = b - a;
  if (std::isfinite(offset)) stored.map_offset = offset;
}

// The smallest budget b for a child whose own distance is d such that any
// child result r ≥ b gives d + r ≥ limit in floating point: a child that
// cannot get below b cannot change its parent's best.
double ChildBudget(double limit, double d) {
  if (limit == kInfinity) return kInfinity;
  double b = limit - d;
  while (d + b < limit) b = std::nextafter(b, kInfinity);
  return b;
}

// Candidates with a time gap beyond this are out of reach whatever their
// area; the margin keeps the exact test for everything near the edge.
constexpr double kTimeReach = kMatchTolerance * (1 + 1e-9);

// One stored signature against the current one.
class Search {
 public:
  Search(Signature& current, Signature& stored, int32_t signature, const MatchOptions& options)
      : cur_(current), sto_(stored), signature_(signature), options_(options) {
    const size_t targets = TargetCount(), stored_peaks = sto_.size_order.size();
    pairs_.reserve(kPairTableSize);
    sums_.reserve(kPairTableSize + 1);
    sums_.push_back({});
    slot_of_.assign(cur_.peaks.size(), -1);
    candidates_.reserve((targets + 1) * stored_peaks);
    SortByTime();
    SortStoredByTime();
    PreparePenalties();
    if (options_.prune) ComputeBounds();
  }

  double Run() {
    if (cur_.size_order.empty()) return Penalties(0, 1, {});
    return Distance(0, 1, kInfinity);
  }

 private:
  size_t TargetCount() const { return cur_.size_order.size(); }
  bool Recording() const { return options_.tree != nullptr && !options_.tree->cut; }

  // What the rest of a branch costs at least. Targets pair in size order
  // until one finds no partner; that one, every later target and every
  // unpaired stored peak are then charged. A paired target costs at least
  // the area part of its nearest stored peak (or its own penalty, if less).
  // With e targets paired before the end, the rest costs at least
  //   Σ paired bounds + Σ later targets' areas + the smallest stored areas
  // left over; the bound is the least of these over every e possible. It
  // depends only on the next target and the count of free stored peaks, so
  // it is tabled once.
  void ComputeBounds() {
    const size_t n = TargetCount(), m = sto_.size_order.size();
    pair_prefix_.assign(n + 1, 0);
    area_suffix_.assign(n + 1, 0);
    for (size_t k = 0; k < n; ++k) {
      const SignaturePeak& t = PeakAt(cur_, cur_.size_order[k]);
      double least = t.rel_area;
      if (cur_.matchable && sto_.matchable)
        for (int32_t c : sto_.size_order) {
          const double gap = std::fabs(PeakAt(sto_, c).rel_area - t.rel_area);
          if (gap <= kMatchTolerance) least = std::min(least, gap);
        }
      pair_prefix_[k + 1] = pair_prefix_[k] + least;
    }
    for (size_t k = n; k-- > 0;)
      area_suffix_[k] = area_suffix_[k + 1] + PeakAt(cur_, cur_.size_order[k]).rel_area;
    // Stored areas smallest first: the least that m leftover peaks cost.
    smallest_stored_.assign(1, 0);
    for (auto it = sto_.size_order.rbegin(); it != sto_.size_order.rend(); ++it)
      smallest_stored_.push_back(smallest_stored_.back() + PeakAt(sto_, *it).rel_area);
    rest_bound_.assign((n + 1) * (m + 1), 0);
    for (size_t k = 0; k <= n; ++k)
      for (size_t unpaired = 0; unpaired <= m; ++unpaired)
        rest_bound_[k * (m + 1) + unpaired] = ComputeRestBound(k, unpaired);
  }

  // The least cost of targets k.. with `unpaired` stored peaks still free.
  double ComputeRestBound(size_t k, size_t unpaired) const {
    const size_t n = TargetCount();
    double bound = kInfinity;
    for (size_t e = 0; k + e <= n && e <= unpaired; ++e) {
      double cost = pair_prefix_[k + e] - pair_prefix_[k];
      if (k + e < n) cost += area_suffix_[k + e] + smallest_stored_[unpaired - e];
      bound = std::min(bound, cost);
    }
    return bound * (1 - kBoundSafety);
  }

  double RestBound(size_t k, size_t unpaired) const {
    return rest_bound_[k * (sto_.size_order.size() + 1) + unpaired];
  }

  // The current peaks by std_time, equal times in list order, so that the
  // partners of a target are found next to it. Times that do not compare
  // (NaN) keep the plain scan.
  void SortByTime() {
    for (const SignaturePeak& p : cur_.peaks)
      if (std::isnan(p.std_time)) return;
    by_time_.resize(cur_.peaks.size());
    for (size_t i = 0; i < by_time_.size(); ++i) by_time_[i] = static_cast<int32_t>(i);
    std::stable_sort(by_time_.begin(), by_time_.end(), [&](int32_t a, int32_t b) {
      return PeakAt(cur_, a).std_time < PeakAt(cur_, b).std_time;
    });
    time_place_.resize(by_time_.size());
    for (size_t i = 0; i < by_time_.size(); ++i) time_place_[static_cast<size_t>(by_time_[i])] = i;
  }

  int32_t StoredPartnerOf(int32_t current_peak) const {
    const int32_t slot = slot_of_[static_cast<size_t>(current_peak)];
    return slot < 0 ? -1 : pairs_[static_cast<size_t>(slot)].second;
  }

  // Before: the matched current peak with the largest time not above the
  // target's; after: the one with the smallest time not below it; equal
  // times go to the first in list order. Each gives its stored partner.
  Partners FindPartners(int32_t target) const {
    if (by_time_.empty() && !cur_.peaks.empty()) return ScanPartners(target);
    const double time = PeakAt(cur_, target).std_time;
    const size_t place = time_place_[static_cast<size_t>(target)];
    // The run of peaks with the target's own time, in list order.
    size_t lo = place, hi = place + 1;
    while (lo > 0 && PeakAt(cur_, by_time_[lo - 1]).std_time == time) --lo;
    while (hi < by_time_.size() && PeakAt(cur_, by_time_[hi]).std_time == time) ++hi;
    int32_t before = -1, after = -1;
    for (size_t i = lo; i < hi && before < 0; ++i)
      if (PeakAt(cur_, by_time_[i]).matched) before = after = by_time_[i];
    if (before < 0) {
      for (size_t i = lo; i-- > 0;) {
        if (!PeakAt(cur_, by_time_[i]).matched) continue;
        // The first in list order among the matched ones of that time.
        const double t = PeakAt(cur_, by_time_[i]).std_time;
        before = by_time_[i];
        while (i-- > 0 && PeakAt(cur_, by_time_[i]).std_time == t)
          if (PeakAt(cur_, by_time_[i]).matched) before = by_time_[i];
        break;
      }
      for (size_t i = hi; i < by_time_.size(); ++i)
        if (PeakAt(cur_, by_time_[i]).matched) {
          after = by_time_[i];
          break;
        }
    }
    return {before < 0 ? -1 : StoredPartnerOf(before), after < 0 ? -1 : StoredPartnerOf(after)};
  }

  Partners ScanPartners(int32_t target_index) const {
    const SignaturePeak& target = PeakAt(cur_, target_index);
    int32_t before = -1, after = -1;
    for (size_t i = 0; i < cur_.peaks.size(); ++i) {
      const SignaturePeak& p = cur_.peaks[i];
      if (!p.matched) continue;
      if (p.std_time <= target.std_time &&
          (before < 0 || p.std_time > PeakAt(cur_, before).std_time))
        before = static_cast<int32_t>(i);
      if (p.std_time >= target.std_time && (after < 0 || p.std_time < PeakAt(cur_, after).std_time))
        after = static_cast<int32_t>(i);
    }
    return {before < 0 ? -1 : StoredPartnerOf(before), after < 0 ? -1 : StoredPartnerOf(after)};
  }

  // The stored peaks of the size order by std_time, and each one's place in
  // size order. Left empty when a time is not finite: the window needs the
  // map to keep the times in order.
  void SortStoredByTime() {
    size_place_.assign(sto_.peaks.size(), 0);
    for (size_t i = 0; i < sto_.size_order.size(); ++i)
      size_place_[static_cast<size_t>(sto_.size_order[i])] = i;
    for (int32_t c : sto_.size_order) {
      if (!std::isfinite(PeakAt(sto_, c).std_time)) {
        stored_by_time_.clear();
        return;
      }
      stored_by_time_.push_back({PeakAt(sto_, c).std_time, c});
    }
    std::stable_sort(
        stored_by_time_.begin(), stored_by_time_.end(),
        [](const TimedPeak& a, const TimedPeak& b) { return a.std_time < b.std_time; });
  }

  // The free stored peaks as a list in size order (a pair unlinks its peak,
  // undoing it links it back), and the penalty of the targets from each
  // place on, summed from that target down as the penalties are.
  void PreparePenalties() {
    const size_t m = sto_.size_order.size(), n = TargetCount();
    stored_area_.resize(m);
    next_free_.resize(m + 1);
    prev_free_.resize(m + 1);
    for (size_t i = 0; i <= m; ++i) {
      if (i < m) stored_area_[i] = PeakAt(sto_, sto_.size_order[i]).rel_area;
      next_free_[i] = i == m ? 0 : i + 1;
      prev_free_[i] = i == 0 ? m : i - 1;
    }
    target_tail_.assign(n + 1, 0);
    for (size_t k = 0; k < n; ++k) {
      double sum = 0;
      for (size_t j = k; j < n; ++j) sum += PeakAt(cur_, cur_.size_order[j]).rel_area;
      target_tail_[k] = sum;
    }
    // The free areas' total, kept per pair made. Sums of positive areas
    // stay within far less than this margin of the penalty they stand for.
    double total = 0, all = 1 + (n > 0 ? target_tail_[0] : 0);
    for (double a : stored_area_) total += a;
    free_total_.assign(1, total);
    all += total;
    quick_end_margin_ = n + m < 100000 ? all * 1e-9 : kInfinity;
  }

  void Unlink(size_t place) {
    free_total_.push_back(free_total_.back() - stored_area_[place]);
    next_free_[prev_free_[place]] = next_free_[place];
    prev_free_[next_free_[place]] = prev_free_[place];
  }

  void Relink(size_t place) {
    free_total_.pop_back();
    next_free_[prev_free_[place]] = place;
    prev_free_[next_free_[place]] = place;
  }

  // The test of one stored peak against the target: the partners bound by
  // their stored times, as the search has always compared them.
  void TryCandidate(int32_t c, const SignaturePeak& target, const Partners& partners, double low,
                    double high) {
    const SignaturePeak& p = PeakAt(sto_, c);
    if (p.matched) return;
    const double f = sto_.map_slope * p.std_time + sto_.map_offset;
    if (partners.before >= 0 && low > f) return;
    if (partners.after >= 0 && f > high) return;
    const double dt = f - target.std_time, da = p.rel_area - target.rel_area;
    if (std::fabs(dt) > kTimeReach || std::fabs(da) > kTimeReach) return;
    const double d = std::sqrt(dt * dt + da * da);
    if (!(d <= kMatchTolerance)) return;  // a map gone wild reaches nothing
    candidates_.push_back({c, d});
  }

  // Appends the stored peaks within reach of the target to the candidate
  // stack: in size order, or with `window` only those whose mapped time can
  // pass the partner and time tests, in time order. The map is monotone, so
  // those lie in one run of the time-sorted peaks, found with the same tests.
  void PushCandidates(const SignaturePeak& target, Partners partners, bool window) {
    if (!cur_.matchable || !sto_.matchable) return;
    const double slope = sto_.map_slope, offset = sto_.map_offset;
    const double low = partners.before >= 0 ? PeakAt(sto_, partners.before).std_time : 0;
    const double high = partners.after >= 0 ? PeakAt(sto_, partners.after).std_time : 0;
    if (!window || stored_by_time_.empty() || !std::isfinite(slope) || !std::isfinite(offset)) {
      for (int32_t c : sto_.size_order) TryCandidate(c, target, partners, low, high);
      return;
    }
    const double t = target.std_time;
    const auto early = [&](const TimedPeak& p) {
      const double f = slope * p.std_time + offset;
      return (partners.before >= 0 && low > f) || f - t < -kTimeReach;
    };
    const auto late = [&](const TimedPeak& p) {
      const double f = slope * p.std_time + offset;
      return (partners.after >= 0 && f > high) || f - t > kTimeReach;
    };
    const auto begin = stored_by_time_.begin(), end = stored_by_time_.end();
    auto first = begin, last = end;
    if (slope >= 0) {
      first = std::partition_point(begin, end, early);
      last = std::partition_point(first, end, [&](const TimedPeak& p) { return !late(p); });
    } else {
      first = std::partition_point(begin, end, late);
      last = std::partition_point(first, end, [&](const TimedPeak& p) { return !early(p); });
    }
    for (auto it = first; it != last; ++it) TryCandidate(it->peak, target, partners, low, high);
  }

  // Nearest first; equal distances in size order.
  void SortCandidates(size_t from) {
    const auto before = [&](const Candidate& a, const Candidate& b) {
      if (a.distance != b.distance) return a.distance < b.distance;
      return size_place_[static_cast<size_t>(a.peak)] < size_place_[static_cast<size_t>(b.peak)];
    };
    for (size_t i = from + 1; i < candidates_.size(); ++i) {
      const Candidate c = candidates_[i];
      size_t j = i;
      for (; j > from && before(c, candidates_[j - 1]); --j) candidates_[j] = candidates_[j - 1];
      candidates_[j] = c;
    }
  }

  int32_t Record(MatchStep step) {
    MatchTree& tree = *options_.tree;
    if (tree.steps.size() >= tree.limit) {
      tree.cut = true;
      return -1;
    }
    const size_t level = static_cast<size_t>(step.level);
    step.signature = signature_;
    step.parent = level > 0 && level - 1 < last_at_level_.size() ? last_at_level_[level - 1] : -1;
    const auto index = static_cast<int32_t>(tree.steps.size());
    tree.steps.push_back(step);
    if (last_at_level_.size() <= level) last_at_level_.resize(level + 1, -1);
    last_at_level_[level] = index;
    return index;
  }

  MatchStep StepFor(MatchStep::Kind kind, int depth, const SignaturePeak& target) const {
    MatchStep s;
    s.kind = kind;
    s.level = depth;
    s.target_std_time = target.std_time;
    s.target_rel_area = target.rel_area;
    s.map_slope = sto_.map_slope;
    s.map_offset = sto_.map_offset;
    return s;
  }

  void Pair(int32_t t, int32_t c) {
    SignaturePeak& a = PeakAt(cur_, t);
    SignaturePeak& b = PeakAt(sto_, c);
    a.matched = b.matched = true;
    a.partner = c;
    b.partner = t;
    Unlink(size_place_[static_cast<size_t>(c)]);
    ++depth_pairs_;
    if (pairs_.size() < kPairTableSize) {
      slot_of_[static_cast<size_t>(t)] = static_cast<int32_t>(pairs_.size());
      pairs_.push_back({t, c});
      sums_.push_back(sums_.back().Plus(b.std_time, a.std_time));
    }
  }

  void Unpair(int32_t t, int32_t c) {
    SignaturePeak& a = PeakAt(cur_, t);
    SignaturePeak& b = PeakAt(sto_, c);
    a.matched = b.matched = false;
    a.partner = b.partner = -1;
    Relink(size_place_[static_cast<size_t>(c)]);
    // Pairs beyond the table were never entered.
    if (depth_pairs_-- <= kPairTableSize) {
      slot_of_[static_cast<size_t>(t)] = -1;
      pairs_.pop_back();
      sums_.pop_back();
    }
  }

  // FitTimeMap over the pair table, from the sums kept with it.
  void Refit() {
    const size_t n = pairs_.size();
    if (n == 1)
      ApplyOffset(sto_, PeakAt(sto_, pairs_[0].second).std_time,
                  PeakAt(cur_, pairs_[0].first).std_time);
    else if (n >= 2)
      ApplyFit(sto_, n, sums_.back());
  }

  // The branch of `target` (size order position k) paired with `c`.
  double Branch(size_t k, int depth, const Candidate& c, double child_budget, int32_t item) {
    const int32_t t = cur_.size_order[k];
    const double slope = sto_.map_slope, offset = sto_.map_offset;
    Refit();
    double v = c.distance;
    if (k + 1 < TargetCount()) v = c.distance + Distance(k + 1, depth + 1, child_budget);
    if (item >= 0) {
      MatchStep& s = options_.tree->steps[static_cast<size_t>(item)];
      s.total = v;
      s.has_total = true;
    }
    Unpair(t, c.peak);
    sto_.map_slope = slope;
    sto_.map_offset = offset;
    return v;
  }

  // Target k paired at distance d cannot bring its node below `limit`.
  bool CannotWin(size_t k, double d, double limit) const {
    if (d >= limit) return true;
    const size_t unpaired = sto_.size_order.size() - depth_pairs_ - 1;
    return k + 1 < TargetCount() && d + RestBound(k + 1, unpaired) >= limit;
  }

  double Distance(size_t k, int depth, double budget) {
    const int32_t t = cur_.size_order[k];
    const SignaturePeak& target = PeakAt(cur_, t);
    const Partners partners = FindPartners(t);
    const size_t from = candidates_.size();
    // Unrecorded, the order of the branches does not change the smallest
    // total; the nearest first finds a low bound soonest.
    const bool reorder = options_.prune && !Recording();
    PushCandidates(target, partners, reorder);
    const size_t to = candidates_.size();
    if (from == to) return Penalties(k, depth, partners, budget);
    if (reorder) SortCandidates(from);
    double best = kInfinity;
    for (size_t i = from; i < to; ++i) {
      const Candidate c = candidates_[i];
      const bool record = Recording();
      const double limit = std::min(best, budget);
      if (options_.prune && !record && CannotWin(k, c.distance, limit)) continue;
      Pair(t, c.peak);
      int32_t item = -1;
      if (record) {
        MatchStep s = StepFor(MatchStep::Kind::kMatch, depth, target);
        s.current_peak = t;
        s.stored_peak = c.peak;
        s.before = partners.before;
        s.after = partners.after;
        s.tolerance = s.paired = true;
        s.value = c.distance;
        item = Record(s);
      }
      // A recorded item shows its exact total, so its branch is not bounded.
      const double child_budget =
          options_.prune && item < 0 ? ChildBudget(limit, c.distance) : kInfinity;
      const double v = Branch(k, depth, c, child_budget, item);
      if (v < best) best = v;
    }
    candidates_.resize(from);
    return best;
  }

  // No candidate for the target at position k: it and every later current
  // peak, then every unpaired stored peak, are charged their areas. A
  // penalty sure to reach `budget` is not summed: the caller only needs to
  // know that it cannot win.
  double Penalties(size_t k, int depth, Partners partners, double budget = kInfinity) {
    if (!Recording()) {
      if (budget != kInfinity && target_tail_[k] + free_total_.back() - quick_end_margin_ >= budget)
        return kInfinity;
      const size_t end = sto_.size_order.size();
      double sum = target_tail_[k];
      for (size_t i = next_free_[end]; i != end; i = next_free_[i]) sum += stored_area_[i];
      return sum;
    }
    double sum = 0;
    for (size_t j = k; j < TargetCount(); ++j) {
      const SignaturePeak& p = PeakAt(cur_, cur_.size_order[j]);
      if (Recording()) {
        MatchStep s = StepFor(MatchStep::Kind::kCurrentPenalty, depth, p);
        s.current_peak = cur_.size_order[j];
        s.value = p.rel_area;
        if (j == k) {
          s.tolerance = true;
          s.before = partners.before;
          s.after = partners.after;
        }
        Record(s);
      }
      sum += p.rel_area;
    }
    for (int32_t c : sto_.size_order) {
      const SignaturePeak& p = PeakAt(sto_, c);
      if (p.matched) continue;
      if (Recording()) {
        MatchStep s = StepFor(MatchStep::Kind::kStoredPenalty, depth, p);
        s.stored_peak = c;
        s.value = p.rel_area;
        if (k < TargetCount()) {
          const SignaturePeak& target = PeakAt(cur_, cur_.size_order[k]);
          s.target_std_time = target.std_time;
          s.target_rel_area = target.rel_area;
        }
        Record(s);
      }
      sum += p.rel_area;
    }
    return sum;
  }

 public:
  // The level-0 item of this signature, always kept.
  void RecordSignatureItem() {
    if (options_.tree == nullptr) return;
    MatchStep s;
    s.kind = MatchStep::Kind::kSignature;
    s.signature = signature_;
    last_at_level_.assign(1, static_cast<int32_t>(options_.tree->steps.size()));
    options_.tree->steps.push_back(s);
  }

 private:
  Signature& cur_;
  Signature& sto_;
  int32_t signature_;
  const MatchOptions& options_;
  std::vector<SignaturePair> pairs_;   // the pair table
  std::vector<FitSums> sums_;          // fit sums over the first 0, 1, ... pairs
  std::vector<int32_t> slot_of_;       // each current peak's pair-table slot, or -1
  size_t depth_pairs_ = 0;             // pairs made, entered or not
  std::vector<int32_t> by_time_;       // current peaks by time (empty: plain scan)
  std::vector<size_t> time_place_;     // each current peak's place in by_time_
  std::vector<Candidate> candidates_;  // the candidate lists of the open nodes, stacked
  struct TimedPeak {
    double std_time;
    int32_t peak;
  };
  std::vector<TimedPeak> stored_by_time_;      // stored peaks by time (empty: size-order scan)
  std::vector<size_t> size_place_;             // each stored peak's place in size order
  std::vector<double> stored_area_;            // rel_area by place in size order
  std::vector<size_t> next_free_, prev_free_;  // free places; the last slot heads the list
  std::vector<double> target_tail_;            // penalty of the targets from each place on
  std::vector<double> free_total_;             // the free areas' total after 0, 1, ... pairs
  double quick_end_margin_ = kInfinity;
  // Bounds: paired-target bounds from the largest target on, target areas
  // from each target to the smallest, stored areas summed smallest first,
  // and the rest bound by next target and free stored peaks.
  std::vector<double> pair_prefix_, area_suffix_, smallest_stored_, rest_bound_;
  std::vector<int32_t> last_at_level_;  // the most recent item of each level
};

void ClearPairing(Signature& s) {
  for (SignaturePeak& p : s.peaks) {
    p.matched = false;
    p.partner = -1;
  }
}

void Rank(std::vector<Signature>& stored) {
  std::vector<size_t> order(stored.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return stored[a].distance < stored[b].distance; });
  for (size_t r = 0; r < order.size(); ++r) stored[order[r]].rank = static_cast<int32_t>(r + 1);
}

bool IsSignatureFileName(const std::string& name) {
  return name.size() > kSignatureExtension.size() &&
         EqualsNoCase(std::string_view(name).substr(name.size() - kSignatureExtension.size()),
                      kSignatureExtension);
}

std::vector<std::string> SignatureFileNames(const std::string& dir) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(dir.empty() ? fs::path(".") : fs::path(ToNativePath(dir)), ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code type_ec;
    if (!IsSignatureFileName(name) || it->is_directory(type_ec)) continue;
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

std::vector<SignaturePair> MatchTree::PairsAt(size_t step) const {
  std::vector<SignaturePair> pairs;
  for (int32_t i = static_cast<int32_t>(step); i >= 0; i = steps[static_cast<size_t>(i)].parent) {
    const MatchStep& s = steps[static_cast<size_t>(i)];
    if (s.kind == MatchStep::Kind::kMatch) pairs.push_back({s.current_peak, s.stored_peak});
  }
  std::reverse(pairs.begin(), pairs.end());
  if (pairs.size() > kPairTableSize) pairs.resize(kPairTableSize);
  return pairs;
}

void FitTimeMap(Signature& stored, const Signature& current, std::span<const SignaturePair> pairs) {
  const size_t n = pairs.size();
  if (n == 0) return;
  if (n == 1)
    return ApplyOffset(stored, PeakAt(stored, pairs[0].second).std_time,
                       PeakAt(current, pairs[0].first).std_time);
  FitSums sums;
  for (const SignaturePair& p : pairs)
    sums = sums.Plus(PeakAt(stored, p.second).std_time, PeakAt(current, p.first).std_time);
  ApplyFit(stored, n, sums);
}

double MatchDistance(Signature& current, Signature& stored, int32_t signature,
                     const MatchOptions& options) {
  ClearPairing(current);
  ClearPairing(stored);
  Search search(current, stored, signature, options);
  search.RecordSignatureItem();
  return search.Run();
}

void MatchAll(Signature& current, std::vector<Signature>& stored, const MatchOptions& options) {
  NumberPeaks(current);
  for (size_t i = 0; i < stored.size(); ++i) {
    NumberPeaks(stored[i]);
    stored[i].distance = MatchDistance(current, stored[i], static_cast<int32_t>(i), options);
  }
  Rank(stored);
}

std::vector<Signature> ReadStoredSignatures(const std::string& dir, Host& host) {
  std::vector<Signature> stored;
  for (const std::string& name : SignatureFileNames(dir)) {
    std::optional<Signature> s = ReadSignature(dir.empty() ? name : JoinPath(dir, name), host);
    if (s) stored.push_back(std::move(*s));
  }
  return stored;
}

bool MatchSignatures(ChannelTable& table, int channel, const std::string& dir, Host& host,
                     SignatureMatch* keep) {
  std::optional<Signature> current = MakeSignature(table[channel], table.timing_rate());
  if (!current) return false;
  SignatureMatch local;
  SignatureMatch& match = keep != nullptr ? *keep : local;
  match.current = std::move(*current);
  match.stored = ReadStoredSignatures(dir, host);
  match.tree.steps.clear();
  match.tree.cut = false;
  MatchAll(match.current, match.stored,
           MatchOptions{.prune = true, .tree = keep != nullptr ? &match.tree : nullptr});
  Channel& c = table[channel];
  c.matching_signature.clear();
  c.matching_score = 0;
  for (const Signature& s : match.stored) {
    if (s.rank != 1) continue;
    c.matching_signature = s.name;
    c.matching_score = s.distance;
  }
  return true;
}

std::string StepText(const SignatureMatch& match, const MatchStep& step) {
  switch (step.kind) {
    case MatchStep::Kind::kSignature: {
      const Signature& s = match.stored[static_cast<size_t>(step.signature)];
      const std::string item =
          Message(msg::kSignatureItem, {std::string_view(s.name), int64_t{s.peak_count}});
      if (s.rank == 0) return item;
      return Message(msg::kSignatureRanked, {int64_t{s.rank}, std::string_view(item), s.distance});
    }
    case MatchStep::Kind::kMatch: {
      const int64_t number = PeakAt(match.current, step.current_peak).number;
      std::string text = Message(msg::kSignatureMatchAt, {number, step.value});
      if (step.has_total) text += Message(msg::kSignatureTotal, {step.total});
      return text;
    }
    case MatchStep::Kind::kCurrentPenalty:
      return Message(msg::kSignatureNoMatch,
                     {int64_t{PeakAt(match.current, step.current_peak).number}, step.value});
    case MatchStep::Kind::kStoredPenalty:
      return Message(msg::kSignatureUnmatched, {step.value});
  }
  return {};
}

}  // namespace corv
