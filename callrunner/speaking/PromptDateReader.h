#pragma once

#include <QDate>
#include <QString>
#include <optional>

namespace callrunner {

// Recognises the date texts a prompt expression may carry once its
// placeholders are expanded (and so in lower case): "2026-03-07",
// "3/7/2026", "3-7-2026", "march 7, 2026", "march, 07, 2026", "7 march 2026",
// "mar 7, 2026", each optionally followed by a time. Month first, as the
// players read it.
class PromptDateReader {
 public:
  static std::optional<QDate> read(const QString& text);

 private:
  static QString withCapitalWords(const QString& text);
};

}  // namespace callrunner
