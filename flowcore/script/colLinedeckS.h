#pragma once

#include <QString>
#include <memory>

#include "KeyedList.h"
#include "colIVRS.h"

namespace flowcore {

// A script set: the main script and the scripts it links, each under the
// script name it was added with (letter case ignored).
class colLinedeckS {
 public:
  // Sets ScriptName, then adds the script; throws FlowcoreError when the name
  // is taken (ScriptName has then already changed).
  void AddCollection(std::shared_ptr<colIVRS> oColIVRS, const QString& astrScriptName);

  // The name most recently passed to AddCollection or Add.
  QString ScriptName() const { return scriptName_; }

  // Sets ScriptName, creates an empty script under that name and returns it.
  std::shared_ptr<colIVRS> Add(const QString& astrScriptName);

  // By name or 1-based position; nullptr when there is no such script.
  std::shared_ptr<colIVRS> Item(const QString& name) const { return scripts_.item(name); }
  std::shared_ptr<colIVRS> Item(int position) const { return scripts_.item(position); }

  int Count() const { return scripts_.count(); }

  // Throws FlowcoreError when there is no such script.
  void Remove(const QString& name) { scripts_.remove(name); }
  void Remove(int position) { scripts_.remove(position); }

  auto begin() const { return scripts_.begin(); }
  auto end() const { return scripts_.end(); }

 private:
  KeyedList<colIVRS> scripts_;
  QString scriptName_;
};

}  // namespace flowcore
