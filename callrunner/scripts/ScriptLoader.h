#pragma once

#include <QString>
#include <QList>
#include <QStringList>
#include <functional>
#include <memory>

#include "flowcore/script/ScriptFileStamp.h"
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
  // inside appFolder). stamps, when given, receives the stamp of every file
  // the load read or looked for, found or not, each under its stored name
  // (the main script's as passed): the set stays the files' content while
  // every stored name still resolves to a file of the same stamp.
  static Result LoadScriptFile(const QString& scriptFile, const QString& appFolder, const Log& log,
                               QList<flowcore::ScriptFileStamp>* stamps = nullptr);
  static std::shared_ptr<flowcore::colLinedeckS> AddDefaultScript(const QString& key,
                                                                  const Log& log);
};
