"""Clients written from the messaging protocol's frames against a listening script: a client
that reads slowly, one that pipelines and reads nothing and one that resets hold up no other
client's answer, and leave the server nothing once they have gone; readers below the least rate
that fill the bound on waiting replies are ended with a reset and hold up nobody, while readers
that keep up get their long replies whole; and a reply given as the run ends goes out whole and
acknowledged before the process ends, or fails the run, however the run ends.

Usage: listen_python_test.py FRELK WORKDIR"""

import fcntl
import hashlib
import os
import signal
import socket
import struct
import subprocess
import sys
import termios
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import broker_wire as wire  # noqa: E402

FRELK, WORK = sys.argv[1:3]
del sys.argv[1:3]
# How long a wait for a program or an answer may take before the test fails: long, as a
# program of the sanitizer build may take half a minute to start on a loaded machine.
WAIT = 45
MESSAGING_KEY = 0x5D2B91E
# A client's answer comes within moments on loopback; the faults these tests look for held
# answers for the 60 s that a connection may stall.
ANSWER_LIMIT = 10
PIECE = "0123456789abcdef"
# How a run that ended and could not send every reply says so: nothing interrupted it.
NOT_SENT_AT_THE_END = "\nPROGRAM ENDED WITH ERRORS: LISTEN replies not sent at the end of the run\n"
# The least a reader must take of its reply each second while the bound on waiting replies is
# full, and at the run's end.
LEAST_RATE = 32 * 1024
# What a client's system is taken to hold at least, beyond what it acknowledged.
WINDOW_STEP = 64 * 1024
# How long a connection may go without its partner taking a byte of what waits for it.
STALL_LIMIT = 60
# The state of a connection the partner has reset.
TCP_CLOSED = 7

SERVER = [
    'LISTEN CALL "ONMSG" PORT ENV("LISTEN_TEST_PORT") KEY "k" STATUS S;',
    'LOG "listen: " & S;',
    "PROC ONMSG:",
    "  GETMESSAGE M;",
    '  IF M(1) = "STOP" THEN DO; REPLY "bye"; LISTEN STOP; EXITPROC; END;',
    '  IF M(1) = "big" THEN DO;',
    '    REPLY REPEAT("%s", M(2)) STATUS S;' % PIECE,
    '    IF S <> "OK" THEN LOG "big: " & S;',
    "    EXITPROC;",
    "  END;",
    '  IF M(1) = "slow" THEN DO; SLEEP 1; REPLY "late" STATUS S; LOG "slow: " & S; EXITPROC; END;',
    '  REPLY "got " & M(1);',
    "RETURN;",
]



def xs(count):
    """A script expression for a text of count x's and "TAIL.", made in few steps: a long
    reply made byte by byte takes seconds in a sanitizer build."""
    return 'REPEAT("%s", %d) & REPEAT("x", %d) & "TAIL."' % ("x" * 1000, (count - 5) // 1000,
                                                          (count - 5) % 1000)


# A SIMPLE listener: "big" and "last" are answered with a reply of BIG_REPLY bytes and its line
# end, "huge" with one of HUGE_REPLY bytes and "some" with one of SOME_REPLY bytes; "last" then
# stops listening, and so does the SOME_CLIENTS-th "some"; the run ends once nothing is
# listened for.
BIG_REPLY = 16000000
HUGE_REPLY = 40000000
SOME_REPLY = 2000000
SOME_CLIENTS = 15
SIMPLE_SERVER = [
    'LISTEN CALL "ONLINE" PORT ENV("LISTEN_TEST_PORT") SIMPLE STATUS S;',
    'LOG "listen: " & S;',
    "RUN;",
    'LOG "ended";',
    "PROC ONLINE:",
    "  GETMESSAGE M;",
    '  IF M(1) = "big" OR M(1) = "last" THEN DO;',
    "    REPLY %s STATUS S;" % xs(BIG_REPLY),
    '    LOG M(1) & ": " & S;',
    '    IF M(1) = "last" THEN LISTEN STOP;',
    "    EXITPROC;",
    "  END;",
    '  IF M(1) = "huge" THEN DO; REPLY %s; EXITPROC; END;' % xs(HUGE_REPLY),
    '  IF M(1) = "some" THEN DO;',
    "    REPLY %s;" % xs(SOME_REPLY),
    "    N = N + 1;",
    "    IF N = %d THEN LISTEN STOP;" % SOME_CLIENTS,
    "    EXITPROC;",
    "  END;",
    '  IF M(1) = "STOP" THEN DO; REPLY "bye"; LISTEN STOP; EXITPROC; END;',
    '  REPLY "got " & M(1);',
    "RETURN;",
]

# A SIMPLE listener that answers "big" with a reply of BIG_REPLY bytes made once.
NON_READER_SERVER = [
    "BIG = %s;" % xs(BIG_REPLY),
    'LISTEN CALL "ONLINE" PORT ENV("LISTEN_TEST_PORT") SIMPLE STATUS S;',
    "RUN;",
    "PROC ONLINE:",
    "  GETMESSAGE M;",
    '  IF M(1) = "big" THEN DO; REPLY BIG; EXITPROC; END;',
    '  IF M(1) = "STOP" THEN DO; REPLY "bye"; LISTEN STOP; EXITPROC; END;',
    '  REPLY "got " & M(1);',
    "RETURN;",
]
# What a listening script may keep resident for its replies beyond its own values: the bound
# on replies waiting in memory and three times the largest reply (the reply the script makes,
# as its text and as the message, and one placed beyond the bound), and as much again that the
# C library keeps of freed blocks for the next ones.
REPLY_MEMORY = 2 * (64 * 1024 * 1024 + 3 * BIG_REPLY)
# What sixty clients that read nothing may cost a client that asks after them, beyond the
# script's work for their replies: a second for the first of them, and moments for the batches
# of the others, on a loaded machine.
NON_READER_ALLOWANCE = 3

