#!/usr/bin/env python3
"""Runs two builds of both programs on one corpus and compares them byte for byte.

Usage: tests/compare_programs.py OLD_DIR NEW_DIR

Each DIR holds a `vozodor` and a `vozodorctl`. Every case starts in a fresh folder holding the
case's files, runs the old program and then the new one there with the same arguments, standard
input and environment, and compares their standard output, standard errors, status and every
file the folder holds afterwards. Prints the number of cases and each case that differs; the
status is 1 when any differs.
"""

import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile

KEYS_GENERAL = [
    "users_listed", "points_per_kb_up", "points_per_kb_down", "points_per_call",
    "points_per_file_up", "points_per_file_down", "points_per_message", "user_file_path",
    "bulletin_path",
]
ROWS = ["fup", "fdown", "bup", "bdown", "calls", "msg", "name", "rank", "line", "points", "end"]
KEYS = KEYS_GENERAL + ["row_colours." + r for r in ROWS] + [
    "excluded_names.%d" % i for i in range(1, 6)]
COLOUR_SEQUENCES = [
    b"\x1b[0;30m", b"\x1b[0;34m", b"\x1b[0;32m", b"\x1b[0;36m", b"\x1b[0;31m", b"\x1b[0;35m",
    b"\x1b[0;33m", b"\x1b[0;37m", b"\x1b[1;30m", b"\x1b[1;34m", b"\x1b[1;32m",
]


def record(users=10, reals=(1.0, -1.0, 0.5, 2.0, -2.0, 0.25), user_file=b"users.dat",
           bulletin=b"bull.txt", colours=None, names=(b"", b"", b"", b"", b""), reserved=b""):
    r = bytearray(1206)
    struct.pack_into("<h", r, 0, users)
    for i, v in enumerate(reals):
        if isinstance(v, bytes):
            r[2 + 4 * i:6 + 4 * i] = v
        else:
            struct.pack_into("<f", r, 2 + 4 * i, v)
    r[26:26 + len(user_file)] = user_file
    r[226:226 + len(bulletin)] = bulletin
    r[426:426 + len(reserved)] = reserved
    for slot, c in enumerate(colours or COLOUR_SEQUENCES[:11]):
        r[826 + 20 * slot:826 + 20 * slot + len(c)] = c
    for entry, n in enumerate(names):
        r[1046 + 32 * entry:1046 + 32 * entry + len(n)] = n
    return bytes(r)


def records():
    rnd = random.Random(38)
    out = {
        "zero": bytes(1206),
        "plain": record(),
        "odd": record(users=250, reals=(150.0, 3.0, float("nan"), b"\x01\x00\xc0\x7f", -0.0,
                                        1e-45),
                      user_file=b"C:\\BBS\\USERS\x1b[2J", bulletin=b"x" * 200,
                      colours=[b"\x1b[1;31m", b"junk", b"", b"\x1b[0;32m"] + COLOUR_SEQUENCES[:7],
                      names=(b"Sysop", b"\x8e\x99rjan", b"a" * 31, b"\xff\xfe", b"L\xf6we"),
                      reserved=b"\x01\x02hidden"),
        "names": record(names=(b"Anna", b"Bert", b"", b"Dora", b"")),
    }
    tail = bytearray(record())
    tail[26 + 9 + 1:26 + 9 + 5] = b"TAIL"
    tail[1046 + 1:1046 + 4] = b"\x01\x02\x03"
    out["tails"] = bytes(tail)
    for i in range(12):
        out["random%d" % i] = bytes(rnd.randrange(256) for _ in range(1206))
    out["short"] = bytes(100)
    out["longer"] = record() + b"after"
    return out


