#include <gtest/gtest.h>

#include "callrunner/calllog/CallerIdText.h"

TEST(CallrunnerCallerId, WholeNumbersLoseLeadingZerosOtherTextStays) {
  const std::pair<const char*, const char*> cases[] = {
      {"0123", "123"},    {"5551234", "5551234"}, {"000", "0"},           {"", ""},
      {"alice", "alice"}, {"12a", "12a"},         {"+4930123", "4930123"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(CallerIdText::format(in), out) << in;
}

// A caller's number reaches the logs and the call log: a huge one is cut and
// no bidirectional control survives to turn the shown text around.
TEST(CallrunnerCallerId, HostileNumbersAreCutAndLoseBidiControls) {
  const QString a255(255, u'a');
  const QString smiley = QString::fromUcs4(U"\U0001F600");
  const struct {
    QString in;
    QString out;
  } cases[] = {
      {QString(60000, u'x'), QString(256, u'x')},
      {QString(60000, u'7'), QString(256, u'7')},
      {QStringLiteral("00") + QString(60000, u'7'), QString(254, u'7')},
      {QString(300, u'\u202E') + QStringLiteral("abc"), QStringLiteral("abc")},
      {QStringLiteral("\u202Egnp.exe"), QStringLiteral("gnp.exe")},
      {QStringLiteral("12\u202E34"), QStringLiteral("1234")},
      {QStringLiteral("a\u2066b\u2067c\u2068d\u2069e"), QStringLiteral("abcde")},
      {QStringLiteral("a\u202Ab\u202Bc\u202Cd\u202De"), QStringLiteral("abcde")},
      {QStringLiteral("\u200E5\u200F5\u061C5"), QStringLiteral("555")},
      // Other non-ASCII text is kept; a pair that does not fit is left out whole.
      {QStringLiteral("M\u00fcller \u05e9\u05dc\u05d5\u05dd"),
       QStringLiteral("M\u00fcller \u05e9\u05dc\u05d5\u05dd")},
      {a255 + smiley, a255},
      {QString(254, u'a') + smiley + QStringLiteral("b"), QString(254, u'a') + smiley},
  };
  for (const auto& c : cases) {
    const QString out = CallerIdText::format(c.in);
    EXPECT_EQ(out, c.out) << c.in.left(40).toStdString();
    EXPECT_LE(out.size(), CallerIdText::kMaxLength);
  }
}
