/*
 * Builds a parameterised statement from expanded runs with a small state machine over the author's
 * text. addAuthored tracks whether each character is code, inside a quoted literal or inside a
 * comment, and addValue binds an inserted value according to that place. closeLiteral decides, at
 * a literal's closing quote, whether the literal is copied as written or replaced by one bound
 * text. build feeds the runs in order and must see them all before the statement is read, since a
 * literal is settled only when it closes.
 */
#include "SqlStatementBuilder.h"

#include <QRegularExpression>

namespace {

// Doubles each single quote and wraps the result, so it's gives 'it''s'.
QString quotedForSql(const QString& text) {
  QString escaped = text;
  escaped.replace(u'\'', QStringLiteral("''"));
  return u'\'' + escaped + u'\'';
}

}  // namespace

QString SqlStatement::valuesText() const {
  QStringList shown;
  // Only QString values are quoted; numbers bound by numberSpelledBy are qlonglong or double and
  // show bare, e.g. 42 and O'Hara give 42, 'O''Hara'.
  for (const QVariant& value : values)
    shown.append(value.typeId() == QMetaType::QString ? quotedForSql(value.toString())
                                                      : value.toString());
  return shown.join(QStringLiteral(", "));
}

QVariant SqlStatementBuilder::numberSpelledBy(const QString& text) {
  // Accepts an optional sign and digits with an optional fraction, or a fraction alone: -3, 0042,
  // 1. and .5 match, while 1e3, 0x10, 1,5 and an empty text do not.
  static const QRegularExpression numeral(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
  const QString trimmed = text.trimmed();
  if (!numeral.match(trimmed).hasMatch()) return {};
  bool fits = false;
  // toLongLong fails for a fraction or a value past qlonglong's range, which then falls to double;
  // 0042 gives 42 here, so leading zeros are lost.
  const qlonglong whole = trimmed.toLongLong(&fits);
  if (fits) return whole;
  return trimmed.toDouble();
}

SqlStatement SqlStatementBuilder::build(const QList<ExpansionText::Run>& runs) {
  SqlStatementBuilder builder;
  for (const ExpansionText::Run& run : runs) {
    // A value's meaning depends on the place the preceding authored text left the builder in.
    if (run.inserted)
      builder.addValue(run.text);
    else
      builder.addAuthored(run.text);
  }
  // An unterminated literal is closed, so that its values stay bound.
  if (builder.place_ == Place::Quoted) builder.closeLiteral();
  return builder.statement_;
}

void SqlStatementBuilder::addValue(const QString& value) {
  switch (place_) {
    case Place::Code: {
      const QVariant number = numberSpelledBy(value);
      // An unquoted value takes one ? and is bound as a number or as text, so a value such as 1 OR
      // 1=1 is bound as a single text.
      statement_.values.append(number.isValid() ? number : QVariant(value));
      statement_.text += u'?';
      break;
    }
    case Place::Quoted:
      // Nothing is written for a quoted value until closeLiteral sees the closing quote.
      literal_.append(LiteralPiece{value, true});
      break;
    case Place::LineComment:
    // A value inside a comment gets no ?, which keeps the marks and the bound values in step.
    case Place::BlockComment:
      break;
  }
}

void SqlStatementBuilder::addAuthored(const QString& text) {
  QString& out = statement_.text;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    // next is a null QChar at the end of a run, so two-character tokens are recognised only within
    // one run.
    const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
    switch (place_) {
      case Place::Code:
        if (c == u'\'' || c == u'"') {
          place_ = Place::Quoted;
          quote_ = c;
          // The opening quote is held in literalAsWritten_ and not written yet, because a literal
          // is written only once it closes.
          literalAsWritten_ = c;
          literal_.clear();
        } else if ((c == u'-' && next == u'-') || (c == u'/' && next == u'*')) {
          place_ = c == u'-' ? Place::LineComment : Place::BlockComment;
          out += c;
          out += next;
          ++i;
        } else {
          out += c;
        }
        break;
      case Place::Quoted:
        if (c == quote_ && next == quote_) {
          // A doubled quote is one quote character of the literal.
          literalAsWritten_ += c;
          literalAsWritten_ += next;
          // A new authored piece starts after an inserted one, keeping the pieces in text order.
          if (literal_.isEmpty() || literal_.back().inserted) literal_.append(LiteralPiece{});
          literal_.back().text += c;
          // The doubled quote is kept twice as written but once in the pieces, so a bound literal
          // holds the real character: 'O''Hara @VAR[x]' binds O'Hara followed by the value.
          ++i;
        } else if (c == quote_) {
          literalAsWritten_ += c;
          closeLiteral();
        } else {
          literalAsWritten_ += c;
          if (literal_.isEmpty() || literal_.back().inserted) literal_.append(LiteralPiece{});
          literal_.back().text += c;
        }
        break;
      case Place::LineComment:
        out += c;
        // The newline ends the line comment and stays in the text.
        if (c == u'\n') place_ = Place::Code;
        break;
      case Place::BlockComment:
        out += c;
        if (c == u'*' && next == u'/') {
          out += next;
          ++i;
          place_ = Place::Code;
        }
        break;
    }
  }
}

void SqlStatementBuilder::closeLiteral() {
  // place_ is reset first, so both the early return and the bound path leave the builder in code.
  place_ = Place::Code;
  QString& out = statement_.text;
  const bool holdsValues =
      std::any_of(literal_.cbegin(), literal_.cend(), [](const auto& p) { return p.inserted; });
  if (!holdsValues) {
    // A literal without values is copied exactly as written, its quote kind and doubled quotes
    // kept.
    out += literalAsWritten_;
    return;
  }
  // The whole literal becomes one bound text: joining its pieces in SQL
  // would need an operator the dialects disagree on ("||" is a logical OR on
  // MariaDB and MySQL, no operator at all on SQL Server).
  QString joined;
  // Example: 'x@VAR[a]y' with a = 1 has the pieces x, 1 (inserted) and y, so one value x1y is
  // bound and a single ? replaces the whole literal.
  for (const LiteralPiece& piece : literal_) joined += piece.text;
  statement_.values.append(joined);
  out += u'?';
}
