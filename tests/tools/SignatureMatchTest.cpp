/*
 * Checks the signature search against a slow reference that tries every admissible branch. Small
 * hand-made cases fix the rules for pairing, penalties and the time map; seeded random ones
 * compare the pruned, plain and recorded searches with the reference; the last tests go through
 * signature files in a temporary folder. Most distances are compared for exact equality, so the
 * order in which the reference adds its terms matters as much as its rules. Searches change the
 * signatures they are given, so the distance helpers work on copies.
 */
#include "tools/SignatureMatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>

#include "platform/HeadlessHost.h"
#include "tests/support/TempDir.h"

namespace corv {
namespace {

// Each pair is (std_time, rel_area). Numbers and size order are not set here; the distance helpers
// call NumberPeaks for that.
Signature Sig(std::vector<std::pair<double, double>> peaks, std::string name = {}) {
  Signature s;
  s.name = std::move(name);
  for (auto [t, a] : peaks) s.peaks.push_back({.std_time = t, .rel_area = a});
  return s;
}

std::string Printf(const char* format, auto... args) {
  char buffer[200];
  std::snprintf(buffer, sizeof buffer, format, args...);
  return buffer;
}

// The search exactly as written for the system: every admissible branch,
// no bound, the pair table and partners as plain lists. The pruned search
// must give the same numbers bit for bit; its tree the same lines.
class ReferenceSearch {
 public:
  // Keeps references and changes both signatures while it runs, so they must outlive it. A null
  // `lines` records nothing.
  ReferenceSearch(Signature& cur, Signature& sto, std::vector<std::string>* lines)
      : cur_(cur), sto_(sto), lines_(lines) {}

  double Run() {
    for (auto* s : {&cur_, &sto_})
      for (SignaturePeak& p : s->peaks) p.matched = false, p.partner = -1;
    // No ranked peak means no target. With -1 as target, Penalties charges no current peak, just
    // the stored ones.
    if (cur_.size_order.empty()) return Penalties(-1, 1);
    return Distance(cur_.size_order[0], 1);
  }

 private:
  SignaturePeak& C(int i) { return cur_.peaks[static_cast<size_t>(i)]; }
  SignaturePeak& S(int i) { return sto_.peaks[static_cast<size_t>(i)]; }

  // Gives -1 also for a peak whose pair found the table full; such a pair then bounds no later
  // one.
  int StoredPartner(int current) {
    for (auto [c, s] : table_)
      if (c == current) return s;
    return -1;
  }

  void Line(int depth, const std::string& text) {
    if (lines_ != nullptr) lines_->push_back(std::to_string(depth) + "|" + text);
  }

