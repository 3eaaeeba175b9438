/*
 * Maps each module kind to the property names holding its outgoing links, and reads and writes
 * those values on a node. Link values name their target in brackets and compare without letter
 * case. retarget walks the kind's list and rewrites each value naming the old module to the
 * bracketed new name.
 */
#include "ModuleLinks.h"

#include "flowcore/VexaModuleType.h"
#include "flowcore/clsModules.h"

using namespace flowcore;

QStringList ModuleLinks::linkProperties(int moduleType) {
  switch (moduleType) {
    case mtConnected:
    case mtTimeout:
    case mtPlayClass:
      return {QStringLiteral("NextModule")};
    case mtDigitClass: {
      QStringList names;
      // Gives OnDigit0 through OnDigit9, then OnStar, OnHash and OnTimeOut: thirteen links in all.
      for (int digit = 0; digit <= 9; ++digit) names << QStringLiteral("OnDigit%1").arg(digit);
      return names << QStringLiteral("OnStar") << QStringLiteral("OnHash")
                   << QStringLiteral("OnTimeOut");
    }
    case mtNumberClass:
      return {QStringLiteral("OnSuccess"), QStringLiteral("OnTimeOut")};
    case mtRecordClass:
      return {QStringLiteral("OnFinish")};
    case mtQueryClass:
      return {QStringLiteral("OnSuccess"), QStringLiteral("OnFail"), QStringLiteral("OnNoRecord")};
    case mtEmailClass:
    case mtExecuteApp:
    case mtCondition:
      return {QStringLiteral("OnSuccess"), QStringLiteral("OnFail")};
    // Kinds not listed, mtTerminate among them, have no link properties, so retarget changes
    // nothing on them.
    default:
      return {};
  }
}

bool ModuleLinks::names(const QString& link, const QString& moduleName) {
  // For moduleName "Menu1", "[menu1]" matches but a bare "Menu1" does not.
  return link.compare(linkValue(moduleName), Qt::CaseInsensitive) == 0;
}

QString ModuleLinks::value(const clsModules& node, const QString& property) {
  const auto module = node.getModule();
  // A missing module or property reads as empty, which never equals a bracketed name, so retarget
  // skips it.
  if (!module || !module->Properties().Contains(property)) return QString();
  return module->Properties().Item(property).Value().toString();
}

void ModuleLinks::setValue(clsModules& node, const QString& property, const QString& value) {
  const auto module = node.getModule();
  // setValue never adds a property; a missing one is silently skipped.
  if (!module || !module->Properties().Contains(property)) return;
  module->Properties().Item(property).setValue(value);
}

int ModuleLinks::retarget(clsModules& node, const QString& oldName, const QString& newName) {
  int changed = 0;
  for (const QString& property : linkProperties(node.ModuleType())) {
    if (!names(value(node, property), oldName)) continue;
    setValue(node, property, linkValue(newName));
    ++changed;
  }
  return changed;
}
