package com.quendar.orvik;

/** Loads one of our shared libraries, saying where the JVM looked when it cannot. */
public final class NativeLibrary {
    private NativeLibrary() {}

    public static void load(String name) {
        try {
            System.loadLibrary(name);
        } catch (UnsatisfiedLinkError e) {
            UnsatisfiedLinkError named = new UnsatisfiedLinkError("cannot load " + System.mapLibraryName(name)
                    + " from java.library.path=" + System.getProperty("java.library.path") + " ("
                    + e.getMessage() + "); pass -Djava.library.path=<build>/lib or run ./orvik");
            named.initCause(e);
            throw named;
        }
    }
}
