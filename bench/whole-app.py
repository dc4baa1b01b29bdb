#!/usr/bin/python3
# The whole-application benchmark's measuring half (bench/whole-app.sh sets up the peers, the
# keyring and the X server, then runs this): it starts the application signed in and connected to
# the large account with the GUI probe (bench/GuiProbe.c) loaded, goes from screen to screen with
# the mouse as a person would (clicks and wheel turns through xdotool at the places a first,
# accessible run found), and prints per screen:
#   first frame    from the click to the end of the first stretch of the GUI thread that put the
#                  new screen on the window (a quarter of it at least)
#   longest block  the longest stretch of the GUI thread between the click and the screen settled
#   scroll frames  the GUI thread's time for each frame while the wheel turns: p50, p95, max
#   idle           over the idle time on the screen: CPU per minute (every thread), the longest
#                  block meanwhile (the inbox's minute look and the activity refresh fall in it),
#                  and the resident memory at its end
# and the start-up with the kept session: from exec to the end of the stretch that put the first
# window's worth on screen after the window turned to the main view (its second page: the first is
# its background, until the keyring answers).
# Measured runs have no accessibility bridge, as most people run the application; only the first
# run, which finds the places to click, has it.
import argparse
import json
import re
import os
import signal
import statistics
import subprocess
import sys
import time

MS = 1_000_000
SCREEN_PIXELS = 1280 * 800 // 4


class Probe:
    """What the probe wrote so far: busy stretches, with what they put on screen, the images put on
    screen and the pages stacked widgets turned to."""

    def __init__(self, path):
        self.path = path
        self.offset = 0
        self.busy = []      # (start, end, frames, pixels)
        self.frames = []    # (at, pixels)
        self.pages = []     # at

    def read(self):
        try:
            with open(self.path) as f:
                f.seek(self.offset)
                text = f.read()
        except FileNotFoundError:
            return
        complete = text.rfind("\n") + 1
        self.offset += len(text[:complete].encode())
        for line in text[:complete].splitlines():
            kind, *values = line.split()
            if kind == "busy":
                self.busy.append(tuple(int(value) for value in values[:4]))
            elif kind == "frame":
                self.frames.append((int(values[0]), int(values[1])))
            elif kind == "page":
                self.pages.append(int(values[0]))

    def first_frame_after(self, at, pixels=0):
        """The end of the first stretch after at that put at least pixels on screen (and anything)."""
        later = [e for s, e, frames, put in self.busy if e >= at and frames > 0 and put >= pixels]
        return min(later) if later else None

    def screen_put_after(self, at, pixels):
        """The end of the first stretch that put at least pixels on screen after at, counting only
        what it put there after at (a stretch may paint the window's background, then turn a page)."""
        for s, e, _, _ in self.busy:
            if e >= at and sum(put for t, put in self.frames if max(s, at) <= t <= e) >= pixels:
                return e
        return None

    def longest_block(self, start, end):
        spans = [e - s for s, e, _, _ in self.busy if s >= start and e <= end]
        return max(spans) if spans else 0

    def frame_costs(self, start, end):
        return [e - s for s, e, frames, _ in self.busy if frames > 0 and s >= start and e <= end]


def now():
    return time.monotonic_ns()


