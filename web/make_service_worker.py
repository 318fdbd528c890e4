#!/usr/bin/env python3
"""Writes the service worker of a built site: web/service-worker.js with its list of the
site's files (every file in SITE but the worker itself, by its path from SITE's top, with
its SHA-256) and the version, the first 16 hex digits of the SHA-256 of that list. Any
change to any file of the site, or a file more or less, is a new version.

    web/make_service_worker.py TEMPLATE SITE     (writes SITE/service-worker.js)
"""
import hashlib
import json
import os
import sys

worker_name = 'service-worker.js'


def site_files(site):
    files = []
    for folder, subfolders, names in os.walk(site):
        subfolders.sort()
        for name in names:
            path = os.path.relpath(os.path.join(folder, name), site).replace(os.sep, '/')
            if path == worker_name:
                continue
            with open(os.path.join(folder, name), 'rb') as f:
                files.append([path, hashlib.sha256(f.read()).hexdigest()])
    return sorted(files)


def main():
    template, site = sys.argv[1], sys.argv[2]
    files = site_files(site)
    listing = json.dumps(files, separators=(',', ':'))
    version = hashlib.sha256(listing.encode()).hexdigest()[:16]
    text = open(template, encoding='utf-8').read()
    filled = text
    for blank, value in ((f'const site_files = [];', f'const site_files = {listing};'),
                         ("const version = '';", f"const version = '{version}';")):
        if filled.count(blank) != 1:
            sys.exit(f'make_service_worker: {template} has no single line "{blank}" to fill in')
        filled = filled.replace(blank, value)
    with open(os.path.join(site, worker_name), 'w', encoding='utf-8') as out:
        out.write(filled)
    print(version)


if __name__ == '__main__':
    main()
