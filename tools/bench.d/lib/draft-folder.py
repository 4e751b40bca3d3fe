#!/usr/bin/python3
"""The recovery folder of the idle-draft benchmark, seen from outside the program.

  draft-folder.py fill <folder> <count>   writes <count> drafts of the largest
      document (1024 x 1024 x 4 layers), as other editor windows leave them, and
      returns once their change time is older than the program's settle time, so
      that the program may remember them once it has read them
  draft-folder.py crowd <folder> <broken> <newer>   writes <broken> drafts of the
      largest document cut short (about 40 MiB each, no longer projects, as a
      disk fault leaves them) and <newer> small valid drafts, all dated ahead of
      any draft the program writes during the run, the broken ones newest; then
      waits as fill does
  draft-folder.py watch <folder> <log>    logs every open, read and arrival of a
      file in the folder (inotify, so it sees what any process does), each open
      with the size of the file opened, until killed
  draft-folder.py count <log>             tells the reads of drafts after the first
      draft the program wrote itself, and before it, from such a log
"""
import ctypes
import os
import struct
import sys
import time

SIDE, LAYERS = 1024, 4
SETTLE_SECONDS = 3.5  # the program trusts a remembered draft once its change time is 3 s old

IN_ACCESS, IN_OPEN, IN_MOVED_TO = 0x001, 0x020, 0x080
KINDS = {IN_ACCESS: "read", IN_OPEN: "open", IN_MOVED_TO: "arrived"}


def draft_text(seed, side=SIDE, layer_count=LAYERS):
    cells = side * side
    layers = ",".join(f'{{"id":"L{l}","name":"","visible":true,"locked":false,"opacity":1}}'
                      for l in range(layer_count))
    cels = ",".join(
        "[" + ",".join(str(((i + seed * 7 + l * 13) * 2654435761 & 0xFFFFFFFF) | 0xFF) for i in range(cells)) + "]"
        for l in range(layer_count)
    )
    return (f'{{"format":"kadro","version":5,"name":"Other window {seed}","width":{side},"height":{side},'
            f'"layers":[{layers}],"frames":[{{"id":"F0","durationMs":100,"cels":[{cels}]}}]}}')


def write_draft(folder, n, text, modified=None):
    """Draft number n, its last-write time set to `modified` (seconds) when given."""
    path = os.path.join(folder, f"{n:08x}-0000-4000-8000-{n:012x}.kadro")
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)
    if modified is not None:
        os.utime(path, (modified, modified))


def fill(folder, count):
    os.makedirs(folder, exist_ok=True)
    for n in range(1, count + 1):
        write_draft(folder, n, draft_text(n))
    time.sleep(SETTLE_SECONDS)


def crowd(folder, broken, newer):
    os.makedirs(folder, exist_ok=True)
    now = time.time()
    for n in range(1, broken + 1):
        text = draft_text(n)
        write_draft(folder, n, text[:len(text) * 9 // 10], now + 86400 + n)
    for n in range(broken + 1, broken + newer + 1):
        write_draft(folder, n, draft_text(n, side=16, layer_count=1), now + 3600 + n)
    time.sleep(SETTLE_SECONDS)


def watch(folder, log_path):
    libc = ctypes.CDLL("libc.so.6", use_errno=True)
    fd = libc.inotify_init1(0)
    if fd < 0 or libc.inotify_add_watch(fd, folder.encode(), IN_ACCESS | IN_OPEN | IN_MOVED_TO) < 0:
        sys.exit(f"cannot watch {folder}: {os.strerror(ctypes.get_errno())}")
    with open(log_path, "a", buffering=1, encoding="utf-8") as log:
        log.write("watching\n")
        while True:
            buffer = os.read(fd, 65536)
            at = 0
            while at < len(buffer):
                _, mask, _, length = struct.unpack_from("iIII", buffer, at)
                name = buffer[at + 16:at + 16 + length].rstrip(b"\0").decode(errors="replace")
                at += 16 + length
                for bit, kind in KINDS.items():
                    if mask & bit:
                        # The size of what was opened, looked up without opening it.
                        size = ""
                        if kind == "open":
                            try:
                                size = f" {os.stat(os.path.join(folder, name)).st_size}"
                            except OSError:
                                pass
                        log.write(f"{kind} {name}{size}\n")


def count(log_path):
    before = {"open": 0, "read": 0, "bytes": 0}
    own = {"open": 0, "read": 0, "bytes": 0}
    others = {"open": 0, "read": 0, "bytes": 0}
    own_name = None
    with open(log_path, encoding="utf-8") as log:
        for line in log:
            fields = line.split()
            if len(fields) < 2:
                continue  # the watcher's own "watching"
            kind, name, *size = fields
            if not name.endswith(".kadro"):
                continue
            if kind == "arrived" and own_name is None:
                own_name = name
            elif kind in ("open", "read"):
                tally = before if own_name is None else own if name == own_name else others
                tally[kind] += 1
                tally["bytes"] += int(size[0]) if size else 0
    if own_name is None:
        print("  the window never wrote its draft: nothing measured")
        return 1
    mib = lambda tally: f"{tally['bytes'] / 1048576:.1f} MiB"
    print(f"  drafts opened / read by the host after the window's first write: its own {own['open']} / {own['read']}, "
          f"the other windows' {others['open']} / {others['read']} (target 0); the files opened hold "
          f"{mib(own)} and {mib(others)}")
    print(f"  baseline, the first listing at start, before that write: {before['open']} / {before['read']}, "
          f"the files opened hold {mib(before)}")
    return 0


if __name__ == "__main__":
    command = sys.argv[1] if len(sys.argv) > 1 else ""
    if command == "fill" and len(sys.argv) == 4:
        fill(sys.argv[2], int(sys.argv[3]))
    elif command == "crowd" and len(sys.argv) == 5:
        crowd(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    elif command == "watch" and len(sys.argv) == 4:
        watch(sys.argv[2], sys.argv[3])
    elif command == "count" and len(sys.argv) == 3:
        sys.exit(count(sys.argv[2]))
    else:
        sys.exit(__doc__)
