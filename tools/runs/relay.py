"""relay.py SERVER_PORT [SETTING...]: an RTSP server's link to its clients, spoilt as Wi-Fi, a WAN or a busy switch
spoils it. It relays RTSP on the loopback address to the server on SERVER_PORT, and the RTP of UDP sessions through
ports of its own, and prints its port.

    loss=SHARE          RTP packets lost, chosen by their place in their track and the seed, so that two sessions of
                        one clip lose the same packets
    late=SHARE:MS       that share of the RTP packets held back MS milliseconds, so that later ones overtake them
    jitter=MS           each RTP packet held back a random time up to MS milliseconds
    blackout=AT:SECONDS AT seconds after the first PLAY, nothing reaches the clients for SECONDS; a TCP link then
                        delivers all that it held, while UDP datagrams are lost
    rate=BITS:MS        each client's link carries BITS a second, and its queue holds MS milliseconds of that: a UDP
                        datagram that finds it full is lost, while TCP waits for room
    seed=N

Each line of its input is answered with "video N audio M bytes B overdue L lost K": the pictures and the sound packets
that the server has sent whole so far, over all sessions, the bytes of sound that those packets carry, and the pictures
of which the relay itself, held up on a busy machine, sent a packet later than its settings meant or never had one from
the server.
"""
import asyncio
import random
import re
import socket
import sys
import time

SETTINGS = dict(word.split("=", 1) for word in sys.argv[2:])
SERVER = ("127.0.0.1", int(sys.argv[1]))
LOSS = float(SETTINGS.get("loss", 0))
LATE_SHARE, LATE_MS = map(float, SETTINGS.get("late", "0:0").split(":"))
JITTER_MS = float(SETTINGS.get("jitter", 0))
BLACKOUT_AT, BLACKOUT_SECONDS = map(float, SETTINGS.get("blackout", "-1:0").split(":"))
RATE_BITS, QUEUE_MS = map(float, SETTINGS.get("rate", "0:0").split(":"))
SEED = SETTINGS.get("seed", "1")

first_play = None
sent = {"video": set(), "audio": set()}
overdue = set()
# Of the pictures of each track that may have lost a packet on the way from the server.
lost_on_the_way = set()
# Later than this, a packet may come after what a client waits for it.
OVERDUE_SECONDS = 0.02
sound_bytes = 0
RTP_HEAD_SIZE = 12


def in_blackout():
    return first_play is not None and BLACKOUT_AT >= 0 and 0 <= time.monotonic() - first_play - BLACKOUT_AT < BLACKOUT_SECONDS


def blackout_end():
    return first_play + BLACKOUT_AT + BLACKOUT_SECONDS


class Track:
    """What the server sends on one track, and how it is spoilt."""

    def __init__(self, number, kind):
        self.number, self.kind, self.count = number, kind, 0
        self.last = None  # the sequence number, the key and the marker of the server's last packet

    def key(self, packet):
        return (id(self), packet[4:8])

    def note_gap(self, packet):
        """A packet missing before this one belongs to the picture before it, unless that one ended, or to this one."""
        if self.kind != "video" or len(packet) < RTP_HEAD_SIZE:
            return
        sequence, key, ended = int.from_bytes(packet[2:4], "big"), self.key(packet), bool(packet[1] & 0x80)
        if self.last is not None and sequence != (self.last[0] + 1) % 65536:
            lost_on_the_way.add(key)
            if not self.last[2]:
                lost_on_the_way.add(self.last[1])
        self.last = (sequence, key, ended)

    def note(self, packet):
        """A picture is sent with the packet that carries RTP's marker, its last; sound comes in whole packets."""
        global sound_bytes
        if len(packet) < RTP_HEAD_SIZE or (self.kind == "video" and not packet[1] & 0x80):
            return
        key = self.key(packet)
        if self.kind == "audio" and key not in sent["audio"]:
            sound_bytes += len(packet) - RTP_HEAD_SIZE - 4 * (packet[0] & 0x0F)
        sent[self.kind].add(key)

    def delay(self):
        """None for a lost packet, else the seconds it is held back."""
        self.count += 1
        chance = random.Random(f"{SEED}:{self.number}:{self.count}")
        if chance.random() < LOSS:
            return None
        late = LATE_MS if chance.random() < LATE_SHARE else 0
        return (late + chance.uniform(0, JITTER_MS)) / 1000


