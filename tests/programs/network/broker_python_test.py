"""Providers and callers written from the protocol's frames talk to FrelkService byte for byte,
and to scripts that use the SERVICE statements.

Usage: broker_python_test.py FRELKSERVICE FRELK WORKDIR"""

import os
import select
import shutil
import signal
import socket
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import broker_wire as wire  # noqa: E402

FRELK_SERVICE, FRELK, WORK = sys.argv[1:4]
del sys.argv[1:4]
# How long a wait for a program or an answer may take before the test fails: long, as a
# program of the sanitizer build may take half a minute to start on a loaded machine.
WAIT = 45
os.environ.setdefault("FRELK_REGISTRY", os.path.join(WORK, "registry"))


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def end_process(process):
    """Kills the process unless it has ended, and reaps it: no program a test started outlives
    the test, whether it passed or failed."""
    if process.poll() is None:
        process.kill()
        process.wait()
    if process.stdout is not None:
        process.stdout.close()


class Broker:
    """A broker on free ports, ended when the test that started it ends. Another program may
    take a port between the probe and the broker's own bind: the whole start is then tried
    again on other ports."""

    TRIES = 10
    PORT_TAKEN = "address is already in use"

    def __init__(self, test, *options):
        for _ in range(self.TRIES):
            self.server_port, self.client_port = wire.free_ports(2)
            self.process = subprocess.Popen(
                [FRELK_SERVICE, "-e", str(self.server_port), "-a", str(self.client_port),
                 *options],
                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
            test.addCleanup(end_process, self.process)
            self.lines = []
            try:
                for listener, port in (("Client", self.client_port),
                                       ("Service", self.server_port)):
                    self.wait_for("%s listener for port %d started" % (listener, port),
                                  unless=self.PORT_TAKEN)
                return
            except AssertionError:
                if not any(self.PORT_TAKEN in line for line in self.lines):
                    raise
                end_process(self.process)
        raise AssertionError("no free ports for the broker in %d tries" % self.TRIES)

    def wait_for(self, text, count=1, unless=None):
        """Reads the log until the text has appeared count times, or a line holds the text
        unless; bounded."""
        buffer = b""
        while sum(text in line for line in self.lines) < count:
            if unless is not None and any(unless in line for line in self.lines):
                raise AssertionError("%r in the log: %r" % (unless, self.lines))
            ready, _, _ = select.select([self.process.stdout], [], [], WAIT)
            if not ready:
                raise AssertionError("no %r in the log: %r" % (text, self.lines))
            chunk = os.read(self.process.stdout.fileno(), 4096)
            if not chunk:
                raise AssertionError("broker ended: %r" % (self.lines,))
            buffer += chunk
            *complete, buffer = buffer.split(b"\n")
            self.lines += [line.decode() for line in complete]

    def stop(self):
        """Asks the broker to end; its exit status."""
        self.process.terminate()
        try:
            return self.process.wait(WAIT)
        finally:
            end_process(self.process)


def listening_socket(address, receive_buffer=None):
    """A socket that listens on a free port of the loopback address; a receive buffer size
    set here holds for the connections it accepts, which then take no more than that."""
    listener = socket.socket()
    if receive_buffer is not None:
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, receive_buffer)
    listener.bind((address, 0))
    listener.listen()
    return listener


def wait_until_idle_with_input_read(pid, partner_port):
    """Waits until the process has read all that came on its connection to the port and
    none of its threads runs; bounded."""
    deadline = time.monotonic() + WAIT
    while time.monotonic() < deadline:
        if unread_bytes(partner_port) == 0 and all(
                thread_state(pid, task) == "S" for task in os.listdir("/proc/%d/task" % pid)):
            return
        time.sleep(0.01)
    raise AssertionError("the provider did not come to wait")


def unread_bytes(partner_port):
    """Bytes received and not yet read on the loopback connection whose far end is the port."""
    with open("/proc/net/tcp") as table:
        for row in table.readlines()[1:]:
            fields = row.split()
            if int(fields[2].split(":")[1], 16) == partner_port:
                return int(fields[4].split(":")[1], 16)
    return None


def thread_state(pid, task):
    try:
        with open("/proc/%d/task/%s/stat" % (pid, task)) as stat:
            return stat.read().rsplit(")", 1)[1].split()[0]
    except FileNotFoundError:
        return "S"


def script_command(name, lines):
    path = os.path.join(WORK, name + ".frk")
    with open(path, "w") as script:
        script.write("\n".join(lines) + "\n")
    return [FRELK, "-q", "@" + path]


def run_script(name, lines):
    """The output of the script, run to its end (killed after a minute)."""
    return subprocess.run(script_command(name, lines), capture_output=True,
                          timeout=60).stdout.decode()


def start_script(test, name, lines):
    """The script's process, started beside the test and ended when the test ends."""
    process = subprocess.Popen(script_command(name, lines), stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT)
    test.addCleanup(end_process, process)
    return process


