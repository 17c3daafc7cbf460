# Session protocol tests.