# A listener with the key "k" that answers "sized:N" with a reply of N bytes, "x"s and "TAIL.";
# the one that ends stops listening after its first reply.
def sized_server(ends):
    return [
        'LISTEN CALL "ONMSG" PORT ENV("LISTEN_TEST_PORT") KEY "k" STATUS S;',
        "RUN;",
        "PROC ONMSG:",
        "  GETMESSAGE M;",
        '  IF M(1) = "STOP" THEN DO; REPLY "bye"; LISTEN STOP; EXITPROC; END;',
        "  N = SUBSTR(M(1), 7) - 5;",
        '  REPLY REPEAT("%s", INT(N / 1000)) & REPEAT("x", MOD(N, 1000)) & "TAIL.";' % ("x" * 1000),
    ] + (["  LISTEN STOP;"] if ends else []) + ["RETURN;"]


SIZED_SERVER = sized_server(False)
SIZED_SERVER_THAT_ENDS = sized_server(True)

# A SIMPLE listener that answers "big" with a reply of 4 MB, counts the procedure's runs for
# it and says how many as it stops.
FLOOD_SERVER = [
    "N = 0;",
    "FOUR = %s;" % xs(4 * 1024 * 1024),
    'LISTEN CALL "ONLINE" PORT ENV("LISTEN_TEST_PORT") SIMPLE STATUS S;',
    "RUN;",
    "PROC ONLINE:",
    "  GETMESSAGE M;",
    '  IF M(1) = "big" THEN DO; N = N + 1; REPLY FOUR; EXITPROC; END;',
    '  IF M(1) = "STOP" THEN DO; LOG "ran " & N; REPLY "bye"; LISTEN STOP; EXITPROC; END;',
    '  REPLY "got " & M(1);',
    "RETURN;",
]

# One-shot SIMPLE servers: the first client gets a reply of BIG_REPLY bytes, and the run ends
# at once, in the ways a server script ends.
ONE_SHOT_ENDS = {
    "stop": ["STOP;"],
    "listen stop and stop": ["LISTEN STOP;", "STOP;"],
}


def one_shot_server(ending, size=BIG_REPLY):
    return [
        "N = 0;",
        'LISTEN CALL "ONLINE" PORT ENV("LISTEN_TEST_PORT") SIMPLE STATUS S;',
        "RUN;",
        "PROC ONLINE:",
        "  GETMESSAGE M;",
        "  REPLY %s;" % xs(size),
    ] + ["  " + line for line in ending] + ["RETURN;"]


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Server:
    """The listening script on a free port, under a descriptor limit of 64 (48 connections)
    unless given another; killed when the test ends."""

    def __init__(self, test, lines=SERVER, descriptor_limit=64, temporary_folder=None):
        os.makedirs(WORK, exist_ok=True)
        self.port = free_port()
        path = os.path.join(WORK, "server.frk")
        with open(path, "w") as script:
            script.write("\n".join(lines) + "\n")
        self.output_path = os.path.join(WORK, "server.out")
        with open(self.output_path, "wb") as output:
            self.process = subprocess.Popen(
                ["/bin/sh", "-c", 'ulimit -n %d && exec "$0" -q @"$1"' % descriptor_limit,
                 FRELK, path],
                stdout=output, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                env=dict(os.environ, LISTEN_TEST_PORT=str(self.port),
                         TMPDIR=temporary_folder or os.environ.get("TMPDIR", "/tmp")))
        test.addCleanup(self.end)
        deadline = time.monotonic() + WAIT
        while time.monotonic() < deadline and self.process.poll() is None:
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=WAIT).close()
                return
            except OSError:
                time.sleep(0.05)
        raise AssertionError("the script does not listen: %r" % self.output())

    def end(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()

    def output(self):
        with open(self.output_path, errors="replace") as output:
            return output.read()

    def descriptors(self):
        return len(os.listdir("/proc/%d/fd" % self.process.pid))

    def peak_memory(self):
        """The most memory the script has held resident so far, in bytes; None under a
        sanitizer, whose allocator keeps freed blocks for a while."""
        with open("/proc/%d/maps" % self.process.pid) as maps:
            mapped = maps.read()
        if "libasan" in mapped or "libtsan" in mapped:
            return None
        with open("/proc/%d/status" % self.process.pid) as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) * 1024
        return None

    def unnamed_files_in(self, folder):
        """The count of files of the folder that the script holds open and that have no name."""
        count = 0
        fds = "/proc/%d/fd" % self.process.pid
        try:
            for fd in os.listdir(fds):
                target = os.readlink(os.path.join(fds, fd))
                count += target.startswith(folder + "/") and target.endswith(" (deleted)")
        except OSError:
            pass
        return count

    def stop(self):
        """Asks the script to end; its exit status."""
        self.assertAnswered("STOP", b"bye")
        return self.exit_status()

    def exit_status(self):
        try:
            return self.process.wait(WAIT)
        finally:
            self.end()

    def wait_for_output(self, text, count=1, wait=WAIT):
        deadline = time.monotonic() + wait
        while self.output().count(text) < count:
            if time.monotonic() > deadline or self.process.poll() is not None:
                raise AssertionError("no %r in %r" % (text, self.output()))
            time.sleep(0.05)

    def ask_simply(self, line):
        """A SIMPLE connection that has sent the line."""
        link = socket.create_connection(("127.0.0.1", self.port), timeout=WAIT)
        link.sendall(line.encode() + b"\r\n")
        return link

    def simple_answer(self, line, wait=WAIT):
        """The reply to the line on a SIMPLE connection, and how long it took."""
        start = time.monotonic()
        with self.ask_simply(line) as link:
            link.settimeout(wait)
            return read_to_end(link), time.monotonic() - start

    def ask(self, *lines):
        """Sends a message and gives the reply's lines and how long it took."""
        start = time.monotonic()
        link = wire.Link(self.port, key=MESSAGING_KEY, timeout=WAIT)
        try:
            link.send(wire.text("k"), *[wire.text(str(line)) for line in lines])
            return link.receive(), time.monotonic() - start
        finally:
            link.close()

    def assertAnswered(self, line, expected):
        reply, _ = self.ask(line)
        if reply != [expected]:
            raise AssertionError("%r answered with %r" % (line, reply))


