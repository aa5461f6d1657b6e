"""FrelkCgi behind lighttpd, as a CGI and as a FastCGI program, in front of a script that
exports a field group: requests made with the cipher written here from its description read
and set fields over HTTP, and a page in headless Chromium reads a field with fetch().

Usage: cgi_python_test.py FRELKCGI FRELK WORKDIR [TEST...]"""

import http.client
import os
import random
import shutil
import socket
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from group_script import GroupScript  # noqa: E402

FRELK_CGI, FRELK, WORK = sys.argv[1:4]
del sys.argv[1:4]
# How long a wait for a program or an answer may take before the test fails: long, as a
# program of the sanitizer build may take half a minute to start on a loaded machine.
WAIT = 45
MASK = 0x71E9
KEY = 0xBEEF
REGISTRY = os.path.join(WORK, "registry")
ENTRY = r"HKEY_LOCAL_MACHINE\SOFTWARE\KELVARO\Frelk\FrelkCgi\ID\shop"


class Cipher:
    """The extension's cipher: a 16-bit LCG stream XORed over seed, strings and trailer."""

    def __init__(self, key):
        self.key = key
        self.state = 0

    def _next(self):
        self.state = (self.state * 49069 + 13849) % 65536
        return self.state >> 8

    def scramble(self, strings):
        self.state = self.key ^ MASK
        seed = random.getrandbits(16)
        out = [(seed >> 8) ^ self._next(), (seed & 0xFF) ^ self._next()]
        self.state = seed
        for byte in b"".join(s.encode() + b"\0" for s in strings) + b"IR":
            out.append(byte ^ self._next())
        return "".join("%02X" % byte for byte in out)

    def unscramble(self, text):
        data = bytes.fromhex(text)
        self.state = self.key ^ MASK
        high, low = data[0] ^ self._next(), data[1] ^ self._next()
        self.state = high << 8 | low
        plain = bytes(byte ^ self._next() for byte in data[2:])
        assert plain.endswith(b"IR"), plain
        return [s.decode() for s in plain[:-2].split(b"\0")[:-1]]

    def token(self, identifier, password, suffix):
        digits = "%04X" % self.key
        header = "t" + "".join(digit + "." for digit in reversed(digits))
        return header + self.scramble([identifier, password, suffix])


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_for_port(port, process):
    deadline = time.monotonic() + WAIT
    while time.monotonic() < deadline:
        if process.poll() is not None:
            raise AssertionError("server ended with %d" % process.returncode)
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return
        except OSError:
            time.sleep(0.05)
    raise AssertionError("nothing listens on port %d" % port)


def group_script():
    """A script that writes the registry entry and exports the group "Shop" with an updatable
    basket, read-only pears and the control field, until it is stopped."""
    port = free_port()
    return GroupScript(FRELK, WORK, [
        'ENTRY = "%s";' % ENTRY,
        'REGISTRY SET ENTRY VALUE "HostIpAddress" FROM "127.0.0.1";',
        'REGISTRY SET ENTRY VALUE "HostPortNumber" FORMAT "DWORD" FROM "%d";' % port,
        'REGISTRY SET ENTRY VALUE "ExternalGroup" FROM "Shop";',
        'REGISTRY SET ENTRY VALUE "ExternalPassword" FROM "Secret";',
        'LIST BASKET = "12 apples", "3 kg \u2013 pears";',
        'LIST WELCOME = "Welcome to the shop", "  Password sesame ;";',
        'OBJ CREATE SHOP SET FIELD "basket" TO LIST(BASKET);',
        'OBJ SET SHOP FIELD "pears" TO "7";',
        'OBJ SET SHOP FIELD "web" TO LIST(WELCOME);',
        'OBJ EXTERNAL SHOP FIELD "basket" GROUP "Shop" UPDATE;',
        'OBJ EXTERNAL SHOP FIELD "pears" GROUP "Shop";',
        'OBJ EXTERNAL SHOP FIELD "web" GROUP "Shop" NAME "FrelkCgi_Web";',
        "EXTERNAL PORT %d;" % port,
        'EXTERNAL OPEN GROUP "Shop" PASSWORD "Secret" STATUS S;',
        'LOG "open: " & S;',
    ], WAIT)


