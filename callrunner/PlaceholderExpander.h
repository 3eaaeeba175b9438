#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>

namespace flowcore {
class colIVRS;
}

// Expands the placeholders of a module text ("@DBQ[", "@VAR[", "@REC[",
// "@NUM[", "@CUR[", "@DT[", "@apppath[]") against the modules of the current
// script as they stand at that moment of the call. The result is lower case,
// apart from an inserted application folder.
class PlaceholderExpander {
 public:
  // A statement whose inserted values are bound parameters ("?"), in order.
  struct Statement {
    QString text;
    QVariantList values;
  };

  PlaceholderExpander(const flowcore::colIVRS* script, const QString& appFolder,
                      QDate today = QDate::currentDate());

  // The expanded text, for prompts, command lines, extensions and e-mail.
  QString ReplacePlaceholders(const QString& text);

  // The expanded text for a database: each value a placeholder inserts is a
  // bound parameter, so no value can change what the statement does. A
  // placeholder written inside quotes ('@VAR[x]') becomes a bare parameter.
  Statement expandStatement(const QString& text);

 private:
  QString expand(const QString& text);
  QString runPass(QString text, const QString& tag);
  QString trimText(const QString& text);
  QString replacementFor(const QString& tag, const QString& argument, const QString& rest);
  QString queryValue(const QString& rest);
  QString moduleValue(const QString& moduleName, const QString& property);
  QString dateValue(const QString& rest, const QString& argument);
  QString insert(const QString& value, bool keepCase = false);
  QString withValues(const QString& text) const;
  Statement bindValues(const QString& text) const;

  const flowcore::colIVRS* script_;
  QString appFolder_;
  QDate today_;
  bool binding_ = false;
  struct Inserted {
    QString text;
    bool keepCase;
  };
  QList<Inserted> inserted_;
};
