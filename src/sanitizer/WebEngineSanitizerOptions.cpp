// Sanitizer defaults for executables that run the web engine, linked in as an object so that the
// sanitizer runtime finds them. Without the sanitizers they are never called.

// The web engine's own Chromium frees some objects with a smaller sized delete than it allocated
// them with when a page goes away; that is inside the system library, not in this program.
extern "C" const char* __asan_default_options() {
    return "new_delete_type_mismatch=0";
}

// It also keeps some of its objects (and fontconfig's) until the process ends; two blocks those
// hold come with a stack that ends in the sanitizer's own library.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt6WebEngineCore.so\nleak:libfontconfig.so\nleak:libasan.so\n";
}
