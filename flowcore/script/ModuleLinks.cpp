/*
 * Finds which properties are a module kind's links and rewrites their bracketed values. retarget
 * walks the kind's link properties in order and reads each one through textOr, which gives "" when
 * the property is missing. Each value that matches "[oldName]" without regard to case is replaced
 * with "[newName]".
 */
#include "ModuleLinks.h"

#include "PropertyReader.h"
#include "clsModules.h"
#include "flowcore/modules/ModuleKinds.h"
#include "flowcore/modules/ModuleProperty.h"

namespace flowcore {

QStringList ModuleLinks::linkProperties(int moduleType) {
  QStringList names;
  // An unknown module type gives an empty list, so retarget changes nothing on such a node.
  if (const ModuleKind* kind = ModuleKinds::find(moduleType))
    for (const QLatin1String link : kind->links) names << link;
  return names;
}

QString ModuleLinks::keyLink(QChar key) {
  // '*' and '#' take the places after the ten digits; for example '7' gives KeyLinks[7] and '#'
  // gives KeyLinks[11].
  constexpr int kStarPosition = 10;
  constexpr int kHashPosition = 11;
  if (key == u'*') return ModuleProperty::KeyLinks[kStarPosition];
  if (key == u'#') return ModuleProperty::KeyLinks[kHashPosition];
  if (key >= u'0' && key <= u'9') return ModuleProperty::KeyLinks[key.unicode() - u'0'];
  return QString();
}

bool ModuleLinks::names(const QString& link, const QString& moduleName) {
  return link.compare(linkValue(moduleName), Qt::CaseInsensitive) == 0;
}

QString ModuleLinks::value(const clsModules& node, const QString& property) {
  return PropertyReader::textOr(node, property);
}

void ModuleLinks::setValue(clsModules& node, const QString& property, const QString& value) {
  // A property the node lacks is skipped without an error.
  PropertyReader::trySet(node, property, value);
}

int ModuleLinks::retarget(clsModules& node, const QString& oldName, const QString& newName) {
  int changed = 0;
  for (const QString& property : linkProperties(node.ModuleType())) {
    // For example, the value "[menu]" names oldName "Menu" and becomes "[Main]" for newName
    // "Main".
    if (!names(value(node, property), oldName)) continue;
    setValue(node, property, linkValue(newName));
    ++changed;
  }
  return changed;
}

}  // namespace flowcore
