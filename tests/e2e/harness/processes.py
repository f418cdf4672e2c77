"""Bounded waits and the processes a run starts: each is ended again, with its descendants."""

import os
import select
import signal
import subprocess
import time


class WaitTimeout(AssertionError):
    """A bounded wait ran out; the message says what was awaited."""


def wait_until(what, predicate, timeout, interval=0.1, detail=None):
    """Polls predicate() until it returns something true, and returns that. After `timeout` seconds
    it fails, naming `what` and, when given, what detail() reports about the state at that moment."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = predicate()
            last_error = None
        except Exception as error:  # the state may be half-built while we poll
            value = None
            last_error = error
        if value:
            return value
        if time.monotonic() >= deadline:
            message = f"gave up after {timeout:g} s waiting for {what}"
            if last_error is not None:
                message += f"\n  last error: {last_error}"
            if detail is not None:
                try:
                    message += f"\n  {detail()}"
                except Exception as error:
                    message += f"\n  (no detail: {error})"
            raise WaitTimeout(message)
        time.sleep(interval)


def descendants(pid):
    """The live descendants of `pid`, children before grandchildren."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                # The command name may hold spaces and parentheses: split after the last ')'.
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append(int(entry))
    found, queue = [], [pid]
    while queue:
        for child in children.get(queue.pop(0), []):
            found.append(child)
            queue.append(child)
    return found


def is_alive(pid):
    """True while `pid` runs (a zombie no longer counts)."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def process_name(pid):
    try:
        with open(f"/proc/{pid}/comm") as comm:
            return comm.read().strip()
    except OSError:
        return str(pid)


def _signal(pids, number):
    for pid in pids:
        try:
            os.kill(pid, number)
        except ProcessLookupError:
            pass


def end_pids(pids, grace=3.0):
    """SIGTERM to each, SIGKILL to those still running after `grace` seconds. Returns the pids that
    had to be killed."""
    pids = [pid for pid in pids if is_alive(pid)]
    _signal(pids, signal.SIGTERM)
    deadline = time.monotonic() + grace
    while time.monotonic() < deadline and any(is_alive(pid) for pid in pids):
        reap_children()
        time.sleep(0.05)
    killed = [pid for pid in pids if is_alive(pid)]
    _signal(killed, signal.SIGKILL)
    reap_children()
    return killed


def reap_children():
    """Collects every child that has ended (a subreaper inherits orphans and must wait for them)."""
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


def become_subreaper():
    """Makes daemons started below us (they fork away from their parent) our children when they are
    orphaned, so that everything a run started can be found and ended by its id."""
    import ctypes

    PR_SET_CHILD_SUBREAPER = 36
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER)")


class Processes:
    """The background processes of one run, ended in reverse order of their start."""

    def __init__(self, log_dir):
        self.log_dir = log_dir
        self.started = []

    def start(self, name, argv, env=None, cwd=None, stdout=None, **popen):
        """Starts argv with its output in LOG_DIR/NAME.log unless `stdout` is given."""
        log = open(os.path.join(self.log_dir, f"{name}.log"), "ab")
        process = subprocess.Popen(
            argv,
            env=env,
            cwd=cwd,
            stdin=subprocess.DEVNULL,
            stdout=stdout if stdout is not None else log,
            stderr=log,
            **popen,
        )
        process.name = name
        process.log_path = log.name
        log.close()
        self.started.append(process)
        return process

    def start_until_ready(self, name, argv, what, timeout=15):
        """Starts a service that prints "ready" once it listens, and waits for that line."""
        process = self.start(name, argv, stdout=subprocess.PIPE)

        def ready():
            if process.poll() is not None:
                raise RuntimeError(f"{name} ended with code {process.returncode} (see {process.log_path})")
            readable, _, _ = select.select([process.stdout], [], [], 0.1)
            return bool(readable) and process.stdout.readline().strip() == b"ready"

        wait_until(what, ready, timeout)
        return process

    def stop(self, process, grace=3.0):
        """Ends the process and everything it started; returns its exit code."""
        family = descendants(process.pid)
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(grace)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait(grace)
        end_pids(family, grace)
        if process in self.started:
            self.started.remove(process)
        return process.returncode

    def stop_all(self):
        for process in reversed(list(self.started)):
            self.stop(process)
