#include "PlaceholderExpander.h"

#include <exception>
#include <iterator>

#include "CallModuleCopies.h"
#include "DateText.h"
#include "NumberWords.h"
#include "PlaceholderExpansion.h"
#include "callrunner/database/SqlStatementBuilder.h"
#include "flowcore/modules/ModuleProperty.h"
#include "flowcore/script/PropertyReader.h"
#include "flowcore/properties/ValueConversion.h"
#include "flowcore/modules/clsQueryClass.h"
#include "flowcore/script/colIVRS.h"

using flowcore::ValueConversion;
using Property = flowcore::ModuleProperty;

namespace {

const QString kQueryTag = QStringLiteral("@DBQ[");
const QString kDigitsTag = QStringLiteral("@VAR[");
const QString kRecordingTag = QStringLiteral("@REC[");
const QString kSpellTag = QStringLiteral("@NUM[");
const QString kWordsTag = QStringLiteral("@CUR[");
const QString kDateTag = QStringLiteral("@DT[");
const QString kAppPathTag = QStringLiteral("@apppath[]");
const QString kPassTags[] = {kQueryTag, kDigitsTag, kRecordingTag, kSpellTag, kWordsTag, kDateTag};

struct PassFailure {};

// The argument's parts before and after its first "," (the author's own), or
// the whole argument with no format when there is none.
struct SplitArgument {
  QString first;
  QString second;
  bool split = false;
};

SplitArgument splitAtComma(const ExpansionText& argument) {
  const qsizetype comma = argument.indexOfAuthored(u",", 0);
  if (comma < 0) return {};
  return {ValueConversion::trimBlanks(argument.mid(0, comma).plain()),
          ValueConversion::trimBlanks(argument.mid(comma + 1).plain()), true};
}

}  // namespace

PlaceholderExpander::PlaceholderExpander(const flowcore::colIVRS* script, const QString& appFolder,
                                         QDate today)
    : script_(script), appFolder_(appFolder), today_(today) {}

PlaceholderExpander::PlaceholderExpander(const flowcore::colIVRS* script,
                                         const CallModuleCopies* callCopies,
                                         const QString& appFolder)
    : script_(script),
      callCopies_(callCopies),
      appFolder_(appFolder),
      today_(QDate::currentDate()) {}

int PlaceholderExpander::passCount() {
  return int(std::size(kPassTags));
}

const QString& PlaceholderExpander::passTag(int pass) {
  return kPassTags[pass];
}

bool PlaceholderExpander::isQueryTag(int pass) {
  return pass == 0;
}

QString PlaceholderExpander::ReplacePlaceholders(const QString& text) {
  PlaceholderExpansion expansion(*this, text, PlaceholderExpansion::Finish::Text);
  expansion.advance(PlaceholderExpansion::kWhole);
  return expansion.text();
}

QString PlaceholderExpander::expandPrompt(const QString& text) {
  PlaceholderExpansion expansion(*this, text, PlaceholderExpansion::Finish::LowerCase);
  expansion.advance(PlaceholderExpansion::kWhole);
  return expansion.text();
}

SqlStatement PlaceholderExpander::expandStatement(const QString& text) {
  // The folder goes in as a value too: a path may hold a quote. In an
  // inserted value it becomes part of that one bound value.
  const ExpansionText expanded = expand(text);
  ExpansionText withFolderValues;
  for (const ExpansionText::Run& run : expanded.runs()) {
    if (run.inserted) {
      withFolderValues += ExpansionText::inserted(withFolderIn(run.text, false), ++lastIdentity_);
      continue;
    }
    qsizetype from = 0;
    for (qsizetype at = run.text.indexOf(kAppPathTag, 0, Qt::CaseInsensitive); at >= 0;
         at = run.text.indexOf(kAppPathTag, from, Qt::CaseInsensitive)) {
      withFolderValues += ExpansionText::authored(run.text.mid(from, at - from));
      withFolderValues += ExpansionText::inserted(appFolder_, ++lastIdentity_);
      from = at + kAppPathTag.size();
    }
    withFolderValues += ExpansionText::authored(run.text.mid(from));
  }
  return SqlStatementBuilder::build(withFolderValues.runs());
}

