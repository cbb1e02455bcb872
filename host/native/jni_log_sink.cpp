// Forwards platform-log records to a Java LogListener as they are logged, on
// the logging thread, so the host prints them in order with its own output.
#include "com_quendar_orvik_host_natives_NativeHost.h"
#include "jni_support.h"
#include "log.h"

namespace {

JavaVM* gVm = nullptr;
jobject gListener = nullptr;
jmethodID gRecord = nullptr;

// A thread the JVM does not know (none of ours logs from one) is attached as
// a daemon, so that it never holds the JVM open.
JNIEnv* currentEnv() {
    void* env = nullptr;
    if (gVm->GetEnv(&env, JNI_VERSION_1_8) == JNI_OK) return static_cast<JNIEnv*>(env);
    if (gVm->AttachCurrentThreadAsDaemon(&env, nullptr) != JNI_OK) return nullptr;
    return static_cast<JNIEnv*>(env);
}

// A listener that throws loses that record only; the trace goes to stderr.
void reportThrown(JNIEnv* env) {
    if (!env->ExceptionCheck()) return;
    env->ExceptionDescribe();
    env->ExceptionClear();
}

void forward(int prio, const char* tag, const char* text, void*) {
    JNIEnv* env = currentEnv();
    if (env == nullptr) return;
    jbyteArray tagBytes = toBytes(env, tag);
    jbyteArray textBytes = tagBytes != nullptr ? toBytes(env, text) : nullptr;
    if (textBytes != nullptr) env->CallVoidMethod(gListener, gRecord, static_cast<jint>(prio), tagBytes, textBytes);
    reportThrown(env);
    // The logging thread may stay in native code for long: free the refs now.
    if (tagBytes != nullptr) env->DeleteLocalRef(tagBytes);
    if (textBytes != nullptr) env->DeleteLocalRef(textBytes);
}

}  // namespace

extern "C" JNIEXPORT jchar JNICALL Java_com_quendar_orvik_host_natives_NativeHost_priorityLetter(JNIEnv*, jclass,
                                                                                          jint priority) {
    return static_cast<jchar>(quendar_log_priority_letter(priority));
}

extern "C" JNIEXPORT void JNICALL Java_com_quendar_orvik_host_natives_NativeHost_setLogListener(JNIEnv* env, jclass,
                                                                                       jobject listener) {
    // Records stop reaching the old listener before its reference goes.
    quendar_log_set_sink(nullptr, nullptr, QUENDAR_LOG_SINK_ONLY);
    if (gListener != nullptr) env->DeleteGlobalRef(gListener);
    gListener = nullptr;
    if (listener == nullptr) return;

    jclass type = env->GetObjectClass(listener);
    gRecord = env->GetMethodID(type, "record", "(I[B[B)V");
    env->DeleteLocalRef(type);
    if (gRecord == nullptr) return;  // NoSuchMethodError is pending
    if (env->GetJavaVM(&gVm) != JNI_OK) {
        throwGraphics(env, "GetJavaVM failed: no platform log records can reach Java");
        return;
    }
    gListener = env->NewGlobalRef(listener);
    if (gListener == nullptr) return;  // OutOfMemoryError is pending
    quendar_log_set_sink(forward, nullptr, QUENDAR_LOG_SINK_ONLY);
}
