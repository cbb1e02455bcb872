// The shipped liborvikjni.so against the scripted GL: every failure path of
// program building, the GL error check at each call site, the exact calls of a
// setup and of a frame, the heap on those paths, and the grey sequence.
// Each test runs in a process of its own under CTest, so the library's grey
// level starts from a fresh load.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>
#include <limits.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "heap_watch.h"
#include "log.h"
#include "orvik_exports.h"
#include "scripted_gl.h"

namespace {

const char kTag[] = "MOXTIL gl_code";
// Never compiled: the scripted GL answers whatever the text.
const char kVertexSource[] = "attribute vec4 a;\nvoid main() { gl_Position = a; }\n";
const char kFragmentSource[] = "void main() { gl_FragColor = vec4(1.0); }\n";
const char kShaderLog[] = "0:2: 'gl_Positon' : undeclared identifier\n";
const char kProgramLog[] = "error: varying 'v' read but not written\n";
// A program log length larger than its text: the buffer follows the length.
const GLint kProgramLogLength = 200;

// ---- The log, kept without touching the heap ----

struct Record {
    int prio;
    std::string tag;
    std::string text;
};

Record info(const std::string& text) { return {QUENDAR_LOG_INFO, kTag, text}; }
Record error(const std::string& text) { return {QUENDAR_LOG_ERROR, kTag, text}; }

// Holds the records in place, so a heap count sees only the library's blocks.
class QuietLog {
public:
    // Hands its own address to the log as the user value, which receive casts back. A copied
    // object would have a destructor that takes the sink away from the original, hence the deleted
    // copies below.
    QuietLog() { quendar_log_set_sink(&QuietLog::receive, this, QUENDAR_LOG_SINK_ONLY); }
    ~QuietLog() { quendar_log_set_sink(nullptr, nullptr, QUENDAR_LOG_SINK_ONLY); }
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;

