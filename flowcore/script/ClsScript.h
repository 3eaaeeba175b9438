#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "ScriptError.h"
#include "ScriptFileStamp.h"
#include "colIVRS.h"
#include "colLinedeckS.h"

namespace flowcore {

// Moves scripts between memory and script files. Paths are used as given,
// apart from linked scripts' paths when a path resolver is set.
// Nothing here shows a message: a failed read or save answers nullptr or
// false and leaves its reason in lastError() (and, for ReadAllScript, the
// reason of every script that could not be read in readErrors()), for the
// designer to show under ScriptError::title() or the call server to log.
class ClsScript {
 public:
  // The script and, depth first in the order of its "AddScript=" lines,
  // every script it links, each once, collected into this object's script
  // set (which only grows: use a fresh ClsScript per load). nullptr when the
  // script itself cannot be read; linked scripts that cannot be read are left
  // out and their errors listed in readErrors().
  std::shared_ptr<colLinedeckS> ReadAllScript(const QString& aScriptName);

  // Turns a linked script's stored path into the file to read (the set still
  // keys the script by its stored path). Without one, paths are read as
  // written.
  using PathResolver = std::function<QString(const QString&)>;
  void setPathResolver(PathResolver resolve) { resolvePath_ = std::move(resolve); }

  // One script file; nullptr when it cannot be read or is not a valid script.
  std::shared_ptr<colIVRS> ReadScript(const QString& aScriptName);

  // Writes the script to a new file that replaces strFileName only once it
  // is complete. False, with the old file untouched, when the script has
  // fewer than two modules, a node has no module object, or the file cannot
  // be created or written.
  bool SaveScript(const QString& strFileName, const colIVRS& objColIVRS);

  // The failure of the last ReadScript, ReadAllScript or SaveScript (an
  // empty reason after a success; a ReadAllScript that returns a set is a
  // success even when some linked scripts failed).
  ScriptError lastError() const { return lastError_; }

  // The failures of the last ReadAllScript, one per script that could not
  // be read, in the order met.
  QList<ScriptError> readErrors() const { return readErrors_; }

  // The stamp of every file the last ReadAllScript opened or looked for, the
  // main script first, each under the name it was asked for: a copy of the
  // set is still the file's content while every stamp stays the same.
  const QList<ScriptFileStamp>& fileStamps() const { return fileStamps_; }

 private:
  std::shared_ptr<colIVRS> readStamped(const QString& storedName, const QString& path);
  void collectLinkedScript(const QString& scriptName);
  void collectLinks(const colIVRS& script);

  PathResolver resolvePath_;
  std::shared_ptr<colLinedeckS> scriptSet_;
  ScriptError lastError_;
  QList<ScriptError> readErrors_;
  QList<ScriptFileStamp> fileStamps_;
};

}  // namespace flowcore