  // Returns the least cost of pairing `target` and the peaks after it in size order. Each
  // admissible stored peak is tried in turn: pair it, refit the time map, recurse to the next
  // unmatched peak, then undo everything so that the next candidate starts from the same state.
  // Without a candidate the branch ends in Penalties, and smaller current peaks are not tried any
  // more.
  double Distance(int target, int depth) {
    SignaturePeak& t = C(target);
    int b = -1, a = -1;
    // Finds the matched peaks nearest in time on each side. A matched peak at the target's own
    // time counts on both sides, and among equal times the strict comparison keeps the first in
    // the list.
    for (int i = 0; i < static_cast<int>(cur_.peaks.size()); ++i) {
      if (!C(i).matched) continue;
      if (C(i).std_time <= t.std_time && (b < 0 || C(i).std_time > C(b).std_time)) b = i;
      if (C(i).std_time >= t.std_time && (a < 0 || C(i).std_time < C(a).std_time)) a = i;
    }
    const int before = b < 0 ? -1 : StoredPartner(b), after = a < 0 ? -1 : StoredPartner(a);
    bool have = false;
    double best = 0;
    int count = 0;
    for (int c : sto_.size_order) {
      // A signature that is not matchable rejects every candidate here, so the search falls
      // through to Penalties.
      if (S(c).matched || !cur_.matchable || !sto_.matchable) continue;
      // Brings the stored time onto the current run's scale with the map fitted to the pairs made
      // so far. The result must lie between the stored partners of the two neighbours; equal times
      // pass.
      const double f = sto_.map_slope * S(c).std_time + sto_.map_offset;
      if (before >= 0 && S(before).std_time > f) continue;
      if (after >= 0 && f > S(after).std_time) continue;
      const double d = std::sqrt((f - t.std_time) * (f - t.std_time) +
                                 (S(c).rel_area - t.rel_area) * (S(c).rel_area - t.rel_area));
      // The limit itself is admitted: a distance of exactly 0.3 still pairs.
      if (d > 0.3) continue;
      ++count;
      t.matched = S(c).matched = true;
      t.partner = c;
      S(c).partner = target;
      // The table holds at most 100 pairs. A pair that was not entered must not be popped below,
      // or the undo would remove an earlier pair.
      const bool entered = table_.size() < 100;
      if (entered) table_.push_back({target, c});
      Line(depth, Printf("Peak %d match at %.2f", t.number, d));
      // The total is known only after the recursion, which appends lines of its own, so the line
      // is remembered by index and completed later.
      const size_t line = lines_ != nullptr ? lines_->size() - 1 : 0;
      // FitTimeMap overwrites the map, and fitting again after the undo would not restore it: with
      // no pairs it changes nothing.
      const double slope = sto_.map_slope, offset = sto_.map_offset;
      FitTimeMap(sto_, cur_, table_);
      // The first unmatched peak in size order. When none is left the branch costs just `d`, which
      // is why surplus stored peaks go uncharged after a full match.
      int next = -1;
      for (int i : cur_.size_order)
        if (!C(i).matched && next < 0) next = i;
      const double v = next >= 0 ? d + Distance(next, depth + 1) : d;
      if (lines_ != nullptr) (*lines_)[line] += Printf(" (total %.2f)", v);
      t.matched = S(c).matched = false;
      t.partner = S(c).partner = -1;
      if (entered) table_.pop_back();
      sto_.map_slope = slope;
      sto_.map_offset = offset;
      if (!have || v < best) best = v, have = true;
    }
    if (count > 0) return best;
    return Penalties(target, depth);
  }

  // Charges the relative area of each unmatched current peak from `target` on and of each
  // unmatched stored peak. Peaks before the target are already matched, since targets are taken in
  // size order. The sum must keep this order: floating-point addition depends on it, and the tests
  // compare exactly.
  double Penalties(int target, int depth) {
    double sum = 0;
    bool from_target = false;
    for (int i : cur_.size_order) {
      from_target = from_target || i == target;
      if (!from_target || C(i).matched) continue;
      Line(depth, Printf("Peak %d no match, penalty %.2f", C(i).number, C(i).rel_area));
      sum += C(i).rel_area;
    }
    for (int c : sto_.size_order) {
      if (S(c).matched) continue;
      Line(depth, Printf("Unmatched target, penalty %.2f", S(c).rel_area));
      sum += S(c).rel_area;
    }
    return sum;
  }

