/*
 * Keeps two parallel lists, the characters in text_ and their owners in owner_, always of equal
 * length, so that index i names both a character and who wrote it. Owner 0 marks the author's text
 * and any other number one inserted value. Searches and counts look only at the author's
 * characters, and runs() splits the text wherever the owner changes.
 */
#include "ExpansionText.h"

ExpansionText ExpansionText::authored(const QString& text) {
  ExpansionText result;
  result.text_ = text;
  // Every character gets owner 0, the author, and owner_ ends up as long as the text.
  result.owner_.fill(0, text.size());
  return result;
}

ExpansionText ExpansionText::inserted(const QString& value, int identity) {
  ExpansionText result;
  result.text_ = value;
  result.owner_.fill(identity, value.size());
  return result;
}

void ExpansionText::reserve(qsizetype size) {
  text_.reserve(size);
  owner_.reserve(size);
}

bool ExpansionText::isAuthored(qsizetype from, qsizetype length) const {
  for (qsizetype i = from; i < from + length; ++i)
    if (owner_[i] != 0) return false;
  return true;
}

qsizetype ExpansionText::indexOfAuthored(QStringView needle, qsizetype from,
                                         Qt::CaseSensitivity sensitivity) const {
  if (needle.isEmpty()) return -1;
  const QChar first = needle.front();
  // Letter case matters for this first character, so each whole-needle match is found with Qt's
  // case-insensitive search and then checked for authorship.
  if (sensitivity == Qt::CaseInsensitive && first.toLower() != first.toUpper()) {
    for (qsizetype at = text_.indexOf(needle, qMax<qsizetype>(from, 0), sensitivity); at >= 0;
         at = text_.indexOf(needle, at + 1, sensitivity))
      if (isAuthored(at, needle.size())) return at;
    return -1;
  }
  // The tags, "]" and "," begin with a character without letter case: it
  // is looked for alone, which is many times faster than a search for the
  // whole needle without regard to case, and the rest compared where it
  // stands.
  const QStringView text(text_);
  // The bound keeps the compared slice at full length: a 4-character "@DT[" in a 10-character text
  // is tried at most up to index 6.
  for (qsizetype at = text.indexOf(first, qMax<qsizetype>(from, 0));
       at >= 0 && at + needle.size() <= text.size(); at = text.indexOf(first, at + 1))
    if (text.mid(at, needle.size()).compare(needle, sensitivity) == 0 &&
        isAuthored(at, needle.size()))
      return at;
  return -1;
}

qsizetype ExpansionText::countAuthored(QChar c, qsizetype from, qsizetype to) const {
  // A negative end means the end of the text.
  if (to < 0) to = text_.size();
  qsizetype count = 0;
  for (qsizetype i = from; i < to; ++i)
    if (text_[i] == c && owner_[i] == 0) ++count;
  return count;
}

ExpansionText ExpansionText::mid(qsizetype position, qsizetype length) const {
  ExpansionText result;
  result.text_ = text_.mid(position, length);
  result.owner_ = owner_.mid(position, length);
  return result;
}

ExpansionText& ExpansionText::operator+=(const ExpansionText& other) {
  text_ += other.text_;
  owner_ += other.owner_;
  return *this;
}

QList<ExpansionText::Run> ExpansionText::runs() const {
  QList<Run> result;
  for (qsizetype start = 0; start < text_.size();) {
    const qsizetype end = runEnd(start);
    // A run counts as inserted when its first character's owner is not 0; runEnd keeps every
    // character of the run under that same owner.
    result.append({text_.mid(start, end - start), owner_[start] != 0});
    start = end;
  }
  return result;
}

qsizetype ExpansionText::runEnd(qsizetype start) const {
  // The run always holds at least its first character, so start must be below size(); two
  // neighbouring values stop at each other because their identities differ.
  qsizetype end = start + 1;
  while (end < text_.size() && owner_[end] == owner_[start]) ++end;
  return end;
}
