"""demo.py [--screenshot FILE] [URL...]: runs examples/demo.js, with cameras of its own unless it is given some."""
import argparse
import contextlib
import subprocess
import sys
import time

from rig import *

SIZE = "640x360"


def local_cameras(running):
    """Two RTSP cameras and a recorder with two channels."""
    cameras = [running.enter_context(RtspServer(clip(SIZE, scene), 1)) for scene in ("testsrc2", "mandelbrot")]
    recorder = running.enter_context(Device(clip(SIZE, "smptehdbars"), SIZE, 2, options=["--clip", f"{clip(SIZE, 'testsrc')}:{SIZE}"]))
    return [url for source in (*cameras, recorder) for url in source.urls]


parser = argparse.ArgumentParser()
parser.add_argument("--screenshot")
parser.add_argument("urls", nargs="*")
arguments = parser.parse_args()

with contextlib.ExitStack() as running:
    urls = arguments.urls or local_cameras(running)
    host = running.enter_context(Program("wine", HOST, wine_path(ROOT / "examples/demo.js"), *urls, keep=lambda line: line.startswith("demo: ")))
    outcome = host.read()
    print(outcome, flush=True)
    if arguments.screenshot:
        time.sleep(3)
        subprocess.run(["import", "-silent", "-window", "root", "-trim", "+repage", arguments.screenshot], check=True)
        print(arguments.screenshot)
    else:
        print("Click, drag or double-click a view. Close the window to end.", flush=True)
        host.process.wait()
    if outcome != "demo: playing":
        sys.exit("\n".join(host.log))
