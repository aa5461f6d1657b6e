"""The SAP side of FrelkSap's RFC link, written from the link's frames: a gateway that the
program registers at, which then makes scripted calls of Z_FRELKX with import values and INFO
rows, captures RETURNMSG and INFO, and can refuse the registration or send broken messages.

A message is a 4-byte little-endian payload length, then its items, each a 4-byte
little-endian length and its bytes."""

import socket
import struct

TEXT_LENGTH = 250
ROW_LENGTH = 1 + TEXT_LENGTH


def frame(*items):
    payload = b"".join(struct.pack("<I", len(item)) + item for item in _bytes(items))
    return struct.pack("<I", len(payload)) + payload


def _bytes(items):
    return [item.encode() if isinstance(item, str) else item for item in items]


def row(kind, text=b""):
    return kind.encode() + (text.encode() if isinstance(text, str) else text)


def padded(text):
    text = text.encode() if isinstance(text, str) else text
    return text + b" " * (TEXT_LENGTH - len(text))


class Reply:
    """A call's outcome: RETURNMSG and the INFO rows, or the text of an aborted call."""

    def __init__(self, items):
        self.kind = items[0].decode()
        self.return_message = None
        self.rows = []
        self.abort_text = None
        if self.kind == "ABORT":
            self.abort_text = items[1].decode()
            return
        index = 1
        while index < len(items):
            if items[index] == b"EXPORT":
                if items[index + 1] == b"RETURNMSG":
                    self.return_message = items[index + 2]
                index += 3
            else:
                count = int(items[index + 2])
                self.rows = items[index + 3:index + 3 + count]
                index += 3 + count


class Gateway:
    """Listens on a free loopback port for the program's registration."""

    def __init__(self, timeout=20):
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(4)
        self.listener.settimeout(timeout)
        self.port = self.listener.getsockname()[1]
        self.timeout = timeout
        self.link = None
        self.input = b""

    def write_destination(self, path, name="FRELK"):
        with open(path, "w") as destinations:
            destinations.write("# destination host port\n%s 127.0.0.1 %d\n" % (name, self.port))

    def accept(self, refusal=None, answer=None):
        """Waits for a registration; answers it, or refuses it with the text, or sends the
        answer's bytes as they are. Returns the registration's items (REGISTER, program,
        destination)."""
        self.link, _ = self.listener.accept()
        self.link.settimeout(self.timeout)
        self.input = b""
        registration = self.receive()
        if answer is not None:
            self.link.sendall(answer)
        elif refusal is None:
            self.link.sendall(frame("OK"))
        else:
            self.link.sendall(frame("ERROR", refusal))
        return [item.decode() for item in registration]

    def call(self, rows=(), host="", port=0, service="", password="", function="Z_FRELKX"):
        self.link.sendall(frame("CALL", function, "IMPORT", "HOST", host, "IMPORT", "PORT",
                                str(port), "IMPORT", "SERVICENAME", service, "IMPORT",
                                "SERVICEPASSWORD", password, "TABLE", "INFO", str(len(rows)),
                                *rows))
        return Reply(self.receive())

    def send_raw(self, data):
        self.link.sendall(data)

    def receive(self):
        """The next message's items; None when the program closed the link."""
        while True:
            if len(self.input) >= 4:
                (length,) = struct.unpack("<I", self.input[:4])
                if len(self.input) >= 4 + length:
                    payload, self.input = self.input[4:4 + length], self.input[4 + length:]
                    return _items(payload)
            chunk = self.link.recv(65536)
            if not chunk:
                return None
            self.input += chunk

    def end(self):
        """Ends the connection as the SAP side does."""
        if self.link is not None:
            self.link.sendall(frame("CLOSE"))

    def close(self):
        if self.link is not None:
            self.link.close()
        self.listener.close()


def _items(payload):
    items = []
    while payload:
        (length,) = struct.unpack("<I", payload[:4])
        items.append(payload[4:4 + length])
        payload = payload[4 + length:]
    return items
