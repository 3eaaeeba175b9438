#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What the call server benchmark runs and on which ports. Every port is a
// first port: the lines, the RTP range and the prompt receivers take one
// (or a few) per line from there on.
struct BenchOptions {
  enum class Mode { Calls, Idle, Soak, Database, Startup };
  Mode mode = Mode::Calls;
  QList<int> lineCounts;  // one run per count
  int soakRounds = 20;
  bool postgresql = false;          // --database against private PostgreSQL servers
  bool wavePrompts = false;         // calls whose prompts are wave files, not texts
  int idleSeconds = 10;             // how long the idle server is watched
  int callRate = 100;               // sipp's new calls per second
  quint16 sipPort = 20000;          // the first line's SIP port; line i listens on sipPort + i
  quint16 rtpPort = 30000;          // the lines' shared RTP range: four ports per line from here
  quint16 sippPort = 50060;         // sipp's SIP port (-p)
  quint16 sippMediaPort = 50100;    // sipp's media ports (-mp, and the port above it)
  quint16 sippControlPort = 50200;  // sipp's control port (-cp)
  quint16 receiverPort = 52000;  // where the server's prompts to caller i arrive: receiverPort + i

  // Parses the command line; false (and *error) when it cannot be used.
  bool parse(const QStringList& arguments, QString* error);
  // Lines that do not fit into the port space with these first ports.
  QString portProblem(int lines) const;
};
