"""What the demo, the benchmark and the endurance run share: the host, the peers and the screen. They run inside scripts/rig."""
import ctypes
import hashlib
import json
import os
import subprocess
import threading
import time
import urllib.parse
from pathlib import Path
from queue import Queue

ROOT = Path(__file__).resolve().parents[2]
TOOLS = ROOT / "build/linux-release/bin"
HOST = os.environ["TALMORA_BIN"] + "/kxhost.exe"
SCRATCH = Path(os.environ["TMPDIR"])
FRAME_RATE = 25


def clip(size, source="testsrc2", seconds=4):
    """An H.264 clip like a camera's: a key frame every two seconds, no B-frames, about two bits a pixel a second."""
    width, height = map(int, size.split("x"))
    arguments = (f"-f lavfi -i {source}{':' if '=' in source else '='}s={size}:r={FRAME_RATE} -t {seconds} "
                 f"-c:v libx264 -preset veryfast -pix_fmt yuv420p -g 50 -bf 0 -b:v {2 * width * height}")
    path = Path(os.environ["TALMORA_CACHE"], "clips", hashlib.sha1(arguments.encode()).hexdigest() + ".h264")
    if not path.exists():
        path.parent.mkdir(exist_ok=True)
        partial = path.with_suffix(f".{os.getpid()}.h264")
        subprocess.run(["ffmpeg", "-v", "error", *arguments.split(), partial], check=True)
        partial.rename(path)
    return path


def wine_path(path):
    return "Z:" + str(path).replace("/", "\\")


def wait_for(condition, seconds=60, pause=0.002):
    end = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > end:
            raise TimeoutError("waited in vain")
        time.sleep(pause)


class Program:
    """A process that ends with its `with` block. Its lines are read as they come, so that it never blocks."""

    def __init__(self, *command, env=None, keep=lambda line: True):
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                        text=True, errors="replace", env={**os.environ, **(env or {})})
        self.pid = self.process.pid
        self.lines = Queue()
        self.log = []
        threading.Thread(target=self._read, args=[keep], daemon=True).start()

    def _read(self, keep):
        for line in self.process.stdout:
            (self.lines.put if keep(line) else self.log.append)(line.strip())
        self.lines.put("the process has ended")

    def read(self):
        return self.lines.get(timeout=120)

    def ask(self, line):
        print(line, file=self.process.stdin, flush=True)
        return self.read()

    def kill(self):
        self.process.kill()
        self.process.wait()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.kill()


class Page(Program):
    """The 64-bit DLL in the host. page("1 + 1") evaluates JScript, and page.IStartView(url, 0) calls the control."""

    def __init__(self, env=None):
        super().__init__("wine", HOST, wine_path(ROOT / "tests/e2e/page.js"), env=env,
                         keep=lambda line: line.startswith("@page "))
        self.read()

    def __call__(self, script):
        answer = self.ask(urllib.parse.quote(script))
        if not answer.startswith("@page value"):
            raise RuntimeError("\n".join([*self.log[-20:], f"{script}: {urllib.parse.unquote(answer)}"]))
        return urllib.parse.unquote(answer[len("@page value "):])

    def __getattr__(self, method):
        return lambda *values: self(f"control.{method}({json.dumps(values)[1:-1]})")

    def area(self):
        """Left, top, width and height of the control on the screen."""
        return tuple(map(int, self("screenRect(control)").split(",")))


class RtspServer(Program):
    def __init__(self, video, count, port=0):
        mounts = [word for index in range(count) for word in (f"/{index}", f"clip={video}", "loop=1")]
        super().__init__(TOOLS / "rtspserver", f"port={port}", *mounts, keep=lambda line: line.strip().isdigit())
        self.port = int(self.read())
        self.urls = [f"rtsp://127.0.0.1:{self.port}/{index}" for index in range(count)]


class Device(Program):
    def __init__(self, video, size, count, port=0, options=()):
        super().__init__(TOOLS / "simdevice", "--port", str(port), "--channels", str(count), "--clip", f"{video}:{size}", *options)
        self.port = int(self.read().split()[1])
        self.url = f"zuta://admin:secret@127.0.0.1:{self.port}"
        self.urls = [f"{self.url}/mode=real&idc={index + 1}&ids=1" for index in range(count)]


def cpu_seconds(pid):
    fields = Path(f"/proc/{pid}/stat").read_text().rpartition(")")[2].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def thread_seconds(pid, name):
    """The CPU seconds of the process's threads whose names begin so."""
    seconds = 0
    for task in Path(f"/proc/{pid}/task").glob("[0-9]*"):
        try:
            if (task / "comm").read_text().startswith(name):
                seconds += cpu_seconds(f"{pid}/task/{task.name}")
        except OSError:
            pass
    return seconds


def memory_megabytes(pid, kind="VmRSS"):
    return int(Path(f"/proc/{pid}/status").read_text().split(kind + ":")[1].split()[0]) / 1024


def rig_processes(*names):
    """The processes of these names that belong to this rig."""
    mark = f"TMPDIR={SCRATCH}\0".encode()
    for folder in Path("/proc").glob("[0-9]*"):
        try:
            if (folder / "comm").read_text().startswith(names) and mark in (folder / "environ").read_bytes():
                yield int(folder.name)
        except OSError:
            pass


class Screen:
    """Single pixels, quickly enough to time a picture's arrival."""

    def __init__(self):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.x11.XOpenDisplay.restype = self.x11.XGetImage.restype = self.x11.XDefaultRootWindow.restype = ctypes.c_void_p
        self.display = ctypes.c_void_p(self.x11.XOpenDisplay(None))
        self.root = ctypes.c_void_p(self.x11.XDefaultRootWindow(self.display))

    def picture(self, x, y, width, height):
        """The bytes of that rectangle, to tell whether it has changed."""
        all_planes, z_pixmap = ctypes.c_ulong(-1), 2
        image = ctypes.c_void_p(self.x11.XGetImage(self.display, self.root, x, y, width, height, all_planes, z_pixmap))
        # An XImage begins with four ints, then the address of its pixels, of four bytes each at this depth.
        data = ctypes.c_void_p.from_address(image.value + 4 * ctypes.sizeof(ctypes.c_int)).value
        pixels = ctypes.string_at(data, width * height * 4)
        self.x11.XDestroyImage(image)
        return pixels

    def longest_still(self, area, seconds):
        """The longest time within those seconds in which the area of the screen did not change."""
        end = time.monotonic() + seconds
        last, changed, longest = None, time.monotonic(), 0
        while (now := time.monotonic()) < end:
            picture = hash(self.picture(*area))
            if picture != last:
                longest, last, changed = max(longest, now - changed), picture, now
            time.sleep(0.005)
        return max(longest, time.monotonic() - changed)

    def shows_green(self, x, y):
        all_planes, z_pixmap = ctypes.c_ulong(-1), 2
        image = ctypes.c_void_p(self.x11.XGetImage(self.display, self.root, x, y, 1, 1, all_planes, z_pixmap))
        blue, green, red = (self.x11.XGetPixel(image, 0, 0) & 0xFFFFFF).to_bytes(3, "little")
        self.x11.XDestroyImage(image)
        return green > 180 and red < 100 and blue < 100
