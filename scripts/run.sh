#!/usr/bin/env bash
# Sets up, builds and runs the program. Until the assistant's main window lands, this runs the
# batch expansion on the sample keywords and prints the phrases.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"

./build/bin/qrvn-expand --keywords samples/keywords.txt \
  --template 主词+怎么样 --template 地域+主词+哪家强 --template 免费+主词 \
  --province 江苏 --encoding utf-8