class Application:
    def __init__(self, options, run, accessible):
        self.options = options
        self.probe = Probe(os.path.join(options.work, "probe-%s.log" % run))
        environment = dict(os.environ)
        environment.update({"HOME": options.home, "XDG_CONFIG_HOME": options.home + "/.config",
                            "XDG_STATE_HOME": options.home + "/.local/state", "XDG_CACHE_HOME": options.home + "/.cache",
                            "TMPDIR": options.work + "/tmp", "LD_PRELOAD": options.probe,
                            "TESSARONT_PROBE": self.probe.path})
        if accessible:
            environment["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        self.log = open(os.path.join(options.work, "app-%s.log" % run), "w")
        self.started = now()
        self.process = subprocess.Popen([options.app], env=environment, stdout=self.log, stderr=subprocess.STDOUT,
                                        stdin=subprocess.DEVNULL)

    def alive(self):
        return self.process.poll() is None

    def settle(self, since, quiet=2.0, limit=90.0):
        """Waits until the GUI thread has had no stretch of 2 ms or more, and put no frame, for quiet seconds."""
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            if not self.alive():
                raise RuntimeError("the application ended; its log: " + self.log.name)
            self.probe.read()
            last = since
            for start, end, frames, _ in self.probe.busy:
                if end > last and (end - start >= 2 * MS or frames > 0):
                    last = end
            if now() - last >= quiet * 1e9:
                return last
            time.sleep(0.1)
        return now()

    def threads(self):
        """CPU nanoseconds of each thread alive now, by thread id, with the thread's name."""
        found = {}
        for task in os.listdir("/proc/%d/task" % self.process.pid):
            try:
                with open("/proc/%d/task/%s/schedstat" % (self.process.pid, task)) as f:
                    spent = int(f.read().split()[0])
                with open("/proc/%d/task/%s/comm" % (self.process.pid, task)) as f:
                    name = f.read().strip()
            except (FileNotFoundError, ProcessLookupError):
                continue
            found[task] = (name + ("(GUI)" if task == str(self.process.pid) else ""), spent)
        return found

    @staticmethod
    def spent(before, after):
        """CPU nanoseconds by thread name between two readings: a thread new in after counts all of its
        time; one that ended between them is left out, so nothing counts negative."""
        names = {}
        for task, (name, spent) in after.items():
            names[name] = names.get(name, 0) + spent - (before[task][1] if task in before else 0)
        return names

    def resident_mib(self):
        with open("/proc/%d/status" % self.process.pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024
        return 0

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()


def xdotool(*arguments):
    subprocess.run(["xdotool", *[str(a) for a in arguments]], check=True)


class Driver:
    """The AT-SPI agent of the tests, for the first run only."""

    def __init__(self, script, pid):
        self.process = subprocess.Popen(["/usr/bin/python3", script], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True)
        self.call({"op": "attach", "pid": pid, "timeout": 60})

    def call(self, request):
        self.process.stdin.write(json.dumps(request) + "\n")
        self.process.stdin.flush()
        answer = json.loads(self.process.stdout.readline())
        if not answer.get("ok"):
            raise RuntimeError("%s: %s" % (json.dumps(request), answer.get("error")))
        return answer

    def centre(self, **request):
        box = self.call({"op": "extents", "timeout": 60, **request})
        return [box["x"] + box["width"] // 2, box["y"] + box["height"] // 2]

    def control(self, name):
        """The role of the showing control named name (not a label with the same words)."""
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            for entry in self.call({"op": "names"})["names"]:
                if entry["name"] == name and entry["role"] != "label":
                    return entry["role"]
            time.sleep(0.5)
        raise RuntimeError("no control named " + name)

    def close(self):
        self.process.stdin.close()
        self.process.wait()


SECTIONS = ["Inbox", "Projects", "Journal", "Summary", "Settings"]


def calibrate(options):
    """Where the screens' controls and lists are, found over AT-SPI in an accessible run."""
    app = Application(options, "places", accessible=True)
    driver = Driver(options.driver, app.process.pid)
    places = {}
    try:
        for section in SECTIONS:
            places[section] = driver.centre(role="radio button", nameStarts=section)
        places["inbox list"] = driver.centre(role="list", name=options.inbox_list)
        driver.call({"op": "press", "role": "radio button", "nameStarts": "Projects"})
        places["project"] = driver.centre(role="push button", nameStarts=options.project)
        driver.call({"op": "press", "role": "push button", "nameStarts": options.project, "timeout": 60})
        tab = driver.control("Connections")
        places["connections tab"] = driver.centre(role=tab, name="Connections")
        driver.call({"op": "press", "role": tab, "name": "Connections", "timeout": 60})
        driver.call({"op": "find", "nameStarts": options.connection, "timeout": 60})
        places["project page"] = driver.centre(name="Connection list")
        driver.call({"op": "press", "role": "radio button", "nameStarts": "Journal"})
        places["journal list"] = driver.centre(role="list", name=options.journal_list)
    finally:
        driver.close()
        app.stop()
    return places


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(share * (len(ordered) - 1))))]


def frames_line(costs):
    if not costs:
        return "no frames"
    return "%d frames, p50 %.1f ms, p95 %.1f ms, max %.1f ms" % (
        len(costs), percentile(costs, 0.5) / MS, percentile(costs, 0.95) / MS, max(costs) / MS)