    void clear() { count_ = 0; }
    // Builds strings and a vector, so it takes heap memory and belongs after heapWatchStop.
    // Records beyond the 16 slots were not kept; if 18 arrived, a last entry with priority 0 says
    // "2 more records", which makes a comparison with the expected list fail instead of hiding
    // them.
    std::vector<Record> records() const {
        std::vector<Record> out;
        for (size_t i = 0; i < count_ && i < kCapacity; ++i)
            out.push_back({slots_[i].prio, slots_[i].tag, slots_[i].text});
        if (count_ > kCapacity) out.push_back({0, "", std::to_string(count_ - kCapacity) + " more records"});
        return out;
    }

private:
    static const size_t kCapacity = 16;
    // Fixed arrays instead of strings: a tag keeps up to 31 characters and a text up to 2047, and
    // copy cuts longer ones. The 1023-character records of
    // LongRecordIsCutAndMarkedWhenTheHeapFails fit whole.
    struct Slot {
        int prio;
        char tag[32];
        char text[2048];
    };
    static void copy(char* to, size_t size, const char* from) {
        size_t n = strnlen(from, size - 1);
        memcpy(to, from, n);
        to[n] = '\0';
    }
    // Can run while a heap watch is on, so it must not allocate: a block taken here would be
    // counted as the library's.
    static void receive(int prio, const char* tag, const char* text, void* user) {
        QuietLog* self = static_cast<QuietLog*>(user);
        if (self->count_ < kCapacity) {
            Slot& slot = self->slots_[self->count_];
            slot.prio = prio;
            copy(slot.tag, sizeof slot.tag, tag);
            copy(slot.text, sizeof slot.text, text);
        }
        ++self->count_;
    }
    Slot slots_[kCapacity];
    size_t count_ = 0;
};

// Adds a line break just where the text lacks one, as some of the library's texts end in one and
// others, such as the setupGraphics line, do not.
std::string show(const std::vector<Record>& records) {
    std::string out;
    for (const Record& r : records) {
        out += "  [" + std::to_string(r.prio) + "] " + r.tag + ": " + r.text;
        if (out.back() != '\n') out += '\n';
    }
    return out.empty() ? "  (no records)\n" : out;
}

::testing::AssertionResult recordsAre(const std::vector<Record>& seen, const std::vector<Record>& expected) {
    bool same = seen.size() == expected.size();
    for (size_t i = 0; same && i < seen.size(); ++i) {
        same = seen[i].prio == expected[i].prio && seen[i].tag == expected[i].tag && seen[i].text == expected[i].text;
    }
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected log:\n" << show(expected) << "observed log:\n" << show(seen);
}

::testing::AssertionResult logIs(const QuietLog& log, const std::vector<Record>& expected) {
    return recordsAre(log.records(), expected);
}

// ---- The call record ----

// Matches any argument: the addresses of the library's locals and constants.
const uint64_t kAny = UINT64_MAX;

// The expected side of a GlCall. The number of args is compared too, so a call without arguments
// needs an empty list.
struct Call {
    const char* name;
    std::vector<uint64_t> args;
};

// Must encode a float the way the scripted GL's f does, because expected and recorded values are
// compared as integers.
uint64_t bits(float v) {
    uint32_t b;
    memcpy(&b, &v, sizeof b);
    return b;
}

uint64_t address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

const char* text(uint64_t p) { return reinterpret_cast<const char*>(static_cast<uintptr_t>(p)); }

// Shows handles, sizes and enums in decimal (35633) and values from 0x10000 up, such as addresses
// and float bits, in hex. The 24 characters hold the longest case, 0x with 16 digits and the NUL.
std::string showArg(uint64_t v) {
    if (v == kAny) return "*";
    char out[24];
    if (v < 0x10000) {
        snprintf(out, sizeof out, "%llu", static_cast<unsigned long long>(v));
    } else {
        snprintf(out, sizeof out, "0x%llx", static_cast<unsigned long long>(v));
    }
    return out;
}

std::string showFloat(float v) {
    char out[48];
    snprintf(out, sizeof out, "%.9g [0x%08llx]", v, static_cast<unsigned long long>(bits(v)));
    return out;
}

std::string showCall(const char* name, const uint64_t* args, size_t argc) {
    std::string out = std::string(name) + "(";
    for (size_t i = 0; i < argc; ++i) out += (i ? ", " : "") + showArg(args[i]);
    return out + ")";
}

bool matches(const GlCall& seen, const Call& expected) {
    // The argument counts must agree before the loop, which indexes both lists by the expected
    // size. kAny cannot be mistaken for a recorded -1, which is kept as 0xFFFFFFFF with the upper
    // half clear.
    if (strcmp(seen.name, expected.name) != 0 || static_cast<size_t>(seen.argc) != expected.args.size()) return false;
    for (size_t i = 0; i < expected.args.size(); ++i) {
        if (expected.args[i] != kAny && expected.args[i] != seen.args[i]) return false;
    }
    return true;
}

// The calls recorded from index `from` on are exactly `expected`.
::testing::AssertionResult callsAre(size_t from, const std::vector<Call>& expected) {
    const GlRecord& record = scriptedGlRecord();
    // Avoids unsigned wrap-around when from lies past the end; such a record counts as no calls.
    // Calls beyond the record's capacity are not compared.
    size_t seen = record.count > from ? record.count - from : 0;
    size_t firstDifference = 0;
    while (firstDifference < seen && firstDifference < expected.size() &&
           matches(record.calls[from + firstDifference], expected[firstDifference])) {
        ++firstDifference;
    }
    // Success needs both lists used up together: a matching prefix with a call too few or too many
    // fails, and firstDifference then is the length of the shorter list.
    if (firstDifference == seen && seen == expected.size()) return ::testing::AssertionSuccess();
    std::string out = "first difference at call " + std::to_string(firstDifference) + "\nexpected calls:\n";
    for (const Call& c : expected) out += "  " + showCall(c.name, c.args.data(), c.args.size()) + "\n";
    out += "observed calls:\n";
    for (size_t i = from; i < record.count; ++i) {
        out += "  " + showCall(record.calls[i].name, record.calls[i].args, record.calls[i].argc) + "\n";
    }
    return ::testing::AssertionFailure() << out;
}

// The first argument of the call at `at`, 0 if there is none.
uint64_t firstArg(size_t at) {
    const GlRecord& record = scriptedGlRecord();
    return at < record.count && record.calls[at].argc > 0 ? record.calls[at].args[0] : 0;
}

// Finds the earliest kept call of that name. The pointer leads into the shared record, so after
// scriptedGlReset and new calls it shows something else.
const GlCall* findCall(const char* name) {
    const GlRecord& record = scriptedGlRecord();
    for (size_t i = 0; i < record.count; ++i) {
        if (strcmp(record.calls[i].name, name) == 0) return &record.calls[i];
    }
    return nullptr;
}

// The calls that make, use and delete objects, with their integer arguments:
// "glCreateShader(35633) glDeleteShader(11)".
std::string lifecycle() {
    // shown is how many leading arguments to print. It stops before the addresses that
    // glGetShaderInfoLog and glGetProgramInfoLog take, which can differ from run to run, and keeps
    // their buffer size.
    static const struct {
        const char* name;
        int shown;
    } kShown[] = {{"glCreateShader", 1},     {"glCreateProgram", 0},     {"glAttachShader", 2}, {"glLinkProgram", 1},
                  {"glGetShaderInfoLog", 2}, {"glGetProgramInfoLog", 2}, {"glDeleteShader", 1}, {"glDeleteProgram", 1}};
    const GlRecord& record = scriptedGlRecord();
    std::string out;
    for (size_t i = 0; i < record.count; ++i) {
        for (const auto& s : kShown) {
            if (strcmp(record.calls[i].name, s.name) != 0) continue;
            out += (out.empty() ? "" : " ") + std::string(s.name) + "(";
            for (int a = 0; a < s.shown; ++a) {
                out += (a ? ", " : "") + std::to_string(static_cast<int32_t>(record.calls[i].args[a]));
            }
            out += ")";
        }
    }
    return out;
}

// The twelve calls of one frame. Callers pass the grey they find in the record, so a match proves
// the three channels equal and alpha 1.0, not which grey it was; the grey test checks that. 0x4100
// is GL_COLOR_BUFFER_BIT (0x4000) with GL_DEPTH_BUFFER_BIT (0x100), and the vertex address is left
// open.
std::vector<Call> frameCalls(uint64_t grey, GLuint program, GLuint attribute) {
    return {{"glClearColor", {grey, grey, grey, bits(1.0f)}},
            {"glGetError", {}},
            {"glClear", {0x4100}},
            {"glGetError", {}},
            {"glUseProgram", {program}},
            {"glGetError", {}},
            {"glVertexAttribPointer", {attribute, 2, GL_FLOAT, GL_FALSE, 0, kAny}},
            {"glGetError", {}},
            {"glEnableVertexAttribArray", {attribute}},
            {"glGetError", {}},
            {"glDrawArrays", {GL_TRIANGLES, 0, 3}},
            {"glGetError", {}}};
}

// Resolves links, so that a library loaded through a symbolic link compares equal to its file's
// own path.
std::string realPath(const char* path) {
    char resolved[PATH_MAX];
    return realpath(path, resolved) != nullptr ? resolved : std::string("(unresolved) ") + path;
}

std::string fileOf(const void* p) {
    Dl_info where{};
    return dladdr(p, &where) != 0 && where.dli_fname != nullptr ? realPath(where.dli_fname) : "(no object)";
}

// One flag for the process, set by the first test's SetUp. A later test in the same process sees
// libraryWasFresh_ false, since frames already drawn may have moved the library's grey level.
bool gLibraryUsed = false;

class Scripted : public ::testing::Test {
protected:
    void SetUp() override {
        libraryWasFresh_ = !gLibraryUsed;
        gLibraryUsed = true;
        scriptedGlReset();
    }

