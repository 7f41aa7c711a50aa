/*
 * Shows a finished signature matching as a tree beside two plots. Each tree item carries the index
 * of its search step, and a change of the current item looks that step up and passes it with its
 * pairs to both frames. The frames keep only pointers to signatures and steps inside the match the
 * dialog owns, so the match must stay unchanged while they can paint.
 */
#include "ui/SignatureDialog.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>

#include "core/Messages.h"
#include "ui/DialogRegistry.h"
#include "ui/RecordDialogParts.h"
#include "ui/canvas/QtCanvas.h"

namespace corv::ui {

namespace {

// The step index an item stands for.
constexpr int kStepRole = Qt::UserRole + 1;

using parts::Q;
using parts::T;

}  // namespace

// Run before the lookups by the constructor, the menu title and the save command, so it has to
// tolerate repeated calls. The %s and %d places are filled later through Message.
void RegisterSignatureTexts() {
  using namespace text;
  RegisterTexts({
      {kSignatureCaption, "Signature", "特征图谱"},
      {kSignatureSample, "Sample", "样品"},
      {kTestingAgainst, "Testing against", "对比"},
      {kTestingAgainstName, "Testing against %s", "对比 %s"},
      {kSignatureClose, "Close", "关闭"},
      {kSignatureTreeCut,
       "The search tree shows its first %d items only; the distances and the ranking are "
       "complete.",
       "搜索树仅显示前 %d 项; 距离和排名是完整的。"},
      {kMenuSignatures, "Si&gnatures", "特征图谱(&G)"},
      {kSaveSignatureTitle, "Save signature file", "保存特征图谱文件"},
      {kSignatureFilter, "Signature files(*.CHRSIG)", "特征图谱文件(*.CHRSIG)"},
  });
}

// A group frame with a signature drawn inside, under its caption.
class SignatureDialog::Frame : public QGroupBox {
 public:
  Frame(const QString& title, SignaturePlotColors colors, QWidget* parent)
      : QGroupBox(title, parent), colors_(colors) {
    setMinimumSize(330, 200);
  }
  // Keeps the pair list by value but the signatures and the step by pointer; update() only
  // schedules the painting, so the pointed-to data must outlive this call.
  void Show(SignaturePlotInput input) {
    input_ = std::move(input);
    update();
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QGroupBox::paintEvent(event);
    QtCanvas canvas(*this, logicalDpiY());
    // A fresh copy at each paint, so the background follows the current palette while the line
    // colours stay as given to the constructor.
    SignaturePlotColors colors = colors_;
    const QColor back = palette().color(QPalette::Window);
    colors.background = {static_cast<uint8_t>(back.red()), static_cast<uint8_t>(back.green()),
                         static_cast<uint8_t>(back.blue())};
    // Inside the frame line, one text line down for the caption.
    const QRect r = contentsRect().adjusted(4, 0, -4, -4);
    // QRect's right() and bottom() name the last pixel inside, while the plot expects the edge
    // just past it: left 4 and width 322 give right() 325, passed on as 326.
    PlotSignature(canvas, {r.left(), r.top(), r.right() + 1, r.bottom() + 1},
                  fontMetrics().height(), input_, colors);
  }

 private:
  SignaturePlotColors colors_;
  SignaturePlotInput input_;
};

// Takes over the match and builds the controls before filling the tree, because FillTree also sets
// the text and visibility of cut_notice_.
SignatureDialog::SignatureDialog(std::unique_ptr<SignatureMatch> match, SignaturePlotColors colors,
                                 QWidget* parent)
    : QDialog(parent), match_(std::move(match)), colors_(colors) {
  RegisterSignatureTexts();
  setWindowTitle(T(text::kSignatureCaption));
  setModal(false);
  setAttribute(Qt::WA_DeleteOnClose);
  auto* grid = new QGridLayout(this);
  tree_ = new QTreeWidget(this);
  tree_->setHeaderHidden(true);
  tree_->setProperty(kControlIdProperty, 101);
  tree_->setMinimumWidth(330);
  sample_ = new Frame(T(text::kSignatureSample), colors_, this);
  sample_->setProperty(kControlIdProperty, 102);
  stored_ = new Frame(T(text::kTestingAgainst), colors_, this);
  stored_->setProperty(kControlIdProperty, 103);
  cut_notice_ = new QLabel(this);
  cut_notice_->setWordWrap(true);
  auto* close = new QPushButton(T(text::kSignatureClose), this);
  close->setProperty(kControlIdProperty, 2);
  close->setDefault(true);
  grid->addWidget(tree_, 0, 0, 2, 1);
  grid->addWidget(sample_, 0, 1);
  grid->addWidget(stored_, 1, 1);
  grid->addWidget(cut_notice_, 2, 0, 1, 2);
  grid->addWidget(close, 3, 1, Qt::AlignRight);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  // Escape and Enter end the dialog like Close.
  connect(this, &QDialog::finished, this, &QDialog::close);
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { SelectionChanged(); });
  FillTree();
  resize(1040, 560);
}