class Bottleneck:
    """A link of RATE_BITS a second, which sends one packet after another from a queue of QUEUE_MS milliseconds."""

    def __init__(self):
        self.free_at = 0

    def crossing(self, size, bounded=True):
        """The seconds until a packet of that size has crossed, or None when the queue has no room for it."""
        if not RATE_BITS:
            return 0
        now = time.monotonic()
        start = max(now, self.free_at)
        if bounded and start - now > QUEUE_MS / 1000:
            return None
        self.free_at = start + size * 8 / RATE_BITS
        return self.free_at - now


def kind_of(url):
    """GStreamer's first stream is the picture of the tests' servers."""
    return "video" if url.rstrip("/").endswith("stream=0") else "audio"


class Datagrams(asyncio.DatagramProtocol):
    def __init__(self, on_datagram):
        self.on_datagram = on_datagram

    def datagram_received(self, data, address):
        self.on_datagram(data, address)


async def udp_socket():
    loop = asyncio.get_running_loop()
    box = {}
    transport, _ = await loop.create_datagram_endpoint(lambda: Datagrams(lambda data, address: box["on"](data, address)),
                                                       local_addr=("127.0.0.1", 0))
    return transport, box


class Session:
    """One client connection, and the server connection behind it."""

    def __init__(self, client_reader, client_writer):
        self.client_reader, self.client_writer = client_reader, client_writer
        self.held = bytearray()  # of the server's, during a blackout
        self.tracks = {}  # interleaved channel -> Track
        self.setups = []  # per SETUP: (track, client ports, relay sockets)
        self.pending_setup = None
        self.flush_due = False
        self.link = Bottleneck()

    async def run(self):
        self.server_reader, self.server_writer = await asyncio.open_connection(*SERVER)
        await asyncio.gather(self.upstream(), self.downstream(), return_exceptions=True)
        self.client_writer.close()
        self.server_writer.close()

    async def upstream(self):
        """The client's requests, with the ports of UDP sessions replaced by ours."""
        buffer = bytearray()
        while data := await self.client_reader.read(65536):
            buffer += data
            while (message := take_message(buffer)) is not None:
                if not message.startswith(b"$"):
                    message = await self.rewrite_request(message)
                self.server_writer.write(message)
        self.server_writer.close()

    async def rewrite_request(self, message):
        global first_play
        head = message.decode("latin-1")
        line = head.split("\r\n", 1)[0]
        if line.startswith("PLAY") and first_play is None:
            first_play = time.monotonic()
        if not line.startswith("SETUP"):
            return message
        number = len(self.setups)
        track = Track(number, kind_of(line.split()[1]))
        found = re.search(r"interleaved=(\d+)", head)
        if found:
            self.tracks[int(found[1])] = track
        self.pending_setup = (track, None)
        found = re.search(r"client_port=(\d+)-(\d+)", head)
        if not found:
            return message
        client_ports = (int(found[1]), int(found[2]))
        sockets = [await udp_socket() for _ in range(4)]  # from the server: RTP, RTCP; to the client: RTP, RTCP
        self.pending_setup = (track, (client_ports, sockets))
        ours = [transport.get_extra_info("sockname")[1] for transport, _ in sockets]
        head = head.replace(found[0], f"client_port={ours[0]}-{ours[1]}")
        return head.encode("latin-1")

    def rewrite_reply(self, message):
        if self.pending_setup is None or message.startswith(b"$"):
            return message
        track, udp = self.pending_setup
        self.pending_setup = None
        if udp is None:
            return message
        (client_rtp, client_rtcp), sockets = udp
        head = message.decode("latin-1")
        found = re.search(r"server_port=(\d+)-(\d+)", head)
        if not found:
            return message
        server_ports = (int(found[1]), int(found[2]))
        ours = [transport.get_extra_info("sockname")[1] for transport, _ in sockets]
        head = re.sub(r"client_port=\d+-\d+", f"client_port={client_rtp}-{client_rtcp}", head)
        head = head.replace(found[0], f"server_port={ours[2]}-{ours[3]}")
        self.relay_udp(track, sockets, (client_rtp, client_rtcp), server_ports)
        return head.encode("latin-1")

    def relay_udp(self, track, sockets, client_ports, server_ports):
        loop = asyncio.get_running_loop()
        (rtp_in, rtp_in_box), (rtcp_in, rtcp_in_box), (rtp_out, rtp_out_box), (rtcp_out, rtcp_out_box) = sockets

        def on_rtp(data, _):
            track.note(data)
            track.note_gap(data)
            delay = track.delay()
            crossing = None if delay is None or in_blackout() else self.link.crossing(len(data))
            if crossing is None:
                return
            delay += crossing
            due = loop.time() + delay

            def send():
                if track.kind == "video" and len(data) >= RTP_HEAD_SIZE and loop.time() - due > OVERDUE_SECONDS:
                    overdue.add(track.key(data))
                rtp_out.sendto(data, ("127.0.0.1", client_ports[0]))

            loop.call_later(delay, send) if delay > 0 else send()

        rtp_in_box["on"] = on_rtp
        rtcp_in_box["on"] = lambda data, _: rtcp_out.sendto(data, ("127.0.0.1", client_ports[1]))
        # The client's reports go back to the server, through the sockets that the server sends to.
        rtp_out_box["on"] = lambda data, _: rtp_in.sendto(data, ("127.0.0.1", server_ports[0]))
        rtcp_out_box["on"] = lambda data, _: rtcp_in.sendto(data, ("127.0.0.1", server_ports[1]))

    async def downstream(self):
        """The server's replies and interleaved media: TCP loses nothing, but holds all back during a blackout."""
        buffer = bytearray()
        while data := await self.server_reader.read(65536):
            buffer += data
            while (message := take_message(buffer)) is not None:
                if message.startswith(b"$"):
                    channel = message[1]
                    if channel in self.tracks:
                        self.tracks[channel].note(message[4:])
                else:
                    message = self.rewrite_reply(message)
                await self.forward(message)
                # The server's socket fills meanwhile, and it sees a slow client.
                await asyncio.sleep(self.link.crossing(len(message), bounded=False))
        await self.forward(b"")
        self.client_writer.close()

    async def forward(self, message):
        self.held += message
        if not in_blackout():
            self.flush()
        elif not self.flush_due:
            self.flush_due = True
            asyncio.get_running_loop().call_later(blackout_end() - time.monotonic(), self.flush)

    def flush(self):
        self.flush_due = False
        if self.held and not in_blackout():
            self.client_writer.write(bytes(self.held))
            self.held.clear()


