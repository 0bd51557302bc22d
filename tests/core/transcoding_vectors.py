#!/usr/bin/python3
# Prints transcoding test vectors, one per line, computed with Python's codecs
# (and glibc's iconv for the sample texts), for every offered encoding:
#   D <encoding> <bytes> <utf-8 of the NFC text, or ->     decoding
#   E <encoding> <utf-8 text> <bytes, or ->                encoding
#   X <encoding> <utf-8 text> <bytes>                      encoding, as iconv does it
# or, with the argument "normalization", normalization vectors computed with
# Python's unicodedata:
#   N <utf-8 text> <utf-8 of its form C> <utf-8 of its form D>
# Byte strings are hexadecimal, "." for an empty one.
import subprocess
import sys
import unicodedata

CODECS = {
    0x0000: ("mac_roman", "MACINTOSH"), 0x0500: ("cp1252", "CP1252"), 0x08000100: ("utf_8", "UTF-8"),
    0x0201: ("iso8859_1", "ISO-8859-1"), 0x0202: ("iso8859_2", "ISO-8859-2"),
    0x0203: ("iso8859_3", "ISO-8859-3"), 0x0204: ("iso8859_4", "ISO-8859-4"),
    0x0205: ("iso8859_5", "ISO-8859-5"), 0x0206: ("iso8859_6", "ISO-8859-6"),
    0x0207: ("iso8859_7", "ISO-8859-7"), 0x0208: ("iso8859_8", "ISO-8859-8"),
    0x0209: ("iso8859_9", "ISO-8859-9"), 0x020A: ("iso8859_10", "ISO-8859-10"),
    0x020B: ("iso8859_11", "ISO-8859-11"), 0x020D: ("iso8859_13", "ISO-8859-13"),
    0x020E: ("iso8859_14", "ISO-8859-14"), 0x020F: ("iso8859_15", "ISO-8859-15"),
    0x0820: ("iso2022_jp", "ISO-2022-JP"), 0x0920: ("euc_jp", "EUC-JP"), 0x0A01: ("shift_jis", "SHIFT_JIS"),
    0x0A02: ("koi8_r", "KOI8-R"), 0x0A03: ("big5", "BIG5"), 0x0930: ("gb2312", "EUC-CN"),
    0x0A05: ("hz", None), 0x0632: ("gb18030", "GB18030"), 0x0840: ("iso2022_kr", "ISO-2022-KR"),
    0x0628: ("shift_jisx0213", "SHIFT_JISX0213"), 0x0A06: ("big5hkscs", "BIG5-HKSCS"),
    0x0423: ("cp950", "CP950"), 0x0422: ("cp949", "CP949"), 0x0506: ("cp1256", "CP1256"),
    0x0505: ("cp1255", "CP1255"), 0x0503: ("cp1253", "CP1253"), 0x0502: ("cp1251", "CP1251"),
    0x0007: ("mac_cyrillic", "MAC-CYRILLIC"), 0x041D: ("cp874", "CP874"), 0x0501: ("cp1250", "CP1250"),
    0x001D: ("mac_latin2", "MAC-CENTRALEUROPE"), 0x0508: ("cp1258", "CP1258"), 0x0504: ("cp1254", "CP1254"),
    0x0507: ("cp1257", "CP1257"), 0x0A08: ("koi8_u", "KOI8-U"),
}

SAMPLES = {
    "japanese": "日本語のファイル名 テスト.txt",
    "simplified": "中文文件名 简体字",
    "traditional": "中文檔案名稱 繁體字",
    "korean": "한국어 파일 이름",
    "unicode": "naïve café Ω 日本 😀",
}
MULTIBYTE = {
    0x0820: "japanese", 0x0920: "japanese", 0x0A01: "japanese", 0x0628: "japanese",
    0x0A03: "traditional", 0x0423: "traditional", 0x0A06: "traditional",
    0x0930: "simplified", 0x0A05: "simplified", 0x0632: "simplified",
    0x0840: "korean", 0x0422: "korean", 0x08000100: "unicode",
}
MISSING_CHARACTERS = ["€", "中", "ж", "😀", "ā", "ℵ"]
MALFORMED_UTF8 = [b"\xc3", b"\xed\xa0\x80", b"\xc0\xaf", b"\xff", b"a\x80b", b"\xf4\x90\x80\x80"]


