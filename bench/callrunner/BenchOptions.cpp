/*
 * Turns the benchmark's command line into a BenchOptions and checks that the chosen port layout
 * fits. parse reads the mode flags, numbers and ports, fills default line counts by mode, then
 * runs portProblem on every count, so a true result means no range runs past 65535 and no two
 * ranges overlap. rateFor, sippsFor and rtpLast derive per-run figures from the same fields, and
 * portProblem uses sippsFor and rtpLast, so the check matches what a run uses.
 */
#include "BenchOptions.h"

#include <QCommandLineParser>
#include <algorithm>

namespace {

// When the option is absent, *port keeps its current value, the struct's default. When it is
// given, it must parse as an unsigned number from 1024 to 65535, so "80", "70000" or "abc" fail
// with a message naming the option.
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

// Positive line counts; false (and *error) at the first that is not one.
bool readCounts(const QStringList& texts, QList<int>* counts, QString* error) {
  // Counts are appended in order and duplicates are kept. Each text is trimmed first, so " 500"
  // counts as 500, while "0", "-3" or "x" stop the loop.
  for (const QString& text : texts) {
    bool ok = false;
    const int lines = text.trimmed().toInt(&ok);
    if (!ok || lines < 1) {
      *error = QStringLiteral("\"%1\" is not a line count").arg(text);
      return false;
    }
    *counts << lines;
  }
  return true;
}

}  // namespace

bool BenchOptions::parse(const QStringList& arguments, QString* error) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Measures the call server. Without a mode option: for each N, N lines and N simultaneous "
      "sipp calls (default N: 1000 2000 3000), --rounds times each, then --startup-lines; one "
      "table at the end."));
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
      {QStringLiteral("rounds"), QStringLiteral("Calls runs per N, each on a new server."),
       "rounds", "1"},
      {QStringLiteral("startup-lines"),
       QStringLiteral("After the calls: start-up runs of these line counts (comma-separated; "
                      "\"none\" for none)."),
       "counts", "1000,5000"},
      {QStringLiteral("text-prompts"),
       QStringLiteral("Calls whose prompts are spoken texts instead of wave files.")},
      {QStringLiteral("wave-prompts"),
       QStringLiteral("Calls whose prompts are 16 kHz wave files (the default).")},
      {QStringLiteral("rate"),
       QStringLiteral("New calls per second over all sipps (default N/3: every call overlaps "
                      "the others)."),
       "calls", "0"},
      {QStringLiteral("sipps"),
       QStringLiteral("sipp processes sharing the calls (default one per 500 calls)."), "count",
       "0"},
      {QStringLiteral("server"),
       QStringLiteral("The call server's program (default the one built beside this bench)."),
       "path", QStringLiteral(IVR_APP_DIR "/callrunner")},
      {QStringLiteral("sip-port"), QStringLiteral("First line's SIP port."), "port", "2000"},
      {QStringLiteral("receiver-port"),
       QStringLiteral("First port where prompts are received (one a call)."), "port", "9000"},
      {QStringLiteral("rtp-port"),
       QStringLiteral("Start of the lines' RTP range (2 ports a line and 256 spare)."), "port",
       "12000"},
      {QStringLiteral("sipp-port"), QStringLiteral("First sipp's SIP port (one a sipp)."), "port",
       "1100"},
      {QStringLiteral("sipp-media-port"), QStringLiteral("First sipp's media port (four a sipp)."),
       "port", "1200"},
      {QStringLiteral("sipp-control-port"),
       QStringLiteral("First sipp's control port (one a sipp)."), "port", "1300"},
  };
  parser.addOptions(options);
  if (!parser.parse(arguments)) {
    *error = parser.errorText();
    return false;
  }
  // --help is reported as a failure whose text is the help, so main prints it to stderr and exits
  // with 1 like any other error.
  if (parser.isSet(QStringLiteral("help"))) {
    *error = parser.helpText();
    return false;
  }
  // Later flags win: with --idle, --startup, --database and --soak all given, the mode ends as
  // Soak. --postgresql alone also means Database.
  if (parser.isSet(QStringLiteral("idle"))) mode = Mode::Idle;
  if (parser.isSet(QStringLiteral("startup"))) mode = Mode::Startup;
  postgresql = parser.isSet(QStringLiteral("postgresql"));
  textPrompts = parser.isSet(QStringLiteral("text-prompts"));
  if (parser.isSet(QStringLiteral("database")) || postgresql) mode = Mode::Database;
  if (parser.isSet(QStringLiteral("soak"))) {
    mode = Mode::Soak;
    soakRounds = parser.value(QStringLiteral("soak")).toInt();
  }
  // toInt gives 0 for unparseable text. So idle-seconds and rounds fall back to 1, while rate and
  // sipps become 0, which rateFor and sippsFor read as "derive from the call count".
  idleSeconds = std::max(1, parser.value(QStringLiteral("idle-seconds")).toInt());
  rounds = std::max(1, parser.value(QStringLiteral("rounds")).toInt());
  callRate = std::max(0, parser.value(QStringLiteral("rate")).toInt());
  sippCount = std::max(0, parser.value(QStringLiteral("sipps")).toInt());
  serverProgram = parser.value(QStringLiteral("server"));
  if (!readPort(parser, QStringLiteral("sip-port"), &sipPort, error) ||
      !readPort(parser, QStringLiteral("rtp-port"), &rtpPort, error) ||
      !readPort(parser, QStringLiteral("sipp-port"), &sippPort, error) ||
      !readPort(parser, QStringLiteral("sipp-media-port"), &sippMediaPort, error) ||
      !readPort(parser, QStringLiteral("sipp-control-port"), &sippControlPort, error) ||
      !readPort(parser, QStringLiteral("receiver-port"), &receiverPort, error))
    return false;
  if (!readCounts(parser.positionalArguments(), &lineCounts, error)) return false;
  const QString startup = parser.value(QStringLiteral("startup-lines"));
  // Only Calls mode reads start-up counts; "none", or any other mode, leaves startupCounts empty.
  // Empty parts are skipped, so "1000,,5000" gives two counts.
  if (mode == Mode::Calls && startup != QStringLiteral("none") &&
      !readCounts(startup.split(',', Qt::SkipEmptyParts), &startupCounts, error))
    return false;
  // Defaults apply only when no N was given: Soak 50, Database 500, Startup 1000 and 5000, and
  // Calls or Idle 1000, 2000 and 3000.
  if (lineCounts.isEmpty()) {
    if (mode == Mode::Soak)
      lineCounts = {50};
    else if (mode == Mode::Database)
      lineCounts = {500};
    else if (mode == Mode::Startup)
      lineCounts = {1000, 5000};
    else
      lineCounts = {1000, 2000, 3000};
  }
  // Idle and Startup place no calls, so their counts, like every start-up count below, are checked
  // without the receiver and sipp ranges.
  const bool withCalls = mode != Mode::Idle && mode != Mode::Startup;
  for (int lines : std::as_const(lineCounts)) {
    const QString problem = portProblem(lines, withCalls);
    if (!problem.isEmpty()) {
      *error = problem;
      return false;
    }
  }
  for (int lines : std::as_const(startupCounts)) {
    const QString problem = portProblem(lines, false);
    if (!problem.isEmpty()) {
      *error = problem;
      return false;
    }
  }
  return true;
}

