#!/usr/bin/python3
"""What the package installs beside the programs, checked in the build tree.

    documents_test.py CASE BUILD_DIR SOURCE_DIR

icons: every hicolor size of the editor's icon is its 2 x 2 tiles of the
tile sheet as Pillow reads TILS.PCX, in the colours the editor shows, each
pixel an exact square. desktop_entry: desktop-file-validate passes the menu
entry, which starts an installed program and names the icon. manual_pages:
man renders every page without a warning, each is compressed as Debian
wants, shows the version the program prints, and names every option of the
program's --help (and of each of its commands' --help). copyright: Debian's
own reader (python3-debian) takes packaging/copyright as machine-readable,
every file of the kit falls under a paragraph whose licence is spelt out,
and that licence is the text of LICENSE.
"""
import gzip
import os
import re
import subprocess
import sys

from PIL import Image

ICON_NAME = "skyvane-editor"
ICON_TILE = 15
ICON_SIZES = (16, 32, 48, 64, 128, 256)
TILE = 8
SHEET_COLUMNS = 10
# Manual page, the build tree's program it documents.
PAGES = {"skyvane-editor.1": "editor", "skyvane-editor-headless.1": "editor_headless", "varpack.1": "VARPACK",
         "skyvane-level.1": "skyvane-level"}
# Programs whose commands each have a --help of their own.
COMMANDS = {"skyvane-level": ("info", "render", "check", "build", "export", "import")}


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, stdin=subprocess.DEVNULL, timeout=60,
                          **kwargs)


def icons(build, source):
    sheet = Image.open(os.path.join(build, "bin", "TILS.PCX"))
    check(sheet.mode == "P", f"TILS.PCX read as {sheet.mode}")
    palette = sheet.getpalette()
    # The DAC keeps 6 bits of each level and shows v as (v << 2) | (v >> 4).
    shown = [((v >> 2) << 2) | (v >> 6) for v in palette]
    left, top = TILE * (ICON_TILE % SHEET_COLUMNS), TILE * (ICON_TILE // SHEET_COLUMNS)
    tiles = [[tuple(shown[3 * sheet.getpixel((left + x, top + y)) + c] for c in range(3))
              for x in range(2 * TILE)] for y in range(2 * TILE)]
    check(len({colour for row in tiles for colour in row}) > 4, "the icon's tiles are nearly blank")
    for size in ICON_SIZES:
        path = os.path.join(build, "packaging", "icons", f"{size}x{size}", "apps", ICON_NAME + ".png")
        check(os.path.isfile(path), f"no icon {path}")
        icon = Image.open(path)
        check(icon.format == "PNG" and icon.size == (size, size), f"{path}: {icon.format} {icon.size}")
        pixels = icon.convert("RGB").load()
        scale = size // (2 * TILE)
        for y in range(size):
            for x in range(size):
                check(pixels[x, y] == tiles[y // scale][x // scale],
                      f"{size}x{size} pixel ({x}, {y}) is {pixels[x, y]}, the tile sheet's {tiles[y // scale][x // scale]}")


def desktop_entry(build, source):
    entry = os.path.join(source, "packaging", ICON_NAME + ".desktop")
    result = run(["desktop-file-validate", entry])
    check(result.returncode == 0 and not result.stdout.strip(),
          f"desktop-file-validate: {result.stdout}{result.stderr}")
    with open(entry, encoding="utf-8") as f:
        keys = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
    check(keys.get("Exec") == "skyvane-editor --levels-folder", f"Exec={keys.get('Exec')}")
    check(keys.get("Icon") == ICON_NAME, f"Icon={keys.get('Icon')}")
    check(keys.get("Terminal") == "false", "the entry asks for a terminal")
    # The option it starts the editor with is one the editor knows.
    help_text = run([os.path.join(build, "bin", "editor"), "--help"]).stdout
    check("--levels-folder" in help_text, "the editor's --help has no --levels-folder")


def manual_pages(build, source):
    for page, program in PAGES.items():
        path = os.path.join(build, "packaging", "compressed", page + ".gz")
        check(os.path.isfile(path), f"no {path}")
        with open(path, "rb") as f:
            head = f.read(10)
        # gzip -9n: no file name (flag 0x08) and no time stamp inside.
        check(head[:2] == b"\x1f\x8b" and head[3] & 0x08 == 0 and head[4:8] == b"\0\0\0\0",
              f"{page}.gz keeps a name or time stamp: {head.hex()}")
        check(head[8] == 2, f"{page}.gz is not compressed at the highest level")
        env = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8")
        rendered = run(["man", "--warnings", "-l", path], env=env)
        check(rendered.returncode == 0, f"man {page}: {rendered.stderr}")
        check(not rendered.stderr.strip(), f"man {page} warns: {rendered.stderr}")
        text = re.sub(r".\x08", "", rendered.stdout)

        binary = os.path.join(build, "bin", program)
        version = run([binary, "--version"]).stdout.strip().splitlines()[-1].split()[-1]
        with gzip.open(path, "rt") as f:
            title = f.readline()
        check(f"skyvane-kit {version}" in title, f"{page} is for another version than {version}: {title}")
        helps = [run([binary, "--help"]).stdout]
        helps += [run([binary, command, "--help"]).stdout for command in COMMANDS.get(program, ())]
        options = set(re.findall(r"(?<![\w-])--[a-z][a-z-]*", "".join(helps)))
        check(options, f"{program} --help names no options")
        for option in sorted(options):
            check(option in text, f"{page} does not describe {option} of {program} --help")


def copyright(build, source):
    from debian.copyright import Copyright, NotMachineReadableError

    with open(os.path.join(source, "packaging", "copyright"), encoding="utf-8") as f:
        try:
            dep5 = Copyright(f, strict=True)
        except (NotMachineReadableError, ValueError) as error:
            raise Failure(f"packaging/copyright is not machine-readable: {error}")
    check(dep5.header.known_format(), f"Format: {dep5.header.format} is not the machine-readable format")
    check(dep5.header.upstream_name == "skyvane-kit", f"Upstream-Name: {dep5.header.upstream_name}")
    licences = {paragraph.license.synopsis: paragraph.license.text for paragraph in dep5.all_license_paragraphs()}
    # The programs, the font, the tile art: each under a paragraph with a copyright and a spelt-out licence.
    for path in ("editor/main.cpp", "level/level_format.cpp", "assets/font.txt", "assets/tiles.txt"):
        paragraph = dep5.find_files_paragraph(path)
        check(paragraph is not None, f"packaging/copyright covers no {path}")
        check(paragraph.copyright, f"{path}: no copyright")
        check(paragraph.license.synopsis in licences, f"{path}: licence {paragraph.license.synopsis} is not spelt out")
        check(paragraph.license.synopsis == "Expat", f"{path}: licence {paragraph.license.synopsis}, not Expat (MIT)")

    def words(text):
        return " ".join(text.split())

    with open(os.path.join(source, "LICENSE"), encoding="utf-8") as f:
        licence = words(f.read())
    check(licence.startswith("MIT License"), f"LICENSE: {licence[:40]}")
    expat = words(licences["Expat"])
    check(expat.startswith("Permission is hereby granted") and licence.endswith(expat),
          "the Expat licence of packaging/copyright is not the text of LICENSE")


CASES = {f.__name__: f for f in (icons, desktop_entry, manual_pages, copyright)}


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in CASES:
        print(__doc__, file=sys.stderr)
        return 2
    case, build, source = sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
    try:
        CASES[case](build, source)
    except Failure as failure:
        print(f"{case}: FAILED: {failure}")
        return 1
    print(f"{case}: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
