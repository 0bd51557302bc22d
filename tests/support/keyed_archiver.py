#!/usr/bin/python3
"""Writes keyed archives with Python's plistlib, for tests of the archive reader.

  keyed_archiver.py xml|binary OUT SOURCE

SOURCE is Python that sets one of:
  root = ...   an object graph, archived the way keyed archivers write one:
               str, list (an array), dict (a dictionary), None, Text("...")
               (a string object of its own class) and Obj("Class", key=value)
               become objects that fields refer to, equal strings shared and
               each Python object archived once (so an Obj may hold itself);
               int, bool and float fields of an Obj are kept in place, and
               a Number(...) is a number object that a field refers to.
  plist = ...  a whole property list as it stands, UID(n) for references.
XML has no UID of its own: each is written as {"CF$UID": n}.
"""

import plistlib
import sys

UID = plistlib.UID


class Obj:
    def __init__(self, classname, **fields):
        self.classname = classname
        self.fields = fields


class Text:
    def __init__(self, text):
        self.text = text


class Number:
    def __init__(self, value):
        self.value = value


class Archiver:
    def __init__(self):
        self.objects = ["$null"]
        self.indexes = {}   # id() of an archived Python object, or ("str", text)
        self.kept = []      # keeps every archived object alive, so no id() is reused
        self.classes = {}

    def add(self, stored):
        self.objects.append(stored)
        return len(self.objects) - 1

    def class_reference(self, name):
        if name not in self.classes:
            self.classes[name] = self.add({"$classname": name, "$classes": [name, "NSObject"]})
        return UID(self.classes[name])

    def field(self, value):
        if isinstance(value, (bool, int, float)):
            return value
        return self.reference(value)

    def reference(self, value):
        if value is None:
            return UID(0)
        key = ("str", value) if isinstance(value, str) else id(value)
        if key in self.indexes:
            return UID(self.indexes[key])
        if isinstance(value, str):
            self.indexes[key] = self.add(value)
            return UID(self.indexes[key])
        if isinstance(value, Number):
            self.indexes[key] = self.add(value.value)
            self.kept.append(value)
            return UID(self.indexes[key])
        # Numbered before its fields, as archivers do: an object that holds
        # itself refers to its own number.
        index = self.add(None)
        self.indexes[key] = index
        self.kept.append(value)
        if isinstance(value, Obj):
            fields = {name: self.field(item) for name, item in value.fields.items()}
            classname = value.classname
        elif isinstance(value, list):
            fields = {"NS.objects": [self.reference(item) for item in value]}
            classname = "NSArray"
        elif isinstance(value, dict):
            fields = {"NS.keys": [self.reference(item) for item in value.keys()],
                      "NS.objects": [self.reference(item) for item in value.values()]}
            classname = "NSDictionary"
        elif isinstance(value, Text):
            fields = {"NS.string": value.text}
            classname = "NSString"
        else:
            raise ValueError("cannot archive " + repr(value))
        fields["$class"] = self.class_reference(classname)
        self.objects[index] = fields
        return UID(index)


def archive(root):
    archiver = Archiver()
    top = archiver.reference(root)
    return {"$archiver": "NSKeyedArchiver", "$version": 100000, "$top": {"root": top},
            "$objects": archiver.objects}


def xml_references(value):
    if isinstance(value, UID):
        return {"CF$UID": value.data}
    if isinstance(value, list):
        return [xml_references(item) for item in value]
    if isinstance(value, dict):
        return {key: xml_references(item) for key, item in value.items()}
    return value


def main(arguments):
    form, out, source = arguments
    names = {"UID": UID, "Obj": Obj, "Text": Text, "Number": Number}
    with open(source, encoding="utf-8") as file:
        exec(file.read(), names)
    value = names["plist"] if "plist" in names else archive(names["root"])
    with open(out, "wb") as file:
        if form == "xml":
            plistlib.dump(xml_references(value), file, fmt=plistlib.FMT_XML)
        else:
            plistlib.dump(value, file, fmt=plistlib.FMT_BINARY)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
