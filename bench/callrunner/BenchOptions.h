#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What the call server benchmark runs and on which ports. Every port is a
// first port: the lines, the RTP range, the prompt receivers and the sipp
// processes take one (or a few) each from there on. The defaults stay below
// the kernel's ephemeral range (32768 up), where sockets bound to port 0 by
// other programs land.
struct BenchOptions {
  enum class Mode { Calls, Idle, Soak, Database, Startup };
  Mode mode = Mode::Calls;
  QList<int> lineCounts;     // one run per count
  int rounds = 1;            // calls runs per count
  QList<int> startupCounts;  // calls mode: start-up runs after the calls (none: empty)
  int soakRounds = 20;
  bool postgresql = false;         // --database against private PostgreSQL servers
  bool textPrompts = false;        // calls whose prompts are spoken texts, not wave files
  int idleSeconds = 10;            // how long the idle server is watched
  int callRate = 0;                // new calls per second over all sipps; 0: N/3
  int sippCount = 0;               // sipp processes sharing the calls; 0: one per 500 calls
  QString serverProgram;           // the call server's binary
  quint16 sipPort = 2000;          // the first line's SIP port; line i listens on sipPort + i
  quint16 receiverPort = 9000;     // where the server's prompts to caller i arrive: + i
  quint16 rtpPort = 12000;         // the lines' shared RTP range: two ports a line and spare
  quint16 sippPort = 1100;         // sipp k's SIP port (-p): sippPort + k
  quint16 sippMediaPort = 1200;    // sipp k's media ports (-mp, and 2 above): + 4k
  quint16 sippControlPort = 1300;  // sipp k's control port (-cp): + k

  // Parses the command line; false (and *error) when it cannot be used.
  bool parse(const QStringList& arguments, QString* error);
  // Lines that do not fit into the port space with these first ports.
  QString portProblem(int lines, bool withCalls) const;

  // The calls per second for a run of `calls` calls.
  int rateFor(int calls) const;
  // How many sipp processes share a run of `calls` calls.
  int sippsFor(int calls) const;
  // The last port of the RTP range given to `lines` lines.
  int rtpLast(int lines) const;
};
