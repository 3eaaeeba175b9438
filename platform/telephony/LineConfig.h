#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace telephony {

// One configured SIP line: where it listens, whether it registers at a PBX,
// which RTP ports its calls use and how fast it rings.
struct LineSettings {
  QString name;                // the address name listed and matched, e.g. "SIP Line 1"
  QString sipAddress;          // local address SIP binds to; default "127.0.0.1"
  quint16 sipPort = 5060;      // local SIP port
  QString registrar;           // empty: no registration; else e.g. "sip:pbx.example.org"
  QString user;                // PBX account user (registration and our identity)
  QString password;            // never logged or shown
  quint16 rtpPortMin = 10000;  // RTP port range for this line's calls
  quint16 rtpPortMax = 10999;
  int ringIntervalMs = 4000;  // one ring event per interval while ringing
  int registerExpires = 300;  // seconds asked of the registrar; at least 60
};

// Reads the line configuration file ("Lines.ini", INI format, one group per
// line: [Line1], [Line2], ...).
class LineConfig {
 public:
  // "Lines.ini" in the application folder.
  static QString filePath(const QString& appFolder);
  // Reads every configured line in file order. A missing file is created with
  // the default line ("SIP Line 1" on 127.0.0.1:5060), private to the user
  // (0600). Bad entries are skipped and described in *errors.
  static QList<LineSettings> load(const QString& appFolder, QStringList* errors = nullptr);
  // The media type every configured line supports: audio.
  static constexpr int kMediaTypeAudio = 8;
  // The built-in network addresses "H323 Line" and "IPCONF LINE": names a
  // line may carry but that no port is ever given.
  static bool isReservedName(const QString& name);
};

}  // namespace telephony
