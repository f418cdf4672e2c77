"""The program as a screen reader meets it: its accessibility tree on the AT-SPI bus. Controls are
found by role and name (their visible text, or an icon button's tooltip) among what is on screen, and
pressed through their accessible action, the way assistive technology presses them."""

from .processes import wait_until

DEFAULT_TIMEOUT = 15

PUSH_BUTTON = "push button"
LABEL = "label"
CHECK_BOX = "check box"
COMBO_BOX = "combo box"
LIST_ITEM = "list item"
IMAGE = "image"
# What a person operates: each needs a name of its own.
CONTROLS = {PUSH_BUTTON, "toggle button", CHECK_BOX, "radio button", COMBO_BOX, LIST_ITEM, "menu item", "page tab",
            "slider", "spin button", "entry", "text", "link"}


class containing:
    """A name that holds `part` somewhere, for texts the program composes around a detail."""

    def __init__(self, part):
        self.part = part

    def __call__(self, name):
        return name is not None and self.part in name

    def __repr__(self):
        return f"'...{self.part}...'"


class labelled:
    """A control that a label reading `text` names, as screen readers relate them: for controls
    whose own name is their content, such as a drop-down named after its current entry."""

    def __init__(self, text):
        self.text = text

    def matches_node(self, node):
        import pyatspi

        for relation in node.getRelationSet():
            if relation.getRelationType() != pyatspi.RELATION_LABELLED_BY:
                continue
            if any(relation.getTarget(i).name == self.text for i in range(relation.getNTargets())):
                return True
        return False

    def __repr__(self):
        return f"(labelled {self.text!r})"


