// Shader sources the GL tests build through the library: a pair that links,
// a source no driver compiles, and a fragment shader that cannot link with
// the good vertex shader (it reads a varying nothing writes).
#ifndef ORVIK_TEST_SHADERS_H
#define ORVIK_TEST_SHADERS_H

const char kGoodVertex[] = "attribute vec4 vPosition;\nvoid main() {\n  gl_Position = vPosition;\n}\n";
const char kGoodFragment[] =
    "precision mediump float;\nvoid main() {\n  gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0);\n}\n";
const char kBadSource[] = "void main() {\n  undeclared = 1.0;\n}\n";
const char kFragmentReadingVarying[] =
    "precision mediump float;\nvarying vec4 vColour;\nvoid main() {\n  gl_FragColor = vColour;\n}\n";

#endif
