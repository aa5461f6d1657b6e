"""A client written from the field-group protocol's frames signs on to a group that a script
exports and reads its fields, byte for byte.

Usage: groups_python_test.py FRELK WORKDIR"""

import os
import select
import socket
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import broker_wire as wire  # noqa: E402

FRELK, WORK = sys.argv[1:3]
del sys.argv[1:3]
WAIT = 20
GROUP_KEY = 0x6C4B35E
MAGIC = 12738237
CONNECT, CONNECT_ANSWER, NAMES, NAMES_ANSWER, GET, GET_ANSWER = 2, 3, 4, 5, 6, 7

# An empty line and a multi-byte character: the lines must come back as the script holds them.
BASKET = ["12 apples", "", "3 kg \u2013 pears", "end"]


def request(link, code, *strings):
    link.send(wire.long(MAGIC), wire.long(code), wire.long(len(strings)),
              *[wire.text(string) for string in strings])
    return link.receive()


def frame(code, *strings):
    """A decoded message as the wire must carry it."""
    return [MAGIC, code, len(strings), *[s.encode() if isinstance(s, str) else s for s in strings]]


class GroupServer:
    """A script that exports the group "Shop" on a free port until the stop file appears."""

    def __init__(self):
        os.makedirs(WORK, exist_ok=True)
        self.port = wire_port()
        self.stop_file = os.path.join(WORK, "stop")
        if os.path.exists(self.stop_file):
            os.remove(self.stop_file)
        basket = ", ".join('"%s"' % line for line in BASKET)
        script = os.path.join(WORK, "server.frk")
        with open(script, "w", encoding="utf-8") as out:
            out.write("\n".join([
                "LIST BASKET = %s;" % basket,
                'OBJ CREATE SHOP SET FIELD "basket" TO LIST(BASKET);',
                'OBJ SET SHOP FIELD "pears" TO "7";',
                'OBJ EXTERNAL SHOP FIELD "basket" GROUP "Shop";',
                'OBJ EXTERNAL SHOP FIELD "pears" GROUP "Shop";',
                "EXTERNAL PORT %d;" % self.port,
                'EXTERNAL OPEN GROUP "Shop" PASSWORD "Secret" STATUS S;',
                'LOG "open: " & S;',
                "ROUNDS = 0;",
                'WHILE NOT EXIST("%s") AND ROUNDS < %d;' % (self.stop_file, WAIT * 3),
                "  SLEEP 1;",
                "  ROUNDS = ROUNDS + 1;",
                "WEND;",
            ]) + "\n")
        self.process = subprocess.Popen([FRELK, "-q", "@" + script], stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        self.output = b""
        self._wait_for(b"open: ")
        if b"open: OK" not in self.output:
            raise AssertionError("group not opened: %r" % self.output)

    def _wait_for(self, text):
        while text not in self.output:
            ready, _, _ = select.select([self.process.stdout], [], [], WAIT)
            if not ready:
                raise AssertionError("no %r in the output: %r" % (text, self.output))
            chunk = os.read(self.process.stdout.fileno(), 4096)
            if not chunk:
                raise AssertionError("script ended: %r" % self.output)
            self.output += chunk

    def stop(self):
        open(self.stop_file, "w").close()
        try:
            self.output += self.process.communicate(timeout=WAIT * 2)[0]
            return self.process.returncode
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.communicate()
            raise


def wire_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class GroupClientTest(unittest.TestCase):
    def test_sign_on_and_read_fields(self):
        server = GroupServer()
        try:
            refused = wire.Link(server.port, key=GROUP_KEY)
            self.assertEqual(request(refused, CONNECT, "Shop", "secret", "TRUE"),
                             frame(CONNECT_ANSWER, "Illegal groupname/password combination",
                                   "FALSE"))
            refused.close()

            link = wire.Link(server.port, key=GROUP_KEY)
            self.assertEqual(request(link, NAMES),
                             frame(CONNECT_ANSWER, "Illegal communication protocol", "FALSE"))
            self.assertEqual(request(link, CONNECT, " shop ", "Secret", "TRUE"),
                             frame(CONNECT_ANSWER, "OK", "TRUE", "BASKET", str(len(BASKET)),
                                   *BASKET, "PEARS", "1", "7"))
            self.assertEqual(request(link, NAMES), frame(NAMES_ANSWER, "BASKET", "PEARS"))
            self.assertEqual(request(link, GET, "Basket"), frame(GET_ANSWER, *BASKET))
            self.assertEqual(request(link, GET, "nothing"), frame(GET_ANSWER))
            link.close()
        finally:
            self.assertEqual(server.stop(), 0, server.output)


if __name__ == "__main__":
    unittest.main()