// "@apppath[]" names the application folder wherever it stands, in the
// author's text and in an inserted value alike (a prompt path kept in a
// table as "@apppath[]/Prompts/x.wav" names a file of this installation).
// Replacing it is the last step, so neither a value nor the folder is
// searched for any other tag.
QString PlaceholderExpander::withFolderIn(const QString& text, bool lowerCase) const {
  QString part = lowerCase ? text.toLower() : text;
  // The folder keeps its own letter case.
  part.replace(kAppPathTag, appFolder_, Qt::CaseInsensitive);
  return part;
}

ExpansionText PlaceholderExpander::expand(const QString& text) {
  PlaceholderExpansion expansion(*this, text, PlaceholderExpansion::Finish::None);
  expansion.advance(PlaceholderExpansion::kWhole);
  lastIdentity_ = expansion.lastIdentity();
  return expansion.expanded();
}

std::optional<QString> PlaceholderExpander::valueFor(const QString& tag,
                                                     const ExpansionText& argument) {
  try {
    return replacementFor(tag, argument);
  } catch (const PassFailure&) {
    return std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

QString PlaceholderExpander::replacementFor(const QString& tag, const ExpansionText& argument) {
  const QString plainArgument = ValueConversion::trimBlanks(argument.plain());
  if (tag == kQueryTag) return queryValue(argument);
  if (tag == kDigitsTag) return moduleValue(plainArgument, Property::DigitBuffer);
  if (tag == kRecordingTag) return moduleValue(plainArgument, Property::RecordFileName);
  if (tag == kSpellTag) return NumberWords::SpellDigits(plainArgument);
  if (tag == kWordsTag) {
    const auto number = NumberWords::leadingWholeNumber(plainArgument);
    if (!number) throw PassFailure{};
    return NumberWords::NumberToWords(*number);
  }
  return dateValue(argument);
}

QString PlaceholderExpander::queryValue(const ExpansionText& argument) {
  const SplitArgument parts = splitAtComma(argument);
  if (!parts.split || !script_) throw PassFailure{};
  const auto node = script_->Item(u'[' + parts.first + u']');
  if (!node) throw PassFailure{};
  auto query = callCopies_ ? callCopies_->findQuery(*node) : nullptr;
  if (!query) query = std::dynamic_pointer_cast<flowcore::clsQueryClass>(node->getModule());
  if (!query) throw PassFailure{};
  return databaseValueText(query->getFieldValue(parts.second));
}

// A field's value as the rest of the system writes values: dates and times
// in the regional forms, numbers in decimal without trailing zeros (a
// numeric 250.00 is 250, 12.50 is 12.5) to 15 significant digits, booleans
// as True or False.
QString PlaceholderExpander::databaseValueText(const QVariant& value) {
  if (value.isNull()) return QString();
  if (const auto dateText = DateText::fromValue(value)) return *dateText;
  return ValueConversion::toText(value);
}

QString PlaceholderExpander::moduleValue(const QString& moduleName, const QString& property) {
  if (!script_) throw PassFailure{};
  const auto node = script_->Item(u'[' + moduleName + u']');
  const auto* item = node ? flowcore::PropertyReader::find(*node, property) : nullptr;
  if (!item) throw PassFailure{};
  const QVariant* written = callCopies_ ? callCopies_->value(*node, property) : nullptr;
  const QVariant& value = written ? *written : item->Value();
  return value.isNull() ? QString() : value.toString();
}

QString PlaceholderExpander::dateValue(const ExpansionText& argument) {
  const SplitArgument parts = splitAtComma(argument);
  const QString value = parts.split ? parts.first : ValueConversion::trimBlanks(argument.plain());
  const bool isToday = value.compare(QLatin1String("DATE"), Qt::CaseInsensitive) == 0;
  if (!parts.split)
    return isToday ? DateText::format(today_, QStringLiteral("mmmm, dd, yyyy")) : value;
  const auto date = isToday ? std::optional<QDate>(today_) : DateText::parse(value);
  return date ? DateText::format(*date, parts.second) : value;
}
