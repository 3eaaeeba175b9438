#pragma once

#include <QList>
#include <QVariant>

#include "callrunner/placeholders/ExpansionText.h"
#include "SqlStatement.h"

// Turns an expanded statement into one whose inserted values are bound
// parameters, with the same results as pasting each value into the text
// would give for plain numbers and plain text, while no value can change what
// the statement does:
// - a value where the author's text is unquoted is bound as the number it
//   spells (0042 as 42) or else as text;
// - a value that is a whole quoted literal ('@VAR[x]') is bound as text;
// - a quoted literal that holds values among other characters
//   ('x@VAR[a]y', like '@VAR[a]%') is bound whole as one text ('x1y',
//   '1234%'), so no dialect's concatenation operator is needed;
// - a value inside a comment is left out, as the comment does not run.
class SqlStatementBuilder {
 public:
  static SqlStatement build(const QList<ExpansionText::Run>& runs);

  // The number a text spells (blanks around it allowed), or an invalid
  // variant: integers as qlonglong where they fit, else double.
  static QVariant numberSpelledBy(const QString& text);

 private:
  enum class Place { Code, Quoted, LineComment, BlockComment };
  struct LiteralPiece {
    QString text;
    bool inserted = false;
  };

  void addAuthored(const QString& text);
  void addValue(const QString& value);
  void closeLiteral();

  SqlStatement statement_;
  Place place_ = Place::Code;
  QChar quote_;
  QString literalAsWritten_;
  QList<LiteralPiece> literal_;
};
