#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "colIVRS.h"

namespace flowcore {

// Formats a script as the bytes of a script file: UTF-8, lines ended by
// CR LF, one section per node in the script's order ("[name]", "Type=<kind>",
// one "Name=value" line per property whose text is not empty, in bag order,
// the "AddScript=" lines of a kind-98 module, an empty line).
class ScriptFileWriter {
 public:
  // nullopt with *reason set when a node has no module object.
  static std::optional<QByteArray> format(const colIVRS& script, QString* reason);

 private:
  static void appendLine(QString& text, const QString& line);
  static void appendSection(QString& text, const clsModules& node);
};

}  // namespace flowcore
