#!/usr/bin/env python3
"""Turns the Wylie prose in bench/prose.ewts into the keystrokes a typist
presses for the same text with each keyboard type, and the Unicode text that
typing should give.

    bench/make_typing_streams.py > bench/typing_streams.h

Each syllable is split into prefix, stack (superscript, root, subscripts),
vowel and final letters. The JOLA typist presses one key per letter, the
halanta key "a" before a stacked letter and the dedicated keys for the
subscripts; the ACIP typist types the ACIP tokens, "a" for the inherent vowel
before final letters, and "-" where a consonant must not be stacked under the
one before it (after a prefix and between two final letters). The TCRC
typist presses the JOLA keys but "<" for the subscript LA, and Shift with the
space bar for the space after a shad (written as a tab in the stream: the
space bar alone types a tsheg there).
"""
import sys
from pathlib import Path

# Wylie letter: (code point, JOLA key, ACIP token)
LETTERS = {
    "k": (0x0F40, "k", "k"), "kh": (0x0F41, "K", "kh"), "g": (0x0F42, "g", "g"),
    "ng": (0x0F44, "f", "ng"), "c": (0x0F45, "c", "c"), "ch": (0x0F46, "C", "ch"),
    "j": (0x0F47, "j", "j"), "ny": (0x0F49, "N", "ny"), "t": (0x0F4F, "t", "t"),
    "th": (0x0F50, "T", "th"), "d": (0x0F51, "d", "d"), "n": (0x0F53, "n", "n"),
    "p": (0x0F54, "p", "p"), "ph": (0x0F55, "P", "ph"), "b": (0x0F56, "b", "b"),
    "m": (0x0F58, "m", "m"), "ts": (0x0F59, "x", "tz"), "tsh": (0x0F5A, "X", "ts"),
    "dz": (0x0F5B, "D", "dz"), "w": (0x0F5D, "w", "w"), "zh": (0x0F5E, "Z", "zh"),
    "z": (0x0F5F, "z", "z"), "'": (0x0F60, "'", "'"), "y": (0x0F61, "y", "y"),
    "r": (0x0F62, "r", "r"), "l": (0x0F63, "l", "l"), "sh": (0x0F64, "S", "sh"),
    "s": (0x0F66, "s", "s"), "h": (0x0F67, "h", "h"),
}
VOWELS = {"a": None, "i": 0x0F72, "u": 0x0F74, "e": 0x0F7A, "o": 0x0F7C}
SUBSCRIPT_KEYS = {"y": ",", "r": ".", "l": "L", "w": "W", "h": "H"}
TCRC_SUBSCRIPT_KEYS = dict(SUBSCRIPT_KEYS, l="<")
SHIFT_SPACE = "\t"  # in the TCRC stream
PREFIXES = {"g", "d", "b", "m", "'"}
SUPERSCRIPTS = {
    "r": {"k", "g", "ng", "j", "ny", "t", "d", "n", "b", "m", "ts", "dz"},
    "l": {"k", "g", "ng", "c", "j", "t", "d", "p", "b", "h"},
    "s": {"k", "g", "ng", "ny", "t", "d", "n", "p", "b", "m", "ts"},
}
SUBSCRIPTS = {
    "y": {"k", "kh", "g", "p", "ph", "b", "m"},
    "r": {"k", "kh", "g", "t", "th", "d", "p", "ph", "b", "m", "s", "h", "n", "sh"},
    "l": {"k", "g", "b", "z", "r", "s"},
    "w": set(LETTERS),
    "h": {"l"},
}
TSHEG, SHAD, DELIMITER_TSHEG, SPACE = 0x0F0B, 0x0F0D, 0x0F0C, 0x20
TOKENS = sorted(list(LETTERS) + list(VOWELS), key=len, reverse=True)


def tokenize(syllable):
    out, i = [], 0
    while i < len(syllable):
        for token in TOKENS:
            if syllable.startswith(token, i):
                out.append(token)
                i += len(token)
                break
        else:
            raise ValueError(f"cannot read {syllable!r} at {i}")
    return out


def is_stack(letters):
    letters = list(letters)
    if not letters:
        return False
    subs = []
    while len(letters) > 1 and letters[-1] in SUBSCRIPTS and len(subs) < 2:
        subs.insert(0, letters.pop())
    if len(letters) == 2:
        if letters[1] not in SUPERSCRIPTS.get(letters[0], ()):
            return False
    elif len(letters) != 1:
        return False
    root = letters[-1]
    return all(root in SUBSCRIPTS[s] or s == "w" for s in subs[:1]) and all(
        s == "w" for s in subs[1:])


def parse(syllable):
    """Returns (prefix letters, stack letters, vowel, final items)."""
    explicit_prefix = None
    if "." in syllable:
        explicit_prefix, syllable = syllable.split(".")
    tokens = tokenize(syllable)
    first_vowel = next(i for i, t in enumerate(tokens) if t in VOWELS)
    onset, vowel, finals = tokens[:first_vowel], tokens[first_vowel], tokens[first_vowel + 1:]
    if explicit_prefix is not None:
        prefix, stack = [explicit_prefix], onset
    elif not onset or is_stack(onset):
        prefix, stack = [], onset
    elif onset[0] in PREFIXES and is_stack(onset[1:]):
        prefix, stack = onset[:1], onset[1:]
    else:
        raise ValueError(f"no syllable structure for {syllable!r}")
    return prefix, stack, vowel, finals


