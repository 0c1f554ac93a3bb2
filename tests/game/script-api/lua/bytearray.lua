-- The byte array of packets: little-endian reads and writes, the position,
-- and the silent failures at the ends.
local eq, fails = test.eq, test.fails

return {
  {'every width reads back what was written', function()
    local cases = {
      {'writeByte', 'readMyBytes', -5, 1}, {'writeUByte', 'readUByte', 250, 1},
      {'writeShort', 'readShort', -1234, 2}, {'writeUShort', 'readUShort', 65000, 2},
      {'writeInt', 'readInt', -123456789, 4}, {'writeUInt', 'readUInt', 4000000000, 4},
      {'writeFloat', 'readFloat', 1.5, 4}, {'writeDouble', 'readDouble', 1 / 3, 8},
    }
    for _, case in ipairs(cases) do
      local a = cc.MyByteArray:create(16)
      a[case[1]](a, case[3])
      eq(a:getBytesLen(), case[4], case[1] .. ' length')
      a:setPos(0)
      eq(a[case[2]](a), case[3], case[2])
      eq(a:getBytesAvailable(), 0, case[2] .. ' consumed')
    end
  end},

  {'numbers are little-endian', function()
    local a = cc.MyByteArray:create(8)
    a:writeInt(0x04030201):setPos(0)
    eq(a:readStringByLen(4), '\1\2\3\4')
  end},

  {'texts: zero-terminated, and by length with zero bytes kept', function()
    local a = cc.MyByteArray:create(64)
    a:writeString('ab\0cd')
    eq(a:getBytesLen(), 3, 'up to the first zero byte, then one zero')
    a:writeStringByLen('xy', 4)
    a:writeStringByLen('p\0q\0r', 5)
    a:setPos(0)
    eq(a:readString(), 'ab')
    eq(a:readStringByLen(4), 'xy\0\0')
    eq(a:readStringByLen(5), 'p\0q\0r', 'a body with zero bytes is written whole')
  end},

  {'reads past the end give 0 or empty and keep the position', function()
    local a = cc.MyByteArray:create(8)
    a:writeShort(7):setPos(0)
    eq(a:readInt(), 0)
    eq(a:getBytesPos(), 0)
    eq(a:readStringByLen(3), '')
    eq(a:getBytesPos(), 0)
    eq(a:readStringByLen(2), '\7\0', 'exactly the remaining bytes')
    eq(a:getBytesAvailable(), 0)
    eq(a:readStringByLen(-1), '')
  end},

  {'setPos clamps to 0 .. length', function()
    local a = cc.MyByteArray:create(8)
    a:writeInt(1)
    eq(a:setPos(100):getBytesPos(), 4)
    eq(a:setPos(-3):getBytesPos(), 0)
  end},

  {'a write that would pass the capacity is skipped', function()
    local a = cc.MyByteArray:new()
    a:writeStringByLen('', 36862)
    eq(a:getBytesLen(), 36862)
    a:writeInt(5)
    eq(a:getBytesLen(), 36862)
    a:writeShort(5)
    eq(a:getBytesLen(), 36864)
    a:clean()
    eq(a:getBytesLen(), 0)
    eq(a:getBytesPos(), 0)
  end},

  {'create refuses a negative capacity; writeString refuses a table as a count error', function()
    eq(cc.MyByteArray:create(-1), nil)
    local a = cc.MyByteArray:create(4)
    eq(fails(a.writeString, a, {}), 'MyByteArray:writeString has wrong number of arguments: 1, was expecting 1 \n')
    eq(fails(a.writeString, a), 'MyByteArray:writeString has wrong number of arguments: 0, was expecting 1 \n')
  end},

  {'getters give the same answers from compiled loops and refuse the same calls', function()
    eq(debug.getinfo(cc.MyByteArray.readInt, 'S').what, 'Lua', 'readInt is called directly')
    eq(debug.getinfo(cc.MyByteArray.writeInt, 'S').what, 'C', 'writeInt goes through its wrapper')
    local a = cc.MyByteArray:create(64)
    for i = 1, 10 do a:writeInt(i * 3) end
    local sum, flags = 0, 0
    for _ = 1, 300 do
      a:setPos(0)
      for _ = 1, 10 do sum = sum + a:readInt() end
      if a:getBytesAvailable() == 0 then flags = flags + 1 end
    end
    eq(sum, 300 * 165)
    eq(flags, 300)
    for _ = 1, 100 do
      eq(fails(a.readInt, a, 1), 'MyByteArray:readInt has wrong number of arguments: 1, was expecting 0 \n')
      eq(fails(a.readInt, cc.SvrerData:new()), "invalid 'self' in function 'lua_e2d_tervault_MyByteArray_readInt'")
    end
  end},
}
