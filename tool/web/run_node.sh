#!/bin/sh
# How the web build runs its WebAssembly programs (the artwork decoder while
# building, the tests): node with Debian's modules on its path, and without
# the fetch of node 18 and later, which emscripten 3.1.6's loader would take
# for a browser's.
NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
export NODE_PATH
exec node --no-experimental-fetch "$@"
