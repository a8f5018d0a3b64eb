"""demo.py [--screenshot FILE] [URL...]: runs examples/demo.js, with cameras of its own unless it is given some."""
import argparse
import contextlib
import subprocess
import sys
import time

from rig import *

SIZE = "640x360"


def analysed_camera():
    """The recorder's options for a camera with made-up analytics."""
    video, picture = clip(SIZE, "mandelbrot"), SCRATCH / "scene.jpg"
    subprocess.run(["ffmpeg", "-v", "error", "-i", video, "-frames:v", "1", "-q:v", "3", picture], check=True)
    subprocess.run([TOOLS / "smartdemo", picture, SIZE, SCRATCH / "overlay", SCRATCH / "captures"], check=True)
    return ["--clip", f"{video}:{SIZE}", "--overlay", SCRATCH / "overlay", "--smart", SCRATCH / "captures"]


def local_cameras(running):
    """The page's arguments for two RTSP cameras and a recorder with two channels."""
    cameras = [running.enter_context(RtspServer(clip(SIZE, scene), 1)) for scene in ("testsrc2", "testsrc")]
    recorder = running.enter_context(Device(clip(SIZE, "smptehdbars"), SIZE, 2, options=analysed_camera()))
    return ["--analytics", *(url for source in (*cameras, recorder) for url in source.urls)]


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
        time.sleep(5)
        subprocess.run(["import", "-silent", "-window", "root", "-trim", "+repage", arguments.screenshot], check=True)
        print(arguments.screenshot)
    else:
        print("Click, drag or double-click a view. Close the window to end.", flush=True)
        host.process.wait()
    if outcome != "demo: playing":
        sys.exit("\n".join(host.log))