  Signature& cur_;
  Signature& sto_;
  std::vector<std::string>* lines_;
  std::vector<std::pair<int, int>> table_;
};

// Takes copies, because numbering and searching change both signatures.
double ReferenceDistance(Signature cur, Signature sto, std::vector<std::string>* lines = nullptr) {
  NumberPeaks(cur);
  NumberPeaks(sto);
  return ReferenceSearch(cur, sto, lines).Run();
}

// The recorded items below level 0 as "level|text".
std::vector<std::string> TreeLines(const SignatureMatch& m, int32_t signature) {
  std::vector<std::string> out;
  // Level 0 holds the signature's own heading, which the reference does not write; deeper levels
  // equal its depth.
  for (const MatchStep& s : m.tree.steps)
    if (s.level > 0 && s.signature == signature)
      out.push_back(std::to_string(s.level) + "|" + StepText(m, s));
  return out;
}

double Distance(Signature cur, Signature sto, bool prune = true) {
  NumberPeaks(cur);
  NumberPeaks(sto);
  return MatchDistance(cur, sto, 0, {.prune = prune});
}

TEST(SignatureMatchTest, PairingRules) {
  // The smallest double above 0.3, so the case fails if the limit is loosened at all.
  const double past = std::nextafter(0.3, 1.0);
  // In the last case the peaks at 0 pair first at no cost. The target at -0.1 must then stay at or
  // before stored time 0, so the stored peak at 0.1 is refused and both are charged: 0.6 + 0.6 =
  // 1.2.
  struct Case {
    const char* name;
    Signature current, stored;
    double distance;
  } cases[] = {
      {"a candidate at exactly 0.3 is accepted", Sig({{0, 1}}), Sig({{0.3, 1}}), 0.3},
      {"one just beyond is not: both peaks are charged", Sig({{0, 1}}), Sig({{past, 1}}), 2},
      {"extra current peaks are charged", Sig({{-0.5, 1}, {0.5, 0.5}, {0, 0.2}}),
       Sig({{-0.5, 1}, {0.5, 0.5}}), 0.2},
      {"extra stored peaks are not", Sig({{-0.5, 1}, {0.5, 0.5}}),
       Sig({{-0.5, 1}, {0.5, 0.5}, {0, 0.2}}), 0},
      {"an empty stored signature charges every current peak",
       Sig({{-0.5, 1}, {0.5, 0.5}, {0, 0.25}}), Sig({}), 1.75},
      // A partner made earlier bounds the reach: the later peak cannot take
      // a stored peak that lies before the first pair's stored peak.
      {"pairs do not cross", Sig({{0, 1}, {-0.1, 0.6}}), Sig({{0, 1}, {0.1, 0.6}}), 1.2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Distance(c.current, c.stored), c.distance) << c.name;
    EXPECT_EQ(Distance(c.current, c.stored, false), c.distance) << c.name;
    EXPECT_EQ(ReferenceDistance(c.current, c.stored), c.distance) << c.name;
  }
}

TEST(SignatureMatchTest, UnmatchableSignaturesCostTheirPenalties) {
  Signature flat = Sig({{0, 1}, {0, 0.5}});
  flat.matchable = false;
  const Signature normal = Sig({{0, 1}, {0.2, 0.5}});
  // Both sides are charged in full: 1 + 0.5 for each signature.
  EXPECT_EQ(Distance(flat, normal), 3.0);
  EXPECT_EQ(Distance(normal, flat), 3.0);
  // No positive area: nothing is ranked, so only the other side is charged.
  Signature negative = Sig({{0, -1}});
  // Just the normal signature's 1 + 0.5 counts, whichever side it is on.
  EXPECT_EQ(Distance(negative, normal), 1.5);
  EXPECT_EQ(Distance(normal, negative), 1.5);
}

TEST(SignatureMatchTest, FitsTheTimeMap) {
  const Signature current = Sig({{1, 1}, {3, 1}, {5, 1}});
  const Signature stored = Sig({{0, 1}, {1, 1}, {2, 1}});
  // Pairs are {current, stored} indices. Current times 1, 3, 5 against stored 0, 1, 2 lie on 2t +
  // 1. The single pair sets the offset to the plain difference 3 - 1 = 2, without the slope. In
  // the last case both pairs share one stored time, which determines no slope.
  struct Case {
    const char* name;
    std::vector<SignaturePair> pairs;
    double slope, offset;
  } cases[] = {
      {"no pair changes nothing", {}, 0.5, 0.25},
      {"one pair moves the offset only", {{1, 1}}, 0.5, 2},
      {"two pairs fit the line", {{0, 0}, {2, 2}}, 2, 1},
      {"three pairs, least squares", {{0, 0}, {1, 1}, {2, 2}}, 2, 1},
      {"equal stored times leave the map", {{0, 1}, {2, 1}}, 0.5, 0.25},
  };
  for (const Case& c : cases) {
    Signature s = stored;
    // Start values that no fit here yields, so an untouched map can be told from a fitted one.
    s.map_slope = 0.5;
    s.map_offset = 0.25;
    FitTimeMap(s, current, c.pairs);
    EXPECT_DOUBLE_EQ(s.map_slope, c.slope) << c.name;
    EXPECT_DOUBLE_EQ(s.map_offset, c.offset) << c.name;
  }
}

TEST(SignatureMatchTest, TreeFollowsTheSearch) {
  SignatureMatch m;
  m.current = Sig({{-0.5, 1}, {0.5, 0.5}});
  m.stored.push_back(Sig({{-0.5, 1}, {0.4, 0.5}, {0.45, 0.4}}, "S"));
  MatchAll(m.current, m.stored, {.tree = &m.tree});
  ASSERT_EQ(m.tree.steps.size(), 4u);
  // Each entry is {level, index of the parent step}: the signature, the first pair below it, and
  // two rival pairs for the second peak, both below step 1.
  const std::vector<std::pair<int32_t, int32_t>> shape = {{0, -1}, {1, 0}, {2, 1}, {2, 1}};
  std::vector<std::string> texts;
  for (size_t i = 0; i < m.tree.steps.size(); ++i) {
    EXPECT_EQ(std::make_pair(m.tree.steps[i].level, m.tree.steps[i].parent), shape[i]) << i;
    texts.push_back(StepText(m, m.tree.steps[i]));
  }
  // For peak 2 the rivals cost 0.1 in time alone, or sqrt(0.05² + 0.1²) = 0.11 in time and area.
  // The smaller one becomes the total of peak 1 and the signature's distance.
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "#001 [S] 3 peaks, distance=0.100", "Peak 1 match at 0.00 (total 0.10)",
                       "Peak 2 match at 0.10 (total 0.10)", "Peak 2 match at 0.11 (total 0.11)"}));
  // Collects the pairs on the way from the root to step 3; its rival, step 2, is not among them.
  EXPECT_EQ(m.tree.PairsAt(3), (std::vector<SignaturePair>{{0, 0}, {1, 2}}));
  const MatchStep& last = m.tree.steps[3];
  EXPECT_EQ(last.before, 0) << "the first pair's stored peak bounds the second target";
  EXPECT_EQ(last.after, -1);
  EXPECT_TRUE(last.tolerance && last.paired);
  EXPECT_EQ(last.map_offset, 0.0);
  EXPECT_FALSE(m.tree.cut);
}

