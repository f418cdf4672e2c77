"""The program as a screen reader meets it: its accessibility tree on the AT-SPI bus. Controls are
found by role and name (their visible text, or an icon button's tooltip) among what is on screen, and
pressed through their accessible action, the way assistive technology presses them."""

from .processes import wait_until

DEFAULT_TIMEOUT = 15

PUSH_BUTTON = "push button"
LABEL = "label"


class containing:
    """A name that holds `part` somewhere, for texts the program composes around a detail."""

    def __init__(self, part):
        self.part = part

    def __call__(self, name):
        return name is not None and self.part in name

    def __repr__(self):
        return f"'...{self.part}...'"


def _matches(expected, actual):
    if expected is None:
        return True
    if callable(expected):
        return expected(actual)
    return actual == expected


class Ui:
    def __init__(self, pid, timeout=30):
        import pyatspi

        self._pyatspi = pyatspi
        self.pid = pid
        self.app = wait_until(f"process {pid} to appear on the accessibility bus", self._find_app, timeout=timeout)

    def _find_app(self):
        desktop = self._pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            try:
                if app is not None and app.get_process_id() == self.pid and app.childCount > 0:
                    return app
            except Exception:
                continue
        return None

    # --- looking ---------------------------------------------------------------------------------
    def _extents(self, node):
        x, y, width, height = node.queryComponent().getExtents(self._pyatspi.DESKTOP_COORDS)
        return x, y, x + width, y + height

    @staticmethod
    def _clip(rect, bounds):
        clipped = (max(rect[0], bounds[0]), max(rect[1], bounds[1]), min(rect[2], bounds[2]), min(rect[3], bounds[3]))
        return clipped if clipped[0] < clipped[2] and clipped[1] < clipped[3] else None

    def nodes(self):
        """Every node a person can see, with its role and name, parents before children: showing,
        and with some of its area inside its parent's visible area (a widget is clipped by its
        parent, so slides beside the pager or rows scrolled away are not on screen)."""
        pyatspi = self._pyatspi
        self.app.clear_cache()
        queue = [(self.app, None)]
        while queue:
            node, bounds = queue.pop(0)
            try:
                role, name = node.getRoleName(), node.name
                children = [node.getChildAtIndex(i) for i in range(node.childCount)]
            except Exception:
                continue  # gone while we looked
            yield node, role, name
            for child in children:
                try:
                    if child is None or not child.getState().contains(pyatspi.STATE_SHOWING):
                        continue
                    # Windows stand on their own; everything else is seen through its parent.
                    extents = self._extents(child)
                    visible = extents if bounds is None else self._clip(extents, bounds)
                except Exception:
                    continue
                if visible is not None:
                    queue.append((child, visible))

    def find_all(self, role=None, name=None):
        return [node for node, r, n in self.nodes() if _matches(role, r) and _matches(name, n)]

    def find(self, role=None, name=None):
        found = self.find_all(role, name)
        return found[0] if found else None

    def describe(self):
        """The visible tree as text, for failure messages."""
        lines = []
        for node, role, name in self.nodes():
            if role in ("filler", "panel", "unknown") and not name:
                continue
            description = ""
            try:
                description = node.description
            except Exception:
                pass
            lines.append(f"{role} {name!r}" + (f" [{description}]" if description else ""))
        return "on screen: " + "; ".join(lines)

    # --- waiting ---------------------------------------------------------------------------------
    def wait_for(self, role, name, timeout=DEFAULT_TIMEOUT):
        """The first showing node of that role and name, once there is one."""
        return wait_until(f"a {role} named {name!r} on screen", lambda: self.find(role, name), timeout,
                          interval=0.15, detail=self.describe)

    def wait_gone(self, role, name, timeout=DEFAULT_TIMEOUT):
        wait_until(f"no {role} named {name!r} on screen any more", lambda: self.find(role, name) is None, timeout,
                   interval=0.15, detail=self.describe)

    def wait_for_text(self, text, timeout=DEFAULT_TIMEOUT):
        return self.wait_for(LABEL, text, timeout)

    def assert_absent(self, role, name):
        node = self.find(role, name)
        if node is not None:
            raise AssertionError(f"a {role} named {name!r} is on screen\n  {self.describe()}")

    # --- acting ----------------------------------------------------------------------------------
    def press(self, name, role=PUSH_BUTTON, timeout=DEFAULT_TIMEOUT):
        """Presses the control through its accessible action, once it is on screen and enabled."""
        pyatspi = self._pyatspi

        def enabled_control():
            node = self.find(role, name)
            if node is not None and node.getState().contains(pyatspi.STATE_ENABLED):
                return node
            return None

        node = wait_until(f"an enabled {role} named {name!r} on screen", enabled_control, timeout, interval=0.15,
                          detail=self.describe)
        action = node.queryAction()
        names = [action.getName(i).lower() for i in range(action.nActions)]
        for wanted in ("press", "click", "activate"):
            if wanted in names:
                action.doAction(names.index(wanted))
                return node
        raise AssertionError(f"the {role} {name!r} offers no press action (it offers {names})")
