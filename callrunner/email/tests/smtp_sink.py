"""A local SMTP server for the mail tests.

Usage: smtp_sink.py <port> <folder>

Saves each message it accepts as <n>.eml (the bytes as received) and <n>.json
(the envelope and the message as Python's e-mail parser reads it). Refuses
recipients whose address starts with "refused". Writes "ready" into the folder
once it accepts connections, and stops when its standard input closes.
"""
import base64
import email
import json
import os
import sys
from email import policy

from aiosmtpd.controller import Controller


class Sink:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.startswith("refused"):
            return "550 5.1.1 Mailbox unavailable"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        raw = envelope.original_content
        self.save(f"{self.count}.eml", raw)
        self.save(f"{self.count}.json", json.dumps(self.describe(envelope, raw)).encode())
        return "250 Message accepted for delivery"

    def describe(self, envelope, raw):
        msg = email.message_from_bytes(raw, policy=policy.default)
        attachments = []
        defects = [str(d) for d in msg.defects]
        for part in msg.walk():
            defects += [str(d) for d in part.defects]
            if part.get_content_disposition() == "attachment":
                attachments.append({
                    "filename": part.get_filename(),
                    "content_type": part.get_content_type(),
                    "data": base64.b64encode(part.get_payload(decode=True)).decode(),
                })
        body = msg.get_body(preferencelist=("plain",))
        return {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "header_names": [name.lower() for name in msg.keys()],
            "headers": {name.lower(): str(value) for name, value in msg.items()},
            "body": body.get_content().replace("\r\n", "\n") if body is not None else None,
            "attachments": attachments,
            "defects": defects,
        }

    def save(self, name, data):
        tmp = os.path.join(self.folder, name + ".tmp")
        with open(tmp, "wb") as f:
            f.write(data)
        os.rename(tmp, os.path.join(self.folder, name))


def main():
    port, folder = int(sys.argv[1]), sys.argv[2]
    controller = Controller(Sink(folder), hostname="127.0.0.1", port=port)
    controller.start()
    with open(os.path.join(folder, "ready"), "w") as f:
        f.write("ready")
    sys.stdin.read()
    controller.stop()


if __name__ == "__main__":
    main()
