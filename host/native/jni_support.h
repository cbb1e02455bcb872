// Small JNI helpers shared by the host's natives.
#ifndef ORVIK_HOST_JNI_SUPPORT_H
#define ORVIK_HOST_JNI_SUPPORT_H

#include <jni.h>

#include <string>
#include <vector>

struct EglConfigSizes;
struct SessionFailure;

// Throws com.quendar.orvik.host.natives.GraphicsException; the caller returns at once.
void throwGraphics(JNIEnv* env, const std::string& message);
// Throws com.quendar.orvik.host.natives.SizeLimitException; the caller returns at once.
void throwSizeLimit(JNIEnv* env, const std::string& message);
void throwIllegalArgument(JNIEnv* env, const std::string& message);
// Throws com.quendar.orvik.host.natives.ConfigMissingException for a failure
// whose configMissing is set; the caller returns at once.
void throwConfigMissing(JNIEnv* env, const SessionFailure& failure);
// The sizes a Java int[] of ConfigName.sizes() gives, false for null.
bool configOf(JNIEnv* env, jintArray sizes, EglConfigSizes* out);
// A new byte[] holding the string without its NUL; null for a null string or
// when the array cannot be made (then an exception is pending).
jbyteArray toBytes(JNIEnv* env, const char* text);
// A new int[] holding the values; null when it cannot be made (OutOfMemoryError pending).
jintArray toInts(JNIEnv* env, const jint* values, jsize count);

#endif
