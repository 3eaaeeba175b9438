#pragma once

#include <QString>

// What a new box shows for each kind a box shows (0 to 13), as the kind's
// description in flowcore gives it: its caption (a prefix and the name the
// canvas passes) and its description. Other kinds have neither.
class ModuleKindText {
 public:
  static bool isKnown(int moduleType);
  // The caption for that kind and name; the name alone for start and end.
  static QString caption(int moduleType, const QString& name);
  static QString description(int moduleType);
};