// Peaks at random within ±spread, the first the largest; areas from
// `least` up, so a high `least` crowds the areas as well. With a `grid`
// the times fall on its steps, so that peaks share times (apexes on whole
// samples do) and partners are decided by list order.
Signature RandomSignature(std::mt19937& rng, int peaks, double spread, double least = 0.05,
                          double grid = 0) {
  std::uniform_real_distribution<double> time(-spread, spread), area(least, 0.95);
  Signature s;
  for (int i = 0; i < peaks; ++i) {
    // The time is drawn before the area, and the first peak draws no area. Another order of draws
    // gives other cases for the same seed.
    double t = time(rng);
    if (grid > 0) t = std::round(t / grid) * grid;
    s.peaks.push_back({.std_time = t, .rel_area = i == 0 ? 1.0 : area(rng)});
  }
  return s;
}

// Crowded random signatures, where many candidates lie within reach of each
// target: the pruned search, the plain one and the recorded one agree with
// the reference on every distance, the ranking and the recorded lines.
TEST(SignatureMatchTest, PrunedSearchEqualsExhaustiveSearch) {
  // A fixed seed repeats the cases with one standard library; the distributions may give other
  // numbers with another.
  std::mt19937 rng(20240611);
  for (int round = 0; round < 30; ++round) {
    // Crowding changes every second round and the grid applies every third, so 30 rounds meet each
    // of the four combinations. Current signatures have 5 to 8 peaks, stored ones 4 to 8.
    const double least = round % 2 == 0 ? 0.05 : 0.6;
    const double grid = round % 3 == 0 ? 0.25 : 0;
    const Signature current = RandomSignature(rng, 5 + round % 4, 0.5, least, grid);
    std::vector<Signature> stored;
    for (int k = 0; k < 6; ++k)
      stored.push_back(RandomSignature(rng, 4 + (round + k) % 5, 0.5, least, grid));
    if (grid > 0) {
      // Near copies of the run keep the map exactly the identity while they
      // pair, so peaks of one time meet partners of one time.
      std::uniform_int_distribution<size_t> pick(0, current.peaks.size() - 1);
      // Just the first two are replaced. Both picks may fall on the same peak.
      for (size_t k : {0u, 1u}) {
        stored[k] = current;
        stored[k].peaks[pick(rng)].std_time += grid;
        stored[k].peaks[pick(rng)].rel_area *= 0.9;
      }
    }
    stored.push_back(stored[2]);  // a tie, ranked by list order

    // Each search gets its own copies, because MatchAll writes distances and ranks into the
    // signatures.
    std::vector<Signature> pruned = stored, plain = stored;
    Signature c1 = current, c2 = current;
    MatchAll(c1, pruned);
    MatchAll(c2, plain, {.prune = false});
    SignatureMatch recorded{current, stored, {}};
    MatchAll(recorded.current, recorded.stored, {.tree = &recorded.tree});
    for (size_t k = 0; k < stored.size(); ++k) {
      std::vector<std::string> lines;
      const double expected = ReferenceDistance(current, stored[k], &lines);
      // Exact comparison on purpose: a tolerance would hide a pruned search that adds in another
      // order or drops a branch of nearly equal cost.
      EXPECT_EQ(pruned[k].distance, expected) << round << " " << k;
      EXPECT_EQ(plain[k].distance, expected) << round << " " << k;
      EXPECT_EQ(recorded.stored[k].distance, expected) << round << " " << k;
      EXPECT_EQ(pruned[k].rank, plain[k].rank) << round << " " << k;
      EXPECT_EQ(TreeLines(recorded, static_cast<int32_t>(k)), lines) << round << " " << k;
    }
    // Index 6 is the copy of index 2 appended above.
    EXPECT_LT(pruned[2].rank, pruned[6].rank) << "equal distances: the earlier ranks first";
  }
}

