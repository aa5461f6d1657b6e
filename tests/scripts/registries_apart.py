#!/usr/bin/env python3
"""Checks that no two script tests share a registry: one that sets a value there (exec.frk points
the install directory at its stub launcher) must never reach another that runs beside it.

Arguments: the ctest program and the build folder."""
import json
import subprocess
import sys

ctest, build = sys.argv[1:3]
listing = json.loads(subprocess.run([ctest, "--show-only=json-v1", "-L", "^scripts$"], cwd=build,
                                    capture_output=True, check=True).stdout)
users = {}
for test in listing["tests"]:
    if not test["name"].startswith("script."):
        continue
    environment = next((p["value"] for p in test.get("properties", [])
                        if p["name"] == "ENVIRONMENT"), [])
    registry = next((e for e in environment if e.startswith("FRELK_REGISTRY=")), None)
    users.setdefault(registry, []).append(test["name"])
shared = {registry: names for registry, names in users.items() if len(names) > 1}
if not users or shared:
    for registry, names in shared.items():
        print("%s: %s" % (registry, " ".join(names)))
    sys.exit(1)
