-- The "gl" module on the live context, cc.DrawPrimitives and cc.GLNode:
-- argument checks and their messages, GL objects, shaders and uniforms read
-- back, data blocks sized by their counts, drawing checked by read-back; the
-- GL program functions of the "cc" module.

local director = cc.Director:getInstance()
local scene = cc.Scene:create()
scene:addChild(cc.LayerColor:create({r = 0, g = 0, b = 0, a = 255}), -1)
director:runWithScene(scene)
test.frames(1)

local GL = {
  FLOAT = 0x1406, UNSIGNED_BYTE = 0x1401, UNSIGNED_SHORT = 0x1403, TRIANGLES = 4, TRIANGLE_STRIP = 5,
  ARRAY_BUFFER = 0x8892, ELEMENT_ARRAY_BUFFER = 0x8893, STATIC_DRAW = 0x88E4, VERTEX_SHADER = 0x8B31,
  FRAGMENT_SHADER = 0x8B30, COMPILE_STATUS = 0x8B81, LINK_STATUS = 0x8B82, TEXTURE_2D = 0x0DE1, RGBA = 0x1908,
  FRAMEBUFFER = 0x8D40, COLOR_ATTACHMENT0 = 0x8CE0, FRAMEBUFFER_COMPLETE = 0x8CD5, BLEND = 0x0BE2,
  TEXTURE_MIN_FILTER = 0x2801, NEAREST = 0x2600, RENDERBUFFER = 0x8D41, RGB565 = 0x8D62, FLOAT_MAT3 = 0x8B5B,
}

local function raised(f, ...)
  return (test.fails(f, ...):gsub('^[^\n]-:%d+: ', ''))
end
-- The first line of a checked function's error.
local function firstLine(f, ...) return (raised(f, ...):match('^[^\n]*')) end

local function isColorAt(x, y, r, g, b, what) test.isColor(x, 256 - y, r, g, b, what) end

local vertexSource = [[
attribute vec2 a_position;
uniform mat3 u_mat;
uniform float u_scale;
void main() { gl_Position = vec4(a_position * u_scale + u_mat[2].xy * 0.001, 0.0, 1.0); }
]]
local fragmentSource = [[
precision mediump float;
uniform vec4 u_color;
uniform bool u_flag;
uniform ivec2 u_pair;
void main() { gl_FragColor = u_flag ? u_color : u_color * float(u_pair.x + 1); }
]]

local function compile(kind, source)
  local shader = gl._createShader(kind)
  gl._shaderSource(shader, source)
  gl._compileShader(shader)
  return shader
end

-- A linked program drawing a_position in clip space in u_color.
local function makeProgram()
  local vs, fs = compile(GL.VERTEX_SHADER, vertexSource), compile(GL.FRAGMENT_SHADER, fragmentSource)
  local program = gl._createProgram()
  gl._attachShader(program, vs)
  gl._attachShader(program, fs)
  gl._bindAttribLocation(program, 0, 'a_position')
  gl._linkProgram(program)
  return program, vs, fs
end

local function count(t)
  local n = 0
  for _ in pairs(t) do n = n + 1 end
  return n
end

