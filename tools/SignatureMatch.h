#pragma once
// Matching the current run's signature against stored signatures.
//
// Peaks are paired largest first: each current peak with a stored peak
// within 0.3 of it in the plane (standardized time through the stored
// signature's time map, relative area), without crossing earlier pairs;
// after every pairing the stored map is refitted to the pairs so far. Every
// admissible pairing is a branch; the smallest total wins. A current peak
// that finds no partner ends its branch: it, every smaller current peak and
// every unpaired stored peak are charged their relative areas.
//
// The plain search grows exponentially with crowded peaks. By default it is
// pruned (a branch that can no longer beat the best total of its node is
// left), which gives bit for bit the distances of the plain search: the
// totals compared are the same sums, and a branch is left only when
// floating-point monotonicity proves it cannot win.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/Channel.h"
#include "platform/Host.h"
#include "tools/Signature.h"

namespace corv {

inline constexpr double kMatchTolerance = 0.3;  // a candidate at exactly 0.3 is taken
inline constexpr size_t kPairTableSize = 100;
inline constexpr size_t kDefaultTreeLimit = 100000;

// (current peak, stored peak) indices of one pair.
using SignaturePair = std::pair<int32_t, int32_t>;

// One item of the search tree, as it stood when it was made.
struct MatchStep {
  enum class Kind : uint8_t {
    kSignature,       // level 0: one stored signature
    kMatch,           // the target paired with a candidate
    kCurrentPenalty,  // a current peak without partner
    kStoredPenalty,   // a stored peak left unpaired
  };
  Kind kind = Kind::kSignature;
  int32_t level = 0;
  int32_t parent = -1;        // the item it hangs under; -1 at level 0
  int32_t signature = 0;      // index in the stored list
  int32_t current_peak = -1;  // the target, or the current peak charged
  int32_t stored_peak = -1;   // the candidate, or the stored peak charged
  int32_t before = -1;        // stored partners that bound the target's reach
  int32_t after = -1;
  bool tolerance = false;  // draw the target's tolerance region
  bool paired = false;     // both peaks were paired when the item was made
  bool has_total = false;
  double target_std_time = 0, target_rel_area = 0;
  double map_slope = 1.0, map_offset = 0;  // the stored map in force
  double value = 0;                        // match: the pair's distance; penalty: the area charged
  double total = 0;                        // match: the best total of its branch
};

// The recorded search. Items are kept while the tree holds fewer than
// `limit`; after that `cut` is set and the search goes on unrecorded (the
// level-0 items of the signatures are always kept).
struct MatchTree {
  std::vector<MatchStep> steps;
  size_t limit = kDefaultTreeLimit;
  bool cut = false;

  // The pair table as it stood when `step` was made: the pairs of its match
  // ancestors and its own, the first 100.
  std::vector<SignaturePair> PairsAt(size_t step) const;
};

// What the signature dialog keeps until it closes.
struct SignatureMatch {
  Signature current;
  std::vector<Signature> stored;  // in name order, with distances and ranks
  MatchTree tree;
};

struct MatchOptions {
  bool prune = true;          // false: the plain exhaustive search
  MatchTree* tree = nullptr;  // records the items the plain search makes
};

// Refits `stored`'s map to the leading pairs (a = stored std_time, b =
// current std_time): one pair sets the offset to b − a; more set the
// least-squares line unless n·Σa² − (Σa)² is 0. A fit that is not finite
// leaves the map as it is.
void FitTimeMap(Signature& stored, const Signature& current, std::span<const SignaturePair> pairs);

// The distance of `stored` from `current`, both numbered, target first the
// largest current peak. `signature` is `stored`'s index for the tree.
double MatchDistance(Signature& current, Signature& stored, int32_t signature,
                     const MatchOptions& options = {});

// Numbers every signature, sets each stored distance and ranks them: 1 for
// the smallest, equal distances in list order.
void MatchAll(Signature& current, std::vector<Signature>& stored, const MatchOptions& options = {});

// Every signature file (extension .CHRSIG in any case) in `dir` (the working
// directory when empty), read in name order; files that do not read are
// skipped.
std::vector<Signature> ReadStoredSignatures(const std::string& dir, Host& host);

// Matches channel `channel`'s signature against the files in `dir` and sets
// its matching_signature and matching_score (empty and 0 without files).
// False, with nothing changed, when the channel has no signature. With
// `keep` the search is recorded there for the signature dialog.
bool MatchSignatures(ChannelTable& table, int channel, const std::string& dir, Host& host,
                     SignatureMatch* keep = nullptr);

// The text of a tree item: "[%s] %d peaks" (after ranking "#%03d [%s] %d
// peaks, distance=%.3f"), "Peak %d match at %.2f (total %.2f)", "Peak %d no
// match, penalty %.2f", "Unmatched target, penalty %.2f".
std::string StepText(const SignatureMatch& match, const MatchStep& step);

}  // namespace corv
