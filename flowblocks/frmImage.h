#pragma once

#include <QPixmap>
#include <QString>

// The library's pictures, drawn in code: the twelve module-kind icons
// ("imgEndCall", "imgConnect", "imgPlayMessage", "imgGetDigit",
// "imgNumberBuffer", "imgTransfer", "imgRecording", "imgQuery", "imgEMail",
// "imgExecApp", "imgOpenScript", "imgCondition") and the two mode toggles
// ("imgShowFull", "imgShowCompact"). Each is drawn once and kept.
class frmImage {
 public:
  // The picture of that name; a null pixmap for an unknown name.
  static QPixmap image(const QString& name);

  // The icon name a module kind shows; empty for a kind without an icon.
  static QString iconNameForKind(int moduleType);
};
