#pragma once
// Creates the shared audio manager off the main thread (the manager's class
// mutex keeps it from racing a creation on the main thread).

class CDAsynchInitialiser {
public:
    void main();
};
