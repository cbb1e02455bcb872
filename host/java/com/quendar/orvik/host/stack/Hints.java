package com.quendar.orvik.host.stack;

import java.util.List;

/**
 * How a user gets what a stack needs: from a build of the source tree, the
 * project's set-up script; from an install, Debian's packages by name.
 */
public record Hints(boolean sourceTree) {
    /** "scripts/setup.sh installs it", or "apt-get install PACKAGE ...". */
    public String install(List<String> packages) {
        if (sourceTree) return "scripts/setup.sh installs " + (packages.size() == 1 ? "it" : "them");
        return "apt-get install " + String.join(" ", packages);
    }
}
