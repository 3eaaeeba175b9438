#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "flowcore/script/colLinedeckS.h"

// Loads a line's script set once, at line start: the main script and every
// script it links, or the two-module default script when the main script
// is missing or unreadable; and settles the line's beep file.
class ScriptLoader {
 public:
  using Log = std::function<void(const QString&)>;

  struct Result {
    std::shared_ptr<flowcore::colLinedeckS> scriptSet;
    QString mainKey;   // the key of the main script in the set
    QString beepFile;  // the main script's own beep file; "" keeps the default
  };

  // scriptFile: the path as the console passed it (relative paths are taken
  // inside appFolder). linkedNames, when given, receives the stored name of
  // every linked script the load looked for, found or not.
  static Result LoadScriptFile(const QString& scriptFile, const QString& appFolder, const Log& log,
                               QStringList* linkedNames = nullptr);
  static std::shared_ptr<flowcore::colLinedeckS> AddDefaultScript(const QString& key,
                                                                  const Log& log);
};