def _matches(expected, actual, node=None):
    if expected is None:
        return True
    if hasattr(expected, "matches_node"):
        return node is not None and expected.matches_node(node)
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

    def nodes(self, clipped=True):
        """Every node a person can see, with its role and name, parents before children: showing,
        and with some of its area inside its parent's visible area (a widget is clipped by its
        parent, so slides beside the pager or rows scrolled away are not on screen). With
        clipped=False, every showing node, wherever its scroll area has moved it."""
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
                    # Windows stand on their own, and so does the list a drop-down opens (a
                    # window of its own, though the tree hangs it below the drop-down); everything
                    # else is seen through its parent.
                    extents = self._extents(child)
                    own = bounds is None or not clipped or role == COMBO_BOX
                    visible = extents if own else self._clip(extents, bounds)
                except Exception:
                    continue
                if visible is not None:
                    queue.append((child, visible))

    def find_all(self, role=None, name=None, clipped=True):
        """Nodes of that role and name on screen; with clipped=False also those scrolled out of
        view (shown, but outside the visible part of their scroll area)."""
        return [node for node, r, n in self.nodes(clipped) if _matches(role, r) and _matches(name, n, node)]

    def find(self, role=None, name=None, clipped=True):
        found = self.find_all(role, name, clipped)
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

    def unnamed_controls(self):
        """The controls on screen that a screen reader could only call by their kind."""
        unnamed = []
        for node, role, name in self.nodes():
            if role in CONTROLS and not name:
                try:
                    around = node.parent.name
                except Exception:
                    around = ""
                unnamed.append(f"{role} in {around!r}")
        return unnamed

    def is_checked(self, node):
        return node.getState().contains(self._pyatspi.STATE_CHECKED)

    def centre(self, node):
        """Where on the screen the middle of `node` lies."""
        left, top, right, bottom = self._extents(node)
        return (left + right) // 2, (top + bottom) // 2

    def showing_within(self, node):
        """Every showing node inside `node`, in tree order."""
        queue = [node]
        while queue:
            current = queue.pop(0)
            try:
                children = [current.getChildAtIndex(i) for i in range(current.childCount)]
            except Exception:
                continue
            for child in children:
                try:
                    if child is None or not child.getState().contains(self._pyatspi.STATE_SHOWING):
                        continue
                except Exception:
                    continue
                yield child
                queue.append(child)

    def texts_within(self, node):
        """The names of everything showing inside `node`, in tree order."""
        found = []
        for child in self.showing_within(node):
            try:
                if child.name:
                    found.append(child.name)
            except Exception:
                continue
        return found

    # --- waiting ---------------------------------------------------------------------------------
    def wait_for(self, role, name, timeout=DEFAULT_TIMEOUT, clipped=True):
        """The first showing node of that role and name, once there is one."""
        return wait_until(f"a {role} named {name!r} on screen", lambda: self.find(role, name, clipped), timeout,
                          interval=0.15, detail=self.describe)

    def wait_gone(self, role, name, timeout=DEFAULT_TIMEOUT):
        wait_until(f"no {role} named {name!r} on screen any more", lambda: self.find(role, name) is None, timeout,
                   interval=0.15, detail=self.describe)

    def wait_for_text(self, text, timeout=DEFAULT_TIMEOUT):
        return self.wait_for(LABEL, text, timeout)

    def wait_for_checked(self, role, name, checked, timeout=DEFAULT_TIMEOUT):
        """The control once it shows `checked` as its state (a switch that is on or off)."""
        def in_state():
            node = self.find(role, name)
            return node if node is not None and self.is_checked(node) == checked else None

        state = "on" if checked else "off"
        return wait_until(f"a {role} named {name!r} that is {state}", in_state, timeout, interval=0.15,
                          detail=self.describe)

    def assert_absent(self, role, name):
        node = self.find(role, name)
        if node is not None:
            raise AssertionError(f"a {role} named {name!r} is on screen\n  {self.describe()}")

    # --- acting ----------------------------------------------------------------------------------
    def press(self, name, role=PUSH_BUTTON, timeout=DEFAULT_TIMEOUT, clipped=True):
        """Presses the control through its accessible action, once it is on screen and enabled (with
        clipped=False also while its scroll area has it out of view, as a screen reader reaches it)."""
        pyatspi = self._pyatspi

        def enabled_control():
            node = self.find(role, name, clipped)
            if node is not None and node.getState().contains(pyatspi.STATE_ENABLED):
                return node
            return None

        node = wait_until(f"an enabled {role} named {name!r} on screen", enabled_control, timeout, interval=0.15,
                          detail=self.describe)
        return self.activate(node)

    def activate(self, node):
        """Presses `node` through its accessible action."""
        action = node.queryAction()
        names = [action.getName(i).lower() for i in range(action.nActions)]
        for wanted in ("press", "click", "activate"):
            if wanted in names:
                action.doAction(names.index(wanted))
                return node
        raise AssertionError(f"the {node.getRoleName()} {node.name!r} offers no press action (it offers {names})")

    # --- popups ----------------------------------------------------------------------------------
    def popup(self, open_it, roles=("popup menu", "menu"), timeout=DEFAULT_TIMEOUT):
        """A popup the program opens by itself, such as a context menu, once it shows: open_it()
        opens it. The application lists no popups among its windows; screen readers learn of them
        from the events they send, and so does this."""
        from gi.repository import GLib

        pyatspi = self._pyatspi
        heard = []

        def on_event(event):
            node = event.source
            try:
                # The popup itself, or an entry of it.
                for _ in range(2):
                    if node is None or node.get_process_id() != self.pid:
                        return
                    if node.getRoleName() in roles:
                        heard.append(node)
                        return
                    node = node.parent
            except Exception:
                pass

        kinds = ("object:state-changed:showing", "object:state-changed:focused", "window:activate", "focus:")
        pyatspi.Registry.registerEventListener(on_event, *kinds)
        try:
            open_it()
            context = GLib.MainContext.default()

            def shown():
                while context.pending():
                    context.iteration(False)
                return next((node for node in reversed(heard)
                             if node.getState().contains(pyatspi.STATE_SHOWING)), None)

            return wait_until(f"a {' or '.join(roles)} to show", shown, timeout, interval=0.05)
        finally:
            pyatspi.Registry.deregisterEventListener(on_event, *kinds)

    # --- inside one control ----------------------------------------------------------------------
    def find_within(self, node, role=None, name=None):
        """The first showing node of that role and name below `node`, or None."""
        for child in self.showing_within(node):
            try:
                if _matches(role, child.getRoleName()) and _matches(name, child.name, child):
                    return child
            except Exception:
                continue
        return None

    def children_of(self, node, role):
        """The direct children of `node` that have that role (the rows of a list, say)."""
        found = []
        for index in range(node.childCount):
            child = node.getChildAtIndex(index)
            try:
                if child is not None and child.getRoleName() == role:
                    found.append(child)
            except Exception:
                continue
        return found
