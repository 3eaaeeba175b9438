#include "BenchOptions.h"

#include <QCommandLineParser>

namespace {

bool readPort(const QCommandLineParser& parser, const QString& name, quint16* port,
              QString* error) {
  if (!parser.isSet(name)) return true;
  bool ok = false;
  const uint value = parser.value(name).toUInt(&ok);
  if (!ok || value < 1024 || value > 65535) {
    *error = QStringLiteral("--%1 wants a port from 1024 to 65535").arg(name);
    return false;
  }
  *port = quint16(value);
  return true;
}

}  // namespace

bool BenchOptions::parse(const QStringList& arguments, QString* error) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Measures the call server. Without --idle or --soak: for each N, N lines and N "
      "simultaneous sipp calls (default N: 50 200 500)."));
  parser.addHelpOption();
  parser.addPositionalArgument(QStringLiteral("N"), QStringLiteral("line counts, one run each"));
  const QList<QCommandLineOption> options = {
      {QStringLiteral("idle"),
       QStringLiteral("N lines, no calls: CPU per second and memory per line")},
      {QStringLiteral("startup"),
       QStringLiteral("N lines started: time until every line listens, resident memory after "
                      "start and per line above a server of one line (default N: 1000 5000).")},
      {QStringLiteral("idle-seconds"), QStringLiteral("How long the idle server is watched."), "s",
       "10"},
      {QStringLiteral("soak"), QStringLiteral("ROUNDS rounds of calls on one server of N lines."),
       "rounds"},
      {QStringLiteral("database"),
       QStringLiteral("Calls with a query and a condition each, also with one line's database "
                      "locked (default N: 500).")},
      {QStringLiteral("postgresql"),
       QStringLiteral("--database with the accounts on a private PostgreSQL server, and the "
                      "held line's own server frozen (SIGSTOP) instead of its file locked.")},
      {QStringLiteral("wave-prompts"),
       QStringLiteral("Calls whose prompts are 16 kHz wave files instead of texts.")},
      {QStringLiteral("rate"), QStringLiteral("New calls per second."), "calls", "100"},
      {QStringLiteral("sip-port"), QStringLiteral("First line's SIP port."), "port", "20000"},
      {QStringLiteral("rtp-port"),
       QStringLiteral("Start of the lines' RTP range (4 ports a line)."), "port", "30000"},
      {QStringLiteral("sipp-port"), QStringLiteral("sipp's SIP port."), "port", "50060"},
      {QStringLiteral("sipp-media-port"), QStringLiteral("sipp's media port (and the one above)."),
       "port", "50100"},
      {QStringLiteral("sipp-control-port"), QStringLiteral("sipp's control port."), "port",
       "50200"},
      {QStringLiteral("receiver-port"),
       QStringLiteral("First port where prompts are received (one a call)."), "port", "52000"},
  };
  parser.addOptions(options);
  if (!parser.parse(arguments)) {
    *error = parser.errorText();
    return false;
  }
  if (parser.isSet(QStringLiteral("help"))) {
    *error = parser.helpText();
    return false;
  }
  if (parser.isSet(QStringLiteral("idle"))) mode = Mode::Idle;
  if (parser.isSet(QStringLiteral("startup"))) mode = Mode::Startup;
  postgresql = parser.isSet(QStringLiteral("postgresql"));
  wavePrompts = parser.isSet(QStringLiteral("wave-prompts"));
  if (parser.isSet(QStringLiteral("database")) || postgresql) mode = Mode::Database;
  if (parser.isSet(QStringLiteral("soak"))) {
    mode = Mode::Soak;
    soakRounds = parser.value(QStringLiteral("soak")).toInt();
  }
  idleSeconds = std::max(1, parser.value(QStringLiteral("idle-seconds")).toInt());
  callRate = std::max(1, parser.value(QStringLiteral("rate")).toInt());
  if (!readPort(parser, QStringLiteral("sip-port"), &sipPort, error) ||
      !readPort(parser, QStringLiteral("rtp-port"), &rtpPort, error) ||
      !readPort(parser, QStringLiteral("sipp-port"), &sippPort, error) ||
      !readPort(parser, QStringLiteral("sipp-media-port"), &sippMediaPort, error) ||
      !readPort(parser, QStringLiteral("sipp-control-port"), &sippControlPort, error) ||
      !readPort(parser, QStringLiteral("receiver-port"), &receiverPort, error))
    return false;
  for (const QString& count : parser.positionalArguments()) {
    bool ok = false;
    const int lines = count.toInt(&ok);
    if (!ok || lines < 1) {
      *error = QStringLiteral("\"%1\" is not a line count").arg(count);
      return false;
    }
    lineCounts << lines;
  }
  if (lineCounts.isEmpty()) {
    if (mode == Mode::Soak)
      lineCounts = {50};
    else if (mode == Mode::Database)
      lineCounts = {500};
    else if (mode == Mode::Startup)
      lineCounts = {1000, 5000};
    else
      lineCounts = {50, 200, 500};
  }
  for (int lines : std::as_const(lineCounts)) {
    const QString problem = portProblem(lines);
    if (!problem.isEmpty()) {
      *error = problem;
      return false;
    }
  }
  return true;
}

QString BenchOptions::portProblem(int lines) const {
  struct Range {
    const char* what;
    int first, last;
  };
  const QList<Range> ranges = {
      {"SIP ports", sipPort, sipPort + lines - 1},
      {"RTP ports", rtpPort, rtpPort + 4 * lines - 1},
      {"receiver ports", receiverPort, receiverPort + lines - 1},
      {"sipp's SIP port", sippPort, sippPort},
      {"sipp's media ports", sippMediaPort, sippMediaPort + 3},
      {"sipp's control port", sippControlPort, sippControlPort},
  };
  for (qsizetype i = 0; i < ranges.size(); ++i) {
    if (ranges[i].last > 65535)
      return QStringLiteral("%1 lines: the %2 run past 65535").arg(lines).arg(ranges[i].what);
    for (qsizetype j = i + 1; j < ranges.size(); ++j)
      if (ranges[i].first <= ranges[j].last && ranges[j].first <= ranges[i].last)
        return QStringLiteral("%1 lines: the %2 overlap the %3")
            .arg(lines)
            .arg(ranges[i].what, ranges[j].what);
  }
  return {};
}
