"""The facts the generator reads: ../shared/data beside the work tree (or VELD_REFDATA_SOURCE)."""
import csv
import functools
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def _find_folder():
    """shared/data beside the checkout, or beside a folder above it (a worktree)."""
    folder = os.path.normpath(os.path.join(HERE, "..", ".."))
    while True:
        parent = os.path.dirname(folder)
        candidate = os.path.join(parent, "shared", "data")
        if os.path.isdir(candidate) or parent == folder:
            return candidate
        folder = parent


FOLDER = os.environ.get("VELD_REFDATA_SOURCE") or _find_folder()


def path(name):
    full = os.path.join(FOLDER, name)
    if not os.path.exists(full):
        raise SystemExit(f"reference facts not found: {full} (set VELD_REFDATA_SOURCE)")
    return full


@functools.lru_cache(maxsize=None)
def rules():
    with open(path("rules.json"), encoding="utf-8") as f:
        return json.load(f)


def csv_rows(name):
    with open(path(name), encoding="utf-8", newline="") as f:
        return list(csv.DictReader(f))
