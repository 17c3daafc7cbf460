# ZIP reader tests.
