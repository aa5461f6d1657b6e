"""The broker's wire format, written from the protocol's frames: the stream coder of both
links, the connection labels and the typed messages. Tests use it to play providers and
callers that are not the system's own code."""

import socket
import struct
import threading
import time

PROVIDER_KEY = 0x3E7A1D4
CALLER_KEY = 0x47F0B92
PEER_LABEL = 0x06B3C57A
BROKER_LABEL = 0x0C94D2B8
GREETING = 0xCEFD2F
SIGN_ON = 0x1B76F03

_MULTIPLIER = 0x9E3779B5
_INCREMENT = 0x7F4A7C15
_CHECK_WORD = 0x6A435A0E
_ESCAPES = b"lY]}uJt;vw35NRVm=oMcg(SadUD/bH._7TFEiOs-}r|~,yq&%:^>861n*[`2?jI!CB+4'XfQPA@$h"
# Bytes a header never carries in its scrambled form.
_FORBIDDEN = set(range(33)) | {160, 255}

BIN, TEXT, LONG = 1, 2, 3


class _Generator:
    def __init__(self):
        self.state = 0
        self.cursor = 0

    def start(self, seed):
        self.state = seed & 0xFFFFFFFF
        self.advance()
        self.advance()

    def advance(self):
        self.state = (self.state * _MULTIPLIER + _INCREMENT) & 0xFFFFFFFF
        return self.state

    def key_byte(self):
        return self.advance() >> 24

    def escape(self):
        return _ESCAPES[self.cursor]

    def next_escape(self):
        self.cursor = (self.cursor + 1) % len(_ESCAPES)


class Coder(_Generator):
    """Scrambles one outgoing stream with a key (mode 0)."""

    def __init__(self, key):
        super().__init__()
        self.key = key
        self.header_written = False

    def _scramble(self, data, forbidden, out):
        for byte in data:
            while True:
                scrambled = byte ^ self.key_byte()
                if scrambled != self.escape() and not (forbidden and scrambled in _FORBIDDEN):
                    out.append(scrambled)
                    break
                out.append(self.escape())
                self.next_escape()

    def encode(self, data):
        out = bytearray()
        if not self.header_written:
            seed = int(time.time() * 1000) & 0xFFFFFFFF
            self.start(self.key)
            self._scramble(struct.pack("<I", seed), True, out)
            self.start(seed)
            self._scramble(struct.pack("<I", _CHECK_WORD), True, out)
            self._scramble(b"\0\0", True, out)
            self.header_written = True
        self._scramble(data, False, out)
        return bytes(out)


class Decoder(_Generator):
    """Unscrambles one incoming stream made by a coder with the same key."""

    def __init__(self, key):
        super().__init__()
        self.header = bytearray()
        self.start(key)

    def decode(self, data):
        out = bytearray()
        for byte in data:
            key_byte = self.key_byte()
            if byte == self.escape():
                self.next_escape()
                continue
            plain = byte ^ key_byte
            if len(self.header) < 10:
                self.header.append(plain)
                if len(self.header) == 4:
                    self.start(struct.unpack("<I", self.header)[0])
                elif len(self.header) == 8:
                    if struct.unpack("<I", self.header[4:8])[0] != _CHECK_WORD:
                        raise ValueError("stream not coded with this key")
            else:
                out.append(plain)
        return bytes(out)


def encode_message(elements):
    """elements: (kind, value) pairs; a Long's value is an int, the others bytes."""
    body = bytearray()
    for kind, value in elements:
        if kind == LONG:
            body += struct.pack("<Bi", LONG, value)
        else:
            body += struct.pack("<Bi", kind, len(value)) + value
    return struct.pack("<ii", 1, len(body)) + bytes(body)


def text(value):
    return (TEXT, value.encode() if isinstance(value, str) else value)


def long(value):
    return (LONG, value)


def binary(value):
    return (BIN, value)


