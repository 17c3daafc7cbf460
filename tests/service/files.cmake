# Hash dictionary, session server and file service tests.
