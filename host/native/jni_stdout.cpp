// The natives of com.quendar.orvik.host.natives.StandardOutput.
#include <fcntl.h>
#include <unistd.h>

#include "com_quendar_orvik_host_natives_StandardOutput.h"

extern "C" {

// FileDescriptor.out is the one object Java's stdout streams write through,
// and they read its fd on every write, so turning it over moves them all.
JNIEXPORT jboolean JNICALL Java_com_quendar_orvik_host_natives_StandardOutput_pointFdOneAtStderr(JNIEnv* env,
                                                                                                 jclass) {
    jclass type = env->FindClass("java/io/FileDescriptor");
    if (type == nullptr) return JNI_FALSE;
    jfieldID outField = env->GetStaticFieldID(type, "out", "Ljava/io/FileDescriptor;");
    jfieldID fdField = outField != nullptr ? env->GetFieldID(type, "fd", "I") : nullptr;
    if (fdField == nullptr) return JNI_FALSE;
    jobject out = env->GetStaticObjectField(type, outField);
    if (out == nullptr) return JNI_FALSE;
    // Close-on-exec: the copy is the tool's alone, not that of a process it starts.
    int copy = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (copy < 0) return JNI_FALSE;
    if (dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        close(copy);
        return JNI_FALSE;
    }
    env->SetIntField(out, fdField, copy);
    return JNI_TRUE;
}

}  // extern "C"
