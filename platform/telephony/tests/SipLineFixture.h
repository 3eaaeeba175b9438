#pragma once

#include <gtest/gtest.h>

#include <QPointer>
#include <QStringList>
#include <memory>

#include "platform/telephony/TelephonyAddress.h"
#include "platform/telephony/TelephonyService.h"

// A started SIP line on a free port of its own, configured through a real
// Lines.ini in the test's application folder, with a short ring interval;
// or several such lines of one service.
class SipLineFixture : public ::testing::Test {
 protected:
  // extraKeys: further "Key=Value" lines for the line's group.
  void startLine(const QStringList& extraKeys = {});
  // count lines (lines, linePorts); the first also as line and linePort.
  void startLines(int count, const QStringList& extraKeys = {});
  void TearDown() override;

  quint16 linePort = 0;
  std::unique_ptr<telephony::TelephonyService> service;
  telephony::TelephonyService::Address line;
  QList<quint16> linePorts;
  // Not owning: a test that drops line and service ends the lines.
  QList<QPointer<telephony::TelephonyAddress>> lines;
};
