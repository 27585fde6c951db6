// Read by LeakSanitizer in the sanitizer build; an unused symbol otherwise. Debian 12's libdbus keeps one
// buffer from a failed bus connection (a widget application looks for a session bus, and Xvfb has none)
// until exit; this program's own allocations stay checked.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}