def take_message(buffer):
    """The first whole RTSP message or interleaved packet of the buffer, which loses it; None while it is not whole."""
    if buffer.startswith(b"$"):
        if len(buffer) < 4 or len(buffer) < 4 + int.from_bytes(buffer[2:4], "big"):
            return None
        size = 4 + int.from_bytes(buffer[2:4], "big")
    else:
        end = buffer.find(b"\r\n\r\n")
        if end < 0:
            return None
        found = re.search(rb"(?im)^content-length:\s*(\d+)", bytes(buffer[:end]))
        size = end + 4 + (int(found[1]) if found else 0)
        if len(buffer) < size:
            return None
    message = bytes(buffer[:size])
    del buffer[:size]
    return message


async def answer_questions():
    loop = asyncio.get_running_loop()
    reader = asyncio.StreamReader()
    await loop.connect_read_pipe(lambda: asyncio.StreamReaderProtocol(reader), sys.stdin)
    while await reader.readline():
        print(f"video {len(sent['video'])} audio {len(sent['audio'])} bytes {sound_bytes} overdue {len(overdue)} "
              f"lost {len(lost_on_the_way)}", flush=True)


async def main():
    listener = await asyncio.start_server(lambda reader, writer: Session(reader, writer).run(), "127.0.0.1", 0,
                                          family=socket.AF_INET)
    print(listener.sockets[0].getsockname()[1], flush=True)
    await answer_questions()


asyncio.run(main())
