"""FrelkSap between the SAP side (the gateway peer of sap_peer.py) and the services at
FrelkService: calls with their INFO rows, the return message, failures of the link and of
calls, and the program's console and service modes.

Usage: sap_python_test.py FRELKSAP FRELKSERVICE FRELK WORKDIR [TEST...]"""

import os
import select
import shutil
import signal
import socket
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import broker_wire as wire  # noqa: E402
import sap_peer as peer  # noqa: E402
from sap_peer import padded, row  # noqa: E402

FRELK_SAP, FRELK_SERVICE, FRELK, WORK = map(os.path.abspath, sys.argv[1:5])
del sys.argv[1:5]
# How long a wait for a program or an answer may take before the test fails: long, as a
# program of the sanitizer build may take half a minute to start on a loaded machine.
WAIT = 45
os.environ.setdefault("FRELK_REGISTRY", os.path.join(WORK, "registry"))


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Program:
    """A program whose output the test reads line by line, each wait bounded."""

    def __init__(self, command, **options):
        self.process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                        stdin=subprocess.DEVNULL, **options)
        self.lines = []
        self.buffer = b""

    def wait_for(self, text):
        while not any(text in line for line in self.lines):
            ready, _, _ = select.select([self.process.stdout], [], [], WAIT)
            if not ready:
                raise AssertionError("no %r in the output: %r" % (text, self.lines))
            chunk = os.read(self.process.stdout.fileno(), 4096)
            if not chunk:
                raise AssertionError("ended without %r: %r" % (text, self.lines))
            self.buffer += chunk
            *complete, self.buffer = self.buffer.split(b"\n")
            self.lines += [line.decode(errors="replace") for line in complete]

    def finish(self):
        """Waits for the end; the exit code, with every output line read."""
        rest = self.process.communicate(timeout=WAIT)[0]
        self.lines += (self.buffer + rest).decode(errors="replace").splitlines()
        return self.process.returncode

    def output(self):
        return "\n".join(self.lines)

    def end(self):
        """Ends the program if it still runs."""
        if self.process.poll() is None:
            self.process.kill()
        self.process.communicate(timeout=WAIT)


def run_script(name, lines, background=False):
    path = os.path.join(WORK, name + ".frk")
    with open(path, "w") as script:
        script.write("\n".join(lines) + "\n")
    command = [FRELK, "-q", "@" + path]
    if background:
        return Program(command)
    return subprocess.run(command, capture_output=True, timeout=60).stdout.decode()