int BenchOptions::rateFor(int calls) const {
  // Without --rate, the rate is a third of the calls per second, rounded up and at least 1. For
  // example, 1000 calls give (1000 + 2) / 3 = 334 per second, so they all start within about 3 s.
  return callRate > 0 ? callRate : std::max(1, (calls + 2) / 3);
}

int BenchOptions::sippsFor(int calls) const {
  // Without --sipps, there is one sipp per 500 calls, rounded up: 1000 calls give 2 and 1001 give
  // 3. The result is then kept between 1 and calls.
  const int count = sippCount > 0 ? sippCount : (calls + 499) / 500;
  return std::clamp(count, 1, calls);
}

// Returns the inclusive last port of two ports a line plus 256 spare. For example, 1000 lines from
// 12000 end at 12000 + 2000 + 255 = 14255.
int BenchOptions::rtpLast(int lines) const { return rtpPort + 2 * lines + 255; }

QString BenchOptions::portProblem(int lines, bool withCalls) const {
  struct Range {
    const char* what;
    int first, last;
  };
  // Lines that take no calls bind no RTP port and receive nothing: only their
  // SIP ports must be free of the others, and the range must exist.
  QList<Range> ranges = {{"SIP ports", sipPort, sipPort + lines - 1},
                         {"RTP ports", rtpPort, rtpLast(lines)}};
  // With calls, the list also gets the receiver ports (one a line) and the sipp SIP, media (four a
  // sipp) and control ranges, sized by sippsFor(lines).
  if (withCalls) {
    const int sipps = sippsFor(lines);
    ranges += {{"receiver ports", receiverPort, receiverPort + lines - 1},
               {"sipp's SIP ports", sippPort, sippPort + sipps - 1},
               {"sipp's media ports", sippMediaPort, sippMediaPort + 4 * sipps - 1},
               {"sipp's control ports", sippControlPort, sippControlPort + sipps - 1}};
  }
  for (qsizetype i = 0; i < ranges.size(); ++i) {
    // Each range, the RTP one included, must end at 65535 or below.
    if (ranges[i].last > 65535)
      return QStringLiteral("%1 lines: the %2 run past 65535").arg(lines).arg(ranges[i].what);
    if (!withCalls && i == 1) continue;  // an unused RTP range may lie anywhere
    // Each pair is tested once, and two closed ranges overlap when each starts no later than the
    // other ends. With the default ports and 5000 lines with calls, RTP 12000..22255 meets
    // receivers 9000..13999, giving "5000 lines: the RTP ports overlap the receiver ports".
    for (qsizetype j = i + 1; j < ranges.size(); ++j)
      if (ranges[i].first <= ranges[j].last && ranges[j].first <= ranges[i].last)
        return QStringLiteral("%1 lines: the %2 overlap the %3")
            .arg(lines)
            .arg(ranges[i].what, ranges[j].what);
  }
  return {};
}
