#!/bin/sh
# Usage: check_exports.sh <library>
set -eu
got=$(nm -D --defined-only "$1" | awk '{print $3}' | sort | tr '\n' ' ')
want="GetItemCount GetItemTitle SaveConfigToDevice "
[ "$got" = "$want" ] || { echo "exports: '$got', expected '$want'"; exit 1; }
