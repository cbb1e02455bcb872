package com.quendar.orvik.host.run;

import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.security.MessageDigest;
import java.util.HexFormat;

/** Mutants of the library's shaders, which Mesa reads in from MESA_SHADER_READ_PATH by the SHA-1 of the source they replace. */
final class ShaderMutants {
    private ShaderMutants() {}

    static final String VERTEX = "attribute vec4 vPosition;\nvoid main() {\n  gl_Position = vPosition;\n}\n";
    static final String FRAGMENT =
            "precision mediump float;\nvoid main() {\n  gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0);\n}\n";
    // A variable read before it is set, in a branch no pixel takes: the compiler warns, the frames are the library's.
    static final String WARNED = FRAGMENT.replace("\n}\n",
            "\n  float x; if (gl_FragCoord.x < -1.0) gl_FragColor.r = x;\n}\n");

    /** In place of the library's shader of this stage (VS, FS), for Mesa to read from dir. */
    static void write(Path dir, String stage, String mutant) throws Exception {
        String original = stage.equals("VS") ? VERTEX : FRAGMENT;
        byte[] sha = MessageDigest.getInstance("SHA-1").digest(original.getBytes(StandardCharsets.UTF_8));
        Files.writeString(dir.resolve(stage + "_" + HexFormat.of().formatHex(sha) + ".glsl"), mutant);
    }
}
