/*
 * Keeps the one installed reporter as a plain pointer; install swaps it and returns the previous
 * one without deleting it.
 */
#include "platform/CrashReporter.h"

namespace e2d {

namespace {
CrashReporter* s_crashReporter = nullptr;
} // namespace

CrashReporter* CrashReporter::install(CrashReporter* reporter)
{
    CrashReporter* previous = s_crashReporter;
    s_crashReporter = reporter;
    return previous;
}

CrashReporter* CrashReporter::get()
{
    return s_crashReporter;
}

} // namespace e2d
