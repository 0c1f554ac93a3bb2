// Compiled into every test program that links the renderer. Such a program
// starts and ends hundreds of directors on its one shared GL context; with
// this, each built-in GL program is compiled and linked once per process
// instead of once per director (see GLProgramCache::setKeepLinkedPrograms).

#include "renderer/GLProgramCache.h"

__attribute__((constructor)) static void e2dKeepLinkedPrograms()
{
    e2d::GLProgramCache::setKeepLinkedPrograms(true);
}
