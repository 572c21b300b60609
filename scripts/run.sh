#!/usr/bin/env bash
# Builds Tarvelin.exe and starts it under Wine.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing
build -DTARVELIN_TESTS=OFF -DTARVELIN_BENCH=OFF
prepare_wine
exec wine "$BUILD/Tarvelin.exe"
