// The bounds a connection string sets for a query, and the string the ODBC
// driver gets without them.
#include <gtest/gtest.h>

#include "flowcore/query/QueryTimeouts.h"

using namespace flowcore;

namespace {

// These are the defaults expected wherever a string sets no valid bound.
constexpr int kConnect = QueryTimeouts::kConnectSeconds;
constexpr int kStatement = QueryTimeouts::kStatementSeconds;

struct TimeoutCase {
  const char* connection;
  int connectSeconds;
  int statementSeconds;
};

struct StrippedCase {
  const char* connection;
  const char* handedToDriver;
};

}  // namespace

TEST(FlowcoreQueryTimeouts, ReadsTheBoundsInEverySpellingAndKeepsTheDefaultsOtherwise) {
  // Keys match in several spellings, in any letter case and with spaces around them. Values are
  // trimmed, and braces are removed, as in {6}. A value that is zero, negative, fractional, empty,
  // beyond int, hex, or a key with no '=' gives the default.
  const TimeoutCase cases[] = {
      {"", kConnect, kStatement},
      {"DRIVER={SQLite3};Database=/data/callers.db", kConnect, kStatement},
      {"DRIVER={x};Connect Timeout=5;Command Timeout=7", 5, 7},
      {"DRIVER={x};connection timeout=3;QUERYTIMEOUT=9", 3, 9},
      {"DSN=Shop;ConnectTimeout=4;CommandTimeout=8", 4, 8},
      {"DSN=Shop; Login Timeout = 2 ;query Time out=6;", 2, 6},
      {"DRIVER={x};LOGINTIMEOUT=11", 11, kStatement},
      {"Command Timeout=12;DRIVER={x}", kConnect, 12},
      {"DRIVER={x};Connect Timeout={6};Command Timeout= 13 ", 6, 13},
      // Not a whole number of seconds above 0: the default.
      {"DRIVER={x};Connect Timeout=0;Command Timeout=-5", kConnect, kStatement},
      {"DRIVER={x};Connect Timeout=abc;Command Timeout=1.5", kConnect, kStatement},
      {"DRIVER={x};Connect Timeout=;Command Timeout=99999999999", kConnect, kStatement},
      {"DRIVER={x};Connect Timeout;Command Timeout=0x10", kConnect, kStatement},
      // The first of repeated keys counts, as ODBC reads repeated keys.
      {"DRIVER={x};Connect Timeout=5;LoginTimeout=9;Command Timeout=abc;QueryTimeout=4", 5,
       kStatement},
      // Inside a braced value, or under another name, it is no bound.
      {"DRIVER={x};PWD={a;Connect Timeout=1;Command Timeout=1}", kConnect, kStatement},
      {"DRIVER={SQLite3};Database=/x.db;Timeout=2000;ConnectTimeoutMs=1", kConnect, kStatement},
      // An SQLite file's path is no connection string.
      {"/data/Connect Timeout=1;Command Timeout=1.db", kConnect, kStatement},
  };
  // Each row is checked under its own trace, so a failure names the string that caused it.
  for (const TimeoutCase& c : cases) {
    SCOPED_TRACE(c.connection);
    const QueryTimeouts timeouts = QueryTimeouts::from(QString::fromUtf8(c.connection));
    EXPECT_EQ(timeouts.connectSeconds, c.connectSeconds);
    EXPECT_EQ(timeouts.statementSeconds, c.statementSeconds);
  }
}

TEST(FlowcoreQueryTimeouts, TheDriverGetsEveryOtherAttributeAsWritten) {
  // Only timeout keys are removed, including invalid ones such as ConnectTimeout=abc, together
  // with their separators and a trailing ';'. A braced PWD containing '}}' or a timeout key stays
  // whole, other attributes keep their spacing, and a file path is left untouched.
  const StrippedCase cases[] = {
      {"DRIVER={SQLite3};Database=/x.db;Connect Timeout=5;Command Timeout=7",
       "DRIVER={SQLite3};Database=/x.db"},
      {"Login Timeout=3;DSN=Shop;query timeout = 1;UID=ivr;", "DSN=Shop;UID=ivr"},
      {"DRIVER={PostgreSQL Unicode};SERVER=db;ConnectTimeout=abc;PWD={p;w}}d=1}",
       "DRIVER={PostgreSQL Unicode};SERVER=db;PWD={p;w}}d=1}"},
      {"DRIVER={x};PWD={a;Command Timeout=1};Timeout=2000",
       "DRIVER={x};PWD={a;Command Timeout=1};Timeout=2000"},
      {"DRIVER={x}; Database = shop ", "DRIVER={x}; Database = shop "},
      {"/data/a;b;Command Timeout=1.db", "/data/a;b;Command Timeout=1.db"},
  };
  for (const StrippedCase& c : cases) {
    SCOPED_TRACE(c.connection);
    // Every other attribute must reach the driver exactly as written.
    EXPECT_EQ(QueryTimeouts::withoutTimeoutKeys(QString::fromUtf8(c.connection)),
              QString::fromUtf8(c.handedToDriver));
  }
}