def ctl_cases(recs):
    cases = []

    def add(args, files=None, stdin=b"", env=None):
        cases.append(("ctl", args, files or {}, stdin, env or {}))

    add([])
    add(["help"])
    add(["--help"])
    add(["--version"])
    add(["--completion-table"])
    add(["--completion-values"])
    add(["nonsense"])
    add(["help", "nonsense"])
    add(["-x"])
    add(["--bogus"])
    commands = ["show", "get", "set", "export", "import", "check", "diff", "create", "keys",
                "schema"]
    for c in commands:
        add(["help", c])
        add([c, "--help"])
        add([c])
        add([c, "--json"])
        add([c, "--compact", "zuno.cfg"], {"zuno.cfg": recs["plain"]})
        add([c, "-n", "zuno.cfg"], {"zuno.cfg": recs["plain"]})
        add([c, "--wait=x", "zuno.cfg"], {"zuno.cfg": recs["plain"]})
        add([c, "--color=sometimes", "zuno.cfg"], {"zuno.cfg": recs["plain"]})
        add([c, "--print=neither", "zuno.cfg"], {"zuno.cfg": recs["plain"]})
        add([c, "--charset=ebcdic", "zuno.cfg"], {"zuno.cfg": recs["plain"]})
    add(["keys"])
    add(["keys", "--json"])
    add(["schema"])
    charsets = ["raw", "cp437", "cp850", "latin1", "cp865"]
    for name, rec in recs.items():
        files = {"zuno.cfg": rec}
        for cs in [None] + charsets:
            opt = [] if cs is None else ["--charset=" + cs]
            add(["show"] + opt + ["zuno.cfg"], files)
            add(["show", "--json"] + opt + ["zuno.cfg"], files)
            add(["export"] + opt + ["zuno.cfg"], files)
            add(["get"] + opt + ["zuno.cfg"] + KEYS, files)
            add(["get", "--json"] + opt + ["zuno.cfg"] + KEYS, files)
        add(["show", "--color=always", "zuno.cfg"], files)
        add(["show", "--color", "zuno.cfg"], files)
        add(["export", "--compact", "zuno.cfg"], files)
        add(["get", "-z", "zuno.cfg", "excluded_names.2", "users_listed"], files)
        add(["check", "zuno.cfg", "missing.cfg"], files)
        add(["diff", "zuno.cfg", "other.cfg"], {"zuno.cfg": rec, "other.cfg": recs["plain"]})
        add(["diff", "other.cfg", "-"], {"other.cfg": recs["plain"]}, stdin=rec)
        add(["check", "-"], {}, stdin=rec)
        add(["get", "zuno.cfg", "nokey", "users_listed"], files)
        add(["show", "-"], {}, stdin=rec)
    add(["check"] + list(recs) , {k: v for k, v in recs.items()})
    for cs in [None, "cp437"]:
        add(["show"] + ([] if cs is None else ["--charset=" + cs]) + ["zuno.cfg"],
            {"zuno.cfg": recs["odd"]}, env={"LANG": "C", "LC_ALL": "C"})
        add(["set"] + ([] if cs is None else ["--charset=" + cs]) +
            ["zuno.cfg", "excluded_names.1=Löwe"], {"zuno.cfg": recs["plain"]},
            env={"LANG": "C", "LC_ALL": "C"})
    add(["show", "zuno.cfg"], {"zuno.cfg": recs["plain"]}, env={"VOZODOR_CHARSET": "cp437"})
    add(["show", "zuno.cfg"], {"zuno.cfg": recs["plain"]}, env={"VOZODOR_CHARSET": "bogus"})

    values = {
        "users_listed": ["1", "99", "0", "100", "-5", "40000", "abc", "", "+7", "007", "1e2"],
        "points_per_kb_up": ["0", "100", "100.01", "-0.0", "-1", "2.5", "bits:7fc00001",
                             "bits:zz", "1e400", "nan", "0x10", " 3", "1,5"],
        "points_per_kb_down": ["-100", "-100.00001", "0", "-0.0", "1", "-2.5"],
        "user_file_path": ["a", "x" * 200, "x" * 201, "", "C:\\BBS\\USERS", "\x1b[2Jx"],
        "bulletin_path": ["bull.txt", "/nonexistent/dir/b.txt"],
        "row_colours.fup": ["1", "31", "0", "32", "red", "BOLD-WHITE", "none", "nothing",
                            "+05", "-1"],
        "row_colours.end": ["none", "12"],
        "excluded_names.1": ["Sysop", "a" * 30, "a" * 31, "", "Löwe", "日本"],
    }
    for key, vals in values.items():
        for v in vals:
            for base in ("plain", "odd"):
                add(["set", "zuno.cfg", key + "=" + v], {"zuno.cfg": recs[base]})
            add(["set", "-n", "--print", "zuno.cfg", key + "=" + v], {"zuno.cfg": recs["plain"]})
            add(["set", "--allow-out-of-range", "-v", "zuno.cfg", key + "=" + v],
                {"zuno.cfg": recs["plain"]})
            add(["set", "--charset=cp437", "zuno.cfg", key + "=" + v], {"zuno.cfg": recs["plain"]})
    add(["set", "zuno.cfg", "users_listed"], {"zuno.cfg": recs["plain"]})
    add(["set", "zuno.cfg", "nokey=3"], {"zuno.cfg": recs["plain"]})
    add(["set", "zuno.cfg", "users_listed=3", "users_listed=4"], {"zuno.cfg": recs["plain"]})
    add(["set", "--exit-code", "zuno.cfg", "users_listed=10"], {"zuno.cfg": recs["plain"]})
    add(["set", "--exit-code", "zuno.cfg", "users_listed=11"], {"zuno.cfg": recs["plain"]})
    add(["set", "--print=both", "zuno.cfg", "users_listed=11"], {"zuno.cfg": recs["plain"]})
    add(["set", "--backup=old.cfg", "zuno.cfg", "users_listed=11"], {"zuno.cfg": recs["plain"]})
    add(["set", "--backup=old.cfg", "zuno.cfg", "users_listed=11"],
        {"zuno.cfg": recs["plain"], "old.cfg": b"x"})
    add(["set", "--backup=", "zuno.cfg", "users_listed=11"], {"zuno.cfg": recs["plain"]})
    add(["set", "--create", "new.cfg", "users_listed=11"], {})
    add(["set", "new.cfg", "users_listed=11"], {})
    add(["set", "short.cfg", "users_listed=11"], {"short.cfg": recs["short"]})
    for names in (["--exclude=Anna"], ["--exclude=Zed"], ["--unexclude=Anna"],
                  ["--exclude=Anna", "--unexclude=Anna"], ["--exclude="], ["--unexclude=Nobody"],
                  ["--exclude=" + "a" * 31], ["--exclude=E1", "--exclude=E2", "--exclude=E3",
                                              "--exclude=E4"]):
        for cmd in ("set", "import"):
            add([cmd] + names + ["zuno.cfg"], {"zuno.cfg": recs["names"]},
                stdin=b"" if cmd == "set" else b"{}")
        add(["set", "-v"] + names + ["zuno.cfg", "users_listed=5"], {"zuno.cfg": recs["names"]})
        add(["set", "--charset=cp437"] + names + ["zuno.cfg"], {"zuno.cfg": recs["names"]})

    # Documents: exports of every record, and edits and breakages of one.
    plain_doc = (
        '{\n  "format": "zuno-config",\n  "version": 1,\n  "users_listed": 12,\n'
        '  "points_per_kb_up": 1.5,\n  "points_per_kb_down": -1.0,\n  "points_per_call": 0.5,\n'
        '  "points_per_file_up": 2.0,\n  "points_per_file_down": -2.0,\n'
        '  "points_per_message": 0.25,\n  "user_file_path": "users.dat",\n'
        '  "bulletin_path": "bull.txt",\n  "row_colours": {\n'
        + ",\n".join('    "%s": "%s"' % (r, c) for r, c in zip(ROWS, [
            "black", "blue", "green", "cyan", "red", "magenta", "brown", "white", "gray",
            "light-blue", "none"]))
        + '\n  },\n  "excluded_names": ["A", "", "", "", ""]\n}\n')
    docs = {"plain": plain_doc}
    docs["empty"] = ""
    docs["object"] = "{}"
    docs["array"] = "[]"
    docs["broken"] = plain_doc[:200]
    docs["trailing"] = plain_doc + "x"
    docs["trailing-doc"] = plain_doc + "{}"
    docs["dup"] = plain_doc.replace('"users_listed": 12,', '"users_listed": 12, "users_listed": 3,')
    docs["out"] = plain_doc.replace('"users_listed": 12', '"users_listed": 120')
    docs["big"] = plain_doc.replace('"users_listed": 12', '"users_listed": 1e999')
    docs["negzero"] = plain_doc.replace('"points_per_kb_up": 1.5', '"points_per_kb_up": -0')
    docs["bits"] = plain_doc.replace('"points_per_kb_up": 1.5',
                                     '"points_per_kb_up": {"bits": "7fc00001"}')
    docs["badbits"] = plain_doc.replace('"points_per_kb_up": 1.5',
                                        '"points_per_kb_up": {"bits": "7fc0"}')
    docs["colournum"] = plain_doc.replace('"fup": "black"', '"fup": 7')
    docs["colourstr"] = plain_doc.replace('"fup": "black"', '"fup": "+07"')
    docs["colourbad"] = plain_doc.replace('"fup": "black"', '"fup": 40')
    docs["colourtext"] = plain_doc.replace('"fup": "black"', '"fup": {"text": "\\u001b[9m"}')
    docs["hex"] = plain_doc.replace('"user_file_path": "users.dat"',
                                    '"user_file_path": {"hex": "41ff00", "unterminated": true}')
    docs["unterminated"] = plain_doc.replace(
        '"bulletin_path": "bull.txt"', '"bulletin_path": {"text": "%s", "unterminated": true}'
        % ("b" * 200))
    docs["names"] = plain_doc.replace('["A", "", "", "", ""]', '["Löwe", "日本", "", "", ""]')
    docs["names4"] = plain_doc.replace('["A", "", "", "", ""]', '["A", "", ""]')
    docs["unknown"] = plain_doc.replace('"version": 1,', '"version": 1, "colour": 3,')
    docs["version"] = plain_doc.replace('"version": 1,', '"version": 2,')
    docs["format"] = plain_doc.replace('"zuno-config"', '"other"')
    docs["charset"] = plain_doc.replace('"version": 1,', '"version": 1, "charset": "cp437",')
    docs["badcharset"] = plain_doc.replace('"version": 1,', '"version": 1, "charset": "x",')
    docs["raw"] = plain_doc.replace(
        '\n}\n', ',\n  "raw": {"reserved": "0102", "tails": {"user_file_path": "4142",'
        ' "excluded_names.1": "ff"}}\n}\n')
    docs["rawbad"] = plain_doc.replace(
        '\n}\n', ',\n  "raw": {"reserved": "zz", "tails": {"users_listed": "41", "x": 1},'
        ' "other": 1}\n}\n')
    docs["rawlong"] = plain_doc.replace(
        '\n}\n', ',\n  "raw": {"tails": {"user_file_path": "%s"}}\n}\n' % ("41" * 199))
    docs["deep"] = "[" * 50 + "]" * 50
    docs["zero"] = plain_doc.replace("users.dat", "users\0.dat")
    docs["partial"] = '{"format": "zuno-config", "version": 1, "users_listed": 33}'
    docs["partial-colours"] = ('{"format": "zuno-config", "version": 1, '
                               '"row_colours": {"fup": "red", "nope": 1}}')
    docs["missing"] = plain_doc.replace('"users_listed": 12,\n', '')
    docs["types"] = plain_doc.replace('"users_listed": 12', '"users_listed": "12"').replace(
        '"points_per_call": 0.5', '"points_per_call": true').replace(
        '"user_file_path": "users.dat"', '"user_file_path": 5')
    for name, doc in docs.items():
        data = doc.encode("utf-8")
        for base in ("plain", "odd", "tails"):
            add(["import", "zuno.cfg"], {"zuno.cfg": recs[base]}, stdin=data)
        add(["import", "-n", "--print=both", "zuno.cfg", "doc.json"],
            {"zuno.cfg": recs["plain"], "doc.json": data})
        add(["import", "--partial", "-v", "zuno.cfg", "-"], {"zuno.cfg": recs["plain"]},
            stdin=data)
        add(["import", "--allow-out-of-range", "--charset=cp437", "zuno.cfg"],
            {"zuno.cfg": recs["plain"]}, stdin=data)
        add(["create", "--from=-", "new.cfg"], {}, stdin=data)
        add(["create", "--from=doc.json", "--print", "new.cfg"], {"doc.json": data})
    add(["import", "--create", "new.cfg"], {}, stdin=docs["plain"].encode())
    add(["import", "new.cfg"], {}, stdin=docs["plain"].encode())
    add(["import", "zuno.cfg", "nosuch.json"], {"zuno.cfg": recs["plain"]})
    create_args = ["users_listed=10", "points_per_kb_up=1", "points_per_kb_down=-1",
                   "points_per_call=1", "points_per_file_up=1", "points_per_file_down=-1",
                   "points_per_message=1", "user_file_path=u", "bulletin_path=b"] + [
        "row_colours.%s=%d" % (r, i + 1) for i, r in enumerate(ROWS)]
    add(["create", "new.cfg"] + create_args, {})
    add(["create", "--print", "new.cfg"] + create_args, {})
    add(["create", "new.cfg"] + create_args[:-1], {})
    add(["create", "new.cfg"] + create_args + ["excluded_names.1=Zed"], {})
    add(["create", "zuno.cfg"] + create_args, {"zuno.cfg": recs["plain"]})
    add(["create", "-n", "new.cfg"] + create_args, {})
    add(["create", "new.cfg", "users_listed=500"] + create_args[1:], {})
    add(["create", "--from=x", "new.cfg", "users_listed=5"], {})
    return cases