def syllable_streams(syllable):
    prefix, stack, vowel, finals = parse(syllable)
    units, jola, acip = [], [], []
    tcrc_subscript_la = []  # the JOLA keys that TCRC types with another key
    for letter in prefix:
        units.append(LETTERS[letter][0])
        jola.append(LETTERS[letter][1])
        acip.append(LETTERS[letter][2] + "-")
    if not stack:  # a syllable that starts with its vowel: the letter A carries it
        units.append(0x0F68)
        jola.append("A")
        acip.append("a")
    root = 1 if len(stack) > 1 and stack[1] in SUPERSCRIPTS.get(stack[0], ()) else 0
    for i, letter in enumerate(stack):
        code, key, token = LETTERS[letter]
        if i == 0:
            units.append(code)
            jola.append(key)
        else:
            units.append(code + 0x50)
            # Subscripts below the root have keys of their own; a root below its
            # superscript is stacked with the halanta key.
            jola.append(SUBSCRIPT_KEYS[letter] if i > root else "a" + key)
            if i > root and letter == "l":
                tcrc_subscript_la.append(len(jola) - 1)
        acip.append(token)
    if VOWELS[vowel] is not None:
        units.append(VOWELS[vowel])
        jola.append(vowel)
        acip.append(vowel)
    elif finals:
        acip.append("a")  # the inherent vowel closes the open halanta
    previous_was_letter = False
    for item in finals:
        if item in VOWELS:
            units.append(VOWELS[item])
            jola.append(item)
            acip.append(item)
            previous_was_letter = False
            continue
        code, key, token = LETTERS[item]
        units.append(code)
        jola.append(key)
        acip.append(("-" if previous_was_letter else "") + token)
        previous_was_letter = True
    tcrc = [TCRC_SUBSCRIPT_KEYS["l"] if i in tcrc_subscript_la else k for i, k in enumerate(jola)]
    return units, "".join(jola), "".join(acip), "".join(tcrc)


def streams(prose):
    units, jola, acip, ewts, tcrc, tcrc_units = [], [], [], [], [], []
    syllables = 0
    for line_number, line in enumerate(prose.splitlines()):
        if line_number > 0:
            units.append(ord("\n"))
            jola.append("\n")
            acip.append("\n")
            ewts.append("\n")
            tcrc.append("\n")
            tcrc_units.append(ord("\n"))
        ewts.append(line)
        words = line.split(" ")
        for w, word in enumerate(words):
            shad = word.endswith("/")
            syllable = word.rstrip("/")
            u, j, a, t = syllable_streams(syllable)
            syllables += 1
            units += u
            tcrc_units += u
            jola.append(j)
            acip.append(a)
            tcrc.append(t)
            last = w == len(words) - 1
            if shad:
                # A shad after NGA gets a tsheg in front: JOLA's and ACIP's is
                # the non-breaking one, TCRC's the plain tsheg.
                if units[-1] == 0x0F44:
                    units.append(DELIMITER_TSHEG)
                    tcrc_units.append(TSHEG)
                units.append(SHAD)
                tcrc_units.append(SHAD)
                jola.append("/")
                acip.append(",")
                tcrc.append("/")
                if not last:
                    units.append(SPACE)
                    tcrc_units.append(SPACE)
                    jola.append(" ")
                    acip.append(" ")
                    tcrc.append(SHIFT_SPACE)
            elif not last:
                units.append(TSHEG)
                tcrc_units.append(TSHEG)
                jola.append(" ")
                acip.append(" ")
                tcrc.append(" ")
    return ("".join(map(chr, units)), "".join(jola), "".join(acip), "".join(ewts), syllables,
            "".join(tcrc), "".join(map(chr, tcrc_units)))


def cxx_string(text):
    out = []
    for line in text.split("\n"):
        out.append(line.replace("\\", "\\\\").replace('"', '\\"').replace("\t", "\\t"))
    return '"' + '\\n"\n    "'.join(out) + '"'


def main():
    prose = Path(__file__).with_name("prose.ewts").read_text(encoding="utf-8").rstrip("\n")
    expected, jola, acip, ewts, syllables, tcrc, tcrc_expected = streams(prose)
    print("// Generated by bench/make_typing_streams.py from bench/prose.ewts; do not edit.")
    print(f"// {syllables} syllables of Tibetan prose, as keystrokes for each keyboard type.")
    print("#pragma once\n")
    print("// clang-format off")
    print("// JOLA direct layout: one character per key press on a US keyboard.")
    print(f"inline constexpr char kJolaProse[] =\n    {cxx_string(jola)};\n")
    print("// ACIP transliteration, as typed into this input method.")
    print(f"inline constexpr char kAcipProse[] =\n    {cxx_string(acip)};\n")
    print("// The same text in Extended Wylie, as typed into m17n's bo-ewts.")
    print(f"inline constexpr char kEwtsProse[] =\n    {cxx_string(ewts)};\n")
    print("// What typing either stream gives, UTF-8.")
    print(f"inline constexpr char kExpectedProse[] =\n    {cxx_string(expected)};\n")
    print("// TCRC direct layout, one character per key press; a tab stands for Shift with")
    print("// the space bar (bench/bench_support.h, KeyStrokesFor).")
    print(f"inline constexpr char kTcrcProse[] =\n    {cxx_string(tcrc)};\n")
    print("// What typing the TCRC stream gives, UTF-8.")
    print(f"inline constexpr char kExpectedTcrcProse[] =\n    {cxx_string(tcrc_expected)};")
    print("// clang-format on")


if __name__ == "__main__":
    sys.exit(main())
