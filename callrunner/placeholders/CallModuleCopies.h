#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

#include "flowcore/script/clsModules.h"

namespace flowcore {
class clsQueryClass;
}

// What one call wrote to the modules of its script: the digits it took, a
// recording's file, a query's result. The script nodes themselves stay
// read-only, since every line that runs the same script files shares them;
// the line keeps these few values beside them, and drops them when the call
// ends.
class CallModuleCopies {
 public:
  // The value the call wrote to node's property, or nullptr when it wrote
  // none (the script's value stands).
  const QVariant* value(const flowcore::clsModules& node, const QString& property) const;
  void setValue(const flowcore::clsModules& node, const QString& property, const QVariant& value);

  // The call's own query object for a query node, made from the script's on
  // first use: the statement run and its result belong to the call.
  std::shared_ptr<flowcore::clsQueryClass> query(const flowcore::clsModules& node);
  // The call's query object for node, or nullptr when the call ran none.
  std::shared_ptr<flowcore::clsQueryClass> findQuery(const flowcore::clsModules& node) const;

  // The next call starts from the scripts as they were read.
  void clear();

 private:
  struct Written {
    const flowcore::clsModules* node;
    QString property;
    QVariant value;
  };

  std::vector<Written> values_;
  QHash<const flowcore::clsModules*, std::shared_ptr<flowcore::clsModules>> queries_;
};
