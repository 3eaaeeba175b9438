#pragma once

#include <gtest/gtest.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "CallServerProcess.h"
#include "platform/remote/RemoteClient.h"
#include "platform/remote/RemoteLine.h"

// A running call server process with its own socket and application folder
// (Lines.ini with SIP ports and RTP ranges of the test's own), and a small console that
// creates lines through the remote protocol and records their cell writes.
class CallServerFixture : public testing::Test {
 protected:
  struct Cell {
    int row;
    int column;
    QString text;
  };
  struct LineUnderTest {
    QString name;
    quint16 sipPort = 0;
    remote::RemoteLine* proxy = nullptr;
    QList<Cell> cells;
    QStringList statuses() const;  // column 2 texts in order
  };

  void SetUp() override;
  void TearDown() override;

  // Writes a script file into the application folder and returns its path.
  QString writeScript(const QString& name, const QStringList& sections);
  // Lines.ini with `count` lines (each also given extraLineKeys_, "Key=Value");
  // starts the server and connects the console.
  void startServer(int lineCount);
  // Creates and starts line i (0-based) on row i + 1 with the script,
  // answering on the given ring.
  void startLine(int index, const QString& scriptPath, int rings = 1);

  // CallLog rows as CallerId, CallTime, FlowPath, RecFileName, ScriptName.
  QList<QStringList> callLogRows() const;
  bool waitForRows(int count, int timeoutMs = 20000) const;
  // The rows of the calls so far, read once the row of a later call on line
  // `index` (from `caller`, who hangs up at once) is in: rows are written in
  // the order they come, so a row still due for an earlier call (a second
  // one, a lost call's) would stand before it. Fails the test when the later
  // call or its row does not come.
  QList<QStringList> rowsBeforeALaterCall(int index, const QString& caller);
  bool waitForStatus(int index, const QString& text, int timeoutMs = 10000) const;
  // Every log line the server wrote, in order.
  QStringList logLines() const;

  QString appFolder_;
  QString socketPath_;
  std::unique_ptr<CallServerProcess> server_;
  remote::RemoteClient* client_ = nullptr;  // the server's console, once started
  QList<LineUnderTest> lines_;
  QStringList extraLineKeys_;
};

// True when `expected` occur in `actual` in this order (others may lie between).
testing::AssertionResult containsInOrder(const QStringList& actual, const QStringList& expected);