    // Refers to the one global script, so it stays valid after a scriptedGlReset in mid-test and
    // then shows the defaults again.
    GlScript& script_ = scriptedGlScript();
    QuietLog log_;
    bool libraryWasFresh_ = false;
};

// ---- The stand-in itself ----

int collectGles(dl_phdr_info* info, size_t, void* found) {
    // The return of 0 below makes dl_iterate_phdr go on to the last loaded object, so a second
    // libGLESv2 would be listed too.
    if (strstr(info->dlpi_name, "libGLESv2") != nullptr) {
        static_cast<std::vector<std::string>*>(found)->push_back(realPath(info->dlpi_name));
    }
    return 0;
}

TEST_F(Scripted, ShippedLibraryCallsTheScriptedGl) {
    EXPECT_EQ(fileOf(reinterpret_cast<const void*>(&renderFrame)), realPath(ORVIK_LIBRARY_FILE))
        << "renderFrame does not come from the built library";
    std::vector<std::string> gles;
    dl_iterate_phdr(&collectGles, &gles);
    // Exactly one element: another GL loaded beside the scripted one makes this fail as much as a
    // missing one.
    EXPECT_EQ(gles, std::vector<std::string>{realPath(SCRIPTED_GL_FILE)})
        << "the libGLESv2 loaded is not the scripted one alone";
    renderFrame();
    EXPECT_EQ(scriptedGlRecord().count, 12u) << "renderFrame did not reach the scripted GL as six calls and six checks";
}

// ---- Call sequences ----

TEST_F(Scripted, SetupCallsInOrder) {
    ASSERT_TRUE(setupGraphics(480, 800));
    ASSERT_TRUE(callsAre(0, {{"glGetString", {GL_VERSION}},
                             {"glGetString", {GL_VENDOR}},
                             {"glGetString", {GL_RENDERER}},
                             {"glGetString", {GL_EXTENSIONS}},
                             {"glCreateShader", {GL_VERTEX_SHADER}},
                             {"glShaderSource", {11, 1, kAny, 0}},
                             {"glCompileShader", {11}},
                             {"glGetShaderiv", {11, GL_COMPILE_STATUS, kAny}},
                             {"glCreateShader", {GL_FRAGMENT_SHADER}},
                             {"glShaderSource", {12, 1, kAny, 0}},
                             {"glCompileShader", {12}},
                             {"glGetShaderiv", {12, GL_COMPILE_STATUS, kAny}},
                             {"glCreateProgram", {}},
                             {"glAttachShader", {21, 11}},
                             {"glGetError", {}},
                             {"glAttachShader", {21, 12}},
                             {"glGetError", {}},
                             {"glLinkProgram", {21}},
                             {"glGetProgramiv", {21, GL_LINK_STATUS, kAny}},
                             {"glDeleteShader", {11}},
                             {"glDeleteShader", {12}},
                             {"glGetAttribLocation", {21, kAny}},
                             {"glGetError", {}},
                             {"glViewport", {0, 0, 480, 800}},
                             {"glGetError", {}}}));
    // These addresses were left open as kAny above. The sequence check has passed here, so indexes
    // 5, 9 and 21 are the two glShaderSource calls, whose args[2] is the first string, and
    // glGetAttribLocation, whose args[1] is the name.
    const GlCall* calls = scriptedGlRecord().calls;
    EXPECT_STREQ(text(calls[5].args[2]), "attribute vec4 vPosition;\nvoid main() {\n  gl_Position = vPosition;\n}\n");
    EXPECT_STREQ(text(calls[9].args[2]),
                 "precision mediump float;\nvoid main() {\n  gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0);\n}\n");
    EXPECT_STREQ(text(calls[21].args[1]), "vPosition");
    EXPECT_EQ(gProgram, 21u);
    EXPECT_EQ(gvPositionHandle, 5u);
    EXPECT_TRUE(logIs(
        log_, {info("GL Version = OpenGL ES 2.0 scripted\n"), info("GL Vendor = Scripted vendor\n"),
               info("GL Renderer = Scripted renderer\n"), info("GL Extensions = GL_OES_scripted_a GL_OES_scripted_b\n"),
               info("setupGraphics(480, 800)"), info("glGetAttribLocation(\"vPosition\") = 5\n")}));
}

TEST_F(Scripted, FrameMakesSixCallsEachCheckedOnce) {
    ASSERT_TRUE(setupGraphics(480, 800));
    log_.clear();
    for (int frame = 1; frame <= 2; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        // Empties the record so that the frame starts at index 0. The program 21 and attribute 5
        // expected below come from the library's own state, set by the setup before.
        scriptedGlReset();
        renderFrame();
        ASSERT_TRUE(callsAre(0, frameCalls(firstArg(0), 21, 5)));
        // Call 6 is glVertexAttribPointer and args[5] its pointer. It is read after renderFrame
        // has returned, which works for an array in the library's static data but would not for a
        // local one.
        const GLfloat* vertices = reinterpret_cast<const GLfloat*>(scriptedGlRecord().calls[6].args[5]);
        const GLfloat kVertices[] = {0.0f, 0.5f, -0.5f, -0.5f, 0.5f, -0.5f};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(vertices[i], kVertices[i]) << "vertex component " << i;
        EXPECT_EQ(fileOf(vertices), realPath(ORVIK_LIBRARY_FILE))
            << "the vertices are not the library's constant array";
    }
    EXPECT_TRUE(logIs(log_, {})) << "a frame with nothing pending logs nothing";
}

// The signed -1 of a missing attribute is stored unchanged: all ones.
TEST_F(Scripted, MissingAttributeIsKeptAsAllOnes) {
    script_.attribLocation = -1;
    ASSERT_TRUE(setupGraphics(64, 64));
    EXPECT_EQ(gvPositionHandle, 0xFFFFFFFFu);
    std::vector<Record> records = log_.records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().text, "glGetAttribLocation(\"vPosition\") = -1\n");
    size_t before = scriptedGlRecord().count;
    renderFrame();
    EXPECT_TRUE(callsAre(before, frameCalls(firstArg(before), 21, 0xFFFFFFFFu)));
}

