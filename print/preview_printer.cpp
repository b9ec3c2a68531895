// Placeholder: printer model with its no-printer fallbacks.
#include "print/preview_printer.h"

#include "platform/display_list.h"

#include <QPrinter>

#include <stdexcept>

TPreviewPrinter::TPreviewPrinter() = default;
TPreviewPrinter::~TPreviewPrinter() = default;
bool TPreviewPrinter::PrinterInstalled() { return false; }
int TPreviewPrinter::SelectedIndex() const { return -1; }
QPrinter* TPreviewPrinter::PrinterHandle() const { return nullptr; }
int TPreviewPrinter::PrinterPageWidth() const { return 6758; }
int TPreviewPrinter::PrinterPageHeight() const { return 4732; }
int TPreviewPrinter::PrinterDpiX() const { return 600; }
int TPreviewPrinter::PrinterDpiY() const { return 600; }
double TPreviewPrinter::PrinterScaleX() const { return scaleOverrideX_ > 0 ? scaleOverrideX_ : 6.2; }
double TPreviewPrinter::PrinterScaleY() const { return scaleOverrideY_ > 0 ? scaleOverrideY_ : 6.2; }
int TPreviewPrinter::PageWidthPx() const { return 1090; }
int TPreviewPrinter::PageHeightPx() const { return 763; }
void TPreviewPrinter::SetOrientation(TPrinterOrientation o) { orientation_ = o; }
const DisplayList& TPreviewPrinter::PageAt(int index) const {
    return *pages_.at(static_cast<size_t>(index));
}
int TPreviewPrinter::AddPage(const DisplayList* picture) {
    pages_.push_back(picture);
    return PageCount() - 1;
}
bool TPreviewPrinter::PrintRange(int, int) { return false; }
bool TPreviewPrinter::PrintAll() { return PrintRange(0, PageCount() - 1); }
void TPreviewPrinter::ShowPrintDialog(QWidget*) {}
