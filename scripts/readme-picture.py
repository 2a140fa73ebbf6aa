#!/usr/bin/env python3
"""Draws the picture at the top of the README, doc/landscape.png, with varnello-cli: the landscape
of the metainfo's screenshot (7 plys, seed 42, a bay of sea at 400), rendered, at a width that a
code host shows without scaling it down.

    scripts/readme-picture.py [VARNELLO_CLI]           draw it (default: build/cli/varnello-cli)
    scripts/readme-picture.py --check [VARNELLO_CLI]   fail unless doc/landscape.png is the
                                                       picture drawn today

The program draws the same bytes on every machine, but the picture's texts name the version that
drew it ("varnello-cli 3.0.0" and "Varnello 3.0.0 landscape: ..."). So the check compares every
chunk of the two files byte for byte with that version taken out of the texts: a new release
calls for no new picture, while any change in what is drawn, in how it is encoded or in what the
texts say besides the version does. ctest runs the check.
"""
import struct
import subprocess
import sys
import tempfile
import zlib
from pathlib import Path

PICTURE = Path(__file__).resolve().parent.parent / "doc" / "landscape.png"
OPTIONS = ["--plys", "7", "--seed", "42", "--sea-level", "400", "--mode", "rendered",
           "--size", "800x450"]
SIGNATURE = b"\x89PNG\r\n\x1a\n"


def fail(message):
    sys.exit(f"readme-picture: {message}")


def draw(cli, path):
    command = [cli, *OPTIONS, "-o", str(path)]
    try:
        status = subprocess.run(command).returncode
    except OSError as error:
        fail(f"cannot run {cli}: {error.strerror}")
    if status != 0:
        fail(f"{' '.join(command)} failed with exit status {status}")


def chunks(path):
    """The chunks of a PNG file as (type, data) pairs, each checked against its CRC."""
    data = path.read_bytes()
    if not data.startswith(SIGNATURE):
        fail(f"{path} is no PNG file")
    found = []
    at = len(SIGNATURE)
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8].ljust(8, b"\0"))
        if at + 12 + length > len(data):
            fail(f"{path} ends inside a chunk")
        body = data[at + 8:at + 8 + length]
        (crc,) = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        if zlib.crc32(kind + body) != crc:
            fail(f"{path}: its {kind.decode('latin-1')} chunk is damaged")
        found.append((kind, body))
        at += 12 + length
    return found


def without_version(found):
    """The chunks, with the version that the Software text names taken out of every text."""
    texts = [body for kind, body in found if kind == b"tEXt"]
    software = next((t for t in texts if t.startswith(b"Software\0")), b"")
    version = software.rpartition(b" ")[2]
    if not version:
        return found
    return [(kind, body.replace(version, b"") if kind == b"tEXt" else body)
            for kind, body in found]


def check(cli):
    if not PICTURE.exists():
        fail(f"there is no {PICTURE}: run scripts/readme-picture.py")
    with tempfile.TemporaryDirectory() as folder:
        drawn = Path(folder) / PICTURE.name
        draw(cli, drawn)
        today, kept = without_version(chunks(drawn)), without_version(chunks(PICTURE))
    if today != kept:
        first = next((a for a, b in zip(today, kept) if a != b), None)
        where = f"its {first[0].decode('latin-1')} chunk" if first else "the number of chunks"
        fail(f"{PICTURE} is not the picture drawn today ({where} differs): "
             "run scripts/readme-picture.py and commit the picture")


def main(args):
    checking = args[:1] == ["--check"]
    if checking:
        args = args[1:]
    if len(args) > 1 or any(a.startswith("-") for a in args):
        print("usage: scripts/readme-picture.py [--check] [VARNELLO_CLI]", file=sys.stderr)
        sys.exit(2)
    cli = args[0] if args else str(PICTURE.parent.parent / "build" / "cli" / "varnello-cli")
    if checking:
        check(cli)
    else:
        draw(cli, PICTURE)


if __name__ == "__main__":
    main(sys.argv[1:])
