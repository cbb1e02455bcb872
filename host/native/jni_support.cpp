/*
 * Turns native failures into pending Java exceptions and copies C strings and ints into new Java
 * arrays. A throw only marks the exception as pending, so control comes back through here to the
 * native, which then has to return to Java. Exceptions with a message share one path by class
 * name; the one for a missing config is built through its constructor, as it carries arrays
 * instead.
 */
#include "jni_support.h"

#include <cstring>

#include "egl_core.h"

namespace {

void throwNew(JNIEnv* env, const char* className, const std::string& message) {
    jclass type = env->FindClass(className);
    if (type == nullptr) return;  // NoClassDefFoundError is pending instead
    env->ThrowNew(type, message.c_str());
    env->DeleteLocalRef(type);
}

}  // namespace

void throwGraphics(JNIEnv* env, const std::string& message) {
    throwNew(env, "com/quendar/orvik/host/natives/GraphicsException", message);
}

void throwSizeLimit(JNIEnv* env, const std::string& message) {
    throwNew(env, "com/quendar/orvik/host/natives/SizeLimitException", message);
}

void throwIllegalArgument(JNIEnv* env, const std::string& message) {
    throwNew(env, "java/lang/IllegalArgumentException", message);
}

jbyteArray toBytes(JNIEnv* env, const char* text) {
    if (text == nullptr) return nullptr;
    jsize length = static_cast<jsize>(std::strlen(text));
    jbyteArray bytes = env->NewByteArray(length);
    if (bytes == nullptr) return nullptr;
    env->SetByteArrayRegion(bytes, 0, length, reinterpret_cast<const jbyte*>(text));
    return bytes;
}

jintArray toInts(JNIEnv* env, const jint* values, jsize count) {
    jintArray array = env->NewIntArray(count);
    if (array == nullptr) return nullptr;
    env->SetIntArrayRegion(array, 0, count, values);
    return array;
}

// Each step runs only if the one before it gave a result. When a lookup or an allocation fails,
// the exception that failure raised stays pending and reaches Java in place of this one.
void throwConfigMissing(JNIEnv* env, const SessionFailure& failure) {
    jclass type = env->FindClass("com/quendar/orvik/host/natives/ConfigMissingException");
    if (type == nullptr) return;
    jmethodID make = env->GetMethodID(type, "<init>", "([II[I)V");
    const EglConfigSizes& w = failure.wanted;
    const jint wanted[] = {w.red, w.green, w.blue, w.alpha, w.depth, w.stencil, w.samples};
    jintArray wantedArray = make == nullptr ? nullptr : toInts(env, wanted, sizeof wanted / sizeof wanted[0]);
    jintArray offered = wantedArray == nullptr ? nullptr
        : toInts(env, failure.offered.data(), static_cast<jsize>(failure.offered.size()));
    if (offered != nullptr) {
        auto thrown = static_cast<jthrowable>(env->NewObject(type, make, wantedArray, failure.surfaceType, offered));
        if (thrown != nullptr) env->Throw(thrown);
    }
    env->DeleteLocalRef(type);
}

// An array of any length but seven is refused as null is, and *out is then left as it was.
bool configOf(JNIEnv* env, jintArray sizes, EglConfigSizes* out) {
    if (sizes == nullptr || env->GetArrayLength(sizes) != 7) return false;
    jint s[7];
    env->GetIntArrayRegion(sizes, 0, 7, s);
    *out = {s[0], s[1], s[2], s[3], s[4], s[5], s[6]};
    return true;
}
