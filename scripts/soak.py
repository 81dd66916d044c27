#!/usr/bin/env python3
"""Soak: the real console against the simulated controller for a given time.

A random SMS stream (single messages and bursts, registered and unknown senders, low batteries
and restores, text that means nothing), the simulator ended and started again at random, a
periodic test made due a little after every start of the console with random test-call
answers, and the console stopped by SIGTERM or SIGKILL and started again, as its service
manager would. The soak plays that manager: the console reports to its notification socket
(ready, watchdog pings, stopping).

At the end every SMS the console acknowledged must be in the Event log, once and in the order
of the acknowledgements; every start and every kill must be there too. The trend of the
console's resident memory, open files and threads (first quarter against last) is printed.
Exits 1 when a check fails, 2 on wrong usage.

Each SMS is known by what the simulator prints: "> X<sender>#<text>" when it goes out on the
line and "< X" for each acknowledgement, which the console sends for its packets in order of
arrival. An acknowledgement therefore belongs to the oldest SMS not yet acknowledged, as long as
both went over the same connection; the connect sequence's version request ("< V") starts a new
one, and SMS that the last connection did not acknowledge are counted as not acknowledged
(a controller keeps those). SMS are only sent while the console is connected and not being
stopped, and a device does not send again within RECENT SMS, so that an SMS the
console recorded but had no time to acknowledge is told apart from the next one.
"""

import argparse
import collections
import os
import random
import selectors
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time

DEVICES = 30  # a periodic test of them all takes about 40 s
MAX_BURST = 18
RECENT = MAX_BURST + 2  # more than a burst and a single SMS can leave unacknowledged
LOW_BATTERY = "Ниско батерийно захранване"
RESTORED = "Възстановяване на  батерийно захранване"  # two blanks, as the console words it
SERVICE_STARTED = "Сървис стартиран"
SERVICE_KILLED = "Сървис килнат"
TEST_STARTED = "Периодичен тест стартиран"
TEST_ENDED = "Периодичен тест завършен"
TEST_STOPPED = "Тест прекъснат"
# A port number with no fixed device behind it: without the simulator's link the console finds
# no port, rather than opening a real serial line.
PORT = 200
WATCHDOG_USEC = 30_000_000  # as the user unit's WatchdogSec
SAMPLE_EVERY = 5.0
STOP_WAIT = 30.0


def device_name(i):
    return f"Лампа {i}"


def device_phone(i):
    return f"0888{200000 + i}"


def now():
    return time.monotonic()


class Sms:
    def __init__(self, sender, text, expected):
        self.sender = sender
        self.text = text
        self.expected = expected  # (device name, event) the Event log must show, or None
        self.acked = False
        self.sent = False
        self.connection = None  # number of the connection that carried it


