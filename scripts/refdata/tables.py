"""Writers shared by the reference-data generator: every cell quoted, one row a line."""
import os
import re

PICTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "appdata", "Graphics",
                        "OnlineRef")

OUT = None


def set_out(folder):
    global OUT
    OUT = folder
    os.makedirs(OUT, exist_ok=True)


def cell(value):
    text = str(value)
    if '"' in text:
        raise ValueError("a quoted cell cannot hold a double quote: " + text)
    return '"' + text + '"'


def write_table(file_name, header, rows):
    cols = len(header)
    lines = [str(cols)]
    for row in [header] + list(rows):
        if len(row) != cols:
            raise ValueError(f"{file_name}: row {row[0]!r} has {len(row)} cells, not {cols}")
        lines.append(",".join(cell(v) for v in row))
    with open(os.path.join(OUT, file_name), "w", encoding="utf-8", newline="") as f:
        f.write("\r\n".join(lines) + "\r\n")


def signed(n):
    return f"+{n}" if n > 0 else str(n)


def ordinal(n):
    return {1: "1st", 2: "2nd", 3: "3rd"}.get(n, f"{n}th")


def script_line(lines):
    """A script in the one-line form: line breaks as <CRLF>, double quotes as <PAREN>."""
    return "\r\n".join(lines).replace("\r\n", "<CRLF>").replace('"', "<PAREN>")


def picture(name):
    """The row's picture in Graphics/OnlineRef when we ship one, else an empty cell
    (never the name of a file that is not there)."""
    stem = re.sub(r"[^A-Za-z0-9]", "", name)
    for ext in (".bmp", ".png", ".jpg"):
        if os.path.exists(os.path.join(PICTURES, stem + ext)):
            return stem + ext
    return ""