TEST_F(Scripted, FailedSetupZeroesProgramKeepsAttributeAndFramesUseProgramZero) {
    ASSERT_TRUE(setupGraphics(480, 800));
    scriptedGlReset();
    // Must follow the reset, which puts program 21 back. From here glCreateProgram answers 0, so
    // the second setup fails after both shaders are built.
    script_.program = 0;
    log_.clear();
    EXPECT_FALSE(setupGraphics(320, 240));
    EXPECT_EQ(gProgram, 0u);
    EXPECT_EQ(gvPositionHandle, 5u) << "the attribute handle of the earlier setup is kept";
    EXPECT_EQ(findCall("glGetAttribLocation"), nullptr) << "attribute looked up after a failed build";
    EXPECT_EQ(findCall("glViewport"), nullptr) << "viewport set after a failed build";
    EXPECT_TRUE(logIs(
        log_, {info("GL Version = OpenGL ES 2.0 scripted\n"), info("GL Vendor = Scripted vendor\n"),
               info("GL Renderer = Scripted renderer\n"), info("GL Extensions = GL_OES_scripted_a GL_OES_scripted_b\n"),
               info("setupGraphics(320, 240)"), error("Could not create program.")}));
    size_t before = scriptedGlRecord().count;
    renderFrame();
    EXPECT_TRUE(callsAre(before, frameCalls(firstArg(before), 0, 5)));
}

