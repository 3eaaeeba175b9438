/*
 * Fills the common module's bag with the beep, one prompt file for each number index from 0 to 31
 * and twelve month files, and maps the index-based accessors onto those names. The linked scripts
 * are kept in a list, with a case-folded set beside it for lookups.
 */
#include "clsCommon.h"

#include "flowcore/modules/ModuleProperty.h"

namespace flowcore {

namespace {

// Indexes 0 to 20 plus the eleven large numbers give 32 named files, so 32 is the first index that
// has none.
constexpr qint16 kFirstUnnamedNumberIndex = 32;
constexpr qint16 kMonthCount = 12;

// The numbers above 20 that have a prompt file of their own, for indexes 21 to 31.
const char* const kLargeNumbers[] = {"30", "40",  "50",   "60",      "70",        "80",
                                     "90", "100", "1000", "1000000", "1000000000"};

}  // namespace

const ModuleObject::Declarations& clsCommon::declarations() {
  static const Declarations declarations = [] {
    // The order is BeepFileName, then FileName0 to FileName20, then FileName30 to
    // FileName1000000000, then Month1 to Month12.
    Declarations declarations{text(ModuleProperty::BeepFileName)};
    for (int number = 0; number <= 20; ++number)
      declarations.push_back(text(ModuleProperty::FileName + QString::number(number)));
    for (const char* number : kLargeNumbers)
      declarations.push_back(text(ModuleProperty::FileName + QLatin1String(number)));
    for (int month = 1; month <= kMonthCount; ++month)
      declarations.push_back(text(ModuleProperty::Month + QString::number(month)));
    return declarations;
  }();
  return declarations;
}

clsCommon::clsCommon() : ModuleObject(declarations()) {}

// A negative index builds a name the bag does not hold, so the lookup fails.
QString clsCommon::numberFileProperty(qint16 index) {
  if (index <= 20) return ModuleProperty::FileName + QString::number(index);
  // Index 21 maps to kLargeNumbers[0], so index 28 gives "FileName100".
  return ModuleProperty::FileName + QLatin1String(kLargeNumbers[index - 21]);
}

QString clsCommon::monthFileProperty(qint16 index) {
  // Index 0 is January's property, "Month1".
  return ModuleProperty::Month + QString::number(index + 1);
}

QString clsCommon::FileName(qint16 index) const {
  if (index >= kFirstUnnamedNumberIndex) return QString();
  return readText(numberFileProperty(index));
}

void clsCommon::setFileName(qint16 index, const QString& strFileName) {
  if (index >= kFirstUnnamedNumberIndex) return;
  store(numberFileProperty(index), strFileName);
}

QString clsCommon::MonthFile(qint16 index) const {
  if (index >= kMonthCount) return QString();
  return readText(monthFileProperty(index));
}

void clsCommon::setMonthFile(qint16 index, const QString& strFileName) {
  if (index >= kMonthCount) return;
  store(monthFileProperty(index), strFileName);
}

void clsCommon::AddScript(const QString& strScriptName) {
  // The set holds the name case-folded for lookup and the list holds it as given, so the spelling
  // that was added first is the one kept.
  if (!foldedScripts_.contains(strScriptName.toCaseFolded())) {
    foldedScripts_.insert(strScriptName.toCaseFolded());
    linkedScripts_.append(strScriptName);
  }
}

QString clsCommon::ScriptName(qint16 index) const {
  if (index < 1 || index > linkedScripts_.size()) return QString();
  return linkedScripts_[index - 1];
}

void clsCommon::RemoveScript(const QString& strScriptName) {
  // A name that is not in the set is not in the list either, so the list is not scanned; otherwise
  // the one entry equal to it, ignoring case, is removed.
  if (!foldedScripts_.remove(strScriptName.toCaseFolded())) return;
  for (qsizetype i = 0; i < linkedScripts_.size(); ++i) {
    if (linkedScripts_[i].compare(strScriptName, Qt::CaseInsensitive) == 0) {
      linkedScripts_.removeAt(i);
      return;
    }
  }
}

}  // namespace flowcore
