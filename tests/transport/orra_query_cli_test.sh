#!/usr/bin/env bash
# `orra query` against `orra-server` with the bundled data: directly, in uQuery mode, through
# tinyproxy (HTTP CONNECT), dante (SOCKS4, SOCKS5) and microsocks (SOCKS5 with a password); and
# its exit codes for a server error and a transport failure. Everything on loopback, stopped at exit.
#   orra_query_cli_test.sh BIN_DIR SOURCE_DIR
set -uo pipefail
bin=${1:?usage: orra_query_cli_test.sh BIN_DIR SOURCE_DIR}
src=${2:?usage: orra_query_cli_test.sh BIN_DIR SOURCE_DIR}
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
wait_port() {  # port, name, log
  for _ in $(seq 100); do
    (exec 3<>/dev/tcp/127.0.0.1/"$1") 2>/dev/null && return 0
    sleep 0.05
  done
  echo "FAIL: $2 did not listen on 127.0.0.1:$1; its output:"; cat "$3" 2>/dev/null
  exit 1
}

"$bin/orra-server" --port 0 --uquery-port 0 --data "$src/tools/orra-server/sample.json" >"$work/server.out" 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q 'uquery-port' "$work/server.out" && break; sleep 0.05; done
port=$(awk '/: port /{print $3}' "$work/server.out")
uport=$(awk '/uquery-port/{print $3}' "$work/server.out")
[ -n "$port" ] && [ -n "$uport" ] || { echo "FAIL: orra-server did not start:"; cat "$work/server.out"; exit 1; }

expect() {  # name, expected exit code, expected text in the output, orra query arguments...
  local name=$1 code=$2 text=$3
  shift 3
  local out rc
  out=$("$bin/orra" query "$@" 2>&1)
  rc=$?
  [ "$rc" = "$code" ] || fail "$name: exit $rc, expected $code; output: $out"
  case "$out" in *"$text"*) ;; *) fail "$name: output lacks '$text': $out" ;; esac
}

q=(--path stock/name @seccode@=600519.SH)
expect direct 0 $'600519.SH\t贵州茅台' --server "127.0.0.1:$port" "${q[@]}"
expect uquery 0 $'600519.SH\t贵州茅台' --server "127.0.0.1:$uport" --uquery "${q[@]}"
expect json 0 '"rows":[["600000.SH","10.52"]]' --server "127.0.0.1:$port" --json --path stock/close @seccode@=600000.SH
expect json-numbers 0 '"numbers":[[600000.0,10.52]]' --server "127.0.0.1:$port" --json --path stock/close @seccode@=600000.SH
expect server-error 1 '无数据' --server "127.0.0.1:$port" --path stock/close @seccode@=nothing
expect json-error 1 '{"error":"服务暂停"}' --server "127.0.0.1:$port" --json --path demo/suspended
expect unreachable 2 'cannot reach 127.0.0.1:1' --server 127.0.0.1:1 --path stock/close
expect usage 2 '--path SERVICE_PATH is required' --server "127.0.0.1:$port"

# tinyproxy, with Basic credentials.
tport=$(free_port)
cat >"$work/tinyproxy.conf" <<CONF
Port $tport
Listen 127.0.0.1
Timeout 30
Allow 127.0.0.1
LogFile "$work/tinyproxy.log"
PidFile "$work/tinyproxy.pid"
BasicAuth alice s3cret
CONF
tinyproxy -d -c "$work/tinyproxy.conf" >"$work/tinyproxy.out" 2>&1 &
pids+=($!)
wait_port "$tport" tinyproxy "$work/tinyproxy.out"
expect http-proxy 0 $'600519.SH\t贵州茅台' --server "127.0.0.1:$port" --proxy "http://alice:s3cret@127.0.0.1:$tport" "${q[@]}"
expect http-proxy-refused 2 '代理服务器' --server "127.0.0.1:$port" --proxy "http://127.0.0.1:$tport" "${q[@]}"

# dante, without credentials, for SOCKS4 and SOCKS5.
dport=$(free_port)
cat >"$work/danted.conf" <<CONF
logoutput: $work/danted.log
internal: 127.0.0.1 port = $dport
external: 127.0.0.1
socksmethod: none
clientmethod: none
user.privileged: root
user.unprivileged: nobody
client pass { from: 127.0.0.1/32 to: 0.0.0.0/0 }
socks pass { from: 127.0.0.1/32 to: 0.0.0.0/0 }
CONF
danted -f "$work/danted.conf" -p "$work/danted.pid" -N 1 >"$work/danted.out" 2>&1 &
pids+=($!)
wait_port "$dport" danted "$work/danted.out"
expect socks4 0 $'600519.SH\t贵州茅台' --server "127.0.0.1:$port" --proxy "socks4://127.0.0.1:$dport" "${q[@]}"
expect socks5 0 $'600519.SH\t贵州茅台' --server "127.0.0.1:$port" --proxy "socks5://127.0.0.1:$dport" "${q[@]}"

# microsocks, SOCKS5 with user name and password.
mport=$(free_port)
microsocks -i 127.0.0.1 -p "$mport" -u bob -P pw >"$work/microsocks.out" 2>&1 &
pids+=($!)
wait_port "$mport" microsocks "$work/microsocks.out"
expect socks5-password 0 $'600519.SH\t贵州茅台' --server "127.0.0.1:$port" --proxy "socks5://bob:pw@127.0.0.1:$mport" "${q[@]}"

[ $failures -eq 0 ] && echo "orra query: all cases passed"
exit $((failures > 0))
