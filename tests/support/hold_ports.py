#!/usr/bin/env python3
"""Holds random ports in the range the tests take theirs from, as other
programs of a busy machine do, until it is ended (Ctrl+C, TERM).

Run it beside the test suite to check that no test depends on a port it
does not hold:

    python3 tests/support/hold_ports.py --count 300 &
    (cd build && ctest -j8 --timeout 300)
    kill %1

Each port is bound for UDP, and every fourth for TCP too (listening), on
127.0.0.1 or on every address. It prints the ports it holds, then waits.
"""
import argparse
import random
import signal
import socket
import sys

# tests/support/PortWindows.h: the tests' ports, below the ephemeral range.
FIRST, LAST = 20000, 32767


def hold(port, kind, address):
    sock = socket.socket(socket.AF_INET, kind)
    try:
        sock.bind((address, port))
        if kind == socket.SOCK_STREAM:
            sock.listen(1)
    except OSError:
        sock.close()
        return None
    return sock


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--count", type=int, default=300, help="UDP ports to hold")
    parser.add_argument("--first", type=int, default=FIRST)
    parser.add_argument("--last", type=int, default=LAST)
    parser.add_argument("--seed", type=int, help="the same ports again")
    args = parser.parse_args()

    chooser = random.Random(args.seed)
    held, ports = [], []
    candidates = chooser.sample(range(args.first, args.last + 1), args.last - args.first + 1)
    for port in candidates:
        if len(ports) == args.count:
            break
        address = chooser.choice(["127.0.0.1", "0.0.0.0"])
        udp = hold(port, socket.SOCK_DGRAM, address)
        if udp is None:
            continue
        held.append(udp)
        ports.append(port)
        if len(ports) % 4 == 0:
            tcp = hold(port, socket.SOCK_STREAM, address)
            if tcp is not None:
                held.append(tcp)

    print(f"hold_ports: holding {len(ports)} UDP ports in {args.first}..{args.last}:",
          " ".join(str(p) for p in sorted(ports)), flush=True)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    try:
        signal.pause()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
