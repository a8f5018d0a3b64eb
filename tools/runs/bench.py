"""bench.py [SECONDS] [CASE...]: measures Talmora beside ffplay and ffmpeg, and prints one table."""
import contextlib
import json
import math
import os
import re
import statistics
import struct
import sys
import time

from rig import *

SECONDS = int(sys.argv[1]) if sys.argv[1:] and sys.argv[1].isdigit() else 30
PANEL_WIDTH, PANEL_HEIGHT = 1152, 648
SMALL, LARGE = "640x360", "1920x1080"


def row(case, measured, goal, is_met):
    print(f"| {case} | {measured} | {goal} | {'yes' if is_met else 'no'} |", flush=True)


def cpu_parts(programs, servers):
    """CPU seconds so far: the programs' OpenGL rasteriser threads, the rest of the programs, and each server."""
    rasteriser = sum(thread_seconds(pid, "llvmpipe") for pid in programs)
    parts = {"rasteriser": rasteriser, "programs": sum(map(cpu_seconds, programs)) - rasteriser}
    return parts | {name: sum(map(cpu_seconds, pids)) for name, pids in servers.items()}


def cores_by_part(programs, servers, settle=6):
    """The share of one core of each of cpu_parts, once start-up is over."""
    time.sleep(settle)
    programs, servers = list(programs), {name: list(pids) for name, pids in servers.items()}
    start, before = time.monotonic(), cpu_parts(programs, servers)
    time.sleep(SECONDS)
    elapsed, after = time.monotonic() - start, cpu_parts(programs, servers)
    return {name: (after[name] - before[name]) / elapsed for name in before}


def beside_rasteriser(parts):
    return sum(cores for name, cores in parts.items() if name != "rasteriser")


def cores_used(pids, count_frames=lambda: 0, settle=6):
    """The processes' share of one core and the frames a second, once start-up is over."""
    time.sleep(settle)
    pids = list(pids)
    sample = lambda: (time.monotonic(), sum(map(cpu_seconds, pids)), count_frames())
    before = sample()
    time.sleep(SECONDS)
    elapsed, cpu, frames = (after - start for start, after in zip(before, sample()))
    return cpu / elapsed, frames / elapsed


@contextlib.contextmanager
def panel(views, urls=(), live=True):
    # With this channel on, Wine reports the rate of SwapBuffers calls every one and a half seconds.
    with Page(env={"WINEDEBUG": "-all,+fps"}) as page:
        page(f"resize({PANEL_WIDTH}, {PANEL_HEIGHT})")
        page.ICreatePanel(views, views, live)
        for view, url in enumerate(urls):
            page.IStartView(url, view)
        yield page


def play_on_screen(urls):
    """Cores used by part (cores_by_part), with wineserver and the X server, and the share of the frames drawn."""
    with panel(len(urls), urls) as page:
        time.sleep(6 + len(urls) / 8)
        start = len(page.log)
        servers = {"wineserver": rig_processes("wineserver"), "X server": rig_processes("Xvfb")}
        parts = cores_by_part([page.pid], servers, settle=0)
        rates = [float(rate) for rate in re.findall(r"approx ([\d.]+)fps", "\n".join(page.log[start:]))]
        return parts, statistics.fmean(rates or [0]) / (FRAME_RATE * len(urls))


def ffplay(url, left, top, width, height):
    return Program("ffplay", "-v", "error", "-an", "-noborder", "-rtsp_transport", "tcp", "-left", str(left), "-top", str(top),
                   "-x", str(width), "-y", str(height), url, env={"SDL_RENDER_DRIVER": "opengl"})


