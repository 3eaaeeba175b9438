/*
 * Turns an "@" prompt expression into the prompt files that speak it. PlayRevisedFiles refuses
 * plain files. playRevised then matches the tag without regard to case, cuts out the inner text,
 * expands its placeholders through expand_ and hands it to one player. The players break the value
 * into prompt property names such as FileName1000 or Month3. playPromptProperty looks each name up
 * in the script's "[LinkScript]" module and appends non-empty values to files_. A failed lookup is
 * logged and skipped by itself. Errors thrown elsewhere, such as an overflow or a tag without its
 * end, end the expression: PlayRevisedFiles logs them and returns false.
 */
#include "PromptExpressionPlayer.h"

#include <QLocale>
#include <exception>

#include "PromptDateReader.h"
#include "PromptNumberText.h"
#include "SpeakingError.h"
#include "flowcore/FlowcoreError.h"
#include "flowcore/modules/ModuleProperty.h"
#include "flowcore/properties/ValueConversion.h"
#include "flowcore/script/colIVRS.h"

namespace callrunner {

namespace {

using Property = flowcore::ModuleProperty;

const QString kCommonModule = QStringLiteral("[LinkScript]");

// Builds a line such as "Callrunner:clsTapi:PlayDigit:<<Error>> : 9 : <text>".
QString errorLine(const char* player, int number, const QString& text) {
  return QStringLiteral("Callrunner:clsTapi:%1:<<Error>> : %2 : %3")
      .arg(QLatin1String(player))
      .arg(number)
      .arg(text);
}

bool hasTag(const QString& sStr, const char* tag) {
  return sStr.startsWith(QLatin1String(tag), Qt::CaseInsensitive);
}

}  // namespace

PromptExpressionPlayer::PromptExpressionPlayer(const flowcore::colIVRS* script, Expander expand,
                                               lineconf::clsLog& processLog)
    : script_(script), expand_(std::move(expand)), log_(processLog) {}

bool PromptExpressionPlayer::PlayRevisedFiles(const QString& sStr) {
  if (!sStr.startsWith(QLatin1Char('@'))) return false;
  try {
    playRevised(sStr);
    return true;
  } catch (const SpeakingError& error) {
    log_.setLog(errorLine("PlayRevisedFiles", error.number(), error.text()));
  } catch (const std::exception& error) {
    log_.setLog(errorLine("PlayRevisedFiles", 0, QString::fromUtf8(error.what())));
  }
  return false;
}

// The tag's text runs from after the tag to the last character, which is
// dropped whatever it is (a well-formed expression ends with "]").
QString PromptExpressionPlayer::innerText(const QString& sStr, qsizetype tagLength) {
  // A text no longer than its tag, such as "@cur[", has no inner part. The throw reaches
  // PlayRevisedFiles, which returns false.
  if (sStr.size() <= tagLength)
    throw SpeakingError(SpeakingError::kMalformedExpression,
                        QStringLiteral("Prompt expression without an end: ") + sStr);
  // For "@num[123]" this is mid(5, 3), giving "123". For "@cur[]" it gives an empty text.
  return sStr.mid(tagLength, sStr.size() - tagLength - 1);
}

void PromptExpressionPlayer::playRevised(const QString& sStr) {
  // Unknown tags and a bare "@" match none of these and queue nothing. Each call passes its own
  // tag's length, 4 for "@DT[".
  if (hasTag(sStr, "@REC[")) {
    queue(expand_(innerText(sStr, 5)));
  } else if (hasTag(sStr, "@NUM[")) {
    PlayDigits(expand_(innerText(sStr, 5)));
  } else if (hasTag(sStr, "@CUR[")) {
    playCurrency(expand_(innerText(sStr, 5)));
  } else if (hasTag(sStr, "@DT[")) {
    PlayDate(expand_(innerText(sStr, 4)));
  }
}

// An amount is said without its sign; one that reads as nothing is "0".
void PromptExpressionPlayer::playCurrency(QString text) {
  const double value = PromptNumberText::leadingValue(text);
  // A negative amount is rewritten as its magnitude: "-46" becomes "46", said as n40 n6. 17
  // significant digits keep the value unchanged.
  if (value < 0) text = QLocale::c().toString(-value, 'g', 17);
  // Text without a leading number ("abc") and zero itself both say the zero prompt, since
  // PlayNumber says nothing for 0.
  if (PromptNumberText::leadingValue(text) == 0)
    PlayDigit(QStringLiteral("0"));
  else
    PlayNumber(text);
}

void PromptExpressionPlayer::PlayDigits(const QString& text) {
  // Each character is its own prompt. Characters that are not digits fail isNumeric in PlayDigit,
  // so "4-2" says 4 then 2.
  for (const QChar character : text) PlayDigit(QString(character));
}

void PromptExpressionPlayer::PlayDigit(const QString& text) {
  if (!PromptNumberText::isNumeric(text)) return;
  // "7" looks up FileName7. A name the set lacks, such as FileName21, is logged and skipped.
  playPromptProperty(Property::FileName + text, "PlayDigit");
}

void PromptExpressionPlayer::PlayMonth(const QString& text) {
  if (!PromptNumberText::isNumeric(text)) return;
  const double value = text.trimmed().toDouble();
  // Months above 12 are dropped with no log line. 0 or less still reaches the lookup, which logs a
  // missing name such as Month0.
  if (value > 12) return;
  try {
    const qint32 month = PromptNumberText::roundedWhole(value);
    playPromptProperty(Property::Month + QString::number(month), "PlayMonth");
  } catch (const SpeakingError& error) {
    log_.setLog(errorLine("PlayMonth", error.number(), error.text()));
  }
}

void PromptExpressionPlayer::PlayNumber(const QString& text) {
  if (!PromptNumberText::isNumeric(text)) return;
  const double value = text.trimmed().toDouble();
  // Throws kOverflow outside the qint32 range. Nothing here catches it, so "@cur[3000000000]"
  // fails the whole expression.
  const qint32 whole = PromptNumberText::roundedWhole(value);
  struct Group {
    double size;
    const char* prompt;
  };
  // The rule is picked by the value as written, the parts come from the rounded whole.
  for (const Group& group : {Group{1000000, "1000000"}, Group{1000, "1000"}, Group{100, "100"}}) {
    // Example 2026: 1000 fits, so the part 2 says n2, then n1000. Then 26 is over 20 and says n20
    // then n6. Each part is smaller than the value, so the recursion ends.
    if (value >= group.size) {
      const qint32 size = static_cast<qint32>(group.size);
      playNumberPart(whole / size);
      PlayDigit(QLatin1String(group.prompt));
      playNumberPart(whole % size);
      return;
    }
  }
  // From 21 to 99 the tens prompt comes first, then the units. Exactly 20 falls to the single
  // prompt below.
  if (value > 20) {
    PlayDigit(QString::number(whole / 10 * 10));
    playNumberPart(whole % 10);
  } else if (value != 0) {
    PlayDigit(QString::number(whole));
  }
}

void PromptExpressionPlayer::playNumberPart(qint32 value) { PlayNumber(QString::number(value)); }

// A month first (two digits), then the day, then the year: from 2000 on as
// one number, before that as two (19, 99).
void PromptExpressionPlayer::PlayDate(const QString& text) {
  const std::optional<QDate> date = PromptDateReader::read(text);
  // An unreadable or impossible date ("tomorrow", "2026-02-30") says nothing, yet the expression
  // still counts as played.
  if (!date) return;
  // 7 March 2026 gives "03072026": month "03", day "07", year "2026". 6 November 1999 gives
  // "11061999", with the year said as 19, then 90 and 9.
  const QString digits = QLocale::c().toString(*date, QStringLiteral("MMddyyyy"));
  PlayMonth(digits.mid(0, 2));
  PlayNumber(digits.mid(2, 2));
  if (digits.mid(4).toInt() >= 2000) {
    PlayNumber(digits.mid(4));
  } else {
    PlayNumber(digits.mid(4, 2));
    PlayNumber(digits.mid(6, 2));
  }
}

// A prompt that cannot be found is logged and skipped; the number goes on.
void PromptExpressionPlayer::playPromptProperty(const QString& propertyName, const char* player) {
  try {
    queue(promptProperty(propertyName));
  } catch (const SpeakingError& error) {
    log_.setLog(errorLine(player, error.number(), error.text()));
  } catch (const flowcore::FlowcoreError& error) {
    // A FlowcoreError from the prompt set is logged with the missing-prompt number, like a
    // property that is not there.
    log_.setLog(errorLine(player, SpeakingError::kMissingPrompt, error.message()));
  }
}

QString PromptExpressionPlayer::promptProperty(const QString& propertyName) const {
  // A null script, or one without a "[LinkScript]" node or module, has no prompt set. Each prompt
  // then fails and is logged on its own.
  const auto node = script_ ? script_->Item(kCommonModule) : nullptr;
  const auto module = node ? node->getModule() : nullptr;
  if (!module)
    throw SpeakingError(SpeakingError::kMissingPrompt,
                        QStringLiteral("The script has no prompt set ") + kCommonModule);
  if (!module->Properties().Contains(propertyName))
    throw SpeakingError(SpeakingError::kMissingPrompt,
                        QStringLiteral("The prompt set has no ") + propertyName);
  return flowcore::ValueConversion::toText(module->Properties().Item(propertyName).Value());
}

// An empty prompt plays nothing.
void PromptExpressionPlayer::queue(const QString& file) {
  // Values that are blank after trimming are dropped too, so an emptied FileName5 queues nothing.
  if (!file.trimmed().isEmpty()) files_.append(file);
}

}  // namespace callrunner
