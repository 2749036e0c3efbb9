"""What the native q7-sim shows for a script: the screens its --png option draws, as the RGBA
bytes a canvas holds, for the page's tests to compare with the page's own dots."""

import os
import re
import subprocess

import cdp


def screens(sim, work, name, script, args=(), clock=None):
    """The RGBA bytes of every screen q7-sim --png prints for `script`, in order."""
    folder = os.path.join(work, "sim-" + name)
    os.makedirs(folder, exist_ok=True)
    command = [sim, "--png", folder]
    if clock:
        command += ["--clock", clock]
    subprocess.run(command + ["--"] + list(args), input=script.encode(), cwd=folder,
                   stdout=subprocess.DEVNULL, check=False)

    def order(file):
        m = re.match(r"screen-(\d+)(?:-(\d+))?\.png$", file)
        return (int(m.group(1)), int(m.group(2) or 1))

    files = sorted((f for f in os.listdir(folder) if f.endswith(".png")), key=order)
    shown = []
    for file in files:
        with open(os.path.join(folder, file), "rb") as f:
            width, height, rows = cdp.png_rgb(f.read())
        shown.append(bytes(b for row in rows for (r, g, bl) in row for b in (r, g, bl, 255)))
    return shown


def differing_dots(a, b):
    if len(a) != len(b):
        return -1
    return sum(1 for i in range(0, len(a), 4) if a[i:i + 3] != b[i:i + 3])
