#!/bin/bash
# The keyboard window's face "Microsoft Himalaya" is a Windows font: Wine's
# font replacements show Debian's Tibetan Machine Uni in its place. Without
# it Wine picks some face of its own, and the chart's shape (its dialog
# units) depends on which. Run in the prefix's environment (scripts/wine-env.sh).
exec wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Microsoft Himalaya' /t REG_SZ \
  /d 'Tibetan Machine Uni' /f >/dev/null 2>&1