def hexa(data):
    return data.hex() if data else "."


def decodes(data, codec):
    try:
        return data.decode(codec)
    except UnicodeDecodeError:
        return None


def encodes(text, codec):
    try:
        return text.encode(codec)
    except UnicodeEncodeError:
        return None


def nfc(text):
    return unicodedata.normalize("NFC", text)


def iconv(text, name):
    run = subprocess.run(["iconv", "-f", "UTF-8", "-t", name], input=text.encode(), capture_output=True)
    return run.stdout if run.returncode == 0 and not run.stderr else None


def normalization_vectors():
    # Every character with a canonical decomposition, 64 to a line.
    decomposable = [chr(c) for c in range(sys.maxunicode + 1)
                    if unicodedata.decomposition(chr(c)) and not unicodedata.decomposition(chr(c)).startswith("<")]
    texts = ["".join(decomposable[i:i + 64]) for i in range(0, len(decomposable), 64)]
    texts += [
        "e\u0301", "a\u0323\u0301", "a\u0301\u0323",       # combining marks in either order
        "\u1100\u1161\u11a8", "\uac01",                    # Hangul jamo and syllable
        "\u2126 \u212b \u0958 \u0344",                     # singletons and exclusions
        "Ca\u0301fe\u0301 \u1e69 \u01d5 \u0390",          # several marks on one letter
        "plain ASCII", "",
    ]
    for text in texts:
        print("N", hexa(text.encode()), hexa(unicodedata.normalize("NFC", text).encode()),
              hexa(unicodedata.normalize("NFD", text).encode()))


def transcoding_vectors():
    for encoding, (codec, iconv_name) in sorted(CODECS.items()):
        tag = "%08X" % encoding
        if encoding in MULTIBYTE:
            text = SAMPLES[MULTIBYTE[encoding]]
            data = text.encode(codec)
            print("D", tag, hexa(data), hexa(nfc(text).encode()))
            print("E", tag, hexa(nfc(text).encode()), hexa(data))
            if iconv_name and codec != "utf_8":
                print("X", tag, hexa(nfc(text).encode()), hexa(iconv(nfc(text), iconv_name)))
            # A double-byte character cut after its first byte.
            for cut in range(1, len(data)):
                if decodes(data[:cut], codec) is None:
                    print("D", tag, hexa(data[:cut]), "-")
                    break
            if codec == "utf_8":
                for bad in MALFORMED_UTF8:
                    assert decodes(bad, codec) is None
                    print("D", tag, hexa(bad), "-")
        else:
            # Every byte the code page assigns, in one string.
            data = bytes(b for b in range(256) if decodes(bytes([b]), codec) is not None)
            text = nfc(data.decode(codec))
            print("D", tag, hexa(data), hexa(text.encode()))
            reencoded = encodes(text, codec)
            print("E", tag, hexa(text.encode()), hexa(reencoded) if reencoded is not None else "-")
            if codec.startswith("iso8859"):
                for b in range(256):
                    if decodes(bytes([b]), codec) is None:
                        print("D", tag, hexa(b"a" + bytes([b])), "-")
        print("D", tag, ".", ".")
        # A character that neither Python nor iconv can write in the encoding.
        for missing in MISSING_CHARACTERS:
            if encodes(missing, codec) is None and (iconv_name is None or iconv(missing, iconv_name) is None):
                print("E", tag, hexa(("x" + missing).encode()), "-")
                break


if len(sys.argv) > 1 and sys.argv[1] == "normalization":
    normalization_vectors()
else:
    transcoding_vectors()