return {
  {'the modules and their sizes', function()
    test.eq(count(gl), 128, 'gl functions')
    local primitives = 0
    for _, v in pairs(cc.DrawPrimitives) do if type(v) == 'function' then primitives = primitives + 1 end end
    test.eq(primitives, 16, 'cc.DrawPrimitives functions')
    test.eq(getmetatable(cc.DrawPrimitives) == nil or tolua.type(cc.DrawPrimitives) == 'table', true, 'a module')
  end},

  {'every argument is checked in order, surplus ones included', function()
    test.eq(firstLine(gl.clear), "error in function 'glClear'.", 'missing')
    test.eq(firstLine(gl.clear, 'x'), "error in function 'glClear'.", 'not a number')
    local surplus = raised(gl.clear, 0, 1)
    test.eq(surplus:find('[no object]', 1, true) ~= nil, true, 'surplus argument: ' .. surplus)
    test.eq(firstLine(gl._createFramebuffer), "error in function 'glGenFramebuffers'.", 'framebuffer')
    test.eq(firstLine(gl._createRenderbuffer), "error in function 'glGenRenderbuffers'.", 'renderbuffer')
    test.eq(firstLine(gl._createBuffer, 1), "error in function 'glGenBuffers'.", 'buffer')
    test.eq(firstLine(gl._deleteTexture), "error in function 'glDeleteTextures'.", 'texture')
    test.eq(firstLine(gl._getProgramParameter, 1), "error in function 'glGetProgramiv'.", 'program parameter')
    test.eq(firstLine(gl.getTexParameter, 1), "error in function 'glGetTexParameterfv'.", 'texture parameter')
    test.eq(firstLine(gl.getSupportedExtensions, 1), "error in function 'glGetSupportedExtensions'.", 'extensions')
    test.eq(firstLine(gl.glEnableVertexAttribs), "error in function 'glEnableVertexAttribs'.", 'attribute switch')
    test.eq(firstLine(gl.activeTexture, {}), "error in function 'glActiveTexture'.", 'default naming')
    test.eq(firstLine(cc.DrawPrimitives.drawPoly, {}, 1), "error in function 'ccDrawPoly'.", 'drawPoly')
    test.eq(firstLine(cc.DrawPrimitives.setPointSize), "error in function 'setPointSize'.", 'setPointSize')
    test.eq(firstLine(cc.GLNode.create, cc.GLNode, 1), "error in function 'create'.", 'GLNode:create')
  end},

  {'GL objects by name', function()
    local kinds = {
      {gl._createBuffer, gl._deleteBuffer, gl.isBuffer, gl._bindBuffer, GL.ARRAY_BUFFER},
      {gl._createTexture, gl._deleteTexture, gl.isTexture, gl._bindTexture, GL.TEXTURE_2D},
      {function() return gl._createFramebuffer(0) end, gl._deleteFramebuffer, gl.isFramebuffer, gl._bindFramebuffer,
       GL.FRAMEBUFFER},
      {function() return gl._createRenderbuffer(0) end, gl._deleteRenderbuffer, gl.isRenderbuffer,
       gl._bindRenderbuffer, GL.RENDERBUFFER},
    }
    for i, k in ipairs(kinds) do
      local name = k[1]()
      test.eq(type(name), 'number', 'name ' .. i)
      k[4](k[5], name)
      test.eq(k[3](name), true, 'exists ' .. i)
      k[4](k[5], 0)
      k[2](name)
      test.eq(k[3](name), false, 'deleted ' .. i)
    end
    gl.enable(GL.BLEND)
    test.eq(gl.isEnabled(GL.BLEND), true, 'a boolean')
    test.eq(gl.getError(), 0, 'no error')
    local extensions = gl.getSupportedExtensions()
    test.eq(type(extensions), 'table', 'extensions')
    for _, e in ipairs(extensions) do test.eq(e ~= '' and not e:find(' '), true, 'a name: ' .. e) end
  end},

  {'shaders and programs, uniforms read back', function()
    local program, vs, fs = makeProgram()
    test.eq(gl._getShaderParameter(vs, GL.COMPILE_STATUS), 1, 'vertex shader compiled: ' .. gl._getShaderInfoLog(vs))
    test.eq(gl._getShaderSource(fs), fragmentSource, 'source')
    test.eq(gl._getProgramParameter(program, GL.LINK_STATUS), 1, 'linked: ' .. gl._getProgramInfoLog(program))
    test.eq(gl.isProgram(program), true, 'a program')
    test.eq(gl.isShader(vs), true, 'a shader')
    test.eq(#gl._getAttachedShaders(program), 2, 'attached')
    test.eq(gl._getAttribLocation(program, 'a_position'), 0, 'bound attribute')
    local size, kind, name = gl._getActiveAttrib(program, 0)
    test.eq(name, 'a_position', 'active attribute')
    size, kind, name = gl._getActiveAttrib(program, 99)
    test.eq(size .. ' ' .. kind .. ' ' .. name, '-1 -1 ', 'no such attribute')
    gl._useProgram(program)
    local color = gl._getUniformLocation(program, 'u_color')
    gl.uniform4f(color, 0.25, 0.5, 0.75, 1)
    local got = gl._getUniform(program, color)
    test.eq(#got, 4, 'vec4')
    test.near(got[2], 0.5, 1e-6, 'read back')
    gl.uniform4fv(color, 1, 4, {1, 0, 0, 1})
    test.eq(gl._getUniform(program, color)[1], 1, 'from a table')
    gl.uniform4fv(color, 1, 3, {0, 1, 1, 1})
    test.eq(gl._getUniform(program, color)[2], 0, 'three values for a vec4: refused')
    local matrix = gl._getUniformLocation(program, 'u_mat')
    gl.uniformMatrix3fv(matrix, 0, 9, {1, 2, 3, 4, 5, 6, 7, 8, 9})
    got = gl._getUniform(program, matrix)
    test.eq(#got, 9, 'mat3')
    test.eq(got[9], 9, 'last')
    local pair = gl._getUniformLocation(program, 'u_pair')
    gl.uniform2iv(pair, 1, 2, {3.9, -1.9})
    got = gl._getUniform(program, pair)
    test.eq(got[1] .. ',' .. got[2], '3,-1', 'ints truncated')
    gl.uniform2i(pair, 5, 6)
    test.eq(table.concat(gl._getUniform(program, pair), ','), '5,6', 'two ints')
    test.eq(firstLine(gl._getUniform, program, gl._getUniformLocation(program, 'u_flag')),
            "error in function 'glGetUniformfv'.", 'a boolean uniform')
    gl._useProgram(0)
    gl._deleteProgram(program)
    gl._deleteShader(vs)
    gl._deleteShader(fs)
  end},

  {'cc.GLProgram: files, uniform arrays, look-ups', function()
    local folder = cc.FileUtils:getInstance():fullPathForFilename('yellow.png'):gsub('yellow%.png$', '')
    for name, text in pairs({['p.vsh'] = vertexSource, ['p.fsh'] = fragmentSource}) do
      local f = assert(io.open(folder .. name, 'w'))
      f:write(text)
      f:close()
    end
    local program = cc.GLProgram:create(folder .. 'p.vsh', folder .. 'p.fsh')
    test.eq(tolua.type(program), 'cc.GLProgram', 'type')
    program:link()
    program:use()
    local id = program:getProgram()
    test.eq(gl.isProgram(id), true, 'a GL program')
    local uniform = program:getUniform('u_color')
    test.eq(uniform.name, 'u_color', 'uniform record')
    test.eq(program:getUniform('nothing'), nil, 'unknown uniform')
    test.eq(program:getVertexAttrib('a_position').name, 'a_position', 'attribute record')
    local mat = gl._getUniformLocation(id, 'u_mat')
    test.eq(program:setUniformLocationWithMatrix3fv(mat, {9, 8, 7, 6, 5, 4, 3, 2, 1}, 1), program, 'returns it')
    test.eq(gl._getUniform(id, mat)[1], 9, 'matrix uploaded')
    local pair = gl._getUniformLocation(id, 'u_pair')
    program:setUniformLocationWith2iv(pair, {1.9, -1.9}, 1)
    test.eq(gl._getUniform(id, pair)[2], -1, 'ints truncated')
    local color = gl._getUniformLocation(id, 'u_color')
    program:setUniformLocationF32(color, 0.5, 0.25, 1, 0.75)
    test.eq(gl._getUniform(id, color)[4], 0.75, 'four floats')
    program:setUniformLocationF32(gl._getUniformLocation(id, 'u_scale'), 2)
    test.eq(gl._getUniform(id, gl._getUniformLocation(id, 'u_scale'))[1], 2, 'one float')
    test.eq(gl.getError(), 0, 'each setter matched its uniform')
    test.eq(raised(function() program:setUniformLocationWith3iv(pair, {}, 'x') end),
            'Parse params error in the lua_e2d_GLProgram_setUniformLocationWith3iv', 'count not a number')
    for _, method in ipairs({'setUniformLocationWithMatrix2fv', 'setUniformLocationWithMatrix3fv',
                             'setUniformLocationWithMatrix4fv', 'setUniformLocationWith2iv',
                             'setUniformLocationWith3iv', 'setUniformLocationWith4iv'}) do
      test.eq(raised(function() program[method](program, pair) end),
              'cc.GLProgram:' .. method .. ' has wrong number of arguments: 1, was expecting 3 \n', method .. ' count')
    end
    test.eq(raised(function() program:setUniformLocationF32(1) end),
            ' cc.GLProgram:setUniformLocationF32 has wrong number of arguments: 1, was expecting 2\n', 'F7')
    test.eq(raised(function() cc.GLProgram:create('a') end),
            'cc.GLProgram:create wrong number of arguments: 1, was expecting 2\n', 'F8')
    test.eq(raised(function() program:getUniform() end),
            'cc.GLProgram:getUniform:getUniform has wrong number of arguments: 0, was expecting 1 \n', 'getUniform')
    test.eq(raised(function() program:getProgram(1) end),
            'cc.GLProgram:getProgram has wrong number of arguments: 1, was expecting 0\n', 'getProgram')
    test.eq(raised(function() program:setUniformLocationWithMatrix4fv(1, {}) end),
            'cc.GLProgram:setUniformLocationWithMatrix4fv has wrong number of arguments: 2, was expecting 3 \n',
            'array setter')
  end},

  {'textures and frame buffers: pixels in, pixels out', function()
    local texture = gl._createTexture()
    gl._bindTexture(GL.TEXTURE_2D, texture)
    gl.texParameteri(GL.TEXTURE_2D, GL.TEXTURE_MIN_FILTER, GL.NEAREST)
    test.eq(gl.getTexParameter(GL.TEXTURE_2D, GL.TEXTURE_MIN_FILTER), GL.NEAREST, 'parameter')
    -- 2 x 2 RGBA: red, green / blue, 300 (low byte 44) grey.
    gl._texImage2D(GL.TEXTURE_2D, 0, GL.RGBA, 2, 2, 0, GL.RGBA, GL.UNSIGNED_BYTE, 16,
                   {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 300, 300, 300, 255})
    local fb = gl._createFramebuffer(0)
    gl._bindFramebuffer(GL.FRAMEBUFFER, fb)
    gl.framebufferTexture2D(GL.FRAMEBUFFER, GL.COLOR_ATTACHMENT0, GL.TEXTURE_2D, texture, 0)
    test.eq(gl.checkFramebufferStatus(GL.FRAMEBUFFER), GL.FRAMEBUFFER_COMPLETE, 'complete')
    local pixels = gl.readPixels(0, 0, 2, 2, GL.RGBA, GL.UNSIGNED_BYTE, 16)
    test.eq(#pixels, 16, 'length')
    test.eq(table.concat(pixels, ',', 1, 8), '255,0,0,255,0,255,0,255', 'first row')
    test.eq(pixels[13], 44, 'low byte')
    test.eq(#gl.readPixels(0, 0, 0, 0, GL.RGBA, GL.UNSIGNED_BYTE, 0), 0, 'an empty rectangle')
    test.eq(select('#', gl.readPixels(0, 0, 2, 2, GL.RGBA, GL.UNSIGNED_BYTE, -1)), 0, 'negative length')
    test.eq(select('#', gl.readPixels(0, 0, 2, 2, GL.RGBA, GL.UNSIGNED_BYTE, 15)), 0, 'too short a block')
    local zeros = gl._texSubImage2D(GL.TEXTURE_2D, 0, 1, 1, 1, 1, GL.RGBA, GL.UNSIGNED_BYTE, 4)
    test.eq(table.concat(zeros, ','), '0,0,0,0', 'the zero block')
    test.eq(select('#', gl._texSubImage2D(GL.TEXTURE_2D, 0, 0, 0, 2, 2, GL.RGBA, GL.UNSIGNED_BYTE, 4)), 0,
            'a block smaller than the rectangle')
    gl._texImage2D(GL.TEXTURE_2D, 0, GL.RGBA, 2, 2, 0, GL.RGBA, GL.UNSIGNED_BYTE, 15, {})
    pixels = gl.readPixels(0, 0, 2, 2, GL.RGBA, GL.UNSIGNED_BYTE, 16)
    test.eq(pixels[16], 0, 'the sub-image was written; the short upload refused')
    test.eq(pixels[1], 255, 'the rest kept')
    gl._bindFramebuffer(GL.FRAMEBUFFER, 0)
    gl._deleteFramebuffer(fb)
    gl._deleteTexture(texture)
    local rb = gl._createRenderbuffer(0)
    gl._bindRenderbuffer(GL.RENDERBUFFER, rb)
    gl.renderbufferStorage(GL.RENDERBUFFER, GL.RGB565, 4, 4)
    test.eq(gl.getError(), 0, 'renderbuffer storage')
    gl._bindRenderbuffer(GL.RENDERBUFFER, 0)
    gl._deleteRenderbuffer(rb)
  end},

  {'a GL node draws with the gl module and the immediate functions', function()
    local node = cc.GLNode:create()
    test.eq(tolua.type(node), 'cc.GLNode', 'type')
    node:setPosition(10, 20)
    scene:addChild(node)
    local program = makeProgram()
    local color = gl._getUniformLocation(program, 'u_color')
    local scale = gl._getUniformLocation(program, 'u_scale')
    local buffer = gl._createBuffer()
    local indices = gl._createBuffer()
    local seen
    local errors = {}
    node:registerScriptDrawHandler(function(transform, flags)
      seen = {transform = transform, flags = flags}
      gl._useProgram(program)
      gl.uniform1f(scale, 1)
      gl.uniform4f(color, 0, 0, 1, 1)
      gl._bindBuffer(GL.ARRAY_BUFFER, buffer)
      -- The bottom-left quarter, its last corner (0, 0) from the entries
      -- missing in the table; then its first corner moved right by
      -- bufferSubData, which cuts off the bottom-left corner.
      gl.bufferData(GL.ARRAY_BUFFER, 8, {-1, -1, 0, -1, -1, 0}, GL.STATIC_DRAW)
      gl.bufferSubData(GL.ARRAY_BUFFER, 0, 1, {-0.5})
      gl.enableVertexAttribArray(0)
      gl.vertexAttribPointer(0, 2, GL.FLOAT, false, 0, 0)
      gl.drawArrays(GL.TRIANGLE_STRIP, 0, 4)
      -- The same shape turned by a scale of -1 (top-right quarter), by index.
      gl.uniform1f(scale, -1)
      gl.uniform4f(color, 0, 1, 0, 1)
      gl.drawElements(GL.TRIANGLES, 6, GL.UNSIGNED_BYTE, 6, {0, 1, 2, 2, 1, 3})
      gl.drawElements(GL.TRIANGLES, 6, GL.FLOAT, 6, {0, 1, 2, 2, 1, 3})
      gl.drawElements(GL.TRIANGLES, 6, GL.UNSIGNED_BYTE, 0)
      gl.drawElements(GL.TRIANGLES, 600, GL.UNSIGNED_BYTE, 6, {0, 1, 2, 2, 1, 3})
      gl.disableVertexAttribArray(0)
      gl._bindBuffer(GL.ARRAY_BUFFER, 0)
      cc.DrawPrimitives.drawColor4B(255.9, 0, 0, 255)
      cc.DrawPrimitives.drawSolidRect({x = 150, y = 10}, {x = 190, y = 50}, {r = 1, g = 1, b = 0, a = 1})
      cc.DrawPrimitives.setPointSize(6)
      cc.DrawPrimitives.drawPoints({{x = 210, y = 30}}, 1)
      cc.DrawPrimitives.drawPoints({{x = 230, y = 30}}, 0)
      cc.DrawPrimitives.drawSolidPoly({{x = 150, y = 60}, {x = 190, y = 60}, {x = 190, y = 100}}, 3,
                                      {r = 1, g = 0, b = 1, a = 1})
      cc.DrawPrimitives.drawSolidCircle({x = 220, y = 80}, 10, 0, 16, 2)
      cc.DrawPrimitives.drawLine({x = 150, y = 119.5}, {x = 250, y = 119.5})
      cc.DrawPrimitives.drawCatmullRom({{x = 150, y = 140}, 5}, 8)
      local ok, message = pcall(cc.DrawPrimitives.drawPoints, {{x = 1, y = 1}, {x = 2, y = 2}}, 3)
      errors[#errors + 1] = ok and 'no error' or message:match("error in function '[^']+'%.")
    end)
    test.frames(2)
    test.eq(#seen.transform, 16, 'the transform')
    test.eq(seen.transform[13] .. ',' .. seen.transform[14], '10,20', 'its translation')
    test.eq(seen.transform[1] .. ',' .. seen.transform[6] .. ',' .. seen.transform[11] .. ',' .. seen.transform[16],
            '1,1,1,1', 'no rotation or scale')
    test.eq(type(seen.flags), 'number', 'the flags')
    test.eq(errors[1], "error in function 'drawPoints'.", 'a missing point entry')
    isColorAt(110, 50, 0, 0, 255, 'drawArrays from the buffer')
    isColorAt(10, 5, 0, 0, 0, 'the corner bufferSubData moved')
    isColorAt(146, 206, 0, 255, 0, 'drawElements from a block of indices')
    isColorAt(170, 30, 255, 255, 0, 'drawSolidRect in its own colour')
    isColorAt(210, 30, 255, 0, 0, 'drawColor4B of 255.9 is red')
    isColorAt(185, 65, 255, 0, 255, 'drawSolidPoly')
    isColorAt(238, 80, 255, 0, 0, 'drawSolidCircle scaled along x')
    isColorAt(220, 94, 0, 0, 0, 'but not along y')
    isColorAt(200, 120, 255, 0, 0, 'drawLine')

    -- The engine draws on as before: a sprite after the node.
    local sprite = cc.Sprite:create('yellow.png')
    sprite:setPosition(40, 200)
    scene:addChild(sprite, 5)
    local calls = 0
    node:registerScriptDrawHandler(function() calls = calls + 1 end)
    test.frames(2)
    test.eq(calls >= 1, true, 'the second handler replaced the first')
    isColorAt(40, 200, 255, 255, 0, 'a sprite drawn after the node')
    isColorAt(110, 50, 0, 0, 0, 'the first handler no longer draws')
    node:unregisterScriptDrawHandler()
    local before = calls
    test.frames(2)
    test.eq(calls, before, 'unregistered')
    test.eq(firstLine(node.registerScriptDrawHandler, node, nil), "error in function 'registerScriptDrawHandler'.",
            'nil')
    test.eq(firstLine(node.registerScriptDrawHandler, node, 5), "error in function 'registerScriptDrawHandler'.",
            'a number')
    test.eq(firstLine(node.unregisterScriptDrawHandler, node, 1), "error in function 'unregisterScriptDrawHandler'.",
            'surplus')
    node:setShaderProgram(cc.GLProgramCache:getInstance():getGLProgram('ShaderPositionTextureColor'))
    node:setShaderProgram(nil)
    test.eq(raised(cc.GLNode.setShaderProgram, nil, nil), "invalid 'self' in function 'setShaderProgram'", 'no node')
    node:removeFromParent()
    sprite:removeFromParent()
    gl._deleteBuffer(buffer)
    gl._deleteBuffer(indices)
    gl._deleteProgram(program)
  end},

  {'each remaining entry point: its message, then a call GL accepts', function()
    local KEEP, ALWAYS, BOTH, ADD = 0x1E00, 0x0207, 0x0408, 0x8006
    -- {name, entry point, valid arguments}; the values are GL's defaults, so
    -- the engine finds the state it expects afterwards.
    local cases = {
      {'blendColor', 'glBlendColor', {0, 0, 0, 0}},
      {'blendEquation', 'glBlendEquation', {ADD}},
      {'blendEquationSeparate', 'glBlendEquationSeparate', {ADD, ADD}},
      {'blendFunc', 'glBlendFunc', {1, 0}},
      {'blendFuncSeparate', 'glBlendFuncSeparate', {1, 0, 1, 0}},
      {'clearDepthf', 'glClearDepthf', {1}},
      {'clearStencil', 'glClearStencil', {0}},
      {'cullFace', 'glCullFace', {0x0405}},
      {'depthFunc', 'glDepthFunc', {0x0201}},
      {'depthMask', 'glDepthMask', {0}},
      {'depthRangef', 'glDepthRangef', {0, 1}},
      {'frontFace', 'glFrontFace', {0x0901}},
      {'hint', 'glHint', {0x8192, 0x1100}},
      {'lineWidth', 'glLineWidth', {1}},
      {'pixelStorei', 'glPixelStorei', {0x0CF5, 4}},
      {'polygonOffset', 'glPolygonOffset', {0, 0}},
      {'sampleCoverage', 'glSampleCoverage', {1, 0}},
      {'stencilFunc', 'glStencilFunc', {ALWAYS, 0, 0xFF}},
      {'stencilFuncSeparate', 'glStencilFuncSeparate', {BOTH, ALWAYS, 0, 0xFF}},
      {'stencilMask', 'glStencilMask', {0xFF}},
      {'stencilMaskSeparate', 'glStencilMaskSeparate', {BOTH, 0xFF}},
      {'stencilOp', 'glStencilOp', {KEEP, KEEP, KEEP}},
      {'stencilOpSeparate', 'glStencilOpSeparate', {BOTH, KEEP, KEEP, KEEP}},
      {'finish', 'glFinish', {}},
      {'flush', 'glFlush', {}},
      {'releaseShaderCompiler', 'glReleaseShaderCompiler', {}},
    }
    for _, c in ipairs(cases) do
      local f = gl[c[1]]
      local bad = #c[3] > 0 and {} or {1}
      test.eq(firstLine(f, unpack(bad)), "error in function '" .. c[2] .. "'.", c[1] .. ' message')
      if #c[3] > 1 then
        local short = {unpack(c[3], 1, #c[3] - 1)}
        test.eq(firstLine(f, unpack(short)), "error in function '" .. c[2] .. "'.", c[1] .. ' one short')
      end
    end
    -- The calls themselves run where scripts draw, in a GL node's handler,
    -- after which the engine puts its own state back.
    local errors = {}
    local node = cc.GLNode:create()
    scene:addChild(node)
    node:registerScriptDrawHandler(function()
      if #errors > 0 then return end
      for _, c in ipairs(cases) do
        gl[c[1]](unpack(c[3]))
        errors[#errors + 1] = c[1] .. '=' .. gl.getError()
      end
    end)
    test.frames(2)
    node:removeFromParent()
    test.eq(#errors, #cases, 'every call made')
    for i, c in ipairs(cases) do test.eq(errors[i], c[1] .. '=0', 'accepted') end
  end},

  {'state, uniforms and attributes by read-back in a GL node', function()
    -- A 4 x 4 frame buffer; a program drawing a_position in u_tint times the
    -- attribute a_color, and one whose uniforms of every kind are read back.
    local vs = compile(GL.VERTEX_SHADER, [[
attribute vec2 a_position;
attribute vec4 a_color;
varying vec4 v_color;
void main() { v_color = a_color; gl_Position = vec4(a_position, 0.0, 1.0); }
]])
    local fs = compile(GL.FRAGMENT_SHADER, [[
precision mediump float;
varying vec4 v_color;
uniform vec4 u_tint;
void main() { gl_FragColor = v_color * u_tint; }
]])
    local program = gl._createProgram()
    gl._attachShader(program, vs)
    gl._attachShader(program, fs)
    gl._bindAttribLocation(program, 0, 'a_position')
    gl._bindAttribLocation(program, 1, 'a_color')
    gl._linkProgram(program)
    gl._validateProgram(program)
    test.eq(gl._getProgramParameter(program, 0x8B83), 1, 'validated')
    local kinds = compile(GL.FRAGMENT_SHADER, [[
precision mediump float;
uniform vec2 u_v2;
uniform vec3 u_v3;
uniform mat2 u_m2;
uniform mat4 u_m4;
uniform int u_i1;
uniform ivec3 u_i3;
uniform ivec4 u_i4;
uniform float u_list[3];
void main() {
  gl_FragColor = vec4(u_v2, u_v3.x, u_m2[1][1]) + u_m4[3] + vec4(float(u_i1 + u_i3.z + u_i4.w)) + vec4(u_list[2]);
}
]])
    local plain = compile(GL.VERTEX_SHADER, 'void main() { gl_Position = vec4(0.0); }')
    local uniforms = gl._createProgram()
    gl._attachShader(uniforms, plain)
    gl._attachShader(uniforms, kinds)
    gl._linkProgram(uniforms)
    test.eq(gl._getProgramParameter(uniforms, GL.LINK_STATUS), 1, 'linked: ' .. gl._getProgramInfoLog(uniforms))

    local got = {}
    local node = cc.GLNode:create()
    scene:addChild(node)
    node:registerScriptDrawHandler(function()
      if got.done then return end
      got.done = true
      -- Uniforms of every kind, each read back by its location.
      gl._useProgram(uniforms)
      local function at(name) return gl._getUniformLocation(uniforms, name) end
      local function back(name)
        local ok, values = pcall(gl._getUniform, uniforms, at(name))
        return ok and table.concat(values, ',') or 'error'
      end
      gl.uniform2f(at('u_v2'), 1, 2)
      got.v2 = back('u_v2')
      gl.uniform2fv(at('u_v2'), 1, 2, {3, 4})
      got.v2fv = back('u_v2')
      gl.uniform3f(at('u_v3'), 1, 2, 3)
      got.v3 = back('u_v3')
      gl.uniform3fv(at('u_v3'), 1, 3, {4, 5, 6})
      got.v3fv = back('u_v3')
      gl.uniformMatrix2fv(at('u_m2'), 0, 4, {1, 2, 3, 4})
      got.m2 = back('u_m2')
      local m4 = {}
      for i = 1, 32 do m4[i] = i end
      gl.uniformMatrix4fv(at('u_m4'), false, 32, m4)
      got.m4 = back('u_m4')
      gl.uniform1i(at('u_i1'), 7)
      got.i1 = back('u_i1')
      gl.uniform1iv(at('u_i1'), 1, 1, {8.7})
      got.i1v = back('u_i1')
      gl.uniform3i(at('u_i3'), 4, 5, 6)
      got.i3 = back('u_i3')
      gl.uniform3iv(at('u_i3'), 1, 3, {7, 8, 9})
      got.i3v = back('u_i3')
      gl.uniform4i(at('u_i4'), 1, 2, 3, 4)
      got.i4 = back('u_i4')
      gl.uniform4iv(at('u_i4'), 1, 4, {5, 6, 7, 8})
      got.i4v = back('u_i4')
      gl.uniform1fv(at('u_list[0]'), 3, 3, {0.5, 1.5, 2.5})
      got.list = table.concat({gl._getUniformLocation(uniforms, 'u_list[2]') >= 0 and 'located' or 'missing'})
      got.errors = gl.getError()
      local size, kind, name = gl._getActiveUniform(uniforms, 99)
      got.noUniform = size .. ' ' .. kind .. ' [' .. name .. ']'
      got.noUniformError = gl.getError()

      -- Drawing into the frame buffer.
      local texture = gl._createTexture()
      gl._bindTexture(GL.TEXTURE_2D, texture)
      gl.texParameterf(GL.TEXTURE_2D, GL.TEXTURE_MIN_FILTER, GL.NEAREST)
      gl._texImage2D(GL.TEXTURE_2D, 0, GL.RGBA, 4, 4, 0, GL.RGBA, GL.UNSIGNED_BYTE, 64, {})
      gl.generateMipmap(GL.TEXTURE_2D)
      local fb = gl._createFramebuffer(0)
      gl._bindFramebuffer(GL.FRAMEBUFFER, fb)
      gl.framebufferTexture2D(GL.FRAMEBUFFER, GL.COLOR_ATTACHMENT0, GL.TEXTURE_2D, texture, 0)
      gl.viewport(0, 0, 4, 4)
      local function pixel(x, y)
        return table.concat(gl.readPixels(x, y, 1, 1, GL.RGBA, GL.UNSIGNED_BYTE, 4), ',', 1, 3)
      end
      -- Clear colour, scissor and colour mask.
      gl.disable(GL.BLEND)
      gl.clearColor(0, 0, 1, 1)
      gl.clear(0x4000)
      gl.enable(0x0C11)
      gl.scissor(0, 0, 2, 4)
      gl.colorMask(1, 0, 0, 0)
      gl.clearColor(1, 1, 1, 1)
      gl.clear(0x4000)
      gl.colorMask(1, 1, 1, 1)
      gl.disable(0x0C11)
      got.masked, got.outside = pixel(0, 0), pixel(3, 0)
      -- A full-screen quad coloured by the constant attribute a_color.
      gl._useProgram(program)
      gl.uniform4f(gl._getUniformLocation(program, 'u_tint'), 1, 1, 1, 1)
      local buffer = gl._createBuffer()
      gl._bindBuffer(GL.ARRAY_BUFFER, buffer)
      gl.bufferData(GL.ARRAY_BUFFER, 8, {-1, -1, 1, -1, -1, 1, 1, 1}, GL.STATIC_DRAW)
      gl.enableVertexAttribArray(0)
      gl.vertexAttribPointer(0, 2, GL.FLOAT, false, 0, 0)
      gl.disableVertexAttribArray(1)
      local function quad(set, ...)
        set(1, ...)
        gl.drawArrays(GL.TRIANGLE_STRIP, 0, 4)
        return pixel(1, 1)
      end
      got.a1 = quad(gl.vertexAttrib1f, 1)
      got.a2 = quad(gl.vertexAttrib2f, 0, 1)
      got.a3 = quad(gl.vertexAttrib3f, 0, 0, 1)
      got.a4 = quad(gl.vertexAttrib4f, 1, 1, 0, 1)
      got.a1v = quad(gl.vertexAttrib1fv, 1, {1})
      got.a2v = quad(gl.vertexAttrib2fv, 2, {1, 1})
      got.a3v = quad(gl.vertexAttrib3fv, 3, {0, 1, 1})
      got.a4v = quad(gl.vertexAttrib4fv, 4, {1, 0, 1, 1})
      -- Copies out of the frame buffer into a second texture.
      local copy = gl._createTexture()
      gl._bindTexture(GL.TEXTURE_2D, copy)
      gl.copyTexImage2D(GL.TEXTURE_2D, 0, GL.RGBA, 0, 0, 4, 4, 0)
      gl.copyTexSubImage2D(GL.TEXTURE_2D, 0, 0, 0, 0, 0, 2, 2)
      got.copyErrors = gl.getError()
      -- Compressed uploads: a block shorter than the image size never reaches
      -- GL; a long enough one does (and GL refuses the made-up format).
      gl.compressedTexImage2D(GL.TEXTURE_2D, 0, 0x1234, 4, 4, 0, 8, 1, {0})
      gl.compressedTexSubImage2D(GL.TEXTURE_2D, 0, 0, 0, 4, 4, 0x1234, 8, 1, {0})
      got.compressedShort = gl.getError()
      gl.compressedTexImage2D(GL.TEXTURE_2D, 0, 0x1234, 4, 4, 0, 8, 2, {0, 0})
      got.compressedReached = gl.getError() ~= 0
      gl.compressedTexSubImage2D(GL.TEXTURE_2D, 0, 0, 0, 4, 4, 0x1234, 8, 2, {0, 0})
      got.compressedSubReached = gl.getError() ~= 0
      -- A render buffer as the colour attachment instead.
      local rb = gl._createRenderbuffer(0)
      gl._bindRenderbuffer(GL.RENDERBUFFER, rb)
      gl.renderbufferStorage(GL.RENDERBUFFER, GL.RGB565, 4, 4)
      gl.framebufferRenderbuffer(GL.FRAMEBUFFER, GL.COLOR_ATTACHMENT0, GL.RENDERBUFFER, rb)
      got.renderbuffer = gl.checkFramebufferStatus(GL.FRAMEBUFFER)
      gl.clearColor(0, 1, 0, 1)
      gl.clear(0x4000)
      got.cleared = pixel(2, 2)
      gl._bindFramebuffer(GL.FRAMEBUFFER, 0)
      gl._deleteFramebuffer(fb)
      gl._deleteRenderbuffer(rb)
      gl._deleteTexture(texture)
      gl._deleteTexture(copy)
      gl._deleteBuffer(buffer)
      gl.disableVertexAttribArray(0)
      -- Detaching leaves one shader attached.
      gl.detachShader(uniforms, kinds)
      got.attached = #gl._getAttachedShaders(uniforms)
    end)
    test.frames(2)
    node:removeFromParent()
    local expected = {
      v2 = '1,2', v2fv = '3,4', v3 = '1,2,3', v3fv = '4,5,6', m2 = '1,2,3,4',
      m4 = '1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16', i1 = '7', i1v = '8', i3 = '4,5,6', i3v = '7,8,9', i4 = '1,2,3,4', i4v = '5,6,7,8',
      list = 'located', noUniform = '-1 -1 []', noUniformError = 0x0501, errors = 0,
      masked = '255,0,255', outside = '0,0,255',
      a1 = '255,0,0', a2 = '0,255,0', a3 = '0,0,255', a4 = '255,255,0',
      a1v = '255,0,0', a2v = '255,255,0', a3v = '0,255,255', a4v = '255,0,255',
      copyErrors = 0, compressedShort = 0, compressedReached = true, compressedSubReached = true,
      renderbuffer = GL.FRAMEBUFFER_COMPLETE, cleared = '0,255,0', attached = 1,
    }
    for k, v in pairs(expected) do test.eq(got[k], v, k) end
    for _, name in ipairs({program, uniforms}) do gl._deleteProgram(name) end
    for _, name in ipairs({vs, fs, kinds, plain}) do gl._deleteShader(name) end
  end},
}
