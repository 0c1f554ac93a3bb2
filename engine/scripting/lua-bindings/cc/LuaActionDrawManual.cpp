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

#include <vector>

namespace e2d::manual {

namespace {

// The actions of the call: the elements of one table argument, or every
// argument. Nil and missing elements are skipped; anything else that is not
// an action is refused with a script error.
Vector<FiniteTimeAction*> collectActions(lua_State* L, const char* function)
{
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
    if (argc == 1 && lua_istable(L, 2)) {
        const int length = static_cast<int>(lua_objlen(L, 2));
        for (int i = 1; i <= length; ++i) {
            lua_rawgeti(L, 2, i);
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

template <typename Action>
int createSpline(lua_State* L, const char* name, const char* type, int expected, bool withTension)
{
    const int argc = argumentCount(L);
    if (argc != expected) {
        return countError(L, kCountF1, name, argc, expected);
    }
    double duration = 0;
    std::vector<Vec2> points;
    double tension = 0;
    if (!readLuaNumber(L, 2, &duration, name) || !readLuaVec2Array(L, 3, &points, name)) {
        return 0;
    }
    if (withTension && !readLuaNumber(L, 4, &tension, name)) {
        return 0;
    }
    Action* action = nullptr;
    if (PointArray* array = pointArrayOf(points)) {
        if constexpr (std::is_same_v<Action, CardinalSplineBy> || std::is_same_v<Action, CardinalSplineTo>) {
            action = Action::create(static_cast<float>(duration), array, static_cast<float>(tension));
        } else {
            action = Action::create(static_cast<float>(duration), array);
        }
    }
    if (!action) {
        return countError(L, kCountF1, name, argc, expected);
    }
    pushObject(L, action, type);
    return 1;
}

template <typename Action> int createBezier(lua_State* L, const char* name, const char* type)
{
    const int argc = argumentCount(L);
    if (argc != 2) {
        return countError(L, kCountF1, name, argc, 2);
    }
    double duration = 0;
    std::vector<Vec2> points;
    if (!readLuaNumber(L, 2, &duration, name) || !readLuaVec2Array(L, 3, &points, name) || points.size() < 3) {
        return 0;
    }
    ccBezierConfig config;
    config.controlPoint_1 = points[0];
    config.controlPoint_2 = points[1];
    config.endPosition = points[2];
    Action* action = Action::create(static_cast<float>(duration), config);
    if (!action) {
        return countError(L, kCountF1, name, argc, 2);
    }
    pushObject(L, action, type);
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
    if (!lua_istable(L, 2) || count > lua_objlen(L, 2)) {
        return false;
    }
    std::vector<Vec2> points(count);
    for (unsigned int i = 0; i < count; ++i) {
        lua_pushnumber(L, i + 1);
        lua_gettable(L, 2);
        tolua_Error error{};
        const bool ok = tolua_istable(L, -1, 0, &error) && readLuaVec2(L, lua_gettop(L), &points[i], name);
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
    std::uint32_t count = 0;
    readLuaUint32(L, 3, &count, name);
    if (count == 0) {
        countError(L, format, name, argc, expected);
    }
    return count;
}

} // namespace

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

int tolua_e2d_CardinalSplineBy_create(lua_State* L)
{
    return createSpline<CardinalSplineBy>(L, "cc.CardinalSplineBy:create", "cc.CardinalSplineBy", 3, true);
}

int tolua_e2d_CardinalSplineTo_create(lua_State* L)
{
    return createSpline<CardinalSplineTo>(L, "cc.CardinalSplineTo:create", "cc.CardinalSplineTo", 3, true);
}

int tolua_e2d_CatmullRomBy_create(lua_State* L)
{
    return createSpline<CatmullRomBy>(L, "cc.CatmullRomBy:create", "cc.CatmullRomBy", 2, false);
}

int tolua_e2d_CatmullRomTo_create(lua_State* L)
{
    return createSpline<CatmullRomTo>(L, "cc.CatmullRomTo:create", "cc.CatmullRomTo", 2, false);
}

int tolua_e2d_BezierBy_create(lua_State* L)
{
    return createBezier<BezierBy>(L, "cc.BezierBy:create", "cc.BezierBy");
}

int tolua_e2d_BezierTo_create(lua_State* L)
{
    return createBezier<BezierTo>(L, "cc.BezierTo:create", "cc.BezierTo");
}

int tolua_e2d_DrawNode_drawPolygon(lua_State* L)
{
    const char* name = "cc.DrawNode:drawPolygon";
    const int argc = argumentCount(L);
    if (argc != 5) {
        return countError(L, kCountF1, name, argc, 5);
    }
    DrawNode* node = drawNodeSelf(L, name);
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
    if (!readLuaVec2Array(L, 2, &points, name)) {
        return 0;
    }
    PointArray* array = pointArrayOf(points);
    double tension = 0;
    std::uint32_t segments = 0;
    Color4F color;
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
    const auto pointSize = static_cast<float>(tolua_tonumber(L, 4, 0));
    if (readLuaColor4F(L, 5, &color, name)) {
        node->drawPoints(points.data(), count, pointSize, color);
    }
    return 0;
}

} // namespace e2d::manual