TEST_F(Scripted, DriverTextIsLoggedVerbatimAndNullAsNull) {
    // The texts hold printf conversions, so they come out unchanged only if they are passed on as
    // arguments and not as the format. A null string is expected as "(null)".
    script_.strings[0] = nullptr;
    script_.strings[1] = "%n%n%n";
    script_.strings[2] = "%s%n%x";
    script_.strings[3] = "GL_%s_%n %x";
    script_.compileStatus[0] = GL_FALSE;
    script_.shaderLog[0] = "0:1: %s%n%x\n";
    // Twelve characters and the NUL take 13, so the text fits with one to spare. The expected
    // record ends in two line breaks, the log's own and one the message adds.
    script_.shaderLogLength[0] = 14;
    EXPECT_FALSE(setupGraphics(8, 8));
    EXPECT_TRUE(
        logIs(log_, {info("GL Version = %s%n%x\n"), info("GL Vendor = (null)\n"), info("GL Renderer = %n%n%n\n"),
                     info("GL Extensions = GL_%s_%n %x\n"), info("setupGraphics(8, 8)"),
                     error("Could not compile shader 35633:\n0:1: %s%n%x\n\n"), error("Could not create program.")}));

    scriptedGlReset();
    log_.clear();
    // The reset has undone the settings above, so this is a failed link with good shaders. The
    // length 7 is the six characters and the NUL: copyLog copies 7 - 1 = 6 and nothing is lost.
    script_.linkStatus = GL_FALSE;
    script_.programLog = "%n%s%d";
    script_.programLogLength = 7;
    EXPECT_EQ(createProgram(kVertexSource, kFragmentSource), 0u);
    EXPECT_TRUE(logIs(log_, {error("Could not link program:\n%n%s%d\n")}));
}

// ---- Program building, row by row ----

void noVertexShader(GlScript& s) { s.shader[0] = 0; }
void noFragmentShader(GlScript& s) { s.shader[1] = 0; }
void noProgram(GlScript& s) { s.program = 0; }
void asScripted(GlScript&) {}

void failVertex(GlScript& s) {
    s.compileStatus[0] = GL_FALSE;
    s.shaderLog[0] = kShaderLog;
    // sizeof counts the NUL, as GL_INFO_LOG_LENGTH does: 42 characters give 43.
    s.shaderLogLength[0] = sizeof kShaderLog;
}

void failVertexEmptyLog(GlScript& s) {
    failVertex(s);
    // The text stays set; the length alone decides here, and the row expects neither a block nor a
    // read of the log for 0.
    s.shaderLogLength[0] = 0;
}

void failFragment(GlScript& s) {
    s.compileStatus[1] = GL_FALSE;
    s.shaderLog[1] = kShaderLog;
    s.shaderLogLength[1] = sizeof kShaderLog;
}

void failFragmentEmptyLog(GlScript& s) {
    failFragment(s);
    s.shaderLogLength[1] = 0;
}

void failLink(GlScript& s) {
    s.linkStatus = GL_FALSE;
    s.programLog = kProgramLog;
    s.programLogLength = kProgramLogLength;
}

void failLinkEmptyLog(GlScript& s) {
    failLink(s);
    s.programLogLength = 0;
}

void failAttach(GlScript& s) {
    // Raised by the first attach and taken by the check after it, so the second attach's check
    // finds nothing and one line is logged, though two shaders are attached.
    s.raiseAfter = "glAttachShader";
    s.errors[0] = GL_INVALID_OPERATION;
    s.errorCount = 1;
}

GLuint buildProgram() { return createProgram(kVertexSource, kFragmentSource); }
GLuint buildVertexShader() { return loadShader(GL_VERTEX_SHADER, kVertexSource); }
GLuint buildFragmentShader() { return loadShader(GL_FRAGMENT_SHADER, kFragmentSource); }

// One row: script sets up the GL, build runs the library, and the rest is what must come of it.
// result is 0 for a failure, 21 for a program or 11 for a kept vertex shader.
struct BuildCase {
    const char* name;
    void (*script)(GlScript&);
    GLuint (*build)();
    bool heapRefuses;  // the info-log buffer is not obtained
    GLuint result;
    std::vector<Record> log;
    std::string lifecycle;  // see lifecycle()
    size_t block;           // size of the one info-log block asked for, 0 if none
};

const size_t kShaderLogSize = sizeof kShaderLog;
const std::string kCompileLogged = std::string(kShaderLog) + "\n";
const std::string kLinkLogged = "Could not link program:\n" + std::string(kProgramLog) + "\n";
const std::string kBoth = "glCreateShader(35633) glCreateShader(35632) ";
const std::string kLinked = "glCreateProgram() glAttachShader(21, 11) glAttachShader(21, 12) glLinkProgram(21) ";
const std::string kProgramLogRead = "glGetProgramInfoLog(21, " + std::to_string(kProgramLogLength) + ") ";
std::string shaderLogRead(int shader) {
    return "glGetShaderInfoLog(" + std::to_string(shader) + ", " + std::to_string(kShaderLogSize) + ") ";
}

