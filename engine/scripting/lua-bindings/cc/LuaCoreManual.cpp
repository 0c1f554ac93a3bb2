// registerManualE2d: stores the hand-written "cc" functions into the class
// tables the generated module made, class by class in a fixed order,
// replacing generated functions of the same name. A class that is not
// registered is skipped.

#include "scripting/lua-bindings/cc/LuaCallFunc.h"
#include "scripting/lua-bindings/cc/LuaManualFunctions.h"
#include "scripting/lua-bindings/registries/LuaClassIndex.h"
#include "scripting/lua-bindings/registries/LuaTypeMaps.h"
#include "scripting/lua-bindings/support/LuaManualRegistration.h"
#include "scripting/lua-bindings/support/LuaManualSupport.h"

namespace e2d {

// Needs the generated module to have run on the same state, because a class without a table is
// skipped and its functions are then absent. The result is 0 both for a null state and after a
// full run, so a caller cannot tell from it whether anything was stored.
int registerManualE2d(lua_State* L)
{
    if (!L) {
        return 0;
    }
    using namespace manual;
    // Each pair is a name in the class table and the C function stored under it. Scripts call
    // these with a colon, so the node is argument 1 and the first argument in the brackets is
    // number 2: in node:setContentSize(size) the size is at index 2.
    addFunctions(L, "cc.Node",
                 {
                     {"registerScriptHandler", lua_e2d_Node_registerScriptHandler},
                     {"unregisterScriptHandler", lua_e2d_Node_unregisterScriptHandler},
                     {"scheduleUpdateWithPriorityLua", lua_e2d_Node_scheduleUpdateWithPriorityLua},
                     {"unscheduleUpdate", lua_e2d_Node_unscheduleUpdate},
                     {"getPosition", lua_e2d_Node_getPosition},
                     {"setContentSize", lua_e2d_Node_setContentSize},
                     {"setAnchorPoint", lua_e2d_Node_setAnchorPoint},
                     {"enumerateChildren", lua_e2d_Node_enumerateChildren},
                     {"setAdditionalTransform", lua_e2d_Node_setAdditionalTransform},
                     {"setRotationQuat", lua_e2d_Node_setRotationQuat},
                 });
    // These work on the input state that LuaLayerManual.cpp keeps in the layer's user object, so
    // setters and getters have to be replaced in pairs: a getter left on the native flags of Layer
    // would miss what a script had set. The exception is setAccelerometerInterval, which goes
    // straight to Device and keeps nothing for the layer.
    addFunctions(L, "cc.Layer",
                 {
                     {"registerScriptTouchHandler", lua_e2d_Layer_registerScriptTouchHandler},
                     {"unregisterScriptTouchHandler", lua_e2d_Layer_unregisterScriptTouchHandler},
                     {"registerScriptKeypadHandler", lua_e2d_Layer_registerScriptKeypadHandler},
                     {"unregisterScriptKeypadHandler", lua_e2d_Layer_unregisterScriptKeypadHandler},
                     {"registerScriptAccelerateHandler", lua_e2d_Layer_registerScriptAccelerateHandler},
                     {"unregisterScriptAccelerateHandler", lua_e2d_Layer_unregisterScriptAccelerateHandler},
                     {"setTouchEnabled", lua_e2d_Layer_setTouchEnabled},
                     {"isTouchEnabled", lua_e2d_Layer_isTouchEnabled},
                     {"setTouchMode", lua_e2d_Layer_setTouchMode},
                     {"getTouchMode", lua_e2d_Layer_getTouchMode},
                     {"setSwallowsTouches", lua_e2d_Layer_setSwallowsTouches},
                     {"isSwallowsTouches", lua_e2d_Layer_isSwallowsTouches},
                     {"setKeyboardEnabled", lua_e2d_Layer_setKeyboardEnabled},
                     {"isKeyboardEnabled", lua_e2d_Layer_isKeyboardEnabled},
                     {"setAccelerometerEnabled", lua_e2d_Layer_setAccelerometerEnabled},
                     {"isAccelerometerEnabled", lua_e2d_Layer_isAccelerometerEnabled},
                     {"setAccelerometerInterval", lua_e2d_Layer_setAccelerometerInterval},
                 });
    addFunctions(L, "cc.MenuItem",
                 {
                     {"registerScriptTapHandler", lua_e2d_MenuItem_registerScriptTapHandler},
                     {"unregisterScriptTapHandler", lua_e2d_MenuItem_unregisterScriptTapHandler},
                 });
    // Each item class gets a create in its own table. A name in a class's own table is found
    // before an inherited one, so a create stored only for a parent class would not replace one
    // that the item class already has.
    addFunctions(L, "cc.MenuItemImage", {{"create", lua_e2d_MenuItemImage_create}});
    addFunctions(L, "cc.MenuItemLabel", {{"create", lua_e2d_MenuItemLabel_create}});
    addFunctions(L, "cc.MenuItemFont", {{"create", lua_e2d_MenuItemFont_create}});
    addFunctions(L, "cc.MenuItemSprite", {{"create", lua_e2d_MenuItemSprite_create}});
    addFunctions(L, "cc.MenuItemToggle", {{"create", lua_e2d_MenuItemToggle_create}});
    // The tolua_ and lua_ prefixes make no difference to the registration: both kinds are C
    // functions stored by name in the same way.
    addFunctions(L, "cc.Menu",
                 {
                     {"create", tolua_e2d_Menu_create},
                     {"alignItemsInRows", tolua_e2d_Menu_alignItemsInRows},
                     {"alignItemsInColumns", tolua_e2d_Menu_alignItemsInColumns},
                 });
    addFunctions(L, "cc.Scheduler",
                 {
                     {"scheduleScriptFunc", lua_e2d_Scheduler_scheduleScriptFunc},
                     {"unscheduleScriptEntry", lua_e2d_Scheduler_unscheduleScriptEntry},
                 });
    addFunctions(L, "cc.Sequence", {{"create", tolua_e2d_Sequence_create}});
    // Script call-function actions (and their clones) reach scripts as such.
    LuaTypeMaps::add(&typeid(LuaCallFunc), "CallFunc", "cc.CallFunc");
    // LuaCallFunc has no script class of its own. The type map above gives its C++ type the script
    // type cc.CallFunc, so its functions belong in this table, and a clone, which is a LuaCallFunc
    // too, is covered by the same mapping.
    addFunctions(L, "cc.CallFunc", {{"create", tolua_e2d_CallFunc_create}});
    addFunctions(L, "cc.Spawn", {{"create", tolua_e2d_Spawn_create}});
    addPathActionCreates(L);
    // This table is filled in two steps: the drawing functions here and setBlendFunc through
    // addTwoNumberBlendFuncs further down. The names differ, so neither step replaces an entry of
    // the other. The functions of cc.Sprite and cc.SpriteBatchNode are split in the same way.
    addFunctions(L, "cc.DrawNode",
                 {
                     {"drawPolygon", tolua_e2d_DrawNode_drawPolygon},
                     {"drawSolidPoly", tolua_e2d_DrawNode_drawSolidPoly},
                     {"drawPoly", tolua_e2d_DrawNode_drawPoly},
                     {"drawCardinalSpline", tolua_e2d_DrawNode_drawCardinalSpline},
                     {"drawCatmullRom", tolua_e2d_DrawNode_drawCatmullRom},
                     {"drawPoints", tolua_e2d_DrawNode_drawPoints},
                 });
    addFunctions(L, "cc.Sprite",
                 {
                     {"initWithPolygon", lua_e2d_Sprite_initWithPolygon},
                     {"setPolygonInfo", lua_e2d_Sprite_setPolygonInfo},
                     {"create", lua_e2d_Sprite_create},
                 });
    // The function reads its layers from argument 2 on, since a colon call puts the class table at
    // 1. For cc.LayerMultiplex:create(a, b) the layers are at 2 and 3; called with a dot, a would
    // take the place of the class table and be left out.
    addFunctions(L, "cc.LayerMultiplex", {{"create", tolua_e2d_LayerMultiplex_create}});
    addFunctions(L, "cc.FileUtils",
                 {
                     {"getStringFromFile", lua_e2d_FileUtils_getStringFromFile},
                     {"getDataFromFile", lua_e2d_FileUtils_getDataFromFile},
                 });
    addFunctions(L, "cc.UserDefault", {{"getInstance", lua_e2d_UserDefault_getInstance}});
    addFunctions(L, "cc.GLProgram",
                 {
                     {"create", lua_e2d_GLProgram_create},
                     {"getProgram", lua_e2d_GLProgram_getProgram},
                     {"setUniformLocationF32", lua_e2d_GLProgram_setUniformLocationF32},
                     {"getUniform", lua_e2d_GLProgram_getUniform},
                     {"getVertexAttrib", lua_e2d_GLProgram_getVertexAttrib},
                 });
    addGLProgramArraySetters(L);
    addFunctions(L, "cc.Texture2D", {{"setTexParameters", lua_e2d_Texture2D_setTexParameters}});
    addFunctions(L, "cc.SpriteBatchNode", {{"getDescendants", lua_e2d_SpriteBatchNode_getDescendants}});
    // The same three names are stored for the keyboard, one-by-one touch, all-at-once touch and
    // mouse listeners, each time with functions of that class, so a change to this common script
    // interface has to be made in four lists.
    addFunctions(L, "cc.EventListenerKeyboard",
                 {
                     {"create", lua_e2d_EventListenerKeyboard_create},
                     {"registerScriptHandler", tolua_e2d_EventListenerKeyboard_registerScriptHandler},
                     {"clone", lua_e2d_EventListenerKeyboard_clone},
                 });
    addFunctions(L, "cc.EventListenerTouchOneByOne",
                 {
                     {"create", lua_e2d_EventListenerTouchOneByOne_create},
                     {"registerScriptHandler", tolua_e2d_EventListenerTouchOneByOne_registerScriptHandler},
                     {"clone", lua_e2d_EventListenerTouchOneByOne_clone},
                 });
    addFunctions(L, "cc.EventListenerTouchAllAtOnce",
                 {
                     {"create", lua_e2d_EventListenerTouchAllAtOnce_create},
                     {"registerScriptHandler", tolua_e2d_EventListenerTouchAllAtOnce_registerScriptHandler},
                     {"clone", lua_e2d_EventListenerTouchAllAtOnce_clone},
                 });
    addFunctions(L, "cc.EventListenerMouse",
                 {
                     {"create", lua_e2d_EventListenerMouse_create},
                     {"registerScriptHandler", tolua_e2d_EventListenerMouse_registerScriptHandler},
                     {"clone", lua_e2d_EventListenerMouse_clone},
                 });
    // For this class and the acceleration listener, create is the one name stored here; unlike the
    // four listener classes above, they get no registerScriptHandler entry.
    addFunctions(L, "cc.EventListenerCustom", {{"create", lua_e2d_EventListenerCustom_create}});
    addFunctions(L, "cc.EventListenerAcceleration", {{"create", lua_e2d_EventListenerAcceleration_create}});
    addFunctions(L, "cc.ActionCamera", {{"reverse", lua_e2d_ActionCamera_reverse}});
    addFunctions(L, "cc.GridAction", {{"reverse", lua_e2d_GridAction_reverse}});
    // Replaces setBlendFunc on eight classes with one shared function that finds its class through
    // the attached table row. The row also holds a direct pointer to the generated function, so
    // the older form still works after its table entry is replaced. For example,
    // node:setBlendFunc(1, 0) has three stack entries and is read as two numbers, while
    // node:setBlendFunc({src = 1, dst = 0}) has two and goes to the generated function.
    addTwoNumberBlendFuncs(L);
    addFunctions(L, "cc.Label", {{"createWithTTF", lua_e2d_Label_createWithTTF}});
    addFunctions(L, "cc.TMXTiledMap", {{"getPropertiesForGID", lua_e2d_TMXTiledMap_getPropertiesForGID}});
    addFunctions(L, "cc.Console",
                 {
                     {"wait", lua_e2d_Console_wait},
                     {"send", lua_e2d_Console_send},
                     {"addCommand", lua_e2d_Console_addCommand},
                 });
    addFunctions(L, "cc.GLProgramState", {{"setVertexAttribPointer", lua_e2d_GLProgramState_setVertexAttribPointer}});
    addFunctions(L, "cc.OrbitCamera", {{"sphericalRadius", lua_e2d_OrbitCamera_sphericalRadius}});
    addFunctions(L, "cc.TMXLayer",
                 {
                     {"getTileGIDAt", lua_e2d_TMXLayer_getTileGIDAt},
                     {"setTiles", lua_e2d_TMXLayer_setTiles},
                 });
    addFunctions(L, "cc.Application",
                 {
                     {"isIOS64bit", lua_e2d_Application_isIOS64bit},
                     {"is64BitIOSDevice", lua_e2d_Application_is64BitIOSDevice},
                 });
    addFunctions(L, "cc.TextureCache", {{"addImageAsync", lua_e2d_TextureCache_addImageAsync}});
    addFunctions(L, "cc.GLView", {{"getAllTouches", lua_e2d_GLView_getAllTouches}});
    addFunctions(L, "cc.Camera", {{"unproject", lua_e2d_Camera_unproject}});
    addFunctions(L, "cc.Properties", {{"createNonRefCounted", lua_e2d_Properties_createNonRefCounted}});
    registerPropertiesCollector(L);
    addFunctions(L, "cc.AutoPolygon", {{"generatePolygon", lua_e2d_AutoPolygon_generatePolygon}});
    registerAutoPolygonCollector(L);
    registerPolygonInfoFields(L);
    // Comes after all the stores above. Put a new class or function before this line, as anything
    // stored below it would come after the flush.
    LuaClassIndex::flush(L);
    return 0;
}

} // namespace e2d
