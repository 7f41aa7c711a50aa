/*
 * Opens PDF files as print devices and chooses their paper and margins. Pages are drawn through a
 * QPdfWriter into a ".part" file, which is renamed to the target on commit and removed on abort.
 * The paper comes from the user's locale settings, first by the size the installed locale reports
 * and otherwise by its territory code.
 */
#include "ui/canvas/PdfDevice.h"

#include <langinfo.h>
#include <locale.h>
#include <QFile>
#include <QPageLayout>
#include <QPdfWriter>
#include <cstdint>
#include <cstdlib>

#include "ui/canvas/QtPrintDevice.h"

namespace corv::ui {

namespace {

constexpr int kPdfResolution = 600;
constexpr double kUnprintableMm = 10;  // as a printer's edge: texts never touch the paper's rim

// The writer draws into a file beside the target; the target appears whole
// when the document ends, and never when it is abandoned.
class PdfDevice : public QtPrintDevice {
 public:
  // The base is built first, from the writer the parameter still owns; only then does writer_ take
  // it over. The object itself stays in place, so the base's reference remains valid.
  PdfDevice(std::unique_ptr<QPdfWriter> writer, const QString& part, const QString& target)
      : QtPrintDevice(*writer, target.toStdString(), 1 << 24, Finishing(part, target)),
        writer_(std::move(writer)),
        part_(part) {}
  // A device never ended leaves no file behind.
  ~PdfDevice() override {
    // This must happen here, while writer_ still exists: members are destroyed before the base
    // class destructor runs.
    AbortDocument();
    // After a successful commit the part file has already been renamed, and this removes nothing.
    QFile::remove(part_);
  }

 private:
  // Static, and capturing the names by value, because it runs before part_ is constructed.
  static Finish Finishing(const QString& part, const QString& target) {
    Finish f;
    f.commit = [part, target] {
      // QFile::rename does not overwrite an existing file, so the old target has to go first.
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

QPageSize::PageSizeId PaperOfLocale(std::string_view name) {
  if (name.empty() || name == "C" || name == "POSIX") return QPageSize::A4;
  const std::string text(name);
  // A locale that is not installed gives null, and the territory decides below.
  if (locale_t locale = newlocale(LC_PAPER_MASK, text.c_str(), nullptr)) {
    // glibc gives the paper's size in millimetres as the pointer's value.
    const auto width = reinterpret_cast<intptr_t>(nl_langinfo_l(_NL_PAPER_WIDTH, locale));
    const auto height = reinterpret_cast<intptr_t>(nl_langinfo_l(_NL_PAPER_HEIGHT, locale));
    freelocale(locale);
    if (width > 0 && height > 0)
      return width == 216 && height == 279 ? QPageSize::Letter : QPageSize::A4;
  }
  const size_t underscore = text.find('_');
  if (underscore == std::string::npos) return QPageSize::A4;
  // For "de_DE@euro" the underscore is at 2 and "@" at 5, giving 5 - 2 - 1 = 2 characters, "DE".
  // Without a suffix the length is huge and substr stops at the end of the text.
  const std::string territory =
      text.substr(underscore + 1, text.find_first_of(".@", underscore) - underscore - 1);
  static constexpr std::string_view kLetter[] = {"US", "CA", "MX", "PH", "CL", "CO", "VE",
                                                 "PR", "GT", "SV", "NI", "CR", "PA", "DO"};
  for (std::string_view t : kLetter)
    if (territory == t) return QPageSize::Letter;
  return QPageSize::A4;
}

QPageSize::PageSizeId UserPaper() {
  // The first variable that is set and not empty decides alone, even when its locale is unknown.
  for (const char* variable : {"LC_ALL", "LC_PAPER", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return PaperOfLocale(value);
  }
  return QPageSize::A4;
}

QPageLayout PdfPageLayout(QPageSize::PageSizeId paper, QPageLayout::Orientation orientation) {
  return QPageLayout(QPageSize(paper), orientation,
                     QMarginsF(kUnprintableMm, kUnprintableMm, kUnprintableMm, kUnprintableMm),
                     QPageLayout::Millimeter);
}

std::unique_ptr<view::PrintDevice> OpenPdfDevice(const std::string& path,
                                                 const QPageLayout& layout) {
  const QString target = QString::fromStdString(path);
  const QString part = target + ".part";
  {
    // The writer only finds out at the first page; ask now.
    QFile probe(part);
    // Opening creates or empties the part file; the scope closes it again before the writer opens
    // the same path.
    if (!probe.open(QIODevice::WriteOnly)) return nullptr;
  }
  auto writer = std::make_unique<QPdfWriter>(part);
  writer->setResolution(kPdfResolution);
  writer->setCreator("Corvantile");
  writer->setTitle("Corvantile");
  writer->setPageLayout(layout);
  return std::make_unique<PdfDevice>(std::move(writer), part, target);
}

std::unique_ptr<view::PrintDevice> OpenPdfDevice(const std::string& path) {
  return OpenPdfDevice(path, PdfPageLayout(UserPaper()));
}

}  // namespace corv::ui
