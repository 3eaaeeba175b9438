/*
 * Sends mu-law audio as RTP packets from a loopback UDP socket, with fixed header fields.
 */
#include "RtpSender.h"

#include <QtEndian>

// Binds loopback on a port the system picks; port() hands it to the session.
RtpSender::RtpSender() { socket_.bind(QHostAddress::LocalHost, 0); }

void RtpSender::sendFrame(const QByteArray& muLaw, quint16 toPort) {
  QByteArray packet(12, '\0');
  packet[0] = char(0x80);  // version 2, no padding, extension or CSRC
  packet[1] = char(0x00);  // payload type 0, PCMU
  qToBigEndian(sequence_++, packet.data() + 2);
  qToBigEndian(timestamp_, packet.data() + 4);
  qToBigEndian(quint32(0x1234ABCD), packet.data() + 8);
  // The timestamp advances by one per payload byte, 160 per frame.
  timestamp_ += static_cast<quint32>(muLaw.size());
  socket_.writeDatagram(packet + muLaw, QHostAddress::LocalHost, toPort);
}