class Soak:
    def __init__(self, args):
        self.args = args
        self.rng = random.Random(args.seed)
        self.bin = os.path.realpath(os.path.join(args.build, "bin"))
        self.work = tempfile.mkdtemp(prefix="varnel-soak-")
        self.program = os.path.join(self.work, "program")
        self.tools = os.path.join(self.work, "tools")
        self.failures = []
        self.finishing = False
        self.selector = selectors.DefaultSelector()
        # Simulator.
        self.sim = None
        self.sim_pending = b""
        self.sim_stopping = False
        self.sim_back_at = None
        self.sim_gaps = []
        self.sim_up_since = None
        # Console.
        self.console = None
        self.console_kind = None  # the signal it was sent, while stopping
        self.console_signal_at = None
        self.console_back_at = None
        self.console_started_at = None
        self.ready = False
        self.stopping_seen = False
        self.last_ping = None
        self.run_connected = False
        self.unconnected_noted = False
        self.longest_ping_gap = 0.0
        self.starts = 0
        self.kills = {"SIGTERM": 0, "SIGKILL": 0}
        self.crashes = 0
        self.ready_times = []
        self.unconnected_runs = 0  # runs that did not connect though the controller was there
        # SMS bookkeeping.
        self.written = collections.deque()  # given to the simulator, not yet on the line
        self.outstanding = collections.deque()  # on the line, not yet acknowledged
        self.all_sms = []
        self.recent_devices = collections.deque(maxlen=RECENT)
        self.connected = False
        self.connections = 0
        self.killed_connections = set()  # ended by a SIGKILL of the console
        self.stray_acks = 0
        self.test_calls = 0
        self.test_answers = collections.Counter()
        self.samples = []  # (time, rss kB, open files, threads, run index)

    # ---- set-up ------------------------------------------------------------------------------

    def prepare(self):
        """A program folder of our own: a copy of the console, its settings and a site."""
        os.makedirs(os.path.join(self.program, "ports"))
        shutil.copy2(os.path.join(self.bin, "varnel"), self.program)
        # The tools too: a build during the soak changes none of the programs it runs.
        os.makedirs(self.tools)
        for tool in ("varnel-modem-sim", "varnel-tables"):
            shutil.copy2(os.path.join(self.bin, tool), self.tools)
        for name in os.listdir(self.bin):
            if name.endswith(".lng"):
                shutil.copy2(os.path.join(self.bin, name), self.program)
        rows = [(str(i + 1), device_name(i), device_phone(i)) for i in range(DEVICES)]
        self.import_table("clients", ["№", "Име", "Телефон"], rows)
        self.import_table("Devices", ["№", "Име", "Телефон", "Статус", "Батерия"],
                          [row + ("", "") for row in rows], ".bin")
        wall = int(time.time())
        self.write_ini({"Port": {"COM": str(PORT)},
                        "Settings": {"LastAlarm": str(wall - 3600),
                                     "NextAlarm": str(wall + 3600)}})
        # Home, data, configuration and runtime folders of its own: no hand-over to a console
        # running elsewhere on this machine, no file outside the soak's folder.
        home = os.path.join(self.work, "home")
        runtime = os.path.join(self.work, "runtime")
        os.makedirs(home)
        os.makedirs(runtime, mode=0o700)
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("XDG_", "NOTIFY_", "WATCHDOG_", "DBUS_", "LISTEN_"))
               and k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update(HOME=home, XDG_RUNTIME_DIR=runtime,
                   XDG_DATA_HOME=os.path.join(home, ".local/share"),
                   XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_CACHE_HOME=os.path.join(home, ".cache"),
                   XDG_STATE_HOME=os.path.join(home, ".local/state"),
                   QT_QPA_PLATFORM="offscreen",
                   NOTIFY_SOCKET=os.path.join(self.work, "notify"),
                   WATCHDOG_USEC=str(WATCHDOG_USEC))
        self.env = env
        self.notify = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        self.notify.bind(env["NOTIFY_SOCKET"])
        self.notify.setblocking(False)
        self.selector.register(self.notify, selectors.EVENT_READ, "notify")
        self.console_log = open(os.path.join(self.work, "console.log"), "ab")
        self.sim_log = open(os.path.join(self.work, "simulator.log"), "ab")
        self.resources = open(os.path.join(self.work, "resources.csv"), "w", buffering=1)
        self.resources.write("seconds,run,rss_kB,open_files,threads\n")

    def import_table(self, name, header, rows, suffix=".dbt"):
        csv = os.path.join(self.work, name + ".csv")
        with open(csv, "w", encoding="utf-8-sig", newline="") as out:
            for row in [header] + rows:
                out.write(",".join(row) + "\r\n")
        subprocess.run([os.path.join(self.tools, "varnel-tables"), "import", csv,
                        os.path.join(self.program, name + suffix)], check=True)

    def ini_path(self):
        return os.path.join(self.program, "varnel.ini")

    def write_ini(self, sections):
        with open(self.ini_path(), "wb") as out:
            for section, keys in sections.items():
                out.write(f"[{section}]\r\n".encode())
                for key, value in keys.items():
                    out.write(f"{key}={value}\r\n".encode())

    def set_ini(self, section, key, value):
        """Changes one key of the console's settings file, the console not running."""
        with open(self.ini_path(), "rb") as f:
            lines = f.read().decode("cp1251").splitlines()
        current, done = None, False
        for i, line in enumerate(lines):
            stripped = line.strip()
            if stripped.startswith("["):
                if current == section.lower() and not done:
                    lines.insert(i, f"{key}={value}")
                    done = True
                    break
                current = stripped.strip("[]").strip().lower()
            elif current == section.lower() and stripped.partition("=")[0].strip().lower() \
                    == key.lower():
                lines[i] = f"{key}={value}"
                done = True
                break
        if not done:
            if current != section.lower():
                lines.append(f"[{section}]")
            lines.append(f"{key}={value}")
        temporary = self.ini_path() + ".soak"
        with open(temporary, "wb") as f:
            f.write(("\r\n".join(lines) + "\r\n").encode("cp1251"))
        os.replace(temporary, self.ini_path())

    def fail(self, message):
        self.failures.append(message)
        self.say("FAULT: " + message)

    def say(self, message):
        elapsed = now() - self.began if hasattr(self, "began") else 0.0
        print(f"[{elapsed / 60:6.2f} min] {message}", flush=True)

    # ---- the simulator -----------------------------------------------------------------------

    def start_sim(self):
        self.sim = subprocess.Popen(
            [os.path.join(self.tools, "varnel-modem-sim"), "--link",
             os.path.join(self.program, "ports", f"COM{PORT}"), "--delay", "300"],
            cwd=self.work, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.sim_log)
        os.set_blocking(self.sim.stdout.fileno(), False)
        self.selector.register(self.sim.stdout, selectors.EVENT_READ, "sim")
        self.sim_pending = b""
        self.sim_stopping = False
        self.sim_back_at = None
        self.sim_up_since = now()
        self.randomise_answers()

    def stop_sim(self):
        self.connected = False
        self.sim_stopping = True
        self.sim.send_signal(signal.SIGTERM)

    def sim_command(self, line):
        try:
            self.sim.stdin.write(line.encode() + b"\n")
            self.sim.stdin.flush()
        except BrokenPipeError:
            pass

    def randomise_answers(self):
        """Test-call answers for the next test: mostly passed, some failed, one at most silent
        (the console waits a whole minute for a silent device)."""
        silent = self.rng.randrange(DEVICES) if self.rng.random() < 0.3 else None
        for i in range(DEVICES):
            answer = "fail" if self.rng.random() < 0.15 else "ok"
            if i == silent:
                answer = "silent"
            self.sim_command(f"answer {device_phone(i)}={answer}")

    def read_sim(self):
        chunk = os.read(self.sim.stdout.fileno(), 65536)
        if not chunk:
            self.sim_ended()
            return
        self.sim_log.write(chunk)
        self.sim_pending += chunk
        *lines, self.sim_pending = self.sim_pending.split(b"\n")
        for line in lines:
            self.sim_line(line.decode("utf-8", "replace"))

    def sim_line(self, line):
        if line.startswith("> X"):
            sms = self.written.popleft() if self.written else None
            if sms is None or line != f"> X{sms.sender}#{sms.text}":
                self.fail(f"the simulator sent {line!r}, not the SMS given to it")
                return
            sms.sent = True
            sms.connection = self.connections
            self.outstanding.append(sms)
        elif line == "< X":
            if self.outstanding:
                self.outstanding.popleft().acked = True
            else:
                self.stray_acks += 1
                self.fail("an acknowledgement for no SMS on this connection")
        elif line == "< V":
            # A new connection: what the last one did not acknowledge it never will.
            self.outstanding.clear()
            self.connections += 1
            self.run_connected = True
            self.connected = self.console is not None and self.console_kind is None
        elif line.startswith("< D"):
            self.test_calls += 1
        elif line in ("> EF1", "> EF0"):
            self.test_answers[line[2:]] += 1

    def sim_ended(self):
        self.selector.unregister(self.sim.stdout)
        code = self.sim.wait()
        self.connected = False
        self.outstanding.clear()
        self.written.clear()  # never on the line
        self.sim_up_since = None
        if not self.sim_stopping:
            self.fail(f"the simulator ended by itself (exit code {code})")
        self.sim = None
        if not self.finishing:
            gap = self.rng.uniform(5, 60)
            self.sim_gaps.append(gap)
            self.sim_back_at = now() + gap
            self.say(f"simulator ended; back in {gap:.0f} s")

    # ---- the console -------------------------------------------------------------------------

    def start_console(self):
        # A periodic test due a little after this start (the last one an hour ago).
        wall = int(time.time())
        due = self.rng.uniform(*self.test_delay)
        self.set_ini("Settings", "LastAlarm", str(wall - 3600))
        self.set_ini("Settings", "NextAlarm", str(wall + int(due)))
        if self.sim is not None:
            self.randomise_answers()
        self.console_log.write(f"---- start {self.starts + 1}\n".encode())
        self.console_log.flush()
        self.console = subprocess.Popen([os.path.join(self.program, "varnel")], cwd=self.program,
                                        env=self.env, stdin=subprocess.DEVNULL,
                                        stdout=self.console_log, stderr=subprocess.STDOUT)
        self.starts += 1
        self.console_started_at = now()
        self.console_kind = None
        self.console_back_at = None
        self.ready = False
        self.stopping_seen = False
        self.last_ping = None
        self.run_connected = False
        self.unconnected_noted = False

    def signal_console(self, kind):
        self.connected = False
        self.console_kind = kind
        self.console_signal_at = now()
        self.kills[kind] += 1
        if kind == "SIGKILL":
            self.killed_connections.add(self.connections)
        self.console.send_signal(getattr(signal, kind))
        self.say(f"console sent {kind}")

    def check_console(self):
        code = self.console.poll()
        if code is None:
            if self.console_kind == "SIGTERM" and now() - self.console_signal_at > STOP_WAIT:
                self.fail(f"the console did not end within {STOP_WAIT:.0f} s of SIGTERM")
                self.console.kill()
            elif self.console_kind is None and self.ready \
                    and now() - self.last_ping > WATCHDOG_USEC / 1e6:
                self.fail(f"no watchdog ping for {now() - self.last_ping:.0f} s")
                self.last_ping = now()
            elif not self.ready and now() - self.console_started_at > 60:
                self.fail("the console was not ready within 60 s of its start")
                self.console_started_at = now()
            return
        if self.console_kind == "SIGTERM":
            if code != 0:
                self.fail(f"the console ended with {code} after SIGTERM, not 0")
            if not self.stopping_seen:
                self.fail("the console did not say STOPPING=1 on SIGTERM")
        elif self.console_kind == "SIGKILL":
            if code != -signal.SIGKILL:
                self.fail(f"the killed console ended with {code}")
        else:
            self.crashes += 1
            self.fail(f"the console ended by itself with {code}")
        self.console = None
        self.connected = False
        self.console_back_at = now() + self.rng.uniform(1, 5)

    def note_unconnected(self):
        """A run that has not connected although the controller has been there for 30 s."""
        if self.console is None or self.console_kind is not None or self.run_connected \
                or self.unconnected_noted or self.sim_up_since is None:
            return
        if now() - max(self.sim_up_since, self.console_started_at) > 30:
            self.unconnected_noted = True
            self.unconnected_runs += 1
            self.say("NOTE: the controller has been there for 30 s and the console, started "
                     "while it was away, has not connected")

    def read_notify(self):
        while True:
            try:
                datagram = self.notify.recv(4096)
            except BlockingIOError:
                return
            for line in datagram.decode("utf-8", "replace").split("\n"):
                if self.console is None:
                    continue
                if line == "READY=1" and not self.ready:
                    self.ready = True
                    self.last_ping = now()
                    self.ready_times.append(now() - self.console_started_at)
                elif line == "WATCHDOG=1" and self.last_ping is not None:
                    self.longest_ping_gap = max(self.longest_ping_gap, now() - self.last_ping)
                    self.last_ping = now()
                elif line == "STOPPING=1":
                    self.stopping_seen = True

    def sample(self):
        pid = self.console.pid
        try:
            with open(f"/proc/{pid}/status") as f:
                fields = dict(line.split(":", 1) for line in f if ":" in line)
            files = len(os.listdir(f"/proc/{pid}/fd"))
        except (FileNotFoundError, ProcessLookupError):
            return
        if "VmRSS" not in fields:  # ending
            return
        rss = int(fields["VmRSS"].split()[0])
        threads = int(fields["Threads"])
        self.samples.append((now(), rss, files, threads, self.starts))
        self.resources.write(f"{now() - self.began:.1f},{self.starts},{rss},{files},{threads}\n")

    # ---- the SMS stream ----------------------------------------------------------------------

    def make_sms(self):
        roll = self.rng.random()
        if roll < 0.85:
            free = [i for i in range(DEVICES) if i not in self.recent_devices]
            device = self.rng.choice(free)
            self.recent_devices.append(device)
            sender = "+359" + device_phone(device)[1:]
            if roll < 0.55:
                text = self.rng.choice(["020", "020", "BAT 020"])
                return Sms(sender, text, (device_name(device), LOW_BATTERY))
            if roll < 0.78:
                return Sms(sender, "021", (device_name(device), RESTORED))
            # A registered device that says nothing the console knows.
            return Sms(sender, self.rng.choice(["OK", "Здравейте", "TEST"]), None)
        # Unknown senders: numbers nobody registered, and a registered one in national form,
        # which is not how the controller gives senders.
        sender = self.rng.choice(["+359777" + f"{self.rng.randrange(10**6):06d}",
                                  device_phone(self.rng.randrange(DEVICES))])
        return Sms(sender, self.rng.choice(["020", "021", "Здравейте"]), None)

    def send(self, count):
        lines = []
        for _ in range(count):
            sms = self.make_sms()
            self.all_sms.append(sms)
            self.written.append(sms)
            lines.append(f"sms {sms.sender} {sms.text}")
        self.sim_command("\n".join(lines))

    # ---- the run -----------------------------------------------------------------------------

    def run(self):
        minutes = self.args.minutes
        seconds = minutes * 60
        # Console restarts every few minutes (a short soak still sees both kinds), a test due
        # soon after each start, the simulator away now and then.
        restart_every = (min(max(seconds / 6, 60), 180), min(max(seconds / 3, 100), 540))
        self.test_delay = (10, min(max(seconds / 15, 20), 240))
        sim_every = (min(max(seconds / 8, 45), 120), min(max(seconds / 4, 90), 360))
        # Fewer SMS in a long soak, so the Event log is never trimmed under the check.
        mean_gap = max(2.0, seconds * 3 / 20000)

        self.prepare()
        self.say(f"soak of {minutes:g} min, seed {self.args.seed}, folder {self.work}")
        self.began = now()
        end = self.began + seconds
        self.start_sim()
        self.start_console()
        next_restart = now() + self.rng.uniform(*restart_every)
        next_sim_stop = now() + self.rng.uniform(*sim_every)
        next_sms = now() + self.rng.expovariate(1 / mean_gap)
        next_burst = now() + self.rng.uniform(20, 90)
        next_sample = now()
        pending_signal = None

        while now() < end:
            for key, _ in self.selector.select(timeout=0.2):
                if key.data == "sim":
                    self.read_sim()
                else:
                    self.read_notify()
            t = now()
            if self.console is not None:
                self.check_console()
                self.note_unconnected()
            elif t >= self.console_back_at:
                self.start_console()
            if self.sim is None and t >= self.sim_back_at:
                self.start_sim()
                next_sim_stop = now() + self.rng.uniform(*sim_every)
            if self.console is not None and self.console_kind is None and t >= next_sample:
                self.sample()
                next_sample = t + SAMPLE_EVERY
            if t >= next_restart and self.console is not None and self.console_kind is None:
                # Half the stops come in the middle of a burst.
                kind = self.restart_kind()
                signal_at = t
                if self.connected and self.rng.random() < 0.5:
                    self.send(self.rng.randint(5, MAX_BURST))
                    signal_at = t + self.rng.uniform(0.02, 0.3)
                pending_signal = (kind, signal_at)
                next_restart = t + self.rng.uniform(*restart_every)
            if pending_signal is not None and t >= pending_signal[1]:
                if self.console is not None and self.console_kind is None:
                    self.signal_console(pending_signal[0])
                pending_signal = None
            if t >= next_sim_stop and self.sim is not None and not self.sim_stopping:
                self.say("simulator sent SIGTERM")
                self.stop_sim()
            if self.connected and t >= next_sms:
                self.send(1)
                next_sms = t + self.rng.expovariate(1 / mean_gap)
            if self.connected and t >= next_burst:
                self.send(self.rng.randint(5, MAX_BURST))
                next_burst = t + self.rng.uniform(20, 90)
        self.finish()

    def restart_kind(self):
        # Random, but a short soak must see both.
        if self.kills["SIGKILL"] == 0 and self.kills["SIGTERM"] > 0:
            return "SIGKILL"
        if self.kills["SIGTERM"] == 0 and self.kills["SIGKILL"] > 0:
            return "SIGTERM"
        return self.rng.choice(["SIGTERM", "SIGKILL"])

    def pump(self, seconds, until=lambda: False):
        deadline = now() + seconds
        while now() < deadline and not until():
            for key, _ in self.selector.select(timeout=0.1):
                if key.data == "sim":
                    self.read_sim()
                else:
                    self.read_notify()
            if self.console is not None:
                self.check_console()

    def finish(self):
        """The last acknowledgements, then a clean stop, so "Log.dbt" holds the whole log."""
        self.finishing = True
        self.say("soak time over: last acknowledgements, then SIGTERM")
        self.pump(10, lambda: not self.outstanding and not self.written)
        if self.console is None or self.console_kind is not None:
            self.pump(STOP_WAIT, lambda: self.console is None)
            self.start_console()
        self.pump(60, lambda: self.ready)
        self.signal_console("SIGTERM")
        self.kills["SIGTERM"] -= 1  # the final stop is not one of the soak's restarts
        self.pump(STOP_WAIT + 1, lambda: self.console is None)
        if self.sim is not None:
            self.stop_sim()
            self.pump(10, lambda: self.sim is None)

    def stop_everything(self):
        for process in (self.console, self.sim):
            if process is not None and process.poll() is None:
                process.kill()
                process.wait()

    # ---- the checks --------------------------------------------------------------------------

    def read_log(self):
        """The Event log's rows, as "Log.dbt" holds them after a clean stop."""
        shown = subprocess.run([os.path.join(self.tools, "varnel-tables"), "show",
                                os.path.join(self.program, "Log.dbt")],
                               check=True, capture_output=True).stdout.decode("utf-8")
        return [line.split("\t") for line in shown.split("\n")[1:] if line]

    def check_log(self):
        rows = self.read_log()
        events = [row[2] if len(row) > 2 else "" for row in rows]
        logged = [(row[1], row[2]) for row in rows
                  if len(row) > 2 and row[2] in (LOW_BATTERY, RESTORED)]
        sent = [sms for sms in self.all_sms if sms.sent]
        acked = [sms for sms in sent if sms.acked]
        # Walk the SMS in the order they went out: an acknowledged one must be the next SMS
        # entry of the log; one that was not acknowledged may be there (recorded, then the
        # console stopped before its acknowledgement went out) or not. An entry that belongs to
        # none of the next SMS (whose devices all differ) is a duplicate or out of place.
        calling = [sms for sms in sent if sms.expected is not None]
        position, lost, unacked_logged, misplaced = 0, [], 0, []
        for i, sms in enumerate(calling):
            while position < len(logged) and logged[position] != sms.expected \
                    and logged[position] not in [x.expected for x in calling[i + 1:i + RECENT]]:
                misplaced.append(logged[position])
                position += 1
            if position < len(logged) and logged[position] == sms.expected:
                position += 1
                unacked_logged += not sms.acked
            elif sms.acked:
                lost.append(sms)
        misplaced += logged[position:]
        expected_acked = sum(1 for sms in acked if sms.expected is not None)
        self.say(f"SMS: {len(self.all_sms)} given to the simulator, {len(sent)} sent on the "
                 f"line, {len(acked)} acknowledged, {len(sent) - len(acked)} not acknowledged "
                 f"(line or console going down); {self.stray_acks} acknowledgements of nothing")
        self.say(f"Event log: {len(logged)} SMS entries; {expected_acked} acknowledged SMS "
                 f"called for one, {expected_acked - len(lost)} found once and in order, "
                 f"{len(lost)} lost, {len(misplaced)} duplicated or out of place, "
                 f"{unacked_logged} recorded though not acknowledged")
        # An acknowledgement goes out before its SMS is recorded: a kill in between loses it.
        last_acked = {sms.connection: sms for sms in acked}
        at_kill = [sms for sms in lost if sms.connection in self.killed_connections
                   and last_acked[sms.connection] is sms]
        if at_kill:
            self.say(f"  {len(at_kill)} of the lost were the last SMS acknowledged before a "
                     f"SIGKILL: acknowledged, then killed before they were recorded")
        for sms in lost[:10]:
            self.say(f"  lost: {sms.sender} {sms.text} -> {sms.expected}"
                     + (" (at a SIGKILL)" if sms in at_kill else ""))
        for entry in misplaced[:10]:
            self.say(f"  duplicated or out of place: {entry}")
        if lost:
            self.fail(f"{len(lost)} acknowledged SMS missing from the Event log")
        if misplaced:
            self.fail(f"{len(misplaced)} Event log entries duplicated or out of order")
        # Every start by the "service manager" and every run without exit steps.
        started, killed = events.count(SERVICE_STARTED), events.count(SERVICE_KILLED)
        runs_without_exit = self.kills["SIGKILL"] + self.crashes
        self.say(f"Event log: {started} \"{SERVICE_STARTED}\" for {self.starts} starts, "
                 f"{killed} \"{SERVICE_KILLED}\" for {runs_without_exit} runs without exit steps")
        if started != self.starts:
            self.fail(f"{started} starts in the Event log, {self.starts} made")
        if killed != runs_without_exit:
            self.fail(f"{killed} killed runs in the Event log, {runs_without_exit} made")
        self.say(f"periodic tests: {events.count(TEST_STARTED)} started, "
                 f"{events.count(TEST_ENDED)} completed, {events.count(TEST_STOPPED)} stopped "
                 f"by a restart; {self.test_calls} test calls, answered "
                 f"{self.test_answers['EF1']} passed, {self.test_answers['EF0']} failed")

    def report_restarts(self):
        gaps = self.sim_gaps
        self.say(f"restarts: console {self.kills['SIGTERM']} by SIGTERM, "
                 f"{self.kills['SIGKILL']} by SIGKILL, {self.crashes} by itself; simulator "
                 f"{len(gaps)} times away"
                 + (f" ({min(gaps):.0f}-{max(gaps):.0f} s)" if gaps else "")
                 + f"; {self.connections} connections")
        if self.unconnected_runs:
            self.say(f"NOTE: {self.unconnected_runs} console runs did not connect when the "
                     f"controller came: started while it was away, the console does not look "
                     f"for it")
        if self.ready_times:
            self.say(f"console ready after {min(self.ready_times):.1f}-"
                     f"{max(self.ready_times):.1f} s; longest gap between watchdog pings "
                     f"{self.longest_ping_gap:.1f} s")

    def report_resources(self):
        if len(self.samples) < 8:
            self.say("too few samples for a trend")
            return
        def trend(samples, label):
            quarter = (samples[-1][0] - samples[0][0]) / 4
            first = [s for s in samples if s[0] <= samples[0][0] + quarter]
            last = [s for s in samples if s[0] >= samples[-1][0] - quarter]
            if not first or not last:
                return
            self.say(f"{label}: first quarter {len(first)} samples, last quarter {len(last)}")
            for index, name in ((1, "resident memory kB"), (2, "open files"), (3, "threads")):
                a = statistics.mean(s[index] for s in first)
                b = statistics.mean(s[index] for s in last)
                change = (b - a) / a * 100 if a else 0.0
                self.say(f"  {name:19} mean {a:9.1f} -> {b:9.1f} ({change:+.1f} %), max "
                         f"{max(s[index] for s in first)} -> {max(s[index] for s in last)}")

        trend(self.samples, "console over the whole soak (restarts included)")
        # The longest single run shows growth that restarts would hide.
        by_run = collections.defaultdict(list)
        for s in self.samples:
            by_run[s[4]].append(s)
        longest = max(by_run.values(), key=lambda run: run[-1][0] - run[0][0])
        trend(longest, f"longest single run ({(longest[-1][0] - longest[0][0]) / 60:.1f} min)")

    def report_errors(self):
        self.console_log.flush()
        with open(os.path.join(self.work, "console.log"), "rb") as f:
            said = f.read().decode("utf-8", "replace").splitlines()
        errors = [line for line in said if line.startswith("<3>")]
        self.say(f"console: {len(errors)} error messages on standard error")
        for line in collections.Counter(errors).most_common(5):
            self.say(f"  {line[1]} x {line[0]}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("minutes", type=float)
    parser.add_argument("--build", default="build", help="build folder (default: build)")
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--keep", action="store_true", help="keep the soak's folder")
    args = parser.parse_args()
    if args.minutes <= 0:
        parser.error("MINUTES must be more than 0")
    if args.seed is None:
        args.seed = random.randrange(10**6)
    for program in ("varnel", "varnel-modem-sim", "varnel-tables"):
        if not os.access(os.path.join(args.build, "bin", program), os.X_OK):
            parser.error(f"missing {args.build}/bin/{program}: build varnel, varnel-modem-sim "
                         "and varnel-tables first")

    # A stop from outside still ends the console and the simulator.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    soak = Soak(args)
    try:
        soak.run()
        soak.report_restarts()
        soak.check_log()
        soak.report_resources()
        soak.report_errors()
    except BaseException:
        soak.stop_everything()
        soak.failures.append("the soak itself broke off")
        raise
    finally:
        passed = not soak.failures
        soak.say("PASS" if passed else f"FAIL ({len(soak.failures)} faults)")
        if passed and not args.keep:
            shutil.rmtree(soak.work, ignore_errors=True)
        else:
            soak.say(f"files kept in {soak.work}")
    sys.exit(0 if passed else 1)


if __name__ == "__main__":
    main()
