#!/usr/bin/env bash
# Lists the engine's process-wide mutable objects: function-local statics and namespace-scope
# variables (the g_ names) declared in src/engine, leaving out constants, the once-flags of library
# start-up and static member functions. One line per declaration, then the count.
set -euo pipefail
cd "$(dirname "$0")/.."
pattern='^\s+static [A-Za-z_:<>, *&()]+ [a-z_][A-Za-z_]*( *[;={])|^(std::|[A-Z][A-Za-z]*\*|bool |int |uint64_t )[^()]*\bg_[A-Za-z_]+ *[;=,]'
found=$(grep -rnE "$pattern" src/engine --include=*.cpp --include=*.h |
  grep -vE 'constexpr|static const |static_assert|std::once_flag|static [A-Za-z_:<>]+ [A-Z][A-Za-z0-9]*\(' | sort || true)
echo "$found"
echo "count: $(grep -c . <<<"$found" || true)"
