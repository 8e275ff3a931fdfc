// The window display's libraries keep some memory until the process ends: D-Bus, which SDL's
// video opens, and Mesa's GL, loaded to learn whether it draws on the processor. Whole stacks
// let the leak checker find those libraries below the frames of modules already unloaded.
extern "C" const char* __lsan_default_options() { return "fast_unwind_on_malloc=0"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\nleak:libGLX_mesa.so\n"; }
