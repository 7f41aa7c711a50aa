#include "ui/canvas/PdfDevice.h"

#include <QFile>
#include <QPageLayout>
#include <QPdfWriter>

#include "ui/canvas/QtPrintDevice.h"

namespace corv::ui {

namespace {

constexpr int kPdfResolution = 600;
constexpr double kUnprintableMm = 10;  // as a printer's edge: texts never touch the paper's rim

// The writer draws into a file beside the target; the target appears whole
// when the document ends, and never when it is abandoned.
class PdfDevice : public QtPrintDevice {
 public:
  PdfDevice(std::unique_ptr<QPdfWriter> writer, const QString& part, const QString& target)
      : QtPrintDevice(*writer, target.toStdString(), 1 << 24, Finishing(part, target)),
        writer_(std::move(writer)),
        part_(part) {}
  // A device never ended leaves no file behind.
  ~PdfDevice() override {
    AbortDocument();
    QFile::remove(part_);
  }

 private:
  static Finish Finishing(const QString& part, const QString& target) {
    Finish f;
    f.commit = [part, target] {
      QFile::remove(target);
      return QFile::rename(part, target);
    };
    f.abort = [part] { QFile::remove(part); };
    return f;
  }
  std::unique_ptr<QPdfWriter> writer_;
  QString part_;
};

}  // namespace

std::unique_ptr<view::PrintDevice> OpenPdfDevice(const std::string& path) {
  const QString target = QString::fromStdString(path);
  const QString part = target + ".part";
  {
    // The writer only finds out at the first page; ask now.
    QFile probe(part);
    if (!probe.open(QIODevice::WriteOnly)) return nullptr;
  }
  auto writer = std::make_unique<QPdfWriter>(part);
  writer->setResolution(kPdfResolution);
  writer->setCreator("Corvantile");
  writer->setTitle("Corvantile");
  writer->setPageLayout(
      QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                  QMarginsF(kUnprintableMm, kUnprintableMm, kUnprintableMm, kUnprintableMm),
                  QPageLayout::Millimeter));
  return std::make_unique<PdfDevice>(std::move(writer), part, target);
}

}  // namespace corv::ui
