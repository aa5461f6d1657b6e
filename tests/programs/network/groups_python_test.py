"""A client written from the field-group protocol's frames signs on to a group that a script
exports and reads its fields, byte for byte.

Usage: groups_python_test.py FRELK WORKDIR"""

import os
import socket
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import broker_wire as wire  # noqa: E402
from group_script import GroupScript  # noqa: E402

FRELK, WORK = sys.argv[1:3]
del sys.argv[1:3]
# How long a wait for a program or an answer may take before the test fails: long, as a
# program of the sanitizer build may take half a minute to start on a loaded machine.
WAIT = 45
GROUP_KEY = 0x6C4B35E
MAGIC = 12738237
ERROR, CONNECT, CONNECT_ANSWER, NAMES, NAMES_ANSWER, GET, GET_ANSWER = 1, 2, 3, 4, 5, 6, 7
SET, SET_ANSWER, CAN_UPDATE, CAN_UPDATE_ANSWER = 8, 9, 14, 15

# An empty line and a multi-byte character: the lines must come back as the script holds them.
BASKET = ["12 apples", "", "3 kg \u2013 pears", "end"]


def request(link, code, *strings):
    link.send(wire.long(MAGIC), wire.long(code), wire.long(len(strings)),
              *[wire.text(string) for string in strings])
    return link.receive()


def frame(code, *strings):
    """A decoded message as the wire must carry it."""
    return [MAGIC, code, len(strings), *[s.encode() if isinstance(s, str) else s for s in strings]]


def group_server():
    """A script that exports the group "Shop" on a free port until it is stopped."""
    port = wire_port()
    basket = ", ".join('"%s"' % line for line in BASKET)
    server = GroupScript(FRELK, WORK, [
        "LIST BASKET = %s;" % basket,
        'OBJ CREATE SHOP SET FIELD "basket" TO LIST(BASKET);',
        'OBJ SET SHOP FIELD "pears" TO "7";',
        'OBJ EXTERNAL SHOP FIELD "basket" GROUP "Shop";',
        'OBJ EXTERNAL SHOP FIELD "pears" GROUP "Shop";',
        "EXTERNAL PORT %d;" % port,
        'EXTERNAL OPEN GROUP "Shop" PASSWORD "Secret" STATUS S;',
        'LOG "open: " & S;',
    ], WAIT)
    server.port = port
    return server


def wire_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class GroupClientTest(unittest.TestCase):
    def test_sign_on_and_read_fields(self):
        server = group_server()
        try:
            refused = wire.Link(server.port, key=GROUP_KEY)
            self.assertEqual(request(refused, CONNECT, "Shop", "secret", "TRUE"),
                             frame(CONNECT_ANSWER, "Illegal groupname/password combination",
                                   "FALSE"))
            refused.close()

            link = wire.Link(server.port, key=GROUP_KEY)
            self.assertEqual(request(link, NAMES),
                             frame(CONNECT_ANSWER, "Illegal communication protocol", "FALSE"))
            self.assertEqual(request(link, CONNECT, "Nowhere", "Secret", "TRUE"),
                             frame(ERROR, "Name of external group not defined in external system",
                                   "FALSE"))
            self.assertEqual(request(link, CONNECT, " shop ", "Secret", "TRUE"),
                             frame(CONNECT_ANSWER, "OK", "TRUE", "BASKET", str(len(BASKET)),
                                   *BASKET, "PEARS", "1", "7"))
            self.assertEqual(request(link, NAMES), frame(NAMES_ANSWER, "BASKET", "PEARS"))
            self.assertEqual(request(link, GET, "Basket"), frame(GET_ANSWER, *BASKET))
            self.assertEqual(request(link, GET, "nothing"), frame(GET_ANSWER))
            # The fields are exported without UPDATE: a set is answered and changes nothing.
            self.assertEqual(request(link, CAN_UPDATE, "pears"),
                             frame(CAN_UPDATE_ANSWER, "OK", "FALSE"))
            self.assertEqual(request(link, SET, "pears", "FALSE", "8"),
                             frame(SET_ANSWER, "OK", "TRUE"))
            self.assertEqual(request(link, GET, "pears"), frame(GET_ANSWER, "7"))
            self.assertEqual(request(link, 99), frame(ERROR, "Illegal communication protocol",
                                                      "FALSE"))
            link.close()
        finally:
            self.assertEqual(server.stop(), 0, server.output)


if __name__ == "__main__":
    unittest.main()
