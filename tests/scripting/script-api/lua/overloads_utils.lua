-- Functions with several argument forms, lists and script-owned values;
-- file reads; the cc.utils module (nodes by name, screen capture) and the
-- global matrix and vector functions.

local director = cc.Director:getInstance()
local scene = cc.Scene:create()
scene:addChild(cc.LayerColor:create({r = 0, g = 0, b = 255, a = 255}), -1)
director:runWithScene(scene)
test.frames(1)

local F1 = '%s has wrong number of arguments: %d, was expecting %d\n'
local F2 = '%s has wrong number of arguments: %d, was expecting %d \n'
local F4 = '%s has wrong number of arguments: %d, was expecting %d\n '
local F5 = '%s has wrong number of arguments: %d, was expecting %d'

local function raised(f, ...)
  return (test.fails(f, ...):gsub('^[^\n]-:%d+: ', ''))
end

local files = cc.FileUtils:getInstance()
-- The folder of the test's files (on the search path).
local folder = files:fullPathForFilename('yellow.png'):gsub('yellow%.png$', '')

local function write(name, bytes)
  local f = assert(io.open(folder .. name, 'wb'))
  f:write(bytes)
  f:close()
  return folder .. name
end

local function near(a, b) return math.abs(a - b) < 1e-4 end
local function sameMatrix(m, n)
  if #m ~= 16 or #n ~= 16 then return false end
  for i = 1, 16 do if not near(m[i], n[i]) then return false end end
  return true
end

local identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}
local sprite = cc.Sprite:create('yellow.png')
local camera = scene:getDefaultCamera()
local view = director:getOpenGLView()

local countCases = {
  {function() cc.Sprite:create(1, 2, 3) end, F5, 'cc.Sprite:create', 3, 2},
  {function() cc.Sprite:create({}) end, F5, 'cc.Sprite:create', 1, 2},
  {function() cc.Sprite:create('yellow.png', 'no rect') end, F5, 'cc.Sprite:create', 2, 2},
  {function() sprite:initWithPolygon() end, F2, 'cc.Sprite:initWithPolygon', 0, 1},
  {function() sprite:setPolygonInfo(1, 2) end, F2, 'cc.Sprite:setPolygonInfo', 2, 1},
  {function() cc.Properties:createNonRefCounted() end, F4, 'cc.Properties:createNonRefCounted', 0, 1},
  {function() cc.Application:isIOS64bit(1) end, F2, 'cc.Application:isIOS64bit', 1, 0},
  {function() cc.Application:is64BitIOSDevice(1) end, F2, 'cc.Application:is64BitIOSDevice', 1, 0},
  {function() view:getAllTouches(1) end, F2, 'cc.GLView:getAllTouches', 1, 0},
  {function() camera:unproject() end, F2, 'cc.Camera:unproject', 0, 3},
  {function() camera:unproject({}, {}) end, F2, 'cc.Camera:unproject', 2, 3},
  {function() files:getStringFromFile() end, F1, 'cc.FileUtils:getStringFromFile', 0, 1},
  {function() files:getStringFromFile({}) end, F1, 'cc.FileUtils:getStringFromFile', 1, 1},
  {function() files:getDataFromFile(true) end, F1, 'cc.FileUtils:getDataFromFile', 1, 1},
  {function() cc.UserDefault:getInstance(1) end, F1, 'cc.UserDefault:getInstance', 1, 0},
  {function() cc.SpriteBatchNode:create('yellow.png'):getDescendants(1) end, F2, 'cc.SpriteBatchNode:getDescendants',
   1, 0},
}

local result = {}
for i, case in ipairs(countCases) do
  result[#result + 1] = {'count error ' .. i .. ' of ' .. case[3], function()
    test.eq(raised(case[1]), string.format(case[2], case[3], case[4], case[5]), case[3])
  end}
end

