#pragma once

#include <QString>

// What a new box shows for each module kind 0 to 13: its caption (a prefix
// and the name the canvas passes) and its description. Other kinds have
// neither.
class ModuleKindText {
 public:
  static bool isKnown(int moduleType);
  // The caption for that kind and name; the name alone for start and end.
  static QString caption(int moduleType, const QString& name);
  static QString description(int moduleType);
};
