#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "platform/telephony/LineConfig.h"

namespace lineconf {

// The telephony addresses a port can be given: the configured lines of the
// application folder's line configuration that support the requested media
// type, except the built-in network addresses "H323 Line" and "IPCONF LINE".
// Each entry carries a selection flag, so the port wizard can keep one
// address from going to two ports. Entries are numbered from 1.
class clsTapiAdd {
 public:
  // The media type every configured line supports.
  static constexpr qint32 kAudioMediaType = telephony::LineConfig::kMediaTypeAudio;
  // The name given for an index without an entry.
  static const QString kNoDeviceName;

  // Reads the line configuration once and lists its lines.
  clsTapiAdd();

  qint16 Count() const;
  // Lowers the number of entries seen without changing them. Values below 0
  // or above the number of listed entries are ignored.
  void setCount(qint16 intCount);

  // The media type that the next listing tests; audio from creation.
  qint32 MediaType() const;
  void setMediaType(qint32 lngMediaType);

  // Lists the lines again; every selection flag is cleared.
  void Refresh();

  // The line of entry intIndex; nothing outside 1 to Count.
  std::optional<telephony::LineSettings> getAddress(qint16 intIndex) const;
  // The entry's name; kNoDeviceName outside 1 to Count.
  QString getAddressName(qint16 intIndex) const;
  // The entry's selection flag; false outside 1 to Count.
  bool IsAddSelected(qint16 intIndex) const;
  // Ignored outside 1 to Count.
  void SelectAddress(qint16 intIndex, bool blnSelected);

 private:
  struct Entry {
    QString name;
    int position = -1;  // 1-based position of the line in the configuration
    bool selected = false;
  };

  void listAddresses();
  bool isListed(const telephony::LineSettings& line) const;
  bool isEntry(qint16 index) const;

  QList<telephony::LineSettings> lines_;
  qint32 mediaType_ = kAudioMediaType;
  qint16 count_ = 0;
  // Element 0 is the placeholder entry used when nothing is listed.
  QList<Entry> entries_;
};

}  // namespace lineconf