// The match goes with the members, before the QDialog base deletes the child frames. The frames
// still hold pointers into it then, so a Frame destructor must not read its input.
SignatureDialog::~SignatureDialog() = default;

// Defined here because Frame is complete only in this file, which the conversion to QGroupBox
// needs.
QGroupBox* SignatureDialog::stored_frame() const {
  return stored_;
}

// The result points into the match's step vector and is valid only as long as the dialog lives.
const MatchStep* SignatureDialog::selected_step() const {
  const QTreeWidgetItem* item = tree_->currentItem();
  if (item == nullptr) return nullptr;
  return &match_->tree.steps[static_cast<size_t>(item->data(0, kStepRole).toLongLong())];
}

// Level-0 items in rank order (their texts begin with the rank), every other
// item under the item it was made below, at any depth.
void SignatureDialog::FillTree() {
  const std::vector<MatchStep>& steps = match_->tree.steps;
  std::vector<QTreeWidgetItem*> items(steps.size(), nullptr);
  std::vector<std::pair<int32_t, QTreeWidgetItem*>> top;
  for (size_t i = 0; i < steps.size(); ++i) {
    const MatchStep& s = steps[i];
    // Relies on a parent standing before its children in the step list, since items is filled in
    // the same pass. A negative parent means none.
    QTreeWidgetItem* parent = s.parent >= 0 ? items[static_cast<size_t>(s.parent)] : nullptr;
    // A deeper step whose parent has no item is left out, and its own entry stays null, so the
    // steps below it drop out too.
    if (s.level > 0 && parent == nullptr) continue;
    auto* item = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem();
    item->setText(0, Q(StepText(*match_, s)));
    item->setData(0, kStepRole, static_cast<qlonglong>(i));
    items[i] = item;
    // Level-0 items are held back without an owner until the sort is done; deeper ones already
    // belong to their parent item.
    if (s.level == 0) top.push_back({match_->stored[static_cast<size_t>(s.signature)].rank, item});
  }
  // Ranks 3, 1, 2 in search order come out as 1, 2, 3; the stable sort keeps equal ranks in search
  // order.
  std::stable_sort(top.begin(), top.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [rank, item] : top) tree_->addTopLevelItem(item);
  cut_notice_->setVisible(match_->tree.cut);
  if (match_->tree.cut)
    cut_notice_->setText(
        Q(Message(text::kSignatureTreeCut, {static_cast<int64_t>(match_->tree.limit)})));
}

void SignatureDialog::SelectionChanged() {
  const MatchStep* step = selected_step();
  // With no current item both frames keep what they last showed.
  if (step == nullptr) return;
  const size_t index = static_cast<size_t>(tree_->currentItem()->data(0, kStepRole).toLongLong());
  const Signature& stored = match_->stored[static_cast<size_t>(step->signature)];
  stored_->setTitle(Q(Message(text::kTestingAgainstName, {std::string_view(stored.name)})));
  const std::vector<SignaturePair> pairs = match_->tree.PairsAt(index);
  // The sample side gets the current signature in both places. The stored side draws the stored
  // signature but still needs the current one, whose peak numbers label the paired sticks.
  sample_->Show({&match_->current, &match_->current, step, pairs, false});
  stored_->Show({&stored, &match_->current, step, pairs, true});
}

}  // namespace corv::ui