// The constants joined here must stay above the table: globals of a file are initialised in order
// of definition, and a string used earlier would not be built yet. In the rows, a fragment shader
// that fails to compile is deleted before the vertex shader, and after a failed link the program
// goes before the shaders.
const BuildCase kBuildCases[] = {
    {"VertexShaderNotCreated", noVertexShader, buildProgram, false, 0, {},
     "glCreateShader(35633)", 0},
    {"VertexCompileFailsWithLog", failVertex, buildProgram, false, 0,
     {error("Could not compile shader 35633:\n" + kCompileLogged)},
     "glCreateShader(35633) " + shaderLogRead(11) + "glDeleteShader(11)", kShaderLogSize},
    {"VertexCompileFailsWithEmptyLog", failVertexEmptyLog, buildProgram, false, 0, {},
     "glCreateShader(35633) glDeleteShader(11)", 0},
    {"VertexCompileFailsBufferNotObtained", failVertex, buildProgram, true, 0, {},
     "glCreateShader(35633) glDeleteShader(11)", kShaderLogSize},
    {"FragmentShaderNotCreated", noFragmentShader, buildProgram, false, 0, {},
     kBoth + "glDeleteShader(11)", 0},
    {"FragmentCompileFailsWithLog", failFragment, buildProgram, false, 0,
     {error("Could not compile shader 35632:\n" + kCompileLogged)},
     kBoth + shaderLogRead(12) + "glDeleteShader(12) glDeleteShader(11)", kShaderLogSize},
    {"FragmentCompileFailsWithEmptyLog", failFragmentEmptyLog, buildProgram, false, 0, {},
     kBoth + "glDeleteShader(12) glDeleteShader(11)", 0},
    {"FragmentCompileFailsBufferNotObtained", failFragment, buildProgram, true, 0, {},
     kBoth + "glDeleteShader(12) glDeleteShader(11)", kShaderLogSize},
    {"ProgramNotCreated", noProgram, buildProgram, false, 0, {},
     kBoth + "glCreateProgram() glDeleteShader(11) glDeleteShader(12)", 0},
    {"LinkFailsWithLog", failLink, buildProgram, false, 0, {error(kLinkLogged)},
     kBoth + kLinked + kProgramLogRead + "glDeleteProgram(21) glDeleteShader(11) glDeleteShader(12)", kProgramLogLength},
    {"LinkFailsWithEmptyLog", failLinkEmptyLog, buildProgram, false, 0, {},
     kBoth + kLinked + "glDeleteProgram(21) glDeleteShader(11) glDeleteShader(12)", 0},
    {"LinkFailsBufferNotObtained", failLink, buildProgram, true, 0, {},
     kBoth + kLinked + "glDeleteProgram(21) glDeleteShader(11) glDeleteShader(12)", kProgramLogLength},
    {"AttachRaisesErrorAndLinkGoesOn", failAttach, buildProgram, false, 21,
     {info("after glAttachShader() glError (0x502)\n")},
     kBoth + kLinked + "glDeleteShader(11) glDeleteShader(12)", 0},
    {"LinkedShadersFlaggedForDeletion", asScripted, buildProgram, false, 21, {},
     kBoth + kLinked + "glDeleteShader(11) glDeleteShader(12)", 0},
    {"LoadShaderCompiledIsKept", asScripted, buildVertexShader, false, 11, {},
     "glCreateShader(35633)", 0},
    {"LoadShaderCompileFails", failFragment, buildFragmentShader, false, 0,
     {error("Could not compile shader 35632:\n" + kCompileLogged)},
     "glCreateShader(35632) " + shaderLogRead(12) + "glDeleteShader(12)", kShaderLogSize},
};

// GoogleTest finds this by argument type and prints the row's name; without it a failure would
// show the struct's bytes.
void PrintTo(const BuildCase& c, std::ostream* out) { *out << c.name; }

class ProgramBuilding : public Scripted, public ::testing::WithParamInterface<BuildCase> {};

