#!/usr/bin/env python3
"""Writes tests/fixtures/orders/normalized-phrases.tsv: every phrase of the order phrase families
in TolvaCore/orders/OrderPhrases.h, normalised by an implementation independent of ours (Python's
unicodedata in place of ICU). Run from the repository's root after changing a phrase list."""

import re
import sys
import unicodedata
from pathlib import Path


def is_han_or_kana(c):
    o = ord(c)
    return 0x3040 <= o <= 0x30FF or 0x3400 <= o <= 0x4DBF or 0x4E00 <= o <= 0x9FFF or 0xF900 <= o <= 0xFAFF


def script(c):
    o = ord(c)
    if 0x41 <= o <= 0x24F:
        return "latin"
    if 0x400 <= o <= 0x52F:
        return "cyrillic"
    if 0x600 <= o <= 0x6FF or 0x750 <= o <= 0x77F or 0xFB50 <= o <= 0xFDFF or 0xFE70 <= o <= 0xFEFF:
        return "arabic"
    if is_han_or_kana(c):
        return "han"
    return "other"


def widened(c):
    kind = unicodedata.decomposition(c)
    return unicodedata.normalize("NFKD", c) if kind.startswith(("<wide>", "<narrow>")) else c


def folded(text):
    text = text.replace("\u0130", "i").replace("I", "i")
    text = text.casefold()
    text = "".join(widened(c) for c in text)
    text = "".join(c for c in unicodedata.normalize("NFD", text) if unicodedata.category(c) != "Mn")
    text = unicodedata.normalize("NFC", text).lower()
    text = text.replace("\u2019", "'").replace("don't", "dont").replace("n't", "nt")
    text = "".join(c for c in text if not (c == "\u0640" or "\u064b" <= c <= "\u065f" or c == "\u0670"))
    variants = {"أ": "ا", "إ": "ا", "آ": "ا", "ٱ": "ا", "ى": "ي", "ئ": "ي", "ة": "ه", "ؤ": "و"}
    return "".join(variants.get(c, c) for c in text)


def normalized(text):
    # Phrases hold no combining sequences once marks are gone: a code point is a character.
    chars = folded(text)
    out, state = [], "space"
    for i, c in enumerate(chars):
        if c == "'" and 0 < i < len(chars) - 1 and script(chars[i - 1]) == "cyrillic" == script(chars[i + 1]):
            continue
        if c.isalpha():
            own = script(c)
            if state not in ("space", "other") and own != "other" and own != state:
                out.append(" ")
            out.append(c)
            state = own
        elif c.isnumeric() or c in ".-":
            out.append(c)
        else:
            out.append(" ")
            state = "space"
    words = []
    for word in "".join(out).split(" "):
        if not word:
            continue
        word = word.rstrip(".")
        if "." not in word:
            word = word.replace("-", " ")
        words.append(word)
    return " ".join(" ".join(words).split())


def main():
    root = Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    header = (root / "TolvaCore/orders/OrderPhrases.h").read_text(encoding="utf-8")
    lines = []
    for name, body in re.findall(r"std::string_view (\w+)\[\] = \{(.*?)\};", header, re.S):
        for phrase in re.findall(r'"((?:[^"\\]|\\.)*)"', body):
            lines.append(f"{name}\t{phrase}\t{normalized(phrase)}\n")
    out = root / "tests/fixtures/orders/normalized-phrases.tsv"
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_text("".join(lines), encoding="utf-8")


if __name__ == "__main__":
    main()