TEST(SignatureMatchTest, TreeIsCutAtItsLimit) {
  std::mt19937 rng(7);
  const Signature current = RandomSignature(rng, 8, 0.4, 0.7);
  const Signature stored = RandomSignature(rng, 8, 0.4, 0.7);
  std::vector<std::string> lines;
  const double expected = ReferenceDistance(current, stored, &lines);
  ASSERT_GT(lines.size(), 40u) << "the case must be crowded enough to cut";
  SignatureMatch m{current, {stored, stored}, {}};
  // The limit counts the level-0 item too, so 24 steps below it are kept for the first signature.
  // The second finds the tree full and adds just its own level-0 item, making 26. The distances
  // must not suffer from the cut.
  m.tree.limit = 25;
  MatchAll(m.current, m.stored, {.tree = &m.tree});
  EXPECT_TRUE(m.tree.cut);
  EXPECT_EQ(m.stored[0].distance, expected);
  EXPECT_EQ(m.stored[1].distance, expected);
  // The first items of the plain search, each with its exact total.
  std::vector<std::string> kept = TreeLines(m, 0);
  ASSERT_EQ(kept.size(), 24u);
  EXPECT_EQ(kept, std::vector<std::string>(lines.begin(), lines.begin() + 24));
  EXPECT_EQ(m.tree.steps.size(), 26u) << "both signatures keep their level-0 item";
}

TEST(SignatureMatchTest, DeepSearchesOutgrowThePairTable) {
  // 120 peaks matched against themselves: pairs beyond the table's 100 are
  // made but not entered, and the search still ends at 0.
  Signature s;
  // Times run from -1.8 to 1.77 and areas from 1 down to 0.405. Neighbours are only about 0.03
  // apart, so many lie within 0.3 and the branches multiply; just the pruned search is run here.
  for (int i = 0; i < 120; ++i)
    s.peaks.push_back({.std_time = -1.8 + i * 0.03, .rel_area = 1.0 - i * 0.005});
  EXPECT_EQ(Distance(s, s), 0.0);
}

// A channel whose peaks make a signature, with apexes in samples at 1 Hz.
void SetRun(ChannelTable& table, const std::vector<std::pair<double, int32_t>>& peaks) {
  table[0].rate_hz = 1;
  // A second call replaces the peaks instead of adding to them.
  table[0].peak_results.Clear();
  for (auto [area, apex] : peaks) {
    PeakRecord r;
    r.quant_area = area;
    r.apex = apex;
    table[0].peak_results.Insert(r);
  }
}

