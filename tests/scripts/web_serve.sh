#!/usr/bin/env bash
# scripts/web --serve's server: each file of the page compressed to a browser that takes gzip
# (the very bytes once unpacked, with the file's own type), plain to one that does not; nothing
# outside the page's folder, by a path or by a link; only on the loopback address; a silent
# connection closed, and no more served at once than its bound however many wait.
source "$(dirname "$0")/web_lib.bash" "$@"
need python3
web_build
ln -s /etc/hostname "$page/leak"
python3 "$source_root/scripts/serve_page.py" "$page" 0 2>"$work/said" &
server=$!
cleanup_hooks+=("kill $server 2>/dev/null; wait $server 2>/dev/null")
for ((i = 0; i < 200; i++)); do
    port=$(sed -n 's|^Q7 is at http://127.0.0.1:\([0-9]*\)/.*|\1|p' "$work/said")
    [ -n "$port" ] && break
    kill -0 "$server" 2>/dev/null || fail "the server did not start: $(cat "$work/said")"
    sleep 0.05
done
[ -n "$port" ] || fail "the server never said its address"

python3 - "$page" "$port" "$server" <<'PY' || exit 1
import gzip, http.client, os, socket, sys, time
page, port, pid = sys.argv[1], int(sys.argv[2]), sys.argv[3]
failures = []
def fail(what):
    failures.append(what)
    print("FAIL: " + what)

def get(path, encoding=None):
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=20)
    c.putrequest("GET", path, skip_accept_encoding=True)
    if encoding is not None:
        c.putheader("Accept-Encoding", encoding)
    c.endheaders()
    r = c.getresponse()
    body = r.read()
    c.close()
    return r.status, {k.lower(): v for k, v in r.getheaders()}, body

cases = [("/", "index.html", "text/html"), ("/q7.wasm", "q7.wasm", "application/wasm"),
         ("/q7-page.css", "q7-page.css", "text/css"), ("/q7.js", "q7.js", "text/javascript")]
for path, name, kind in cases:
    want = open(os.path.join(page, name), "rb").read()
    for encoding, packed in (("gzip, deflate, br", True), ("br;q=1.0, gzip;q=0.5", True),
                             ("gzip;q=0", False), (None, False), ("identity", False)):
        status, head, body = get(path, encoding)
        what = "%s with Accept-Encoding %r" % (path, encoding)
        if status != 200:
            fail("%s: status %d" % (what, status))
            continue
        if not head.get("content-type", "").startswith(kind):
            fail("%s: type %r, want %s" % (what, head.get("content-type"), kind))
        if "accept-encoding" not in head.get("vary", "").lower():
            fail("%s: no Vary: Accept-Encoding" % what)
        if packed != (head.get("content-encoding") == "gzip"):
            fail("%s: Content-Encoding %r" % (what, head.get("content-encoding")))
        got = gzip.decompress(body) if head.get("content-encoding") == "gzip" else body
        if got != want:
            fail("%s: not the file's bytes" % what)
        if packed and len(body) >= len(want):
            fail("%s: %d bytes compressed against %d" % (what, len(body), len(want)))

# Nothing outside the folder: a path that climbs out, one spelled with escapes, a link.
secret = open("/etc/hostname", "rb").read()
for path in ("/../../../../etc/hostname", "/%2e%2e/%2e%2e/%2e%2e/etc/hostname", "/leak",
             "/leak.gz", "//etc/hostname"):
    status, head, body = get(path, "gzip")
    if status == 200 or body == secret or (secret and secret in body):
        fail("%s: served (status %d)" % (path, status))

# Only the loopback address listens.
listening = [l.split() for l in open("/proc/net/tcp").read().splitlines()[1:]]
mine = [l[1] for l in listening if l[3] == "0A" and int(l[1].split(":")[1], 16) == port]
if mine != ["0100007F:%04X" % port]:
    fail("listening on %r, not 127.0.0.1 alone" % mine)

# Silent connections: more of them than are served at once, and a request still gets its
# answer once the silent ones are closed; the server's threads stay bounded meanwhile.
silent = [socket.create_connection(("127.0.0.1", port), timeout=60) for _ in range(24)]
time.sleep(1)
threads = int([l for l in open("/proc/%s/status" % pid) if l.startswith("Threads:")][0].split()[1])
if threads > 16 + 4:
    fail("%d threads for 24 silent connections" % threads)
status, _, _ = get("/q7-page.css", "gzip")
if status != 200:
    fail("a request behind the silent connections: status %d" % status)
closed = 0
for s in silent:
    try:
        closed += s.recv(1) == b""
    except OSError:
        closed += 1
if closed != len(silent):
    fail("%d of %d silent connections were never closed" % (len(silent) - closed, len(silent)))
sys.exit(1 if failures else 0)
PY
echo "PASS"