class Lighttpd:
    """lighttpd on a free loopback port: FrelkCgi under /cgi/ as a CGI program, under /fcgi as
    a FastCGI program, and the test's pages."""

    def __init__(self):
        self.port = free_port()
        self.root = os.path.join(WORK, "www")
        os.makedirs(os.path.join(self.root, "cgi"))
        os.symlink(FRELK_CGI, os.path.join(self.root, "cgi", "FrelkCgi"))
        self.error_log = os.path.join(WORK, "lighttpd-error.log")
        config = os.path.join(WORK, "lighttpd.conf")
        with open(config, "w") as out:
            out.write("\n".join([
                'server.modules = ("mod_setenv", "mod_cgi", "mod_fastcgi")',
                'server.bind = "127.0.0.1"',
                "server.port = %d" % self.port,
                'server.document-root = "%s"' % self.root,
                'server.errorlog = "%s"' % self.error_log,
                'server.pid-file = "%s"' % os.path.join(WORK, "lighttpd.pid"),
                'mimetype.assign = (".html" => "text/html")',
                'setenv.add-environment = ("FRELK_REGISTRY" => "%s")' % REGISTRY,
                '$HTTP["url"] =~ "^/cgi/" { cgi.assign = ("" => "") }',
                'fastcgi.server = ("/fcgi" => (("bin-path" => "%s", "socket" => "%s",'
                ' "max-procs" => 1, "check-local" => "disable",'
                ' "bin-environment" => ("FRELK_REGISTRY" => "%s"))))'
                % (FRELK_CGI, os.path.join(WORK, "fcgi.socket"), REGISTRY),
            ]) + "\n")
        self.process = subprocess.Popen(["/usr/sbin/lighttpd", "-D", "-f", config],
                                        stdin=subprocess.DEVNULL)
        wait_for_port(self.port, self.process)

    def request(self, method, path, body=None):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=WAIT * 2)
        try:
            connection.request(method, path, body=body)
            response = connection.getresponse()
            return response.status, response.getheader("Content-Type"), response.read().decode()
        finally:
            connection.close()

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=WAIT)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        with open(self.error_log, errors="replace") as log:
            return log.read()


def decoded(reply, cipher=Cipher(KEY)):
    lines = reply.split("\n")
    assert lines[-1] == "", reply
    assert all(line.startswith("FFFF ") for line in lines[:-1]), reply
    return [cipher.unscramble(line[5:]) if line[5:] else None for line in lines[:-1]]


class FrelkCgiTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        shutil.rmtree(WORK, ignore_errors=True)
        os.makedirs(WORK)
        os.environ["FRELK_REGISTRY"] = REGISTRY
        cls.script = group_script()
        try:
            cls.server = Lighttpd()
        except BaseException:
            cls.script.stop()
            raise
        cls.cipher = Cipher(KEY)
        cls.token = cls.cipher.token("shop", "sesame", "web")

    @classmethod
    def tearDownClass(cls):
        log = cls.server.stop()
        code = cls.script.stop()
        if "Sanitizer" in log or code != 0:
            raise AssertionError("script %d: %r\nserver log:\n%s" % (code, cls.script.output, log))

    def call(self, path, *parameters, method="GET"):
        text = "&".join(parameters)
        if method == "POST":
            status, kind, reply = self.server.request("POST", path, text)
        else:
            status, kind, reply = self.server.request("GET", path + "?" + text)
        self.assertEqual((status, kind), (200, "text/plain"), reply)
        return decoded(reply)

    def test_cgi_reads_and_sets_fields(self):
        self.assertEqual(self.call("/cgi/FrelkCgi", "Query", self.token),
                         [["OK"], ["Welcome to the shop"]])
        data = self.cipher.scramble(["pears", "Basket"])
        self.assertEqual(self.call("/cgi/FrelkCgi", "Get", self.token, data),
                         [["OK"], ["pears", "7"], ["Basket", "12 apples", "3 kg \u2013 pears"]])

        data = self.cipher.scramble(["basket", "1 plum", "", "2 figs"])
        self.assertEqual(self.call("/cgi/FrelkCgi", "Set", self.token, data, method="POST"),
                         [["OK"]])
        self.assertEqual(self.call("/cgi/FrelkCgi", "Get", self.token,
                                   self.cipher.scramble(["BASKET"])),
                         [["OK"], ["BASKET", "1 plum", "", "2 figs"]])
        self.assertEqual(self.call("/cgi/FrelkCgi", "Set", self.token,
                                   self.cipher.scramble(["pears", "0"])),
                         [["Update of external field 'pears' not allowed"]])

    def test_cgi_refuses_wrong_tokens(self):
        wrong = self.cipher.token("shop", "Sesame", "web")
        self.assertEqual(self.call("/cgi/FrelkCgi", "Query", wrong), [["Illegal Password"], []])
        self.assertEqual(self.call("/cgi/FrelkCgi", "Set", wrong,
                                   self.cipher.scramble(["basket", "stolen"])),
                         [["Illegal Password"]])
        self.assertEqual(self.call("/cgi/FrelkCgi", "Query", "t1.2.3.4."), [None, None])
        unknown = self.cipher.token("nobody", "", "web")
        [[status], []] = self.call("/cgi/FrelkCgi", "Query", unknown)
        self.assertTrue(status.startswith("Registry access error: "), status)
        status, _, reply = self.server.request("GET", "/cgi/FrelkCgi?Delete&" + self.token)
        self.assertEqual((status, reply), (400, "Unknown command\n"))

    def test_fastcgi_serves_request_after_request(self):
        for round in range(3):
            self.assertEqual(self.call("/fcgi", "Query", self.token),
                             [["OK"], ["Welcome to the shop"]])
            self.assertEqual(self.call("/fcgi", "Get", self.token,
                                       self.cipher.scramble(["pears"]), method="POST"),
                             [["OK"], ["pears", "7"]])
        # A request of 1 MiB is served; a longer one is refused.
        status, _, _ = self.server.request("POST", "/fcgi", "Query&" + "0" * ((1 << 20) - 6))
        self.assertEqual(status, 200)
        status, _, reply = self.server.request("POST", "/fcgi", "Query&" + "0" * (1 << 20))
        self.assertEqual((status, reply), (413, "Request too large\n"))
        status, _, reply = self.server.request("POST", "/fcgi", "")
        self.assertEqual((status, reply), (400, "Unknown command\n"))
        self.assertEqual(self.call("/fcgi", "Query", self.token)[0], ["OK"])

    def test_a_page_in_chromium_shows_a_field(self):
        browser = shutil.which("chromium") or shutil.which("chromium-browser")
        if browser is None:
            self.skipTest("no Chromium (scripts/install-deps --test installs it)")
        page = PAGE % {"key": KEY, "token": self.token,
                       "data": self.cipher.scramble(["PEARS"])}
        with open(os.path.join(self.server.root, "page.html"), "w") as out:
            out.write(page)
        command = ["timeout", "60", browser, "--headless", "--disable-gpu", "--no-sandbox",
                   "--user-data-dir=" + os.path.join(WORK, "profile"),
                   "--virtual-time-budget=20000", "--dump-dom",
                   "http://127.0.0.1:%d/page.html" % self.server.port]
        run = subprocess.run(command, capture_output=True, text=True, timeout=90,
                             env=dict(os.environ, HOME=WORK))
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertIn('<p id="status">OK</p>', run.stdout)
        self.assertIn('<p id="value">7</p>', run.stdout)


PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Shop</title></head>
<body>
<p id="status">waiting</p>
<p id="value"></p>
<script>
function unscramble(hex, key) {
  const bytes = [];
  for (let i = 0; i + 1 < hex.length; i += 2) bytes.push(parseInt(hex.substr(i, 2), 16));
  let state = key ^ 0x71E9;
  const next = () => { state = (state * 49069 + 13849) %% 65536; return state >> 8; };
  const high = bytes[0] ^ next(), low = bytes[1] ^ next();
  state = high << 8 | low;
  const strings = [];
  let current = [];
  for (const byte of bytes.slice(2)) {
    const plain = byte ^ next();
    if (plain) { current.push(plain); continue; }
    strings.push(new TextDecoder().decode(new Uint8Array(current)));
    current = [];
  }
  return strings;
}
fetch("/fcgi?Get&%(token)s&%(data)s")
  .then(response => response.text())
  .then(text => {
    const lines = text.split("\\n");
    document.getElementById("status").textContent = unscramble(lines[0].substr(5), %(key)d)[0];
    document.getElementById("value").textContent = unscramble(lines[1].substr(5), %(key)d)[1];
  });
</script>
</body></html>
"""


if __name__ == "__main__":
    unittest.main()
