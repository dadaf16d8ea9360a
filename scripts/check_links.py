#!/usr/bin/env python3
"""Checks the relative links of Markdown files: each must lead to a file of
the repository and, with a #fragment, to a heading of that file.

    python3 scripts/check_links.py FILE.md...

Headings are named as the common Markdown renderers name them: lower case,
punctuation other than '-' and '_' dropped, spaces made '-'. Prints each
broken link and exits 1 if there is one.
"""
import os
import re
import sys

LINK = re.compile(r'!?\[[^\]]*\]\(([^)\s]+)\)')
FENCE = re.compile(r'^```.*?^```', re.M | re.S)
HEADING = re.compile(r'^#{1,6}\s+(.*?)\s*#*\s*$', re.M)


def text_of(path):
    with open(path, encoding='utf-8') as f:
        return FENCE.sub('', f.read())


def anchors(path):
    names = set()
    for heading in HEADING.findall(text_of(path)):
        name = re.sub(r'[^\w\- ]', '', heading.lower()).replace(' ', '-')
        names.add(name)
    return names


def broken_links(path):
    folder = os.path.dirname(path)
    for target in LINK.findall(text_of(path)):
        if re.match(r'^[a-z][a-z0-9+.-]*:', target):
            continue  # an address, not a file of the repository
        file_part, _, fragment = target.partition('#')
        linked = os.path.normpath(os.path.join(folder, file_part)) if file_part else path
        if not os.path.exists(linked):
            yield target, 'no such file'
        elif fragment and (not linked.endswith('.md') or fragment not in anchors(linked)):
            yield target, 'no such heading'


def main(paths):
    broken = 0
    for path in paths:
        for target, why in broken_links(path):
            print(f'{path}: broken link {target}: {why}')
            broken += 1
    return 1 if broken else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
