#pragma once

class CommonDialog;
class QWidget;

// The designer main window's one file dialog, found from any dialog it
// owns. A dialog opened without the main window (tests, a canvas on its
// own) gets one process-wide stand-in that behaves the same way.
class SharedFileDialog {
 public:
  static CommonDialog& of(const QWidget* dialog);

  // The open-file flags the browse buttons use: explorer style, the file
  // must exist.
  static constexpr int kMustExistExplorer = 0x81000;
};
