#pragma once
// Print devices on Qt: a PDF file (Qt GUI only, so the command-line tool
// writes reports without the widgets).

#include <QPageLayout>
#include <QPageSize>
#include <memory>
#include <string>
#include <string_view>

#include "view/PrintDevice.h"

namespace corv::ui {

// The paper a locale name ("en_US.UTF-8", "de_DE@euro") prints on: the
// locale's own paper when it is installed, else by its territory: Letter
// where that is the convention (the United States, Canada, Mexico, the
// Philippines and much of Latin America), A4 everywhere else.
QPageSize::PageSizeId PaperOfLocale(std::string_view name);
// The user's paper: the locale of LC_ALL, else LC_PAPER, else LANG.
QPageSize::PageSizeId UserPaper();

// The layout of a PDF page on `paper`: the margins of a printer's edge, so
// that texts never touch the paper's rim.
QPageLayout PdfPageLayout(QPageSize::PageSizeId paper,
                          QPageLayout::Orientation orientation = QPageLayout::Portrait);

// A PDF document at `path` on `layout`; null when it cannot be created.
std::unique_ptr<view::PrintDevice> OpenPdfDevice(const std::string& path,
                                                 const QPageLayout& layout);
// The same on the user's paper, upright.
std::unique_ptr<view::PrintDevice> OpenPdfDevice(const std::string& path);

}  // namespace corv::ui
