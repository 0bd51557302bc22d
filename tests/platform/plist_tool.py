#!/usr/bin/python3
"""Reads and writes property lists with Python's plistlib, for interoperability tests.

Values are described in typed JSON so that no type is lost on the way:
  {"int": -1}  {"real": "3ff8000000000000"} (the IEEE 754 bits, big-endian hex)
  {"bool": true}  {"data": "00ff"}  {"date": 12500000} (microseconds since 2001)
  {"string": "..."}  {"array": [...]}  {"dict": {"key": ...}}

Commands:
  write xml|binary PLIST SPEC   write the value described in the SPEC file
  check PLIST SPEC              exit 0 when PLIST holds exactly the described value
  set PLIST KEY SPEC            set one key of a dictionary plist (made when missing), written as XML
  remove PLIST KEY              remove one key of a dictionary plist, written as XML
"""

import datetime
import json
import os
import plistlib
import struct
import sys

EPOCH_2001 = datetime.datetime(2001, 1, 1)


def from_spec(spec):
    (kind, value), = spec.items()
    if kind == "int":
        return int(value)
    if kind == "real":
        return struct.unpack(">d", bytes.fromhex(value))[0]
    if kind == "bool":
        return bool(value)
    if kind == "data":
        return bytes.fromhex(value)
    if kind == "date":
        return EPOCH_2001 + datetime.timedelta(microseconds=value)
    if kind == "string":
        return value
    if kind == "array":
        return [from_spec(item) for item in value]
    if kind == "dict":
        return {key: from_spec(item) for key, item in value.items()}
    raise ValueError("unknown kind " + kind)


def to_spec(value):
    # bool before int: in Python a bool is an int.
    if isinstance(value, bool):
        return {"bool": value}
    if isinstance(value, int):
        return {"int": value}
    if isinstance(value, float):
        return {"real": struct.pack(">d", value).hex()}
    if isinstance(value, bytes):
        return {"data": value.hex()}
    if isinstance(value, datetime.datetime):
        return {"date": (value - EPOCH_2001) // datetime.timedelta(microseconds=1)}
    if isinstance(value, str):
        return {"string": value}
    if isinstance(value, list):
        return {"array": [to_spec(item) for item in value]}
    if isinstance(value, dict):
        return {"dict": {key: to_spec(item) for key, item in value.items()}}
    raise ValueError("unexpected value " + repr(value))


def load_spec(path):
    with open(path, encoding="utf-8") as file:
        return json.load(file)


def load_plist(path):
    with open(path, "rb") as file:
        return plistlib.load(file)


def load_dictionary_or_empty(path):
    return load_plist(path) if os.path.exists(path) else {}


def dump_xml(path, value):
    with open(path, "wb") as file:
        plistlib.dump(value, file, fmt=plistlib.FMT_XML, sort_keys=True)


def main(arguments):
    command = arguments[0]
    if command == "write":
        fmt = plistlib.FMT_XML if arguments[1] == "xml" else plistlib.FMT_BINARY
        with open(arguments[2], "wb") as file:
            plistlib.dump(from_spec(load_spec(arguments[3])), file, fmt=fmt, sort_keys=True)
        return 0
    if command == "check":
        found = to_spec(load_plist(arguments[1]))
        expected = load_spec(arguments[2])
        if found != expected:
            print("found:    " + json.dumps(found, ensure_ascii=False, sort_keys=True))
            print("expected: " + json.dumps(expected, ensure_ascii=False, sort_keys=True))
            return 1
        return 0
    if command == "set":
        dictionary = load_dictionary_or_empty(arguments[1])
        dictionary[arguments[2]] = from_spec(load_spec(arguments[3]))
        dump_xml(arguments[1], dictionary)
        return 0
    if command == "remove":
        dictionary = load_dictionary_or_empty(arguments[1])
        dictionary.pop(arguments[2], None)
        dump_xml(arguments[1], dictionary)
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
