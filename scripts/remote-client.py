#!/usr/bin/python3
"""A small client of Corvantile's remote control FIFOs.

    remote-client.py load PATH          load a control file (prints 1 or 0)
    remote-client.py start CH           start channel CH's timebase group (CH 1..4)
    remote-client.py stop CH            stop it (with its post-run actions)
    remote-client.py stream CH          print CH's samples as they arrive, one per
                                        line, until its run has ended and all are read

The FIFOs are $XDG_RUNTIME_DIR/corvantile/CorvantilePipe (requests) and
CorvantilePipeRespond (replies). A frame is a little-endian 16-bit total
length, a code byte and the payload; the program serves one request per
acquisition tick.
"""
import os
import struct
import sys
import time

FOLDER = os.path.join(os.environ.get("XDG_RUNTIME_DIR", ""), "corvantile")


class Client:
    def __init__(self, folder=FOLDER):
        # The reply end first, so that the program has a reader to answer.
        self.reply = os.open(os.path.join(folder, "CorvantilePipeRespond"),
                             os.O_RDONLY | os.O_NONBLOCK)
        self.request = os.open(os.path.join(folder, "CorvantilePipe"),
                               os.O_WRONLY | os.O_NONBLOCK)
        self._drain()

    def _drain(self):
        try:
            while os.read(self.reply, 4096):
                pass
        except BlockingIOError:
            pass

    def ask(self, code, payload=b"", timeout=5.0):
        os.write(self.request, struct.pack("<HB", 3 + len(payload), code) + payload)
        got = b""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                got += os.read(self.reply, 4096)
            except BlockingIOError:
                pass
            if len(got) >= 2 and len(got) >= struct.unpack_from("<H", got)[0]:
                return got
            time.sleep(0.005)
        raise TimeoutError("no reply from the program")

    def load(self, path):
        return self.ask(1, path.encode("utf-16-le") + b"\0\0")[3]

    def available(self, ch):
        return struct.unpack_from("<H", self.ask(3, bytes([ch])), 3)[0]

    def read(self, ch):
        reply = self.ask(4, bytes([ch]))
        n = (len(reply) - 3) // 4
        return list(struct.unpack_from("<%di" % n, reply, 3))

    def running(self, ch):
        return self.ask(5, bytes([ch]))[3]

    def set_running(self, ch, on):
        self.ask(6, bytes([ch, 1 if on else 0]))


def main(argv):
    if len(argv) != 3 or argv[1] not in ("load", "start", "stop", "stream"):
        sys.stderr.write(__doc__)
        return 2
    client = Client()
    if argv[1] == "load":
        print(client.load(os.path.abspath(argv[2])))
        return 0
    ch = int(argv[2])
    if argv[1] in ("start", "stop"):
        client.set_running(ch, argv[1] == "start")
        return 0
    while True:
        samples = client.read(ch)
        for value in samples:
            print(value, flush=True)
        if not samples and not client.running(ch) and client.available(ch) == 0:
            return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
