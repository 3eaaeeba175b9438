/*
 * Turns a date text into a QDate. read collapses blanks and cuts a trailing clock time. It then
 * capitalises every word so lower-case month names can match. It tries each of kFormats in order
 * and returns the first valid date, or nothing when none fits.
 */
#include "PromptDateReader.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

namespace callrunner {

namespace {

// Tried in this order and the first valid date wins. Every numeric form is month first, so
// "3/7/2026" is March 7 and "13/13/2026" fits none.
const QStringList kFormats = {
    QStringLiteral("yyyy-M-d"),     QStringLiteral("M/d/yyyy"),      QStringLiteral("M-d-yyyy"),
    QStringLiteral("MMMM d, yyyy"), QStringLiteral("MMMM, d, yyyy"), QStringLiteral("d MMMM yyyy"),
    QStringLiteral("MMM d, yyyy"),  QStringLiteral("MMM, d, yyyy"),  QStringLiteral("d MMM yyyy"),
};

// A time after the date ("2026-03-07 14:30", "3/7/2026 2:30:00 pm") is ignored.
const QRegularExpression kTrailingTime(
    QStringLiteral(R"([ t]+\d{1,2}:\d{2}(:\d{2})?(\s*[ap]\.?m\.?)?\s*$)"),
    QRegularExpression::CaseInsensitiveOption);

}  // namespace

// Lower-cases all, then raises each letter that starts a word: "MARCH, 07" becomes "March, 07".
QString PromptDateReader::withCapitalWords(const QString& text) {
  QString out = text.toLower();
  for (qsizetype i = 0; i < out.size(); ++i)
    if (out[i].isLetter() && (i == 0 || !out[i - 1].isLetter())) out[i] = out[i].toUpper();
  return out;
}

std::optional<QDate> PromptDateReader::read(const QString& text) {
  QString dateText = text.simplified();
  dateText.remove(kTrailingTime);
  // Month names are matched in the C locale's English, capitalised.
  dateText = withCapitalWords(dateText);
  const QLocale c = QLocale::c();
  for (const QString& format : kFormats) {
    const QDate date = c.toDate(dateText, format);
    if (date.isValid()) return date;
  }
  return std::nullopt;
}

}  // namespace callrunner
