// The signature dialog and its commands: the tree in rank order with the
// search below each signature, the frames following the selected step, the
// plot's marks, and a new matching closing the dialog that shows an old one.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>

#include "core/Messages.h"
#include "tests/ui/UiFixture.h"
#include "tools/SignatureMatch.h"
#include "ui/SignatureCommands.h"
#include "ui/SignatureDialog.h"
#include "view/RecordingCanvas.h"

namespace corv::ui {
namespace {

// Takes pairs of standardised time and relative area and keeps them in the given order; nothing is
// sorted or scaled here, so a test fully decides what the matching sees.
Signature Sig(std::vector<std::pair<double, double>> peaks, std::string name = {}) {
  Signature s;
  s.name = std::move(name);
  for (auto [t, a] : peaks) s.peaks.push_back({.std_time = t, .rel_area = a});
  return s;
}

// FAR is stored first and NEAR second, so a list in rank order cannot come from the storage order
// by chance. NEAR's first peak fits exactly and its second is 0.1 off in time (0.5 against 0.4)
// with equal area, which gives the distance of 0.100.
std::unique_ptr<SignatureMatch> TwoSignatures(size_t limit = kDefaultTreeLimit) {
  auto m = std::make_unique<SignatureMatch>();
  m->current = Sig({{-0.5, 1}, {0.5, 0.5}});
  m->stored.push_back(Sig({{0.9, 1}}, "FAR"));
  m->stored.push_back(Sig({{-0.5, 1}, {0.4, 0.5}, {0.45, 0.4}}, "NEAR"));
  // The limit has to be set before the matching, since the tree is filled while MatchAll runs.
  m->tree.limit = limit;
  MatchAll(m->current, m->stored, {.tree = &m->tree});
  return m;
}

// Carries out the deletions that closing a dialog has queued; without a running event loop they
// would stay pending and a QPointer would not yet be null.
void DeleteClosed() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(SignatureDialogTest, TreeInRankOrderAndFramesFollowTheSelection) {
  // The dialog is made without a parent and frees itself on closing. QPointer turns null when that
  // happens, which is how the end of the test sees it.
  QPointer<SignatureDialog> dialog = new SignatureDialog(TwoSignatures(), {}, nullptr);
  QTreeWidget* tree = dialog->tree();
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  EXPECT_TRUE(tree->topLevelItem(0)->text(0).startsWith("#001 [NEAR] 3 peaks, distance=0.100"));
  EXPECT_TRUE(tree->topLevelItem(1)->text(0).startsWith("#002 [FAR] 1 peaks"));
  QTreeWidgetItem* first = tree->topLevelItem(0)->child(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->text(0), "Peak 1 match at 0.00 (total 0.10)");
  // Peak 2 of the sample is tried against both stored peaks that are left, 0.4 and 0.45, so two
  // branches hang below the first pairing.
  EXPECT_EQ(first->childCount(), 2);
  // The dialog is not shown in this test, so isVisible() would be false for any child.
  // isVisibleTo() tells whether the label would appear once the dialog does.
  EXPECT_FALSE(dialog->cut_notice()->isVisibleTo(dialog));

  tree->setCurrentItem(first->child(1));
  ASSERT_NE(dialog->selected_step(), nullptr);
  // Stored peaks count from 0: index 2 is the one at 0.45, the second branch.
  EXPECT_EQ(dialog->selected_step()->stored_peak, 2);
  EXPECT_EQ(dialog->stored_frame()->title(), "Testing against NEAR");

  dialog->close();
  DeleteClosed();
  EXPECT_TRUE(dialog.isNull()) << "closing frees the dialog and its matching";
}

TEST(SignatureDialogTest, SaysWhenTheTreeWasCut) {
  // Three steps are too few for the whole search, so the tree is cut and the notice names the
  // limit. The dialog is deleted directly here, as it is not closed.
  auto* dialog = new SignatureDialog(TwoSignatures(3), {}, nullptr);
  EXPECT_TRUE(dialog->cut_notice()->isVisibleTo(dialog));
  EXPECT_TRUE(dialog->cut_notice()->text().contains("3"));
  EXPECT_EQ(dialog->tree()->topLevelItemCount(), 2) << "every signature keeps its item";
  delete dialog;
}

TEST(SignatureDialogTest, PlotMarksTheStep) {
  const std::unique_ptr<SignatureMatch> m = TwoSignatures();
  // The search's last item: peak 2 paired with the stored peak at 0.45.
  const size_t last = m->tree.steps.size() - 1;
  const MatchStep& step = m->tree.steps[last];
  ASSERT_EQ(step.kind, MatchStep::Kind::kMatch);
  const SignaturePlotColors colors{{192, 192, 192}, {0, 0, 255}, {255, 0, 0}};
  // Frame 401 x 215 with a caption line of 15: the plot is 400 x 199 from y 15.
  const view::Rect frame{0, 0, 401, 215};
  // Spreads the times -2 to 2 over 400 pixels: -0.5 lies 1.5 units from the left edge and lands on
  // pixel 150.
  const auto x = [](double u) { return static_cast<int>((u + 2) / 4 * 400); };
  // Spreads the values -0.2 to 1.2 over 199 pixels, counted up from the bottom at 214. The zero
  // line is 28 pixels up after truncation, so y(0) is 186. The truncation to int has to agree with
  // the plot's own rounding, or the exact strings below do not match.
  const auto y = [](double v) { return 15 + 199 - static_cast<int>((v + 0.2) / 1.4 * 199); };

  view::RecordingCanvas stored;
  // Index 1 is NEAR, as the stored list keeps its order and the ranking is separate from it.
  // PairsAt gives the pairs on the way to this step, which decide the peaks that get a label.
  PlotSignature(stored, frame, 15, {&m->stored[1], &m->current, &step, m->tree.PairsAt(last), true},
                colors);
  // With the numbers above, the region goes from 150,15 to 399,186. Its left edge is the stored
  // peak at -0.5, the partner of sample peak 1.
  const std::string clip = "clip " + std::to_string(x(-0.5)) + ",15 399," + std::to_string(y(0));
  EXPECT_EQ(stored.With("clip"), std::vector<std::string>{clip})
      << "the region starts at the before partner and stops at the zero line";
  EXPECT_FALSE(stored.With("fill").empty());
  const int cx = x(0.45), cy = y(0.4);
  const std::string circle = "ellipse " + std::to_string(cx - 5) + "," + std::to_string(cy - 5) +
                             " " + std::to_string(cx + 5) + "," + std::to_string(cy + 5) +
                             " #008000";
  EXPECT_EQ(stored.With(circle).size(), 1u);
  EXPECT_EQ(stored.With("textrect").size(), 2u) << "labels only on stored peaks paired";

  view::RecordingCanvas current;
  // The same step drawn for the sample's side: the plotted signature is the current one and the
  // flag is false. Both sample peaks are paired, so both carry a label.
  PlotSignature(current, frame, 15, {&m->current, &m->current, &step, m->tree.PairsAt(last), false},
                colors);
  EXPECT_TRUE(current.With("clip").empty()) << "no tolerance region on the sample side";
  EXPECT_EQ(current.With("textrect").size(), 2u);
  EXPECT_EQ(
      current.With("line 0," + std::to_string(y(0)) + " 400," + std::to_string(y(0)) + " #0000ff")
          .size(),
      1u)
      << "the zero line across the plot";
}

TEST(SignatureDialogTest, MatchingAgainClosesTheOpenDialog) {
  test::DesktopFixture f;
  ASSERT_TRUE(f.program->Start());
  Station& station = f.program->station();
  Channel& c = station.channels()[0];
  // At 1 Hz a sample index is also a time in seconds, which keeps the apex numbers below easy to
  // read.
  c.rate_hz = 1;
  for (auto [apex, area] : {std::pair{60, 300.0}, {150, 1000.0}, {200, 450.0}}) {
    PeakRecord r;
    r.apex = apex;
    r.quant_area = area;
    c.peak_results.Insert(r);
  }
  c.data_file = "RUN001.CHR";
  // SaveSignature is given no directory and the run's file name has none either, so the test works
  // inside the temporary directory and goes back at the end; the working directory belongs to the
  // whole process.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(f.dir.path());
  SaveSignature(station.channels(), 0, station.host(), nullptr);

  f.program->window()->RunCommand(kMatchSignaturesCommand, Qt::NoModifier);
  QPointer<SignatureDialog> first = OpenSignatureDialog();
  ASSERT_FALSE(first.isNull());
  // The run is matched against the signature just saved from it, so the best match bears the run's
  // own file name without its extension.
  EXPECT_EQ(c.matching_signature, "RUN001");
  // Unlike a toggling command, the second call closes the dialog with the old matching and opens a
  // new one, so another dialog must be there after the first is freed.
  f.program->window()->RunCommand(kMatchSignaturesCommand, Qt::NoModifier);
  DeleteClosed();
  EXPECT_TRUE(first.isNull());
  QPointer<SignatureDialog> second = OpenSignatureDialog();
  ASSERT_FALSE(second.isNull());
  ASSERT_TRUE(station.before_signature_match);
  station.before_signature_match();  // as the post-run matching does
  DeleteClosed();
  EXPECT_TRUE(second.isNull());
  std::filesystem::current_path(before);
}

// CORV_SCREENSHOTS=DIR keeps a picture of the dialog after a run of eight
// peaks was matched against three stored signatures (the run itself, one
// with drifted areas, one of another sample), in the language of the
// environment. Run it by name with --gtest_also_run_disabled_tests.
TEST(SignatureDialogTest, DISABLED_Picture) {
  const char* out = std::getenv("CORV_SCREENSHOTS");
  if (out == nullptr) GTEST_SKIP() << "CORV_SCREENSHOTS not set";
  SetLanguage(LanguageFromEnvironment());
  ChannelTable table;
  table[0].rate_hz = 1;
  // Builds a signature through channel 1 of a scratch table. The peaks are cleared first because
  // the three runs share that channel and would otherwise pile up.
  const auto run = [&](std::vector<std::pair<int32_t, double>> peaks) {
    table[0].peak_results.Clear();
    for (auto [apex, area] : peaks) {
      PeakRecord r;
      r.apex = apex;
      r.quant_area = area;
      table[0].peak_results.Insert(r);
    }
    return *MakeSignature(table[0], 1);
  };
  const std::vector<std::pair<int32_t, double>> demo = {{95, 420},  {160, 1500}, {230, 800},
                                                        {300, 260}, {380, 1100}, {455, 390},
                                                        {520, 640}, {600, 210}};
  auto m = std::make_unique<SignatureMatch>();
  m->current = run(demo);
  Signature same = run(demo);
  same.name = "DEMO1";
  std::vector<std::pair<int32_t, double>> drifted = demo;
  // The apex is moved before the area's factor is chosen, so the factor depends on the new apex:
  // 95 becomes 99, divisible by 3, and 420 grows to 483; 160 becomes 164 and 1500 shrinks to 1350.
  for (auto& [apex, area] : drifted) apex += 4, area *= apex % 3 == 0 ? 1.15 : 0.9;
  Signature near = run(drifted);
  near.name = "DEMO1_AGED";
  Signature other = run({{80, 900}, {200, 300}, {260, 1200}, {410, 700}, {560, 500}});
  other.name = "DIESEL";
  m->stored = {same, near, other};
  MatchAll(m->current, m->stored, {.tree = &m->tree});
  // The dialog takes over the matching here, so m is empty from now on and the tree is reached
  // through the dialog.
  SignatureDialog dialog(std::move(m), {{}, {0, 0, 255}, {255, 0, 0}}, nullptr);
  dialog.show();
  QTreeWidgetItem* item = dialog.tree()->topLevelItem(1);
  // Follows the first child down at most four levels and stops early at an item without children,
  // so a shallow tree still gives a valid item to select.
  for (int depth = 0; depth < 4 && item->childCount() > 0; ++depth) item = item->child(0);
  dialog.tree()->expandAll();
  dialog.tree()->setCurrentItem(item);
  dialog.tree()->scrollToItem(item);
  QCoreApplication::processEvents();
  const QString name = QString(out) + (CurrentLanguage() == Language::Chinese ? "/signature_zh.png"
                                                                              : "/signature.png");
  EXPECT_TRUE(dialog.grab().save(name));
}

}  // namespace
}  // namespace corv::ui
