#!/usr/bin/env python3
"""Builds the installer's message file and help file from their UTF-8 sources.

    messages.txt -> ../language.tx$   (six blocks "eng&&anf" ... "eng&&end")
    help.txt     -> ../delo.tx$       (six language markers, four topics each)

Both outputs are DOS text files: code page 437, CR LF line ends. The script
refuses to write anything when a source breaks a rule the installer relies on,
and says which entry and why. To add a message, add an entry to messages.txt
with all six languages and run the script again.
"""

import re
import sys
from pathlib import Path

LANGUAGES = ["eng", "deu", "fra", "ned", "ita", "esp"]
LANGUAGE_NAMES = ["English", "German", "French", "Dutch", "Italian", "Spanish"]

ID_FORM = re.compile(r"^[a-z]{3}[a-z0-9][0-9]{1,2}$")
ENTRY_FORM = re.compile(r'^\s+([a-z]{3})\s+"([^"]*)"\s*$')

# A stored message line keeps 79 characters with its line end.
MAX_MESSAGE_LINE = 78
# The help box is 58 columns wide; lines are not cut.
MAX_HELP_LINE = 58

# Start marker -> end marker of each help topic, in file order.
TOPICS = {
    "$$$11": "$$$22",  # menus with three rows
    "$$$111": "$$$222",  # menus with four rows
    "$$$1111": "$$$2222",  # closing screen
    "$$$1": "$$$1",  # rights screen: one line opens and closes it
}

HERE = Path(__file__).resolve().parent
DIST = HERE.parent


class SourceError(Exception):
    pass


def cp437(text, where):
    try:
        return text.encode("cp437")
    except UnicodeEncodeError as e:
        raise SourceError(f"{where}: {text[e.start]!r} has no code page 437 form")


def read_messages(path):
    """Returns [(group or None, id, {lang: text})] in source order."""
    entries = []
    group = None
    current = None
    for number, raw in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        where = f"{path.name}:{number}"
        if not raw.strip() or raw.startswith("#"):
            continue
        if raw.startswith("=="):
            group = raw[2:].strip()
            continue
        if not raw[0].isspace():
            if not ID_FORM.match(raw.strip()):
                raise SourceError(f"{where}: {raw.strip()!r} is not a message ID")
            current = (group, raw.strip(), {})
            group = None
            entries.append(current)
            continue
        m = ENTRY_FORM.match(raw)
        if not m or current is None:
            raise SourceError(f'{where}: expected  <language> "text"')
        lang, text = m.groups()
        if lang not in LANGUAGES:
            raise SourceError(f"{where}: unknown language {lang}")
        if lang in current[2]:
            raise SourceError(f"{where}: {current[1]} has {lang} twice")
        current[2][lang] = text
    return entries


def check_messages(entries):
    ids = [e[1] for e in entries]
    seen = set()
    for _, mid, texts in entries:
        if mid in seen:
            raise SourceError(f"{mid} is defined twice")
        seen.add(mid)
        missing = [l for l in LANGUAGES if l not in texts]
        if missing:
            raise SourceError(f"{mid} lacks {', '.join(missing)}")
        for lang, text in texts.items():
            where = f"{mid} ({lang})"
            if not text.strip():
                raise SourceError(f"{where}: empty text")
            line = f'{mid} "{text}"'
            if len(cp437(line, where)) > MAX_MESSAGE_LINE:
                raise SourceError(f"{where}: line of {len(line)} characters, at most {MAX_MESSAGE_LINE}")
            # The lookup answers with the first line that contains the ID.
            for other in ids:
                if other in text:
                    raise SourceError(f"{where}: the text contains the ID {other}")


def message_file(entries):
    lines = []
    for lang, name in zip(LANGUAGES, LANGUAGE_NAMES):
        lines.append(f"{lang}&&anf")
        lines.append(f"* VANTREX PC Card Point installer messages, {name}")
        for group, mid, texts in entries:
            if group:
                lines.append(f"* {group}")
            lines.append(f'{mid} "{texts[lang]}"')
        lines.append(f"{lang}&&end")
    return lines


def read_help(path):
    """Returns {lang: {start marker: [lines]}}, each in source order."""
    help_text = {}
    lang = topic = None
    for number, raw in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        where = f"{path.name}:{number}"
        line = raw.rstrip()
        if line.startswith("@@"):
            lang = line[2:].strip()
            if lang not in LANGUAGES or lang in help_text:
                raise SourceError(f"{where}: bad or repeated language {lang!r}")
            help_text[lang] = {}
            topic = None
            continue
        if line.startswith("##"):
            topic = line[2:].strip()
            if lang is None or topic not in TOPICS or topic in help_text[lang]:
                raise SourceError(f"{where}: bad or repeated topic {topic!r}")
            help_text[lang][topic] = []
            continue
        if line.startswith("#") or topic is None:
            if line and not line.startswith("#"):
                raise SourceError(f"{where}: text outside a topic")
            continue
        if line.startswith("$$$") or "&&" in line:
            raise SourceError(f"{where}: a help line may not look like a marker")
        if len(cp437(line, where)) > MAX_HELP_LINE:
            raise SourceError(f"{where}: help line of {len(line)} characters, at most {MAX_HELP_LINE}")
        help_text[lang][topic].append(line)
    for lang in LANGUAGES:
        if lang not in help_text:
            raise SourceError(f"{path.name}: no help in {lang}")
        for topic in TOPICS:
            body = help_text[lang].get(topic)
            if not body:
                raise SourceError(f"{path.name}: {lang} has no topic {topic}")
            while body and not body[-1]:
                body.pop()
    return help_text


def help_file(help_text):
    lines = []
    for lang in LANGUAGES:
        lines.append(f"{lang}&&anf")
        for topic, end in TOPICS.items():
            lines.append(topic)
            lines.extend(help_text[lang][topic])
            lines.append(end)
    return lines


def write_dos_text(path, lines):
    data = b"".join(cp437(line, path.name) + b"\r\n" for line in lines)
    path.write_bytes(data)


def main():
    try:
        entries = read_messages(HERE / "messages.txt")
        check_messages(entries)
        help_text = read_help(HERE / "help.txt")
    except SourceError as e:
        print(f"make_texts: {e}", file=sys.stderr)
        return 1
    write_dos_text(DIST / "language.tx$", message_file(entries))
    write_dos_text(DIST / "delo.tx$", help_file(help_text))
    print(f"make_texts: {len(entries)} messages and {len(TOPICS)} help topics in six languages")
    return 0


if __name__ == "__main__":
    sys.exit(main())