def measure(options, places, run):
    app = Application(options, "run%d" % run, accessible=False)
    rows = []
    try:
        settled = app.settle(app.started)
        probe = app.probe
        pages = [at for at in probe.pages if at >= app.started]
        painted = probe.screen_put_after(pages[1], SCREEN_PIXELS) if len(pages) > 1 else None
        startup = {"screen": "start-up (kept session)",
                   "first frame": (painted - app.started) / MS if painted else None,
                   "longest block": probe.longest_block(app.started, settled) / MS}

        def idle(row):
            before = app.threads()
            start = now()
            recorder = None
            if options.perf:
                # Where the idle time goes, screen by screen: perf report -i <work>/perf-<screen>.data
                output = os.path.join(options.work, "perf-%s.data" % re.sub(r"[^A-Za-z]+", "-", row["screen"]).strip("-"))
                recorder = subprocess.Popen(["perf", "record", "-q", "-F", "997", "--call-graph", "dwarf,16384",
                                             "-p", str(app.process.pid), "-o", output],
                                            stdout=subprocess.DEVNULL, stderr=open(output + ".log", "w"))
            time.sleep(options.idle)
            end = now()
            if recorder:
                recorder.send_signal(signal.SIGINT)
                recorder.wait()
            spent = Application.spent(before, app.threads())
            app.probe.read()
            row["idle CPU s/min"] = sum(spent.values()) / 1e9 * 60 / options.idle
            busiest = sorted(spent.items(), key=lambda item: -item[1])[:3]
            row["idle threads"] = ", ".join("%s %.3f" % (name, ns / 1e9 * 60 / options.idle) for name, ns in busiest if ns > 0)
            row["idle block"] = app.probe.longest_block(start, end) / MS
            row["resident MiB"] = app.resident_mib()

        def click(place, name):
            # Pressed first: what the press draws (the row's pressed look) is not the screen. The
            # screen changes on the release.
            xdotool("mousemove", *places[place], "mousedown", 1)
            app.settle(now(), quiet=0.3)
            start = now()
            xdotool("mouseup", 1)
            end = app.settle(start)
            row = {"screen": name, "first frame": None, "longest block": app.probe.longest_block(start, end) / MS}
            # A new screen paints its page: a quarter of the window at least, where the pressed
            # row's own repaint is a small part of it.
            frame = app.probe.first_frame_after(start, SCREEN_PIXELS)
            if frame:
                row["first frame"] = (frame - start) / MS
            return row

        def scroll(place, row):
            xdotool("mousemove", *places[place])
            time.sleep(0.3)
            start = now()
            xdotool("click", "--repeat", options.wheel, "--delay", 30, 5)
            end = app.settle(start, quiet=1.0)
            row["scroll frames"] = frames_line(app.probe.frame_costs(start, end))
            row["scroll block"] = app.probe.longest_block(start, end) / MS

        rows.append(startup)
        inbox = {"screen": "Inbox (at start)"}
        scroll("inbox list", inbox)
        idle(inbox)
        rows.append(inbox)
        for section in ["Projects"]:
            row = click(section, section)
            idle(row)
            rows.append(row)
        page = click("project", "Project page")
        idle(page)
        rows.append(page)
        connections = click("connections tab", "Connections tab")
        scroll("project page", connections)
        idle(connections)
        rows.append(connections)
        journal = click("Journal", "Journal")
        scroll("journal list", journal)
        idle(journal)
        rows.append(journal)
        for section in ["Summary", "Settings", "Inbox"]:
            row = click(section, section + (" (again)" if section == "Inbox" else ""))
            idle(row)
            rows.append(row)
    finally:
        app.stop()
    return rows


def number(value, digits=1):
    return "-" if value is None else ("%.*f" % (digits, value))


def threads_table(rows):
    print("  idle CPU per minute of the busiest threads (s):")
    for row in rows:
        if row.get("idle threads"):
            print("    %-26s %s" % (row["screen"], row["idle threads"]))


def table(rows):
    print("  %-26s %9s %9s %11s %9s %9s  %s" % ("screen", "1st frame", "block", "idle CPU/min", "idle blk", "RSS MiB",
                                                 "scroll frames (GUI time each)"))
    for row in rows:
        print("  %-26s %9s %9s %11s %9s %9s  %s" % (
            row["screen"], number(row.get("first frame")), number(row.get("longest block")),
            number(row.get("idle CPU s/min"), 3), number(row.get("idle block")), number(row.get("resident MiB")),
            row.get("scroll frames", "") + ("" if "scroll block" not in row else
                                            ", longest block %.1f ms" % row["scroll block"])))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--app", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--driver", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--home", required=True)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--idle", type=float, default=60)
    parser.add_argument("--wheel", type=int, default=60)
    parser.add_argument("--perf", action="store_true", help="record each idle stretch with perf")
    parser.add_argument("--project", default="Harbor Books")
    parser.add_argument("--connection", default="GitHub")
    parser.add_argument("--inbox-list", default="Escalations")
    parser.add_argument("--journal-list", default="Entries")
    options = parser.parse_args()
    os.makedirs(options.work + "/tmp", exist_ok=True)
    places = calibrate(options)
    for run in range(1, options.runs + 1):
        with open("/proc/loadavg") as f:
            load = " ".join(f.read().split()[:3])
        rows = measure(options, places, run)
        print("run %d of %d (load before: %s), times in ms:" % (run, options.runs, load))
        table(rows)
        threads_table(rows)
        sys.stdout.flush()


if __name__ == "__main__":
    main()
