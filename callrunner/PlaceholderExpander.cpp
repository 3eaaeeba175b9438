/*
 * Expands the @...[...] tags of a module text against one script's modules, today's date and the
 * application folder. expand() makes one pass per tag kind in a fixed order. Each pass swaps every
 * tag it resolves for a marker indexing inserted_, so later passes never search the values. Then
 * the whole text is lower-cased. ReplacePlaceholders() puts the values back where the markers
 * stand, while expandStatement() turns each marker into a ? with the value bound. A tag that
 * cannot be resolved ends its pass, and the rest of that pass's text stays as written.
 */
#include "PlaceholderExpander.h"

#include "DateText.h"
#include "NumberWords.h"
#include "StepError.h"
#include "clsQueryClass.h"
#include "colIVRS.h"

namespace {

const QString kQueryTag = QStringLiteral("@DBQ[");
const QString kDigitsTag = QStringLiteral("@VAR[");
const QString kRecordingTag = QStringLiteral("@REC[");
const QString kSpellTag = QStringLiteral("@NUM[");
const QString kWordsTag = QStringLiteral("@CUR[");
const QString kDateTag = QStringLiteral("@DT[");
const QString kAppPathTag = QStringLiteral("@apppath[]");

// Inserted values stand in the text as markers until the end, so a value is
// never searched for tags again and can be bound instead of pasted.
constexpr char16_t kMarkerOpen = 0xE000;
constexpr char16_t kMarkerClose = 0xE001;

// Blanks only, as the module texts are trimmed.
QString trimBlanks(const QString& text) {
  qsizetype first = 0;
  qsizetype last = text.size();
  while (first < last && text[first] == u' ') ++first;
  while (last > first && text[last - 1] == u' ') --last;
  return text.mid(first, last - first);
}

// Thrown when a tag cannot be resolved; runPass catches it and ends only the current pass.
struct PassFailure {};

}  // namespace

PlaceholderExpander::PlaceholderExpander(const flowcore::colIVRS* script, const QString& appFolder,
                                         QDate today)
    : script_(script), appFolder_(appFolder), today_(today) {}

QString PlaceholderExpander::ReplacePlaceholders(const QString& text) {
  binding_ = false;
  return withValues(expand(text));
}

PlaceholderExpander::Statement PlaceholderExpander::expandStatement(const QString& text) {
  binding_ = true;
  return bindValues(expand(text));
}

QString PlaceholderExpander::expand(const QString& text) {
  inserted_.clear();
  QString result = text;
  try {
    for (const QString& tag :
         {kQueryTag, kDigitsTag, kRecordingTag, kSpellTag, kWordsTag, kDateTag})
      result = runPass(result, tag);
  } catch (...) {
    // Never fails its caller: the text as far as it was expanded.
  }
  // Markers are lowered too, but their digits do not change; the values they index are lowered
  // later, in withValues or bindValues, unless marked keepCase.
  result = result.toLower();
  // The folder keeps its own letter case; in a statement it is part of the
  // author's text, not a value from outside.
  result.replace(kAppPathTag, binding_ ? appFolder_ : insert(appFolder_, true),
                 Qt::CaseInsensitive);
  return result;
}

QString PlaceholderExpander::trimText(const QString& text) {
  QString trimmed = trimBlanks(text);
  // Blanks of a value standing at either end go too, as if it were pasted.
  if (trimmed.endsWith(QChar(kMarkerClose))) {
    const qsizetype open = trimmed.lastIndexOf(QChar(kMarkerOpen));
    // For a text ending in open marker, "12", close marker, mid picks out "12" as the index.
    Inserted& value = inserted_[trimmed.mid(open + 1, trimmed.size() - open - 2).toInt()];
    while (value.text.endsWith(u' ')) value.text.chop(1);
  }
  if (trimmed.startsWith(QChar(kMarkerOpen))) {
    const qsizetype close = trimmed.indexOf(QChar(kMarkerClose));
    Inserted& value = inserted_[trimmed.mid(1, close - 1).toInt()];
    while (value.text.startsWith(u' ')) value.text.remove(0, 1);
  }
  return trimmed;
}

QString PlaceholderExpander::runPass(QString text, const QString& tag) {
  text = trimText(text);
  qsizetype from = 0;
  for (;;) {
    const qsizetype at = text.indexOf(tag, from, Qt::CaseInsensitive);
    if (at < 0) return text;
    // A tag with no ] after it ends the pass, leaving it and everything after untouched.
    if (text.indexOf(u']', at + tag.size()) < 0) return text;
    // The query tag needs a comma anywhere in the text, or the pass ends.
    if (tag == kQueryTag && !text.contains(u',')) return text;
    const QString head = text.left(at);
    const QString rest = text.mid(at + tag.size());
    const qsizetype close = rest.indexOf(u']');
    const QString argument = rest.left(close);
    const QString tail = rest.mid(close + 1);
    QString replacement;
    try {
      // Gets rest rather than argument because the query and date forms split their own
      // comma-separated parts up to the first ].
      replacement = replacementFor(tag, argument, rest);
    } catch (const PassFailure&) {
      // Only the tag itself is dropped: "@VAR[x] y" failing leaves "x] y", and the pass stops.
      return head + rest;
    } catch (const std::exception&) {
      return head + rest;
    }
    text = head + replacement + tail;
    // Searching resumes after the marker, so text following a value is still searched: a
    // 4-character head and a 3-character marker resume at 7.
    from = head.size() + replacement.size();
  }
}

