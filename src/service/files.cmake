# Hash dictionary, session server and file service: launcher_service.