class GatewayTest(unittest.TestCase):
    def setUp(self):
        self.work = os.path.join(WORK, self.id().rsplit(".", 1)[-1])
        shutil.rmtree(self.work, ignore_errors=True)
        self.temporary = os.path.join(self.work, "tmp")
        os.makedirs(self.temporary)
        self.gateway = peer.Gateway()
        self.addCleanup(self.gateway.close)
        self.gateway.write_destination(os.path.join(self.work, "saprfc.ini"))

    def start_sap(self, *options):
        environment = dict(os.environ, TMPDIR=self.temporary)
        environment.pop("FRELK_SAPRFC_INI", None)
        program = Program([FRELK_SAP, "-f", self.work, *options], env=environment)
        self.addCleanup(program.end)
        return program

    def test_a_call_reaches_a_script_provider_through_the_broker(self):
        server_port, client_port = wire.free_ports(2)
        broker = Program([FRELK_SERVICE, "-e", str(server_port), "-a", str(client_port)])
        self.addCleanup(broker.end)
        broker.wait_for("Client listener for port %d started" % client_port)
        received = os.path.join(self.work, "received.bin")
        provider = run_script("provider", [
            'SERVICE START PORT %d NAME "sap" PASSWORD "pw" GET A, BIN FILE("%s") STATUS S;'
            % (server_port, received),
            'LOG "start " & S;',
            'ANSWER = "got " & A & " " & BIN;',
            'SERVICE RETURN PUT ANSWER, BACK FILE("%s") STATUS R;' % received,
            'LOG "return " & R;'], background=True)
        broker.wait_for("service 'sap' connected")
        sap = self.start_sap()
        self.assertEqual(self.gateway.accept(), ["REGISTER", "FrelkSap", "FRELK"])
        value = bytes(range(256)) + bytes(range(44))
        reply = self.gateway.call(
            [row("V", "A"), row("T", "hello"), row("V", "BIN"), row("N", "300"),
             row("B", value[:250]), row("B", value[250:] + b"J" * 200), row("F", "BACK")],
            host="127.0.0.1", port=client_port, service="sap", password="pw")
        self.assertEqual(reply.return_message, padded("OK"))
        self.assertEqual(reply.rows, [
            row("V", padded("BACK")), row("N", padded("300")), row("B", value[:250]),
            row("B", padded(value[250:])), row("V", padded("ANSWER")),
            row("T", padded("got hello 300"))])
        self.assertEqual(provider.finish(), 0)
        self.assertIn("start OK", provider.output())
        self.assertIn("return OK", provider.output())
        with open(received, "rb") as data:
            self.assertEqual(data.read(), value)
        self.gateway.end()
        self.assertEqual(sap.finish(), 0)
        for line in ("RFC Function Z_FRELKX installed", "RFC function called from: 127.0.0.1",
                     "Data returned to client", "SAP connection closed"):
            self.assertIn(line, sap.output())
        self.assertEqual(os.listdir(self.temporary), [])

    def test_a_refused_registration_is_logged_and_ends_the_program(self):
        self.gateway.write_destination(os.path.join(self.work, "saprfc.ini"), "PRD")
        sap = self.start_sap("-n", "PRD")
        self.assertEqual(self.gateway.accept("Program FrelkSap not registered"),
                         ["REGISTER", "FrelkSap", "PRD"])
        self.assertEqual(sap.finish(), 0)
        self.assertIn("SAP error: RfcAccept message: Program FrelkSap not registered",
                      sap.output())
        self.assertNotIn("installed", sap.output())

    def test_an_empty_answer_to_the_registration_refuses_it(self):
        # So does a refusal that gives no reason.
        for answer in (peer.frame(), peer.frame("ERROR")):
            sap = self.start_sap()
            self.gateway.accept(answer=answer)
            self.assertEqual(sap.finish(), 0)
            self.assertIn("SAP error: RfcAccept message: Registration not accepted",
                          sap.output())

    def test_an_unknown_destination_is_logged_and_ends_the_program(self):
        sap = self.start_sap("-n", "MISSING")
        self.assertEqual(sap.finish(), 0)
        self.assertIn("SAP error: RfcAccept message: Destination MISSING not found in saprfc.ini",
                      sap.output())

    def test_illegal_options_end_the_program(self):
        result = subprocess.run([FRELK_SAP, "-x", "-f", self.work], capture_output=True,
                                timeout=WAIT)
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"Error: illegal options specified: ", result.stderr)
        self.assertNotIn(b"Version:", result.stdout + result.stderr)

    def test_a_directory_that_cannot_be_entered_ends_the_program(self):
        missing = os.path.join(self.work, "no-such-directory")
        result = subprocess.run([FRELK_SAP, "-f", missing], capture_output=True, timeout=WAIT)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.decode(),
                         "Error: the current directory cannot be set: No such file or directory:"
                         " '%s/'\n" % missing)

    def test_a_broken_call_fails_alone_and_a_broken_message_ends_the_connection(self):
        sap = self.start_sap()
        self.gateway.accept()
        too_long = self.gateway.call([row("T", "x" * 251)])
        self.assertEqual(too_long.abort_text, "Row 1 of INFO is longer than 251 bytes")
        self.assertEqual(self.gateway.call(port="5x").abort_text,
                         "Value of PORT is not a number: 5x")
        unknown = self.gateway.call(function="Z_OTHER")
        self.assertEqual(unknown.abort_text, "Function Z_OTHER not installed")
        refused = self.gateway.call([row("V", "a")], host="127.0.0.1", port=free_port())
        self.assertEqual(refused.return_message,
                         padded("FrelkX error: The network could not make the connection"))
        self.assertEqual(refused.rows, [])
        self.gateway.send_raw(peer.frame("CALL") [:-2] + b"\xff\xff")
        self.assertIsNone(self.gateway.receive())
        self.assertEqual(sap.finish(), 0)
        output = sap.output()
        self.assertIn("SAP error: RfcGetData message: Row 1 of INFO is longer than 251 bytes",
                      output)
        self.assertIn("SAP error: RfcDispatch message: Malformed message from the gateway",
                      output)
        self.assertIn("SAP connection closed", output)

    def test_a_stop_ends_the_pause_between_connections(self):
        sap = self.start_sap("-j", "1")
        self.gateway.accept()
        self.gateway.end()
        sap.wait_for("SAP connection closed")
        sap.process.send_signal(signal.SIGTERM)
        self.assertEqual(sap.finish(), 0)
        self.assertIn("Stop service command received", sap.output())

    def test_runs_as_a_service_of_the_service_layer(self):
        log = os.path.join(self.work, "service.log")
        name = "Frelk SAP test %d" % os.getpid()
        started = run_script("sap-service-start", [
            'NTSERVICE DEFINE "%s" COMMAND "%s -b -f %s -j 1 +%s" STATUS S;'
            % (name, FRELK_SAP, self.work, log),
            'LOG "define " & S;',
            'NTSERVICE START "%s" STATUS S;' % name,
            'LOG "start " & S;'])
        self.addCleanup(run_script, "sap-service-remove", [
            'NTSERVICE STOP "%s" STATUS S;' % name, 'NTSERVICE REMOVE "%s" STATUS S;' % name])
        self.assertIn("define OK", started)
        self.assertIn("start OK", started)
        self.gateway.accept()
        wait_for_file_line(log, "RFC Function Z_FRELKX installed")
        stopped = run_script("sap-service-stop", ['NTSERVICE STOP "%s" STATUS S;' % name,
                                                  'LOG "stop " & S;'])
        self.assertIn("stop OK", stopped)
        self.assertIsNone(self.gateway.receive())
        wait_for_file_line(log, "SAP connection closed")


def wait_for_file_line(path, text):
    deadline = time.monotonic() + WAIT
    while time.monotonic() < deadline:
        if os.path.exists(path):
            with open(path, errors="replace") as log:
                if text in log.read():
                    return
        time.sleep(0.05)
    raise AssertionError("no %r in %s" % (text, path))


if __name__ == "__main__":
    unittest.main(verbosity=2)
