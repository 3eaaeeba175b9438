#pragma once

#include <QDate>
#include <QString>
#include <optional>

#include "ExpansionText.h"
#include "callrunner/database/SqlStatement.h"

class CallModuleCopies;
namespace flowcore {
class colIVRS;
}

// Expands the placeholders of a module text ("@DBQ[", "@VAR[", "@REC[",
// "@NUM[", "@CUR[", "@DT[", "@apppath[]") against the modules of the current
// script as they stand at that moment of the call. Tags are found in any
// letter case; an inserted value is never searched for tags again, except
// that "@apppath[]" names the application folder in values too.
//
// Prompts come out in lower case (apart from an inserted application
// folder), as the prompt sets are named in lower case. Every other text keeps
// its letter case, since databases, paths and mail addresses here tell
// letter case apart.
class PlaceholderExpander {
 public:
  PlaceholderExpander(const flowcore::colIVRS* script, const QString& appFolder,
                      QDate today = QDate::currentDate());
  // Modules the call has written to are read from its own copies.
  PlaceholderExpander(const flowcore::colIVRS* script, const CallModuleCopies* callCopies,
                      const QString& appFolder);

  // The expanded text, for command lines, paths, extensions and e-mail.
  QString ReplacePlaceholders(const QString& text);

  // The expanded text of a prompt, in lower case.
  QString expandPrompt(const QString& text);

  // The expanded text for a database: each value a placeholder inserts is a
  // bound parameter (see SqlStatementBuilder), so no value can change what
  // the statement does.
  SqlStatement expandStatement(const QString& text);

 private:
  // Expands a text a slice at a time (see there).
  friend class PlaceholderExpansion;

  // The tags in the order of their passes.
  static int passCount();
  static const QString& passTag(int pass);
  static bool isQueryTag(int pass);

  ExpansionText expand(const QString& text);
  // The value for the placeholder whose argument (between the tag and its
  // "]") is given; none when it cannot be worked out.
  std::optional<QString> valueFor(const QString& tag, const ExpansionText& argument);
  QString replacementFor(const QString& tag, const ExpansionText& argument);
  QString queryValue(const ExpansionText& argument);
  static QString databaseValueText(const QVariant& value);
  QString moduleValue(const QString& moduleName, const QString& property);
  QString dateValue(const ExpansionText& argument);
  QString withFolderIn(const QString& text, bool lowerCase) const;

  const flowcore::colIVRS* script_;
  const CallModuleCopies* callCopies_ = nullptr;
  QString appFolder_;
  QDate today_;
  int lastIdentity_ = 0;
};
