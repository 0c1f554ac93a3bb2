/*
 * Turns an ordered table of engine classes into script classes. The registration walks the table
 * twice: the first pass creates a metatable for each full script name, the second links each class
 * to its base and places it in its module's table. The second pass also feeds LuaTypeMaps, which
 * getScriptTypeName in ToluaFix.cpp reads when a native object is pushed, so a row decides both
 * what scripts can name and what type an object arrives as. Rows without a run-time type still
 * become script classes, but no native object can be matched to them through this table.
 */
#include "scripting/lua-bindings/registries/LuaCoreTypes.h"

#include "2d/actions/Action.h"
#include "2d/actions/FiniteTimeAction.h"
#include "2d/core/Component.h"
#include "2d/core/Node.h"
#include "2d/core/TextureCache.h"
#include "base/Ref.h"
#include "base/Scheduler.h"
#include "base/events/Acceleration.h"
#include "base/events/Event.h"
#include "base/events/EventAcceleration.h"
#include "base/events/EventCustom.h"
#include "base/events/EventDispatcher.h"
#include "base/events/EventFocus.h"
#include "base/events/EventKeyboard.h"
#include "base/events/EventListener.h"
#include "base/events/EventListenerAcceleration.h"
#include "base/events/EventListenerCustom.h"
#include "base/events/EventListenerFocus.h"
#include "base/events/EventListenerKeyboard.h"
#include "base/events/EventListenerMouse.h"
#include "base/events/EventListenerTouchAllAtOnce.h"
#include "base/events/EventListenerTouchOneByOne.h"
#include "base/events/EventMouse.h"
#include "base/events/EventTouch.h"
#include "base/events/Touch.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Texture2D.h"
#include "scripting/lua-bindings/cc/ComponentLua.h"
#include "scripting/lua-bindings/registries/LuaTypeMaps.h"
#include "ui/core/Helper.h"
#include "ui/core/Scale9Sprite.h"
#include "ui/layout/HBox.h"
#include "ui/layout/Layout.h"
#include "ui/layout/LayoutComponent.h"
#include "ui/layout/LayoutParameter.h"
#include "ui/layout/LinearLayoutParameter.h"
#include "ui/layout/RelativeBox.h"
#include "ui/layout/RelativeLayoutParameter.h"
#include "ui/layout/VBox.h"

#include <string>

#include "tolua++.h"