def accepted_rows(port):
    """The rows of /proc/net/tcp of the connections to the loopback port that a process has
    accepted: those still in the listening socket's backlog belong to none yet."""
    with open("/proc/net/tcp") as table:
        rows = [row.split() for row in table.readlines()[1:]]
    return [fields for fields in rows
            if int(fields[1].split(":")[1], 16) == port and fields[3] == "01"
            and fields[9] != "0"]


def accepted_connections(port):
    """The count of the connections to the loopback port that a process has accepted."""
    return len(accepted_rows(port))


def unread_bytes(port):
    """The bytes that wait in the receive queues of the accepted connections to the port."""
    return sum(int(fields[4].split(":")[1], 16) for fields in accepted_rows(port))


def reset(link):
    """Closes the connection with a reset instead of the closing handshake."""
    wire.reset_socket(link.sock)


def ask_for_big(port, pieces):
    """A connection that has asked for a reply of the count of pieces and has read nothing."""
    link = wire.Link(port, key=MESSAGING_KEY, timeout=WAIT)
    link.send(wire.text("k"), wire.text("big"), wire.text(str(pieces)))
    return link


def read_slowly(link, stop, per_second):
    """Reads at the rate until told to stop or the server closes."""
    try:
        while not stop.wait(0.1):
            if not link.recv(per_second // 10):
                return
    except OSError:
        return


def read_slowly_then_all(link, stop, per_second, ends):
    """Reads at the rate until told to stop, then the rest at once; adds to the list of ends
    the count of bytes that came before the server ended the stream, or "reset"."""
    taken = 0
    try:
        while not stop.wait(0.1):
            piece = link.recv(per_second // 10)
            if not piece:
                ends.append(taken)
                return
            taken += len(piece)
        ends.append(taken + len(read_to_end(link)))
    except ConnectionResetError:
        ends.append("reset")
    except OSError as error:
        ends.append(error)


def read_at(link, per_second, into, ended):
    """Reads everything the server sends, from its first byte on at most at the rate, and adds
    it to the list into, or the error that ended it; adds the time it ended to the list
    ended."""
    pieces = []
    taken = 0
    start = None
    try:
        while True:
            piece = link.recv(min(1 << 20, max(per_second // 20, 4096)))
            if not piece:
                break
            if start is None:
                start = time.monotonic()
            pieces.append(piece)
            taken += len(piece)
            ahead = taken / per_second - (time.monotonic() - start)
            if ahead > 0:
                time.sleep(ahead)
        into.append(b"".join(pieces))
    except OSError as error:
        into.append(error)
    ended.append(time.monotonic())


class Reader:
    """A SIMPLE client as a user writes it, that has asked for "big" and reads its reply at a rate
    (times the least rate) until the event is set, then the rest at once: with its system's
    receive buffer unless one is named, with the loopback's segments unless 1448 is named; each
    read a recv of the block's size ("recv": one recv(65536) at a time) or a whole block of 16 KB
    as curl reads; "steady" (a pause after each read until the rate allows the next), "bursty"
    (a pause only after each 256 KB), or starting 0.5 or 1.5 s late. A relay takes the reply with
    its system's buffers and forwards it over a local link that another reader takes at the
    rate. Its result, once its thread has ended: the bytes read, "reset", or the error."""

    def __init__(self, port, rate, receive_buffer=None, segment=None, reads="recv",
                 start="steady", relay=False, request=b"big\r\n"):
        self.rate = int(rate * LEAST_RATE)
        self.block = 65536 if reads == "recv" else 16 * 1024
        self.whole_blocks = reads != "recv"
        self.pace_every = 256 * 1024 if start == "bursty" else 1
        self.delay = {"late 0.5 s": 0.5, "late 1.5 s": 1.5}.get(start, 0)
        self.result = None
        self.digest = hashlib.sha256()
        self.release = threading.Event()
        sock = socket.socket()
        if receive_buffer:
            sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, receive_buffer)
        if segment:
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_MAXSEG, segment)
        sock.settimeout(3 * WAIT)
        sock.connect(("127.0.0.1", port))
        sock.sendall(request)
        if relay:
            self.upstream = sock
            sock = self.start_relay()
        self.sock = sock
        self.thread = threading.Thread(target=self.read)
        self.thread.start()

    def start_relay(self):
        """The relay's link: what the relay takes from the server goes out over it."""
        with socket.socket() as listener:
            listener.bind(("127.0.0.1", 0))
            listener.listen(1)
            far = socket.create_connection(listener.getsockname(), timeout=3 * WAIT)
            near, _ = listener.accept()
        near.settimeout(3 * WAIT)

        def forward():
            try:
                while True:
                    piece = self.upstream.recv(65536)
                    if not piece:
                        break
                    near.sendall(piece)
            except ConnectionResetError:
                pass
            finally:
                self.upstream.close()
                near.close()

        threading.Thread(target=forward, daemon=True).start()
        return far

    def receive(self):
        if not self.whole_blocks or self.release.is_set():
            return self.sock.recv(1 << 20 if self.release.is_set() else self.block)
        piece = b""
        while len(piece) < self.block:
            more = self.sock.recv(self.block - len(piece))
            if not more:
                break
            piece += more
        return piece

    def read(self):
        taken = 0
        since_pause = 0
        self.release.wait(self.delay)
        start = time.monotonic()
        try:
            while True:
                piece = self.receive()
                if not piece:
                    self.result = taken
                    return
                self.digest.update(piece)
                taken += len(piece)
                since_pause += len(piece)
                if since_pause >= self.pace_every:
                    since_pause = 0
                    ahead = taken / self.rate - (time.monotonic() - start)
                    if ahead > 0:
                        self.release.wait(ahead)
        except ConnectionResetError:
            self.result = "reset"
        except OSError as error:
            self.result = error
        finally:
            self.sock.close()

    def finish(self):
        self.release.set()
        self.thread.join(3 * WAIT)


class NonReader:
    """A SIMPLE client, with the receive buffer named or its system's, that asks for "big" and
    reads nothing; its looks note when the reply's first byte came, the most its system took
    unread, and when the server reset the connection."""

    def __init__(self, port, receive_buffer):
        self.sock = socket.socket()
        if receive_buffer:
            self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, receive_buffer)
        self.sock.connect(("127.0.0.1", port))
        self.sock.sendall(b"big\r\n")
        self.first = None
        self.unread = 0
        self.ended = None

    def look(self):
        if self.ended:
            return
        now = time.monotonic()
        unread = struct.unpack("i", fcntl.ioctl(self.sock.fileno(), termios.FIONREAD,
                                                b"\0\0\0\0"))[0]
        if unread and self.first is None:
            self.first = now
        self.unread = max(self.unread, unread)
        if self.sock.getsockopt(socket.IPPROTO_TCP, socket.TCP_INFO, 1)[0] == TCP_CLOSED:
            self.ended = now


def whole_reply_digest(size):
    return hashlib.sha256(b"x" * (size - 5) + b"TAIL.\r\n").hexdigest()


def mixed_readers(port, count, rates):
    """Readers of every kind above: each rate, receive buffer, way of reading, segment size and
    start among them, and a relay."""
    buffers = (None, 64 * 1024, 1024 * 1024, 4 * 1024 * 1024)
    starts = ("steady", "bursty", "late 0.5 s", "late 1.5 s")
    return [Reader(port, rates[number % len(rates)], buffers[number // 2 % 4],
                   1448 if number % 4 >= 2 else None, ("recv", "blocks")[number % 2],
                   starts[(number + number // 4) % 4], relay=number == 1)
            for number in range(count)]


def read_to_end(link, per_read=1 << 20, gap=0):
    """What comes until the server closes, a read at most every gap seconds."""
    pieces = []
    while True:
        piece = link.recv(per_read)
        if not piece:
            return b"".join(pieces)
        pieces.append(piece)
        time.sleep(gap)


class ListenTest(unittest.TestCase):
    def test_slow_and_pipelining_clients_hold_up_no_other(self):
        server = Server(self)
        server.assertAnswered("first", b"got first")
        # Messages that come together are answered one after the other, in their order.
        together = wire.Link(server.port, key=MESSAGING_KEY, timeout=WAIT)
        together.send_together([wire.text("k"), wire.text("a")], [wire.text("k"), wire.text("b")])
        self.assertEqual([together.receive(), together.receive()], [[b"got a"], [b"got b"]])
        together.close()
        # Pipelines requests for ten replies of a megabyte each and reads nothing.
        pipelining = wire.Link(server.port, key=MESSAGING_KEY, timeout=WAIT)
        pipelining.send_together(*[[wire.text("k"), wire.text("big"), wire.text("65536")]
                                   for _ in range(10)])
        # Reads a reply of 16 MB at 100 KB/s.
        slow = ask_for_big(server.port, 1000000)
        stop_reading = threading.Event()
        reader = threading.Thread(target=read_slowly, args=(slow.sock, stop_reading, 100 * 1024))
        reader.start()
        try:
            # The first answer may wait for the server to code the long replies it has been
            # handed; every later one comes at once.
            slowest = 0
            for number in range(20):
                reply, took = server.ask("c%d" % number)
                self.assertEqual(reply, [b"got c%d" % number])
                slowest = max(slowest, took if number > 0 else 0)
            self.assertLess(slowest, ANSWER_LIMIT)
        finally:
            stop_reading.set()
            reader.join(WAIT)
        # The replies that can no longer go are written to the log, with the reason, and fail
        # the run.
        reset(slow)
        reset(pipelining)
        self.assertEqual(server.stop(), 1, server.output())
        output = server.output()
        self.assertTrue(output.startswith("listen: OK\n"), output)
        self.assertNotIn("big: ", output)
        self.assertIn("LISTEN reply to 127.0.0.1 not sent: ", output)

    def test_clients_that_reset_leave_nothing_behind(self):
        server = Server(self)
        server.assertAnswered("first", b"got first")
        descriptors = server.descriptors()
        # Each asks for a megabyte, takes 64 KB of it and resets: more than the server's 48
        # connections under its descriptor limit. A connection's output goes with it, so the
        # descriptors tell that the memory went as well.
        for _ in range(60):
            link = ask_for_big(server.port, 65536)
            taken = 0
            while taken < 65536:
                piece = link.sock.recv(65536 - taken)
                self.assertTrue(piece)
                taken += len(piece)
            reset(link)
        server.assertAnswered("after", b"got after")
        deadline = time.monotonic() + ANSWER_LIMIT
        while server.descriptors() > descriptors and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertLessEqual(server.descriptors(), descriptors)
        # The replies the clients threw away fail the run, as every lost reply does.
        self.assertEqual(server.stop(), 1, server.output())
        self.assertIn("LISTEN replies not sent during the run", server.output())

    def test_a_reply_to_a_client_that_has_closed_fails_the_run(self):
        server = Server(self)
        link = wire.Link(server.port, key=MESSAGING_KEY, timeout=WAIT)
        link.send(wire.text("k"), wire.text("slow"))
        # The usual way a client goes: it closes, and its system answers the reply with a reset.
        link.close()
        server.wait_for_output("slow: OK")
        self.assertEqual(server.stop(), 1, server.output())
        output = server.output()
        self.assertIn("\nLISTEN reply to 127.0.0.1 not sent: ", output)
        self.assertIn("PROGRAM ENDED WITH ERRORS: LISTEN replies not sent ", output)

    def test_readers_that_keep_up_get_their_replies_whole(self):
        # Two readers of 40 MB at 10 MB/s, and ten of 16 MB at 4 MB/s: beyond the bound on
        # waiting replies, which then holds the script up a little, but ends none of them. A
        # client that comes half a second later is answered while the long replies still go
        # out: the script waits only until the bound has room, not for the readers.
        for request, size, count, rate in (("huge", HUGE_REPLY, 2, 10 * 1000 * 1000),
                                           ("big", BIG_REPLY, 10, 4 * 1000 * 1000)):
            with self.subTest(request=request):
                server = Server(self, SIMPLE_SERVER)
                links = [server.ask_simply(request) for _ in range(count)]
                # The script answers in turn once it has made the long replies before, which
                # takes long in a sanitizer build on a loaded machine: the waits are bounded
                # generously.
                for link in links:
                    link.settimeout(3 * WAIT)
                replies = []
                ended = []
                readers = [threading.Thread(target=read_at, args=(link, rate, replies, ended))
                           for link in links]
                for reader in readers:
                    reader.start()
                time.sleep(0.5)
                with server.ask_simply("small") as small:
                    small.settimeout(3 * WAIT)
                    answer = read_to_end(small)
                answered = time.monotonic()
                for reader in readers:
                    reader.join(3 * WAIT)
                for link in links:
                    link.close()
                self.assertEqual(answer, b"got small\r\n")
                self.assertEqual(len(ended), count)
                self.assertLess(answered, max(ended), server.output())
                self.assertEqual([len(reply) if isinstance(reply, bytes) else reply
                                  for reply in replies], [size + 2] * count)
                self.assertTrue(all(reply.endswith(b"xTAIL.\r\n") for reply in replies))
                self.assertEqual(server.simple_answer("STOP")[0], b"bye\r\n")
                self.assertEqual(server.exit_status(), 0, server.output())
                self.assertNotIn("not sent", server.output())

    def test_readers_at_the_least_rate_or_above_keep_their_replies(self):
        """Readers at 1.1 to 3 times the least rate, with their system's receive buffer and with
        buffers of 64 KB, 1 MB and 4 MB, reading in recv(65536) and in 16 KB blocks, with the
        loopback's segments and with 1448-byte ones, steady, bursty and starting late, and a
        relay: eight at once whose replies are beyond the memory bound (partly waiting on disk),
        eight whose replies are given as the run ends, and one alone at the end. They keep
        their pace for several seconds, then take the rest: every reply arrives whole and the
        run ends well (the fault this looks for ended readers of the common default buffer
        within three seconds)."""
        for where, count in (("beyond the memory bound", 8), ("at the end", 8), ("alone", 1)):
            with self.subTest(where=where):
                self.check_readers(where, count, (1.1, 1.5, 2.0, 3.0), whole=True)

    def test_readers_at_half_the_least_rate_are_ended(self):
        for where, count in (("beyond the memory bound", 8), ("at the end", 4)):
            with self.subTest(where=where):
                self.check_readers(where, count, (0.5,), whole=False)

    def check_readers(self, where, count, rates, whole):
        """Readers of replies of 16 MB (beyond the memory bound, as the system takes little of
        each) or of 1 MB given as the run ends. Readers expected to keep their replies keep
        their pace for eight seconds; readers at half the rate, through receive buffers of 4 KB
        and segments of 1448 bytes that show their pace within seconds, until every one has been
        ended. Then they take the rest at once: either every reply is whole, or every one is cut
        with a reset and its line."""
        if where == "beyond the memory bound":
            size, lines = BIG_REPLY, SIMPLE_SERVER
        else:
            size = 1000000
            lines = one_shot_server(["N = N + 1;", "IF N = %d THEN LISTEN STOP;" % count], size)
        server = Server(self, lines)
        if whole:
            readers = (mixed_readers(server.port, count, rates) if count > 1
                       else [Reader(server.port, rates[0])])
        else:
            readers = [Reader(server.port, rates[0], 4096, 1448, "blocks")
                       for _ in range(count)]
        try:
            if where == "beyond the memory bound":
                # Eight replies of 16 MB: REPLY waits for none of them, as the disk has room.
                server.wait_for_output("big: OK", count, 3 * WAIT)
            if whole:
                time.sleep(8)
            else:
                server.wait_for_output("takes the data sent too slowly", count, 3 * WAIT)
        finally:
            for reader in readers:
                reader.finish()
        results = [reader.result for reader in readers]
        if where == "beyond the memory bound":
            self.assertEqual(server.simple_answer("STOP")[0], b"bye\r\n")
        code = server.exit_status()
        output = server.output()
        if whole:
            self.assertEqual(results, [size + 2] * count, output)
            expected = whole_reply_digest(size)
            self.assertEqual([reader.digest.hexdigest() for reader in readers],
                             [expected] * count)
            self.assertEqual(code, 0, output)
            self.assertNotIn("not sent", output)
        else:
            self.assertEqual(results, ["reset"] * count, output)
            self.assertEqual(output.count("LISTEN reply to 127.0.0.1 not sent: Network "
                                          "partner takes the data sent too slowly\n"),
                             count, output)
            self.assertEqual(code, 1, output)

    def test_clients_that_read_nothing_hold_no_other(self):
        """Sixty clients ask for 16 MB each and read nothing, with receive buffers of 4 KB, of
        their system's size, of 1 MB and of 4 MB: far beyond the memory bound, so that their
        replies wait on disk, in files that have no name. REPLY waits for none of them, so a
        well-formed
        client that asks after them waits for little more than the script's own work for their
        replies, which four such clients show (the fault this looks for held it for minutes).
        Each is ended, with its line, once the least rate since its reply's first byte has
        caught up with what its system took unread and a window step, within two seconds (and
        a loaded machine's margin), or once it has taken nothing for a minute, when that comes
        first."""
        folder = os.path.join(WORK, "temporary")
        os.makedirs(folder, exist_ok=True)

        def answer_after(silent_clients, own_work, judged):
            server = Server(self, NON_READER_SERVER, descriptor_limit=256,
                            temporary_folder=folder)
            buffers = (4096, None, 1024 * 1024, 4 * 1024 * 1024)
            silent = [NonReader(server.port, buffers[number % 4])
                      for number in range(silent_clients)]
            answer = {}
            asking = threading.Thread(target=lambda: answer.update(
                reply=server.simple_answer("small", 3 * WAIT + 2 * own_work)))
            time.sleep(0.5)
            asking.start()
            deadline = time.monotonic() + 3 * WAIT + 2 * own_work + 120
            spilled = 0
            while time.monotonic() < deadline and (
                    asking.is_alive() or not all(client.ended for client in silent) and judged):
                for client in silent:
                    client.look()
                spilled = max(spilled, server.unnamed_files_in(folder))
                self.assertEqual(os.listdir(folder), [])
                time.sleep(0.1)
            asking.join()
            self.assertEqual(answer["reply"][0], b"got small\r\n")
            for client in silent:
                client.sock.close()
            self.assertEqual(server.simple_answer("STOP")[0], b"bye\r\n")
            server.exit_status()
            self.assertEqual(os.listdir(folder), [])
            return answer["reply"][1], silent, spilled, server.output()

        within_bound, _, _, _ = answer_after(4, 0, judged=False)
        took, silent, spilled, output = answer_after(60, 15 * within_bound, judged=True)
        # The two runs meet the machine's load at different moments: twice the script's work
        # for the replies is margin enough, and still far from the fault's minutes.
        self.assertLess(took, NON_READER_ALLOWANCE + 2 * 15 * within_bound, output)
        self.assertGreater(spilled, 0)
        self.assertEqual(output.count("not sent: Network partner takes the data sent too "
                                      "slowly\n") +
                         output.count("not sent: Network partner does not take the data sent\n"),
                         60, output)
        # The verdicts come once a second on the listener's thread, which a loaded machine (a
        # ThreadSanitizer build beside other tests) keeps as late as it kept the answer.
        margin = NON_READER_ALLOWANCE + 2 * max(took, 15 * within_bound)
        for client in silent:
            self.assertTrue(client.ended and client.first, vars(client))
            bound = min((client.unread + WINDOW_STEP) / LEAST_RATE, STALL_LIMIT) + 2
            self.assertLess(client.ended - client.first, bound + margin,
                            "%s, margin %.1f s" % (vars(client), margin))

    def test_clients_that_read_nothing_cost_no_more_memory_than_stated(self):
        """Sixty clients with receive buffers of 4 MB ask for 16 MB each and read nothing: their
        systems take megabytes of each reply from what waited in memory, and the script keeps
        resident no more than the stated bound on replies (the fault this looks for kept the room
        of every part that had waited in memory and gone since, 440 MB in all)."""
        folder = os.path.join(WORK, "temporary")
        os.makedirs(folder, exist_ok=True)
        server = Server(self, NON_READER_SERVER, descriptor_limit=256, temporary_folder=folder)
        own_memory = server.peak_memory()
        if own_memory is None:
            self.skipTest("a sanitizer's allocator keeps freed blocks")
        silent = [NonReader(server.port, 4 * 1024 * 1024) for _ in range(60)]
        # Answered once the script has made the sixty replies before it.
        self.assertEqual(server.simple_answer("small", 3 * WAIT)[0], b"got small\r\n")
        self.assertLess(server.peak_memory() - own_memory, REPLY_MEMORY)
        for client in silent:
            client.sock.close()

    def test_replies_waiting_on_disk_leave_no_file_however_the_run_ends(self):
        """Replies beyond the memory bound wait in files of the temporary folder that no other
        process can open, as they have no name: nothing appears in the folder while they wait,
        and they are gone once the run ends, whether it ends well, is stopped or is killed."""
        folder = os.path.join(WORK, "temporary")
        os.makedirs(folder, exist_ok=True)
        for ending in ("STOP", "SIGTERM", "SIGKILL"):
            with self.subTest(ending=ending):
                server = Server(self, NON_READER_SERVER, temporary_folder=folder)
                silent = [NonReader(server.port, None) for _ in range(8)]
                deadline = time.monotonic() + 3 * WAIT
                while server.unnamed_files_in(folder) == 0 and time.monotonic() < deadline:
                    time.sleep(0.05)
                self.assertGreater(server.unnamed_files_in(folder), 0)
                self.assertEqual(os.listdir(folder), [])
                if ending == "STOP":
                    self.assertEqual(server.simple_answer("STOP")[0], b"bye\r\n")
                    for client in silent:
                        client.sock.close()
                else:
                    server.process.send_signal(getattr(signal, ending))
                server.exit_status()
                for client in silent:
                    client.sock.close()
                self.assertEqual(os.listdir(folder), [])

    def test_replies_taken_whole_by_clients_that_close_at_once_are_sent(self):
        """Clients that take their reply whole and close at once, as FrelkSend, a script's SEND
        and a python3 client do, have their replies: none is written as not sent, during the run
        or at its end, from a hundred bytes to 16 MB (the fault this looks for took most of
        them for lost, as the client's close came before the look at its acknowledgement)."""
        send_program = os.path.join(os.path.dirname(FRELK), "FrelkSend")
        replies = os.path.join(WORK, "reply.txt")
        send_script = os.path.join(WORK, "send.frk")

        def frelk_send(port, size):
            done = subprocess.run([send_program, "-t", str(port), "-k", "k", "=" + replies,
                                   "sized:%d" % size], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.STDOUT, timeout=3 * WAIT)
            return done.returncode == 0 and os.path.getsize(replies) == size + 1

        def script_send(port, size):
            with open(send_script, "w") as script:
                script.write('SEND "sized:%d" PORT %d KEY "k" REPLY R STATUS S;\n'
                             'LOG S & " " & LENGTH(R(1));\n' % (size, port))
            done = subprocess.run([FRELK, "-q", "@" + send_script], capture_output=True,
                                  timeout=3 * WAIT)
            return done.stdout.decode().strip() == "OK %d" % size

        def python_client(port, size):
            link = wire.Link(port, key=MESSAGING_KEY, timeout=WAIT)
            link.send(wire.text("k"), wire.text("sized:%d" % size))
            reply = link.receive()
            link.close()
            return reply == [("x" * (size - 5) + "TAIL.").encode()]

        # The programs read a reply of 16 MB slower than the least rate in a sanitizer build on a
        # loaded machine: they are given up to a megabyte there, the python3 client 16 MB.
        clients = {"FrelkSend": (frelk_send, 1000000), "SEND": (script_send, 1000000),
                   "python3": (python_client, BIG_REPLY)}
        for name, (client, largest) in clients.items():
            with self.subTest(client=name, at="during the run"):
                server = Server(self, SIZED_SERVER)
                for size in (100, 65536, 262144, 1000000, largest):
                    for _ in range(3 if size < BIG_REPLY else 1):
                        self.assertTrue(client(server.port, size), (size, server.output()))
                server.assertAnswered("STOP", b"bye")
                self.assertEqual(server.exit_status(), 0, server.output())
                self.assertNotIn("not sent", server.output())
            with self.subTest(client=name, at="the end"):
                server = Server(self, SIZED_SERVER_THAT_ENDS)
                self.assertTrue(client(server.port, 1000000), server.output())
                self.assertEqual(server.exit_status(), 0, server.output())
                self.assertNotIn("not sent", server.output())

    def test_messages_beyond_the_bound_wait_in_the_backlog(self):
        """A hundred clients ask while the script is busy and takes no message: only 64 of
        their messages wait for it, and the listener accepts no further connection, which waits
        in the system's backlog meanwhile; once the script waits for messages, every client is
        answered."""
        go = os.path.join(WORK, "go")
        if os.path.exists(go):
            os.remove(go)
        server = Server(self, [
            'LISTEN CALL "ONLINE" PORT ENV("LISTEN_TEST_PORT") SIMPLE STATUS S;',
            'WHILE NOT EXIST("%s");' % go,
            "  SLEEP 1;",
            "WEND;",
            "RUN;",
            "PROC ONLINE:",
            "  GETMESSAGE M;",
            '  REPLY "got " & M(1);',
            '  IF M(1) = "c99" THEN LISTEN STOP;',
            "RETURN;",
        ], descriptor_limit=256)
        # The first 64 are accepted and their messages read, which fills the places.
        clients = [server.ask_simply("c%d" % number) for number in range(64)]
        deadline = time.monotonic() + WAIT
        while ((accepted_connections(server.port) < 64 or unread_bytes(server.port) > 0)
               and time.monotonic() < deadline):
            time.sleep(0.05)
        clients += [server.ask_simply("c%d" % number) for number in range(64, 100)]
        # No more come in while the script is busy. A message read but not yet counted lets
        # the listener go on until it is counted, which a loaded machine may delay while many
        # come: those connections wait for room with their messages, and then the listener
        # accepts no other.
        def most_accepted_within(seconds):
            watched_until = time.monotonic() + seconds
            most = 0
            while time.monotonic() < watched_until:
                most = max(most, accepted_connections(server.port))
                time.sleep(0.05)
            return most
        most, settled = 0, most_accepted_within(1)
        deadline = time.monotonic() + WAIT
        while settled != most and time.monotonic() < deadline:
            most, settled = settled, most_accepted_within(1)
        self.assertEqual(settled, most, "the listener goes on accepting")
        self.assertGreaterEqual(most, 64)
        self.assertLess(most, 100)
        open(go, "w").close()
        for number, link in enumerate(clients):
            with link:
                self.assertEqual(read_to_end(link), b"got c%d\r\n" % number)
        self.assertEqual(server.exit_status(), 0, server.output())

    def test_a_flood_of_clients_that_reset_holds_no_other(self):
        """For five seconds, eight clients at a time ask for 4 MB and reset at once: thousands
        of messages whose clients have gone before the script takes them. They are dropped
        without their procedure (only one taken before its client's reset arrived runs), so a
        well-formed client that asks afterwards is answered at once, and one line says how many
        went (the fault this looks for ran the procedure for every one of them, for hours)."""
        server = Server(self, FLOOD_SERVER)
        flooded = wire.flood_with_resets(lambda: server.ask_simply("big"))
        # The client waits only for the system's backlog of connections, each dropped at once:
        # moments, and seconds under ThreadSanitizer on a loaded machine.
        answer, _ = server.simple_answer("small")
        self.assertEqual(answer, b"got small\r\n")
        self.assertEqual(server.simple_answer("STOP")[0], b"bye\r\n")
        # A message taken before its client's reset arrived runs, and its reply is lost: that
        # fails the run as every lost reply does.
        self.assertIn(server.exit_status(), (0, 1), server.output())
        output = server.output()
        ran = int(output.split("ran ")[1].split()[0])
        self.assertLessEqual(output.count(" not sent: "), ran, output)
        dropped = [line for line in output.splitlines()
                   if line.startswith("LISTEN messages dropped as their clients had gone: ")]
        self.assertEqual(len(dropped), 1, output)
        self.assertGreater(int(dropped[0].rsplit(" ", 1)[1]), flooded // 2, output)

    def test_a_reply_given_as_the_run_ends_goes_out_whole(self):
        server = Server(self, SIMPLE_SERVER)
        with server.ask_simply("last") as link:
            # Some 2 MB/s: longer than the end of a run used to wait.
            reply = read_to_end(link, 64 * 1024, 0.03)
        self.assertEqual(len(reply), BIG_REPLY + 2)
        self.assertTrue(reply.endswith(b"xTAIL.\r\n"))
        self.assertEqual(server.exit_status(), 0, server.output())
        self.assertEqual(server.output(), "listen: OK\nlast: OK\nended\n")

    def test_a_reply_that_cannot_go_at_the_run_end_fails_the_run(self):
        server = Server(self, SIMPLE_SERVER)
        link = server.ask_simply("last")
        self.assertTrue(link.recv(64 * 1024))
        server.wait_for_output("ended")
        wire.reset_socket(link)
        self.assertEqual(server.exit_status(), 1, server.output())
        output = server.output()
        self.assertIn("\nLISTEN reply to 127.0.0.1 not sent: ", output)
        self.assertIn(NOT_SENT_AT_THE_END, output)
        self.assertNotIn("INTERRUPTED", output)

    def test_the_end_gives_up_a_reader_below_the_least_rate(self):
        server = Server(self, SIMPLE_SERVER)
        link = server.ask_simply("last")
        # 256 KB every 20 s: at that rate the reply would hold the end for twenty minutes.
        self.assertTrue(link.recv(256 * 1024))
        server.wait_for_output("ended")
        start = time.monotonic()
        code = server.exit_status()
        took = time.monotonic() - start
        self.assertEqual(code, 1, server.output())
        # Judged over its whole reply, it falls behind the least rate within seconds.
        self.assertLess(took, 20, server.output())
        output = server.output()
        self.assertIn("\nLISTEN reply to 127.0.0.1 not sent: "
                      "Network partner takes the data sent too slowly\n", output)
        self.assertIn(NOT_SENT_AT_THE_END, output)
        with self.assertRaises(ConnectionResetError):
            read_to_end(link)
        link.close()

    def test_the_end_waits_until_the_clients_have_acknowledged_their_replies(self):
        # Each asks for 2 MB and reads nothing: the system takes the whole replies into its
        # buffers; what the clients have not acknowledged is not sent.
        server = Server(self, SIMPLE_SERVER)
        links = [server.ask_simply("some") for _ in range(SOME_CLIENTS)]
        server.wait_for_output("ended")
        self.assertEqual(server.exit_status(), 1, server.output())
        output = server.output()
        self.assertEqual(output.count("not sent: Network partner takes the data sent too slowly"),
                         SOME_CLIENTS, output)
        self.assertIn(NOT_SENT_AT_THE_END, output)
        for link in links:
            link.close()

    def test_a_reply_lost_as_the_run_stops_fails_the_run(self):
        for ending, lines in ONE_SHOT_ENDS.items():
            with self.subTest(ending=ending):
                server = Server(self, one_shot_server(lines))
                link = server.ask_simply("once")
                self.assertTrue(link.recv(64 * 1024))
                wire.reset_socket(link)
                self.assertEqual(server.exit_status(), 1, server.output())
                output = server.output()
                self.assertIn("LISTEN reply to 127.0.0.1 not sent: ", output)
                self.assertIn(NOT_SENT_AT_THE_END, output)
                self.assertNotIn("INTERRUPTED", output)

    def test_a_stop_ends_the_wait_for_a_reply_at_the_run_end(self):
        """A stop cuts a reply still going out to a client that has stopped reading, at the
        run's end (whose wait it ends at once) or during the run: the cut reply is written as
        not sent, as any other."""
        for moment, ask in (("the end", "last"), ("the run", "big")):
            with self.subTest(moment=moment):
                server = Server(self, SIMPLE_SERVER)
                link = server.ask_simply(ask)
                self.assertTrue(link.recv(64 * 1024))
                server.wait_for_output(ask + ": OK")
                if ask == "last":
                    server.wait_for_output("ended")
                server.process.send_signal(signal.SIGTERM)
                start = time.monotonic()
                code = server.exit_status()
                took = time.monotonic() - start
                link.close()
                output = server.output()
                self.assertEqual(code, 1, output)
                self.assertIn("PROGRAM INTERRUPTED", output)
                self.assertIn("LISTEN reply to 127.0.0.1 not sent: Closed by its server\n",
                              output)
                self.assertLess(took, 3)


if __name__ == "__main__":
    unittest.main(verbosity=2)
