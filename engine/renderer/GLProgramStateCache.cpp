/*
 * Keeps a singleton map from program to state, creating a state on the first request for a
 * program. Later requests return the same pointer without adding a reference, so a caller that
 * needs the state after the map is cleared has to retain it. Clearing releases each entry, and
 * destroying the singleton clears the map first.
 */
#include "renderer/GLProgramStateCache.h"

#include "base/Log.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"

#include <new>

namespace e2d {

namespace {
GLProgramStateCache* s_sharedGLProgramStateCache = nullptr;
}

GLProgramStateCache* GLProgramStateCache::getInstance()
{
    if (!s_sharedGLProgramStateCache)
        s_sharedGLProgramStateCache = new (std::nothrow) GLProgramStateCache();
    return s_sharedGLProgramStateCache;
}

void GLProgramStateCache::destroyInstance()
{
    delete s_sharedGLProgramStateCache;
    s_sharedGLProgramStateCache = nullptr;
}

GLProgramStateCache::~GLProgramStateCache()
{
    removeAllGLProgramState();
}

void GLProgramStateCache::removeAllGLProgramState()
{
    for (auto& entry : _glProgramStates)
        entry.second->release();
    _glProgramStates.clear();
}

GLProgramState* GLProgramStateCache::getGLProgramState(GLProgram* program)
{
    if (!program) {
        log("GLProgramStateCache: a state for a null program refused");
        return nullptr;
    }
    // A second request for a program ends here, so uniforms already set on its state are kept.
    auto it = _glProgramStates.find(program);
    if (it != _glProgramStates.end())
        return it->second;

    auto* state = new (std::nothrow) GLProgramState();
    if (!state)
        return nullptr;
    state->init(program);
    _glProgramStates[program] = state; // the cache holds the only reference
    return state;
}

} // namespace e2d
