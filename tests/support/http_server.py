"""The server behind test::HttpServer. It prints its port."""
import functools
import gzip
import http.server
import itertools
import sys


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
        if self.path in ENDLESS:
            return self.send_endless(*ENDLESS[self.path])
        if self.path not in answers:
            return self.send_error(404)
        headers, payload = answers[self.path]
        self.send_response(200)
        for name, value in headers.items():
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(payload)

    def send_endless(self, headers, piece, count):
        self.send_response(200)
        for name, value in headers.items():
            self.send_header(name, value)
        self.end_headers()
        try:
            for _ in itertools.repeat(None) if count is None else range(count):
                self.wfile.write(piece)
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True


PIECE = b"x" * 65536
# Answers that go on until the client leaves: headers, a piece of the body and how many times it is sent.
ENDLESS = {
    "/endless": ({}, PIECE, None),
    "/endless-chunked": ({"Transfer-Encoding": "chunked"}, b"%x\r\n%b\r\n" % (len(PIECE), PIECE), None),
    "/gigabyte": ({"Content-Length": 1 << 30}, PIECE, (1 << 30) // len(PIECE)),
}

server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=sys.argv[1]))
print(server.server_port, flush=True)
server.serve_forever()
