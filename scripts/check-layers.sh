#!/usr/bin/env bash
# Fails when an include of src/ runs back up the layers: the core folders never include the
# windows (ui/) or the program (app/), and the windows never include the program.
set -euo pipefail
cd "$(dirname "$0")/../src"

core=(common storage modem supervision registration config i18n report console)
status=0
for dir in "${core[@]}"; do
    if grep -rnE '#include "(ui|app)/' "$dir"; then status=1; fi
done
if grep -rnE '#include "app/' ui; then status=1; fi
if [[ $status -ne 0 ]]; then
    echo "check-layers: the includes above run back up the layers" >&2
fi
exit $status
