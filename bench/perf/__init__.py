"""The measurements behind bench/run, one module each, and what they share.

The programs run on the end-to-end tests' X session and fake ports (tests/e2e/plovik_e2e),
which this package puts on the import path.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "e2e"))
