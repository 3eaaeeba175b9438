/*
 * Number helpers built on one pattern. isNumeric anchors it at both ends and leadingValue only at
 * the start. roundedWhole turns a double into a qint32 or throws.
 */
#include "PromptNumberText.h"

#include <QRegularExpression>
#include <cfenv>
#include <cmath>
#include <limits>

#include "SpeakingError.h"

namespace callrunner {

namespace {

// Optional sign, then digits with an optional point and fraction or a point and fraction, then an
// optional exponent. A comma ends a number, so "1,000" leads with 1 and is not numeric as a whole.
const QString kNumberPattern = QStringLiteral(R"([+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?)");

}  // namespace

bool PromptNumberText::isNumeric(const QString& text) {
  static const QRegularExpression whole(QStringLiteral(R"(^\s*%1\s*$)").arg(kNumberPattern));
  return whole.match(text).hasMatch();
}

double PromptNumberText::leadingValue(const QString& text) {
  static const QRegularExpression leading(QStringLiteral(R"(^\s*(%1))").arg(kNumberPattern));
  const QRegularExpressionMatch match = leading.match(text);
  return match.hasMatch() ? match.captured(1).toDouble() : 0.0;
}

qint32 PromptNumberText::roundedWhole(double value) {
  // nearbyint rounds in the current mode, which is to nearest, halves to even.
  const double whole = std::nearbyint(value);
  if (!std::isfinite(whole) || whole < std::numeric_limits<qint32>::min() ||
      whole > std::numeric_limits<qint32>::max()) {
    throw SpeakingError(SpeakingError::kOverflow, QStringLiteral("Overflow"));
  }
  return static_cast<qint32>(whole);
}

}  // namespace callrunner
