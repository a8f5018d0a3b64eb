"""The server behind test::HttpServer. It prints its port."""
import functools
import gzip
import http.server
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
        if self.path not in answers:
            return self.send_error(404)
        headers, payload = answers[self.path]
        self.send_response(200)
        for name, value in headers.items():
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(payload)


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=sys.argv[1]))
print(server.server_port, flush=True)
server.serve_forever()
