-- The image cache, the animations, the frame configuration and the download
-- queue, with the three functions that call a script function back.
local eq, fails = test.eq, test.fails

return {
  {'images: loaded at once, kept on request, nil when missing', function()
    local cache = cc.CacheMgr:getInstance()
    eq(cache:getTextureForKey('atlas.png'), nil)
    local texture = cache:addImage('atlas.png', true)
    eq(tolua.type(texture), 'cc.Texture2D')
    eq(cache:getTextureForKey('atlas.png'), texture)
    eq(cache:addImage('missing.png'), nil)
    eq(cache:isFramesLoaded('none.plist'), false)
    eq(cache:haveCallBack('atlas.png'), false)
    cache:removeTextureForKey('atlas.png')
  end},

  {'addImageAsync of a loaded texture calls back at once and returns false', function()
    local cache = cc.CacheMgr:getInstance()
    local texture = cache:addImage('atlas.png', true)
    local got
    eq(cache:addImageAsync('atlas.png', function(path, t) got = {path, t} end), false)
    eq(got[1], 'atlas.png')
    eq(got[2], texture)
    eq(fails(cache.addImageAsync, cache, 'atlas.png'),
       "'addImageAsync' function of CacheMgr has wrong number of arguments: 1, was expecting 3\n")
  end},

  {'addImageAsync of a new image calls back on a later frame', function()
    local cache = cc.CacheMgr:getInstance()
    local calls = {}
    eq(cache:addImageAsync('second.png', function(path, t) calls[#calls + 1] = {path, t} end), true)
    eq(#calls, 0)
    assert(test.until_(function() return #calls == 1 end), 'the load finished')
    eq(calls[1][1], 'second.png')
    eq(tolua.type(calls[1][2]), 'cc.Texture2D')
    eq(calls[1][2]:getPixelsWide(), 16)
  end},

  {'doAnimateAsync counts and its callback argument', function()
    local anim = cc.AnimationManager:getInstance()
    local sprite = cc.Sprite:create()
    eq(fails(anim.doAnimateAsync, anim, sprite, 1, 2),
       'AnimationManager:doAnimateAsync has wrong number of arguments: 3, was expecting 4 \n')
    eq(fails(anim.doAnimateAsync, anim, sprite, 1, 2, 0, 1, true, false, false, 'not a function'),
       "invalid arguments in function 'lua_e2d_tervault_AnimationManager_doAnimateAsync'")
    eq(fails(anim.doAnimateAsync, anim, 'sprite', 1, 2, 0),
       "invalid arguments in function 'lua_e2d_tervault_AnimationManager_doAnimateAsync'")
    eq(type(anim:doAnimateAsync(sprite, 1, 2, 0, 1, false, false, false, function() end)), 'boolean')
    anim:removeAllAnimation()
  end},

  {'action records read and give unsigned values', function()
    local record = cc.ActionData:new(3)
    eq(record:getInfo(1), 3, 'the direction')
    local cases = {
      -- index, value given, index read, value read
      {2, 7, 2, 7},
      {-1, 5, 0, 5},           -- index -1 reads 0
      {4, -3, 4, 0},           -- value -3 reads 0
      {5, 4294967295, 5, 4294967295},
      {9, 1, 9, 0},            -- past the last entry: ignored, read as 0
    }
    for i, case in ipairs(cases) do
      record:setInfo(case[1], case[2])
      eq(record:getInfo(case[3]), case[4], 'case ' .. i)
    end
    eq(record:reset():getInfo(2), 0)
  end},

  {'static helpers are called on an object', function()
    local path = cc.AstarPath:getInstance()
    eq(path:getG(0, 0, 1, 1), 14)
    eq(fails(cc.AstarPath.getH, cc.AstarPath, 0, 0, 3, 4), "invalid 'self' in function 'lua_e2d_tervault_AstarPath_getH'")
    eq(fails(path.getH, path, 0, 0), 'AstarPath:getH has wrong number of arguments: 2, was expecting 4 \n')
    eq(fails(cc.DownloaderManager.decompress, cc.DownloaderManager, ''),
       "invalid 'self' in function 'lua_e2d_tervault_DownloaderManager_decompress'")
  end},

  {'frame tables: empty ones and missing ones', function()
    local frames = cc.FrameData:new()
    local fields = {'FileID', 'DirCount', 'KeyFrameCount', 'FrameCount', 'getHight'}
    for _, f in ipairs(fields) do eq(frames[f](frames), 0, f) end
    eq(frames:GetValue(0, 0, 0), 0)
    eq(frames:GetValue(256, 70000, 7), 0)
    local config = cc.ConfigManager:getInstance()
    config:loadActionConfig('missing.bin')
    eq(config:getFrameData(1, 2), nil)
    eq(#config:getConfigData(1, 2, 0, 0), 0)
    eq(config:getFrameIndex(7), nil)
    eq(fails(config.getConfigData, config, 1, 2, 0),
       'ConfigManager:getConfigData has wrong number of arguments: 3, was expecting 4 \n')
  end},

  {'the download queue: settings and refusals', function()
    local d = cc.DownloaderManager:getInstance()
    eq(d:getMaxDownCount(), 3)
    eq(d:getWaitDownDount(), 0)
    d:setCanDownload(false)
    eq(d:requestAdd('a.png'), false, 'downloads not allowed yet')
    d:setCanDownload(true)
    eq(d:requestAdd('a.png'), false, 'no base URL or folder')
    eq(fails(d.remDownFile, d, 'a.png'), 'DownloaderManager:remDownFile has wrong number of arguments: 1, was expecting 2 \n')
    eq(d:decompress(''), false)
    d:setCanDownload(false)
  end},

  {'a stored file is accepted and calls back once it is present', function()
    local d = cc.DownloaderManager:getInstance()
    d:setCanDownload(true)
    d:setDownUrl('http://127.0.0.1:1')
    d:setDownloaderSavePath(test.root())
    local calls = {}
    eq(d:requestAddWithCallBack('atlas.png', false, function(name) calls[#calls + 1] = name end), true)
    d:setDownLoadState('atlas.png', 5)
    test.frames(2)
    eq(table.concat(calls, ','), 'atlas.png', 'called once, with the file name')
    eq(fails(d.requestAddWithCallBack, d, 'atlas.png', false),
       "'requestAddWithCallBack' function of DownloaderManager has wrong number of arguments: 2, was expecting 3\n")
    d:setCanDownload(false)
  end},

  {'new makes further animation and download managers apart from the singletons', function()
    for _, name in ipairs({'AnimationManager', 'DownloaderManager'}) do
      local class = cc[name]
      local own = class:new()
      eq(tolua.type(own), name)
      eq(rawequal(own, class:getInstance()), false, name .. ': not the singleton')
      eq(fails(class.new, class, 1), name .. ':' .. name .. ' has wrong number of arguments: 1, was expecting 0 \n')
    end
    local queue = cc.DownloaderManager:new()
    eq(queue:getWaitDownDount(), 0, 'an empty queue')
    eq(queue:getDownLoaderState('a.png'), cc.DownloaderManager:getInstance():getDownLoaderState('a.png'))
    local animations = cc.AnimationManager:new()
    animations:removeAllAnimation()
    queue, animations = nil, nil
    collectgarbage()
    eq(cc.DownloaderManager:getInstance():getMaxDownCount(), 3, 'the singleton is untouched')
  end},
}
