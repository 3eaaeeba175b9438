#include "ModuleLinks.h"

#include "PropertyReader.h"
#include "flowcore/modules/VexaModuleType.h"
#include "clsModules.h"

namespace flowcore {

namespace {

constexpr int kStarPosition = 10;
constexpr int kHashPosition = 11;

}  // namespace

QStringList ModuleLinks::linkProperties(int moduleType) {
  switch (moduleType) {
    case mtConnected:
    case mtTimeout:
    case mtPlayClass:
      return {QStringLiteral("NextModule")};
    case mtDigitClass:
      return keyLinks() << QStringLiteral("OnTimeOut");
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
    default:
      return {};
  }
}

QStringList ModuleLinks::keyLinks() {
  QStringList names;
  for (int digit = 0; digit <= 9; ++digit) names << QStringLiteral("OnDigit%1").arg(digit);
  return names << QStringLiteral("OnStar") << QStringLiteral("OnHash");
}

QString ModuleLinks::keyLink(QChar key) {
  if (key == u'*') return keyLinks().at(kStarPosition);
  if (key == u'#') return keyLinks().at(kHashPosition);
  if (key >= u'0' && key <= u'9') return keyLinks().at(key.unicode() - u'0');
  return QString();
}

bool ModuleLinks::names(const QString& link, const QString& moduleName) {
  return link.compare(linkValue(moduleName), Qt::CaseInsensitive) == 0;
}

QString ModuleLinks::value(const clsModules& node, const QString& property) {
  return PropertyReader::textOr(node, property);
}

void ModuleLinks::setValue(clsModules& node, const QString& property, const QString& value) {
  PropertyReader::trySet(node, property, value);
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

}  // namespace flowcore
