#pragma once

#include <QHash>
#include <memory>

#include "flowcore/clsModules.h"

// The modules one call has written to (the digits it took, a recording's
// file, a query's result), as the line's own copies. The script nodes
// themselves are read-only: every line that runs the same script files
// shares them.
class CallModuleCopies {
 public:
  // The line's copy of node once the call has written to it, else node.
  std::shared_ptr<flowcore::clsModules> view(
      const std::shared_ptr<flowcore::clsModules>& node) const;
  // The line's own copy of node, made from the script's node on the first
  // write of the call.
  flowcore::clsModules& writable(const flowcore::clsModules& node);
  // The next call starts from the scripts as they were read.
  void clear() { copies_.clear(); }

 private:
  static std::shared_ptr<flowcore::clsModules> copyOf(const flowcore::clsModules& node);

  QHash<const flowcore::clsModules*, std::shared_ptr<flowcore::clsModules>> copies_;
};
