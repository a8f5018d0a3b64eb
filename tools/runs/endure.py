"""endure.py [MINUTES] [SEED]: 16 views under random calls while their servers are killed and restarted; then a host
that is killed while it records. It fails on a crash, a hang, growing resources or a recording that does not decode."""
import random
import shutil
import struct
import subprocess
import sys
import time

from rig import *

MINUTES = float(sys.argv[1]) if sys.argv[1:] else 20
SEED = int(sys.argv[2]) if sys.argv[2:] else random.randrange(10**6)
VIEWS, SIZE = 16, "320x180"
RECORDINGS, SNAPSHOTS = 0, 2
KVR, AVI, JPEG, BITMAP = 0, 1, 3, 35
OUTPUT = SCRATCH / "output"


class Sources:
    def __init__(self):
        self.starters = [lambda port: RtspServer(clip(SIZE), VIEWS, port), lambda port: Device(clip(SIZE), SIZE, VIEWS, port)]
        self.servers = [start(0) for start in self.starters]
        rtsp, device = self.servers
        self.urls = [*rtsp.urls, *device.urls, *(url.replace("rtsp:", "rtspu:") for url in rtsp.urls)]

    def restart_one(self):
        index = random.randrange(len(self.servers))
        self.servers[index].kill()
        time.sleep(random.uniform(0, 2))
        self.servers[index] = self.starters[index](self.servers[index].port)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        for server in self.servers:
            server.kill()


def open_page():
    page = Page()
    page.ICreatePanel(VIEWS, VIEWS, True)
    page.IEnableExchangeView(1)
    for folder_type in (RECORDINGS, SNAPSHOTS):
        page.ISetPath(wine_path(OUTPUT), folder_type)
    return page


def drag(area):
    left, top, width, height = area
    point = lambda: f"mousemove {left + random.randrange(width)} {top + random.randrange(height)} sleep 0.03"
    subprocess.run(f"xdotool {point()} mousedown 1 {point()} {point()} mouseup 1".split(), check=True)


def act(page, sources):
    view, url = random.randrange(VIEWS), random.choice(sources.urls)
    weights, actions = zip(
        (60, lambda: page.IStartView(url, view)),
        (15, lambda: page.IStopView(view)),
        (10, lambda: page.ISetSplitNum(random.choice([1, 4, 6, 9, 16, 16, 16]))),
        (10, lambda: drag(page.area())),
        (8, lambda: page.IDownloadStartLive(view, url, RECORDINGS, random.choice([KVR, AVI]))),
        (12, lambda: page.IDownloadStop(view)),
        (15, lambda: page.ISnapShot(view, SNAPSHOTS, random.choice([JPEG, BITMAP]))),
        (1, sources.restart_one))
    random.choices(actions, weights)[0]()


def resources_at_rest(page):
    page.IStopView(-1)
    for view in range(VIEWS):
        page.IDownloadStop(view)
    page.ISetSplitNum(VIEWS)
    page("events = []; CollectGarbage()")
    time.sleep(5)
    counts = {name: int(page(f"{name}Count()")) for name in ("thread", "handle", "gdiObject", "socket")}
    return {"megabyte": round(memory_megabytes(page.pid)), **counts}


def frames_of_kvr(path):
    data, at = path.read_bytes(), 0
    while at + 20 <= len(data) and (end := at + 20 + struct.unpack_from("<I", data, at + 4)[0]) <= len(data):
        yield data[at + 20:end]
        at = end


def check_decodes(path):
    if path.suffix == ".kvr":
        source, video = ["-f", "h264", "-i", "-"], b"".join(frames_of_kvr(path))
    else:
        source, video = ["-i", path], b""
    result = subprocess.run(["ffmpeg", "-v", "error", "-xerror", *source, "-f", "null", "-"], input=video, capture_output=True)
    assert result.returncode == 0, f"{shutil.copy(path, ROOT / 'build')} does not decode: {result.stderr.decode()[:500]}"


def check_output():
    # A recording that was stopped before its first key frame holds nothing.
    files = [path for path in OUTPUT.rglob("*.*") if path.is_file() and path.stat().st_size > (4096 if path.suffix == ".avi" else 0)]
    for path in files:
        check_decodes(path)
        path.unlink()
    return len(files)


def endure():
    rounds, history = 5, []
    with Sources() as sources, open_page() as page:
        for _ in range(rounds):
            end, calls = time.monotonic() + MINUTES * 60 / rounds, 0
            while time.monotonic() < end:
                act(page, sources)
                calls += 1
                time.sleep(0.1)
            history.append(resources_at_rest(page))
            print(f"{calls} actions, {check_output()} files decoded, at rest: {history[-1]}", flush=True)
    # The first rounds fill caches and give every view its renderer.
    for name, level in history[1].items():
        assert history[-1][name] <= level * 1.15 + 2, f"the {name} count grows"


def kill_while_recording():
    with RtspServer(clip(SIZE), 1) as server, open_page() as page:
        for path in OUTPUT.rglob("*.kvr"):
            path.unlink()
        page.IDownloadStartLive(0, server.urls[0], RECORDINGS, KVR)
        wait_for(lambda: any(len(list(frames_of_kvr(path))) > 3 * FRAME_RATE for path in OUTPUT.rglob("*.kvr")), pause=0.1)
    path = next(OUTPUT.rglob("*.kvr"))
    check_decodes(path)
    with Page() as page:
        page.ICreatePanel(1, 1, False)
        page.IPlayFile(0, f"filer://local/type=rec&format=kvr&filename={wine_path(path)}")
        has_ended = 0x20
        wait_for(lambda: int(page.IGetState(0)) & has_ended, pause=0.1)
    print(f"the killed host's recording plays to the end of its {len(list(frames_of_kvr(path)))} frames")


print(f"seed {SEED}")
random.seed(SEED)
endure()
kill_while_recording()