def editor_cases(recs):
    cases = []
    inputs = [
        b"", b"0", b"\r", b"\r\r", b"zzb2.5\n\r\r", b"a50\n\r\r", b"a0\na100\na42\n\r\r",
        b"b-1\nb100.5\nb7.25\n\r\r", b"c-50\nc1\n\r\r", b"hnew/users.dat\n\r\r",
        b"i" + b"x" * 250 + b"\n\r\r", b"z" + b"n5\no31\np0\nx12\n" + b"\r\r",
        b"\rA" + b"Sysop\n" + b"\r", b"\rbL\xf6we\n\r", b"\re" + b"a" * 40 + b"\n\r",
        b"zq\r", b"zzzzz0", "\ra日本\n\raJo\n\r".encode(), b"x\x1b[A\x7f0", b"a\x7f\x7f12\n0", b"\x03", b"a", b"aaaa",
    ]
    walk = (b"10\n1\n-1\n1\n1\n-1\n1\nusers\nbull\n" + b"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n")
    for name in ("zero", "plain", "odd", "names", "tails", "random3", "longer"):
        for data in inputs:
            cases.append(("ed", ["zuno.cfg"], {"zuno.cfg": recs[name]}, data, {}))
            cases.append(("ed", ["--charset=cp437", "zuno.cfg"], {"zuno.cfg": recs[name]}, data,
                          {}))
    for data in [walk, walk + b"\r\r", walk[:20], b"0"]:
        cases.append(("ed", ["new.cfg"], {}, data, {}))
        cases.append(("ed", ["short.cfg"], {"short.cfg": recs["short"]}, data, {}))
    for args in ([], ["a", "b"], ["--help"], ["--version"], ["--charset=bogus", "z.cfg"],
                 ["-x"], ["dir"]):
        cases.append(("ed", args, {"dir/x": b""}, b"", {}))
    cases.append(("ed", ["zuno.cfg"], {"zuno.cfg": recs["names"]}, b"\r\r",
                  {"VOZODOR_CHARSET": "cp850"}))
    return cases


