#pragma once
// Faster method lookup on native objects. The binding runtime answers every
// lookup with one general C routine (per-object fields, properties, array
// access, class tables). Here each class gets a small script-side lookup the
// JIT compiler can follow: per-object fields first, then the class table
// that answered the name last time, then the class and its bases;
// properties, misses and class tables still go to the runtime's routine, so
// scripts see the same results, at the same cost at any depth of the class
// chain. Per-object field tables are mirrored in a weak table the lookup can
// read; every writer of them (field assignment, tolua.setpeer, object
// removal) keeps the mirror in step.
//
// Which class table answered a name is remembered per class and forgotten
// whenever a name may have been added nearer the objects: on assignment to
// a class table (`function cc.Sprite:extra() end`, which stores the
// function in that table) and on install. A name stored into a class table
// with rawset, or by native code outside a registration, is seen by
// subclasses that already looked it up elsewhere only after flush.
// Main thread only.

struct lua_State;

namespace e2d {

class LuaClassIndex {
public:
    // Installs the lookup on every class registered so far. Run again after
    // registering more classes; classes already switched are left alone.
    static void install(lua_State* L);
    // Forgets every remembered answer (after class tables changed behind
    // the lookup's back, e.g. through rawset).
    static void flush(lua_State* L);
    // Forgets the mirrored field table of the user value on top of the stack
    // (its fields were dropped); the value stays.
    static void forgetPeer(lua_State* L);
};

} // namespace e2d