namespace e2d {

namespace {

// Bases come before the classes that derive from them.
const LuaCoreType kCoreTypes[] = {
    {"cc", "Ref", "", &typeid(Ref)},
    {"cc", "Touch", "cc.Ref", &typeid(Touch)},
    {"cc", "Acceleration", "cc.Ref", &typeid(Acceleration)},
    {"cc", "Event", "cc.Ref", &typeid(Event)},
    {"cc", "EventCustom", "cc.Event", &typeid(EventCustom)},
    {"cc", "EventTouch", "cc.Event", &typeid(EventTouch)},
    {"cc", "EventKeyboard", "cc.Event", &typeid(EventKeyboard)},
    {"cc", "EventMouse", "cc.Event", &typeid(EventMouse)},
    {"cc", "EventAcceleration", "cc.Event", &typeid(EventAcceleration)},
    {"cc", "EventFocus", "cc.Event", &typeid(EventFocus)},
    {"cc", "EventAssetsManagerEx", "cc.EventCustom", nullptr},
    {"cc", "EventListener", "cc.Ref", &typeid(EventListener)},
    {"cc", "EventListenerCustom", "cc.EventListener", &typeid(EventListenerCustom)},
    {"cc", "EventListenerTouchOneByOne", "cc.EventListener", &typeid(EventListenerTouchOneByOne)},
    {"cc", "EventListenerTouchAllAtOnce", "cc.EventListener", &typeid(EventListenerTouchAllAtOnce)},
    {"cc", "EventListenerKeyboard", "cc.EventListener", &typeid(EventListenerKeyboard)},
    {"cc", "EventListenerMouse", "cc.EventListener", &typeid(EventListenerMouse)},
    {"cc", "EventListenerAcceleration", "cc.EventListener", &typeid(EventListenerAcceleration)},
    {"cc", "EventListenerFocus", "cc.EventListener", &typeid(EventListenerFocus)},
    {"cc", "EventListenerAssetsManagerEx", "cc.EventListenerCustom", nullptr},
    {"cc", "EventDispatcher", "cc.Ref", &typeid(EventDispatcher)},
    {"cc", "Scheduler", "cc.Ref", &typeid(Scheduler)},
    {"cc", "Director", "cc.Ref", nullptr},
    {"cc", "Application", "", nullptr},
    {"cc", "FileUtils", "", nullptr},
    {"cc", "UserDefault", "", nullptr},
    {"cc", "SimpleAudioEngine", "", nullptr},
    {"cc", "Console", "cc.Ref", nullptr},
    {"cc", "Properties", "", nullptr},
    {"cc", "PolygonInfo", "", nullptr},
    {"cc", "AutoPolygon", "", nullptr},
    {"cc", "GLView", "cc.Ref", nullptr},
    {"cc", "GLProgram", "cc.Ref", &typeid(GLProgram)},
    {"cc", "GLProgramState", "cc.Ref", &typeid(GLProgramState)},
    {"cc", "Texture2D", "cc.Ref", &typeid(Texture2D)},
    {"cc", "TextureCache", "cc.Ref", &typeid(TextureCache)},
    {"cc", "ParticleData", "", nullptr},
    {"cc", "TMXTilesetInfo", "cc.Ref", nullptr},
    {"cc", "TMXLayerInfo", "cc.Ref", nullptr},
    {"cc", "TMXMapInfo", "cc.Ref", nullptr},
    {"cc", "TMXObjectGroup", "cc.Ref", nullptr},
    {"cc", "Manifest", "cc.Ref", nullptr},
    {"cc", "AssetsManagerEx", "cc.Ref", nullptr},
    {"cc", "WebSocket", "", nullptr},
    {"cc", "XMLHttpRequest", "cc.Ref", nullptr},
    // Actions
    {"cc", "Action", "cc.Ref", &typeid(Action)},
    {"cc", "FiniteTimeAction", "cc.Action", &typeid(FiniteTimeAction)},
    {"cc", "ActionInstant", "cc.FiniteTimeAction", nullptr},
    {"cc", "CallFunc", "cc.ActionInstant", nullptr},
    {"cc", "ActionInterval", "cc.FiniteTimeAction", nullptr},
    {"cc", "Sequence", "cc.ActionInterval", nullptr},
    {"cc", "Spawn", "cc.ActionInterval", nullptr},
    {"cc", "BezierBy", "cc.ActionInterval", nullptr},
    {"cc", "BezierTo", "cc.BezierBy", nullptr},
    {"cc", "CardinalSplineTo", "cc.ActionInterval", nullptr},
    {"cc", "CardinalSplineBy", "cc.CardinalSplineTo", nullptr},
    {"cc", "CatmullRomTo", "cc.CardinalSplineTo", nullptr},
    {"cc", "CatmullRomBy", "cc.CardinalSplineBy", nullptr},
    {"cc", "ActionCamera", "cc.ActionInterval", nullptr},
    {"cc", "OrbitCamera", "cc.ActionCamera", nullptr},
    {"cc", "GridAction", "cc.ActionInterval", nullptr},
    // Nodes
    {"cc", "Node", "cc.Ref", &typeid(Node)},
    {"cc", "Component", "cc.Ref", &typeid(Component)},
    {"cc", "ComponentLua", "cc.Component", &typeid(ComponentLua)},
    {"cc", "Scene", "cc.Node", nullptr},
    {"cc", "Camera", "cc.Node", nullptr},
    {"cc", "Layer", "cc.Node", nullptr},
    {"cc", "LayerColor", "cc.Layer", nullptr},
    {"cc", "LayerMultiplex", "cc.Layer", nullptr},
    {"cc", "Menu", "cc.Layer", nullptr},
    {"cc", "MenuItem", "cc.Node", nullptr},
    {"cc", "MenuItemLabel", "cc.MenuItem", nullptr},
    {"cc", "MenuItemFont", "cc.MenuItemLabel", nullptr},
    {"cc", "MenuItemSprite", "cc.MenuItem", nullptr},
    {"cc", "MenuItemImage", "cc.MenuItemSprite", nullptr},
    {"cc", "MenuItemToggle", "cc.MenuItem", nullptr},
    {"cc", "Sprite", "cc.Node", nullptr},
    {"cc", "SpriteBatchNode", "cc.Node", nullptr},
    {"cc", "Label", "cc.Node", nullptr},
    {"cc", "LabelTTF", "cc.Node", nullptr},
    {"cc", "LabelBMFont", "cc.Node", nullptr},
    {"cc", "AtlasNode", "cc.Node", nullptr},
    {"cc", "TileMapAtlas", "cc.AtlasNode", nullptr},
    {"cc", "DrawNode", "cc.Node", nullptr},
    {"cc", "GLNode", "cc.Node", nullptr},
    {"cc", "MotionStreak", "cc.Node", nullptr},
    {"cc", "ProgressTimer", "cc.Node", nullptr},
    {"cc", "RenderTexture", "cc.Node", nullptr},
    {"cc", "ParticleBatchNode", "cc.Node", nullptr},
    {"cc", "ParticleSystem", "cc.Node", nullptr},
    {"cc", "ParticleSystemQuad", "cc.ParticleSystem", nullptr},
    {"cc", "ParticleFire", "cc.ParticleSystemQuad", nullptr},
    {"cc", "ParticleRain", "cc.ParticleSystemQuad", nullptr},
    {"cc", "TMXLayer", "cc.SpriteBatchNode", nullptr},
    {"cc", "TMXTiledMap", "cc.Node", nullptr},
    {"cc", "CSLoader", "", nullptr},
    {"cc", "AssetsManager", "cc.Node", nullptr},
    {"cc", "ScrollView", "cc.Layer", nullptr},
    {"cc", "TableView", "cc.ScrollView", nullptr},
    {"cc", "TableViewCell", "cc.Node", nullptr},
    {"cc", "Control", "cc.Layer", nullptr},
    {"cc", "ControlSwitch", "cc.Control", nullptr},
    {"cc", "ControlColourPicker", "cc.Control", nullptr},
    // UI widgets
    {"ccui", "Widget", "cc.Node", &typeid(ui::Widget)},
    {"ccui", "Helper", "", &typeid(ui::Helper)},
    {"ccui", "LayoutParameter", "cc.Ref", &typeid(ui::LayoutParameter)},
    {"ccui", "LinearLayoutParameter", "ccui.LayoutParameter", &typeid(ui::LinearLayoutParameter)},
    {"ccui", "RelativeLayoutParameter", "ccui.LayoutParameter", &typeid(ui::RelativeLayoutParameter)},
    {"ccui", "LayoutComponent", "cc.Component", &typeid(ui::LayoutComponent)},
    {"ccui", "Layout", "ccui.Widget", &typeid(ui::Layout)},
    {"ccui", "HBox", "ccui.Layout", &typeid(ui::HBox)},
    {"ccui", "VBox", "ccui.Layout", &typeid(ui::VBox)},
    {"ccui", "RelativeBox", "ccui.Layout", &typeid(ui::RelativeBox)},
    {"ccui", "ScrollView", "ccui.Layout", nullptr},
    {"ccui", "ListView", "ccui.ScrollView", nullptr},
    {"ccui", "PageView", "ccui.ListView", nullptr},
    {"ccui", "CheckBox", "ccui.Widget", nullptr},
    {"ccui", "RadioButton", "ccui.Widget", nullptr},
    {"ccui", "RadioButtonGroup", "ccui.Widget", nullptr},
    {"ccui", "Slider", "ccui.Widget", nullptr},
    {"ccui", "TextField", "ccui.Widget", nullptr},
    {"ccui", "EditBox", "ccui.Widget", nullptr},
    {"ccui", "Scale9Sprite", "cc.Sprite", &typeid(ui::Scale9Sprite)},
    // Studio and skeletons
    {"ccs", "ActionTimelineCache", "", nullptr},
    {"ccs", "ActionTimeline", "cc.Action", nullptr},
    {"ccs", "Frame", "cc.Ref", nullptr},
    {"ccs", "CustomGUIReader", "cc.Ref", nullptr},
    {"ccs", "ArmatureDataManager", "cc.Ref", nullptr},
    {"ccs", "ArmatureAnimation", "cc.Ref", nullptr},
    {"ccs", "Armature", "cc.Node", nullptr},
    {"ccs", "Bone", "cc.Node", nullptr},
    {"sp", "SkeletonRenderer", "cc.Node", nullptr},
    {"sp", "SkeletonAnimation", "sp.SkeletonRenderer", nullptr},
    // Experimental
    {"ccexp", "AudioProfile", "", nullptr},
    {"ccexp", "AudioEngine", "", nullptr},
    {"ccexp", "FrameBuffer", "cc.Ref", nullptr},
    {"ccexp", "TMXLayer", "cc.Node", nullptr},
    {"ccexp", "TMXTiledMap", "cc.Node", nullptr},
    {"ccexp", "VideoPlayer", "ccui.Widget", nullptr},
    {"ccexp", "WebView", "ccui.Widget", nullptr},
};

} // namespace

// Points at the first row, cc.Ref. Walking forward from here meets a base before its subclasses,
// an order registerAll depends on.
const LuaCoreType* LuaCoreTypes::begin()
{
    return kCoreTypes;
}

// One past the last row, so it must not be dereferenced.
const LuaCoreType* LuaCoreTypes::end()
{
    // The length comes from the array itself, so a row added to the table is picked up by
    // registerAll and count() with no other change.
    return kCoreTypes + sizeof(kCoreTypes) / sizeof(kCoreTypes[0]);
}

// Works in two passes over the same rows. Metatables are created first because the class step
// looks up both the class and its base by name. The nesting in the second pass is globals, then
// module, then class, and each tolua_beginmodule leaves a table on the stack that one
// tolua_endmodule takes off, so the stack ends at the height it started with. Names are built the
// same way in both passes and must match exactly: module "cc" and class "Node" give "cc.Node", the
// form the base column uses too.
void LuaCoreTypes::registerAll(lua_State* L)
{
    // First pass: only metatables, no modules and no inheritance yet. A class whose base had no
    // metatable at link time could not inherit from it.
    for (const LuaCoreType* t = begin(); t != end(); ++t) {
        std::string scriptName = std::string(t->module) + "." + t->className;
        // The runtime creates a pair of metatables here, for "cc.Node" also "const cc.Node".
        tolua_usertype(L, scriptName.c_str());
    }
    // A null name selects the globals table, so the modules opened inside the loop become script
    // globals such as cc and ccui.
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    for (const LuaCoreType* t = begin(); t != end(); ++t) {
        std::string scriptName = std::string(t->module) + "." + t->className;
        // Creates the module table the first time its name turns up and reuses it afterwards. Rows
        // of one module therefore need not stand together, and classes added by earlier rows stay
        // in place.
        tolua_module(L, t->module, 0);
        tolua_beginmodule(L, t->module);
        // Links the class to its base and copies the base's recorded ancestors into its own set,
        // which is why bases must come first. For cc.BezierTo the set of cc.BezierBy already holds
        // cc.ActionInterval, cc.FiniteTimeAction, cc.Action and cc.Ref, so all of them carry over.
        // Were cc.BezierBy listed later, cc.BezierTo would know its direct base but miss those
        // above it, and the ancestor tests in ToluaFix.cpp would fail for them. The null last
        // argument means no collector: garbage collection of the script value does not delete the
        // native object.
        tolua_cclass(L, t->className, scriptName.c_str(), t->base, nullptr);
        // Opened and closed at once because no methods are added here; the two calls after it
        // close the class and then its module.
        tolua_beginmodule(L, t->className);
        tolua_endmodule(L);
        tolua_endmodule(L);
        // The class-name map is keyed by the bare name, so when two modules share one the later
        // row wins: "ScrollView" is first recorded as cc.ScrollView and ends as ccui.ScrollView,
        // and "TMXLayer" ends as ccexp.TMXLayer. The run-time map has no such overlap, since its
        // key is the native type's own name, and it is skipped for rows with a null type.
        LuaTypeMaps::add(t->runtimeType, t->className, scriptName);
    }
    // Closes the globals level opened before the loop.
    tolua_endmodule(L);
}

} // namespace e2d
