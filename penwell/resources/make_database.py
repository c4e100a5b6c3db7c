"""Builds one shipped database file from its SQL script; optionally fills the template catalogue."""
import argparse
import os
import sqlite3
import sys

sys.dont_write_bytecode = True  # keep the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import page_templates  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--schema", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--templates", action="store_true", help="fill T_TmpS with the drawn page templates")
    args = parser.parse_args()

    with open(args.schema, encoding="utf-8") as f:
        schema = f.read()
    tmp = args.out + ".part"
    if os.path.exists(tmp):
        os.remove(tmp)
    db = sqlite3.connect(tmp, isolation_level=None)
    # A rollback journal: the program re-encrypts book files, which a write-ahead log would prevent.
    db.execute("PRAGMA journal_mode=DELETE")
    # SQLCipher 4's page size: a book keyed from the template keeps its pages (a re-key cannot change it).
    db.execute("PRAGMA page_size=4096")
    db.executescript(schema)
    if args.templates:
        db.execute("BEGIN")
        for key, png in page_templates.pictures():
            db.execute('INSERT INTO "T_TmpS" ("Idt", "Image_Page_R") VALUES (?, ?)', (key, png))
        db.execute("COMMIT")
    db.execute("VACUUM")
    db.close()
    os.replace(tmp, args.out)


if __name__ == "__main__":
    main()
