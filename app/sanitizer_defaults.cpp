// Linked into the player in sanitizer builds only. SDL's video start-up on X
// opens the session bus, and libdbus keeps a buffer for the life of the
// process; SDL unloads the X libraries when its video ends, and what they
// keep per display would look leaked from a module nobody can name. So the
// leak checker learns the one and the libraries stay loaded.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
extern "C" int dlclose(void*) { return 0; }