class Link:
    """One connection to the broker, as a provider (provider=True) or a caller; or, with a
    key of its own, to another labelled listener that codes its stream with that key."""

    def __init__(self, port, provider=False, timeout=45, key=None, sock=None):
        if key is None:
            key = PROVIDER_KEY if provider else CALLER_KEY
        if sock is None:
            sock = socket.create_connection(("127.0.0.1", port), timeout=timeout)
        self.sock = sock
        self.own_label = PEER_LABEL
        self.partner_label = BROKER_LABEL
        self.coder = Coder(key)
        self.decoder = Decoder(key)
        self.label_sent = False
        self.label_seen = False
        self.input = bytearray()
        self.raw_label = b""

    def send(self, *elements):
        self.send_together(elements)

    def send_together(self, *messages):
        """Several messages in one write, so that they arrive together."""
        data = b"".join(encode_message(elements) for elements in messages)
        if not self.label_sent:
            data = struct.pack("<I", self.own_label) + data
            self.label_sent = True
        self.sock.sendall(self.coder.encode(data))

    def _take(self):
        if not self.label_seen:
            if len(self.input) < 4:
                return None
            self.raw_label = bytes(self.input[:4])
            if struct.unpack("<I", self.raw_label)[0] != self.partner_label:
                raise ValueError("wrong label")
            del self.input[:4]
            self.label_seen = True
        if len(self.input) < 8:
            return None
        sections, size = struct.unpack("<ii", self.input[:8])
        if len(self.input) < 8 + size:
            return None
        body = bytes(self.input[8 : 8 + size])
        del self.input[: 8 + size]
        elements = []
        position = 0
        while position < len(body):
            kind, value = struct.unpack("<Bi", body[position : position + 5])
            position += 5
            if kind == LONG:
                elements.append(value)
            else:
                elements.append(body[position : position + value])
                position += value
        return elements

    def receive(self):
        """The next message as a list (texts and Bins as bytes, Longs as ints), or None when
        the broker closed the connection."""
        while True:
            message = self._take()
            if message is not None:
                return message
            chunk = self.sock.recv(65536)
            if not chunk:
                return None
            self.input += self.decoder.decode(chunk)

    def close(self):
        self.sock.close()


def accept_provider(listener, timeout=45):
    """The broker's side of the next provider connection that the listening socket takes."""
    listener.settimeout(timeout)
    sock, _ = listener.accept()
    sock.settimeout(timeout)
    link = Link(0, provider=True, sock=sock)
    link.own_label, link.partner_label = BROKER_LABEL, PEER_LABEL
    return link


def sign_on(port, service, password, variables):
    link = Link(port, provider=True)
    link.send(long(SIGN_ON), text(service), text(password), long(len(variables)),
              *[text(name) for name in variables])
    return link


def greet(port):
    link = Link(port, provider=False)
    link.send(long(GREETING))
    answer = link.receive()
    if answer != [b"OK"]:
        raise AssertionError("greeting answered with %r" % (answer,))
    return link


def call(port, service, password, wait_seconds, variables):
    """variables: list of (name, [lines]) pairs. Returns the answer message."""
    link = greet(port)
    elements = [text("CALL"), text(service), text(password), long(wait_seconds),
                long(len(variables))]
    for name, lines in variables:
        elements.append(text(name))
        elements.extend(text(line) for line in lines)
        elements.append(long(-1))
    link.send(*elements)
    answer = link.receive()
    link.close()
    return answer


def status(port, service, password):
    link = greet(port)
    link.send(text("STATUS"), text(service), text(password))
    answer = link.receive()
    link.close()
    return answer


def free_ports(count):
    """As many distinct ports of the loopback address that are free now, for a broker's two
    listeners."""
    probes = [socket.socket() for _ in range(count)]
    try:
        for probe in probes:
            probe.bind(("127.0.0.1", 0))
        return [probe.getsockname()[1] for probe in probes]
    finally:
        for probe in probes:
            probe.close()


def reset_socket(sock):
    """Closes the socket with a reset instead of the closing handshake."""
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    sock.close()


def flood_with_resets(ask, seconds=5, threads=8):
    """For the seconds given, each of the threads connects and asks with ask(), which returns
    the socket, and resets it at once; a connection refused or cut is tried again. Returns how
    many asked."""
    until = time.monotonic() + seconds
    counts = []

    def flood():
        sent = 0
        while time.monotonic() < until:
            try:
                sock = ask()
            except OSError:
                continue
            reset_socket(sock)
            sent += 1
        counts.append(sent)

    flooders = [threading.Thread(target=flood) for _ in range(threads)]
    for flooder in flooders:
        flooder.start()
    for flooder in flooders:
        flooder.join()
    return sum(counts)
