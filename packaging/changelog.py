#!/usr/bin/env python3
"""Writes the Debian changelog of the package from the releases of an AppStream metainfo file,
newest first, as the file lists them:

    changelog.py METAINFO PACKAGE VERSION MAINTAINER > changelog

Each paragraph or list item of a release's description becomes one entry. Fails, saying why,
when the newest release is not VERSION or a release lacks its version or a YYYY-MM-DD date."""

import datetime
import email.utils
import sys
import textwrap
import xml.etree.ElementTree as ElementTree


def fail(message):
    sys.exit(f"changelog.py: {message}")


def main():
    if len(sys.argv) != 5:
        fail("usage: changelog.py METAINFO PACKAGE VERSION MAINTAINER")
    metainfo, package, version, maintainer = sys.argv[1:]
    try:
        releases = ElementTree.parse(metainfo).getroot().findall("./releases/release")
    except (OSError, ElementTree.ParseError) as error:
        fail(f"{metainfo}: {error}")
    if not releases:
        fail(f"{metainfo} lists no release")
    newest = releases[0].get("version")
    if newest != version:
        fail(f"the newest release in {metainfo} is {newest}, the package's version {version}: "
             "add a release for it")
    out = []
    for release in releases:
        number = release.get("version")
        if not number:
            fail(f"a release in {metainfo} has no version")
        try:
            day = datetime.date.fromisoformat(release.get("date") or "")
        except ValueError:
            fail(f"release {number} in {metainfo} has no date YYYY-MM-DD")
        items = [" ".join("".join(node.itertext()).split())
                 for node in release.iter() if node.tag in ("p", "li")]
        items = [item for item in items if item] or [f"Release {number}."]
        out.append(f"{package} ({number}) unstable; urgency=medium\n\n")
        for item in items:
            out.append(textwrap.fill(item, width=79, initial_indent="  * ",
                                     subsequent_indent="    ", break_on_hyphens=False) + "\n")
        stamp = datetime.datetime.combine(day, datetime.time(), datetime.timezone.utc)
        out.append(f"\n -- {maintainer}  {email.utils.format_datetime(stamp)}\n\n")
    sys.stdout.write("".join(out).rstrip("\n") + "\n")


main()
