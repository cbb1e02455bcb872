/*
 * Turns C++ results into Java ones: messages into pending exceptions, C strings and int arrays
 * into new Java arrays. The three throwers differ just in the class they pass to throwNew, and a
 * throw does not leave the C++ function, so the native must still return.
 */
#include "jni_support.h"

#include <cstring>

namespace {

void throwNew(JNIEnv* env, const char* className, const std::string& message) {
    jclass type = env->FindClass(className);
    // FindClass takes the name with slashes, not dots.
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
    // An empty string gives an array of length 0, which Java can tell from the null of a null
    // string.
    jsize length = static_cast<jsize>(std::strlen(text));
    jbyteArray bytes = env->NewByteArray(length);
    if (bytes == nullptr) return nullptr;
    env->SetByteArrayRegion(bytes, 0, length, reinterpret_cast<const jbyte*>(text));
    return bytes;
}

jintArray toInts(JNIEnv* env, const jint* values, jsize count) {
    jintArray array = env->NewIntArray(count);
    if (array == nullptr) return nullptr;
    // The values are copied, so callers may pass arrays from their own stack.
    env->SetIntArrayRegion(array, 0, count, values);
    return array;
}
