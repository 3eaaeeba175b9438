#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// A text under placeholder expansion: the author's characters and the values
// inserted for placeholders, told apart character by character. Who wrote
// each character is kept beside the text, never in it, so no character of a
// script or of a value can pass for an inserted value or end one early.
class ExpansionText {
 public:
  // A stretch of the author's text, or one inserted value whole.
  struct Run {
    QString text;
    bool inserted = false;
  };

  ExpansionText() = default;
  static ExpansionText authored(const QString& text);
  // `identity` tells this value apart from its neighbours (any number above 0,
  // different for each value of one expansion).
  static ExpansionText inserted(const QString& value, int identity);

  qsizetype size() const { return text_.size(); }
  void reserve(qsizetype size);
  const QString& plain() const { return text_; }

  // Where needle starts at or after `from` with every character of it the
  // author's; -1 when nowhere.
  qsizetype indexOfAuthored(QStringView needle, qsizetype from,
                            Qt::CaseSensitivity sensitivity = Qt::CaseSensitive) const;

  // How many times c stands in the author's text (between from and to, or
  // in all of it).
  qsizetype countAuthored(QChar c, qsizetype from = 0, qsizetype to = -1) const;

  ExpansionText mid(qsizetype position, qsizetype length = -1) const;
  ExpansionText& operator+=(const ExpansionText& other);

  // The author's text and the values in order; two values side by side stay
  // two runs.
  QList<Run> runs() const;
  // Where the run that starts at `start` ends.
  qsizetype runEnd(qsizetype start) const;

 private:
  bool isAuthored(qsizetype from, qsizetype length) const;

  QString text_;
  QList<int> owner_;  // per character: 0 the author, else the value's identity
};
