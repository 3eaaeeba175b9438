#include "ModuleKindText.h"

#include <array>

namespace {

struct KindText {
  const char* prefix;
  const char* description;
};

// Indexed by module kind. The texts are shown to the author as they are,
// spelling included: "massage" and "Applcation" are the system's fixed texts
// (box captions begin with the prefix, and authors' scripts and tests compare
// them), so they are not to be corrected.
constexpr std::array<KindText, 14> kTexts{{
    {"", "Hangup the call"},
    {"", "IVR Flow Starts from here."},
    {"Timeout ", "Play Message, in case of user did not dial in time limit"},
    {"Play ", "Play a sound file."},
    {"getDigit ", "Play a sound file, then wait for a single digit."},
    {"getNumber ", "Play a sound file, then wait for a sequence of numbers."},
    {"Transfer ", "Transfer call to selected extension."},
    {"Recording ", "Record user message"},
    {"Database Query ", "Search, update or insert the data."},
    {"E-Mail ", "E-Mail your massage"},
    {"Fax ", "Send Fax "},
    {"Applcation ", "Run other application "},
    {"Script ", "Start Other Vexa IVR Script"},
    {"Condition ", "Apply Condition"},
}};

}  // namespace

bool ModuleKindText::isKnown(int moduleType) {
  return moduleType >= 0 && moduleType < static_cast<int>(kTexts.size());
}

QString ModuleKindText::caption(int moduleType, const QString& name) {
  if (!isKnown(moduleType)) return QString();
  return QString::fromLatin1(kTexts[moduleType].prefix) + name;
}

QString ModuleKindText::description(int moduleType) {
  if (!isKnown(moduleType)) return QString();
  return QString::fromLatin1(kTexts[moduleType].description);
}
