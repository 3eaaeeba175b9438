#pragma once

#include <QIcon>
#include <QString>

// The designer's name and picture as every window shows them: the main
// window's caption and icon, and the title and icon of its message boxes,
// help window, splash window and dialogs. The settings store files the
// window settings under the same title.
class ProgramIdentity {
 public:
  static QString title() { return QStringLiteral("Quorvel IVR Script Designer"); }
  static QIcon icon();
};
