#!/usr/bin/env python3
"""Turns the per-language UTF-8 text sources into the C++ text table.

Source format (one file per language, UTF-8):
  - blank lines and lines starting with '#' are ignored;
  - every other line is:  ID "TEXT"
    ID is the decimal text id (0-1242), given at most once per file;
    TEXT is everything between the first and the last double quote of the line.
  - Inside TEXT:  \\\\ is a backslash, \\" a double quote, \\t a tab and \\xNN the
    single byte NN (two hex digits; used for the icon glyph codes below 0x20).
    Every other character stands for itself: "|" (line break of the readers)
    and "%" (printf conversions of format texts, "%%" for a literal percent)
    are written as they are.
  - Languages 0-4 are stored as code page 1252 bytes; a character outside it is
    an error.
  - Languages 5 and 6 keep plain ASCII as it is and write every other
    character as the three bytes FF, 80|(k>>7), 80|(k&127), where k is the
    character's index in the language's symbol file (its glyph is symbol
    256 + k of the extra glyph textures).
  - The English file must give every id; an id missing from another language
    takes the English text (the table points both entries at one string).

The output also gives, per language, the bytes that stand for the full-width
space (U+3000) in its texts, empty where its symbol file has none.

Usage: textgen.py OUTPUT.cpp TEXTDIR
"""
import re
import sys

TEXT_COUNT = 1243
LANGUAGES = ["en", "fr", "de", "it", "es", "ja", "ko"]
SYMBOL_FILES = {5: "symbols_ja.txt", 6: "symbols_ko.txt"}
LINE = re.compile(r'^(\d+)\s+"(.*)"\s*$')
WIDE_SPACE = "\u3000"


class SourceError(Exception):
    pass


def read_symbols(path):
    """Symbol index k of a character = its line number minus 2 (line 1 is the header)."""
    symbols = {}
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    if not lines or not lines[0].startswith("#"):
        raise SourceError(f"{path}: the first line must be the header comment")
    for number, line in enumerate(lines[1:], start=2):
        if line == "":
            continue
        if len(line) != 1:
            raise SourceError(f"{path}:{number}: one character per line expected")
        if line in symbols:
            raise SourceError(f"{path}:{number}: {line!r} listed twice")
        symbols[line] = number - 2
    if len(symbols) > 128 * 128:
        raise SourceError(f"{path}: more than 16384 symbols")
    return symbols


def encode_char(ch, symbols, where):
    if symbols is None:
        try:
            return ch.encode("cp1252")
        except UnicodeEncodeError:
            raise SourceError(f"{where}: {ch!r} is not in code page 1252")
    if ord(ch) < 0x80:
        return ch.encode("ascii")
    if ch not in symbols:
        raise SourceError(f"{where}: {ch!r} (U+{ord(ch):04X}) is missing from the symbol file")
    k = symbols[ch]
    return bytes([0xFF, 0x80 | (k >> 7), 0x80 | (k & 0x7F)])


def decode_text(body, symbols, where):
    out = bytearray()
    i = 0
    while i < len(body):
        ch = body[i]
        if ch == "\\":
            nxt = body[i + 1] if i + 1 < len(body) else ""
            if nxt in ('\\', '"'):
                out += nxt.encode("ascii")
                i += 2
            elif nxt == "t":
                out.append(9)
                i += 2
            elif nxt == "x" and re.fullmatch(r"[0-9A-Fa-f]{2}", body[i + 2:i + 4]):
                value = int(body[i + 2:i + 4], 16)
                if value == 0:
                    raise SourceError(f"{where}: \\x00 would end the text")
                out.append(value)
                i += 4
            else:
                raise SourceError(f"{where}: unknown escape \\{nxt}")
        elif ch == '"':
            raise SourceError(f"{where}: unescaped double quote inside the text")
        else:
            out += encode_char(ch, symbols, where)
            i += 1
    return bytes(out)


def read_language(path, symbols):
    texts = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, start=1):
            line = line.rstrip("\n")
            if line.strip() == "" or line.lstrip().startswith("#"):
                continue
            m = LINE.match(line)
            where = f"{path}:{number}"
            if not m:
                raise SourceError(f'{where}: expected ID "TEXT"')
            text_id = int(m.group(1))
            if not 0 <= text_id < TEXT_COUNT:
                raise SourceError(f"{where}: id {text_id} out of range")
            if text_id in texts:
                raise SourceError(f"{where}: id {text_id} given twice")
            texts[text_id] = decode_text(m.group(2), symbols, where)
    return texts


def c_literal(data):
    parts = ['"']
    previous_hex = False
    for b in data:
        c = chr(b)
        if b == 0x22 or b == 0x5C:
            parts.append("\\" + c)
            previous_hex = False
        elif 0x20 <= b < 0x7F and not (previous_hex and c in "0123456789abcdefABCDEF") and c != "?":
            parts.append(c)
            previous_hex = False
        else:
            parts.append(f"\\x{b:02x}")
            previous_hex = True
    parts.append('"')
    return "".join(parts)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: textgen.py OUTPUT.cpp TEXTDIR")
    output, textdir = sys.argv[1], sys.argv[2]
    try:
        tables = []
        wide_spaces = []
        for index, code in enumerate(LANGUAGES):
            symbols = read_symbols(f"{textdir}/{SYMBOL_FILES[index]}") if index in SYMBOL_FILES else None
            tables.append(read_language(f"{textdir}/{code}.txt", symbols))
            has_wide_space = symbols is not None and WIDE_SPACE in symbols
            wide_spaces.append(encode_char(WIDE_SPACE, symbols, code) if has_wide_space else b"")
        missing = [i for i in range(TEXT_COUNT) if i not in tables[0]]
        if missing:
            raise SourceError(f"{textdir}/en.txt: ids without English text: {missing[:20]}")
    except (SourceError, OSError, UnicodeDecodeError) as e:
        sys.exit(f"textgen: {e}")

    lines = [
        "// Generated from the language sources in src/language/text; do not edit.",
        '#include "language/LanguageSource.h"',
        "",
        "namespace LanguageSource {",
        "",
    ]
    for index, code in enumerate(LANGUAGES):
        lines.append(f"// {code}: null where the language keeps the English text.")
        lines.append(f"static const char* const {code}[TEXT_COUNT] = {{")
        for text_id in range(TEXT_COUNT):
            data = tables[index].get(text_id)
            lines.append(f"    {c_literal(data) if data is not None else 'nullptr'},")
        lines.append("};")
        lines.append("")
    lines.append("const char* const* const languages[LANGUAGE_COUNT] = {" + ", ".join(LANGUAGES) + "};")
    lines.append("")
    lines.append("// The full-width space as each language's texts store it (\"\" where they cannot).")
    lines.append("const char* const wideSpaces[LANGUAGE_COUNT] = {" +
                 ", ".join(c_literal(space) for space in wide_spaces) + "};")
    lines.append("")
    lines.append("}  // namespace LanguageSource")
    lines.append("")
    text = "\n".join(lines)
    with open(output, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