TEST_P(ProgramBuilding, LogsDeletesAndReturns) {
    const BuildCase& c = GetParam();
    c.script(script_);
    // The watch covers the build alone: the checks below allocate, and would add to the counts. A
    // start value of 1 refuses the first allocation the build asks for.
    heapWatchStart(c.heapRefuses ? 1 : 0);
    GLuint result = c.build();
    HeapWatch heap = heapWatchStop();

    EXPECT_EQ(result, c.result);
    EXPECT_TRUE(logIs(log_, c.log));
    EXPECT_EQ(lifecycle(), c.lifecycle) << "objects made, attached, linked, read and deleted";
    if (c.heapRefuses) {
        // One allocation means the library did not ask again after the refusal. A free with null
        // is not counted, so frees stays 0 either way.
        EXPECT_EQ(heap.allocations, 1u) << "allocations while the info-log buffer was refused";
        EXPECT_EQ(heap.refusedSize, c.block) << "the refused block was not the info-log buffer";
        EXPECT_EQ(heap.frees, 0u);
    } else if (c.block != 0) {
        // A row with a log reads one of the two, so whichever is found is the right one; in both
        // calls args[3] is the buffer's address.
        const GlCall* infoLog = findCall("glGetShaderInfoLog");
        if (infoLog == nullptr) infoLog = findCall("glGetProgramInfoLog");
        ASSERT_NE(infoLog, nullptr);
        EXPECT_EQ(heap.allocations, 1u) << "expected one block, of the reported length " << c.block;
        EXPECT_EQ(heap.lastSize, c.block) << "the block is not of the reported length";
        EXPECT_EQ(infoLog->args[3], address(heap.lastBlock)) << "the GL did not fill the block taken";
        EXPECT_EQ(heap.frees, 1u);
        EXPECT_EQ(heap.lastFreed, heap.lastBlock) << "the block taken was not the one freed";
    } else {
        EXPECT_EQ(heap.allocations, 0u) << "allocations where no info log is read";
    }
}

INSTANTIATE_TEST_SUITE_P(FailureTable, ProgramBuilding, ::testing::ValuesIn(kBuildCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The GL error check at every call site ----

struct ErrorCase {
    const char* op;  // the errors become pending after the first call of this name
    std::vector<GLenum> errors;
    std::vector<std::string> lines;
};

// The first three calls are made by setupGraphics, the others by renderFrame.
const ErrorCase kErrorCases[] = {
    {"glAttachShader",
     {GL_OUT_OF_MEMORY, GL_INVALID_VALUE},
     {"after glAttachShader() glError (0x505)\n", "after glAttachShader() glError (0x501)\n"}},
    {"glGetAttribLocation", {GL_INVALID_OPERATION}, {"after glGetAttribLocation() glError (0x502)\n"}},
    {"glViewport",
     {GL_INVALID_VALUE, GL_INVALID_ENUM},
     {"after glViewport() glError (0x501)\n", "after glViewport() glError (0x500)\n"}},
    {"glClearColor", {GL_OUT_OF_MEMORY}, {"after glClearColor() glError (0x505)\n"}},
    {"glClear", {GL_INVALID_ENUM}, {"after glClear() glError (0x500)\n"}},
    {"glUseProgram",
     {GL_INVALID_OPERATION, GL_INVALID_VALUE},
     {"after glUseProgram() glError (0x502)\n", "after glUseProgram() glError (0x501)\n"}},
    {"glVertexAttribPointer", {GL_INVALID_VALUE}, {"after glVertexAttribPointer() glError (0x501)\n"}},
    {"glEnableVertexAttribArray",
     {GL_INVALID_VALUE, GL_OUT_OF_MEMORY},
     {"after glEnableVertexAttribArray() glError (0x501)\n", "after glEnableVertexAttribArray() glError (0x505)\n"}},
    {"glDrawArrays",
     {GL_INVALID_FRAMEBUFFER_OPERATION, GL_INVALID_OPERATION},
     {"after glDrawArrays() glError (0x506)\n", "after glDrawArrays() glError (0x502)\n"}},
};

void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.op; }

class ErrorCheck : public Scripted, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ErrorCheck, EachPendingErrorGivesOneLineInTheOrderHandedOut) {
    const ErrorCase& c = GetParam();
    script_.raiseAfter = c.op;
    // errorCount is 0 after SetUp and serves as the write index; the script holds four errors, so
    // a row may not list more.
    for (GLenum e : c.errors) script_.errors[script_.errorCount++] = e;
    // Runs a setup and a frame for each row, as the named call may be in either. A pending error
    // is logged but must not make the setup fail.
    ASSERT_TRUE(setupGraphics(480, 800));
    renderFrame();

    std::vector<Record> errorLines;
    for (const Record& r : log_.records()) {
        if (r.text.rfind("after ", 0) == 0) errorLines.push_back(r);
    }
    std::vector<Record> expected;
    for (const std::string& line : c.lines) expected.push_back(info(line));
    EXPECT_TRUE(recordsAre(errorLines, expected));

    const GlRecord& record = scriptedGlRecord();
    const GlCall* op = findCall(c.op);
    ASSERT_NE(op, nullptr) << c.op << " was never called";
    size_t checks = 0;
    // Counts the unbroken run of glGetError after the call. For glAttachShader it starts at the
    // first of the two attaches: 0x505, 0x501 and GL_NO_ERROR make three checks.
    for (const GlCall* next = op + 1; next < record.calls + record.count && strcmp(next->name, "glGetError") == 0;
         ++next) {
        ++checks;
    }
    EXPECT_EQ(checks, c.errors.size() + 1)
        << "glGetError calls after " << c.op << ": one per error and one that finds none";
}

INSTANTIATE_TEST_SUITE_P(CallSites, ErrorCheck, ::testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.op); });

// ---- The heap ----