QString PlaceholderExpander::replacementFor(const QString& tag, const QString& argument,
                                            const QString& rest) {
  if (tag == kQueryTag) return insert(queryValue(rest));
  if (tag == kDigitsTag) return insert(moduleValue(argument, QStringLiteral("DigitBuffer")));
  if (tag == kRecordingTag) return insert(moduleValue(argument, QStringLiteral("RecordFileName")));
  // Arguments may hold markers from earlier passes, such as a digits value inside @NUM, so they
  // are resolved to text first.
  if (tag == kSpellTag) return insert(NumberWords::SpellDigits(trimBlanks(withValues(argument))));
  if (tag == kWordsTag) {
    const auto number = NumberWords::leadingWholeNumber(trimBlanks(withValues(argument)));
    // No leading whole number: the pass ends here with this tag unreplaced.
    if (!number) throw PassFailure{};
    return insert(NumberWords::NumberToWords(*number));
  }
  return insert(dateValue(rest, argument));
}

QString PlaceholderExpander::queryValue(const QString& rest) {
  const qsizetype comma = rest.indexOf(u',');
  const qsizetype close = rest.indexOf(u']');
  if (comma < 0 || comma > close) throw PassFailure{};
  const QString moduleName = trimBlanks(withValues(rest.left(comma)));
  const QString field = trimBlanks(withValues(rest.mid(comma + 1, close - comma - 1)));
  if (!script_) throw PassFailure{};
  const auto node = script_->Item(u'[' + moduleName + u']');
  if (!node) throw PassFailure{};
  const auto query = std::dynamic_pointer_cast<flowcore::clsQueryClass>(node->getModule());
  if (!query) throw PassFailure{};
  const QVariant value = query->getFieldValue(field);
  // A null field value inserts an empty text.
  return value.isNull() ? QString() : value.toString();
}

QString PlaceholderExpander::moduleValue(const QString& moduleName, const QString& property) {
  if (!script_) throw PassFailure{};
  const auto node = script_->Item(u'[' + trimBlanks(withValues(moduleName)) + u']');
  if (!node || !node->getModule()) throw PassFailure{};
  const auto* item = node->getModule()->Properties().find(property);
  if (!item) throw PassFailure{};
  const QVariant& value = item->Value();
  return value.isNull() ? QString() : value.toString();
}

QString PlaceholderExpander::dateValue(const QString& rest, const QString& argument) {
  const qsizetype comma = rest.indexOf(u',');
  const qsizetype close = rest.indexOf(u']');
  // A comma counts only before the first ]; otherwise the whole argument is the date.
  const bool hasFormat = comma >= 0 && comma < close;
  const QString value = trimBlanks(withValues(hasFormat ? rest.left(comma) : argument));
  const bool isToday = value.compare(QLatin1String("DATE"), Qt::CaseInsensitive) == 0;
  // Without a format, DATE gives today as "mmmm, dd, yyyy", and any other text is inserted as
  // written.
  if (!hasFormat)
    return isToday ? DateText::format(today_, QStringLiteral("mmmm, dd, yyyy")) : value;
  const QString format = trimBlanks(withValues(rest.mid(comma + 1, close - comma - 1)));
  const auto date = isToday ? std::optional<QDate>(today_) : DateText::parse(value);
  // A value that does not parse as a date is inserted as written.
  return date ? DateText::format(*date, format) : value;
}

QString PlaceholderExpander::insert(const QString& value, bool keepCase) {
  inserted_.append({value, keepCase});
  // The first value inserted gets index 0, so its marker is open, "0", close.
  return QChar(kMarkerOpen) + QString::number(inserted_.size() - 1) + QChar(kMarkerClose);
}

QString PlaceholderExpander::withValues(const QString& text) const {
  QString result;
  result.reserve(text.size());
  qsizetype i = 0;
  while (i < text.size()) {
    if (text[i] == kMarkerOpen) {
      const qsizetype close = text.indexOf(QChar(kMarkerClose), i);
      const int index = text.mid(i + 1, close - i - 1).toInt();
      // Values are lower-cased with the text, except the application folder.
      const Inserted& value = inserted_.at(index);
      result += value.keepCase ? value.text : value.text.toLower();
      i = close + 1;
    } else {
      result += text[i++];
    }
  }
  return result;
}

PlaceholderExpander::Statement PlaceholderExpander::bindValues(const QString& text) const {
  Statement statement;
  qsizetype i = 0;
  while (i < text.size()) {
    if (text[i] != kMarkerOpen) {
      statement.text += text[i++];
      continue;
    }
    const qsizetype close = text.indexOf(QChar(kMarkerClose), i);
    const int index = text.mid(i + 1, close - i - 1).toInt();
    const Inserted& value = inserted_.at(index);
    statement.values.append(value.keepCase ? value.text : value.text.toLower());
    // A value the author wrote inside quotes is the whole quoted literal.
    const QChar before = statement.text.isEmpty() ? QChar() : statement.text.back();
    const QChar after = close + 1 < text.size() ? text[close + 1] : QChar();
    // A marker directly between two matching quotes, as in 'marker', becomes a bare ?, and both
    // quotes go.
    const bool quoted = (before == u'\'' || before == u'"') && after == before;
    if (quoted) statement.text.chop(1);
    statement.text += u'?';
    // Also skips the closing quote when the opening one was chopped.
    i = close + 1 + (quoted ? 1 : 0);
  }
  return statement;
}
