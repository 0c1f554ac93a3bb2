#pragma once
// One shared GLProgramState per program: every node that asks for a program
// by name gets the same state, so a uniform set on it is seen by all.

#include <unordered_map>

namespace e2d {

class GLProgram;
class GLProgramState;

class GLProgramStateCache {
public:
    static GLProgramStateCache* getInstance();
    static void destroyInstance();

    // The shared state of the program; null for a null program.
    GLProgramState* getGLProgramState(GLProgram* program);
    void removeAllGLProgramState();
    size_t size() const { return _glProgramStates.size(); }

private:
    GLProgramStateCache() = default;
    ~GLProgramStateCache();

    std::unordered_map<GLProgram*, GLProgramState*> _glProgramStates;
};

} // namespace e2d
