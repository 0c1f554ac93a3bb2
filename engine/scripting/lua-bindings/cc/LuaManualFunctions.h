#pragma once
// The hand-written script functions of the "cc" classes, as registerManualE2d
// stores them into the class tables (LuaCoreManual.cpp), and the native
// helpers they share. Each takes the script state and returns its count of
// results; they follow the conventions of LuaManualSupport.h.

#include "scripting/lua-bindings/registries/ScriptHandlerMgr.h"

struct lua_State;

namespace e2d {

class EventListenerKeyboard;
class EventListenerMouse;
class EventListenerTouchAllAtOnce;
class EventListenerTouchOneByOne;
class Layer;

// Switches a layer's script touch input: rebuilds its touch listener from
// the mode, swallow flag and priority kept in the layer's input state (its
// user object), or removes it. Nothing for a null layer.
void setTouchEnabledForLayer(Layer* layer, bool enabled);

// Copy the source listener's script handler of the type to the clone under
// a new handler id and install the clone's forwarding callback; nothing when
// either is null or the source has no handler of the type.
void cloneKeyboardHandler(const EventListenerKeyboard* source, EventListenerKeyboard* clone,
                          ScriptHandlerMgr::HandlerType type);
void cloneTouchOneByOneHandler(const EventListenerTouchOneByOne* source, EventListenerTouchOneByOne* clone,
                               ScriptHandlerMgr::HandlerType type);
void cloneTouchAllAtOnceHandler(const EventListenerTouchAllAtOnce* source, EventListenerTouchAllAtOnce* clone,
                                ScriptHandlerMgr::HandlerType type);
void cloneMouseHandler(const EventListenerMouse* source, EventListenerMouse* clone, ScriptHandlerMgr::HandlerType type);

namespace manual {

// Nodes, the scheduler, call-function actions (LuaNodeManual.cpp).
int lua_e2d_Node_registerScriptHandler(lua_State* L);
int lua_e2d_Node_unregisterScriptHandler(lua_State* L);
int lua_e2d_Node_scheduleUpdateWithPriorityLua(lua_State* L);
int lua_e2d_Node_unscheduleUpdate(lua_State* L);
int lua_e2d_Node_getPosition(lua_State* L);
int lua_e2d_Node_enumerateChildren(lua_State* L);
int lua_e2d_Node_setContentSize(lua_State* L);
int lua_e2d_Node_setAnchorPoint(lua_State* L);
int lua_e2d_Node_setAdditionalTransform(lua_State* L);
int lua_e2d_Node_setRotationQuat(lua_State* L);
int lua_e2d_Scheduler_scheduleScriptFunc(lua_State* L);
int lua_e2d_Scheduler_unscheduleScriptEntry(lua_State* L);
int tolua_e2d_CallFunc_create(lua_State* L);

// Layers (LuaLayerManual.cpp).
int lua_e2d_Layer_registerScriptTouchHandler(lua_State* L);
int lua_e2d_Layer_unregisterScriptTouchHandler(lua_State* L);
int lua_e2d_Layer_registerScriptKeypadHandler(lua_State* L);
int lua_e2d_Layer_unregisterScriptKeypadHandler(lua_State* L);
int lua_e2d_Layer_registerScriptAccelerateHandler(lua_State* L);
int lua_e2d_Layer_unregisterScriptAccelerateHandler(lua_State* L);
int lua_e2d_Layer_setTouchEnabled(lua_State* L);
int lua_e2d_Layer_isTouchEnabled(lua_State* L);
int lua_e2d_Layer_setTouchMode(lua_State* L);
int lua_e2d_Layer_getTouchMode(lua_State* L);
int lua_e2d_Layer_setSwallowsTouches(lua_State* L);
int lua_e2d_Layer_isSwallowsTouches(lua_State* L);
int lua_e2d_Layer_setKeyboardEnabled(lua_State* L);
int lua_e2d_Layer_isKeyboardEnabled(lua_State* L);
int lua_e2d_Layer_setAccelerometerEnabled(lua_State* L);
int lua_e2d_Layer_isAccelerometerEnabled(lua_State* L);
int lua_e2d_Layer_setAccelerometerInterval(lua_State* L);
int tolua_e2d_LayerMultiplex_create(lua_State* L);

// Menu items and menus (LuaMenuManual.cpp).
int lua_e2d_MenuItem_registerScriptTapHandler(lua_State* L);
int lua_e2d_MenuItem_unregisterScriptTapHandler(lua_State* L);
int lua_e2d_MenuItemImage_create(lua_State* L);
int lua_e2d_MenuItemLabel_create(lua_State* L);
int lua_e2d_MenuItemFont_create(lua_State* L);
int lua_e2d_MenuItemSprite_create(lua_State* L);
int lua_e2d_MenuItemToggle_create(lua_State* L);
int tolua_e2d_Menu_create(lua_State* L);
int tolua_e2d_Menu_alignItemsInRows(lua_State* L);
int tolua_e2d_Menu_alignItemsInColumns(lua_State* L);

// Composite and curve actions, draw-node shapes (LuaActionDrawManual.cpp).
int tolua_e2d_Sequence_create(lua_State* L);
int tolua_e2d_Spawn_create(lua_State* L);
// create(duration, points[, tension]) of the spline and Bezier actions.
void addPathActionCreates(lua_State* L);
int tolua_e2d_DrawNode_drawPolygon(lua_State* L);
int tolua_e2d_DrawNode_drawSolidPoly(lua_State* L);
int tolua_e2d_DrawNode_drawPoly(lua_State* L);
int tolua_e2d_DrawNode_drawCardinalSpline(lua_State* L);
int tolua_e2d_DrawNode_drawCatmullRom(lua_State* L);
int tolua_e2d_DrawNode_drawPoints(lua_State* L);

// Several argument forms, lists, script-owned values (LuaOverloadsManual.cpp).
int lua_e2d_Sprite_create(lua_State* L);
int lua_e2d_Sprite_initWithPolygon(lua_State* L);
int lua_e2d_Sprite_setPolygonInfo(lua_State* L);
int lua_e2d_Properties_createNonRefCounted(lua_State* L);
int lua_e2d_Application_isIOS64bit(lua_State* L);
int lua_e2d_Application_is64BitIOSDevice(lua_State* L);
int lua_e2d_GLView_getAllTouches(lua_State* L);
int lua_e2d_Camera_unproject(lua_State* L);
int lua_e2d_FileUtils_getStringFromFile(lua_State* L);
int lua_e2d_FileUtils_getDataFromFile(lua_State* L);
int lua_e2d_UserDefault_getInstance(lua_State* L);
int lua_e2d_SpriteBatchNode_getDescendants(lua_State* L);
// The fields "rect" and "filename" and the collector of "cc.PolygonInfo";
// the collector of "cc.Properties".
void registerPolygonInfoFields(lua_State* L);
void registerPropertiesCollector(lua_State* L);

// Tile layers and maps, traced polygons (LuaTileMapPolygonManual.cpp).
int lua_e2d_TMXLayer_getTileGIDAt(lua_State* L);
int lua_e2d_TMXLayer_setTiles(lua_State* L);
int lua_e2d_TMXTiledMap_getPropertiesForGID(lua_State* L);
int lua_e2d_AutoPolygon_generatePolygon(lua_State* L);
// The collector of "cc.AutoPolygon".
void registerAutoPolygonCollector(lua_State* L);

// Shader programs and texture parameters (LuaProgramManual.cpp).
int lua_e2d_GLProgram_create(lua_State* L);
int lua_e2d_GLProgram_getProgram(lua_State* L);
int lua_e2d_GLProgram_setUniformLocationF32(lua_State* L);
int lua_e2d_GLProgram_getUniform(lua_State* L);
int lua_e2d_GLProgram_getVertexAttrib(lua_State* L);
int lua_e2d_Texture2D_setTexParameters(lua_State* L);
// The matrix and integer-vector array setters of "cc.GLProgram".
void addGLProgramArraySetters(lua_State* L);

// setBlendFunc(source, destination) on the drawn node classes
// (LuaBlendFuncManual.cpp); other argument forms go to the generated
// lua_e2d_<Class>_setBlendFunc.
void addTwoNumberBlendFuncs(lua_State* L);

// Input listeners (LuaListenerManual.cpp).
int lua_e2d_EventListenerKeyboard_create(lua_State* L);
int tolua_e2d_EventListenerKeyboard_registerScriptHandler(lua_State* L);
int lua_e2d_EventListenerKeyboard_clone(lua_State* L);
int lua_e2d_EventListenerTouchOneByOne_create(lua_State* L);
int tolua_e2d_EventListenerTouchOneByOne_registerScriptHandler(lua_State* L);
int lua_e2d_EventListenerTouchOneByOne_clone(lua_State* L);
int lua_e2d_EventListenerTouchAllAtOnce_create(lua_State* L);
int tolua_e2d_EventListenerTouchAllAtOnce_registerScriptHandler(lua_State* L);
int lua_e2d_EventListenerTouchAllAtOnce_clone(lua_State* L);
int lua_e2d_EventListenerMouse_create(lua_State* L);
int tolua_e2d_EventListenerMouse_registerScriptHandler(lua_State* L);
int lua_e2d_EventListenerMouse_clone(lua_State* L);

// Custom and acceleration listeners, callbacks that come later, single
// functions (LuaMiscManual.cpp).
int lua_e2d_EventListenerCustom_create(lua_State* L);
int lua_e2d_EventListenerAcceleration_create(lua_State* L);
int lua_e2d_ActionCamera_reverse(lua_State* L);
int lua_e2d_GridAction_reverse(lua_State* L);
int lua_e2d_Label_createWithTTF(lua_State* L);
int lua_e2d_Console_wait(lua_State* L);
int lua_e2d_Console_send(lua_State* L);
int lua_e2d_Console_addCommand(lua_State* L);
int lua_e2d_GLProgramState_setVertexAttribPointer(lua_State* L);
int lua_e2d_OrbitCamera_sphericalRadius(lua_State* L);
int lua_e2d_TextureCache_addImageAsync(lua_State* L);

} // namespace manual
} // namespace e2d
