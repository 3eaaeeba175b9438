#pragma once

#include <QList>
#include <QString>

class QProcess;

// Every test process runs in folders of its own, so tests can run in parallel
// and never touch the user's real settings, logs or call log.
namespace testenv {

// Creates the temporary folders and points the environment at them. Called
// by the test main before the Qt application object exists.
void setUp();

// The process's temporary application folder (also in VEXAIVRS_APP_DIR).
QString appFolder();

// The process's temporary configuration folder (XDG_CONFIG_HOME, and the
// user-scope path of QSettings).
QString configFolder();

// A scratch folder for the test's own files.
QString scratchFolder();

// Every log file in the application folder's "Log" folder, one after another
// (the programs log there by the hour).
QString logText();

// Ports of this test process's own (see PortWindows): no parallel test is
// handed them, nothing held them at the time of the call, and this process
// hands each out once. A UDP port comes with the odd port above it, so
// `freeUdpPort() & ~1` is the port itself and a pair (RTP and RTCP) fits.
quint16 freeUdpPort();
quint16 freeTcpPort();

// The first of `count` consecutive ports of this process's own, the first
// even, every one of them free at the time of the call: an RTP range for a
// line, or sipp's media ports (its -mp and the ports above it).
quint16 freeUdpPortBlock(int count);

// A local UDP port that nothing listens on and no test binds: a privileged
// port (tests never bind one) that no service of the machine holds. Packets
// sent there are refused with ICMP "port unreachable", as a peer that went
// away refuses them.
quint16 closedUdpPort();

// Stops a program started under `timeout` (sipp in the tests): SIGTERM, which
// timeout passes on to the program, then SIGKILL if that did not end it.
// Killing timeout alone would leave the program running with no time limit.
void stopTimedProcess(QProcess& process);

// The call servers (callrunner processes) listening on socketPath.
QList<qint64> callServersOn(const QString& socketPath);

// Ends a console started by a test, then waits for its call servers on
// socketPath, which end by themselves once their console has gone; one that
// does not within ten seconds is killed, so no server outlives its test.
void endConsole(QProcess& console, const QString& socketPath);

}  // namespace testenv
