#pragma once

#include <QString>

// The call's flow path: one entry per interpreter step, joined by two blanks;
// an entry is the module name followed by the suffix its kind adds.
class FlowPath {
 public:
  static constexpr const char* kSeparator = "  ";

  // Starts a new entry with the module's name (" End Call " with none).
  static void beginEntry(QString& path, const QString& moduleName);
  // Appends to the current entry, without blanks before it.
  static void appendSuffix(QString& path, const QString& suffix) { path += suffix; }

  static QString digitMenuSuffix(const QString& digits) { return " : Selected : " + digits; }
  static QString numberInputSuffix(const QString& digits) { return " : " + digits; }
  static QString runProgramSuffix(const QString& file, const QString& commandLine) {
    return " : Run : " + file + " " + commandLine;
  }
  static QString openScriptSuffix(const QString& script) { return " : Script :" + script; }
  static QString transferSuffix(const QString& extension) { return " : Extension :" + extension; }
  static QString recordedSuffix(const QString& file) { return " : Message Recorded : " + file; }
  static QString noModuleEntry() { return QStringLiteral(" End Call "); }
};
