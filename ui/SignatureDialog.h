#pragma once
// The signature dialog: the search tree of a matching (one top-level item
// per stored signature, in rank order, with the steps of its search below)
// and, for the selected step, the current signature in the "Sample" frame
// and the stored one in the "Testing against" frame. Modeless; it owns the
// matching and frees it when it closes.

#include <QDialog>
#include <memory>

#include "tools/SignatureMatch.h"
#include "ui/SignaturePlot.h"

class QGroupBox;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace corv::ui {

namespace text {
inline constexpr int kSignatureCaption = 20400;    // "Signature"
inline constexpr int kSignatureSample = 20401;     // "Sample"
inline constexpr int kTestingAgainst = 20402;      // "Testing against"
inline constexpr int kTestingAgainstName = 20403;  // "Testing against %s"
inline constexpr int kSignatureClose = 20404;      // "Close"
inline constexpr int kSignatureTreeCut = 20405;    // "The search tree shows its first %d ..."
inline constexpr int kMenuSignatures = 20406;      // "Signatures"
inline constexpr int kSaveSignatureTitle = 20407;  // "Save signature file"
inline constexpr int kSignatureFilter = 20408;     // "Signature files(*.CHRSIG)"
}  // namespace text

void RegisterSignatureTexts();

class SignatureDialog : public QDialog {
 public:
  SignatureDialog(std::unique_ptr<SignatureMatch> match, SignaturePlotColors colors,
                  QWidget* parent);
  ~SignatureDialog() override;

  QTreeWidget* tree() const { return tree_; }
  QGroupBox* stored_frame() const;
  // The notice shown when the tree was cut; hidden otherwise.
  QLabel* cut_notice() const { return cut_notice_; }
  const SignatureMatch& match() const { return *match_; }
  // The step of the selected item, or null.
  const MatchStep* selected_step() const;

 private:
  class Frame;
  void FillTree();
  void SelectionChanged();

  std::unique_ptr<SignatureMatch> match_;
  SignaturePlotColors colors_;
  QTreeWidget* tree_ = nullptr;
  Frame* sample_ = nullptr;
  Frame* stored_ = nullptr;
  QLabel* cut_notice_ = nullptr;
};

}  // namespace corv::ui