class BrokerTest(unittest.TestCase):
    def setUp(self):
        os.makedirs(WORK, exist_ok=True)
        self.broker = Broker(self)

    def tearDown(self):
        self.assertEqual(self.broker.stop(), 0)

    def test_call_is_forwarded_and_answered_unchanged(self):
        provider = wire.sign_on(self.broker.server_port, "svc", "pw", ["a", "b"])
        self.addCleanup(provider.close)
        self.broker.wait_for("service 'svc' connected")
        self.assertEqual(provider.raw_label, b"")
        answer = {}
        caller = threading.Thread(target=lambda: answer.update(
            reply=wire.call(self.broker.client_port, "svc", "pw", 15, [("a", ["x", "y"])])))
        caller.start()
        self.assertEqual(provider.receive(), [1, b"a", b"x", b"y", -1, b"127.0.0.1"])
        self.assertEqual(provider.raw_label, b"\xb8\xd2\x94\x0c")
        provider.send(wire.text("OK"), wire.long(1), wire.text("out"), wire.binary(b"\0\1"),
                      wire.long(-1))
        provider.send(wire.long(0))
        caller.join(WAIT)
        self.assertEqual(answer["reply"], [b"OK", 1, b"out", b"\0\1", -1])
        self.broker.wait_for("service 'svc' called")
        self.broker.wait_for("service 'svc' reply received")

    def test_status_of_a_busy_provider(self):
        provider = wire.sign_on(self.broker.server_port, "svc", "", ["v"])
        self.addCleanup(provider.close)
        self.broker.wait_for("service 'svc' connected")
        self.assertEqual(wire.status(self.broker.client_port, "svc", ""), [b"OK", b"OK", 1, b"v"])
        caller = threading.Thread(
            target=lambda: wire.call(self.broker.client_port, "svc", "", 15, []))
        caller.start()
        self.assertEqual(provider.receive(), [0, b"127.0.0.1"])
        self.assertEqual(wire.status(self.broker.client_port, "svc", ""),
                         [b"OK", b"WAITING", 1, b"v"])
        provider.send(wire.text("OK"), wire.long(0))
        provider.send(wire.long(0))
        caller.join(WAIT)

    def test_script_query_of_a_service_whose_providers_are_busy(self):
        provider = wire.sign_on(self.broker.server_port, "svc", "", ["v"])
        self.addCleanup(provider.close)
        self.broker.wait_for("service 'svc' connected")
        caller = threading.Thread(
            target=lambda: wire.call(self.broker.client_port, "svc", "", 2 * WAIT, []))
        caller.start()
        self.assertEqual(provider.receive(), [0, b"127.0.0.1"])
        output = run_script("busy", [
            'SERVICE QUERY PORT %d NAME "svc" INPUTVARS V STATUS S;' % self.broker.client_port,
            'LOG "query: " & S & " [" & LINES(V) & "]";'])
        provider.send(wire.text("OK"), wire.long(0))
        provider.send(wire.long(0))
        caller.join(WAIT)
        self.assertIn("query: Cannot query external service: Service known, but no active"
                      " service available [0]", output)

    def test_twenty_callers_against_three_providers(self):
        def serve(link):
            try:
                while True:
                    request = link.receive()
                    if request is None:
                        return
                    link.send(wire.text("OK"), wire.long(1), wire.text("r"),
                              wire.text(b"answer to " + request[2]), wire.long(-1))
                    link.send(wire.long(0))
            except OSError:
                return

        providers = [wire.sign_on(self.broker.server_port, "many", "", ["n"]) for _ in range(3)]
        self.broker.wait_for("service 'many' connected", 3)
        servers = [threading.Thread(target=serve, args=(link,), daemon=True) for link in providers]
        for server in servers:
            server.start()
        answers = {}

        def caller(number):
            answers[number] = wire.call(self.broker.client_port, "many", "", 15,
                                        [("n", ["caller %d" % number])])

        callers = [threading.Thread(target=caller, args=(n,)) for n in range(20)]
        for thread in callers:
            thread.start()
        for thread in callers:
            thread.join(WAIT)
        for number in range(20):
            self.assertEqual(answers.get(number),
                             [b"OK", 1, b"r", b"answer to caller %d" % number, -1])
        for link in providers:
            link.sock.shutdown(socket.SHUT_RDWR)
        for server in servers:
            server.join(WAIT)
        for link in providers:
            link.close()

    def test_callers_that_reset_are_released_at_once(self):
        """Callers that take 64 KB of a 4 MB answer and reset leave the broker neither their
        connections nor the answers: it has its descriptors of before at once, long before
        the 60 s after which it would close a caller that takes nothing. The calls wait long:
        this peer codes each answer byte by byte, seconds of work on a loaded machine."""
        answer = b"a" * (4 * 1024 * 1024)

        def serve(link):
            try:
                while link.receive() is not None:
                    link.send(wire.text("OK"), wire.long(1), wire.text("r"), wire.text(answer),
                              wire.long(-1))
                    link.send(wire.long(0))
            except OSError:
                return

        provider = wire.sign_on(self.broker.server_port, "big", "", ["r"])
        self.addCleanup(provider.close)
        self.broker.wait_for("service 'big' connected")
        server = threading.Thread(target=serve, args=(provider,), daemon=True)
        server.start()
        descriptors = open_descriptors(self.broker.process.pid)
        for number in range(1, 5):
            caller = wire.greet(self.broker.client_port)
            caller.send(wire.text("CALL"), wire.text("big"), wire.text(""), wire.long(WAIT),
                        wire.long(0))
            # A caller that goes before its answer has come takes the provider along.
            self.broker.wait_for("service 'big' reply received", number)
            taken = 0
            while taken < 65536:
                piece = caller.sock.recv(65536 - taken)
                self.assertTrue(piece)
                taken += len(piece)
            wire.reset_socket(caller.sock)
        deadline = time.monotonic() + 30
        while (open_descriptors(self.broker.process.pid) > descriptors
               and time.monotonic() < deadline):
            time.sleep(0.05)
        self.assertLessEqual(open_descriptors(self.broker.process.pid), descriptors)
        self.assertEqual(wire.call(self.broker.client_port, "big", "", WAIT, [])[:3],
                         [b"OK", 1, b"r"])
        provider.sock.shutdown(socket.SHUT_RDWR)
        server.join(WAIT)

    def test_calls_of_callers_that_reset_are_dropped(self):
        """For five seconds, eight callers at a time call a service and reset at once: their
        calls are dropped, not forwarded to the providers, so a well-formed caller afterwards
        finds a provider at once, and the broker says in one line how many went. Each call
        costs a provider a tenth of a second."""
        broker = Broker(self, "-q")

        def serve(link):
            try:
                while link.receive() is not None:
                    time.sleep(0.1)
                    link.send(wire.text("OK"), wire.long(0))
                    link.send(wire.long(0))
            except OSError:
                return

        for _ in range(2):
            provider = wire.sign_on(broker.server_port, "slow", "", [])
            self.addCleanup(provider.close)
            threading.Thread(target=serve, args=(provider,), daemon=True).start()

        def call():
            caller = wire.Link(broker.client_port, timeout=WAIT)
            caller.send_together([wire.long(wire.GREETING)],
                                 [wire.text("CALL"), wire.text("slow"), wire.text(""),
                                  wire.long(WAIT), wire.long(0)])
            return caller.sock

        flooded = wire.flood_with_resets(call)
        # It waits at most for a provider to end the call it has.
        self.assertEqual(wire.call(broker.client_port, "slow", "", WAIT, []), [b"OK", 0])
        broker.process.terminate()
        log = broker.lines + broker.process.communicate(timeout=WAIT)[0].decode().splitlines()
        self.assertEqual(broker.process.returncode, 0, log)
        dropped = [line for line in log if "Requests dropped as their callers had gone: " in line]
        self.assertEqual(len(dropped), 1, log)
        # Only a call read before its caller's reset arrived reaches a provider.
        self.assertGreater(int(dropped[0].rsplit(" ", 1)[1]), flooded // 2)

    def test_script_provider_answers_a_python_caller(self):
        data = os.path.join(WORK, "piece.bin")
        with open(data, "wb") as piece:
            piece.write(bytes(range(256)) * 15 + bytes(232))
        provider = start_script(self, "provider", [
            'SERVICE START PORT %d NAME "files" GET WHAT CLIENT WHO STATUS S;'
            % self.broker.server_port,
            'LOG "start " & S & " " & WHO & " " & WHAT;',
            'SERVICE RETURN PUT WHAT, CONTENT FILE("%s") STATUS R;' % data,
            'LOG "return " & R & " sent " & CONTENT;'])
        self.broker.wait_for("service 'files' connected")
        answer = wire.call(self.broker.client_port, "files", "", 15, [("what", ["one"])])
        with open(data, "rb") as piece:
            contents = piece.read()
        self.assertEqual(len(contents), 4072)
        self.assertEqual(answer, [b"OK", 2, b"WHAT", b"one", -1, b"CONTENT", contents, b"", -1])
        output = provider.communicate(timeout=60)[0].decode()
        self.assertIn("start OK 127.0.0.1 one", output)
        self.assertIn("return OK sent 4072", output)

    def test_an_answer_after_the_callers_time_is_not_said_to_be_sent(self):
        """The broker drops a provider whose caller's time ran out: the provider's RETURN then
        says that its answer went nowhere, and its next START signs on anew."""
        given = os.path.join(WORK, "late-answer.go")
        if os.path.exists(given):
            os.remove(given)
        provider = start_script(self, "late-provider", [
            'SERVICE START PORT %d NAME "late" GET WHO STATUS S;' % self.broker.server_port,
            'LOG "start " & S;',
            'FOR TRY = 1 TO 60; IF EXIST("%s") THEN EXITFOR; SLEEP 1; NEXT;' % given,
            'SERVICE RETURN PUT WHO STATUS R;',
            'LOG "return " & R;',
            'SERVICE START PORT %d NAME "late" GET WHO STATUS S;'
            % self.broker.server_port])
        self.broker.wait_for("service 'late' connected")
        answer = wire.call(self.broker.client_port, "late", "", 1, [("who", ["x"])])
        self.assertEqual(answer[0], b"ERROR timed out")
        self.broker.wait_for("service 'late' disconnected")
        open(given, "w").close()
        self.broker.wait_for("service 'late' connected", count=2)
        output = provider.stdout.readline().decode() + provider.stdout.readline().decode()
        self.assertIn("start OK", output)
        self.assertIn("return No connection to client", output)

    def test_script_caller_reaches_a_python_provider(self):
        provider = wire.sign_on(self.broker.server_port, "py", "secret", ["Q"])
        self.addCleanup(provider.close)
        self.broker.wait_for("service 'py' connected")
        caller = start_script(self, "caller", [
            'LIST Q = "first", "second";',
            'SERVICE CALL PORT %d NAME "py" PASSWORD "secret" PUT Q STATUS S;'
            % self.broker.client_port,
            'SERVICE RESULT GET A OUTPUTVARS NAMELIST STATUS R;',
            'LOG "call " & S & " result " & R & " " & A(1) & "|" & A(2) & " vars " & NAMELIST;',
            'SERVICE CLEAR;',
            'SERVICE RESULT GET A OUTPUTVARS NAMELIST;',
            'LOG "cleared " & LINES(A) & " vars " & LINES(NAMELIST);'])
        self.assertEqual(provider.receive(), [1, b"Q", b"first", b"second", -1, b"127.0.0.1"])
        provider.send(wire.text("OK"), wire.long(1), wire.text("A"), wire.text("x"),
                      wire.binary(b"y"), wire.long(-1))
        provider.send(wire.long(0))
        output = caller.communicate(timeout=60)[0].decode()
        self.assertIn("call OK result OK x|y vars A", output)
        self.assertIn("cleared 0 vars 0", output)

    def test_a_variable_put_twice_goes_once(self):
        """Each PUT binding starts the control's variable of its name anew: a name given twice
        goes once, with its lines once, after the variables bound between."""
        provider = wire.sign_on(self.broker.server_port, "twice", "", ["Q", "R"])
        self.addCleanup(provider.close)
        self.broker.wait_for("service 'twice' connected")
        caller = start_script(self, "twice", [
            'LIST Q = "first", "second"; R = "r";',
            'SERVICE CALL PORT %d NAME "twice" PUT Q, R, Q STATUS S;' % self.broker.client_port,
            'LOG "call " & S;'])
        self.assertEqual(provider.receive(),
                         [2, b"R", b"r", -1, b"Q", b"first", b"second", -1, b"127.0.0.1"])
        provider.send(wire.text("OK"), wire.long(0))
        provider.send(wire.long(0))
        self.assertIn("call OK", caller.communicate(timeout=60)[0].decode())

    def test_an_interrupt_ends_a_call_that_waits_for_its_answer(self):
        caller = start_script(self, "interrupted", [
            'SERVICE CALL PORT %d NAME "nobody" TIMEOUT 60 STATUS S;' % self.broker.client_port,
            'LOG "after " & S;'])
        self.broker.wait_for("client 127.0.0.1 connected")
        caller.send_signal(signal.SIGINT)
        # Far sooner than the broker's 60 seconds.
        output = caller.communicate(timeout=WAIT)[0].decode()
        self.assertEqual(caller.returncode, 1)
        self.assertEqual(output, "PROGRAM INTERRUPTED: *CONSOLE INTERRUPT*\n")
        self.broker.wait_for("client 127.0.0.1 disconnected")


    def test_script_statuses_without_a_partner(self):
        closed = free_port()
        output = run_script("alone", [
            'SERVICE RETURN DISCONNECT STATUS S1;',
            'LOG "return " & S1;',
            'SERVICE QUERY PORT %d STATUS S2;' % closed,
            'LOG "query " & S2;',
            'SERVICE START PORT %d NAME "x" STATUS S3 CLIENT C3;' % closed,
            'LOG "start " & S3 & "|" & C3 & "|";',
            'SERVICE CALL PORT %d NAME "x" STATUS S4;' % closed,
            'LOG "call " & S4;',
            # Without STATUS and CLIENT the failures pass in silence.
            'SERVICE RETURN DISCONNECT;',
            'SERVICE START PORT %d NAME "x";' % closed,
            'SERVICE CALL PORT %d NAME "x";' % closed,
            'LOG "silent";'])
        self.assertIn("return No client - Conenction lost or never established", output)
        self.assertIn("query OK", output)
        self.assertIn("start The network could not make the connection||", output)
        self.assertIn("call The network could not make the connection", output)
        self.assertIn("silent", output)

    def test_script_provider_reports_unknown_variables_and_signs_on_anew(self):
        provider = start_script(self, "strict", [
            'FOR ROUND = 1 TO 2;',
            '  SERVICE START PORT %d NAME "strict" GET KNOWN STATUS S;' % self.broker.server_port,
            '  LOG "start " & S & " known " & KNOWN;',
            '  SERVICE RETURN PUT KNOWN DISCONNECT STATUS R;',
            '  LOG "return " & R;',
            'NEXT;'])
        for round_number in (1, 2):
            self.broker.wait_for("service 'strict' connected", round_number)
            answer = wire.call(self.broker.client_port, "strict", "", 15,
                               [("known", ["k%d" % round_number]), ("x", ["1"]), ("y", [])])
            self.assertEqual(answer, [b"OK", 1, b"KNOWN", b"k%d" % round_number, -1])
        output = provider.communicate(timeout=60)[0].decode()
        self.assertIn("start Client send illegal variables: x, y known k1", output)
        self.assertIn("start Client send illegal variables: x, y known k2", output)
        self.assertEqual(output.count("return OK"), 2)

    def test_buffer_fields_keep_their_bytes_past_a_zero(self):
        provider = start_script(self, "fields", [
            'BUFFER "b" OPEN NEW FILE "%s" STATUS S;' % os.path.join(WORK, "fields.hash"),
            'BUFFER "b" FIELD "data";',
            # A field expression that comes out empty leaves the variable with its lines.
            'SERVICE START PORT %d NAME "fields" GET X BUFFERFIELD("b", "data"), '
            'Y BUFFERFIELD("b", "") STATUS S;' % self.broker.server_port,
            'LOG "start " & S & " bytes " & X & " lines " & Y;',
            'SERVICE RETURN PUT X BUFFERFIELD("b", "data") STATUS R;',
            'LOG "return " & R & " bytes " & X;',
            'BUFFER "b" CLOSE;'])
        self.broker.wait_for("service 'fields' connected")
        link = wire.greet(self.broker.client_port)
        link.send(wire.text("CALL"), wire.text("fields"), wire.text(""), wire.long(15),
                  wire.long(2), wire.text("x"), wire.binary(b"ab\0"), wire.text(b"cd"),
                  wire.long(-1), wire.text("y"), wire.text("plain"), wire.long(-1))
        self.assertEqual(link.receive(), [b"OK", 1, b"X", b"ab\0cd", -1])
        link.close()
        output = provider.communicate(timeout=60)[0].decode()
        self.assertIn("start OK bytes 5 lines plain", output)
        self.assertIn("return OK bytes 5", output)

    def test_a_called_buffer_field_keeps_its_bytes_past_a_zero(self):
        provider = wire.sign_on(self.broker.server_port, "py", "", ["X"])
        self.addCleanup(provider.close)
        self.broker.wait_for("service 'py' connected")
        source = os.path.join(WORK, "zero.bin")
        with open(source, "wb") as bytes_file:
            bytes_file.write(b"ab\0cd")
        caller = start_script(self, "field-caller", [
            'BUFFER "b" OPEN NEW FILE "%s" STATUS S;' % os.path.join(WORK, "caller.hash"),
            'BUFFER "b" FIELD "data";',
            'BUFFER "b" IMPORT "data" FROM "%s" STATUS S;' % source,
            'SERVICE CALL PORT %d NAME "py" PUT X BUFFERFIELD("b", "data") STATUS S;'
            % self.broker.client_port,
            'SERVICE RESULT GET Y BUFFERFIELD("b", "data") STATUS R;',
            'LOG "call " & S & " sent " & X & " result " & R & " got " & Y;',
            'BUFFER "b" EXPORT "data" TO "%s" STATUS E;' % os.path.join(WORK, "back.bin"),
            'BUFFER "b" CLOSE;'])
        self.assertEqual(provider.receive(), [1, b"X", b"ab\0cd", -1, b"127.0.0.1"])
        provider.send(wire.text("OK"), wire.long(1), wire.text("Y"), wire.binary(b"\0z\0"),
                      wire.long(-1))
        provider.send(wire.long(0))
        output = caller.communicate(timeout=60)[0].decode()
        self.assertIn("call OK sent 5 result OK got 3", output)
        with open(os.path.join(WORK, "back.bin"), "rb") as back:
            self.assertEqual(back.read(), b"\0z\0")

    def test_a_script_caller_sends_a_file_and_stores_an_answer_in_one(self):
        provider = wire.sign_on(self.broker.server_port, "files", "", ["SRC", "DST"])
        self.addCleanup(provider.close)
        self.broker.wait_for("service 'files' connected")
        source = os.path.join(WORK, "sent.bin")
        with open(source, "wb") as sent:
            sent.write(b"\0sent\xff")
        target = os.path.join(WORK, "taken.bin")
        caller = start_script(self, "file-caller", [
            'SERVICE CALL PORT %d NAME "files" PUT SRC FILE("%s"), DST FILE("%s") OUTPUT '
            'STATUS S;' % (self.broker.client_port, source, target),
            'LOG "call " & S;'])
        # A file for the answer is no part of the request.
        self.assertEqual(provider.receive(), [1, b"SRC", b"\0sent\xff", -1, b"127.0.0.1"])
        provider.send(wire.text("OK"), wire.long(1), wire.text("DST"), wire.binary(b"an\0swer"),
                      wire.long(-1))
        provider.send(wire.long(0))
        self.assertIn("call OK", caller.communicate(timeout=60)[0].decode())
        with open(target, "rb") as taken:
            self.assertEqual(taken.read(), b"an\0swer")

    def test_the_last_element_of_an_after_reply_decides_whether_the_provider_stays(self):
        provider = wire.sign_on(self.broker.server_port, "last", "", [])
        self.addCleanup(provider.close)
        self.broker.wait_for("service 'last' connected")
        for after_reply in ((wire.text("x"), wire.long(1), wire.long(0)),
                            (wire.long(0), wire.long(1))):
            caller = threading.Thread(
                target=lambda: wire.call(self.broker.client_port, "last", "", 15, []))
            caller.start()
            self.assertEqual(provider.receive(), [0, b"127.0.0.1"])
            provider.send(wire.text("OK"), wire.long(0))
            provider.send(*after_reply)
            caller.join(WAIT)
        self.assertIsNone(provider.receive(), "the provider was not signed off")

    def test_script_queries_twice(self):
        provider = wire.sign_on(self.broker.server_port, "q", "", ["one", "two"])
        self.addCleanup(provider.close)
        self.broker.wait_for("service 'q' connected")
        output = run_script("queries", [
            'FOR ROUND = 1 TO 2;',
            '  SERVICE QUERY PORT %d NAME "q" INPUTVARS VARLIST STATUS S;'
            % self.broker.client_port,
            '  LOG "query " & S & " " & VARLIST(1) & "," & VARLIST(2);',
            'NEXT;'])
        self.assertEqual(output.count("query OK one,two"), 2, output)


class ScriptCallerTest(unittest.TestCase):
    def test_script_caller_goes_to_the_named_host(self):
        # Nothing listens on the default host's port of that number, so a call that went
        # there would be refused instead of reaching this listener.
        os.makedirs(WORK, exist_ok=True)
        with listening_socket("127.0.0.2") as listener:
            caller = start_script(self, "named-host", [
                'SERVICE CALL HOST "127.0.0.2" PORT %d NAME "x" TIMEOUT 15 STATUS S;'
                % listener.getsockname()[1],
                'LOG "call " & S;'])
            ready, _, _ = select.select([listener, caller.stdout], [], [], WAIT)
            self.assertIn(listener, ready, "the call did not come")
            listener.accept()[0].close()
            output = caller.communicate(timeout=60)[0].decode()
        self.assertNotIn("could not make the connection", output)
        self.assertIn("call ", output)


class ScriptProviderTest(unittest.TestCase):
    def test_a_provider_ends_only_once_its_answer_is_taken(self):
        # A broker that takes nothing for a moment, with an answer larger than the system's
        # buffers can hold: ending right after the RETURN must not cut the answer short.
        os.makedirs(WORK, exist_ok=True)
        with open("/proc/sys/net/ipv4/tcp_wmem") as limits:
            buffered = int(limits.read().split()[2])
        contents = bytes(range(256)) * ((buffered + (4 << 20)) // 256)
        data = os.path.join(WORK, "large.bin")
        with open(data, "wb") as large:
            large.write(contents)
        with listening_socket("127.0.0.1", 1 << 16) as listener:
            provider = start_script(self, "large-answer", [
                'SERVICE START PORT %d NAME "large" GET WHAT STATUS S;'
                % listener.getsockname()[1],
                'SERVICE RETURN PUT WHAT, CONTENT FILE("%s") DISCONNECT STATUS R;' % data,
                'LOG "return " & R;'])
            link = wire.accept_provider(listener, WAIT)
            self.addCleanup(link.close)
        self.assertEqual(link.receive()[:2], [wire.SIGN_ON, b"large"])
        link.send(wire.long(1), wire.text("WHAT"), wire.text("one"), wire.long(-1),
                  wire.text("caller"))
        try:
            provider.wait(2)
        except subprocess.TimeoutExpired:
            pass
        # The coded answer up to the end of the connection, counted rather than decoded,
        # which would take Python far longer: it is at least as long as the file.
        received = 0
        while chunk := link.sock.recv(1 << 20):
            received += len(chunk)
        self.assertGreater(received, len(contents), "the answer was cut short")
        self.assertIn("return OK", provider.communicate(timeout=60)[0].decode())

    def test_a_request_that_comes_while_an_answer_is_sent_is_served_next(self):
        # The broker's next request arrives while the provider still waits for its large
        # answer to be taken: the answer goes out whole and the next START takes the request.
        os.makedirs(WORK, exist_ok=True)
        with open("/proc/sys/net/ipv4/tcp_wmem") as limits:
            buffered = int(limits.read().split()[2])
        contents = bytes(range(256)) * ((buffered + (4 << 20)) // 256)
        data = os.path.join(WORK, "large-first.bin")
        with open(data, "wb") as large:
            large.write(contents)
        with listening_socket("127.0.0.1", 1 << 16) as listener:
            port = listener.getsockname()[1]
            provider = start_script(self, "answer-then-next", [
                'SERVICE START PORT %d NAME "next" GET WHAT STATUS S;' % port,
                'LOG "start " & S & " " & WHAT;',
                'SERVICE RETURN PUT WHAT, CONTENT FILE("%s") STATUS R;' % data,
                'LOG "return " & R;',
                'SERVICE START PORT %d NAME "next" GET WHAT STATUS S;' % port,
                'LOG "start " & S & " " & WHAT;',
                'SERVICE RETURN PUT WHAT DISCONNECT STATUS R;',
                'LOG "return " & R;'])
            link = wire.accept_provider(listener, WAIT)
            self.addCleanup(link.close)
        self.assertEqual(link.receive()[:2], [wire.SIGN_ON, b"next"])
        link.send(wire.long(1), wire.text("WHAT"), wire.text("one"), wire.long(-1),
                  wire.text("caller"))
        ready, _, _ = select.select([link.sock], [], [], WAIT)
        self.assertTrue(ready, "no answer began")
        link.send(wire.long(1), wire.text("WHAT"), wire.text("two"), wire.long(-1),
                  wire.text("caller"))
        # Nothing is read until the provider has taken the request off its socket and all its
        # threads wait: its script then waits for the rest of the answer to go out.
        wait_until_idle_with_input_read(provider.pid, link.sock.getsockname()[1])
        received = 0
        while chunk := link.sock.recv(1 << 20):
            received += len(chunk)
        self.assertGreater(received, len(contents), "the answer was cut short")
        output = provider.communicate(timeout=60)[0].decode()
        self.assertIn("start OK one", output)
        self.assertIn("start OK two", output)
        self.assertEqual(output.count("return OK"), 2, output)


    def start_provider(self, name, lines):
        """A provider script whose SERVICE statements go to the port of the listener it is
        given, and the broker's side of its connection after its sign-on."""
        os.makedirs(WORK, exist_ok=True)
        with listening_socket("127.0.0.1") as listener:
            port = listener.getsockname()[1]
            provider = start_script(self, name, [line.replace("PORT", "PORT %d" % port)
                                                 for line in lines])
            link = wire.accept_provider(listener, WAIT)
            self.addCleanup(link.close)
        self.assertEqual(link.receive()[:2], [wire.SIGN_ON, name.encode()])
        return provider, link

    def test_files_and_fields_a_provider_cannot_use_are_its_status(self):
        unwritable = os.path.join(WORK, "no-such-folder", "in.bin")
        missing = os.path.join(WORK, "missing.bin")
        provider, link = self.start_provider("unusable", [
            'BUFFER "b" OPEN NEW FILE "%s" STATUS S;' % os.path.join(WORK, "unusable.hash"),
            'SERVICE START PORT NAME "unusable" GET X FILE("%s"), Y STATUS S;' % unwritable,
            'LOG "start " & S & " wrote " & X & " y " & Y;',
            # Of two failures the first one is the status.
            'SERVICE RETURN PUT Z FILE("%s"), W BUFFERFIELD("b", "none") STATUS R;' % missing,
            'LOG "return " & R;',
            'SERVICE START PORT NAME "unusable" GET Y STATUS S CLIENT C;',
            'LOG "again " & S & "|" & Y & "|" & C;',
            'SERVICE RETURN PUT W BUFFERFIELD("b", "none"), Z FILE("%s") DISCONNECT STATUS R;'
            % missing,
            'LOG "return " & R;',
            'BUFFER "b" CLOSE;'])
        link.send(wire.long(2), wire.text("X"), wire.binary(b"bytes"), wire.long(-1),
                  wire.text("Y"), wire.text("after"), wire.long(-1), wire.text("caller"))
        self.assertEqual(link.receive(), [b"OK", 2, b"Z", -1, b"W", -1])
        self.assertEqual(link.receive(), [0])
        # A name that is no text counts as empty, and the rest is read in step.
        link.send(wire.long(2), wire.long(7), wire.text("x"), wire.long(-1), wire.text("Y"),
                  wire.text("again"), wire.long(-1), wire.text("caller"))
        self.assertEqual(link.receive(), [b"OK", 2, b"W", -1, b"Z", -1])
        self.assertEqual(link.receive(), [1])
        output = provider.communicate(timeout=60)[0].decode()
        self.assertIn("start No such file or directory [%s] wrote 0 y after" % unwritable,
                      output)
        self.assertIn("return No such file or directory [%s]" % missing, output)
        self.assertIn('return Buffer field "none" not defined', output)
        self.assertIn("again Client send illegal variables: |again|caller", output)

    def test_a_start_without_a_return_answers_the_call_it_leaves(self):
        provider, link = self.start_provider("unanswered", [
            'SERVICE START PORT NAME "unanswered" GET V STATUS S;',
            'V = "as it stands";',
            'SERVICE START PORT NAME "unanswered" GET V STATUS S;',
            'LOG "second " & S & " " & V;',
            'SERVICE RETURN PUT V DISCONNECT;'])
        link.send(wire.long(1), wire.text("V"), wire.text("one"), wire.long(-1),
                  wire.text("caller"))
        self.assertEqual(link.receive(), [b"OK", 1, b"V", b"as it stands", -1])
        self.assertEqual(link.receive(), [0])
        link.send(wire.long(1), wire.text("V"), wire.text("two"), wire.long(-1),
                  wire.text("caller"))
        self.assertEqual(link.receive(), [b"OK", 1, b"V", b"two", -1])
        self.assertIn("second OK two", provider.communicate(timeout=60)[0].decode())

    def test_a_second_request_before_the_answer_is_an_error_of_the_start(self):
        provider, link = self.start_provider("twice", [
            'SERVICE START PORT NAME "twice" GET V STATUS S CLIENT C;',
            'LOG "start " & S & "|" & C & "|" & V;'])
        request = (wire.long(1), wire.text("V"), wire.text("one"), wire.long(-1),
                   wire.text("caller"))
        link.send_together(request, request)
        self.assertIn("start Incorrect communication received from client||",
                      provider.communicate(timeout=60)[0].decode())

    def test_an_interrupt_ends_a_start_that_waits_for_a_call(self):
        provider, link = self.start_provider("waiting", [
            'SERVICE START PORT NAME "waiting" STATUS S;',
            'LOG "after " & S;'])
        wait_until_idle_with_input_read(provider.pid, link.sock.getsockname()[1])
        provider.send_signal(signal.SIGINT)
        output = provider.communicate(timeout=WAIT)[0].decode()
        self.assertEqual(provider.returncode, 1)
        self.assertEqual(output, "PROGRAM INTERRUPTED: *CONSOLE INTERRUPT*\n")


class ProgramTest(unittest.TestCase):
    def serve_one_call(self, broker, service, password, variables):
        """A provider of the service answers one call without variables."""
        provider = wire.sign_on(broker.server_port, service, password, variables)
        self.addCleanup(provider.close)
        caller = threading.Thread(
            target=lambda: wire.call(broker.client_port, service, password, 15, []))
        caller.start()
        self.assertEqual(provider.receive(), [0, b"127.0.0.1"])
        provider.send(wire.text("OK"), wire.long(0))
        provider.send(wire.long(0))
        caller.join(WAIT)
        broker.wait_for("service '%s' reply received" % service)

    def test_illegal_options_end_the_program(self):
        # An empty log size is no number: it would keep the log from ever being cut.
        for options, told in (["-x"], b""), (["-m", ""], b'-m "" is not a whole number'):
            result = subprocess.run([FRELK_SERVICE] + options + ["-e", str(free_port())],
                                    capture_output=True, timeout=WAIT)
            self.assertEqual(result.returncode, 1, options)
            self.assertIn(b"Error: illegal options specified: " + told, result.stderr)
            self.assertNotIn(b"started", result.stdout + result.stderr)

    def test_a_directory_that_cannot_be_entered_ends_the_program(self):
        started = os.path.join(WORK, "started-in")
        os.makedirs(started, exist_ok=True)
        log = os.path.join(started, "broker.log")
        with open(log, "w") as kept:
            kept.write("kept\n")
        missing = os.path.join(WORK, "no-such-directory")
        result = subprocess.run([FRELK_SERVICE, "-c", "+broker.log", "-f", missing,
                                 "-e", str(free_port()), "-a", str(free_port())],
                                cwd=started, capture_output=True, timeout=WAIT)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.decode(),
                         "Error: the current directory cannot be set: No such file or directory:"
                         " '%s/'\n" % missing)
        with open(log) as kept:
            self.assertEqual(kept.read(), "kept\n")

    def test_a_log_or_trace_that_is_no_regular_file_stays(self):
        """Clearing the log (-c) and replacing the trace remove only a regular file: a directory
        or link of that name stays, and the log says why."""
        work = os.path.join(WORK, "not-cleared")
        shutil.rmtree(work, ignore_errors=True)
        folder = os.path.join(work, "folder.log")
        os.makedirs(folder)
        target = os.path.join(work, "target.txt")
        with open(target, "w") as kept:
            kept.write("kept\n")
        link = os.path.join(work, "link.log")
        os.symlink(target, link)
        for options, line in (
                (["-c", "+" + folder], "Log file not written: %s is a directory" % folder),
                (["-c", "+" + link], "Log file not cleared: %s is a symbolic link" % link),
                (["-z", "E", "#" + link], "Trace file not replaced: %s is a symbolic link" % link)):
            with self.subTest(options=options):
                broker = Broker(self, *options)
                broker.process.terminate()
                broker.wait_for(line)
                # Asked to end once: a second request could come after the program has let
                # go of its handler on its way out, and end it by the signal.
                self.assertEqual(broker.process.wait(WAIT), 0)
        self.assertEqual(os.listdir(folder), [])
        self.assertTrue(os.path.islink(link))
        with open(target, errors="replace") as written:
            text = written.read()
        self.assertTrue(text.startswith("kept\n"), text)
        self.assertIn("Log file not cleared: %s is a symbolic link" % link, text)

    def test_quiet_leaves_out_connections_but_keeps_calls(self):
        broker = Broker(self, "-q")
        self.serve_one_call(broker, "quiet", "", [])
        self.assertEqual(broker.stop(), 0)
        self.assertIn("service 'quiet' called", "\n".join(broker.lines))
        self.assertNotIn("connected", "\n".join(broker.lines))

    def test_the_trace_mask_chooses_the_trace_points(self):
        peers = ["waiting_for_signing_on service_name=traced variable_count=1",
                 "waiting_for_label: theApp.quiet_flag=0",
                 "waiting_for_request: request=CALL service=traced wait_seconds=15",
                 "Log(,service 'traced' called)"]
        os.makedirs(WORK, exist_ok=True)
        program = ["Main() - FrelkService Trace started", "GetMessage(",
                   "StartProgram() - RunMessageLoop() ended", "Main() - return 0"]
        for mask, present, absent in (("E", peers, program), ("11", program, peers),
                                      ("0", [], peers + program)):
            with self.subTest(mask=mask):
                trace = os.path.join(WORK, "broker-%s.trc" % mask)
                if os.path.exists(trace):
                    os.remove(trace)
                broker = Broker(self, "-z", mask, "#" + trace)
                self.serve_one_call(broker, "traced", "secret", ["v"])
                self.assertEqual(broker.stop(), 0)
                written = ""
                if os.path.exists(trace):
                    with open(trace, errors="replace") as lines:
                        written = lines.read()
                for text in present:
                    self.assertIn(text, written)
                for text in absent:
                    self.assertNotIn(text, written)

    def test_a_script_call_asks_the_broker_to_wait_its_timeout(self):
        os.makedirs(WORK, exist_ok=True)
        trace = os.path.join(WORK, "call-timeout.trc")
        if os.path.exists(trace):
            os.remove(trace)
        broker = Broker(self, "-z", "E", "#" + trace)
        output = run_script("call-timeout", [
            'SERVICE CALL PORT %d NAME "absent" TIMEOUT 2 STATUS S;' % broker.client_port,
            'LOG "call " & S;'])
        self.assertEqual(broker.stop(), 0)
        self.assertIn("call ", output)
        with open(trace, errors="replace") as lines:
            self.assertIn("request=CALL service=absent wait_seconds=2", lines.read())

    def test_an_interrupt_ends_the_program_with_code_4(self):
        broker = Broker(self)
        broker.process.send_signal(signal.SIGINT)
        self.assertEqual(broker.stop(), 4)

    def test_runs_as_a_service_of_the_service_layer(self):
        os.makedirs(WORK, exist_ok=True)
        log = os.path.join(WORK, "service.log")
        if os.path.exists(log):
            os.remove(log)
        server_port, client_port = wire.free_ports(2)
        name = "Frelk broker test %d" % os.getpid()
        started = run_script("service-start", [
            'NTSERVICE DEFINE "%s" COMMAND "%s -b -e %d -a %d +%s" STATUS S;'
            % (name, FRELK_SERVICE, server_port, client_port, log),
            'LOG "define " & S;',
            'NTSERVICE START "%s" STATUS S;' % name,
            'LOG "start " & S;'])
        self.addCleanup(run_script, "service-remove", ['NTSERVICE STOP "%s" STATUS S;' % name,
                                                       'NTSERVICE REMOVE "%s" STATUS S;' % name])
        self.assertIn("define OK", started)
        self.assertIn("start OK", started)
        wait_for_file_line(log, "Client listener for port %d started" % client_port)
        provider = wire.sign_on(server_port, "in service", "", [])
        self.addCleanup(provider.close)
        wait_for_file_line(log, "service 'in service' connected")
        self.assertEqual(wire.status(client_port, "in service", ""), [b"OK", b"OK", 0])
        stopped = run_script("service-stop", ['NTSERVICE STOP "%s" STATUS S;' % name,
                                              'LOG "stop " & S;'])
        self.assertIn("stop OK", stopped)
        wait_for_file_line(log, "Stop service command received")
        self.assertIsNone(provider.receive())

    def test_a_broker_that_refuses_its_options_failed_to_start(self):
        """A broker service that refuses its options ends before it connects: START says at once
        that it failed to start."""
        os.makedirs(WORK, exist_ok=True)
        name = "Frelk broker refusing %d" % os.getpid()
        started_at = time.monotonic()
        started = run_script("service-refusing", [
            'NTSERVICE DEFINE "%s" COMMAND "%s -b -e abc" STATUS S;' % (name, FRELK_SERVICE),
            'LOG "define " & S;',
            'NTSERVICE START "%s" STATUS S;' % name,
            'LOG "start " & S;',
            'NTSERVICE REMOVE "%s" STATUS S;' % name])
        self.assertIn("define OK", started)
        self.assertIn("start Service failed to start", started)
        self.assertLess(time.monotonic() - started_at, WAIT)


def open_descriptors(pid):
    return len(os.listdir("/proc/%d/fd" % pid))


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
