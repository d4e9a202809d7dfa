"""The facts the generator reads: scripts/refdata/facts in this repository (or VELD_REFDATA_SOURCE)."""
import csv
import functools
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))

FOLDER = os.environ.get("VELD_REFDATA_SOURCE") or os.path.join(HERE, "facts")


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
