"""A client written from the field-group protocol's frames signs on to a group that a script
exports and reads its fields, byte for byte; a stop reaches a host's end that waits for a client.

Usage: groups_python_test.py FRELK WORKDIR"""

import os
import signal
import socket
import subprocess
import sys
import threading
import time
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


class FloodTest(unittest.TestCase):
    def test_sign_ons_of_clients_that_reset_are_dropped(self):
        """For five seconds, eight clients at a time sign on to a group of a megabyte and reset
        at once: their sign-ons are dropped unanswered, so a well-formed client that signs on
        afterwards is answered at once, and the host's end says in one line how many went."""
        port = wire_port()
        server = GroupScript(FRELK, os.path.join(WORK, "flood"), [
            'OBJ CREATE SHOP SET FIELD "stock" TO REPEAT("%s", 1000);' % ("s" * 1000),
            'OBJ EXTERNAL SHOP FIELD "stock" GROUP "Shop";',
            "EXTERNAL PORT %d;" % port,
            'EXTERNAL OPEN GROUP "Shop" PASSWORD "Secret" STATUS S;',
            'LOG "open: " & S;',
        ], WAIT)
        try:

            def sign_on():
                link = wire.Link(port, key=GROUP_KEY, timeout=WAIT)
                link.send(wire.long(MAGIC), wire.long(CONNECT), wire.long(3),
                          wire.text("Shop"), wire.text("Secret"), wire.text("FALSE"))
                return link.sock

            flooded = wire.flood_with_resets(sign_on)
            # It waits only for the system's backlog of connections, each dropped at once:
            # moments, and seconds under ThreadSanitizer on a loaded machine.
            link = wire.Link(port, key=GROUP_KEY, timeout=WAIT)
            self.assertEqual(request(link, CONNECT, "Shop", "Secret", "FALSE")[3], b"OK")
            link.close()
        finally:
            self.assertEqual(server.stop(), 0, server.output)
        dropped = [line for line in server.output.decode().splitlines()
                   if line.startswith("Field-group requests dropped as their clients had gone: ")]
        self.assertEqual(len(dropped), 1, server.output)
        # Only a sign-on read before its client's reset arrived is answered.
        self.assertGreater(int(dropped[0].rsplit(" ", 1)[1]), flooded // 2)


class HostEndTest(unittest.TestCase):
    def test_a_stop_reaches_the_end_that_waits_for_a_client(self):
        """A host ends while a client that takes nothing still has changes of 10 KB to get, of
        more fields than the system's buffers hold: the end waits for it, and SIGTERM there ends
        the run at once as a stop."""
        FIELDS = 800
        work = os.path.join(WORK, "host-end")
        os.makedirs(work, exist_ok=True)
        port = wire_port()
        go = os.path.join(work, "go")
        if os.path.exists(go):
            os.remove(go)
        script = os.path.join(work, "host.frk")
        with open(script, "w") as out:
            out.write("\n".join([
                'OBJ CREATE SHOP SET FIELD "F0" TO "small";',
                "N = 0;",
                "WHILE N < %d;" % FIELDS,
                '  OBJ EXTERNAL SHOP FIELD "F" & N GROUP "Shop";',
                "  N = N + 1;",
                "WEND;",
                "EXTERNAL PORT %d;" % port,
                'EXTERNAL OPEN GROUP "Shop" PASSWORD "Secret" STATUS S;',
                'LOG "open: " & S;',
                "ROUNDS = 0;",
                'WHILE NOT EXIST("%s") AND ROUNDS < %d;' % (go, WAIT * 6),
                "  SLEEP 1;",
                "  ROUNDS = ROUNDS + 1;",
                "WEND;",
                'V = REPEAT("0123456789", 1000);',
                "N = 0;",
                "WHILE N < %d;" % FIELDS,
                '  OBJ SET SHOP FIELD "F" & N TO V;',
                "  N = N + 1;",
                "WEND;",
                'LOG "ending";',
            ]) + "\n")
        output_path = os.path.join(work, "host.out")
        with open(output_path, "wb") as output:
            host = subprocess.Popen([FRELK, "-q", "@" + script], stdout=output,
                                    stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        self.addCleanup(host.wait)
        self.addCleanup(host.kill)

        def wait_for(text):
            deadline = time.monotonic() + WAIT
            while True:
                with open(output_path, errors="replace") as written:
                    if text in written.read():
                        return
                if time.monotonic() > deadline or host.poll() is not None:
                    raise AssertionError("no %r from the host" % text)
                time.sleep(0.05)

        wait_for("open: OK")
        # A small receive buffer, and nothing read after the sign-on's answer.
        sock = socket.socket()
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 16 * 1024)
        sock.settimeout(WAIT)
        sock.connect(("127.0.0.1", port))
        link = wire.Link(port, key=GROUP_KEY, sock=sock)
        self.assertEqual(request(link, CONNECT, "Shop", "Secret", "FALSE")[3], b"OK")
        open(go, "w").close()
        wait_for("ending")
        # The end has begun to wait for the client; the stop must not wait with it.
        time.sleep(1)
        host.send_signal(signal.SIGTERM)
        start = time.monotonic()
        code = host.wait(WAIT)
        took = time.monotonic() - start
        link.close()
        with open(output_path, errors="replace") as written:
            output = written.read()
        self.assertEqual(code, 1, output)
        self.assertIn("PROGRAM INTERRUPTED", output)
        # Without the stop the end would wait out the stall limit of a minute.
        self.assertLess(took, 30)


if __name__ == "__main__":
    unittest.main()
