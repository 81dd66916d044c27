#!/usr/bin/env python3
"""Flood: the real console against the simulated controller at a given SMS rate.

A program folder of its own holds a copy of the console and the tables of a site (as many
clients as devices, a nearly empty Event log), and the simulator's line as ports/COM200. Once
the console has connected and settled, the simulator streams rate x seconds battery SMS ("020",
then "021" on the next pass) from every device in turn, and measures each acknowledgement's
delay from the moment the SMS went on the line. The console runs with a stall meter preloaded:
a 10 ms timer on its window thread whose late runs show how long that thread was held.

Printed at the end: SMS sent, acknowledged, not acknowledged within 10 s of the last one, lost
(acknowledged, yet missing from the Event log after a clean stop), delay percentiles, the
longest window-thread hold while the stream ran, split into the thread's own CPU time and its
wait for a processor (on a busy machine a hold may be no work of the console's), the longest
hold during start-up for comparison, the bytes the console wrote per SMS and its CPU time. Exits 1 when the run could not be made.
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

PORT = 200  # no fixed device behind it: without the simulator's link there is no port
FIRST_PHONE = "0888000001"  # the site's first device, as the bench data numbers them
LOW_BATTERY = "Ниско батерийно захранване"
RESTORED = "Възстановяване на  батерийно захранване"
SETTLE = 5.0  # after connecting, before the stream: start-up's own work is done
STREAM_TAIL = 10.0 + 20.0  # the simulator's wait for late acknowledgements, and a margin


def fail(message):
    print(f"flood: {message}", file=sys.stderr)
    sys.exit(1)


class Flood:
    def __init__(self, args):
        self.args = args
        self.build = os.path.realpath(args.build)
        self.work = tempfile.mkdtemp(prefix="varnel-flood-")
        self.program = os.path.join(self.work, "program")
        self.lines = []
        self.lines_lock = threading.Condition()
        self.sim = None
        self.console = None

    def need(self, path):
        if not os.path.exists(path):
            fail(f"missing {path}: build varnel varnel-modem-sim varnel-tables "
                 "varnel-bench-data varnel-stall-probe")
        return path

    def prepare(self):
        os.makedirs(os.path.join(self.program, "ports"))
        shutil.copy2(self.need(os.path.join(self.build, "bin", "varnel")), self.program)
        for name in os.listdir(os.path.join(self.build, "bin")):
            if name.endswith(".lng"):
                shutil.copy2(os.path.join(self.build, "bin", name), self.program)
        devices = self.args.devices
        # The Event log starts with one entry, so the stream's entries are never trimmed.
        subprocess.run([self.need(os.path.join(self.build, "bench", "varnel-bench-data")),
                        self.program, str(devices), str(devices), "2"], check=True)
        wall = int(time.time())
        with open(os.path.join(self.program, "varnel.ini"), "wb") as ini:
            # No periodic test during the run.
            ini.write(f"[Port]\r\nCOM={PORT}\r\n[Settings]\r\nLastAlarm={wall - 3600}\r\n"
                      f"NextAlarm={wall + 86400}\r\n".encode())
        home = os.path.join(self.work, "home")
        runtime = os.path.join(self.work, "runtime")
        os.makedirs(home)
        os.makedirs(runtime, mode=0o700)
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("XDG_", "NOTIFY_", "WATCHDOG_", "DBUS_", "LISTEN_"))
               and k not in ("DISPLAY", "WAYLAND_DISPLAY", "LD_PRELOAD")}
        env.update(HOME=home, XDG_RUNTIME_DIR=runtime,
                   XDG_DATA_HOME=os.path.join(home, ".local/share"),
                   XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_CACHE_HOME=os.path.join(home, ".cache"),
                   XDG_STATE_HOME=os.path.join(home, ".local/state"),
                   QT_QPA_PLATFORM="offscreen",
                   LD_PRELOAD=self.need(os.path.join(self.build, "bench",
                                                     "libvarnel-stall-probe.so")))
        self.env = env

    # ---- the simulator -----------------------------------------------------------------------

    def start_sim(self):
        self.sim = subprocess.Popen(
            [self.need(os.path.join(self.build, "bin", "varnel-modem-sim")), "--link",
             os.path.join(self.program, "ports", f"COM{PORT}"), "--delay", "300"],
            cwd=self.work, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=open(os.path.join(self.work, "simulator.err"), "wb"))
        threading.Thread(target=self.read_sim, daemon=True).start()

    def read_sim(self):
        # Every packet is a line: read them all, or the simulator would wait on its output.
        with open(os.path.join(self.work, "simulator.log"), "wb") as log:
            for raw in self.sim.stdout:
                log.write(raw)
                line = raw.decode("utf-8", "replace").rstrip("\n")
                if line == "< V" or line.startswith("stream "):
                    with self.lines_lock:
                        self.lines.append(line)
                        self.lines_lock.notify_all()

    def wait_line(self, test, seconds):
        deadline = time.monotonic() + seconds
        with self.lines_lock:
            while True:
                for line in self.lines:
                    if test(line):
                        return line
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self.lines_lock.wait(left)

    # ---- the console -------------------------------------------------------------------------

    def start_console(self):
        self.console_err = os.path.join(self.work, "console.err")
        self.console = subprocess.Popen([os.path.join(self.program, "varnel")], cwd=self.program,
                                        env=self.env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL,
                                        stderr=open(self.console_err, "wb"))

    def console_io(self):
        """Bytes the console has had written to storage so far, and its CPU seconds."""
        with open(f"/proc/{self.console.pid}/io") as f:
            fields = dict(line.split(": ") for line in f.read().splitlines())
        with open(f"/proc/{self.console.pid}/stat") as f:
            stat = f.read().rsplit(")", 1)[1].split()
        ticks = os.sysconf("SC_CLK_TCK")
        return int(fields["write_bytes"]), (int(stat[11]) + int(stat[12])) / ticks

    def stop_console(self):
        self.console.send_signal(signal.SIGTERM)
        try:
            code = self.console.wait(60)
        except subprocess.TimeoutExpired:
            self.console.kill()
            fail("the console did not end within 60 s of SIGTERM")
        if code != 0:
            fail(f"the console ended with {code} after SIGTERM")

    def stalls(self):
        """(end_ns, (longest hold, its CPU, its wait for a processor) in ms) for each second the
        meter reported."""
        found = []
        with open(self.console_err, "rb") as f:
            for raw in f:
                line = raw.decode("utf-8", "replace")
                if line.startswith("stall-probe "):
                    fields = dict(item.split("=") for item in line.split()[1:])
                    found.append((int(fields["end_ns"]),
                                  (float(fields["max_ms"]), float(fields["cpu_ms"]),
                                   float(fields["runq_ms"]))))
        return found

    def logged_marks(self):
        shown = subprocess.run([self.need(os.path.join(self.build, "bin", "varnel-tables")),
                                "show", os.path.join(self.program, "Log.dbt")],
                               check=True, capture_output=True).stdout.decode("utf-8")
        rows = [line.split("\t") for line in shown.split("\n")[1:] if line]
        return sum(1 for row in rows if len(row) > 2 and row[2] in (LOW_BATTERY, RESTORED))

    # ---- the run -----------------------------------------------------------------------------

    def run(self):
        a = self.args
        count = int(round(a.rate * a.seconds))
        self.prepare()
        self.start_sim()
        self.start_console()
        if self.wait_line(lambda line: line == "< V", 180) is None:
            fail("the console did not connect within 180 s")
        time.sleep(SETTLE)
        if self.console.poll() is not None:
            fail(f"the console ended by itself with {self.console.returncode}")
        written_before, cpu_before = self.console_io()
        self.sim.stdin.write(f"stream {a.rate:g} {count} {FIRST_PHONE} {a.devices}\n".encode())
        self.sim.stdin.flush()
        summary = self.wait_line(lambda line: line.startswith("stream "),
                                 a.seconds * 3 + STREAM_TAIL)
        if summary is None:
            fail("the simulator gave no summary of its stream")
        written_after, cpu_after = self.console_io()
        self.stop_console()
        self.sim.send_signal(signal.SIGTERM)
        self.sim.wait(10)

        result = dict(item.split("=") for item in summary.split()[1:])
        began, last_sent = int(result["began_ns"]), int(result["last_sent_ns"])
        acknowledged = int(result["acknowledged"])
        stalls = self.stalls()
        # A second's reports fall in the stream by when its longest hold ended.
        during = [hold for end, hold in stalls if began <= end <= last_sent + 1_000_000_000]
        before = [hold[0] for end, hold in stalls if end < began]
        longest = max(during, default=(0.0, 0.0, 0.0))
        logged = self.logged_marks()
        sent = int(result["sent"])
        print(f"devices={a.devices} rate={a.rate:g}/s (achieved {result['rate']}/s) "
              f"seconds={a.seconds:g}")
        print(f"  sent={sent} acknowledged={acknowledged} "
              f"unacknowledged={result['unacknowledged']} "
              f"lost={max(0, acknowledged - logged)} (Event log holds {logged})")
        print(f"  delay ms: p50={result['p50_ms']} p99={result['p99_ms']} max={result['max_ms']}")
        print(f"  longest window-thread hold during the stream: {longest[0]:.1f} ms "
              f"(its own CPU {longest[1]:.1f} ms, waiting for a processor {longest[2]:.1f} ms); "
              f"{max(before, default=0):.1f} ms in start-up")
        print(f"  console wrote {(written_after - written_before) / max(1, sent) / 1024:.1f} kB "
              f"per SMS, used {cpu_after - cpu_before:.1f} s CPU during the stream")

    def cleanup(self):
        for process in (self.console, self.sim):
            if process is not None and process.poll() is None:
                process.kill()
                process.wait()
        if self.args.keep:
            print(f"flood: folder kept: {self.work}", file=sys.stderr)
        else:
            shutil.rmtree(self.work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--devices", type=int, default=10000)
    parser.add_argument("--rate", type=float, default=200.0, help="SMS per second")
    parser.add_argument("--seconds", type=float, default=60.0)
    parser.add_argument("--build", default="build")
    parser.add_argument("--keep", action="store_true", help="keep the run's folder")
    args = parser.parse_args()
    if args.devices < 1 or args.devices > 999999 or args.rate <= 0 or args.seconds <= 0:
        parser.error("devices 1 to 999999, a positive rate and a positive time")
    flood = Flood(args)
    try:
        flood.run()
    finally:
        flood.cleanup()


if __name__ == "__main__":
    main()
