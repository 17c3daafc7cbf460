# Session protocol: launcher_protocol.
