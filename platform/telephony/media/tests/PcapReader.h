#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// Reads the UDP payloads out of a classic pcap capture (Ethernet or Linux
// cooked link layer, IPv4). Enough for the RTP captures the tests replay.
class PcapReader {
 public:
  // The UDP payloads in capture order; empty with *error set on failure.
  static QVector<QByteArray> udpPayloads(const QString& path, QString* error = nullptr);
};
