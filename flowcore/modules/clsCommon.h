#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include "ModuleObject.h"
#include "flowcore/modules/ModuleProperty.h"

namespace flowcore {

// The script-wide common module ("[LinkScript]"): the prompt files used to
// speak numbers and months, the beep, and the list of scripts this script
// may continue in. The linked-script list is kept apart from the bag.
class clsCommon : public ModuleObject {
 public:
  clsCommon();

  // The prompt file for the number at index: 0 to 20 for themselves, 21 to 27
  // for 30 to 90, then 100, 1000, 1000000 and 1000000000 (28 to 31). An index
  // of 32 or more names no file: the getter answers "" and the setter does
  // nothing. A negative index throws FlowcoreError (MissingProperty).
  QString FileName(qint16 index) const;
  void setFileName(qint16 index, const QString& strFileName);

  // The prompt file for month index + 1 (0 to 11); 12 or more as above.
  QString MonthFile(qint16 index) const;
  void setMonthFile(qint16 index, const QString& strFileName);

  // The linked scripts, in the order added, each name once (letter case
  // ignored). None of these fail.
  void AddScript(const QString& strScriptName);
  QString ScriptName(qint16 index) const;  // 1-based; "" outside 1 to ScriptCount
  // All of them, however many: ScriptName's index reaches only 32767.
  const QStringList& ScriptNames() const { return linkedScripts_; }
  void RemoveScript(const QString& strScriptName);
  qint32 ScriptCount() const { return static_cast<qint32>(linkedScripts_.size()); }

  void setBeepFileName(const QString& strBeepFileName) {
    store(ModuleProperty::BeepFileName, strBeepFileName);
  }
  QString BeepFileName() const { return readText(ModuleProperty::BeepFileName); }

 private:
  static const Declarations& declarations();
  static QString numberFileProperty(qint16 index);
  static QString monthFileProperty(qint16 index);
  QStringList linkedScripts_;
  // The names above, case-folded: adding a link looks it up here instead of
  // comparing it with every link before it, which made reading a script
  // quadratic in its links.
  QSet<QString> foldedScripts_;
};

}  // namespace flowcore
