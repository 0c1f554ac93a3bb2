// Composite actions from any number of actions, spline and Bezier movements
// from point tables, and draw-node shapes from point tables: the engine
// takes arrays and vectors here, which scripts pass as tables.

#include "scripting/lua-bindings/cc/LuaManualFunctions.h"

#include "2d/actions/Sequence.h"
#include "2d/actions/Spawn.h"
#include "2d/draw/DrawNode.h"
#include "2d/motion/BezierBy.h"
#include "2d/motion/BezierTo.h"
#include "2d/motion/CardinalSplineBy.h"
#include "2d/motion/CardinalSplineTo.h"
#include "2d/motion/CatmullRomBy.h"
#include "2d/motion/CatmullRomTo.h"
#include "2d/motion/PointArray.h"
#include "base/Vector.h"
#include "scripting/lua-bindings/conversions/LuaBasicConversions.h"
#include "scripting/lua-bindings/support/LuaManualSupport.h"

#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

namespace e2d::manual {

namespace {

// The actions of the call: the elements of one table argument, or every
// argument. Nil and missing elements are skipped; anything else that is not
// an action is refused with a script error.
Vector<FiniteTimeAction*> collectActions(lua_State* L, const char* function)
{
    // Stays empty for an empty table or for nothing but nils; both callers pass such a list on to
    // the engine's create as it is.
    Vector<FiniteTimeAction*> actions;
    const auto add = [&](int index) {
        if (lua_isnil(L, index)) {
            return;
        }
        auto* action = object<FiniteTimeAction>(L, index, "cc.FiniteTimeAction");
        if (!action) {
            argumentsError(L, function);
        }
        actions.pushBack(action);
    };
    const int argc = argumentCount(L);
    // Index 1 holds the class, so arguments start at 2: create(a, b) has a count of 2 and reads
    // indexes 2 and 3. Only a single table is taken as a list; with two or more arguments each one
    // has to be an action or nil.
    if (argc == 1 && lua_istable(L, 2)) {
        // Lua may report any border as the length of a table with holes, so elements behind a nil
        // are not certain to be reached.
        const int length = static_cast<int>(lua_objlen(L, 2));
        for (int i = 1; i <= length; ++i) {
            lua_rawgeti(L, 2, i);
            // The element is passed by its absolute index and popped before the next one, so the
            // stack does not grow with the length of the table.
            add(lua_gettop(L));
            lua_pop(L, 1);
        }
    } else {
        for (int i = 2; i <= argc + 1; ++i) {
            add(i);
        }
    }
    return actions;
}

// An action class whose create takes a duration and a point table (and, for
// the cardinal splines, a tension): its script type, the count of arguments
// it takes, the fewest points that give an action and how the action is made
// from what was read (null when it cannot be).
struct PathActionCreate {
    const char* type;
    // Counted without the class: duration and points make 2, and a tension makes 3. It has to
    // agree with withTension, because argument 4 is read on the strength of that flag alone.
    int expected;
    bool withTension;
    // makeBezier indexes the first three points without a check of its own, so its rows must
    // demand at least 3 here.
    std::size_t fewestPoints;
    // One signature for all rows; the tension is passed as 0 to those that do not read one.
    ActionInterval* (*make)(float duration, const std::vector<Vec2>& points, float tension);
};

template <typename Action> ActionInterval* makeSpline(float duration, const std::vector<Vec2>& points, float tension)
{
    PointArray* array = pointArrayOf(points);
    if (!array) {
        return nullptr;
    }
    // The choice has to be made at compile time: the Catmull-Rom classes are created without a
    // tension, and a plain if would need both calls to compile for every class.
    if constexpr (std::is_same_v<Action, CardinalSplineBy> || std::is_same_v<Action, CardinalSplineTo>) {
        return Action::create(duration, array, tension);
    } else {
        return Action::create(duration, array);
    }
}

// The first three points: two control points and the end; later ones are
// not read.
template <typename Action> ActionInterval* makeBezier(float duration, const std::vector<Vec2>& points, float)
{
    ccBezierConfig config;
    config.controlPoint_1 = points[0];
    config.controlPoint_2 = points[1];
    config.endPosition = points[2];
    return Action::create(duration, config);
}

// Registration passes the address of each row, which stays valid because the table has static
// storage.
constexpr PathActionCreate kPathActions[] = {
    {"cc.CardinalSplineBy", 3, true, 0, makeSpline<CardinalSplineBy>},
    {"cc.CardinalSplineTo", 3, true, 0, makeSpline<CardinalSplineTo>},
    {"cc.CatmullRomBy", 2, false, 0, makeSpline<CatmullRomBy>},
    {"cc.CatmullRomTo", 2, false, 0, makeSpline<CatmullRomTo>},
    {"cc.BezierBy", 2, false, 3, makeBezier<BezierBy>},
    {"cc.BezierTo", 2, false, 3, makeBezier<BezierTo>},
};

// Serves the create function of every class in kPathActions; the row attached at registration
// tells which class this call is for.
int createPathAction(lua_State* L)
{
    const auto& row = rowOf<PathActionCreate>(L);
    const std::string scriptName = std::string(row.type) + ":create";
    // Points into scriptName, which therefore has to stay alive and unchanged for the rest of the
    // function.
    const char* name = scriptName.c_str();
    const int argc = argumentCount(L);
    if (argc != row.expected) {
        return countError(L, kCountF1, name, argc, row.expected);
    }
    double duration = 0;
    std::vector<Vec2> points;
    double tension = 0;
    // The points are counted only after they were read. Two points for "cc.BezierTo" end here,
    // because its row asks for 3, and the script gets no result.
    if (!readLuaNumber(L, 2, &duration, name) || !readLuaVec2Array(L, 3, &points, name) ||
        points.size() < row.fewestPoints) {
        return 0;
    }
    if (row.withTension && !readLuaNumber(L, 4, &tension, name)) {
        return 0;
    }
    ActionInterval* action = row.make(static_cast<float>(duration), points, static_cast<float>(tension));
    // Splines come here when no point array could be made or their create gave null. This ends in
    // the count error, unlike an argument that does not read, which returns no value.
    if (!action) {
        return countError(L, kCountF1, name, argc, row.expected);
    }
    pushObject(L, action, row.type);
    return 1;
}

DrawNode* drawNodeSelf(lua_State* L, const char* name)
{
    return self<DrawNode>(L, "cc.DrawNode", name);
}

// Elements 1..count of the point table in argument 2; false when one is not
// a readable point table (a count beyond the table's length included).
bool readCountedPoints(lua_State* L, unsigned int count, std::vector<Vec2>* out, const char* name)
{
    // The count comes from the script, so it is held against the table's length before it sizes
    // the vector: 4 for a table of three points is refused, and a huge count allocates nothing.
    if (!lua_istable(L, 2) || count > lua_objlen(L, 2)) {
        return false;
    }
    // Filled locally and moved to the output only at the end, so a bad element leaves the caller's
    // vector untouched.
    std::vector<Vec2> points(count);
    for (unsigned int i = 0; i < count; ++i) {
        // Lua counts from 1, so i = 0 reads element 1 into points[0].
        lua_pushnumber(L, i + 1);
        lua_gettable(L, 2);
        tolua_Error error{};
        const bool ok = tolua_istable(L, -1, 0, &error) && readLuaVec2(L, lua_gettop(L), &points[i], name);
        // Popped before the result is tested, so success and failure both leave the stack as it
        // was.
        lua_pop(L, 1);
        if (!ok) {
            return false;
        }
    }
    *out = std::move(points);
    return true;
}

// The count of argument 3 for the functions that read it as unsigned; a
// count of 0 (or one that does not read) raises the count error.
unsigned int drawCount(lua_State* L, const char* format, const char* name, int argc, int expected)
{
    // Starts at 0 so that a value that does not read ends in the same branch as a count of zero.
    // The callers do not test for 0 themselves.
    std::uint32_t count = 0;
    readLuaUint32(L, 3, &count, name);
    if (count == 0) {
        countError(L, format, name, argc, expected);
    }
    return count;
}

} // namespace

// A call without arguments is refused, but create({}) has one argument and goes on with an empty
// list.
int tolua_e2d_Sequence_create(lua_State* L)
{
    const int argc = argumentCount(L);
    if (argc < 1) {
        return countError(L, kCountF1, "cc.Sequence:create", argc, 1);
    }
    Vector<FiniteTimeAction*> actions = collectActions(L, "tolua_e2d_Sequence_create");
    pushObject(L, Sequence::create(actions), "cc.Sequence");
    return 1;
}

// Takes its arguments by the same rules as the sequence version, through collectActions; only the
// class built from the list differs.
int tolua_e2d_Spawn_create(lua_State* L)
{
    const int argc = argumentCount(L);
    if (argc < 1) {
        return countError(L, kCountF1, "cc.Spawn:create", argc, 1);
    }
    Vector<FiniteTimeAction*> actions = collectActions(L, "tolua_e2d_Spawn_create");
    pushObject(L, Spawn::create(actions), "cc.Spawn");
    return 1;
}

void addPathActionCreates(lua_State* L)
{
    for (const PathActionCreate& row : kPathActions) {
        // Each class gets its own "create" entry, all leading to createPathAction and differing
        // only in the row.
        addFunctionWithRow(L, row.type, "create", createPathAction, &row);
    }
}

int tolua_e2d_DrawNode_drawPolygon(lua_State* L)
{
    const char* name = "cc.DrawNode:drawPolygon";
    const int argc = argumentCount(L);
    if (argc != 5) {
        return countError(L, kCountF1, name, argc, 5);
    }
    DrawNode* node = drawNodeSelf(L, name);
    // lua_tonumber gives 0 for a value that is not convertible to a number, so such a count is
    // caught by the zero test below.
    const auto count = toUint32(lua_tonumber(L, 3));
    if (count == 0) {
        return countError(L, kCountF1, name, argc, 5);
    }
    std::vector<Vec2> points;
    Color4F fill;
    Color4F border;
    if (!readCountedPoints(L, count, &points, name) || !readLuaColor4F(L, 4, &fill, name)) {
        return 0;
    }
    // A width that is not a number becomes 0 and the shape is still drawn, whereas an unreadable
    // color stops the call.
    const auto width = static_cast<float>(tolua_tonumber(L, 5, 0));
    if (!readLuaColor4F(L, 6, &border, name)) {
        return 0;
    }
    node->drawPolygon(points.data(), static_cast<int>(count), fill, width, border);
    return 0;
}

int tolua_e2d_DrawNode_drawSolidPoly(lua_State* L)
{
    const char* name = "cc.DrawNode:drawSolidPoly";
    const int argc = argumentCount(L);
    if (argc != 3) {
        return countError(L, kCountF2, name, argc, 3);
    }
    DrawNode* node = drawNodeSelf(L, name);
    // The count is settled before the points are read, since it decides how many elements of the
    // table are used; a table of five points with a count of 3 gives the first three.
    const unsigned int count = drawCount(L, kCountF2, name, argc, 3);
    std::vector<Vec2> points;
    Color4F color;
    if (!readCountedPoints(L, count, &points, name) || !readLuaColor4F(L, 4, &color, name)) {
        return 0;
    }
    node->drawSolidPoly(points.data(), count, color);
    return 0;
}

int tolua_e2d_DrawNode_drawPoly(lua_State* L)
{
    const char* name = "cc.DrawNode:drawPoly";
    const int argc = argumentCount(L);
    if (argc != 4) {
        return countError(L, kCountF2, name, argc, 4);
    }
    DrawNode* node = drawNodeSelf(L, name);
    const unsigned int count = drawCount(L, kCountF2, name, argc, 4);
    std::vector<Vec2> points;
    bool closed = false;
    Color4F color;
    // The type test comes before the read so that only a real boolean is accepted. In Lua the
    // number 0 counts as true, so a script passing 0 for an open line would otherwise risk a
    // closed one.
    if (!readCountedPoints(L, count, &points, name) || !lua_isboolean(L, 4) || !readLuaBoolean(L, 4, &closed, name) ||
        !readLuaColor4F(L, 5, &color, name)) {
        return 0;
    }
    node->drawPoly(points.data(), count, closed, color);
    return 0;
}

int tolua_e2d_DrawNode_drawCardinalSpline(lua_State* L)
{
    const char* name = "cc.DrawNode:drawCardinalSpline";
    const int argc = argumentCount(L);
    if (argc != 4) {
        return countError(L, kCountF2, name, argc, 4);
    }
    DrawNode* node = drawNodeSelf(L, name);
    std::vector<Vec2> points;
    // There is no count argument here, unlike in drawPoly: the table's own length decides, and the
    // later arguments follow directly at index 3.
    if (!readLuaVec2Array(L, 2, &points, name)) {
        return 0;
    }
    PointArray* array = pointArrayOf(points);
    double tension = 0;
    std::uint32_t segments = 0;
    Color4F color;
    // The tests run left to right and stop at the first failure, so nothing is drawn unless the
    // point array and all three remaining arguments are there.
    if (!array || !readLuaNumber(L, 3, &tension, name) || !readLuaUint32(L, 4, &segments, name) ||
        !readLuaColor4F(L, 5, &color, name)) {
        return 0;
    }
    node->drawCardinalSpline(array, static_cast<float>(tension), segments, color);
    return 0;
}

int tolua_e2d_DrawNode_drawCatmullRom(lua_State* L)
{
    const char* name = "cc.DrawNode:drawCatmullRom";
    const int argc = argumentCount(L);
    if (argc != 3) {
        return countError(L, kCountF2, name, argc, 3);
    }
    DrawNode* node = drawNodeSelf(L, name);
    std::vector<Vec2> points;
    if (!readLuaVec2Array(L, 2, &points, name)) {
        return 0;
    }
    PointArray* array = pointArrayOf(points);
    std::uint32_t segments = 0;
    Color4F color;
    // Without a tension argument, the segments and the color each sit one index lower than in
    // drawCardinalSpline, at 3 and 4.
    if (!array || !readLuaUint32(L, 3, &segments, name) || !readLuaColor4F(L, 4, &color, name)) {
        return 0;
    }
    node->drawCatmullRom(array, segments, color);
    return 0;
}

int tolua_e2d_DrawNode_drawPoints(lua_State* L)
{
    const char* name = "cc.DrawNode:drawPoints";
    const int argc = argumentCount(L);
    // The point size is optional and sits before the color: three arguments are points, count and
    // color, four are points, count, size and color. The color is thus at index 4 or 5.
    if (argc != 3 && argc != 4) {
        return countError(L, kCountF2, name, argc, 3);
    }
    DrawNode* node = drawNodeSelf(L, name);
    const unsigned int count = drawCount(L, kCountF2, name, argc, 3);
    std::vector<Vec2> points;
    if (!readCountedPoints(L, count, &points, name)) {
        return 0;
    }
    Color4F color;
    if (argc == 3) {
        if (readLuaColor4F(L, 4, &color, name)) {
            node->drawPoints(points.data(), count, color);
        }
        return 0;
    }
    // Read leniently, so a size that is not a number becomes 0; only an unreadable color keeps the
    // points from being drawn.
    const auto pointSize = static_cast<float>(tolua_tonumber(L, 4, 0));
    if (readLuaColor4F(L, 5, &color, name)) {
        node->drawPoints(points.data(), count, pointSize, color);
    }
    return 0;
}

} // namespace e2d::manual
