# Companion of lock_recovery.pls (read by run.sh): the app's server is a
# small web server on the loopback address that answers the passcode
# recovery with "OK" and notes every request line it gets. The request
# carries the recovery address and the Base64 text of the escaped passcode,
# both percent-encoded, so that the server's decoding gives each back
# exactly; nothing of them reaches the documents folder or the output.
. "$(dirname "${BASH_SOURCE[0]}")/lock_common.sh"

recovery_server_pid=""
requests="$dir/requests.txt"

start_recovery_server() {
  command -v python3 >/dev/null || { echo "the python3 program is needed" >&2; return 1; }
  local port_file="$dir/port" i
  python3 -u - "$requests" "$port_file" >"$dir/server.log" 2>&1 <<'PY' &
import http.server, sys
log, port_file = sys.argv[1], sys.argv[2]
class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open(log, "a") as f:
            f.write(self.path + "\n")
        body = b"OK" if self.path.startswith("/!extras/pelungetpw.php?") else b"no"
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
with open(port_file, "w") as f:
    f.write(str(server.server_address[1]))
server.serve_forever()
PY
  recovery_server_pid=$!
  for i in $(seq 100); do
    [ -s "$port_file" ] && break
    sleep 0.05
  done
  [ -s "$port_file" ] || { echo "the server did not start:" >&2; cat "$dir/server.log" >&2; return 1; }
  options+=(--server "http://127.0.0.1:$(cat "$port_file")")
}

cleanup() {
  if [ -n "$recovery_server_pid" ]; then
    kill "$recovery_server_pid" 2>/dev/null
    wait "$recovery_server_pid" 2>/dev/null
  fi
}

prepare() {
  prepare_lock_diary
}

expect_recovery_request() {
  local expected='/!extras/pelungetpw.php?email=anna%2Block%40example.org&password=S3g3JTIwcSUyNkxt'
  local got
  got="$(grep '^/!extras/pelungetpw.php' "$requests")"
  if [ "$got" != "$expected" ]; then
    echo "expected the one recovery request $expected, but the server got: $got" >&2
    return 1
  fi
  : >"$requests"
}

# The server starts before the first run of the app.
start_recovery_server || exit 1

check() {
  expect_recovery_request || return 1
  no_passcode_in || return 1
  no_passcode_in "$dir/server.log" || return 1
  again_on_other_device || return 1
  expect_recovery_request
}
