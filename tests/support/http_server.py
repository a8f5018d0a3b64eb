"""The server behind test::HttpServer. It prints its port."""
import functools
import gzip
import http.server
import itertools
import socket
import sys
import time


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        packed = gzip.compress(body)
        answers = {
            "/sized": ({"Content-Length": len(body)}, body),
            "/chunked": ({"Transfer-Encoding": "chunked"}, b"%x\r\n%b\r\n0\r\n\r\n" % (len(body), body)),
            "/closed": ({}, body),
            "/gzip": ({"Content-Length": len(packed), "Content-Encoding": "gzip"}, packed),
            "/cut": ({"Content-Length": len(body) + 1}, body),
        }
        answers["/"] = answers["/sized"]
        if self.path in ENDLESS:
            return self.send_endless(*ENDLESS[self.path])
        if self.path in BAD_LENGTHS:
            return self.send_bad_length(BAD_LENGTHS[self.path], body)
        if self.path not in answers:
            return self.send_error(404)
        headers, payload = answers[self.path]
        self.send_response(200)
        for name, value in headers.items():
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(payload)

    def do_GET(self):
        if self.path in SLOW_GETS:
            return self.send_slowly(SLOW_GETS[self.path])
        if self.path in ENDLESS_GETS:
            return self.send_endless(*ENDLESS_GETS[self.path])
        return super().do_GET()

    # A byte at a time, with that many seconds between them, until the client leaves.
    def send_slowly(self, seconds):
        self.send_response(200)
        self.send_header("Content-Length", 1 << 20)
        self.end_headers()
        try:
            while True:
                self.wfile.write(b"\x89")
                self.wfile.flush()
                time.sleep(seconds)
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True

    def send_endless(self, headers, piece, count, pause=0):
        self.send_response(200)
        for name, value in headers.items():
            self.send_header(name, value)
        self.end_headers()
        try:
            for _ in itertools.repeat(None) if count is None else range(count):
                self.wfile.write(piece)
                if pause:
                    time.sleep(pause)
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True


    # The body follows, and the connection stays until the client leaves, as a length gives no end to it.
    def send_bad_length(self, length, body):
        self.send_response(200)
        self.send_header("Content-Length", length)
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()
        self.rfile.read()
        self.close_connection = True


PIECE = b"x" * 65536
BAD_LENGTHS = {"/negative-length": "-5", "/length-past-64-bits": str(1 << 64), "/length-with-words": "5 bytes"}
# Answers that go on until the client leaves: headers, a piece of the body and how many times it is sent.
ENDLESS = {
    "/endless": ({}, PIECE, None),
    "/endless-chunked": ({"Transfer-Encoding": "chunked"}, b"%x\r\n%b\r\n" % (len(PIECE), PIECE), None),
    "/gigabyte": ({"Content-Length": 1 << 30}, PIECE, (1 << 30) // len(PIECE)),
}

# Pictures, as far as their names tell, that no client should take whole. The endless one comes at about 16 MB/s, so
# that a client which waits for it to grow too large is held for seconds.
PNG_PIECE = b"\x89PNG\r\n\x1a\n" + b"\0" * (65536 - 8)
ENDLESS_GETS = {
    "/endless.png": ({}, PNG_PIECE, None, 0.004),
    "/gigabyte.png": ({"Content-Length": 1 << 30}, PNG_PIECE, (1 << 30) // len(PNG_PIECE)),
}
SLOW_GETS = {"/slow.png": 2}

host = sys.argv[2] if len(sys.argv) > 2 else "127.0.0.1"
http.server.ThreadingHTTPServer.address_family = socket.AF_INET6 if ":" in host else socket.AF_INET
server = http.server.ThreadingHTTPServer((host, 0), functools.partial(Handler, directory=sys.argv[1]))
print(server.server_port, flush=True)
server.serve_forever()
