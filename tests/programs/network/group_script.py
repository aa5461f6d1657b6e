"""A script that exports a field group for the tests' clients and runs until they stop it."""

import os
import select
import subprocess


class GroupScript:
    """Runs Frelk on the lines, which open the group and log "open: " and the status, then
    waits until the stop file appears (at most WAIT x 6 seconds). Starting returns once the
    group is open."""

    def __init__(self, frelk, work, lines, wait):
        os.makedirs(work, exist_ok=True)
        self.wait = wait
        self.stop_file = os.path.join(work, "stop")
        if os.path.exists(self.stop_file):
            os.remove(self.stop_file)
        script = os.path.join(work, "server.frk")
        with open(script, "w", encoding="utf-8") as out:
            out.write("\n".join(lines + [
                "ROUNDS = 0;",
                'WHILE NOT EXIST("%s") AND ROUNDS < %d;' % (self.stop_file, wait * 6),
                "  SLEEP 1;",
                "  ROUNDS = ROUNDS + 1;",
                "WEND;",
            ]) + "\n")
        self.process = subprocess.Popen([frelk, "-q", "@" + script], stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        self.output = b""
        try:
            self._wait_for(b"open: ")
            if b"open: OK" not in self.output:
                raise AssertionError("group not opened: %r" % self.output)
        except BaseException:
            self.process.kill()
            self.process.communicate()
            raise

    def _wait_for(self, text):
        while text not in self.output:
            ready, _, _ = select.select([self.process.stdout], [], [], self.wait)
            if not ready:
                raise AssertionError("no %r in the output: %r" % (text, self.output))
            chunk = os.read(self.process.stdout.fileno(), 4096)
            if not chunk:
                raise AssertionError("script ended: %r" % self.output)
            self.output += chunk

    def stop(self):
        """Ends the script; returns its exit code."""
        open(self.stop_file, "w").close()
        try:
            self.output += self.process.communicate(timeout=self.wait * 2)[0]
            return self.process.returncode
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.communicate()
            raise
