#!/bin/sh
# The three-board playbook over ssh on this machine: three sshd from Debian on loopback ports,
# each in mount and UTS namespaces of its own, so that each board has its own host name and its
# own folder at the same path. Keys, host keys and everything else live in a temporary folder;
# the servers are ended by their process ids, and the folder goes.
set -eu
# The namespaces, the mounts in them and the boards' logins as root are root's: a user has the
# whole test run as root through sudo, or it is skipped (77) and says why. Python writes no
# caches into the source tree, which a run as root would leave owned by root.
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo > /dev/null 2>&1 || ! sudo -n true 2> /dev/null; then
    echo "three_hosts: skipped: the servers' namespaces need root, and sudo is missing or asks" \
      "for a password" >&2
    exit 77
  fi
  exec sudo -n env PYTHONDONTWRITEBYTECODE=1 "$0" "$@"
fi
# The engine wants a UTF-8 locale, whatever the caller has.
export LC_ALL=C.UTF-8 LANG=C.UTF-8
build=$1
source=$2
work=$(mktemp -d)
pids=""
finish() {
  status=$?
  # unshare waits for its server and ignores TERM itself: the servers are ended, then waited for.
  for file in "$work"/board*/sshd.pid; do
    [ -s "$file" ] && kill "$(cat "$file")" 2> /dev/null || true
  done
  for pid in $pids; do
    wait "$pid" 2> /dev/null || true
  done
  if [ "$status" -ne 0 ]; then
    cat "$work"/board*/sshd.log 2> /dev/null || true
  fi
  rm -rf "$work"
  exit "$status"
}
trap finish EXIT
trap 'exit 1' INT TERM HUP
mkdir "$work/home" "$work/bbs" "$work/remote" "$work/async"
ssh-keygen -q -t ed25519 -N '' -C ansible -f "$work/id" > /dev/null
cp "$work/id.pub" "$work/authorized_keys"
# Three free ports on the loopback address.
ports=$(/usr/bin/python3 -c '
import socket
held = [socket.socket() for _ in range(3)]
for s in held:
    s.bind(("127.0.0.1", 0))
print(" ".join(str(s.getsockname()[1]) for s in held))')
: > "$work/known_hosts"
printf '[boards]\n' > "$work/inventory"
n=0
for port in $ports; do
  n=$((n + 1))
  board="$work/board$n"
  mkdir -p "$board/bbs"
  ssh-keygen -q -t ed25519 -N '' -f "$board/host_key" > /dev/null
  printf '[127.0.0.1]:%s %s\n' "$port" "$(cut -d' ' -f1,2 "$board/host_key.pub")" >> "$work/known_hosts"
  cat > "$board/sshd_config" <<CONFIG
ListenAddress 127.0.0.1:$port
HostKey $board/host_key
PidFile none
AuthorizedKeysFile $work/authorized_keys
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
PrintMotd no
Subsystem sftp internal-sftp
CONFIG
  # The board's own name, its own folder over the common path, and a /run of its own for the
  # server's privilege separation folder.
  unshare --mount --uts --fork --kill-child -- sh -c '
    hostname "$1" && mount --bind "$2/bbs" "$3" && mount -t tmpfs -o mode=755 run /run &&
    mkdir /run/sshd && echo $$ > "$2/sshd.pid" && exec /usr/sbin/sshd -D -e -f "$2/sshd_config"' \
    sh "board$n" "$board" "$work/bbs" > "$board/sshd.log" 2>&1 &
  pids="$pids $!"
  printf 'board%s ansible_host=127.0.0.1 ansible_port=%s\n' "$n" "$port" >> "$work/inventory"
done
cat >> "$work/inventory" <<INVENTORY
[boards:vars]
ansible_user=root
ansible_ssh_private_key_file=$work/id
ansible_python_interpreter=/usr/bin/python3
ansible_remote_tmp=$work/remote
ansible_async_dir=$work/async
zuno_cfg=$work/bbs/zuno.cfg
zuno_vozodorctl=$build/vozodorctl
zuno_vozodor=$build/vozodor
INVENTORY
# Each server takes connections once it answers with its version.
for port in $ports; do
  tries=0
  until timeout 1 /usr/bin/python3 -c '
import socket, sys
with socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=1) as s:
    sys.exit(0 if s.recv(4).startswith(b"SSH-") else 1)' "$port" 2> /dev/null; do
    tries=$((tries + 1))
    [ "$tries" -lt 200 ] || { echo "sshd on port $port does not answer" >&2; exit 1; }
    sleep 0.05
  done
done
export PATH=/usr/bin:/bin HOME="$work/home" ANSIBLE_COLLECTIONS_PATH="$source/contrib"
export ANSIBLE_ROLES_PATH="$source/contrib/ansible_collections/vozodor/zuno/tests/integration/targets"
export ANSIBLE_LOCAL_TEMP="$work/home/tmp" ANSIBLE_NOCOLOR=1 ANSIBLE_RETRY_FILES_ENABLED=0
export ANSIBLE_PIPELINING=1 ANSIBLE_SSH_ARGS="-o ControlMaster=no -o UserKnownHostsFile=$work/known_hosts -o GlobalKnownHostsFile=/dev/null -o IdentitiesOnly=yes"
start=$(date +%s%N)
ansible-playbook -i "$work/inventory" -e "zuno_target=$ANSIBLE_ROLES_PATH/config" \
  "$source/tests/ansible/three_hosts.yml"
echo "the playbook against three hosts over ssh took $(( ($(date +%s%N) - start) / 1000000 )) ms"
# Seen from outside the namespaces: three files, each with the change.
for n in 1 2 3; do
  test "$("$build/vozodorctl" get "$work/board$n/bbs/zuno.cfg" users_listed)" = 25
done
test ! -e "$work/bbs/zuno.cfg"