def run_case(program, case, folder):
    _, args, files, stdin, env_extra = case
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for name, data in files.items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    env = {"PATH": "/usr/bin:/bin", "HOME": folder, "TERM": "dumb", "LANG": "C.UTF-8",
           "LC_ALL": "C.UTF-8"}
    env.update(env_extra)
    p = subprocess.run([program] + args, input=stdin, capture_output=True, cwd=folder, env=env,
                       timeout=60)
    after = {}
    for root, _, names in os.walk(folder):
        for n in names:
            path = os.path.join(root, n)
            with open(path, "rb") as f:
                after[os.path.relpath(path, folder)] = f.read()
    return p.returncode, p.stdout, p.stderr, after


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    old_dir, new_dir = (os.path.abspath(d) for d in sys.argv[1:])
    recs = records()
    cases = ctl_cases(recs) + editor_cases(recs)
    work = tempfile.mkdtemp(prefix="compare-programs-")
    folder = os.path.join(work, "case")
    differing = 0
    try:
        for i, case in enumerate(cases):
            program = "vozodorctl" if case[0] == "ctl" else "vozodor"
            old = run_case(os.path.join(old_dir, program), case, folder)
            new = run_case(os.path.join(new_dir, program), case, folder)
            if old != new:
                differing += 1
                what = [n for n, a, b in zip(("status", "stdout", "stderr", "files"), old, new)
                        if a != b]
                print("case %d differs (%s): %s %r stdin %r" % (
                    i, ", ".join(what), program, case[1], case[3][:60]))
                if differing <= 5:
                    for n, a, b in zip(("status", "stdout", "stderr"), old, new):
                        if a != b:
                            print("  old %s: %r\n  new %s: %r" % (n, a[:400] if isinstance(
                                a, bytes) else a, n, b[:400] if isinstance(b, bytes) else b))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    editor = sum(1 for c in cases if c[0] == "ed")
    print("%d cases (%d of the companion, %d editor sessions), %d differ" % (
        len(cases), len(cases) - editor, editor, differing))
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