local rest = {
  {'Sprite:create with nothing, a file, or a file and a rectangle', function()
    test.eq(tolua.type(cc.Sprite:create()), 'cc.Sprite', 'empty sprite')
    test.eq(cc.Sprite:create('yellow.png'):getContentSize().width, 16, 'whole image')
    test.eq(cc.Sprite:create('yellow.png', {x = 0, y = 0, width = 8, height = 4}):getContentSize().height, 4, 'rect')
    test.eq(cc.Sprite:create(5), nil, 'a number names a file that does not exist')
    test.eq(raised(function() sprite:initWithPolygon({}) end),
            "invalid arguments in function 'lua_e2d_Sprite_initWithPolygon'", 'not a polygon')
    test.eq(raised(function() sprite:setPolygonInfo(nil) end),
            "invalid arguments in function 'lua_e2d_Sprite_setPolygonInfo'", 'nil is no polygon')
  end},

  {'Properties are owned by the script value', function()
    local path = write('look.material', 'material look\n{\n    technique t\n    {\n    }\n}\n')
    local props = cc.Properties:createNonRefCounted(path)
    test.eq(tolua.type(props), 'cc.Properties', 'type')
    test.eq(cc.Properties:createNonRefCounted(path .. '#nothere'), nil, 'a namespace that is not there')
    test.eq(raised(function() cc.Properties:createNonRefCounted({}) end),
            "invalid arguments in function 'lua_e2d_Properties_createNonRefCounted'", 'not a string')
    props = nil
    collectgarbage()
  end},

  {'platform queries answer for this platform', function()
    test.eq(cc.Application:isIOS64bit(), false, 'isIOS64bit')
    test.eq(cc.Application:is64BitIOSDevice(), false, 'is64BitIOSDevice')
  end},

  {'getAllTouches lists the fingers down', function()
    test.eq(#view:getAllTouches(), 0, 'none')
    test.touch('began', 11, 20, 20)
    local touches = view:getAllTouches()
    test.eq(#touches, 1, 'one')
    test.eq(tolua.type(touches[1]), 'cc.Touch', 'type')
    test.touch('ended', 11, 20, 20)
    test.eq(#view:getAllTouches(), 0, 'lifted')
  end},

  {'Camera:unproject in its two forms', function()
    local point = {x = 100, y = 60, z = 0.5}
    local a = camera:unproject(point)
    local b = camera:unproject({width = 256, height = 256}, point, {x = 0, y = 0, z = 0})
    test.near(a.x, b.x, 1e-3, 'x')
    test.near(a.y, b.y, 1e-3, 'y')
    test.near(a.z, b.z, 1e-3, 'z')
    test.eq(raised(function() camera:unproject(5) end), "invalid arguments in function 'lua_e2d_Camera_project'",
            'not a vector')
    test.eq(select('#', camera:unproject({width = 1, height = 1}, point, 5)), 0, 'an unreadable output')
  end},

  {'whole files as strings', function()
    write('text.txt', 'hello\nworld')
    write('bytes.bin', 'a\0b\0c')
    write('empty.bin', '')
    test.eq(files:getStringFromFile('text.txt'), 'hello\nworld', 'text')
    test.eq(files:getStringFromFile('not-there.txt'), nil, 'a missing file')
    local data = files:getDataFromFile('bytes.bin')
    test.eq(#data, 5, 'zero bytes kept')
    test.eq(data, 'a\0b\0c', 'bytes')
    test.eq(files:getDataFromFile('empty.bin'), nil, 'an empty file')
  end},

  {'the user defaults singleton', function()
    local defaults = cc.UserDefault:getInstance()
    test.eq(tolua.type(defaults), 'cc.UserDefault', 'type')
    test.eq(cc.UserDefault:getInstance(), defaults, 'one value')
  end},

  {'the descendants of a batch node', function()
    local batch = cc.SpriteBatchNode:create('yellow.png')
    local a = cc.Sprite:createWithTexture(batch:getTexture())
    local b = cc.Sprite:createWithTexture(batch:getTexture())
    batch:addChild(a)
    a:addChild(b)
    local list = batch:getDescendants()
    test.eq(#list, 2, 'both')
    test.eq(list[1], a, 'first')
    test.eq(tolua.type(list[2]), 'cc.Sprite', 'type')
    test.eq(b:getReferenceCount(), 2, 'not retained for the script (parent and pool)')
  end},

  {'cc.utils finds children by name', function()
    local root = cc.Node:create()
    local a, b, c = cc.Node:create(), cc.Node:create(), cc.Node:create()
    a:setName('a')
    b:setName('deep')
    c:setName('a2')
    root:addChild(a)
    a:addChild(b)
    root:addChild(c)
    test.eq(cc.utils.findChild(root, 'deep'), b, 'a grandchild')
    test.eq(cc.utils.findChild(root, 'none'), nil, 'nil when none')
    local found = cc.utils:findChildren(root, 'a.*')
    test.eq(#found, 2, 'two matches')
    test.eq(found[1], a, 'in order')
    test.eq(#cc.utils:findChildren(root, 'zz'), 0, 'empty table')
  end},

  {'captureScreen writes the frame once; a second request in the frame is dropped', function()
    local calls, second = {}, 0
    local path = folder .. 'shot.png'
    cc.utils:captureScreen(function(ok, file) calls[#calls + 1] = {ok, file} end, path)
    cc.utils:captureScreen(function() second = second + 1 end, path)
    -- The work runs on a pool thread: wait on it by the clock, not a frame count.
    local deadline = os.time() + 60
    while not (#calls > 0) and os.time() < deadline do
      test.frames(1)
    end
    test.eq(#calls, 1, 'called once')
    test.eq(calls[1][1], true, 'succeeded')
    test.eq(calls[1][2], path, 'the file')
    test.eq(second, 0, 'the dropped request')
    local shot = cc.Sprite:create(path)
    test.eq(shot ~= nil, true, 'a readable image')
    test.eq(shot:getContentSize().width, 256, 'the whole frame')
  end},

  {'mat4_getInversed and mat4_multiply', function()
    local m = mat4_createTranslation(1, 2, 3)
    local inverse = mat4_getInversed(m)
    test.eq(sameMatrix(mat4_multiply(m, inverse), identity), true, 'm * m^-1')
    test.eq(inverse[13], -1, 'inverse translation')
    test.eq(select('#', mat4_getInversed({1, 2})), 0, 'not a matrix')
    test.eq(select('#', mat4_multiply(m, 5)), 0, 'not a matrix')
  end},

  {'mat4_transformVector in its two forms', function()
    local m = mat4_createTranslation({x = 10, y = 0, z = 0})
    local v4 = mat4_transformVector(m, {x = 1, y = 2, z = 3, w = 1})
    test.eq(v4.x, 11, '4-vector x')
    test.eq(v4.w, 1, '4-vector w')
    local v3 = mat4_transformVector(m, 1, 2, 3, 1)
    test.eq(v3.x, 11, '3-vector x')
    test.eq(v3.w, nil, 'a 3-vector')
    test.eq(select('#', mat4_transformVector(m, 1, 2, 3)), 0, 'stack size 4')
  end},

  {'mat4_decompose returns what is asked for', function()
    local m = mat4_multiply(mat4_createTranslation(4, 5, 6), mat4_createRotation({x = 0, y = 0, z = 1}, math.pi / 2))
    local all = mat4_decompose(m, {}, {}, {})
    test.near(all.translation.x, 4, 1e-5, 'translation')
    test.near(all.scale.x, 1, 1e-5, 'scale')
    test.near(all.rotation.z, math.sqrt(0.5), 1e-5, 'rotation')
    local only = mat4_decompose(m, nil, {}, nil)
    test.eq(only.scale, nil, 'no scale')
    test.eq(only.translation, nil, 'no translation')
    test.near(only.rotation.w, math.sqrt(0.5), 1e-5, 'rotation')
    test.eq(select('#', mat4_decompose(m)), 0, 'absent parts are asked for and unreadable')
    test.eq(select('#', mat4_decompose(m, nil, nil, nil)), 0, 'nothing asked for')
  end},

  {'mat4_translate, createRotationZ, setIdentity, createTranslation, createRotation', function()
    local t = mat4_translate(identity, {x = 1, y = 2, z = 3})
    test.eq(t[13] .. ',' .. t[14] .. ',' .. t[15], '1,2,3', 'last column')
    local rz = mat4_createRotationZ(identity, math.pi)
    test.near(rz[1], -1, 1e-6, 'rotation about z')
    test.eq(select('#', mat4_createRotationZ({}, 1)), 0, 'the first argument must be a matrix')
    test.eq(sameMatrix(mat4_setIdentity(t), identity), true, 'identity')
    test.eq(select('#', mat4_setIdentity({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})), 0, '15 numbers')
    test.eq(mat4_createTranslation(1, 'x', 3)[14], 0, 'a non-number reads as 0')
    test.eq(select('#', mat4_createTranslation(1, 2)), 0, 'two values')
    local axis = mat4_createRotation({x = 0, y = 0, z = 2}, math.pi)
    test.eq(sameMatrix(axis, rz), true, 'the axis is normalised')
    local q = mat4_createRotation({x = 0, y = 0, z = 1, w = 0})
    test.eq(sameMatrix(q, rz), true, 'from a quaternion')
  end},

  {'vec3_cross', function()
    local c = vec3_cross({x = 1, y = 0, z = 0}, {x = 0, y = 1, z = 0})
    test.eq(c.x .. ',' .. c.y .. ',' .. c.z, '0,0,1', 'x cross y')
    local out = vec3_cross({x = 0, y = 1, z = 0}, {x = 0, y = 0, z = 1}, {x = 9, y = 9, z = 9})
    test.eq(out.x, 1, 'three-argument form')
    test.eq(select('#', vec3_cross({x = 1, y = 0, z = 0}, {x = 0, y = 1, z = 0}, 5)), 0, 'unreadable output')
    test.eq(select('#', vec3_cross({x = 1})), 0, 'one vector')
  end},
}
for _, case in ipairs(rest) do result[#result + 1] = case end
return result