TEST(SignatureMatchTest, MatchesAChannelAgainstTheFilesOfAFolder) {
  test::TempDir dir;
  HeadlessHost host;
  ChannelTable table;
  // Values that no match here would give, to tell an untouched result from a cleared one.
  table[0].matching_signature = "old";
  table[0].matching_score = 5;
  EXPECT_FALSE(MatchSignatures(table, 0, dir.path(), host)) << "no peaks: nothing changes";
  EXPECT_EQ(table[0].matching_signature, "old");

  SetRun(table, {{30, 61}, {100, 130}, {55, 190}, {12, 250}});
  EXPECT_TRUE(MatchSignatures(table, 0, dir.path(), host));
  EXPECT_EQ(table[0].matching_signature, "") << "no signature files";
  EXPECT_EQ(table[0].matching_score, 0);

  table[0].data_file = "RUN001.CHR";
  // Writes the run's own signature, named after the data file without its extension.
  ASSERT_EQ(SaveSignature(table, 0, host, nullptr, dir.path()), SaveSignatureResult::kSaved);
  // Of these three, just the first counts as a signature: the extension matches in either case,
  // another extension is ignored, and so is a folder with the right one.
  test::WriteFileBytes(dir.File("EMPTY.chrsig"), "<TYPE>=SIGNATURE\n<VERSION>=1\n");
  test::WriteFileBytes(dir.File("notes.txt"), "<TYPE>=SIGNATURE\n");
  std::filesystem::create_directory(dir.File("FOLDER.CHRSIG"));

  SignatureMatch m;
  ASSERT_TRUE(MatchSignatures(table, 0, dir.path(), host, &m));
  ASSERT_EQ(m.stored.size(), 2u);
  EXPECT_EQ(m.stored[0].name, "EMPTY") << "files in name order";
  EXPECT_EQ(m.stored[1].name, "RUN001");
  EXPECT_EQ(m.stored[1].rank, 1);
  EXPECT_LT(m.stored[1].distance, 0.001);
  EXPECT_EQ(table[0].matching_signature, "RUN001");
  EXPECT_EQ(table[0].matching_score, m.stored[1].distance);

  double areas = 0;
  for (const SignaturePeak& p : m.current.peaks) areas += p.rel_area;
  // A file without peaks leaves each current peak unmatched, so the distance is the sum of the
  // relative areas: 1 + 0.55 + 0.30 + 0.12 = 1.97.
  EXPECT_DOUBLE_EQ(m.stored[0].distance, areas);
  EXPECT_EQ(TreeLines(m, 0), (std::vector<std::string>{
                                 "1|Peak 1 no match, penalty 1.00",
                                 "1|Peak 2 no match, penalty 0.55",
                                 "1|Peak 3 no match, penalty 0.30",
                                 "1|Peak 4 no match, penalty 0.12",
                             }));
}

TEST(SignatureMatchTest, EqualDistancesRankInNameOrder) {
  test::TempDir dir;
  HeadlessHost host;
  ChannelTable table;
  SetRun(table, {{30, 60}, {100, 130}, {55, 190}});
  // B is saved before A, so the order of writing cannot pass for name order. Both hold the same
  // peaks and must tie.
  for (const char* name : {"RUN_B.CHR", "RUN_A.CHR"}) {
    table[0].data_file = name;
    ASSERT_EQ(SaveSignature(table, 0, host, nullptr, dir.path()), SaveSignatureResult::kSaved);
  }
  // The run now differs from what was saved, so the tie is at a distance above 0.
  SetRun(table, {{35, 60}, {100, 140}, {50, 180}});
  SignatureMatch m;
  ASSERT_TRUE(MatchSignatures(table, 0, dir.path(), host, &m));
  ASSERT_EQ(m.stored.size(), 2u);
  EXPECT_EQ(m.stored[0].distance, m.stored[1].distance);
  EXPECT_EQ(m.stored[0].rank, 1);
  EXPECT_EQ(table[0].matching_signature, "RUN_A");
}

}  // namespace
}  // namespace corv