def on_screen():
    """A machine with a GPU rasterises for nothing, so the goal is on the rest: the programs, wineserver and X."""
    for count, size in ((16, SMALL), (4, LARGE)):
        with RtspServer(clip(size), count) as server, contextlib.ExitStack() as peers:
            ours, drawn = play_on_screen(server.urls)
            columns = math.isqrt(count)
            width, height = PANEL_WIDTH // columns, PANEL_HEIGHT // columns
            pids = [peers.enter_context(ffplay(url, index % columns * width, index // columns * height, width, height)).pid
                    for index, url in enumerate(server.urls)]
            theirs = cores_by_part(pids, {"X server": rig_processes("Xvfb")})
        rest, their_rest = beside_rasteriser(ours), beside_rasteriser(theirs)
        split = ", ".join(f"{name} {cores:.2f}" for name, cores in ours.items() if name != "rasteriser")
        row(f"{count} of {size} on screen",
            f"{drawn:.1%} drawn; {rest:.2f} cores beside the rasteriser ({split}), {rest / their_rest:.2f} of ffplay's "
            f"{their_rest:.2f}; rasteriser {ours['rasteriser']:.2f}, ffplay's {theirs['rasteriser']:.2f}",
            "99%; 0.85; rasteriser at most ffplay's",
            drawn >= 0.99 and rest <= 0.85 * their_rest and ours["rasteriser"] <= theirs["rasteriser"])


def without_display():
    for count, size in ((16, SMALL), (4, LARGE)):
        with RtspServer(clip(size), count) as server, contextlib.ExitStack() as peers:
            with Program(TOOLS / "headless", *server.urls, keep=lambda line: line.startswith("decoded")) as player:
                ours, rate = cores_used([player.pid], lambda: int(player.ask("").split()[1]))
            theirs, _ = cores_used([peers.enter_context(Program("ffmpeg", "-v", "error", "-rtsp_transport", "tcp", "-i", url,
                                                                "-f", "null", "-")).pid for url in server.urls])
        row(f"{count} of {size} without display",
            f"{rate / FRAME_RATE / count:.1%} decoded; {ours:.2f} cores, {ours / theirs:.2f} of ffmpeg's", "1.15", ours <= 1.15 * theirs)


def scaling():
    for name, start in (("RTSP", lambda: RtspServer(clip(SMALL), 64)), ("zuta", lambda: Device(clip(SMALL), SMALL, 64))):
        with start() as source:
            results = {count: play_on_screen(source.urls[:count]) for count in (1, 4, 16, 64)}
        each = {count: sum(parts.values()) / count for count, (parts, _) in results.items()}
        row(f"1, 4, 16, 64 of {SMALL}, {name}",
            f"{', '.join(f'{share:.1%}' for share in each.values())} of a core each; {results[64][1]:.1%} drawn at 64",
            "at 64 within 1.25 of at 4", each[64] <= 1.25 * each[4] and results[64][1] >= 0.99)


def milliseconds_until_green(x, y, act):
    screen = Screen()
    wait_for(lambda: not screen.shows_green(x, y))
    start = time.monotonic()
    act()
    wait_for(lambda: screen.shows_green(x, y))
    return (time.monotonic() - start) * 1000


def first_picture():
    with RtspServer(clip(SMALL, "color=lime"), 1) as server, contextlib.ExitStack() as peers:
        with panel(1) as page:
            times = []
            for _ in range(5):
                times.append(milliseconds_until_green(300, 300, lambda: page.IStartView(server.urls[0], 0)))
                page.IStopView(0)
        theirs = milliseconds_until_green(300, 300, lambda: peers.enter_context(ffplay(server.urls[0], 0, 0, PANEL_WIDTH, PANEL_HEIGHT)))
    row("`IStartView` to first picture", f"{times[0]:.0f} ms, later {statistics.median(times[1:]):.0f} ms; ffplay {theirs:.0f} ms",
        "300 ms, and before ffplay", max(times[0], statistics.median(times)) < min(300, theirs))


def memory():
    with RtspServer(clip(LARGE), 16) as server, panel(16, server.urls) as page:
        time.sleep(SECONDS)
        peak = memory_megabytes(page.pid, "VmHWM")
    row(f"memory, 16 of {LARGE}", f"{peak:.0f} MB resident at most", "1200 MB", peak < 1200)


def address_space(page):
    """Megabytes of the address space in use: what Windows code has allocated, and what Wine's host side (Mesa's
    llvmpipe among it) has mapped where Windows code did not allocate. Windows sees only one block there, so the host
    side's part is read from the host's mappings."""
    foreign = [tuple(map(int, region.split(":"))) for region in page("foreignRegions()").split()]
    host_side = 0
    for line in Path(f"/proc/{page.pid}/maps").read_text().splitlines():
        span, access = line.split()[:2]
        start, end = (int(bound, 16) for bound in span.split("-"))
        if access != "---p":
            host_side += sum(max(0, min(end, base + size) - max(start, base)) for base, size in foreign)
    return int(page("addressSpace()")), host_side / 2**20


def memory_4mp():
    """Cameras of 4 megapixels are common; a 32-bit DLL (./run bench --32) must hold a wall of them in 2 GB. What the
    page holds before its first view (Wine, the host, the idle control) is set apart."""
    size = "2560x1440"
    with RtspServer(clip(size), 16) as server, panel(16) as page:
        before, resident_before = address_space(page), memory_megabytes(page.pid)
        for view, url in enumerate(server.urls):
            page.IStartView(url, view)
        peak, end = (0, 0), time.monotonic() + SECONDS
        while time.monotonic() < end:
            peak = max(peak, address_space(page), key=sum)
            time.sleep(1)
        resident = memory_megabytes(page.pid, "VmHWM") - resident_before
    space, host_side = sum(peak) - sum(before), peak[1] - before[1]
    row(f"memory, 16 of {size}, {os.environ['TALMORA_PRESET']}",
        f"{resident:.0f} MB resident at most and {space:.0f} MB of address space ({host_side:.0f} MB of it Wine's host "
        f"side, Mesa's among it), beyond {resident_before:.0f} and {sum(before):.0f} MB before the first view",
        "1536 MB each", resident < 1536 and space < 1536)


def idle():
    with panel(64) as page:
        cores, _ = cores_used([page.pid, *rig_processes("wineserver", "Xvfb")])
    row("an idle panel of 64 views", f"{cores:.1%} of a core", "3%", cores < 0.03)


def download():
    with Device(clip(LARGE), LARGE, 1, options=["--record", "600"]) as device, panel(1, live=False) as page:
        folder = SCRATCH / "download"
        page.ISetPath(wine_path(folder), 1)
        start = time.monotonic()
        page.IDownloadStartFile(0, f"{device.url}/mode=file&type=rec&filename={device.read().split()[1]}", 1, 0)
        wait_for(lambda: "error:0,progress:100" in page.IDownloadGetProgress(-1), 300, 0.05)
        rate = sum(file.stat().st_size for file in folder.rglob("*.kvr")) / 1e6 / (time.monotonic() - start)
    row("download from the simulated device", f"{rate:.0f} MB/s", "25 MB/s", rate >= 25)


def write_gigabyte_recording(path):
    """1000 s of key frames from 2024-01-01 00:00:00: red, and green in the last quarter."""
    seconds, size = 1000, 43000
    frames = [clip(SMALL, f"color={colour}", 1 / FRAME_RATE).read_bytes().ljust(size, b"\0") for colour in ("red", "lime")]
    with open(path, "wb") as file:
        for index in range(seconds * FRAME_RATE):
            second, part = divmod(index, FRAME_RATE)
            packed = 24 << 26 | 1 << 22 | 1 << 17 | second // 60 << 6 | second % 60
            file.write(struct.pack("<4sIIHBBHH", b"\0\0\1\xE1", size, packed, part * 1000 // FRAME_RATE, 1, FRAME_RATE * 4, 640, 360))
            file.write(frames[second >= seconds * 3 // 4])


def seek():
    path = SCRATCH / "long.kvr"
    write_gigabyte_recording(path)
    with panel(1, live=False) as page:
        # The user chooses it, so that the page may play it.
        page(f"answerDialog(1, {json.dumps(wine_path(path))}); control.IOpenFile('All\\0*.*\\0')")
        page.IPlayFile(0, f"filer://local/type=rec&format=kvr&filename={wine_path(path)}")
        time.sleep(15)  # for the index
        times = []
        for ratio in (0.8, 0.85, 0.9):
            times.append(milliseconds_until_green(300, 300, lambda: page.ISetPlaybackPos(0, ratio)))
            page.ISetPlaybackPos(0, 0.1)
    path.unlink()
    row('seek in an indexed 1 GB ".kvr" file', f"{max(times):.0f} ms at most", "200 ms", max(times) < 200)


class Relay(Program):
    """tools/runs/relay.py before a server: it spoils the packets of each session alike, by their place in the stream."""

    def __init__(self, server_port, settings):
        super().__init__("python3", ROOT / "tools/runs/relay.py", str(server_port), *settings.split(),
                         keep=lambda line: line.strip().isdigit())
        self.port = int(self.read())


SPOILT_LINKS = [("UDP, 0.5% loss", "loss=0.005"), ("UDP, 2% loss", "loss=0.02"), ("UDP, 5% loss", "loss=0.05"),
                ("UDP, 2% of packets held back 20 ms", "late=0.02:20"), ("UDP, 100 ms jitter that reorders", "jitter=100")]
# A link a little faster than the stream, whose queue holds a tenth of a second: each key frame overfills it.
BOTTLENECKS = [("UDP, a 2 Mbit/s bottleneck", "rate=2000000:100", "rtspu:", "udp"),
               ("TCP, a 2 Mbit/s bottleneck", "rate=2000000:100", "rtsp:", "tcp")]
FFPLAY_AREA = (0, 0, 640, 360)


def ffplay_drawn(url, transport="udp", area=FFPLAY_AREA):
    """The share of the frames that ffplay shows, and the longest time its picture stood still. Without sound it drops
    none, so each picture that leaves its filters is shown."""
    left, top, width, height = area
    with Program("ffplay", "-v", "info", "-an", "-noborder", "-rtsp_transport", transport, "-vf", "showinfo", "-left",
                 str(left), "-top", str(top), "-x", str(width), "-y", str(height), url, env={"SDL_RENDER_DRIVER": "opengl"},
                 keep=lambda line: False) as player:
        time.sleep(6)
        shown = lambda: sum("] n:" in line for line in player.log)
        before = shown()
        still = Screen().longest_still(area, SECONDS)
        return (shown() - before) / SECONDS / FRAME_RATE, still


def talmora_drawn(url):
    """As ffplay_drawn, for one view, whose middle is watched in an area of the size of ffplay's, as quickly."""
    with panel(1, [url]) as page:
        time.sleep(6)
        start = len(page.log)
        left, top, width, height = page.area()
        _, _, watched_width, watched_height = FFPLAY_AREA
        middle = (left + (width - watched_width) // 2, top + (height - watched_height) // 2, watched_width, watched_height)
        still = Screen().longest_still(middle, SECONDS)
        rates = [float(rate) for rate in re.findall(r"approx ([\d.]+)fps", "\n".join(page.log[start:]))]
        return statistics.fmean(rates or [0]) / FRAME_RATE, still


def spoilt_links():
    """Pictures drawn a second over links that lose and reorder packets, beside ffplay on the same packets."""
    for name, settings in SPOILT_LINKS:
        with RtspServer(clip("1280x720"), 1) as server, Relay(server.port, settings) as relay:
            url = f"rtsp://127.0.0.1:{relay.port}/0"
            _, ours = play_on_screen([url.replace("rtsp:", "rtspu:")])
            theirs, _ = ffplay_drawn(url)
        row(f"{name}: pictures drawn of 25 a second", f"{ours * FRAME_RATE:.1f}, ffplay {theirs * FRAME_RATE:.1f}",
            "at least ffplay's, to 1% of the frames", ours >= theirs - 0.01)


def bottlenecks():
    """Pictures drawn a second and the longest freeze over a link slower than the stream's peaks, beside ffplay."""
    for name, settings, scheme, transport in BOTTLENECKS:
        with RtspServer(clip("1280x720"), 1) as server, Relay(server.port, settings) as relay:
            url = f"rtsp://127.0.0.1:{relay.port}/0"
            ours, our_still = talmora_drawn(url.replace("rtsp:", scheme))
            theirs, their_still = ffplay_drawn(url, transport)
        row(f"{name}: pictures drawn of 25 a second; longest freeze",
            f"{ours * FRAME_RATE:.1f}, ffplay {theirs * FRAME_RATE:.1f}; {our_still:.2f} s, ffplay {their_still:.2f} s",
            "at least ffplay's, to 1% of the frames; no longer than ffplay's and 1 s",
            ours >= theirs - 0.01 and our_still <= max(their_still, 1))


CASES = [on_screen, without_display, scaling, first_picture, memory, memory_4mp, idle, download, seek, spoilt_links,
         bottlenecks]

print("| Case | Measured | Goal | Met |\n|---|---|---|---|")
chosen = [word for word in sys.argv[1:] if not word.isdigit()]
for case in CASES:
    if not chosen or case.__name__ in chosen:
        case()
