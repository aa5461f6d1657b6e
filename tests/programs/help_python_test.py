#!/usr/bin/python3
"""Every program that has the option -h shows its options with it and does nothing else: the
usage text goes to standard output and the program ends at once with exit status 0, without
the work that the other options on its command line would start.

Usage: help_python_test.py WORKDIR BINDIR"""

import os
import shutil
import socket
import subprocess
import sys
import unittest

WORK, BIN = sys.argv[1:3]
del sys.argv[1:3]
# A program of the sanitizer build may take half a minute to start on a loaded machine; one that
# starts its work instead of showing its options runs until it is ended.
WAIT = 60


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class HelpTest(unittest.TestCase):
    def test_every_program_shows_its_options_and_does_nothing_else(self):
        shutil.rmtree(WORK, ignore_errors=True)
        os.makedirs(WORK)
        with open(os.path.join(WORK, "job.frk"), "w") as script:
            script.write('EXPORT "ran" TO "ran.txt";\n')
        with open(os.path.join(WORK, "in.txt"), "w") as source:
            source.write("text\n")
        # Each program, with -h among the options that would start its work (before them or
        # after them), and what that work leaves.
        table = [
            ("Frelk", ["-h", "@job.frk"], "ran.txt"),
            ("Frelk", ["-h", "-b", "@job.frk"], "ran.txt"),
            ("Frelk", ["-B", "@job.frk", "-h"], "ran.txt"),
            ("FrelkHex", ["-h", "-x", "in.txt", "out.hex"], "out.hex"),
            ("FrelkSend", ["-h", "-t", str(free_port()), "=reply.txt", "hello"], "reply.txt"),
            ("FrelkService", ["-h", "-e", str(free_port()), "-a", str(free_port()),
                              "+broker.log"], "broker.log"),
            ("FrelkService", ["-h", "-b", "+service.log"], "service.log"),
            ("FrelkService", ["-b", "+service.log", "-h"], "service.log"),
            ("FrelkSap", ["-h", "-t", str(free_port()), "+gateway.log"], "gateway.log"),
            ("FrelkSap", ["-h", "-b", "+sap-service.log"], "sap-service.log"),
            ("FrelkSap", ["-b", "+sap-service.log", "-h"], "sap-service.log"),
        ]
        for name, options, left in table:
            with self.subTest(program=name, options=options):
                try:
                    result = subprocess.run([os.path.join(BIN, name)] + options, cwd=WORK,
                                            stdin=subprocess.DEVNULL, capture_output=True,
                                            timeout=WAIT)
                except subprocess.TimeoutExpired:
                    self.fail("%s -h started its work" % name)
                output = result.stdout.decode(errors="replace")
                self.assertEqual(result.returncode, 0, output + result.stderr.decode())
                self.assertIn("Call the program like this:\n   %s -h " % name, output)
                self.assertFalse(os.path.exists(os.path.join(WORK, left)), left)


if __name__ == "__main__":
    unittest.main()
