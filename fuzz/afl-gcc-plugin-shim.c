/* AFL++'s GCC plugin refuses a compiler whose configuration text differs from the one it was built
 * against, and Debian's GCC 12 update reports a newer package version there. This stand-in plugin
 * loads the real one and hands it the compiler's version with the expected configuration text;
 * the compiler itself is the same release. Built and used by scripts/fuzz only. */
#include <dlfcn.h>
#include <stdio.h>

struct plugin_gcc_version {
    const char* basever;
    const char* datestamp;
    const char* devphase;
    const char* revision;
    const char* configuration_arguments;
};

int plugin_is_GPL_compatible;

int plugin_init(void* info, struct plugin_gcc_version* version) {
    static struct plugin_gcc_version expected;
    void* real = dlopen(REAL_PLUGIN, RTLD_NOW | RTLD_GLOBAL);
    if (!real) {
        fprintf(stderr, "afl plugin shim: %s\n", dlerror());
        return 1;
    }
    int (*init)(void*, struct plugin_gcc_version*) =
        (int (*)(void*, struct plugin_gcc_version*))dlsym(real, "plugin_init");
    if (!init) return 1;
    expected = *version;
    expected.configuration_arguments = EXPECTED_CONFIGURATION;
    return init(info, &expected);
}