TEST_F(Scripted, FramesTakeNoHeap) {
    const int kFrames = 10000;
    ASSERT_TRUE(setupGraphics(480, 800));
    // total rather than count: 10000 frames make 120000 calls, far past the 4096 that are kept.
    size_t before = scriptedGlRecord().total;
    heapWatchStart(0);
    for (int i = 0; i < kFrames; ++i) renderFrame();
    HeapWatch heap = heapWatchStop();
    EXPECT_EQ(heap.allocations, 0u) << "allocations over " << kFrames << " frames, the last of " << heap.lastSize
                                    << " bytes";
    EXPECT_EQ(scriptedGlRecord().total - before, 12u * kFrames) << "calls over " << kFrames << " frames";
}

TEST_F(Scripted, LongRecordIsCutAndMarkedWhenTheHeapFails) {
    // 1024 characters is the shortest text that does not fit in 1 KiB with its NUL, so even the
    // smallest size here has to ask the heap for a block.
    for (size_t size : {1024u, 5000u, 1000000u}) {
        std::string message(size, ' ');
        for (size_t i = 0; i < size; ++i) message[i] = static_cast<char>('a' + i % 26);
        log_.clear();
        heapWatchStart(1);
        int length = __quendar_log_print(QUENDAR_LOG_WARN, "T", "%s", message.c_str());
        HeapWatch heap = heapWatchStop();

        SCOPED_TRACE("record of " + std::to_string(size) + " bytes");
        EXPECT_EQ(heap.refusedSize, size + 1) << "the refused block was not the record's";
        // 1 KiB with the terminating NUL.
        std::string marker = " [record cut: " + std::to_string(size) + " bytes in all]";
        // The marker takes its room from the message, so the whole stays at 1023. For 5000 bytes
        // the marker is 32 characters and 1023 - 32 = 991 of the message remain; for 1000000 it is
        // 35 and 988 remain.
        std::string cut = message.substr(0, 1023 - marker.size()) + marker;
        EXPECT_TRUE(logIs(log_, {{QUENDAR_LOG_WARN, "T", cut}}));
        EXPECT_EQ(length, 1023);
    }
}

// ---- The grey sequence ----

TEST_F(Scripted, GreyOverAMillionFramesIsTheSinglePrecisionSum) {
    if (!libraryWasFresh_) GTEST_SKIP() << "needs a freshly loaded library: run it alone, as ctest does";
    const size_t kFrames = 1000000;
    // Sized in full before the first frame, so the address given to the script stays good while
    // the frames are drawn; four floats for each frame.
    std::vector<GLfloat> colours(4 * kFrames);
    script_.clearColours = reinterpret_cast<GLfloat(*)[4]>(colours.data());
    script_.clearColourCapacity = kFrames;
    for (size_t i = 0; i < kFrames; ++i) renderFrame();
    ASSERT_EQ(scriptedGlRecord().clearColourCount, kFrames);
    EXPECT_EQ(scriptedGlRecord().total, 12 * kFrames) << "calls over " << kFrames << " frames";

    // The float nearest to 0.01, written as its bits so that the step is pinned to this exact
    // value.
    const uint32_t kStepBits = 0x3C23D70A;
    float step;
    memcpy(&step, &kStepBits, sizeof step);
    float grey = 0.0f;
    size_t mismatches = 0;
    for (size_t frame = 1; frame <= kFrames; ++frame) {
        // Replays the expected sum: add, then fall back to 0.0 once past 1.0. Frame 1 gives 0.01,
        // frame 100 is still not above 1.0, frame 101 would reach about 1.01 and becomes 0.0, and
        // frame 102 starts at 0.01 again. Rounding is part of the expectation, so step and grey
        // must stay float.
        grey += step;
        if (grey > 1.0f) grey = 0.0f;
        const GLfloat* c = &colours[4 * (frame - 1)];
        if (bits(c[0]) == bits(grey) && bits(c[1]) == bits(grey) && bits(c[2]) == bits(grey) &&
            bits(c[3]) == bits(1.0f)) {
            continue;
        }
        if (++mismatches <= 5) {
            ADD_FAILURE() << "frame " << frame << ": expected clear colour (" << showFloat(grey) << " x3, "
                          << showFloat(1.0f) << ") observed (" << showFloat(c[0]) << ", " << showFloat(c[1]) << ", "
                          << showFloat(c[2]) << ", " << showFloat(c[3]) << ")";
        }
    }
    EXPECT_EQ(mismatches, 0u) << "frames whose clear colour differs from the single-precision sum";
    // Fixed points that do not depend on the replay above: frame n starts at colours[4 * (n - 1)],
    // so index 400 is frame 101.
    EXPECT_EQ(bits(colours[0]), 0x3C23D70Au) << "frame 1 clears to 0.01";
    EXPECT_EQ(bits(colours[4 * 100]), 0u) << "frame 101 clears to 0.0";
}

}  // namespace
