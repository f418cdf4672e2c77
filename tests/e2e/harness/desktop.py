"""A desktop of our own: an Xvfb display, the accessibility bus on the session bus, screenshots of the
screen, and the window manager's two gestures the suite needs (close a window, resize it)."""

import os
import struct
import subprocess
import zlib

from .processes import wait_until

SCREEN = (1280, 800)


class Desktop:
    def __init__(self, processes):
        self.processes = processes
        read_fd, write_fd = os.pipe()
        # -displayfd picks a free display number and writes it back once the server accepts clients.
        self.xvfb = processes.start(
            "xvfb",
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24", "-nolisten", "tcp",
             "-noreset"],
            pass_fds=(write_fd,),
        )
        os.close(write_fd)
        number = wait_until("Xvfb to report its display number", lambda: self._read_line(read_fd), timeout=15)
        os.close(read_fd)
        self.display = f":{number}"
        os.environ["DISPLAY"] = self.display

        from Xlib import display as xdisplay

        self.x = xdisplay.Display(self.display)
        self.root = self.x.screen().root

        # at-spi-bus-launcher offers the accessibility bus on our session bus; the registry that
        # programs announce themselves to is started on that bus when first asked for.
        self.a11y = processes.start("at-spi-bus-launcher",
                                    ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        wait_until("the accessibility bus to be offered on the session bus", self._a11y_bus_ready, timeout=15)

    @staticmethod
    def _read_line(fd):
        data = b""
        while not data.endswith(b"\n"):
            chunk = os.read(fd, 16)
            if not chunk:
                return None
            data += chunk
        return data.strip().decode()

    @staticmethod
    def _a11y_bus_ready():
        # Asked without activating it: the bus would start a launcher of its own otherwise.
        result = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
             "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"],
            capture_output=True, text=True, timeout=5,
        )
        return result.returncode == 0 and "boolean true" in result.stdout

    # --- windows -------------------------------------------------------------------------------
    def windows_of(self, pid):
        """The mapped top-level windows of process `pid`."""
        from Xlib import X

        pid_atom = self.x.intern_atom("_NET_WM_PID")
        found = []
        for window in self.root.query_tree().children:
            try:
                if window.get_attributes().map_state != X.IsViewable:
                    continue
                prop = window.get_full_property(pid_atom, X.AnyPropertyType)
            except Exception:
                continue
            if prop is not None and prop.value and prop.value[0] == pid:
                found.append(window)
        return found

    def main_window(self, pid):
        return wait_until(f"a window of process {pid} on the display",
                          lambda: next(iter(self.windows_of(pid)), None), timeout=20)

    def close_window(self, window):
        """What a window manager sends when the person clicks the close button."""
        from Xlib import X
        from Xlib.protocol import event

        protocols = self.x.intern_atom("WM_PROTOCOLS")
        delete = self.x.intern_atom("WM_DELETE_WINDOW")
        message = event.ClientMessage(window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(message, event_mask=X.NoEventMask)
        self.x.flush()

    def resize_window(self, window, width, height):
        window.configure(x=0, y=0, width=width, height=height)
        self.x.sync()

    def window_size(self, window):
        geometry = window.get_geometry()
        return geometry.width, geometry.height

    # --- the pointer ---------------------------------------------------------------------------
    def click(self, x, y, button=1):
        """A click at (x, y) on the screen, as the mouse makes it: the left button, or 3 for the right."""
        from Xlib import X
        from Xlib.ext import xtest

        xtest.fake_input(self.x, X.MotionNotify, x=x, y=y)
        self.x.sync()
        xtest.fake_input(self.x, X.ButtonPress, button)
        xtest.fake_input(self.x, X.ButtonRelease, button)
        self.x.sync()

    # --- the keyboard --------------------------------------------------------------------------
    def key(self, name, shift=False):
        """One key pressed and released, as the keyboard sends it ("Return", "Tab", "a")."""
        from Xlib import X, XK
        from Xlib.ext import xtest

        code = self.x.keysym_to_keycode(XK.string_to_keysym(name))
        if not code:
            raise ValueError(f"no key for {name!r} on the display's keyboard")
        shift_code = self.x.keysym_to_keycode(XK.string_to_keysym("Shift_L"))
        if shift:
            xtest.fake_input(self.x, X.KeyPress, shift_code)
        xtest.fake_input(self.x, X.KeyPress, code)
        xtest.fake_input(self.x, X.KeyRelease, code)
        if shift:
            xtest.fake_input(self.x, X.KeyRelease, shift_code)
        self.x.sync()

    def type(self, text):
        """Letters, digits and spaces, typed one key at a time."""
        for char in text:
            if char == " ":
                self.key("space")
            elif char.isascii() and char.isalnum():
                self.key(char.lower(), shift=char.isupper())
            else:
                raise ValueError(f"{char!r} cannot be typed here")

    # --- screenshots ---------------------------------------------------------------------------
    def screenshot(self, path):
        """The whole screen as a PNG file."""
        from Xlib import X

        width, height = SCREEN
        image = self.root.get_image(0, 0, width, height, X.ZPixmap, 0xFFFFFFFF)
        data = image.data if isinstance(image.data, bytes) else image.data.encode("latin-1")
        rgb = bytearray(width * height * 3)
        rgb[0::3] = data[2::4]
        rgb[1::3] = data[1::4]
        rgb[2::3] = data[0::4]
        stride = width * 3
        raw = b"".join(b"\x00" + bytes(rgb[y * stride:(y + 1) * stride]) for y in range(height))

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n")
            out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
            out.write(chunk(b"IDAT", zlib.compress(raw, 6)))
            out.write(chunk(b"IEND", b""))
