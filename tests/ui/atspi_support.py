"""What the AT-SPI checks beside it share.

    from atspi_support import find_app
    app = find_app("linefit")    # the application once it has a window, else None after 20 s
"""
import time

import pyatspi


def find_app(name, seconds=20.0):
    """The application `name` on the accessibility bus once it has a child (its first
    window), polled every 0.2 s; None when it has none after `seconds`."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == name and app.childCount > 0:
                return app
        time.sleep(0.2)
    return None
